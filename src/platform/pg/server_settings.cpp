/*
 * Parses and checks libpq connection settings and finds the password file that goes with them.
 * libpq splits the text into keyword/value pairs. Any password, any connection string used as
 * dbname and any line break is refused, and a dbname must be present. The password file libpq
 * would read is then located and refused if anyone but its owner may use it.
 */
#include "server_settings.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ovrin::pg {

// A linear search that returns the first match; an unset keyword and one set to "" both give "".
std::string ServerSettings::Get(std::string_view keyword) const {
    for (const auto& [name, value] : keywords) {
        if (name == keyword) return value;
    }
    return {};
}

std::string ServerSettings::Describe() const {
    std::string text;
    // Only these keywords name the place; sslmode, passfile and the like are left out. For
    // example, host=db port=5432 dbname=acme gives "host=db port=5432 dbname=acme".
    for (const char* name : {"host", "hostaddr", "port", "dbname", "user"}) {
        std::string value = Get(name);
        if (value.empty()) continue;
        if (!text.empty()) text += ' ';
        text += std::string(name) + "=" + value;
    }
    return text;
}

bool IsSecretKeyword(std::string_view keyword) {
    // The password of the server and the one that unlocks the client's key.
    return keyword == "password" || keyword == "sslpassword";
}

Status CheckPlainDatabaseName(std::string_view keyword, std::string_view value) {
    // libpq reads a dbname that is itself a connection string as one, password and all: it is
    // refused without a word of it, as it may hold a secret that would be shown with it.
    if (keyword == "dbname" &&
        (value.find('=') != std::string_view::npos || value.substr(0, 11) == "postgresql:" ||
         value.substr(0, 9) == "postgres:")) {
        // The value itself is kept out of the message, since it may contain a password.
        return Error{
            "The server setting dbname holds a connection string: give the database's name, and "
            "each other setting as one of its own"};
    }
    return {};
}

Result<ServerSettings> ParseServerSettings(std::string_view text) {
    char* message = nullptr;
    // PQconninfoParse needs a NUL-terminated string, which a string_view does not guarantee.
    std::string copy(text);
    PQconninfoOption* parsed = PQconninfoParse(copy.c_str(), &message);
    if (!parsed) {
        // No result and no message is taken for out of memory; libpq's own message ends in a
        // newline, which the loop below trims.
        std::string why = message ? message : "out of memory";
        PQfreemem(message);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return Error{"The server settings could not be read: " + why};
    }
    // Frees the parsed array on every return below, the error returns included.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> owner(parsed, PQconninfoFree);
    ServerSettings settings;
    // The array ends at an entry with no keyword; an entry with no value was not given.
    for (PQconninfoOption* option = parsed; option->keyword; ++option) {
        if (!option->val) continue;
        std::string keyword = option->keyword;
        if (IsSecretKeyword(keyword)) {
            return Error{
                "The server settings may not hold a password: keep it in a password file "
                "(passfile=FILE, mode 0600) or in the file PGPASSFILE names"};
        }
        std::string value = option->val;
        if (Status plain = CheckPlainDatabaseName(keyword, value); !plain) return plain.failure();
        // The company file keeps one setting a line.
        if (value.find_first_of("\r\n") != std::string::npos) {
            return Error{"The server setting " + keyword + " holds a line break"};
        }
        settings.keywords.emplace_back(keyword, std::move(value));
    }
    if (settings.Get("dbname").empty()) return Error{"The server settings name no dbname"};
    return settings;
}

std::string PasswordFileFor(const ServerSettings& settings) {
    std::string file = settings.Get("passfile");
    if (file.empty()) {
        // A PGPASSFILE that is set but empty falls through to HOME.
        if (const char* named = std::getenv("PGPASSFILE")) file = named;
    }
    if (file.empty()) {
        const char* home = std::getenv("HOME");
        // Without a usable HOME no file can be named, and CheckPasswordFile then lets the settings
        // pass.
        if (!home || !*home) return {};
        file = std::string(home) + "/.pgpass";
    }
    return file;
}

Status CheckPasswordFile(const ServerSettings& settings) {
    std::string file = PasswordFileFor(settings);
    if (file.empty()) return {};
    struct stat status {};
    // Any stat failure, a missing file included, is taken as no file and passes.
    if (::stat(file.c_str(), &status) != 0) return {};
    if (!S_ISREG(status.st_mode)) return Error{"The password file " + file + " is not a file"};
    // Any group or other bit refuses the file: mode 0640 gives "(mode 0640)", while 0600 and 0400
    // pass.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        // 07777 keeps the special bits along with the permissions; four octal digits and the NUL
        // fit in the 8 bytes.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return Error{"The password file " + file + " may be read by others (mode " + mode +
                     "): allow its owner only, with chmod 600 " + file};
    }
    return {};
}

}  // namespace ovrin::pg
