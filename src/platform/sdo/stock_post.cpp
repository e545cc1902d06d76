#include "stock_post.h"

#include "ascii_case.h"
#include "dialect.h"
#include "platform/base/utf8.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace ovrin::sdo {

namespace {
constexpr FieldInfo kHeaderFields[] = {{"STOCK_CODE", FieldType::Text}};
constexpr FieldInfo kItemFields[] = {
    {"STOCK_CODE", FieldType::Text},   {"DATE", FieldType::Date},
    {"TYPE", FieldType::Byte},         {"QUANTITY", FieldType::Number},
    {"REFERENCE", FieldType::Text},    {"DETAILS", FieldType::Text},
    {"COST_PRICE", FieldType::Number}, {"SALES_PRICE", FieldType::Number},
    {"TOTAL_COST", FieldType::Number}, {"POSTING_KEY", FieldType::Text},
    {"REVERSES", FieldType::Number},   {"LOT", FieldType::Text},
    {"EXPIRY", FieldType::Date},
};
constexpr std::size_t kPostingKeyLimit = 64;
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

Result<CheckedItem> CheckItem(FieldSet& item, const std::string& header_code,
                              const std::string& taken_reference, std::size_t number) {
    std::string where = "Item " + std::to_string(number) + ": ";
    CheckedItem checked;
    const auto& code = item.Written("STOCK_CODE");
    checked.code = code ? code->ToText() : header_code;
    if (!SameIgnoringCase(checked.code, header_code)) {
        return Error{where + "STOCK_CODE differs from the header's"};
    }
    const auto& date = item.Written("DATE");
    if (!date) return Error{where + "DATE is missing"};
    checked.date = date->ToDate()->ToIso();
    const auto& type = item.Written("TYPE");
    if (!type) return Error{where + "TYPE is missing"};
    checked.type = static_cast<std::int64_t>(*type->ToNumber());
    if (checked.type != kAdjustmentIn && checked.type != kAdjustmentOut) {
        return Error{where + "TYPE " + std::to_string(checked.type) + " cannot be posted here"};
    }
    const auto& quantity = item.Written("QUANTITY");
    if (!quantity) return Error{where + "QUANTITY is missing"};
    checked.quantity = *quantity->ToNumber();
    if (!(checked.quantity > 0)) return Error{where + "QUANTITY must be above 0"};
    const auto& reference = item.Written("REFERENCE");
    checked.reference = reference ? reference->ToText() : taken_reference;
    if (CountCharacters(checked.reference) > kReferenceLimit) {
        return Error{where + "REFERENCE is longer than 30 characters"};
    }
    if (const auto& details = item.Written("DETAILS")) checked.details = details->ToText();
    if (CountCharacters(checked.details) > kDetailsLimit) {
        return Error{where + "DETAILS is longer than 60 characters"};
    }
    if (const auto& cost = item.Written("COST_PRICE")) checked.cost_price = *cost->ToNumber();
    if (checked.cost_price < 0) return Error{where + "COST_PRICE must not be below 0"};
    if (const auto& sale = item.Written("SALES_PRICE")) {
        checked.sales_price = sale->ToNumber();
        if (!checked.sales_price) return Error{where + "SALES_PRICE is not a number"};
    }
    if (const auto& total = item.Written("TOTAL_COST")) {
        checked.total_cost = total->ToNumber();
        if (!checked.total_cost) return Error{where + "TOTAL_COST is not a number"};
    }
    if (const auto& key = item.Written("POSTING_KEY")) checked.posting_key = key->ToText();
    if (checked.posting_key.size() > kPostingKeyLimit) {
        return Error{where + "POSTING_KEY is longer than 64 characters"};
    }
    if (const auto& lot = item.Written("LOT")) checked.lot = lot->ToText();
    if (CountCharacters(checked.lot) > kLotLimit) {
        return Error{where + "LOT is longer than 20 characters"};
    }
    if (const auto& expiry = item.Written("EXPIRY")) {
        std::optional<Date> date = expiry->ToDate();
        if (!date) return Error{where + "EXPIRY is not a date"};
        checked.expiry = date->ToIso();
    }
    if (const auto& reverses = item.Written("REVERSES")) {
        std::optional<double> id = reverses->ToNumber();
        if (!id || *id < 1) return Error{where + "REVERSES is not a transaction"};
        if (checked.type != kAdjustmentOut) {
            return Error{where + "only an adjustment out can reverse a transaction"};
        }
        checked.reverses = static_cast<std::int64_t>(*id);
    }
    return checked;
}
}  // namespace

FieldSet& StockPost::ItemList::Add() {
    return items_.emplace_back(kItemFields);
}

