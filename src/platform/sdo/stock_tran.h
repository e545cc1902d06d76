#pragma once

#include <array>
#include <optional>
#include <string>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's stock transactions, read only. Write REFERENCE, then Find makes the first
// transaction with that reference current and FindNext the next one with it, in the order they
// were posted. Nothing stays open between calls: each look-up reads its row whole.
class StockTran : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(std::string_view field) override;
    // Only REFERENCE can be written; it is what Find looks for.
    Status Set(std::string_view field, const Value& value) override;

    bool Find();
    bool FindNext();

  private:
    static constexpr std::size_t kFieldCount = 7;

    bool FindAfter(std::int64_t id);

    std::optional<std::string> reference_;
    std::int64_t current_id_ = 0;
    std::array<Value, kFieldCount> row_;
};

}  // namespace ovrin::sdo
