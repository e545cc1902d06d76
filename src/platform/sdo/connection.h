#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/file_lock.h"
#include "platform/db/database.h"
#include "value.h"

namespace ovrin::sdo {

// The codes of the errors the workspace and its objects return.
enum ErrorCode : long {
    kNoError = 0,
    kNotConnected = 1,
    kBadCompany = 2,
    kBadLogin = 3,
    kUserInUse = 4,
    kUnknownObject = 5,
    kUnknownField = 6,
    kBadFieldValue = 7,
    kRecordNotFound = 8,
    kMissingField = 9,
    kWriteFailed = 10,
    kNoCurrentRecord = 11,
    kAlreadyConnected = 12,
    // The company did not answer at all (its server's link is gone, its file cannot be read or
    // locked): whatever was asked is not known, neither yes nor no.
    kCompanyUnreachable = 13,
    // The company's storage took nothing (a full disk, a read-only or damaged file): what was
    // asked is not written, and nothing more will be until that is mended.
    kCompanyCannotStore = 14,
};

// One open company, shared by the workspace and the objects made on it. Objects that outlive the
// connection find it closed and fail cleanly instead of touching a closed database.
class Connection {
  public:
    // user_lock holds the user name on a company file; a server holds it for the connection's
    // session itself, and the lock is then an empty one.
    Connection(std::unique_ptr<db::Database> db, FileLock user_lock, std::string user)
        : db_(std::move(db)), user_lock_(std::move(user_lock)), user_(std::move(user)) {}

    bool open() const { return db_ != nullptr; }
    db::Database& db() { return *db_; }
    const std::string& user() const { return user_; }

    void Close() { TakeDatabase(); }
    // Ends the connection for its objects and its user, and hands the open company over.
    std::unique_ptr<db::Database> TakeDatabase() {
        user_lock_.Release();
        in_group_ = false;
        return std::move(db_);
    }

    // The failure with its code, for the caller to return. A failed read or write that left the
    // company out of reach is reported as such.
    Error Failure(long code, std::string text) {
        if (code == kWriteFailed && db_ && !db_->Reachable()) code = kCompanyUnreachable;
        if (code == kWriteFailed && db_ &&
            db_->LastFileProblem().value_or(db::FileProblem::Other) != db::FileProblem::Other) {
            code = kCompanyCannotStore;
        }
        return Error{std::move(text), code};
    }

    // While a group is open, postings share its one transaction, each inside a savepoint of its
    // own, and nothing is committed until the group is.
    bool in_group() const { return in_group_; }
    void set_in_group(bool in_group) { in_group_ = in_group; }

    // The set-up record read with the sign-in, for the first SetupData Read to take.
    void KeepSetup(std::vector<Value> setup) { setup_ = std::move(setup); }
    std::optional<std::vector<Value>> TakeSetup() { return std::exchange(setup_, std::nullopt); }

  private:
    std::unique_ptr<db::Database> db_;
    FileLock user_lock_;
    std::string user_;
    bool in_group_ = false;
    std::optional<std::vector<Value>> setup_;
};

}  // namespace ovrin::sdo
