#include "stock_post.h"

#include "ascii_case.h"
#include "platform/base/blanks.h"
#include "platform/base/utf8.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace ovrin::sdo {

namespace {
constexpr FieldInfo kHeaderFields[] = {{field::kStockCode, FieldType::Text}};
constexpr FieldInfo kItemFields[] = {
    {field::kStockCode, FieldType::Text},   {field::kDate, FieldType::Date},
    {field::kType, FieldType::Byte},        {field::kQuantity, FieldType::Number},
    {field::kReference, FieldType::Text},   {field::kDetails, FieldType::Text},
    {field::kCostPrice, FieldType::Number}, {field::kSalesPrice, FieldType::Number},
    {field::kTotalCost, FieldType::Number}, {field::kPostingKey, FieldType::Text},
    {field::kReverses, FieldType::Number},  {field::kLot, FieldType::Text},
    {field::kExpiry, FieldType::Date},
};
constexpr std::size_t kLotLimit = 20;  // the longest batch or lot a GS1 element holds
constexpr std::size_t kReferenceLimit = 30;
constexpr std::size_t kDetailsLimit = 60;

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A value to bind, or NULL where there is none: no number, or an empty text.
void BindOrNull(db::Statement& statement, int index, const std::optional<double>& number) {
    if (number) {
        statement.Bind(index, *number);
    } else {
        statement.BindNull(index);
    }
}
void BindOrNull(db::Statement& statement, int index, const std::string& text) {
    if (text.empty()) {
        statement.BindNull(index);
    } else {
        statement.Bind(index, text);
    }
}

// One item made ready for the database, or the reason it cannot be posted.
struct CheckedItem {
    std::string code;
    std::string date;
    std::int64_t type = 0;
    double quantity = 0;
    std::string reference;
    std::string details;
    double cost_price = 0;
    std::optional<double> sales_price;  // the price the item sets, when it names one
    std::optional<double> total_cost;   // the total the line was entered with, when given
    std::string posting_key;            // "" when none: the caller's unique mark of the line
    std::int64_t reverses = 0;          // the adjustment in this item reverses, 0 when none
    std::string lot;                    // the box's lot; "" when not known
    std::string expiry;                 // its expiry date, YYYY-MM-DD; "" when not known
};

}  // namespace

std::string DetailsOf(std::string_view description) {
    return std::string(TrimBlanks(FirstCharacters(description, kDetailsLimit)));
}

