/*
 * Builds the plain texts the main window shows from values it is given: product counts, refused
 * and scanned boxes, posted and reversed lines, the caption, and the status bar's view of the
 * connection. Each function only joins strings and keeps no state between calls.
 */
#include "status_texts.h"

#include "platform/base/ascii_case.h"
#include "program_info.h"
#include "support/text_fields.h"

namespace ovrin {

std::string ProductCountMessage(long count) {
    // Only a count of exactly 1 takes "is" and no plural s, so 0 gives "There are 0 Products".
    return std::string("There ") + (count == 1 ? "is " : "are ") + std::to_string(count) +
           " Product" + (count == 1 ? "" : "s");
}

std::string NoProductMessage(const std::string& code) {
    return "No Product has the code " + code;
}

std::string RefusedScanMessage(const std::string& reason) {
    return "The scan was refused: " + reason;
}

std::string ScannedBoxMessage(const std::string& lot, const std::string& expiry) {
    // With no lot the expiry leads and takes a capital; with both empty the result is "".
    if (lot.empty()) return expiry.empty() ? "" : "Expiry " + expiry;
    return "Lot " + lot + (expiry.empty() ? "" : ", expiry " + expiry);
}

std::string PostedMessage(const std::string& reference, const std::string& stock_code,
                          const std::string& in_stock) {
    std::string text = reference + " posted - " + stock_code;
    if (!in_stock.empty()) text += ": " + in_stock + " in stock";
    return text;
}

std::string ReversedMessage(const std::string& reference,
                            const std::vector<std::string>& prices_put_back,
                            const std::vector<std::string>& prices_left) {
    std::string text = reference + " is reversed.";
    // The first price gets the lead-in and later ones "; ", so ["a", "b"] gives " Put back: a; b."
    for (std::size_t i = 0; i < prices_put_back.size(); ++i)
        text += (i == 0 ? " Put back: " : "; ") + prices_put_back[i];
    if (!prices_put_back.empty()) text += ".";
    // Only when both lists are empty; a price left alone without any put back adds no such
    // sentence.
    if (prices_put_back.empty() && prices_left.empty()) text += " No price changed.";
    for (std::size_t i = 0; i < prices_left.size(); ++i)
        text += (i == 0 ? " Left as it is: " : "; ") + prices_left[i];
    return text;
}

std::string MainCaption(const std::string& company_name) {
    return std::string(kProgramTitle) + " v" + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision) + " - " +
           company_name;
}

ConnectionStatus DescribeConnection(const SageSession& session) {
    ConnectionStatus status;
    // The message goes by whether ConnectionText is empty, while panel3 goes by SageConnected: the
    // upper-cased user name when connected, else the connection text.
    status.message =
        AsciiUpper(UserLabel("UserCode", session.SageUserName)) + " " +
        (session.ConnectionText.empty() ? "Failed to Connect to Sage" : "Connected to Sage OK");
    status.panel3 =
        session.SageConnected ? AsciiUpper(session.SageUserName) : session.ConnectionText;
    status.panel2_tip = "v" + session.SageVersionText + " - " + session.SageDataPath;
    return status;
}

}  // namespace ovrin
