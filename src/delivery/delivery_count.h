#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "delivery_match.h"
#include "platform/base/result.h"
#include "platform/db/sqlite_connection.h"

namespace ovrin::delivery {

// The delivery a user is counting against its note, kept in a database file of the user's own
// (readable by nobody else) and written through to the disk at every count: a window killed
// mid-count opens the delivery again with every count it took.
class DeliveryCount {
  public:
    struct Header {
        std::string company = {};  // the company folder the delivery is for
        std::string number = {};
        std::string supplier = {};
        bool blind = false;  // the expected quantities stay hidden until counting ends
    };
    struct Line {
        std::int64_t id = 0;
        std::size_t note_line = 0;  // the note's line; 0 for a product the note does not name
        std::string stock_code;     // "" for a note's line no product answers
        std::string description;
        std::string named;     // what the note names it by
        std::string expected;  // units; "" for an extra line
        std::string counted;   // units counted so far
        std::string unit_cost;
        bool cost_from_note = false;
        std::string lot;
        std::string expiry;
    };

    // The file of counts at path, made (mode 0600) when it is not there.
    static Result<DeliveryCount> Open(const std::filesystem::path& path);

    // The delivery being counted; nothing when none is.
    Result<std::optional<Header>> Current();
    // Starts counting a note's lines, none counted yet; refused while another is open.
    Status Start(const Header& header, const std::vector<MatchedLine>& lines);
    // Adds quantity (units, exact) to the line of the product. A box of a lot goes to the line
    // of that lot, else to a line of the product the note gives no lot and nothing is counted on
    // yet, which takes the box's lot and expiry; a lot the note does not have is an extra line.
    // A box without a lot goes to the product's first line not yet filled, else its first. A
    // product the note does not name gets an extra line, with the box's lot and expiry, at
    // unit_cost. A cost the clerk typed (cost_typed) becomes the unit cost of a line whose cost
    // the note does not give. The line as it stands after the count.
    Result<Line> Count(const std::string& stock_code, const std::string& description,
                       const std::string& quantity, const std::string& lot,
                       const std::string& expiry, const std::string& unit_cost, int qty_decimals,
                       bool cost_typed = false);
    Result<std::vector<Line>> Lines();
    Status SetBlind(bool blind);
    // Forgets the delivery, once it is posted or dropped.
    Status Close();

  private:
    explicit DeliveryCount(db::sqlite::Connection db) : db_(std::move(db)) {}
    db::sqlite::Connection db_;
};

}  // namespace ovrin::delivery