StockPost::StockPost(std::shared_ptr<Connection> connection)
    : SdoObject(std::move(connection)), header_(kHeaderFields) {}

Result<Value> StockPost::Get(std::string_view field) {
    return Report(header_.Get(field), kUnknownField);
}

Status StockPost::Set(std::string_view field, const Value& value) {
    Status done = header_.Set(field, value);
    if (!done) connection_->Fail(kUnknownField, done.error());
    return done;
}

bool StockPost::Update() {
    if (!Usable()) return false;
    Status posted = Post();
    if (!posted) {
        return connection_->Fail(unreachable_ ? kCompanyUnreachable : kWriteFailed, posted.error());
    }
    connection_->ClearError();
    return true;
}

Result<std::string> StockPost::TakeReference(db::Database& db) {
    // One statement reads and moves the counter; on a server it also locks the set-up row, so
    // takers on other computers wait here until this posting commits or rolls back.
    Result<db::Statement> counter = db.Prepare(
        "UPDATE setup SET last_adjustment_in = CASE WHEN last_adjustment_in >= ?1 OR"
        " last_adjustment_in < 0 THEN 1 ELSE last_adjustment_in + 1 END WHERE id = 1"
        " RETURNING last_adjustment_in");
    if (!counter) return Error{counter.error()};
    std::int64_t largest = 1;
    for (int i = 0; i < numbering_.digits; ++i)
        largest *= 10;
    counter->Bind(1, largest - 1);
    Result<bool> row = counter->Step();
    if (!row) return Error{row.error()};
    if (!row.value()) return Error{"The company has no set-up record"};
    std::int64_t number = counter->ColumnInt(0);
    counter->Reset();
    return numbering_.take(number);
}

Status StockPost::Post() {
    taken_reference_.clear();
    posted_ids_.clear();
    unreachable_ = false;
    db::Database& db = connection_->db();
    // Whether the company still answers is read at the failure, before a rollback talks to it.
    auto failed = [&](Status why) {
        unreachable_ = !db.Reachable();
        taken_reference_.clear();
        posted_ids_.clear();
        return why;
    };
    if (connection_->in_group()) {
        // Inside a group, a refused posting is undone alone and the group goes on.
        if (Status saved = db.Exec("SAVEPOINT posting"); !saved) return failed(saved);
        Status posted = PostInTransaction();
        if (!posted) {
            Status result = failed(posted);
            // An undo that fails means the company is gone, and the group's commit fails too.
            (void)db.Exec("ROLLBACK TO SAVEPOINT posting; RELEASE SAVEPOINT posting");
            return result;
        }
        Status released = db.Exec("RELEASE SAVEPOINT posting");
        return released ? released : failed(released);
    }
    Result<db::Transaction> transaction = db::Transaction::Begin(db);
    if (!transaction) return failed(Error{transaction.error()});
    Status posted = PostInTransaction();
    if (!posted) return failed(posted);
    Status committed = transaction->Commit();
    return committed ? committed : failed(committed);
}

