#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// A transaction's DETAILS made of a product's description: its first 60 characters, trimmed of
// blanks.
std::string DetailsOf(std::string_view description);

// Stock transaction types a posting can carry.
enum StockTransactionType : int {
    kAdjustmentIn = 1,
    kAdjustmentOut = 2,
};

// How a posting numbers its references. Inside the posting's own write transaction, so no other
// user or computer can post in between, the engine moves the company's counter of adjustment-in
// numbers (the last one handed out, kept in its set-up record): the next number is the counter
// + 1, and after the largest number of `digits` digits comes 1. `take` gives the reference for
// that number; it goes to every item that has no REFERENCE written. The counter is written in
// the same transaction, so it moves with the posting or not at all. An error from `take`
// refuses the posting with that error.
struct ReferenceNumbering {
    int digits = 0;
    std::function<Result<std::string>(std::int64_t number)> take;
};

// The product as a posting finds it inside its write transaction.
struct ProductState {
    double qty_in_stock = 0;
    double sales_price = 0;
    double last_purchase_price = 0;
    std::string stock_code;  // as the company stores it
    std::string description;
};

// Prices a posting writes to its product with the transaction; nullopt leaves one as it is.
struct PriceWrite {
    std::optional<double> sales_price;
    std::optional<double> last_purchase_price;
};

// Called inside the posting's write transaction before its items are checked and anything is
// written, with the product as it is at that moment, so it may still write the items what it
// takes from the product: an error refuses the posting with that error; otherwise the prices it
// gives are written in the same transaction as the items.
using ProductGuard = std::function<Result<PriceWrite>(const ProductState&)>;

// The longest POSTING_KEY an item takes.
inline constexpr std::size_t kPostingKeyLimit = 64;

// A stock posting: a header naming the product and one or more items. Update posts every item
// and moves the product's quantity in stock, all in one database transaction.
class StockPost : public SdoObject {
  public:
    class ItemList {
      public:
        FieldSet& Add();
        std::size_t Count() const { return items_.size(); }
        FieldSet& Item(std::size_t index) { return items_.at(index); }

      private:
        std::deque<FieldSet> items_;
    };

    explicit StockPost(std::shared_ptr<Connection> connection);

    // The object's own fields are its header's.
    Result<Value> Get(FieldName field) override;
    Status Set(FieldName field, const Value& value) override;

    FieldSet& Header() { return header_; }
    ItemList& Items() { return items_; }
    void NumberReferences(ReferenceNumbering numbering) { numbering_ = std::move(numbering); }
    // What the numbering's take gives: prefix and the number with leading zeros to its digits,
    // so a server can write it without asking take (UpdateTogether).
    void ReferencesStartWith(std::string prefix) { prefix_ = std::move(prefix); }
    void GuardProduct(ProductGuard guard) { guard_ = std::move(guard); }
    // The item's STOCK_CODE is the product's as the company stores it and, when none is
    // written, its DETAILS the product's description (DetailsOf): both taken from the product's
    // row as the posting locks it. Unlike a guard, this lets a server post in one exchange.
    void TakeFromProduct() { from_product_ = true; }
    // Prices written with the posting whatever the product holds, when there is no guard.
    void WritePrices(PriceWrite prices) { prices_ = prices; }
    // The reference the last Update took through the numbering; "" when it took none.
    const std::string& TakenReference() const { return taken_reference_; }
    // The company's own keys of the rows the last successful Update wrote, one per item in order.
    const std::vector<std::int64_t>& PostedIds() const { return posted_ids_; }
    // The product's quantity in stock once the last successful Update was committed, as read
    // under its lock and moved by the items: no question to the company after. Nothing when the
    // last Update failed.
    std::optional<double> QuantityAfter() const { return quantity_after_; }

    // Posts the transaction; a failure leaves the company unchanged, and its code is
    // kCompanyUnreachable when the company did not answer. On a server, outside a group, a
    // posting with a POSTING_KEY that can go with others (see UpdateTogether) goes in one
    // exchange; one refused that way is posted again the usual way, which tells why.
    Status Update();

    // Posts them all on a server in one exchange, each its own statement, with one commit.
    // true: each has its TakenReference, PostedIds and QuantityAfter. false: none of them is in
    // the company,
    // because one was refused or one cannot go this way (a company file, a guard, more than one
    // item, an item other than an adjustment in without REFERENCE and REVERSES, a numbering
    // without a prefix). An error (kCompanyUnreachable): the answer was lost with the link and
    // the commit may have happened.
    static Result<bool> UpdateTogether(const std::vector<StockPost*>& posts);

  private:
    Status Post();
    // open and close start and end the posting's transaction (or savepoint) and go with its
    // first and last statements; "" when the caller starts and ends it.
    Status PostInTransaction(const std::string& open, const std::string& close);
    // After a lost answer: the posting with that key, taken as this one's when the company has
    // it. An error when the company still does not answer.
    Result<bool> TakeKeyedPosting(const std::string& key);

    FieldSet header_;
    ItemList items_;
    ReferenceNumbering numbering_;
    ProductGuard guard_;
    std::string prefix_;
    PriceWrite prices_;
    std::string taken_reference_;
    std::vector<std::int64_t> posted_ids_;
    std::optional<double> quantity_after_;
    bool from_product_ = false;
    bool unreachable_ = false;  // the last Update failed because the company did not answer
};

}  // namespace ovrin::sdo
