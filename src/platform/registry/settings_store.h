#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/db/sqlite_connection.h"
#include "store_vocabulary.h"

namespace ovrin::registry {

// Texts addressed by application name, section and key, kept in one SQLite file. Names compare
// without regard to ASCII case, as registry names do. Every write is one durable transaction,
// so a crash leaves the old value or the new one, and writers in several processes lose nothing.
class SettingsStore {
  public:
    // Opens (creating when absent) the store file. A damaged file is reported, never replaced.
    static Result<SettingsStore> Open(const std::filesystem::path& file);
    // The per-user store: settings.db in the configuration folder of AppPaths.
    static Result<SettingsStore> OpenForUser();

    // The stored text, or default_value when nothing is stored under the key.
    Result<std::string> Get(const std::string& app, const std::string& section,
                            const std::string& key, const std::string& default_value = kNotFound);
    Status Save(const std::string& app, const std::string& section, const std::string& key,
                const std::string& value);
    // Save, atomic as every write, but without waiting for the disk: a crash may lose it. For
    // records only, never for a value that decides anything.
    Status SaveWithoutWaiting(const std::string& app, const std::string& section,
                              const std::string& key, const std::string& value);
    Status Delete(const std::string& app, const std::string& section, const std::string& key);
    // Every key and value of a section, in key order.
    Result<std::vector<std::pair<std::string, std::string>>> GetAll(const std::string& app,
                                                                    const std::string& section);

    // Reads the value (nullopt when missing), stores what change returns, and returns that, all
    // in one transaction: no other writer can slip in between the read and the write.
    Result<std::string> Update(
        const std::string& app, const std::string& section, const std::string& key,
        const std::function<std::string(const std::optional<std::string>&)>& change);

    const std::filesystem::path& file() const { return file_; }

  private:
    static Result<SettingsStore> OpenOnce(const std::filesystem::path& file);
    SettingsStore(db::sqlite::Connection db, std::filesystem::path file)
        : db_(std::move(db)), file_(std::move(file)) {}
    Result<std::optional<std::string>> Read(const std::string& app, const std::string& section,
                                            const std::string& key);
    Status Write(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);

    db::sqlite::Connection db_;
    std::filesystem::path file_;
};

}  // namespace ovrin::registry
