#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's set-up record: its name, data version, decimal places, posting defaults and the
// rule its sales prices follow at receipt (PRICE_RULE, as text; "" for none).
// Read loads it; the fields are read-only here.
class SetupData : public SdoObject {
  public:
    static constexpr std::size_t kFieldCount = 10;
    // The record's columns, for a query that reads it along with something else.
    static const char* Columns();
    // The record from a row of such a query, its columns from first on.
    static std::vector<Value> FromRow(const db::Statement& row, int first);

    using SdoObject::SdoObject;

    // A set-up record the sign-in already read is taken instead of asking the company again.
    Status Read();
    Result<Value> Get(FieldName field) override;
    Status Set(FieldName field, const Value& value) override;
    // Gives the company a new price rule, already checked by the caller ("" for none).
    Status SavePriceRule(const std::string& rule);

  private:
    bool loaded_ = false;
    std::vector<Value> values_ = std::vector<Value>(kFieldCount);
};

// The price rule of the company in folder ("" for none), and a new one for it, checked by the
// caller.
Result<std::string> ReadPriceRule(const std::filesystem::path& folder);
Status SetPriceRule(const std::filesystem::path& folder, const std::string& rule);

}  // namespace ovrin::sdo
