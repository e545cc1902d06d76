#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's product records, in the order they were added. One record is current at a time;
// MoveFirst/MoveNext step through them, Find jumps to a stock code, Edit/Update change the
// current record and AddNew/Update add one.
class StockRecord : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(FieldName field) override;
    Status Set(FieldName field, const Value& value) override;

    // A text field of the record being stepped through, without a copy: valid until the next
    // move. Nothing when the field is not at hand that way (written, or not carried): use Get.
    std::optional<std::string_view> PeekText(FieldName field) const;
    // The same by the field's place, from FieldIndex, for a walk that peeks at every record.
    std::optional<std::string_view> PeekText(std::size_t field) const;
    static std::optional<std::size_t> FieldIndex(FieldName field);

    // Carries field in the steps of the next MoveFirst, for a walk that reads it from every
    // record (a field first read mid-walk costs a look-up of its own).
    Status Carry(FieldName field);

    // The number of product records.
    Result<long> Count();
    // true: a record is current; false: there are no more (none is current).
    Result<bool> MoveFirst();
    Result<bool> MoveNext();
    // Makes the product whose code was written to STOCK_CODE current; false when no product has
    // it. partial: the first product whose code starts with that text.
    Result<bool> Find(bool partial);
    struct Named {
        std::string stock_code;  // as stored
        std::string description;
        double last_purchase_price = 0;
    };
    // The product each of codes names (ignoring case), nullopt for a code no product has. Asked
    // all together: a server answers them in one exchange. The current record stays as it was.
    Result<std::vector<std::optional<Named>>> FindCodes(const std::vector<std::string>& codes);
    Status Edit();
    Status AddNew();
    // Stores the written fields in the current record (after Edit) or as a new one (after AddNew).
    Status Update();

  private:
    static constexpr std::size_t kFieldCount = 9;
    enum class Mode { Browse, Editing, Adding };

    Result<bool> EnumerateAfter(std::int64_t id);
    Result<bool> StepEnumeration();
    Status LoadById(std::int64_t id);
    // Keeps the found record's fields and resets the statement, so no read of the database
    // stays open once Find or Update returns: a write on this connection must not start from a
    // snapshot older than the other users' postings.
    void TakeFoundRow();
    std::optional<std::string> WrittenText(std::size_t field) const;
    void ForgetRow();

    db::Statement enumeration_;  // all records after a given id, in order
    db::Statement single_;       // one record, found by code or id
    // Where the current record's fields are: the stepping statement, or found_ after a Find.
    enum class Row { None, Enumerating, Found };
    Row row_ = Row::None;
    std::array<Value, kFieldCount> found_;
    std::int64_t current_id_ = 0;
    Mode mode_ = Mode::Browse;
    std::array<std::optional<Value>, kFieldCount> written_;
    // The fields the enumeration carries: code and description at first, then whatever is read.
    std::array<bool, kFieldCount> wanted_{true, true};
    std::array<bool, kFieldCount> enumerated_{};
    std::array<int, kFieldCount> enumeration_columns_{};
};

}  // namespace ovrin::sdo