Status StockPost::PostInTransaction() {
    db::Database& db = connection_->db();
    if (numbering_.take) {
        Result<std::string> taken = TakeReference(db);
        if (!taken) return Error{taken.error()};
        taken_reference_ = std::move(taken.value());
    }

    const auto& header_code = header_.Written("STOCK_CODE");
    if (!header_code || header_code->ToText().empty()) {
        return Error{"The header's STOCK_CODE is missing"};
    }
    std::string code = header_code->ToText();
    if (items_.Count() == 0) return Error{"The posting has no items"};
    std::vector<CheckedItem> items;
    for (std::size_t i = 0; i < items_.Count(); ++i) {
        Result<CheckedItem> item = CheckItem(items_.Item(i), code, taken_reference_, i + 1);
        if (!item) return Error{item.error()};
        items.push_back(std::move(item.value()));
    }

    // The product's row stays locked until the commit, so the check against negative stock below
    // sees every other posting's movement.
    Result<db::Statement> product = db.Prepare(
        "SELECT stock.id, stock.qty_in_stock, setup.allow_negative_stock, stock.sales_price,"
        " stock.last_purchase_price, setup.stock_qtydp FROM stock, setup WHERE " +
        dialect::SameName(db.kind(), "stock.stock_code", 1) + " AND setup.id = 1" +
        dialect::LockRows(db.kind(), "stock"));
    if (!product) return Error{product.error()};
    product->Bind(1, code);
    Result<bool> found = product->Step();
    if (!found) return Error{found.error()};
    if (!found.value()) return Error{"No product has the code " + code};
    std::int64_t stock_id = product->ColumnInt(0);
    double in_stock = product->ColumnDouble(1);
    bool allow_negative = product->ColumnInt(2) != 0;
    // The prices the product held before this posting, kept with each item so it can be undone.
    ProductState state{in_stock, product->ColumnDouble(3), product->ColumnDouble(4)};
    // Below zero at the company's places: sums of stored quantities may end a hair under a
    // whole figure, and taking the stock exactly to zero must not be refused for it.
    const double below_zero = -0.5 * std::pow(10.0, -static_cast<double>(product->ColumnInt(5)));
    product->Reset();
    PriceWrite prices;
    if (guard_) {
        Result<PriceWrite> allowed = guard_(state);
        if (!allowed) return Error{allowed.error()};
        prices = allowed.value();
    }

    Result<db::Statement> insert = db.Prepare(
        "INSERT INTO stock_tran(stock_id, stock_code, type, date, reference, details, quantity,"
        " cost_price, posted_by, posted_at, sales_price, prior_sales_price,"
        " prior_last_purchase_price, total_cost, posting_key, lot, expiry) VALUES (?1, ?2, ?3, ?4,"
        " ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17) RETURNING id");
    Result<db::Statement> move =
        db.Prepare("UPDATE stock SET qty_in_stock = qty_in_stock + ?1 WHERE id = ?2");
    if (!insert) return Error{insert.error()};
    if (!move) return Error{move.error()};
    std::string now = UtcTimestamp();
    for (const CheckedItem& item : items) {
        double change = item.type == kAdjustmentIn ? item.quantity : -item.quantity;
        in_stock += change;
        if (in_stock <= below_zero && !allow_negative) {
            return Error{"The posting would take " + code + " below zero in stock"};
        }
        insert->Bind(1, stock_id)
            .Bind(2, item.code)
            .Bind(3, item.type)
            .Bind(4, item.date)
            .Bind(5, item.reference)
            .Bind(6, item.details)
            .Bind(7, item.quantity)
            .Bind(8, item.cost_price)
            .Bind(9, connection_->user())
            .Bind(10, now)
            .Bind(12, state.sales_price)
            .Bind(13, state.last_purchase_price);
        if (item.sales_price) {
            insert->Bind(11, *item.sales_price);
        } else {
            insert->BindNull(11);
        }
        if (item.total_cost) {
            insert->Bind(14, *item.total_cost);
        } else {
            insert->BindNull(14);
        }
        if (!item.posting_key.empty()) {
            insert->Bind(15, item.posting_key);
        } else {
            insert->BindNull(15);
        }
        for (auto [parameter, text] : {std::pair{16, &item.lot}, std::pair{17, &item.expiry}}) {
            if (text->empty()) {
                insert->BindNull(parameter);
            } else {
                insert->Bind(parameter, *text);
            }
        }
        Result<bool> inserted = insert->Step();
        if (!inserted) return Error{inserted.error()};
        if (!inserted.value()) return Error{"The transaction was not stored"};
        std::int64_t id = insert->ColumnInt(0);
        insert->Reset();
        posted_ids_.push_back(id);
        if (item.reverses) {
            // The adjustment in is marked by the row that reverses it, once: a second reversal
            // finds the mark and changes nothing.
            Result<db::Statement> mark = db.Prepare(
                "UPDATE stock_tran SET reversed_by = ?1 WHERE id = ?2 AND type = ?3 AND"
                " reversed_by IS NULL AND stock_id = ?4 RETURNING id");
            if (!mark) return Error{mark.error()};
            mark->Bind(1, id).Bind(2, item.reverses).Bind(3, kAdjustmentIn).Bind(4, stock_id);
            Result<bool> marked = mark->Step();
            if (!marked) return Error{marked.error()};
            mark->Reset();
            if (!marked.value()) {
                return Error{"Transaction " + std::to_string(item.reverses) +
                             " is not an adjustment in of " + code + " that is still unreversed"};
            }
        }
        move->Bind(1, change).Bind(2, stock_id);
        Status moved = move->Run();
        if (!moved) return moved;
    }
    if (prices.sales_price || prices.last_purchase_price) {
        Result<db::Statement> reprice = db.Prepare(
            "UPDATE stock SET sales_price = coalesce(?1, sales_price),"
            " last_purchase_price = coalesce(?2, last_purchase_price) WHERE id = ?3");
        if (!reprice) return Error{reprice.error()};
        if (prices.sales_price) {
            reprice->Bind(1, *prices.sales_price);
        } else {
            reprice->BindNull(1);
        }
        if (prices.last_purchase_price) {
            reprice->Bind(2, *prices.last_purchase_price);
        } else {
            reprice->BindNull(2);
        }
        reprice->Bind(3, stock_id);
        if (Status repriced = reprice->Run(); !repriced) return repriced;
    }
    return {};
}

}  // namespace ovrin::sdo
