#pragma once

namespace ovrin::db {

// What kept a database file from being read or written, where the user can do something about
// it.
enum class FileProblem { Other, ReadOnly, DiskFull, Damaged };

// From the errno of a failed file-system call.
FileProblem ClassifySystemError(int system_error);

namespace sqlite {
// From SQLite's extended result code and the system error behind it (sqlite3_system_errno).
FileProblem ClassifyFailure(int extended_code, int system_error);
}  // namespace sqlite

}  // namespace ovrin::db