namespace {

// The fields an item may carry, each within what the company keeps of it.
Status CheckCarriedFields(FieldSet& item, const std::string& where, CheckedItem& checked) {
    if (const auto& details = item.Written(field::kDetails)) checked.details = details->ToText();
    if (CountCharacters(checked.details) > kDetailsLimit) {
        return Error{where + "DETAILS is longer than 60 characters"};
    }
    if (const auto& cost = item.Written(field::kCostPrice)) checked.cost_price = *cost->ToNumber();
    if (checked.cost_price < 0) return Error{where + "COST_PRICE must not be below 0"};
    if (const auto& sale = item.Written(field::kSalesPrice)) {
        checked.sales_price = sale->ToNumber();
        if (!checked.sales_price) return Error{where + "SALES_PRICE is not a number"};
    }
    if (const auto& total = item.Written(field::kTotalCost)) {
        checked.total_cost = total->ToNumber();
        if (!checked.total_cost) return Error{where + "TOTAL_COST is not a number"};
    }
    if (const auto& key = item.Written(field::kPostingKey)) checked.posting_key = key->ToText();
    if (checked.posting_key.size() > kPostingKeyLimit) {
        return Error{where + "POSTING_KEY is longer than 64 characters"};
    }
    if (const auto& lot = item.Written(field::kLot)) checked.lot = lot->ToText();
    if (CountCharacters(checked.lot) > kLotLimit) {
        return Error{where + "LOT is longer than 20 characters"};
    }
    if (const auto& expiry = item.Written(field::kExpiry)) {
        std::optional<Date> date = expiry->ToDate();
        if (!date) return Error{where + "EXPIRY is not a date"};
        checked.expiry = date->ToIso();
    }
    if (const auto& reverses = item.Written(field::kReverses)) {
        std::optional<double> id = reverses->ToNumber();
        if (!id || *id < 1) return Error{where + "REVERSES is not a transaction"};
        if (checked.type != kAdjustmentOut) {
            return Error{where + "only an adjustment out can reverse a transaction"};
        }
        checked.reverses = static_cast<std::int64_t>(*id);
    }
    return {};
}

Result<CheckedItem> CheckItem(FieldSet& item, const std::string& header_code,
                              const std::string& taken_reference, std::size_t number) {
    std::string where = "Item " + std::to_string(number) + ": ";
    CheckedItem checked;
    const auto& code = item.Written(field::kStockCode);
    checked.code = code ? code->ToText() : header_code;
    if (!SameIgnoringCase(checked.code, header_code)) {
        return Error{where + "STOCK_CODE differs from the header's"};
    }
    const auto& date = item.Written(field::kDate);
    if (!date) return Error{where + "DATE is missing"};
    checked.date = date->ToDate()->ToIso();
    const auto& type = item.Written(field::kType);
    if (!type) return Error{where + "TYPE is missing"};
    checked.type = static_cast<std::int64_t>(*type->ToNumber());
    if (checked.type != kAdjustmentIn && checked.type != kAdjustmentOut) {
        return Error{where + "TYPE " + std::to_string(checked.type) + " cannot be posted here"};
    }
    const auto& quantity = item.Written(field::kQuantity);
    if (!quantity) return Error{where + "QUANTITY is missing"};
    checked.quantity = *quantity->ToNumber();
    if (!(checked.quantity > 0)) return Error{where + "QUANTITY must be above 0"};
    const auto& reference = item.Written(field::kReference);
    checked.reference = reference ? reference->ToText() : taken_reference;
    if (CountCharacters(checked.reference) > kReferenceLimit) {
        return Error{where + "REFERENCE is longer than 30 characters"};
    }
    if (Status carried = CheckCarriedFields(item, where, checked); !carried)
        return carried.failure();
    return checked;
}

// What the first exchange found: the product's row, read and locked until the commit, and the
// reference the company's counter gave.
struct LockedProduct {
    std::int64_t stock_id = 0;
    ProductState state;
    bool allow_negative = false;
    double below_zero = 0;  // the highest quantity the company calls below zero
    std::string taken_reference;
};

// First exchange. open starts the transaction with it ("" when the caller has).
// One statement reads and moves the company's counter of numbers, wrapping after the largest of
// the numbering's digits; on a server it also locks the set-up row, so takers on other computers
// wait there until this posting commits or rolls back.
Result<db::Statement> CounterMove(db::Database& db, const ReferenceNumbering& numbering) {
    Result<db::Statement> counter = db.Prepare(
        "UPDATE setup SET last_adjustment_in = CASE WHEN last_adjustment_in >= ?1 OR"
        " last_adjustment_in < 0 THEN 1 ELSE last_adjustment_in + 1 END WHERE id = 1"
        " RETURNING last_adjustment_in");
    if (!counter) return counter;
    std::int64_t largest = 1;
    for (int i = 0; i < numbering.digits; ++i)
        largest *= 10;
    counter->Bind(1, largest - 1);
    return counter;
}

// The reference of the number the counter moved to.
Result<std::string> TakeNumber(db::Statement& counter, const ReferenceNumbering& numbering) {
    Result<bool> row = counter.Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{"The company has no set-up record"};
    std::int64_t number = counter.ColumnInt(0);
    counter.Reset();
    return numbering.take(number);
}

// The product's row as read under its lock.
Status ReadLocked(db::Statement& product, const std::string& code, LockedProduct& locked) {
    Result<bool> found = product.Step();
    if (!found) return Error{found.error()};
    if (!found.value()) return Error{"No product has the code " + code};
    locked.stock_id = product.ColumnInt(0);
    locked.allow_negative = product.ColumnInt(2) != 0;
    // The prices the product held before this posting, kept with each item so it can be undone.
    locked.state =
        ProductState{product.ColumnDouble(1), product.ColumnDouble(3), product.ColumnDouble(4),
                     std::string(product.ColumnText(6)), std::string(product.ColumnText(7))};
    // Below zero at the company's places: sums of stored quantities may end a hair under a
    // whole figure, and taking the stock exactly to zero must not be refused for it.
    locked.below_zero = -0.5 * std::pow(10.0, -static_cast<double>(product.ColumnInt(5)));
    product.Reset();
    return {};
}

Result<LockedProduct> LockProduct(db::Database& db, const std::string& open,
                                  const std::string& code, const ReferenceNumbering& numbering) {
    LockedProduct locked;
    // The transaction's start, the company's counter moved, and the product's
    // row read and locked until the commit, so the check against negative stock below sees
    // every other posting's movement.
    std::vector<db::Statement*> first;
    db::Statement opening, counter;
    if (!open.empty()) {
        Result<db::Statement> prepared = db.Prepare(open);
        if (!prepared) return Error{prepared.error()};
        opening = std::move(prepared.value());
        first.push_back(&opening);
    }
    if (numbering.take) {
        Result<db::Statement> prepared = CounterMove(db, numbering);
        if (!prepared) return Error{prepared.error()};
        counter = std::move(prepared.value());
        first.push_back(&counter);
    }
    Result<db::Statement> product = db.Prepare(
        "SELECT stock.id, stock.qty_in_stock, setup.allow_negative_stock, stock.sales_price,"
        " stock.last_purchase_price, setup.stock_qtydp, stock.stock_code, stock.description"
        " FROM stock, setup WHERE " +
        db.dialect().SameName("stock.stock_code", 1) + " AND setup.id = 1" +
        db.dialect().LockRows("stock"));
    if (!product) return Error{product.error()};
    product->Bind(1, code);
    first.push_back(&product.value());
    if (Status sent = db.SendTogether(first); !sent) return Error{sent.error()};

    if (opening.valid()) {
        if (Status opened = opening.Run(); !opened) return Error{opened.error()};
    }
    if (counter.valid()) {
        Result<std::string> taken = TakeNumber(counter, numbering);
        if (!taken) return Error{taken.error()};
        locked.taken_reference = std::move(taken.value());
    }
    if (Status read = ReadLocked(product.value(), code, locked); !read) return Error{read.error()};
    return locked;
}

// The items as the company will store them, and the stock they leave in in_stock; refused when
// one is malformed, or would take the stock below zero where the company forbids it.
Result<std::vector<CheckedItem>> CheckItems(StockPost::ItemList& written, const std::string& code,
                                            const LockedProduct& product, double& in_stock) {
    std::vector<CheckedItem> items;
    for (std::size_t i = 0; i < written.Count(); ++i) {
        Result<CheckedItem> item = CheckItem(written.Item(i), code, product.taken_reference, i + 1);
        if (!item) return Error{item.error()};
        items.push_back(std::move(item.value()));
    }
    in_stock = product.state.qty_in_stock;
    for (const CheckedItem& item : items) {
        in_stock += item.type == kAdjustmentIn ? item.quantity : -item.quantity;
        if (in_stock <= product.below_zero && !product.allow_negative) {
            return Error{"The posting would take " + code + " below zero in stock"};
        }
    }
    return items;
}

// What each write is, to read its answer: an item's insert, its reversal's mark, or a write
// whose answer is only its success.
enum class WriteRole { Insert, Mark, Other };

// The second exchange's statements, bound, each with its role and the item it is for.
struct PlannedWrites {
    std::vector<db::Statement> statements;
    std::vector<std::pair<WriteRole, std::size_t>> roles;
    bool marks = false;  // a reversal's mark is among them
};

// Adds the second exchange's statements, each with its role. Room for them all is kept first,
// so a statement handed out stays where it is.
class WritePlanner {
  public:
    WritePlanner(db::Database& db, std::size_t most) : db_(db) { plan_.statements.reserve(most); }

