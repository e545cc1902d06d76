/*
 * Builds the log of today's adjustments in for one user and writes it as CSV. TodaysAdjustments
 * scans the company's transactions keyed by today's date and keeps adjustments in with an AI
 * reference posted by that user, each turned by LoggedLine into display texts. Two later passes
 * then add when and by whom each reversed line was reversed and each product's current
 * description. AdjustmentLogCsv puts a negated reversal row above each reversed line, and
 * SaveAdjustmentLog writes that text to a file. FormatProductOf multiplies decimal texts exactly,
 * for lines that stored no total cost.
 */
#include "adjustment_log.h"

#include <cstdio>

#include "adjustment_reversal.h"
#include "catalogue/product_catalogue.h"
#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/stock_tran.h"
#include "platform/sdo/workspace.h"
#include "support/text_file.h"

namespace ovrin {

namespace {
// The column order here must match the fields array in AdjustmentLogCsv, or values land under the
// wrong headings.
constexpr const char* kHeader =
    "Date and time,Reference,Stock code,Description,Quantity,Total cost,Unit cost,Sale price,"
    "User,Company,Lot,Expiry";

// A decimal text as its digits and the count of them after the point.
struct Digits {
    std::string digits;
    int scale = 0;
    bool negative = false;
};

// Skips leading blanks and one sign, then reads digits up to the first character that is neither a
// digit nor the first point. For example, " -12.50" gives digits "1250", scale 2, negative.
Digits DigitsOf(const std::string& text) {
    Digits read;
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        read.negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    bool point = false;
    for (char c : rest) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            read.digits += c;
            if (point) ++read.scale;
        } else {
            break;
        }
    }
    // A text with no digits reads as "0", so the multiplication always has at least one digit on
    // each side.
    if (read.digits.empty()) read.digits = "0";
    return read;
}

// The figure with the other sign; a zero stays as it is.
std::string Negated(const std::string& figure) {
    // A zero is returned unchanged rather than given a sign, so a zero figure never reads as
    // "-0.00".
    if (ReadNumber(figure) == 0) return figure;
    return figure.front() == '-' ? figure.substr(1) : "-" + figure;
}

// The quoted form of a field, where RFC 4180 asks for one.
std::string CsvQuoted(const std::string& field) {
    // Only fields holding a comma, quote, CR or LF are quoted, and any quote inside is doubled:
    // a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
}  // namespace

std::string LocalDateTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string LocalDateTimeOfStamp(const std::string& utc_stamp) {
    std::tm utc{};
    char zone = 0;
    int consumed = 0;
    // The stamp is accepted only when all seven conversions succeed, the zone letter is Z, and %n
    // shows nothing trails it. Anything else is shown as it came.
    if (std::sscanf(utc_stamp.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &zone, &consumed) != 7 ||
        zone != 'Z' || static_cast<std::size_t>(consumed) != utc_stamp.size()) {
        return utc_stamp;
    }
    // struct tm counts years from 1900 and months from 0; timegm reads the fields as UTC before
    // LocalDateTime converts them to local time.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return LocalDateTime(timegm(&utc));
}

std::string FormatProductOf(const std::string& a, const std::string& b, int decimals) {
    Digits x = DigitsOf(a), y = DigitsOf(b);
    // Long multiplication on the digits: exact however many places either has.
    std::vector<int> sum(x.digits.size() + y.digits.size(), 0);
    // Each digit pair adds into column i+j+1, leaving column 0 for the last carry. For example,
    // "1.5" × "2.25" multiplies 15 by 225 into five columns, giving 03375 with scale 3.
    for (std::size_t i = x.digits.size(); i-- > 0;) {
        for (std::size_t j = y.digits.size(); j-- > 0;) {
            sum[i + j + 1] += (x.digits[i] - '0') * (y.digits[j] - '0');
        }
    }
    // Carries run from the rightmost column leftward. An n-digit by m-digit product fits n+m
    // digits, so column 0 needs no further carry.
    for (std::size_t k = sum.size(); k-- > 1;) {
        sum[k - 1] += sum[k] / 10;
        sum[k] %= 10;
    }
    std::string digits;
    for (int d : sum)
        digits += static_cast<char>('0' + d);
    int scale = x.scale + y.scale;
    std::string exact = x.negative != y.negative ? "-" : "";
    // The scale never exceeds the digit count, since each factor's scale is at most its own digit
    // count. In the example, whole is "03" and the exact text is "03.375".
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    exact += whole.empty() ? "0" : whole;
    if (scale > 0) exact += "." + digits.substr(digits.size() - static_cast<std::size_t>(scale));
    // Dividing by one rounds the exact text at the places asked, a half away from zero.
    return FormatQuotient(exact, "1", decimals);
}

