#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "posting_context.h"

namespace ovrin::sdo {
class StockPost;
}

namespace ovrin {

inline constexpr int kLastAdjustmentRef = 999999;

// The adjustment number after last: last + 1, and after 999999 (or anything out of range) 1.
int NextAdjustmentNumber(std::int64_t last);

// "AI" and the number as six digits.
std::string AdjustmentReference(int number);

// What became of one posting.
struct AdjustmentPosting {
    bool posted = false;                   // the company accepted the stock transaction
    std::string reference;                 // the reference it was posted with ("" when not posted)
    std::int64_t transaction_id = 0;       // the company's own key of the posted row
    std::optional<double> in_stock_after;  // the product's quantity in stock the posting left
    // The company did not answer: whether the posting reached it is not known.
    bool unreachable = false;
    // The company's storage took nothing (a full disk, a read-only or damaged file): the posting
    // is not there, and no other will be until that is mended.
    bool cannot_store = false;
    std::string reason;   // why the line could not be made ready to post
    std::string refusal;  // the company's own words when it refused the transaction
    explicit operator bool() const { return posted; }
};

// What a posting may do beyond the window's Load. The defaults are the window's posting.
struct AdjustmentOptions {
    // The transaction's DETAILS as given (at most 60 characters); nullopt: the product's
    // description, cut to 60 characters and trimmed.
    std::optional<std::string> details;
    // false: the product's sales price is left as it is.
    bool set_sales_price = true;
    // The total cost the line was entered with, kept with the transaction so that the line reads
    // back as it was entered; nullopt keeps none.
    std::optional<double> total_cost;
    // A key unique to this line, written into the transaction row with it, by which a rerun
    // asks the company whether the line arrived; "" writes none.
    std::string posting_key;
    // The lot and the expiry date (YYYY-MM-DD) of the box the line came from, kept with the
    // transaction; "" keeps none.
    std::string lot;
    std::string expiry;
    // false: the user's record of the last number taken is left to the caller (a group of
    // postings records it once, after the group commits).
    bool remember_reference = true;
    // The day the line was taken (YYYY-MM-DD), when it is posted later; "" is today.
    std::string date = {};
};

// The posting PostAdjustmentIn sends, made ready on the open connection; an error saying why
// when the line cannot be posted as given. code_as_stored: the code is the product's as the company
// stores it and options.details are given, so the posting needs nothing from the product before its
// writes and can go with others (StockPost::UpdateTogether).
Result<std::unique_ptr<sdo::StockPost>> PrepareAdjustmentIn(
    const PostingContext& context, const std::string& stock_code, double quantity, double unit_cost,
    double sale_price, const AdjustmentOptions& options, bool code_as_stored);

// Posts one adjustment in of the product on the open connection, and sets the product's last
// purchase price and sales price, in one write transaction of the company: the next number
// from the company's own counter, the transaction row and the prices reach the company
// together or not at all. After the commit, the number is recorded as the user's
// LastAdjustmentRef, without waiting for the disk: it is a record, never a source of numbers.
AdjustmentPosting PostAdjustmentIn(const PostingContext& context, const std::string& stock_code,
                                   double quantity, double unit_cost, double sale_price,
                                   const AdjustmentOptions& options = {});

// Records reference as the last number this user took (see PostAdjustmentIn).
void RememberAdjustmentReference(const PostingContext& context, const std::string& reference);

// "the company cannot be reached: " and the reason: said by every front end when a question or a
// posting got no answer from the company.
std::string CompanyUnreachableText(const std::string& reason);

// The description cut to its first 60 characters, then trimmed of blanks.
std::string AdjustmentDetails(const std::string& description);

}  // namespace ovrin
