#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// The company's stock transactions, read only. Write REFERENCE (or DATE, TRANSACTION_ID,
// POSTING_KEY or STOCK_CODE), then Find makes the first transaction with that value current and
// FindNext the next one with it, in the order they were posted. Nothing stays open between calls:
// each look-up reads its row whole, except that Find on STOCK_CODE reads all the product's
// transactions in one question and FindNext goes through them.
//
// Besides the posted fields a transaction tells who posted it (USER_NAME), when (POSTED_AT,
// UTC, "YYYY-MM-DDTHH:MM:SSZ"), the sales price its item set (SALES_PRICE, empty when it set
// none) and the product's two prices as the posting found them (PRIOR_SALES_PRICE,
// PRIOR_LAST_PURCHASE_PRICE, empty when not known), the company's own key of the row
// (TRANSACTION_ID), the total the line was entered with (TOTAL_COST, empty when not kept), the
// batch's mark of the line (POSTING_KEY, "" when none) and, on an adjustment in, the key of the
// row that reversed it (REVERSED_BY, empty while it stands).
class StockTran : public SdoObject {
  public:
    using SdoObject::SdoObject;

    Result<Value> Get(FieldName field) override;
    // Only the five keys can be written; the last one written is what Find looks for.
    Status Set(FieldName field, const Value& value) override;

    // true: a transaction with the key is current; false: there is none (after the current one).
    Result<bool> Find();
    Result<bool> FindNext();

  private:
    static constexpr std::size_t kFieldCount = 18;

    using Row = std::array<Value, kFieldCount>;

    Result<bool> FindAfter(std::int64_t id);
    Result<bool> ReadProduct();
    bool TakeRead();

    std::optional<std::size_t> key_field_;
    std::string key_;
    std::int64_t key_id_ = 0;
    std::int64_t current_id_ = 0;
    Row row_;
    std::vector<std::pair<std::int64_t, Row>> read_;  // a product's rows still to go, last first
};

}  // namespace ovrin::sdo
