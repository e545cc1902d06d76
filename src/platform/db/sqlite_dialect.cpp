/*
 * Supplies SQLite's spellings of the SQL pieces the Dialect interface asks for, as text to splice
 * into queries and schema scripts; SqliteDialect hands out one shared instance. Case-insensitive
 * name matching comes from NOCASE collation, and the layout version lives in the file's
 * user_version.
 */
#include "sqlite_database.h"

namespace ovrin::db {

namespace {
// Names compare as the columns they are in do: the company's carry COLLATE NOCASE. The writer
// holds the whole file, so no row needs a lock of its own.
class SqliteDialectImpl : public Dialect {
  public:
    std::string SameNames(std::string_view column, std::string_view other) const override {
        return std::string(column) + " = " + std::string(other);
    }
    std::string StartsWith(std::string_view column, int parameter) const override {
        return StartOf(column, parameter) + " = " + Parameter(parameter) + " COLLATE NOCASE";
    }
    std::string LockRows(std::string_view) const override { return {}; }
    std::string_view NameCollation() const override { return " COLLATE NOCASE"; }
    std::string NameKey(std::string_view column) const override { return std::string(column); }
    std::string PrefixThenDigits(std::string_view column, std::string_view prefix,
                                 int digits) const override {
        std::string pattern = std::string(column) + " GLOB '" + std::string(prefix);
        // Example: prefix INV with 3 digits gives column GLOB 'INV[0-9][0-9][0-9]'. GLOB, unlike
        // LIKE, matches case exactly.
        for (int i = 0; i < digits; ++i)
            pattern += "[0-9]";
        return pattern + "'";
    }
    std::string_view LayoutVersionQuery() const override { return "PRAGMA user_version"; }
    std::string_view TypeOf(ColumnType type) const override {
        switch (type) {
            case ColumnType::Key:
            case ColumnType::AutoKey:
                // An INTEGER PRIMARY KEY column stands for the rowid, so a row inserted without it
                // gets a new key.
                return "INTEGER PRIMARY KEY";
            case ColumnType::Int:
            case ColumnType::BigInt:
                return "INTEGER";
            case ColumnType::Real:
                return "REAL";
            case ColumnType::Text:
                // Leaves the switch so that any other value also gets TEXT.
                break;
        }
        return "TEXT";
    }
    std::string_view BytewiseCollation() const override { return {}; }
    bool NamesUniqueByIndex() const override { return false; }
    // The version is the file's own.
    std::string NewLayoutVersion(int version) const override { return SetLayoutVersion(version); }
    std::string SetLayoutVersion(int version) const override {
        // Ends with a statement break so it can be added into a larger script.
        return "PRAGMA user_version=" + std::to_string(version) + ";\n";
    }
    std::string_view TrySessionLock() const override { return ""; }
};
}  // namespace

const Dialect& SqliteDialect() {
    // Built once, on first use.
    static const SqliteDialectImpl dialect;
    return dialect;
}

}  // namespace ovrin::db
