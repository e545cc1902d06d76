#pragma once

#include <string>
#include <vector>

#include "support/program_values.h"

namespace ovrin {

// "There is 1 Product", "There are 0 Products", "There are 250 Products".
std::string ProductCountMessage(long count);

// Enter found no product for the typed code: "No Product has the code ZZZ999999".
std::string NoProductMessage(const std::string& code);
// A scanned element string that could not be read, or whose GTIN no product has.
std::string RefusedScanMessage(const std::string& reason);

// What a scanned box gave its line beside the product and count: "Lot L1, expiry 2027-05-31",
// "Lot L1" or "Expiry 2027-05-31"; "" when neither.
std::string ScannedBoxMessage(const std::string& lot, const std::string& expiry);

// A line posted: "AI000001 posted - BOLT: 13.00 in stock"; without the stock when it is not
// known ("").
std::string PostedMessage(const std::string& reference, const std::string& stock_code,
                          const std::string& in_stock);

// A line reversed: "AI000001 is reversed.", then the prices it put back ("Put back: the sales
// price to 9.00."), then each price it left as it was, with why; "No price changed." when it
// changed none and left none.
std::string ReversedMessage(const std::string& reference,
                            const std::vector<std::string>& prices_put_back,
                            const std::vector<std::string>& prices_left);

// The main window caption: program title, version and the company's display name.
std::string MainCaption(const std::string& company_name);

// What the status bar shows about the connection.
struct ConnectionStatus {
    std::string message;     // panel 2 (when asked) and panel 3's tool tip
    std::string panel3;      // panel 3's text
    std::string panel2_tip;  // panel 2's tool tip
};
ConnectionStatus DescribeConnection(const SageSession& session);

}  // namespace ovrin
