/*
 * Looks up read-only rows of stock_tran by one of five key fields. Set keeps the key's value in
 * key_ (and key_id_ for the transaction id), records which field is the key, and clears the
 * current row. Find searches from id 0, and FindNext continues after current_id_. For most keys
 * each call prepares a query, copies one row into row_ through RowOf and resets the query. For a
 * stock code, ReadProduct reads all of the product's rows at once into read_, and FindNext takes
 * them one by one; current_id_ of 0 means no transaction is current.
 */
#include "stock_tran.h"

#include <algorithm>

namespace ovrin::sdo {

namespace {
// Field order matches the columns of the query (after the id in column 0).
constexpr FieldInfo kTranFields[] = {
    {field::kStockCode, FieldType::Text},
    {field::kDate, FieldType::Date},
    {field::kType, FieldType::Byte},
    {field::kQuantity, FieldType::Number},
    {field::kReference, FieldType::Text},
    {field::kDetails, FieldType::Text},
    {field::kCostPrice, FieldType::Number},
    {field::kSalesPrice, FieldType::Number},
    {field::kUserName, FieldType::Text},
    {field::kPostedAt, FieldType::Text},
    {field::kPriorSalesPrice, FieldType::Number},
    {field::kPriorLastPurchasePrice, FieldType::Number},
    {field::kTransactionId, FieldType::Number},
    {field::kTotalCost, FieldType::Number},
    {field::kPostingKey, FieldType::Text},
    {field::kReversedBy, FieldType::Number},
    {field::kLot, FieldType::Text},
    {field::kExpiry, FieldType::Text},
};
// The places in kTranFields of the five fields Set accepts as keys.
constexpr std::size_t kStockCode = 0;
constexpr std::size_t kDate = 1;
constexpr std::size_t kReference = 4;
constexpr std::size_t kTransactionId = 12;
constexpr std::size_t kPostingKey = 14;

// The query of each key field; every key has an index, only the values are bound. The columns
// follow the fields above, after the id in column 0.
std::string QueryFor(std::size_t key, const db::Dialect& dialect) {
    // The id appears twice: column 0 identifies the row, and column 13 feeds TRANSACTION_ID.
    // posted_by feeds USER_NAME.
    std::string query =
        "SELECT id, stock_code, date, type, quantity, reference, details, cost_price,"
        " sales_price, posted_by, posted_at, prior_sales_price, prior_last_purchase_price, id,"
        " total_cost, posting_key, reversed_by, lot, expiry FROM stock_tran WHERE ";
    // The key is bound as ?1 and the last id seen as ?2, so ORDER BY id LIMIT 1 gives the next
    // match after it. An id match needs no limit. The stock code query returns every row after ?2
    // for the product with that code. The default serves REFERENCE, since only the five keys reach
    // here.
    switch (key) {
        case kDate:
            return query + "date = ?1 AND id > ?2 ORDER BY id LIMIT 1";
        case kTransactionId:
            return query + "id = ?1 AND id > ?2";
        case kPostingKey:
            return query + "posting_key = ?1 AND id > ?2 ORDER BY id LIMIT 1";
        case kStockCode:
            return query + "stock_id = (SELECT id FROM stock WHERE " +
                   dialect.SameName("stock_code", 1) + ") AND id > ?2 ORDER BY id";
        default:
            return query + "reference = ?1 AND id > ?2 ORDER BY id LIMIT 1";
    }
}

// A nullable number column: empty when NULL.
Value NumberOrEmpty(const db::Statement& query, int column) {
    // A NULL column gives an empty Value instead of 0, which is how SALES_PRICE, the prior prices,
    // TOTAL_COST and REVERSED_BY read as empty.
    return query.ColumnIsNull(column) ? Value() : Value(query.ColumnDouble(column));
}

// The fields of the query's current row.
std::array<Value, std::size(kTranFields)> RowOf(const db::Statement& query) {
    // Field k is read from column k + 1. Date text that does not parse gives an empty DATE.
    std::array<Value, std::size(kTranFields)> row;
    row[0] = Value(std::string(query.ColumnText(1)));
    std::optional<Date> date = Date::Parse(std::string(query.ColumnText(2)));
    row[1] = date ? Value(*date) : Value();
    row[2] = Value(query.ColumnInt(3));
    row[3] = Value(query.ColumnDouble(4));
    row[4] = Value(std::string(query.ColumnText(5)));
    row[5] = Value(std::string(query.ColumnText(6)));
    row[6] = Value(query.ColumnDouble(7));
    row[7] = NumberOrEmpty(query, 8);
    row[8] = Value(std::string(query.ColumnText(9)));
    row[9] = Value(std::string(query.ColumnText(10)));
    row[10] = NumberOrEmpty(query, 11);
    row[11] = NumberOrEmpty(query, 12);
    row[12] = Value(static_cast<double>(query.ColumnInt(13)));
    row[13] = NumberOrEmpty(query, 14);
    row[14] = Value(std::string(query.ColumnText(15)));
    row[15] = NumberOrEmpty(query, 16);
    row[16] = Value(std::string(query.ColumnText(17)));
    row[17] = Value(std::string(query.ColumnText(18)));
    return row;
}
}  // namespace

Result<Value> StockTran::Get(FieldName field) {
    std::optional<std::size_t> index = FindField(kTranFields, field);
    if (!index) return Report<Value>(UnknownFieldError(field), kUnknownField);
    // Before a Find succeeds, the key field reads back as written; every other field is empty
    // then, because Set cleared row_.
    if (index == key_field_ && current_id_ == 0) {
        // key_ came from Date::ToIso in Set, which is what lets it be parsed back here.
        if (*index == kDate) return Value(*Date::Parse(key_));
        if (*index == kTransactionId) return Value(static_cast<double>(key_id_));
        return Value(key_);
    }
    return row_[*index];
}

Status StockTran::Set(FieldName field, const Value& value) {
    std::optional<std::size_t> index = FindField(kTranFields, field);
    // Writing any key replaces the previous key, clears the current row and drops a product's
    // remaining rows, so FindNext fails until the next Find.
    if (!index) return Fail(kUnknownField, UnknownFieldError(field).text);
    if (*index != kReference && *index != kDate && *index != kTransactionId &&
        *index != kPostingKey && *index != kStockCode) {
        return Fail(kBadFieldValue,
                    "Stock transactions are read only: " + std::string(field.text()));
    }
    if (*index == kDate) {
        std::optional<Date> date = value.ToDate();
        if (!date) return Fail(kBadFieldValue, "DATE must be a date");
        key_ = date->ToIso();
    } else if (*index == kTransactionId) {
        std::optional<double> id = value.ToNumber();
        // For example, 12 is taken as key_id_ 12 with key_ "12", while 0 and 12.5 are refused.
        if (!id || *id < 1 || *id != static_cast<double>(static_cast<std::int64_t>(*id))) {
            return Fail(kBadFieldValue, "TRANSACTION_ID must be a whole number above 0");
        }
        key_id_ = static_cast<std::int64_t>(*id);
        key_ = std::to_string(key_id_);
    } else {
        key_ = value.ToText();
    }
    key_field_ = index;
    current_id_ = 0;
    row_.fill(Value());
    read_.clear();
    return {};
}

Result<bool> StockTran::Find() {
    if (key_field_ == kStockCode) return ReadProduct();
    return FindAfter(0);
}

Result<bool> StockTran::FindNext() {
    if (current_id_ == 0) return Fail(kNoCurrentRecord, "There is no current transaction");
    // A product's later rows were already read by Find, so this takes the next one without asking
    // the database.
    if (key_field_ == kStockCode) return TakeRead();
    return FindAfter(current_id_);
}

Result<bool> StockTran::FindAfter(std::int64_t id) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    if (!key_field_) {
        return Fail(kMissingField,
                    "Write REFERENCE, DATE, TRANSACTION_ID, POSTING_KEY or STOCK_CODE before Find");
    }
    Result<db::Statement> query =
        connection_->db().Prepare(QueryFor(*key_field_, connection_->db().dialect()));
    if (!query) return Fail(kWriteFailed, query.error());
    if (*key_field_ == kTransactionId) {
        query->Bind(1, key_id_);
    } else {
        query->Bind(1, key_);
    }
    query->Bind(2, id);
    Result<bool> row = query->Step();
    // A failed step returns before the current row is cleared, so it stays current.
    if (!row) return Fail(kWriteFailed, row.error());
    // Cleared before the row check, so a false result leaves no transaction current and a
    // following FindNext fails with kNoCurrentRecord.
    current_id_ = 0;
    row_.fill(Value());
    if (!row.value()) return false;
    current_id_ = query->ColumnInt(0);
    row_ = RowOf(*query);
    // Reset so no read stays open between calls.
    query->Reset();
    return true;
}

