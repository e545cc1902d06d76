/*
 * Checks the delivery count helpers against one set of six lines. ViewOf turns each line into the
 * strings a grid shows, and Differences names only the lines that differ from the note.
 * LinesToPost picks what is booked, and DifferencesCsv writes the differences with the note's
 * number and supplier. All four take the same lines, so one table of inputs exercises each rule.
 */
#include "delivery/delivery_view.h"

#include <gtest/gtest.h>

namespace ovrin::delivery {
namespace {

// Builds a line with a fixed description and unit cost; named reads "code " plus the stock code,
// or "code AC-404" when the code is empty, which is the text the view shows for a line with no
// product.
DeliveryCount::Line Line(std::size_t note_line, const char* code, const char* expected,
                         const char* counted) {
    DeliveryCount::Line line;
    line.note_line = note_line;
    line.stock_code = code;
    line.description = "Thing";
    line.named = std::string("code ") + (*code ? code : "AC-404");
    line.expected = expected;
    line.counted = counted;
    line.unit_cost = "1.00";
    return line;
}

// Each line told against the note in words and signs; the differences named for the question
// before posting and written to CSV; only counted lines of known products are booked.
TEST(DeliveryViewTest, EachLineStandsAgainstTheNote) {
    const std::vector<DeliveryCount::Line> lines = {
        Line(2, "LAMP", "3", "2"), Line(3, "DESK", "2", "2.00"), Line(4, "CUP", "1", "3"),
        Line(5, "PEN", "5", "0"),  Line(0, "BOWL", "", "1"),     Line(6, "", "4", "0"),
    };
    std::vector<std::string> shown;
    for (const LineView& view : ViewOf(lines, 2)) {
        shown.push_back(view.line + "|" + view.product + "|" + view.expected + "|" + view.counted +
                        "|" + view.difference + "|" + view.mark);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "2|LAMP - Thing|3.00|2.00|-1.00|\u25BC short",
                         "3|DESK - Thing|2.00|2.00|0.00|",
                         "4|CUP - Thing|1.00|3.00|+2.00|\u25B2 over",
                         "5|PEN - Thing|5.00|0.00|-5.00|\u25BC not counted",
                         "+|BOWL - Thing||1.00||+ extra",
                         "6|code AC-404|4.00|0.00|-4.00|? no product",
                     }));
    EXPECT_EQ(Differences(ViewOf(lines, 2)),
              (std::vector<std::string>{
                  "LAMP - Thing: 1.00 short", "CUP - Thing: 2.00 over",
                  "PEN - Thing: 5.00 not counted", "BOWL - Thing: 1.00 not on the note",
                  "line 6, code AC-404: no product of the company, not posted"}));
    // PEN, counted 0, and the line with no code are left out; each quantity is posted as typed, so
    // DESK stays "2.00".
    std::vector<std::string> booked;
    for (const DeliveredLine& line : LinesToPost(lines))
        booked.push_back(line.stock_code + " " + line.quantity);
    EXPECT_EQ(booked, (std::vector<std::string>{"LAMP 2", "DESK 2.00", "CUP 3", "BOWL 1"}));
    const std::string csv = DifferencesCsv({.number = "DN-1", .supplier = "Acme, Ltd"}, lines, 2);
    // Cuts after the second CRLF: the inner find ends the header, the outer one ends the LAMP row,
    // and +2 keeps that CRLF.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n", csv.find("\r\n") + 2) + 2),
              "DELIVERY_NOTE,SUPPLIER,LINE,STOCK_CODE,DESCRIPTION,EXPECTED,COUNTED,DIFFERENCE,"
              "STATE\r\nDN-1,\"Acme, Ltd\",2,LAMP,Thing,3.00,2.00,-1.00,short\r\n");
    EXPECT_NE(csv.find("\r\nDN-1,\"Acme, Ltd\",+,BOWL,Thing,,1.00,,extra\r\n"), std::string::npos);
    // A line whose count matches the note gives no difference, here read with 0 decimals.
    EXPECT_TRUE(Differences(ViewOf({Line(2, "LAMP", "3", "3")}, 0)).empty());
}

}  // namespace
}  // namespace ovrin::delivery