namespace {
// The transaction's line as the log shows it, its figures at the company's places.
LoggedAdjustment LoggedLine(sdo::StockTran& tran, const std::string& reference,
                            const PostingContext& context, const std::string& company) {
    // Figures are formatted at the company's places. A line without a stored total gets one from
    // the already formatted quantity and unit cost, so the total agrees with the figures shown
    // beside it.
    const int unit_decimals = context.unit_decimals;
    LoggedAdjustment line;
    line.transaction_id =
        static_cast<std::int64_t>(FieldNumber(tran, sdo::field::kTransactionId).value_or(0));
    line.posted_at = LocalDateTimeOfStamp(FieldText(tran, sdo::field::kPostedAt));
    line.reference = reference;
    line.stock_code = FieldText(tran, sdo::field::kStockCode);
    line.quantity =
        FormatDecimal(FieldNumber(tran, sdo::field::kQuantity).value_or(0), context.qty_decimals);
    line.unit_cost =
        FormatDecimal(FieldNumber(tran, sdo::field::kCostPrice).value_or(0), unit_decimals);
    std::optional<double> total = FieldNumber(tran, sdo::field::kTotalCost);
    line.total_cost = total ? FormatDecimal(*total, unit_decimals)
                            : FormatProductOf(line.quantity, line.unit_cost, unit_decimals);
    // With no stored sales price the text stays "", which the CSV writes as an empty field.
    if (std::optional<double> sale = FieldNumber(tran, sdo::field::kSalesPrice)) {
        line.sale_price = FormatDecimal(*sale, unit_decimals);
    }
    line.user = FieldText(tran, sdo::field::kUserName);
    line.company = company;
    line.lot = FieldText(tran, sdo::field::kLot);
    line.expiry = FieldText(tran, sdo::field::kExpiry);
    return line;
}

// When and by whom each reversed line was reversed, from the row that reversed it (reversals:
// that row's id for each line, 0 for none).
Status TellReversals(sdo::StockTran& tran, std::vector<LoggedAdjustment>& lines,
                     const std::vector<std::int64_t>& reversals) {
    // reversals runs parallel to lines. The shared cursor is re-keyed by each reversing row's id;
    // when that row is not found, the line stays marked reversed with an empty time and user.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!reversals[i]) continue;
        lines[i].reversed = true;
        Status keyed = tran.Set(sdo::field::kTransactionId, static_cast<double>(reversals[i]));
        Result<bool> found = keyed ? tran.Find() : Result<bool>(keyed.failure());
        if (!found) return found.failure();
        if (found.value()) {
            lines[i].reversed_at = LocalDateTimeOfStamp(FieldText(tran, sdo::field::kPostedAt));
            lines[i].reversed_by = FieldText(tran, sdo::field::kUserName);
        }
    }
    return {};
}

// The product's text as the pick list shows it, from its record as it is now.
Status TellProducts(sdo::StockRecord& record, std::vector<LoggedAdjustment>& lines) {
    // A product no longer found still gets a display text from its code with an empty description.
    // The description is whatever ProductEntry puts after its first " - ", or "" when there is
    // none.
    for (LoggedAdjustment& line : lines) {
        std::string description;
        Status keyed = record.Set(sdo::field::kStockCode, line.stock_code);
        Result<bool> found = keyed ? record.Find(false) : Result<bool>(keyed.failure());
        if (!found) return found.failure();
        if (found.value()) description = FieldText(record, sdo::field::kDescription);
        line.product = ProductEntry(line.stock_code, description);
        std::size_t gap = line.product.find(" - ");
        line.description = gap == std::string::npos ? "" : line.product.substr(gap + 3);
    }
    return {};
}
}  // namespace

