/*
 * Builds a ProductCatalogue by walking the company's stock records in their order. An optional
 * selection field is carried first, and the records are counted to size the buffers and drive
 * progress. Each record that passes PassesSelection is then appended by code and description, and
 * Finish builds the search index. LoadCatalogue only creates the StockRecord object on the
 * connection and hands it to ReadCatalogue. Any error from the data objects returns at once,
 * dropping the partly built catalogue.
 */
#include "company_products_reader.h"

namespace ovrin {

namespace {
// Reads one field of the current record as text. A failed Get is passed on with its message.
Result<std::string> FieldText(sdo::StockRecord& records, sdo::FieldName field) {
    Result<sdo::Value> value = records.Get(field);
    if (!value) return Error{value.error()};
    return std::move(value).value().ToText();
}
}  // namespace

Result<ProductCatalogue> ReadCatalogue(sdo::StockRecord& records,
                                       const std::string& selection_field,
                                       const std::function<void(long, long)>& progress) {
    // The literal "None" selects nothing, the same as an empty name. Otherwise the field is
    // carried so it can be read on each record.
    std::string field = selection_field == "None" ? "" : selection_field;
    if (!field.empty()) {
        Status carried = records.Carry(sdo::FieldName(field));
        if (!carried) return Error{carried.error()};
    }
    Result<long> counted = records.Count();
    if (!counted) return Error{"The product records could not be counted"};
    const long count = counted.value();
    // Looked up once, not at each of a million records.
    const std::optional<std::size_t> code_field =
        sdo::StockRecord::FieldIndex(sdo::field::kStockCode);
    const std::optional<std::size_t> description_field =
        sdo::StockRecord::FieldIndex(sdo::field::kDescription);
    ProductCatalogue catalogue;
    // Assumes 64 text bytes per product. Reserve adds two separator bytes per product plus the
    // placeholder, so 10,000 records reserve 660,001 bytes.
    catalogue.Reserve(static_cast<std::size_t>(count), static_cast<std::size_t>(count) * 64);
    for (long i = 1; i <= count; ++i) {
        // At most count moves, as many as the records counted.
        Result<bool> moved = i == 1 ? records.MoveFirst() : records.MoveNext();
        if (!moved) return moved.failure();
        if (!moved.value()) break;  // removed by another user since the count
        if (progress) progress(i, count);
        if (!field.empty()) {
            Result<std::string> selected = FieldText(records, sdo::FieldName(field));
            if (!selected) return Error{selected.error()};
            if (!PassesSelection(selected.value())) continue;
        }
        // The two texts straight from the row when it has them, copied only into the list.
        std::optional<std::string_view> code_view = records.PeekText(*code_field);
        std::optional<std::string_view> description_view = records.PeekText(*description_field);
        // When either text cannot be peeked, both are read through FieldText instead.
        if (code_view && description_view) {
            catalogue.AddEntry(*code_view, *description_view);
            continue;
        }
        Result<std::string> code = FieldText(records, sdo::field::kStockCode);
        if (!code) return Error{code.error()};
        Result<std::string> description = FieldText(records, sdo::field::kDescription);
        if (!description) return Error{description.error()};
        catalogue.AddEntry(code.value(), description.value());
    }
    catalogue.Finish();
    return catalogue;
}

Result<ProductCatalogue> LoadCatalogue(CompanyConnection& connection,
                                       const std::string& selection_field,
                                       const std::function<void(long, long)>& progress) {
    Result<std::unique_ptr<sdo::StockRecord>> records =
        connection.workspace().CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!records) return records.failure();
    return ReadCatalogue(**records, selection_field, progress);
}

}  // namespace ovrin
