#pragma once

#include <array>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's set-up record: its name, data version, decimal places and posting defaults.
// Read loads it; the fields are read-only here.
class SetupData : public SdoObject {
  public:
    using SdoObject::SdoObject;

    bool Read();
    Result<Value> Get(std::string_view field) override;
    Status Set(std::string_view field, const Value& value) override;

  private:
    static constexpr std::size_t kFieldCount = 9;
    bool loaded_ = false;
    std::array<Value, kFieldCount> values_;
};

}  // namespace ovrin::sdo
