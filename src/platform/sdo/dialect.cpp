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
    return SameNames(kind, column, Parameter(parameter));
}

std::string SameNames(db::Kind kind, std::string_view column, std::string_view other) {
    if (kind == db::Kind::Sqlite) return std::string(column) + " = " + std::string(other);
    return Folded(column) + " = " + Folded(other);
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

std::string CountOnFromOlderAdjustments(db::Kind kind) {
    const bool file = kind == db::Kind::Sqlite;
    const std::string ours =
        file ? "reference GLOB 'AI[0-9][0-9][0-9][0-9][0-9][0-9]'" : "reference ~ '^AI[0-9]{6}$'";
    return std::string("UPDATE setup SET last_adjustment_in = coalesce((SELECT CAST(substr(") +
           "reference, 3) AS " + (file ? "INTEGER" : "bigint") +
           ") FROM stock_tran WHERE type = 1 AND " + ours +
           " ORDER BY id DESC LIMIT 1), 0);\n"
           "UPDATE stock_tran SET reversed_by = (SELECT min(o.id) FROM stock_tran o"
           " WHERE o.reference = stock_tran.reference AND o.type = 2 AND o.id > stock_tran.id"
           " AND o.details = 'Reversal of ' || stock_tran.reference"
           " AND lower(o.stock_code) = lower(stock_tran.stock_code)"
           " AND NOT EXISTS (SELECT 1 FROM stock_tran i WHERE i.reference = stock_tran.reference"
           " AND i.type = 1 AND i.id > stock_tran.id AND i.id < o.id"
           " AND lower(i.stock_code) = lower(stock_tran.stock_code)))"
           " WHERE type = 1 AND " +
           ours + ";\n";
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