    Result<db::Statement*> Add(const char* sql, WriteRole role, std::size_t item) {
        Result<db::Statement> prepared = db_.Prepare(sql);
        if (!prepared) return prepared.failure();
        plan_.statements.push_back(std::move(prepared.value()));
        plan_.roles.emplace_back(role, item);
        if (role == WriteRole::Mark) plan_.marks = true;
        return &plan_.statements.back();
    }
    PlannedWrites Take() { return std::move(plan_); }

  private:
    db::Database& db_;
    PlannedWrites plan_;
};

// The item's transaction row, with the prices the product held before it.
Status PlanInsert(WritePlanner& planner, const CheckedItem& item, std::size_t index,
                  const LockedProduct& product, const std::string& user, const std::string& now) {
    Result<db::Statement*> insert = planner.Add(
        "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details, "
        "quantity, cost_price, posted_by, posted_at, sales_price, prior_sales_price,"
        " prior_last_purchase_price, total_cost, posting_key, lot, expiry) VALUES (?1, ?2, ?3,"
        " ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17) RETURNING id",
        WriteRole::Insert, index);
    if (!insert) return insert.failure();
    db::Statement& row = **insert;
    row.Bind(1, product.stock_id)
        .Bind(2, item.code)
        .Bind(3, item.type)
        .Bind(4, item.date)
        .Bind(5, item.reference)
        .Bind(6, item.details)
        .Bind(7, item.quantity)
        .Bind(8, item.cost_price)
        .Bind(9, user)
        .Bind(10, now)
        .Bind(12, product.state.sales_price)
        .Bind(13, product.state.last_purchase_price);
    BindOrNull(row, 11, item.sales_price);
    BindOrNull(row, 14, item.total_cost);
    BindOrNull(row, 15, item.posting_key);
    BindOrNull(row, 16, item.lot);
    BindOrNull(row, 17, item.expiry);
    return {};
}

// The adjustment in is marked by the row that reverses it, once: a second reversal finds the
// mark and changes nothing. The new row's id is its sequence's current value, so the mark goes
// in the same exchange as the insert.
Status PlanReversalMark(WritePlanner& planner, const CheckedItem& item, std::size_t index,
                        std::int64_t stock_id) {
    Result<db::Statement*> mark = planner.Add(
        "UPDATE stock_tran SET reversed_by = (SELECT max(id) FROM stock_tran"
        " WHERE stock_id = ?3) WHERE id = ?1 AND type = ?2 AND"
        " reversed_by IS NULL AND stock_id = ?3 RETURNING id",
        WriteRole::Mark, index);
    if (!mark) return mark.failure();
    (*mark)->Bind(1, item.reverses).Bind(2, kAdjustmentIn).Bind(3, stock_id);
    return {};
}

Status PlanStockMove(WritePlanner& planner, const CheckedItem& item, std::size_t index,
                     std::int64_t stock_id) {
    Result<db::Statement*> move = planner.Add(
        "UPDATE stock SET qty_in_stock = qty_in_stock + ?1 WHERE id = ?2", WriteRole::Other, index);
    if (!move) return move.failure();
    (*move)->Bind(1, item.type == kAdjustmentIn ? item.quantity : -item.quantity).Bind(2, stock_id);
    return {};
}

Status PlanPrices(WritePlanner& planner, const PriceWrite& prices, std::int64_t stock_id) {
    if (!prices.sales_price && !prices.last_purchase_price) return {};
    Result<db::Statement*> reprice = planner.Add(
        "UPDATE stock SET sales_price = coalesce(?1, sales_price),"
        " last_purchase_price = coalesce(?2, last_purchase_price) WHERE id = ?3",
        WriteRole::Other, 0);
    if (!reprice) return reprice.failure();
    BindOrNull(**reprice, 1, prices.sales_price);
    BindOrNull(**reprice, 2, prices.last_purchase_price);
    (*reprice)->Bind(3, stock_id);
    return {};
}

// Every item's row, its reversal's mark and its stock movement, then the prices.
Result<PlannedWrites> PlanWrites(db::Database& db, const std::vector<CheckedItem>& items,
                                 const LockedProduct& product, const PriceWrite& prices,
                                 const std::string& user) {
    const std::string now = UtcTimestamp();
    WritePlanner planner(db, items.size() * 3 + 1);
    for (std::size_t index = 0; index < items.size(); ++index) {
        const CheckedItem& item = items[index];
        if (Status planned = PlanInsert(planner, item, index, product, user, now); !planned)
            return planned.failure();
        if (item.reverses) {
            if (Status planned = PlanReversalMark(planner, item, index, product.stock_id); !planned)
                return planned.failure();
        }
        if (Status planned = PlanStockMove(planner, item, index, product.stock_id); !planned)
            return planned.failure();
    }
    if (Status planned = PlanPrices(planner, prices, product.stock_id); !planned)
        return planned.failure();
    return planner.Take();
}

// Second exchange: every write, and close with them unless a reversal's mark has to be seen
// first. Gives the ids of the rows written, one an item.
Result<std::vector<std::int64_t>> WriteItems(db::Database& db,
                                             const std::vector<CheckedItem>& items,
                                             const LockedProduct& product, const PriceWrite& prices,
                                             const std::string& user, const std::string& code,
                                             const std::string& close) {
    Result<PlannedWrites> planned = PlanWrites(db, items, product, prices, user);
    if (!planned) return Error{planned.error()};
    PlannedWrites& plan = planned.value();
    std::vector<std::int64_t> posted_ids;
    db::Statement closing;
    if (!close.empty()) {
        Result<db::Statement> prepared = db.Prepare(close);
        if (!prepared) return Error{prepared.error()};
        closing = std::move(prepared.value());
    }
    std::vector<db::Statement>& writes = plan.statements;
    std::vector<db::Statement*> second;
    for (db::Statement& write : writes)
        second.push_back(&write);
    if (closing.valid() && !plan.marks) second.push_back(&closing);
    if (Status sent = db.SendTogether(second); !sent) return Error{sent.error()};

    for (std::size_t i = 0; i < writes.size(); ++i) {
        const auto [role, item] = plan.roles[i];
        Result<bool> row = writes[i].Step();
        if (!row) return Error{row.error()};
        if (role == WriteRole::Insert) {
            if (!row.value()) return Error{"The transaction was not stored"};
            posted_ids.push_back(writes[i].ColumnInt(0));
        } else if (role == WriteRole::Mark && !row.value()) {
            return Error{"Transaction " + std::to_string(items[item].reverses) +
                         " is not an adjustment in of " + code + " that is still unreversed"};
        }
        writes[i].Reset();
    }
    if (closing.valid()) {
        if (Status closed = closing.Run(); !closed) return Error{closed.error()};
    }
    return posted_ids;
}

}  // namespace

