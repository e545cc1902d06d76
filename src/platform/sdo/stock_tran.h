#pragma once

#include <array>
#include <optional>
#include <string>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's stock transactions, read only. Write REFERENCE (or DATE), then Find makes the
// first transaction with that reference (or date) current and FindNext the next one with it, in
// the order they were posted. Nothing stays open between calls: each look-up reads its row whole.
//
// Besides the posted fields a transaction tells who posted it (USER_NAME), when (POSTED_AT,
// UTC, "YYYY-MM-DDTHH:MM:SSZ"), the sales price its item set (SALES_PRICE, empty when it set
// none) and the product's two prices as the posting found them (PRIOR_SALES_PRICE,
// PRIOR_LAST_PURCHASE_PRICE, empty when not known).
class StockTran : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(std::string_view field) override;
    // Only REFERENCE or DATE can be written; the last one written is what Find looks for.
    Status Set(std::string_view field, const Value& value) override;

    bool Find();
    bool FindNext();

  private:
    static constexpr std::size_t kFieldCount = 12;

    bool FindAfter(std::int64_t id);

    std::optional<std::size_t> key_field_;
    std::string key_;
    std::int64_t current_id_ = 0;
    std::array<Value, kFieldCount> row_;
};

}  // namespace ovrin::sdo
