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

std::string MatchesPattern(db::Kind kind, std::string_view column, int parameter) {
    return std::string(column) + (kind == db::Kind::Sqlite ? " GLOB " : " ~ ") +
           Parameter(parameter);
}

std::string DigitsPattern(db::Kind kind, std::string_view prefix, int digits) {
    std::string pattern = kind == db::Kind::Sqlite ? "" : "^";
    for (char c : prefix) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain || static_cast<unsigned char>(c) >= 0x80) {
            pattern += c;
        } else if (kind == db::Kind::Sqlite) {
            pattern += std::string("[") + c + "]";
        } else {
            pattern += std::string("\\") + c;
        }
    }
    if (kind == db::Kind::Sqlite) {
        for (int i = 0; i < digits; ++i)
            pattern += "[0-9]";
        return pattern;
    }
    return pattern + "[0-9]{" + std::to_string(digits) + "}$";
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
