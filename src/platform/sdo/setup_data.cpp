#include "setup_data.h"

namespace ovrin::sdo {

namespace {
constexpr FieldInfo kSetupFields[] = {
    {field::kCompanyName, FieldType::Text},           {field::kDataVersion, FieldType::Text},
    {field::kStockQtyDp, FieldType::Integer},         {field::kStockUnitDp, FieldType::Integer},
    {field::kAllowNegativeStock, FieldType::Integer}, {field::kSalesDepartment, FieldType::Integer},
    {field::kSalesNominal, FieldType::Text},          {field::kSalesTaxCode, FieldType::Integer},
    {field::kBaseCurrency, FieldType::Integer},
};
}  // namespace

const char* SetupData::Columns() {
    return "company_name, data_version, stock_qtydp, stock_unitdp, allow_negative_stock,"
           " sales_department, sales_nominal, sales_taxcode, base_currency";
}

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
    if (std::optional<std::vector<Value>> signed_in = connection_->TakeSetup()) {
        values_ = std::move(*signed_in);
        loaded_ = true;
        return {};
    }
    Result<db::Statement> query =
        connection_->db().Prepare(std::string("SELECT ") + Columns() + " FROM setup WHERE id = 1");
    if (!query) return Fail(kWriteFailed, query.error());
    Result<bool> row = query->Step();
    if (!row) return Fail(kWriteFailed, row.error());
    if (!row.value()) return Fail(kRecordNotFound, "The set-up record is missing");
    values_ = FromRow(*query, 0);
    loaded_ = true;
    return {};
}

Result<Value> SetupData::Get(FieldName field) {
    std::optional<std::size_t> index = FindField(kSetupFields, field);
    if (!index) return Report<Value>(UnknownFieldError(field), kUnknownField);
    return loaded_ ? values_[*index] : Value();
}

Status SetupData::Set(FieldName field, const Value&) {
    Error error =
        FindField(kSetupFields, field)
            ? Error{"The set-up field " + std::string(field.text()) + " is read-only here"}
            : UnknownFieldError(field);
    return Fail(kBadFieldValue, error.text);
}

}  // namespace ovrin::sdo
