#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "posting/posting_context.h"

namespace ovrin::delivery {

// A line of a delivery as it is booked: its product as the company holds it, and figures as
// texts at the company's places.
struct DeliveredLine {
    std::string stock_code;
    std::string description;  // the product's, as shown; DETAILS are made of the company's own
    std::string quantity;
    std::string unit_cost;
    std::string lot = {};
    std::string expiry = {};  // YYYY-MM-DD
};

// Who booked a note, and when (local date and time, "YYYY-MM-DD HH:MM:SS").
struct EarlierPosting {
    std::string user;
    std::string posted_at;
};

// The key a note's line number (from 1) is booked with: the supplier and the note's number,
// letters in capitals and blanks closed up, so one note is one key from any computer however its
// file writes them.
std::string DeliveryKey(const std::string& supplier, const std::string& number, std::size_t line);

// Who booked the note before, by the key of its first line; nothing when no one did. An error
// when the company could not be asked, which never reads as "no one".
Result<std::optional<EarlierPosting>> EarlierPostingOf(sdo::Workspace& workspace,
                                                       const std::string& supplier,
                                                       const std::string& number);

// "Delivery note DN-1042 from Acme Ltd was posted on 2026-12-14 by CLERK".
std::string AlreadyPostedText(const std::string& supplier, const std::string& number,
                              const EarlierPosting& earlier);

// What became of a note's posting.
struct DeliveryPosting {
    std::vector<std::string> references;  // one for each line, in order, when posted
    // The company did not answer the commit: whether the note arrived is not known, and asking
    // again is safe: a note that arrived is refused by its key.
    bool unknown = false;
    std::string why;  // when nothing was posted, or unknown
    explicit operator bool() const { return !references.empty(); }
};

// Books every line of the note in one company transaction, each an adjustment in with its own
// reference and the note's key, the product's last purchase price following its cost and its
// sales price left alone: all of them or none. A note already booked, from this computer or any
// other, is refused with AlreadyPostedText; so is a line the company refuses, naming it.
DeliveryPosting PostDelivery(const PostingContext& context, const std::string& supplier,
                             const std::string& number, const std::vector<DeliveredLine>& lines);

}  // namespace ovrin::delivery
