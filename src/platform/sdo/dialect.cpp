/*
 * Builds SQL text for company statements that differ by backend, asking the given db::Dialect for
 * the parts that vary: the reference pattern test, a type name and the key that names conflict on.
 */
#include "dialect.h"

namespace ovrin::sdo::dialect {

std::string CountOnFromOlderAdjustments(const db::Dialect& dialect) {
    // ours is the dialect's condition on reference, built from the prefix "AI" and 6; both
    // statements below use it to pick the adjustments that count.
    const std::string ours = dialect.PrefixThenDigits("reference", "AI", 6);
    // The first statement takes the latest (highest id) matching type 1 reference and casts the
    // text after its first two characters to a big integer, or 0 when there is none; "AI000042"
    // gives 42. The second statement sets reversed_by to the smallest later type 2 id with the
    // same reference, "Reversal of " details and the same stock code ignoring case, but only if no
    // type 1 row of that reference and code lies between them; it is NULL when there is no such
    // row.
    return std::string("UPDATE setup SET last_adjustment_in = coalesce((SELECT CAST(substr(") +
           "reference, 3) AS " + std::string(dialect.TypeOf(db::ColumnType::BigInt)) +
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

std::string UpsertUser(const db::Dialect& dialect) {
    // The conflict target comes from NameKey, so the upsert matches the key the backend uses for
    // names. On a conflict only the hash changes, and the stored name keeps its case.
    return "INSERT INTO users(name, password_hash) VALUES (?1, ?2) ON CONFLICT (" +
           dialect.NameKey("name") + ") DO UPDATE SET password_hash = excluded.password_hash";
}

}  // namespace ovrin::sdo::dialect