Result<bool> StockTran::ReadProduct() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Result<db::Statement> query =
        connection_->db().Prepare(QueryFor(kStockCode, connection_->db().dialect()));
    if (!query) return Fail(kWriteFailed, query.error());
    // An id of 0 asks for all of the product's rows.
    query->Bind(1, key_).Bind(2, std::int64_t{0});
    read_.clear();
    for (;;) {
        Result<bool> row = query->Step();
        if (!row) {
            read_.clear();
            return Fail(kWriteFailed, row.error());
        }
        if (!row.value()) break;
        read_.emplace_back(query->ColumnInt(0), RowOf(*query));
    }
    query->Reset();
    // Rows arrive in ascending id and are reversed so pop_back yields the lowest first. For
    // example, ids 5, 9 and 14 become [14, 9, 5], and TakeRead gives 5, then 9, then 14.
    std::reverse(read_.begin(), read_.end());
    return TakeRead();
}

// With nothing left it clears the current row and returns false, so a FindNext past the last row
// gives false and the one after it fails.
bool StockTran::TakeRead() {
    current_id_ = 0;
    row_.fill(Value());
    if (read_.empty()) return false;
    current_id_ = read_.back().first;
    row_ = std::move(read_.back().second);
    read_.pop_back();
    return true;
}

}  // namespace ovrin::sdo
