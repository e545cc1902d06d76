#include "file_problem.h"

#include <sqlite3.h>

#include <cerrno>

namespace ovrin::db {

FileProblem ClassifySystemError(int system_error) {
    switch (system_error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return FileProblem::ReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // the file may grow no more: no room, as for a full disk
            return FileProblem::DiskFull;
        default:
            return FileProblem::Other;
    }
}

FileProblem sqlite::ClassifyFailure(int extended_code, int system_error) {
    switch (extended_code & 0xFF) {
        case SQLITE_FULL:
            return FileProblem::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return FileProblem::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return FileProblem::Damaged;
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            // The system's own error tells a full disk or a refused write from other trouble.
            return ClassifySystemError(system_error);
        default:
            return FileProblem::Other;
    }
}

}  // namespace ovrin::db