FieldSet& StockPost::ItemList::Add() {
    return items_.emplace_back(kItemFields);
}

StockPost::StockPost(std::shared_ptr<Connection> connection)
    : SdoObject(std::move(connection)), header_(kHeaderFields) {}

Result<Value> StockPost::Get(FieldName field) {
    return Report(header_.Get(field), kUnknownField);
}

Status StockPost::Set(FieldName field, const Value& value) {
    Status done = header_.Set(field, value);
    if (!done) return Fail(kUnknownField, done.error());
    return done;
}

Status StockPost::Update() {
    if (std::optional<Error> unusable = NotUsable()) return *unusable;
    Status posted = Post();
    if (!posted) return Fail(unreachable_ ? kCompanyUnreachable : kWriteFailed, posted.error());
    return {};
}

Status StockPost::Post() {
    taken_reference_.clear();
    posted_ids_.clear();
    quantity_after_.reset();
    unreachable_ = false;
    db::Database& db = connection_->db();
    // Whether the company still answers is read at the failure, before a rollback talks to it.
    auto failed = [&](Status why) {
        unreachable_ = !db.Reachable();
        taken_reference_.clear();
        posted_ids_.clear();
        quantity_after_.reset();
        return why;
    };
    if (connection_->in_group()) {
        // Inside a group, a refused posting is undone alone and the group goes on.
        Status posted = PostInTransaction("SAVEPOINT posting", "RELEASE SAVEPOINT posting");
        if (!posted) {
            Status result = failed(posted);
            // An undo that fails means the company is gone, and the group's commit fails too.
            (void)db.Exec("ROLLBACK TO SAVEPOINT posting; RELEASE SAVEPOINT posting");
            return result;
        }
        return posted;
    }
    if (!db.Pipelines()) {
        // The BEGIN goes alone; on a file, BEGIN IMMEDIATE takes the write lock before anything
        // is read.
        Result<db::Transaction> transaction = db::Transaction::Begin(db);
        if (!transaction) return failed(Error{transaction.error()});
        Status posted = PostInTransaction("", "");
        if (!posted) return failed(posted);
        Status committed = transaction->Commit();
        return committed ? committed : failed(committed);
    }
    // A posting with its key goes in one exchange where it can go that way. Refused that way,
    // it goes again the usual way, which tells why; its answer lost, the key tells whether it
    // arrived before anything is sent again.
    const auto& key =
        items_.Count() == 1 ? items_.Item(0).Written(field::kPostingKey) : std::optional<Value>();
    if (key && !key->ToText().empty()) {
        Result<bool> together = UpdateTogether({this});
        if (together && together.value()) return {};
        if (!together) {
            Result<bool> arrived = TakeKeyedPosting(key->ToText());
            if (!arrived) return failed(Status(together.failure()));
            if (arrived.value()) return {};
        }
    }
    // On a server the BEGIN goes with the first statements and the COMMIT with the last.
    Status posted = PostInTransaction("BEGIN", "COMMIT");
    if (!posted) {
        Status result = failed(posted);
        db.Rollback();
        return result;
    }
    return posted;
}

