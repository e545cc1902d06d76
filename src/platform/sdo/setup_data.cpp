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

bool SetupData::Read() {
    if (!Usable()) return false;
    Result<db::Statement> query = connection_->db().Prepare(
        "SELECT company_name, data_version, stock_qtydp, stock_unitdp, allow_negative_stock,"
        " sales_department, sales_nominal, sales_taxcode, base_currency FROM setup WHERE id = 1");
    if (!query) return connection_->Fail(kWriteFailed, query.error());
    Result<bool> row = query->Step();
    if (!row) return connection_->Fail(kWriteFailed, row.error());
    if (!row.value()) return connection_->Fail(kRecordNotFound, "The set-up record is missing");
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        int column = static_cast<int>(i);
        values_[i] = kSetupFields[i].type == FieldType::Text
                         ? Value(std::string(query->ColumnText(column)))
                         : Value(query->ColumnInt(column));
    }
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
