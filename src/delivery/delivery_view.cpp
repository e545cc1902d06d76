/*
 * Turns counted delivery lines into what the window shows, the questions asked before posting, the
 * lines booked and a CSV of differences. ViewOf gives each line its LineState, and Differences and
 * DifferencesCsv both read that state rather than judging again. LinesToPost works from the raw
 * lines instead, so a line can be shown and reported yet not booked.
 */
#include "delivery_view.h"

#include "entry/number_text.h"
#include "platform/sdo/csv.h"

namespace ovrin::delivery {

namespace {
// The word that ends a mark and a difference sentence; AsExpected falls through to the closing
// return, so every state gets a word.
const char* StateWord(LineState state) {
    switch (state) {
        case LineState::Short:
            return "short";
        case LineState::Over:
            return "over";
        case LineState::Extra:
            return "extra";
        case LineState::Unknown:
            return "no product";
        case LineState::NotCounted:
            return "not counted";
        case LineState::AsExpected:
            break;
    }
    return "as expected";
}

// Short and NotCounted share one sign because both leave stock below the note; AsExpected gets no
// sign.
const char* StateSign(LineState state) {
    switch (state) {
        case LineState::Short:
        case LineState::NotCounted:
            return "\u25BC ";
        case LineState::Over:
            return "\u25B2 ";
        case LineState::Extra:
            return "+ ";
        case LineState::Unknown:
            return "? ";
        case LineState::AsExpected:
            break;
    }
    return "";
}
}  // namespace

// The state is decided in order. With no stock code the line is Unknown, and nothing later changes
// that. A code with no expected quantity makes it Extra. With an expected quantity, a zero count
// makes it NotCounted before the sign of the difference is tested, and a zero difference leaves it
// AsExpected. For example, 3 counted against 5 expected gives a negative difference, so the line
// is Short.
std::vector<LineView> ViewOf(const std::vector<DeliveryCount::Line>& lines, int qty_decimals) {
    std::vector<LineView> views;
    for (const DeliveryCount::Line& line : lines) {
        LineView view;
        view.line = line.note_line == 0 ? "+" : std::to_string(line.note_line);
        view.product =
            line.stock_code.empty() ? line.named : line.stock_code + " - " + line.description;
        view.counted = FormatDecimal(ReadNumber(line.counted), qty_decimals);
        if (!line.stock_code.empty()) view.unit_cost = line.unit_cost;
        if (line.stock_code.empty()) {
            view.state = LineState::Unknown;
        } else if (line.expected.empty()) {
            view.state = LineState::Extra;
        }
        if (!line.expected.empty()) {
            view.expected = FormatDecimal(ReadNumber(line.expected), qty_decimals);
            // Adding the negated expected text lets FormatSum subtract on the note's own text; the
            // result is read back as a number only to test its sign.
            view.difference = FormatSum(line.counted, "-" + line.expected, qty_decimals);
            const double difference = ReadNumber(view.difference);
            if (view.state != LineState::Unknown) {
                if (ReadNumber(line.counted) == 0) {
                    view.state = LineState::NotCounted;
                } else if (difference < 0) {
                    view.state = LineState::Short;
                } else if (difference > 0) {
                    view.state = LineState::Over;
                }
            }
            // Only a positive difference gets a "+", since a negative one already carries its "-".
            if (difference > 0) view.difference = "+" + view.difference;
        }
        if (view.state != LineState::AsExpected)
            view.mark = std::string(StateSign(view.state)) + StateWord(view.state);
        views.push_back(std::move(view));
    }
    return views;
}

// AsExpected lines add nothing, so an empty result means every line matched. Short, Over and
// NotCounted share the default case, which drops the sign because the state word gives the
// direction. So "-2.00" on a Short line becomes "2.00 short".
std::vector<std::string> Differences(const std::vector<LineView>& views) {
    std::vector<std::string> told;
    for (const LineView& view : views) {
        switch (view.state) {
            case LineState::AsExpected:
                break;
            case LineState::Extra:
                told.push_back(view.product + ": " + view.counted + " not on the note");
                break;
            case LineState::Unknown:
                told.push_back("line " + view.line + ", " + view.product +
                               ": no product of the company, not posted");
                break;
            default: {
                std::string amount = view.difference;
                if (!amount.empty() && (amount[0] == '-' || amount[0] == '+')) amount.erase(0, 1);
                told.push_back(view.product + ": " + amount + " " + StateWord(view.state));
            }
        }
    }
    return told;
}

std::vector<DeliveredLine> LinesToPost(const std::vector<DeliveryCount::Line>& lines) {
    std::vector<DeliveredLine> posted;
    for (const DeliveryCount::Line& line : lines) {
        // A count of zero or less is skipped even where the note expected the product, so
        // NotCounted and Unknown lines are never booked.
        if (line.stock_code.empty() || ReadNumber(line.counted) <= 0) continue;
        posted.push_back({line.stock_code, line.description, line.counted, line.unit_cost, line.lot,
                          line.expiry});
    }
    return posted;
}

std::string DifferencesCsv(const DeliveryCount::Header& header,
                           const std::vector<DeliveryCount::Line>& lines, int qty_decimals) {
    std::string csv =
        "DELIVERY_NOTE,SUPPLIER,LINE,STOCK_CODE,DESCRIPTION,EXPECTED,COUNTED,DIFFERENCE,STATE\r\n";
    const std::string note = sdo::CsvField(header.number) + "," + sdo::CsvField(header.supplier);
    // ViewOf gives one view per line, in order, so views[i] belongs to lines[i].
    const std::vector<LineView> views = ViewOf(lines, qty_decimals);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineView& view = views[i];
        csv += note + "," + sdo::CsvField(view.line) + "," + sdo::CsvField(lines[i].stock_code) +
               "," +
               sdo::CsvField(lines[i].stock_code.empty() ? lines[i].named : lines[i].description) +
               "," + view.expected + "," + view.counted + "," + view.difference + "," +
               StateWord(view.state) + "\r\n";
    }
    return csv;
}

}  // namespace ovrin::delivery
