#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::pg {

// Where a PostgreSQL database is and how to sign in to it, as libpq's keyword=value pairs
// (host, port, dbname, user, passfile ...). Never a password: that lives in a password file.
struct ServerSettings {
    std::vector<std::pair<std::string, std::string>> keywords;

    // The value of keyword; empty when it is not set.
    std::string Get(std::string_view keyword) const;
    // "host=... port=... dbname=..." for messages: the keywords that name the place only.
    std::string Describe() const;
};

// A keyword whose value is a secret, which settings never hold.
bool IsSecretKeyword(std::string_view keyword);

// A dbname that is itself a connection string (libpq would read it as one, a password in it
// too) is refused, without its text; any other keyword and value pass.
Status CheckPlainDatabaseName(std::string_view keyword, std::string_view value);

// Reads libpq's connection text ("host=/run/postgresql dbname=acme"). A password in it, an
// unknown keyword or bad quoting is refused with the reason.
Result<ServerSettings> ParseServerSettings(std::string_view text);

// The password file libpq reads for these settings: passfile=, else $PGPASSFILE, else
// ~/.pgpass; empty when none can be named.
std::string PasswordFileFor(const ServerSettings& settings);

// The password file libpq would read for these settings (passfile=, else $PGPASSFILE, else
// ~/.pgpass) must be readable by its owner only: libpq would quietly skip a looser one, so it is
// refused here with the fix. No file at all is fine (peer or trust sign-in).
Status CheckPasswordFile(const ServerSettings& settings);

}  // namespace ovrin::pg
