#pragma once

#include <deque>

#include "data_object.h"
#include "fields.h"

namespace ovrin::sdo {

// Stock transaction types a posting can carry.
enum StockTransactionType : int {
    kAdjustmentIn = 1,
    kAdjustmentOut = 2,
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
    // true when the transaction was posted; false leaves the company unchanged.
    bool Update();

  private:
    Status Post();

    FieldSet header_;
    ItemList items_;
};

}  // namespace ovrin::sdo
