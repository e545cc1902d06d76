#pragma once

#include <string>
#include <vector>

#include "delivery_count.h"
#include "delivery_posting.h"

namespace ovrin::delivery {

// How a counted line stands against the note. Told in words and signs, never by colour alone.
enum class LineState { AsExpected, Short, Over, Extra, Unknown, NotCounted };

struct LineView {
    std::string line;      // the note's line, "+" for a product the note does not name
    std::string product;   // "CODE - description", or what the note names it by
    std::string expected;  // "" for an extra line
    std::string counted;
    std::string difference;  // counted - expected, signed; "" for an extra line
    LineState state = LineState::AsExpected;
    std::string mark;  // "▼ short", "▲ over", "+ extra", "? no product", "" as expected
    // What a unit is booked at: the note's cost, else the cost typed at a count, else the
    // product's last purchase price; "" for a line no product answers.
    std::string unit_cost;
};

// The lines as the window shows them, each quantity at qty_decimals places.
std::vector<LineView> ViewOf(const std::vector<DeliveryCount::Line>& lines, int qty_decimals);

// The lines whose counts differ from the note, each as "LAMP: 1.00 short" for the question
// before posting; none when every line came as the note says.
std::vector<std::string> Differences(const std::vector<LineView>& views);

// What is booked: every counted line of a known product, as counted, at its cost.
std::vector<DeliveredLine> LinesToPost(const std::vector<DeliveryCount::Line>& lines);

// The differences as CSV, a row for every line: DELIVERY_NOTE, SUPPLIER, LINE, STOCK_CODE,
// DESCRIPTION, EXPECTED, COUNTED, DIFFERENCE and STATE.
std::string DifferencesCsv(const DeliveryCount::Header& header,
                           const std::vector<DeliveryCount::Line>& lines, int qty_decimals);

}  // namespace ovrin::delivery