Result<bool> StockPost::TakeKeyedPosting(const std::string& key) {
    db::Database& db = connection_->db();
    Result<db::Statement> query =
        db.Prepare("SELECT id, reference FROM stock_tran WHERE posting_key = ?1");
    if (!query) return Error{query.error()};
    query->Bind(1, key);
    Result<bool> row = query->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return false;
    posted_ids_ = {query->ColumnInt(0)};
    taken_reference_ = std::string(query->ColumnText(1));
    quantity_after_.reset();  // other postings may have moved it since
    query->Reset();
    return true;
}

Status StockPost::PostInTransaction(const std::string& open, const std::string& close) {
    db::Database& db = connection_->db();
    const auto& header_code = header_.Written(field::kStockCode);
    if (!header_code || header_code->ToText().empty()) {
        return Error{"The header's STOCK_CODE is missing"};
    }
    std::string code = header_code->ToText();
    if (items_.Count() == 0) return Error{"The posting has no items"};

    Result<LockedProduct> product = LockProduct(db, open, code, numbering_);
    if (!product) return Error{product.error()};
    taken_reference_ = product->taken_reference;
    if (from_product_) {
        for (std::size_t i = 0; i < items_.Count(); ++i) {
            FieldSet& item = items_.Item(i);
            const bool described = item.Written(field::kDetails).has_value();
            if (!item.Set(field::kStockCode, product->state.stock_code).ok() ||
                (!described &&
                 !item.Set(field::kDetails, DetailsOf(product->state.description)).ok())) {
                return Error{"The product " + product->state.stock_code + " cannot be posted"};
            }
        }
    }
    PriceWrite prices = prices_;
    if (guard_) {
        Result<PriceWrite> allowed = guard_(product->state);
        if (!allowed) return Error{allowed.error()};
        prices = allowed.value();
    }
    double in_stock = 0;
    Result<std::vector<CheckedItem>> items = CheckItems(items_, code, product.value(), in_stock);
    if (!items) return Error{items.error()};
    Result<std::vector<std::int64_t>> ids =
        WriteItems(db, items.value(), product.value(), prices, connection_->user(), code, close);
    if (!ids) return Error{ids.error()};
    posted_ids_ = std::move(ids.value());
    // The row was read under its lock and moved by these items alone.
    quantity_after_ = in_stock;
    return {};
}

}  // namespace ovrin::sdo

