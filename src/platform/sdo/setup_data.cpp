/*
 * SetupData loads the single set-up row (id 1) into a list of values in kSetupFields order.
 * Columns, kSetupFields and FromRow must name the same ten fields in the same order. Read uses
 * values already fetched at sign-in when the connection has them, and otherwise queries the row.
 * On an older layout, an empty text stands in for the price rule. Set always fails, and
 * SavePriceRule writes the rule and then refreshes the loaded copy. ReadPriceRule and SetPriceRule
 * open the company in a folder themselves.
 */
#include "setup_data.h"

#include "company_store.h"

namespace ovrin::sdo {

namespace {
// Entry i describes column first+i of a row read with Columns(), so its order must match that
// list.
constexpr FieldInfo kSetupFields[] = {
    {field::kCompanyName, FieldType::Text},           {field::kDataVersion, FieldType::Text},
    {field::kStockQtyDp, FieldType::Integer},         {field::kStockUnitDp, FieldType::Integer},
    {field::kAllowNegativeStock, FieldType::Integer}, {field::kSalesDepartment, FieldType::Integer},
    {field::kSalesNominal, FieldType::Text},          {field::kSalesTaxCode, FieldType::Integer},
    {field::kBaseCurrency, FieldType::Integer},       {field::kPriceRule, FieldType::Text},
};
static_assert(std::size(kSetupFields) == SetupData::kFieldCount);
// The layout that brought the price rule; a file of an older one opened only to read has none.
constexpr std::int64_t kFirstLayoutWithPriceRule = 6;

Status WritePriceRule(db::Database& db, const std::string& rule) {
    Result<db::Statement> update = db.Prepare("UPDATE setup SET price_rule = ?1 WHERE id = 1");
    if (!update) return Error{update.error()};
    update->Bind(1, rule);
    return update->Run();
}
}  // namespace

const char* SetupData::Columns() {
    return "company_name, data_version, stock_qtydp, stock_unitdp, allow_negative_stock,"
           " sales_department, sales_nominal, sales_taxcode, base_currency, price_rule";
}

// Text fields are read as text and the others as integers. With first set to 3, for example,
// columns 3 to 12 are read.
std::vector<Value> SetupData::FromRow(const db::Statement& row, int first) {
    std::vector<Value> values(kFieldCount);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        int column = first + static_cast<int>(i);
        values[i] = kSetupFields[i].type == FieldType::Text
                        ? Value(std::string(row.ColumnText(column)))
                        : Value(row.ColumnInt(column));
    }
    return values;
}

Status SetupData::Read() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    // The values the sign-in kept are used here in place of a query.
    if (std::optional<std::vector<Value>> signed_in = connection_->TakeSetup()) {
        values_ = std::move(*signed_in);
        loaded_ = true;
        return {};
    }
    db::Database& db = connection_->db();
    Result<std::int64_t> layout = db::QueryInt(db, db.dialect().LayoutVersionQuery());
    if (!layout) return Fail(kWriteFailed, layout.error());
    std::string columns = Columns();
    // Replaces everything from the last "price_rule" to the end with '', so the query still yields
    // ten columns and the rule reads as "". Only the last column is changed, because price_rule
    // comes last.
    if (layout.value() < kFirstLayoutWithPriceRule)
        columns.replace(columns.rfind("price_rule"), std::string::npos, "''");
    Result<db::Statement> query = db.Prepare("SELECT " + columns + " FROM setup WHERE id = 1");
    if (!query) return Fail(kWriteFailed, query.error());
    Result<bool> row = query->Step();
    if (!row) return Fail(kWriteFailed, row.error());
    // No row at id 1 is reported as kRecordNotFound rather than as a write failure.
    if (!row.value()) return Fail(kRecordNotFound, "The set-up record is missing");
    values_ = FromRow(*query, 0);
    loaded_ = true;
    return {};
}

Result<Value> SetupData::Get(FieldName field) {
    std::optional<std::size_t> index = FindField(kSetupFields, field);
    if (!index) return Report<Value>(UnknownFieldError(field), kUnknownField);
    // Before a successful Read, a known field gives an empty Value and not an error.
    return loaded_ ? values_[*index] : Value();
}

Status SetupData::Set(FieldName field, const Value&) {
    // A known field is reported as read-only and an unknown one as unknown, both under
    // kBadFieldValue.
    Error error =
        FindField(kSetupFields, field)
            ? Error{"The set-up field " + std::string(field.text()) + " is read-only here"}
            : UnknownFieldError(field);
    return Fail(kBadFieldValue, error.text);
}

Status SetupData::SavePriceRule(const std::string& rule) {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    if (Status saved = WritePriceRule(connection_->db(), rule); !saved)
        return Fail(kWriteFailed, saved.error());
    // The copy is changed only after the write succeeds, and only when it was loaded, so an
    // unloaded object does not start to look loaded. kPriceRule is in kSetupFields, so the lookup
    // finds it.
    if (loaded_) values_[*FindField(kSetupFields, field::kPriceRule)] = Value(rule);
    return {};
}

Result<std::string> ReadPriceRule(const std::filesystem::path& folder) {
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Read);
    if (!db) return Error{db.error()};
    Result<std::int64_t> layout = db::QueryInt(**db, (*db)->dialect().LayoutVersionQuery());
    if (!layout) return Error{layout.error()};
    // A layout from before the price rule has no column for it, so its rule is "".
    if (layout.value() < kFirstLayoutWithPriceRule) return std::string();
    Result<db::Statement> query = (*db)->Prepare("SELECT price_rule FROM setup WHERE id = 1");
    // A failed Prepare is carried into row, so one check covers both steps.
    Result<bool> row = query ? query->Step() : Result<bool>(Error{query.error()});
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{"The company in " + folder.string() + " has no set-up record"};
    return std::string(query->ColumnText(0));
}

Status SetPriceRule(const std::filesystem::path& folder, const std::string& rule) {
    Result<std::unique_ptr<db::Database>> db = OpenCompany(folder, Access::Write);
    if (!db) return Error{db.error()};
    if (Status written = WritePriceRule(**db, rule); !written)
        return CompanyWriteError(folder, **db, written.error());
    return {};
}

}  // namespace ovrin::sdo
