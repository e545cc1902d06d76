#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// Stock transaction types a posting can carry.
enum StockTransactionType : int {
    kAdjustmentIn = 1,
    kAdjustmentOut = 2,
};

// How a posting numbers its references. Inside the posting's own write transaction, so no other
// user or computer can post in between, the engine finds the highest reference of the form
// prefix + `digits` decimal digits already in the company (0 when there is none) and asks `take`
// for the reference to use; it goes to every item that has no REFERENCE written. An error from
// `take` refuses the posting with that error.
struct ReferenceNumbering {
    std::string prefix;
    int digits = 0;
    std::function<Result<std::string>(std::int64_t highest)> take;
};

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
    Result<Value> Get(std::string_view field) override;
    Status Set(std::string_view field, const Value& value) override;

    FieldSet& Header() { return header_; }
    ItemList& Items() { return items_; }
    void NumberReferences(ReferenceNumbering numbering) { numbering_ = std::move(numbering); }
    // The reference the last Update took through the numbering; "" when it took none.
    const std::string& TakenReference() const { return taken_reference_; }

    // true when the transaction was posted; false leaves the company unchanged.
    bool Update();

  private:
    Status Post();
    Result<std::string> TakeReference(db::Database& db);

    FieldSet header_;
    ItemList items_;
    ReferenceNumbering numbering_;
    std::string taken_reference_;
};

}  // namespace ovrin::sdo
