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

    Result<Value> Get(std::string_view field) override;
    Status Set(std::string_view field, const Value& value) override;

    // A text field of the record being stepped through, without a copy: valid until the next
    // move. Nothing when the field is not at hand that way (written, or not carried): use Get.
    std::optional<std::string_view> PeekText(std::string_view field) const;
    // The same by the field's place, from FieldIndex, for a walk that peeks at every record.
    std::optional<std::string_view> PeekText(std::size_t field) const;
    static std::optional<std::size_t> FieldIndex(std::string_view field);

    // Carries field in the steps of the next MoveFirst, for a walk that reads it from every
    // record (a field first read mid-walk costs a look-up of its own).
    Status Carry(std::string_view field);

    // The number of product records; -1 when it could not be read.
    long Count();
    bool MoveFirst();
    bool MoveNext();
    // Makes the product whose code was written to STOCK_CODE current. partial: the first
    // product whose code starts with that text.
    bool Find(bool partial);
    struct Named {
        std::string stock_code;  // as stored
        std::string description;
    };
    // The product each of codes names (ignoring case), nullopt for a code no product has. Asked
    // all together: a server answers them in one exchange. The current record stays as it was;
    // a failure leaves LastError.
    std::optional<std::vector<std::optional<Named>>> FindCodes(
        const std::vector<std::string>& codes);
    bool Edit();
    bool AddNew();
    // Stores the written fields in the current record (after Edit) or as a new one (after AddNew).
    bool Update();

  private:
    static constexpr std::size_t kFieldCount = 9;
    enum class Mode { Browse, Editing, Adding };

    bool EnumerateAfter(std::int64_t id);
    bool StepEnumeration();
    bool LoadById(std::int64_t id);
    // Keeps the found record's fields and resets the statement, so no read of the database
    // stays open once Find or Update returns: a write on this connection must not start from a
    // snapshot older than the other users' postings.
    bool TakeFoundRow();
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
