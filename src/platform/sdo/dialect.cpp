#include "dialect.h"

namespace ovrin::sdo::dialect {

namespace {
std::string Parameter(int number) {
    return "?" + std::to_string(number);
}
std::string Folded(std::string_view expression) {
    return "lower(" + std::string(expression) + " COLLATE \"C\")";
}
}  // namespace

std::string SameName(db::Kind kind, std::string_view column, int parameter) {
    if (kind == db::Kind::Sqlite) return std::string(column) + " = " + Parameter(parameter);
    return Folded(column) + " = " + Folded(Parameter(parameter));
}

std::string StartsWith(db::Kind kind, std::string_view column, int parameter) {
    std::string prefix =
        "substr(" + std::string(column) + ", 1, length(" + Parameter(parameter) + "))";
    if (kind == db::Kind::Sqlite) return prefix + " = " + Parameter(parameter) + " COLLATE NOCASE";
    return Folded(prefix) + " = " + Folded(Parameter(parameter));
}

std::string LockRows(db::Kind kind, std::string_view table) {
    if (kind == db::Kind::Sqlite) return {};
    return " FOR UPDATE OF " + std::string(table);
}

const char* UpsertUser(db::Kind kind) {
    if (kind == db::Kind::Sqlite) {
        return "INSERT INTO users(name, password_hash) VALUES (?1, ?2)"
               " ON CONFLICT(name) DO UPDATE SET password_hash = excluded.password_hash";
    }
    return "INSERT INTO users(name, password_hash) VALUES (?1, ?2)"
           " ON CONFLICT ((lower(name COLLATE \"C\")))"
           " DO UPDATE SET password_hash = excluded.password_hash";
}

}  // namespace ovrin::sdo::dialect
