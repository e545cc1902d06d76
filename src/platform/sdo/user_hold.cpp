#include "user_hold.h"

#include <sodium.h>

#include <system_error>

#include "ascii_case.h"
#include "company_file.h"
#include "platform/base/whole_file.h"

namespace ovrin::sdo {

namespace {
// The lock file that marks a user name as signed in; hex keeps any name safe in a file name.
std::filesystem::path UserLockFile(const std::filesystem::path& folder, const std::string& user) {
    std::string name = AsciiUpper(user);
    std::string hex(name.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(name.data()),
                   name.size());
    hex.pop_back();
    return folder / "Locks" / ("user-" + hex + ".lck");
}

// The advisory lock keys of user names: "OVRT" in the high half keeps them apart from any other
// program's keys on the same database, the user's id in the low half.
constexpr std::int64_t kUserKeyBase = std::int64_t{0x4F565254} << 32;
}  // namespace

Result<FileLock> HoldUserName(db::Database& db, const std::filesystem::path& folder,
                              const std::string& user_name, std::int64_t user_id) {
    const std::string_view lock_query = db.dialect().TrySessionLock();
    if (lock_query.empty()) {
        // Shared as the company file is: its group, no one else.
        (void)MakeFolders(folder / "Locks", 0770);
        return FileLock::TryAcquire(UserLockFile(folder, user_name), true, kSharedFileMode);
    }
    const std::int64_t key = kUserKeyBase | (user_id & 0xFFFFFFFF);
    auto take = [key, lock_query](db::Database& on) -> Status {
        Result<db::Statement> lock = on.Prepare(lock_query);
        if (!lock) return Error{lock.error()};
        lock->Bind(1, key);
        Result<bool> row = lock->Step();
        if (!row) return Error{row.error()};
        bool held = row.value() && lock->ColumnInt(0) == 1;
        lock->Reset();
        if (!held) return Error{FileLock::kInUse};
        return {};
    };
    if (Status taken = take(db); !taken) return Error{taken.error()};
    // A connection made again after its link dropped holds the name again before anything
    // else, or is no use: someone else may have signed in with it meanwhile.
    const std::string name = AsciiUpper(user_name);
    db.WhenReconnected([take, name](db::Database& on) -> Status {
        Status taken = take(on);
        if (!taken && taken.error() == FileLock::kInUse) {
            return Error{"The user name " + name +
                         " was taken by another connection while the link to the server was down"};
        }
        return taken;
    });
    return FileLock();
}

}  // namespace ovrin::sdo