Result<std::vector<LoggedAdjustment>> TodaysAdjustments(const PostingContext& context,
                                                        const std::string& user,
                                                        const std::string& company) {
    sdo::Workspace* workspace = context.workspace;
    if (!workspace || !workspace->LoginStatus()) return Error{"The company is not open"};
    // One cursor over today's rows serves both the scan and, afterwards, TellReversals, which
    // moves it. That is why the reversal pass runs only after the scan ends.
    auto keyed = TransactionsKeyed(*workspace, sdo::field::kDate, sdo::Date::Today());
    if (!keyed) return keyed.failure();
    sdo::StockTran* tran = keyed->get();
    Result<std::unique_ptr<sdo::StockRecord>> made =
        workspace->CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!made) return made.failure();

    std::vector<LoggedAdjustment> lines;  // oldest first while reading
    std::vector<std::int64_t> reversals;  // the row that reversed each line, 0 for none
    Result<bool> more = tran->Find();
    for (; more && more.value(); more = tran->FindNext()) {
        const int type = static_cast<int>(FieldNumber(*tran, sdo::field::kType).value_or(0));
        std::string reference = FieldText(*tran, sdo::field::kReference);
        // Rows of other types, with references this program does not write, or posted by another
        // user (compared ignoring case) are skipped.
        if (type != sdo::kAdjustmentIn || !IsAdjustmentReference(reference) ||
            !sdo::SameIgnoringCase(FieldText(*tran, sdo::field::kUserName), user)) {
            continue;
        }
        lines.push_back(LoggedLine(*tran, reference, context, company));
        reversals.push_back(
            static_cast<std::int64_t>(FieldNumber(*tran, sdo::field::kReversedBy).value_or(0)));
    }
    // The loop stops on either no more rows or a failed read; only the failure is returned, and it
    // discards the lines read so far.
    if (!more) return more.failure();
    if (Status told = TellReversals(*tran, lines, reversals); !told) return told.failure();
    if (Status told = TellProducts(**made, lines); !told) return told.failure();
    // Rows were read oldest first, so reversing the vector gives the newest-first order callers
    // receive.
    return std::vector<LoggedAdjustment>(lines.rbegin(), lines.rend());
}

std::string AdjustmentLogCsv(const std::vector<LoggedAdjustment>& lines) {
    std::string csv = std::string(kHeader) + "\r\n";
    // Joins the twelve fields in header order with commas, each quoted only where needed, and ends
    // the row with CR LF.
    auto write = [&csv](const LoggedAdjustment& line) {
        const std::string* fields[] = {&line.posted_at,   &line.reference,  &line.stock_code,
                                       &line.description, &line.quantity,   &line.total_cost,
                                       &line.unit_cost,   &line.sale_price, &line.user,
                                       &line.company,     &line.lot,        &line.expiry};
        bool first = true;
        for (const std::string* field : fields) {
            if (!first) csv += ',';
            csv += CsvQuoted(*field);
            first = false;
        }
        csv += "\r\n";
    };
    for (const LoggedAdjustment& line : lines) {
        // The reversal row is a copy of the line, so it keeps reference, stock code, unit cost,
        // company, lot and expiry. It comes first because it is newer; quantity "5.00" and total
        // "12.50" become "-5.00" and "-12.50".
        if (line.reversed) {
            LoggedAdjustment reversal = line;
            reversal.posted_at = line.reversed_at;
            reversal.description = ReversalDetails(line.reference);
            reversal.quantity = Negated(line.quantity);
            reversal.total_cost = Negated(line.total_cost);
            reversal.sale_price.clear();
            reversal.user = line.reversed_by;
            write(reversal);
        }
        write(line);
    }
    return csv;
}

// The whole CSV is built in memory before WriteTextFile receives it.
Status SaveAdjustmentLog(const std::string& path, const std::vector<LoggedAdjustment>& lines) {
    return WriteTextFile(path, AdjustmentLogCsv(lines));
}

}  // namespace ovrin
