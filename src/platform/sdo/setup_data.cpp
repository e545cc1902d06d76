#include "setup_data.h"

namespace ovrin::sdo {

namespace {
constexpr FieldInfo kSetupFields[] = {
    {"COMPANY_NAME", FieldType::Text},
    {"DATA_VERSION", FieldType::Text},
    {"STOCK_QTYDP", FieldType::Integer},
    {"STOCK_UNITDP", FieldType::Integer},
    {"ALLOW_NEGATIVE_STOCK", FieldType::Integer},
    {"SALES_DEPARTMENT", FieldType::Integer},
    {"SALES_NOMINAL", FieldType::Text},
    {"SALES_TAXCODE", FieldType::Integer},
    {"BASE_CURRENCY", FieldType::Integer},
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

bool SetupData::Read() {
    if (!Usable()) return false;
    if (std::optional<std::vector<Value>> signed_in = connection_->TakeSetup()) {
        values_ = std::move(*signed_in);
        loaded_ = true;
        return true;
    }
    Result<db::Statement> query =
        connection_->db().Prepare(std::string("SELECT ") + Columns() + " FROM setup WHERE id = 1");
    if (!query) return connection_->Fail(kWriteFailed, query.error());
    Result<bool> row = query->Step();
    if (!row) return connection_->Fail(kWriteFailed, row.error());
    if (!row.value()) return connection_->Fail(kRecordNotFound, "The set-up record is missing");
    values_ = FromRow(*query, 0);
    loaded_ = true;
    return true;
}

Result<Value> SetupData::Get(std::string_view field) {
    std::optional<std::size_t> index = FindField(kSetupFields, field);
    if (!index) return Report<Value>(UnknownFieldError(field), kUnknownField);
    return loaded_ ? values_[*index] : Value();
}

Status SetupData::Set(std::string_view field, const Value&) {
    Error error = FindField(kSetupFields, field)
                      ? Error{"The set-up field " + std::string(field) + " is read-only here"}
                      : UnknownFieldError(field);
    connection_->Fail(kBadFieldValue, error.text);
    return error;
}

}  // namespace ovrin::sdo