namespace ovrin::sdo {

namespace {
// One statement a posting: the counter moved, the product locked and read for the prices it
// held and, when the details are not given, its description, the row written and the stock
// moved; it gives the row's id and reference and the stock it left. A product not found divides
// by zero, so the exchange stops there and nothing is committed.
std::string PostingSentTogether(db::Database& db) {
    return "WITH n AS (UPDATE setup SET last_adjustment_in = CASE WHEN last_adjustment_in >= ?1 OR"
           " last_adjustment_in < 0 THEN 1 ELSE last_adjustment_in + 1 END WHERE id = 1"
           " RETURNING last_adjustment_in AS number),"
           " p AS (SELECT id, stock_code, sales_price, last_purchase_price, description FROM stock"
           " WHERE " +
           db.dialect().SameName("stock_code", 2) +
           " FOR UPDATE),"
           " t AS (INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details,"
           " quantity, cost_price, posted_by, posted_at, sales_price, prior_sales_price,"
           " prior_last_purchase_price, total_cost, posting_key, lot, expiry) SELECT p.id,"
           " p.stock_code, ?3::int, ?4::text, ?5::text || lpad(n.number::text, ?6::int, '0'),"
           " coalesce(?7::text, btrim(left(p.description, 60), ' ')), ?8::float8, ?9::float8,"
           " ?10::text, ?11::text, ?12::float8, p.sales_price,"
           " p.last_purchase_price, ?13::float8, ?14::text, ?17::text, ?18::text FROM n, p"
           " RETURNING id, stock_id, reference),"
           " m AS (UPDATE stock SET qty_in_stock = qty_in_stock + ?8::float8,"
           " sales_price = coalesce(?15::float8, sales_price),"
           " last_purchase_price = coalesce(?16::float8, last_purchase_price)"
           " WHERE id = (SELECT stock_id FROM t) RETURNING qty_in_stock)"
           " SELECT max(id) + 0 / count(*), max(reference), (SELECT max(qty_in_stock) FROM m)"
           " FROM t";
}

// The one item of a posting that can go with others: an adjustment in, without REFERENCE or
// REVERSES, of a posting numbered with a prefix and without a guard. Nothing otherwise.
std::optional<CheckedItem> ItemSentTogether(const FieldSet& header, StockPost::ItemList& items,
                                            bool guarded, const std::string& prefix) {
    const auto& header_code = header.Written(field::kStockCode);
    if (guarded || items.Count() != 1 || prefix.empty() || !header_code ||
        header_code->ToText().empty()) {
        return std::nullopt;
    }
    FieldSet& written = items.Item(0);
    if (written.Written(field::kReference) || written.Written(field::kReverses)) {
        return std::nullopt;
    }
    Result<CheckedItem> item = CheckItem(written, header_code->ToText(), "", 1);
    if (!item || item->type != kAdjustmentIn) return std::nullopt;
    return std::move(item.value());
}

// Where the numbering of a posting sent together goes after its largest number.
std::int64_t LargestNumber(int digits) {
    std::int64_t largest = 1;
    for (int i = 0; i < digits; ++i)
        largest *= 10;
    return largest - 1;
}

// What a posting sent together wrote: its row, its reference and the stock it left.
struct RowSent {
    std::int64_t id = 0;
    std::string reference;
    double in_stock = 0;
};

// Sends BEGIN, the postings and COMMIT in one exchange and reads each posting's row. A failure
// the server answered left nothing committed; a lost answer may hide the commit, and is the
// error.
Result<std::optional<std::vector<RowSent>>> ExchangeTogether(
    Connection& connection, std::vector<db::Statement>& statements) {
    db::Database& db = connection.db();
    using Rows = std::vector<RowSent>;
    auto failed = [&](const std::string& why) -> Result<std::optional<Rows>> {
        if (!db.Reachable()) return connection.Failure(kCompanyUnreachable, why);
        // The caller posts one by one, and each posting says for itself what is wrong.
        db.Rollback();
        return std::optional<Rows>();
    };
    std::vector<db::Statement*> together;
    for (db::Statement& statement : statements)
        together.push_back(&statement);
    if (Status sent = db.SendTogether(together); !sent) return failed(sent.error());
    if (Status begun = statements.front().Run(); !begun) return failed(begun.error());
    Rows rows;
    for (std::size_t i = 1; i + 1 < statements.size(); ++i) {
        Result<bool> row = statements[i].Step();
        if (!row) return failed(row.error());
        if (!row.value()) return failed("The transaction was not stored");
        rows.push_back(RowSent{statements[i].ColumnInt(0), std::string(statements[i].ColumnText(1)),
                               statements[i].ColumnDouble(2)});
        statements[i].Reset();
    }
    if (Status committed = statements.back().Run(); !committed) return failed(committed.error());
    return std::optional<Rows>(std::move(rows));
}
}  // namespace

Result<bool> StockPost::UpdateTogether(const std::vector<StockPost*>& posts) {
    if (posts.empty()) return true;
    std::shared_ptr<Connection> connection = posts.front()->connection_;
    if (!connection || !connection->open() || connection->in_group()) return false;
    db::Database& db = connection->db();
    // Its one exchange is a server's pipeline, and its statement is written for a server.
    if (!db.Pipelines()) return false;

    const std::string sql = PostingSentTogether(db);
    const std::string now = UtcTimestamp();
    std::vector<db::Statement> statements;
    statements.reserve(posts.size() + 2);
    auto add = [&](std::string_view text) -> db::Statement* {
        Result<db::Statement> prepared = db.Prepare(text);
        if (!prepared) return nullptr;
        statements.push_back(std::move(prepared.value()));
        return &statements.back();
    };
    if (!add("BEGIN")) return false;
    for (StockPost* post : posts) {
        if (post->connection_ != connection) return false;
        std::optional<CheckedItem> item =
            ItemSentTogether(post->header_, post->items_, bool(post->guard_), post->prefix_);
        if (!item) return false;
        // Details made of the description on the server: its text functions must count what
        // DetailsOf counts.
        const bool described_there =
            post->from_product_ && !post->items_.Item(0).Written(field::kDetails);
        if (described_there && !db.CountsCodePoints()) return false;
        db::Statement* posting = add(sql);
        if (!posting) return false;
        posting->Bind(1, LargestNumber(post->numbering_.digits))
            .Bind(2, post->header_.Written(field::kStockCode)->ToText())
            .Bind(3, item->type)
            .Bind(4, item->date)
            .Bind(5, post->prefix_)
            .Bind(6, post->numbering_.digits)
            .Bind(8, item->quantity)
            .Bind(9, item->cost_price)
            .Bind(10, connection->user())
            .Bind(11, now);
        if (described_there) {
            posting->BindNull(7);
        } else {
            posting->Bind(7, item->details);
        }
        BindOrNull(*posting, 12, item->sales_price);
        BindOrNull(*posting, 13, item->total_cost);
        BindOrNull(*posting, 14, item->posting_key);
        BindOrNull(*posting, 15, post->prices_.sales_price);
        BindOrNull(*posting, 16, post->prices_.last_purchase_price);
        BindOrNull(*posting, 17, item->lot);
        BindOrNull(*posting, 18, item->expiry);
    }
    if (!add("COMMIT")) return false;

    auto rows = ExchangeTogether(*connection, statements);
    if (!rows) return rows.failure();
    if (!rows.value()) return false;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const RowSent& row = (*rows.value())[i];
        posts[i]->taken_reference_ = row.reference;
        posts[i]->posted_ids_ = {row.id};
        posts[i]->quantity_after_ = row.in_stock;
        posts[i]->unreachable_ = false;
    }
    return true;
}

}  // namespace ovrin::sdo
