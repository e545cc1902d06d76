#pragma once

#include <string_view>

namespace ovrin::sdo {

// A field's name as the engine's objects know it. It is made explicitly, so the code names
// fields by the constants below and a misspelt one fails to compile instead of at run time.
class FieldName {
  public:
    constexpr explicit FieldName(std::string_view name) : name_(name) {}
    constexpr std::string_view text() const { return name_; }

  private:
    std::string_view name_;
};

namespace field {
// A product (StockRecord).
inline constexpr FieldName kStockCode{"STOCK_CODE"};
inline constexpr FieldName kDescription{"DESCRIPTION"};
inline constexpr FieldName kSalesPrice{"SALES_PRICE"};
inline constexpr FieldName kLastPurchasePrice{"LAST_PURCHASE_PRICE"};
inline constexpr FieldName kCustom1{"CUSTOM_1"};
inline constexpr FieldName kCustom2{"CUSTOM_2"};
inline constexpr FieldName kCustom3{"CUSTOM_3"};
inline constexpr FieldName kWebPublish{"WEB_PUBLISH"};
inline constexpr FieldName kQtyInStock{"QTY_IN_STOCK"};

// A stock transaction, as posted (StockPost's items) and as read back (StockTran).
inline constexpr FieldName kDate{"DATE"};
inline constexpr FieldName kType{"TYPE"};
inline constexpr FieldName kQuantity{"QUANTITY"};
inline constexpr FieldName kReference{"REFERENCE"};
inline constexpr FieldName kDetails{"DETAILS"};
inline constexpr FieldName kCostPrice{"COST_PRICE"};
inline constexpr FieldName kTotalCost{"TOTAL_COST"};
inline constexpr FieldName kPostingKey{"POSTING_KEY"};
inline constexpr FieldName kReverses{"REVERSES"};
inline constexpr FieldName kLot{"LOT"};
inline constexpr FieldName kExpiry{"EXPIRY"};
inline constexpr FieldName kUserName{"USER_NAME"};
inline constexpr FieldName kPostedAt{"POSTED_AT"};
inline constexpr FieldName kPriorSalesPrice{"PRIOR_SALES_PRICE"};
inline constexpr FieldName kPriorLastPurchasePrice{"PRIOR_LAST_PURCHASE_PRICE"};
inline constexpr FieldName kTransactionId{"TRANSACTION_ID"};
inline constexpr FieldName kReversedBy{"REVERSED_BY"};

// The company's set-up record (SetupData).
inline constexpr FieldName kCompanyName{"COMPANY_NAME"};
inline constexpr FieldName kDataVersion{"DATA_VERSION"};
inline constexpr FieldName kStockQtyDp{"STOCK_QTYDP"};
inline constexpr FieldName kStockUnitDp{"STOCK_UNITDP"};
inline constexpr FieldName kAllowNegativeStock{"ALLOW_NEGATIVE_STOCK"};
inline constexpr FieldName kSalesDepartment{"SALES_DEPARTMENT"};
inline constexpr FieldName kSalesNominal{"SALES_NOMINAL"};
inline constexpr FieldName kSalesTaxCode{"SALES_TAXCODE"};
inline constexpr FieldName kBaseCurrency{"BASE_CURRENCY"};
inline constexpr FieldName kPriceRule{"PRICE_RULE"};
}  // namespace field

}  // namespace ovrin::sdo
