#include "adjustment_batch.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "adjustment_file.h"
#include "adjustment_in.h"
#include "adjustment_log.h"
#include "batch_journal.h"
#include "entry/number_text.h"
#include "object_fields.h"
#include "platform/base/file_identity.h"
#include "platform/base/file_lock.h"
#include "platform/base/input_file.h"
#include "platform/base/utf8.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/csv.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/stock_tran.h"
#include "price_rule.h"
#include "support/company_connection.h"
#include "support/company_identity.h"
#include "support/environment_checks.h"
#include "support/library_startup.h"

namespace ovrin {

namespace {
constexpr std::size_t kDetailsCharacters = 60;
constexpr std::size_t kLotCharacters = 20;  // as a GS1 lot

// A line as it will be posted, or why it will not.
struct CheckedLine {
    std::string refusal;     // "" when the line can be posted
    std::string stock_code;  // as the company holds it
    std::string quantity;    // at the company's quantity decimals
    std::string unit_cost;   // at its unit decimals, the figure the window would show
    std::string total_cost;  // at its unit decimals: as given, or quantity × unit cost
    std::optional<std::string> sale_price;  // nullopt leaves the product's sales price
    std::optional<std::string> details;     // nullopt posts the product's description
    std::string lot;                        // "" keeps none
    std::string expiry;                     // YYYY-MM-DD; "" keeps none
    std::string description;                // the product's, when it was looked up
};

void Tell(const std::function<void(const std::string&)>& to, const std::string& text) {
    if (to) to(text);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool HoldsControlCharacter(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A price the file gives: "" when it is a number not below zero, else the refusal.
std::string CheckPrice(const char* column, const std::string& field, std::string& number) {
    Result<std::string_view> read = ReadFilePrice(column, field);
    if (!read) return read.error();
    number = read.value();
    return "";
}

// The digits of a decimal number's text between its first and last that are not zero.
std::size_t SignificantDigits(std::string_view number) {
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::size_t point = number.find('.');
    // Zeros after the last other digit count only before the point.
    std::size_t last = digits.size() - 1;
    if (point != std::string_view::npos) {
        const std::size_t fraction = number.size() - point - 1;
        std::size_t end = digits.size();
        while (end > digits.size() - fraction && digits[end - 1] == '0')
            --end;
        last = end - 1;
    }
    return last < first ? 0 : last - first + 1;
}

// What a line can be told without the company; its product is looked up after.
CheckedLine Check(const FileLine& line, CostColumn cost_column, int qty_decimals, int unit_decimals,
                  const std::optional<PriceRule>& price_rule) {
    CheckedLine checked;
    auto refuse = [&](std::string why) {
        checked.refusal = std::move(why);
        return checked;
    };
    if (!line.problem.empty()) return refuse(line.problem);
    if (line.stock_code.empty()) return refuse("no STOCK_CODE");

    if (line.quantity.empty()) return refuse("no QUANTITY");
    Result<std::string_view> quantity = ReadFileNumber(line.quantity);
    if (!quantity) return refuse("QUANTITY " + quantity.error());
    // As the window's quantity box leaves it: at the company's places, above zero.
    checked.quantity = FormatDecimal(ReadNumber(quantity.value()), qty_decimals);
    if (!(ReadNumber(checked.quantity) > 0)) {
        return refuse("QUANTITY " + line.quantity + " is not above zero at " +
                      std::to_string(qty_decimals) + " decimal places");
    }

    const char* cost_name = cost_column == CostColumn::TotalCost ? "TOTAL_COST" : "UNIT_COST";
    std::string cost;
    if (std::string why = CheckPrice(cost_name, line.cost, cost); !why.empty()) return refuse(why);
    // The total is rounded as its box rounds it, then divided exactly, as the unit cost label.
    std::string rounded_cost = FormatDecimal(ReadNumber(cost), unit_decimals);
    checked.unit_cost = cost_column == CostColumn::TotalCost
                            ? FormatQuotient(rounded_cost, checked.quantity, unit_decimals)
                            : rounded_cost;
    checked.total_cost = cost_column == CostColumn::TotalCost
                             ? rounded_cost
                             : FormatProductOf(checked.quantity, checked.unit_cost, unit_decimals);
    // A figure of more digits than a file may give would be stored rounded, not as it is: its
    // significant digits count, so the places of its rounding add none.
    if (SignificantDigits(checked.total_cost) > kMostFileDigits) {
        return refuse("the total cost " + checked.total_cost + " has more than " +
                      std::to_string(kMostFileDigits) +
                      " digits, more than the company holds exactly");
    }

    if (!line.sale_price.empty()) {
        std::string sale;
        if (std::string why = CheckPrice("SALE_PRICE", line.sale_price, sale); !why.empty()) {
            return refuse(why);
        }
        checked.sale_price = FormatDecimal(ReadNumber(sale), unit_decimals);
    } else if (price_rule) {
        // A line without its own price takes the rule's; a cost of nothing leaves the price.
        Result<std::optional<std::string>> ruled =
            RulePrice(*price_rule, checked.unit_cost, unit_decimals);
        if (!ruled) return refuse(ruled.error());
        checked.sale_price = ruled.value();
    }

    if (!line.details.empty()) {
        if (!IsValidUtf8(line.details)) return refuse("DETAILS is not UTF-8 text");
        if (HoldsControlCharacter(line.details)) {
            return refuse("DETAILS holds a line break or another control character");
        }
        if (CountCharacters(line.details) > kDetailsCharacters) {
            return refuse("DETAILS is longer than 60 characters");
        }
        checked.details = line.details;
    }
    if (!line.lot.empty()) {
        if (line.lot.size() > kLotCharacters) return refuse("LOT is longer than 20 characters");
        for (char c : line.lot) {
            if (c < 0x21 || c > 0x7E)
                return refuse("LOT holds a character that is not printable ASCII");
        }
        checked.lot = line.lot;
    }
    if (!line.expiry.empty()) {
        std::optional<sdo::Date> expiry = sdo::Date::Parse(line.expiry);
        if (!expiry || expiry->ToIso() != line.expiry) {
            return refuse("EXPIRY " + Quoted(line.expiry) + " is not a date (YYYY-MM-DD)");
        }
        checked.expiry = line.expiry;
    }
    return checked;
}

int ReferenceNumber(const std::string& reference) {
    int number = 0;
    for (char c : reference) {
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    }
    return number;
}

// What the company says of a line a killed run left pending: it arrived (with its reference),
// it did not, or the question got no answer, which is never taken for a no.
struct PendingAnswer {
    enum { Arrived, Absent, Unknown } what = Unknown;
    std::string reference;
    std::string why;  // for Unknown
};

PendingAnswer Unanswered(const std::string& why) {
    return {PendingAnswer::Unknown, "", why};
}

// A line marked with its key: found by that key alone.
PendingAnswer AskByKey(sdo::Workspace& workspace, const std::string& key) {
    Result<std::optional<std::string>> reference = ReferencePostedUnder(workspace, key);
    if (!reference) return Unanswered(reference.error());
    if (!reference.value()) return {PendingAnswer::Absent, "", ""};
    return {PendingAnswer::Arrived, *reference.value(), ""};
}

// A line an older journal named by its number: an adjustment in with that reference, for its
// product and, when the line still reads, its quantity.
PendingAnswer AskByNumber(sdo::Workspace& workspace, int number, const FileLine& line,
                          const CheckedLine& checked) {
    std::string reference = AdjustmentReference(number);
    auto keyed = TransactionsKeyed(workspace, sdo::field::kReference, reference);
    if (!keyed) return Unanswered(keyed.error());
    sdo::StockTran& transactions = **keyed;
    const std::string& code = checked.refusal.empty() ? checked.stock_code : line.stock_code;
    Result<bool> found = transactions.Find();
    for (; found && found.value(); found = transactions.FindNext()) {
        Result<sdo::Value> type = transactions.Get(sdo::field::kType);
        Result<sdo::Value> posted_code = transactions.Get(sdo::field::kStockCode);
        Result<sdo::Value> quantity = transactions.Get(sdo::field::kQuantity);
        for (const Result<sdo::Value>* read : {&type, &posted_code, &quantity}) {
            if (!*read) return Unanswered(read->error());
        }
        if (type->ToNumber() != sdo::kAdjustmentIn ||
            !sdo::SameIgnoringCase(posted_code->ToText(), code)) {
            continue;
        }
        if (checked.refusal.empty() && quantity->ToNumber() != ReadNumber(checked.quantity)) {
            continue;
        }
        return {PendingAnswer::Arrived, reference, ""};
    }
    if (!found) return Unanswered(found.error());
    return {PendingAnswer::Absent, "", ""};
}

// A key no other line of any run shares: the file's tag and 64 random bits.
std::string NewPostingKey(const std::string& file_tag) {
    static std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return file_tag + "-" + text;
}

// The refused lines as written, after the header, each with its reason in a last column; a
// rejects file posted again has its REASON column given the new reasons.
Status WriteRejects(const std::filesystem::path& path, std::string_view text,
                    const AdjustmentFile& file,
                    const std::vector<std::pair<std::size_t, std::string>>& refused) {
    std::string out(text.substr(file.header_begin, file.header_end - file.header_begin));
    out += file.reason_column ? "\r\n" : ",REASON\r\n";
    for (const auto& [index, reason] : refused) {
        const FileLine& line = file.lines[index];
        std::string_view written = text.substr(line.begin, line.end - line.begin);
        Result<std::vector<sdo::CsvRecord>> fields =
            file.reason_column ? sdo::ParseCsv(written) : Error{""};
        if (fields && fields->size() == 1 && *file.reason_column < fields->front().fields.size()) {
            std::vector<std::string>& row = fields->front().fields;
            row[*file.reason_column] = reason;
            for (std::size_t i = 0; i < row.size(); ++i)
                out += (i ? "," : "") + sdo::CsvField(row[i]);
        } else {
            out += std::string(written) + "," + sdo::CsvField(reason);
        }
        out += "\r\n";
    }
    return WriteWholeFile(path, out, sdo::kSharedFileMode);
}

std::string PostedText(const FileLine& line, const std::string& reference,
                       const CheckedLine& checked) {
    return "line " + std::to_string(line.line) + ": " + reference + " posted " +
           checked.stock_code + " " + checked.quantity + " @ " + checked.unit_cost;
}

std::string LineText(const FileLine& line, const std::string& what) {
    return "line " + std::to_string(line.line) + ": " + what;
}

std::string Canonical(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}
}  // namespace

int BatchSummary::ExitStatus() const {
    if (!stopped.empty()) return 2;
    return refused + not_posted > 0 ? 1 : 0;
}

std::string BatchSummary::Text() const {
    std::string text = (dry_run ? "dry run: " : "summary: ") + std::to_string(lines) + " line" +
                       (lines == 1 ? "" : "s") + ", " + std::to_string(posted) +
                       (dry_run ? " would be posted, " : " posted, ") + std::to_string(refused) +
                       " refused";
    if (already_posted) text += ", " + std::to_string(already_posted) + " already posted";
    if (not_posted) text += ", " + std::to_string(not_posted) + " not posted";
    if (dry_run) text += "; nothing was posted";
    if (!stopped.empty()) text += "; stopped: " + stopped;
    return text;
}

namespace {
// One run's state, from the checks to the last group.
class BatchRun {
  public:
    BatchRun(PostingContext context, std::string_view text, const AdjustmentFile& file,
             BatchJournal& journal, const BatchOptions& options, const BatchReport& report,
             std::string file_tag)
        : context_(std::move(context)),
          workspace_(*context_.workspace),
          file_(file),
          lines_(file.lines),
          journal_(journal),
          options_(options),
          report_(report),
          file_tag_(std::move(file_tag)),
          text_(text),
          checked_(lines_.size()),
          recovered_(lines_.size()) {
        summary_.dry_run = options.dry_run;
        summary_.lines = lines_.size();
    }

    Result<BatchSummary> Run() {
        if (Status checked = CheckLines(); !checked) return Error{checked.error()};
        if (Status recovered = Recover(); !recovered) return Error{recovered.error()};
        std::size_t refusals = 0, to_post = 0;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!journal_.Reference(i).empty()) continue;
            ++(checked_[i].refusal.empty() ? to_post : refusals);
        }
        stopping_ = options_.stop_on_error && refusals > 0;
        // Nothing is posted unless the journal can be written; a run that posts nothing leaves
        // it as it is, or does not make one.
        journal_kept_ = !options_.dry_run && (journal_changed_ || (to_post > 0 && !stopping_));
        if (journal_kept_) {
            Status saved = journal_.Save();
            if (!saved) return Error{"the journal cannot be written: " + saved.error()};
        }
        // Lines are told in the file's order: those around a group wait for it to be posted.
        std::vector<std::size_t> queued;
        std::size_t in_group = 0;
        for (std::size_t i = 0; i < lines_.size() && summary_.stopped.empty(); ++i) {
            queued.push_back(i);
            if (Postable(i)) ++in_group;
            if (in_group == options_.group_size || i + 1 == lines_.size()) {
                PostGroup(queued);
                queued.clear();
                in_group = 0;
            }
        }
        if (journal_kept_ && summary_.stopped.empty()) {
            // The last group is known to the journal as pending until now; a rerun finds it in
            // the company even when this save fails.
            Status saved = journal_.Save();
            if (!saved) Tell(report_.notice, "the journal cannot be written: " + saved.error());
        }
        if (!options_.rejects.empty()) {
            Status written = WriteRejects(options_.rejects, text_, file_, rejected_);
            if (!written) {
                Tell(report_.notice, "the refused lines cannot be written: " + written.error());
            }
        }
        return summary_;
    }

  private:
    // Every line is checked before anything is posted. A question the company does not
    // answer stops the run: a line is never called unknown on a guess.
    Status CheckLines() {
        Result<std::unique_ptr<sdo::StockRecord>> made =
            workspace_.CreateObjectAs<sdo::StockRecord>("StockRecord");
        if (!made) return made.failure();
        std::unique_ptr<sdo::StockRecord> record = std::move(made).value();
        std::vector<std::size_t> to_find;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (!journal_.Reference(i).empty()) continue;
            checked_[i] = Check(lines_[i], file_.cost_column, context_.qty_decimals,
                                context_.unit_decimals, options_.price_rule);
            if (checked_[i].refusal.empty()) to_find.push_back(i);
        }
        // A group's worth of products is asked about in one exchange.
        const std::size_t chunk = std::max<std::size_t>(options_.group_size, 1);
        for (std::size_t start = 0; start < to_find.size(); start += chunk) {
            std::vector<std::size_t> lines(to_find.begin() + static_cast<std::ptrdiff_t>(start),
                                           to_find.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                 start + chunk, to_find.size())));
            std::vector<std::string> codes;
            for (std::size_t i : lines)
                codes.push_back(lines_[i].stock_code);
            auto found = record->FindCodes(codes);
            if (!found) return Error{CompanyUnreachableText(found.error())};
            for (std::size_t k = 0; k < lines.size(); ++k) {
                CheckedLine& entry = checked_[lines[k]];
                if ((*found)[k]) {
                    entry.stock_code = (*found)[k]->stock_code;
                    entry.description = (*found)[k]->description;
                } else {
                    entry.refusal = "unknown product " + Quoted(lines_[lines[k]].stock_code);
                }
            }
        }
        return {};
    }

    // A line a killed run was posting either reached the company or left no trace; when the
    // company cannot tell which, the run stops and the line stays pending.
    Status Recover() {
        journal_changed_ = !journal_.pending().empty();
        std::vector<BatchJournal::Pending> pending = journal_.pending();
        for (const BatchJournal::Pending& line : pending) {
            PendingAnswer answer =
                line.key.empty()
                    ? AskByNumber(workspace_, line.number, lines_[line.index], checked_[line.index])
                    : AskByKey(workspace_, line.key);
            if (answer.what == PendingAnswer::Unknown) {
                return Error{CompanyUnreachableText(answer.why) + " (line " +
                             std::to_string(lines_[line.index].line) +
                             " may have been posted; it is asked about again on the next run)"};
            }
            if (answer.what == PendingAnswer::Arrived) {
                journal_.Confirm(line.index, ReferenceNumber(answer.reference));
                recovered_[line.index] = true;
            } else if (!line.key.empty()) {
                // Not there yet, but the killed run's session may still commit it. The line
                // stays pending under its key until it is posted or found: posted with that key,
                // the company's unique key makes this run wait for that session and then see
                // what it did.
                retried_.insert(line.index);
            } else {
                journal_.Drop(line.index);
            }
        }
        return {};
    }

    bool Postable(std::size_t i) const {
        return journal_.Reference(i).empty() && checked_[i].refusal.empty() && !stopping_ &&
               !options_.dry_run;
    }

    void Refuse(std::size_t i, const std::string& why) {
        Tell(report_.line, LineText(lines_[i], "refused: " + why));
        rejected_.emplace_back(i, why);
        ++summary_.refused;
    }

    void Progress(std::size_t i) {
        if (report_.progress) report_.progress(i + 1, lines_.size());
    }

    // A line that is not posted by this run: known to be posted, refused, left or checked only.
    void ReportUnposted(std::size_t i) {
        const FileLine& line = lines_[i];
        const CheckedLine& entry = checked_[i];
        if (std::string reference = journal_.Reference(i); !reference.empty()) {
            Tell(report_.line, LineText(line, "already posted as " + reference +
                                                  (recovered_[i] ? " (found in the company after "
                                                                   "an interrupted run)"
                                                                 : "")));
            ++summary_.already_posted;
        } else if (!entry.refusal.empty()) {
            Refuse(i, entry.refusal);
        } else if (stopping_) {
            Tell(report_.line, LineText(line, "not posted: stopped at a refused line"));
            ++summary_.not_posted;
        } else {
            Tell(report_.line, LineText(line, "would post " + entry.stock_code + " " +
                                                  entry.quantity + " @ " + entry.unit_cost));
            ++summary_.posted;
        }
        Progress(i);
    }

    // Marks the postable lines of the queue pending in one journal write, posts them in one
    // company transaction, and tells each line of the queue, in order, once the company has it.
    void PostGroup(const std::vector<std::size_t>& queued) {
        std::vector<std::size_t> group;
        for (std::size_t i : queued) {
            if (Postable(i)) group.push_back(i);
        }
        if (group.empty()) {
            for (std::size_t i : queued)
                ReportUnposted(i);
            return;
        }
        for (std::size_t i : group) {
            if (!retried_.count(i)) journal_.SetPending(i, NewPostingKey(file_tag_));
        }
        if (Status saved = journal_.Save(); !saved) {
            // Without a journal a rerun could post twice: nothing more is posted.
            for (std::size_t i : group) {
                if (!retried_.count(i)) journal_.Drop(i);
            }
            summary_.stopped = "the journal cannot be written: " + saved.error();
            return;
        }
        std::vector<std::pair<std::size_t, AdjustmentPosting>> posted;
        std::vector<std::pair<std::size_t, std::string>> refused;
        Result<bool> together = PostTogether(group, posted);
        if (!together) {
            // Whether the group's commit happened is not known: its lines stay pending.
            Stop(together.error());
            return;
        }
        if (!together.value()) {
            // One line at a time, so a refused one leaves the others.
            posted.clear();
            if (!PostOneByOne(group, posted, refused)) return;
        }
        for (std::size_t i : group) {
            if (!retried_.count(i)) journal_.Drop(i);
        }
        for (auto& [i, posting] : posted)
            journal_.Confirm(i, ReferenceNumber(posting.reference));
        if (!posted.empty()) RememberAdjustmentReference(context_, posted.back().second.reference);
        ReportGroup(queued, group, posted, refused);
    }

    // Each line of the queue told in the file's order, with its outcome in the group.
    void ReportGroup(const std::vector<std::size_t>& queued, const std::vector<std::size_t>& group,
                     const std::vector<std::pair<std::size_t, AdjustmentPosting>>& posted,
                     const std::vector<std::pair<std::size_t, std::string>>& refused) {
        std::size_t p = 0, r = 0, g = 0;
        for (std::size_t i : queued) {
            if (g == group.size() || group[g] != i) {
                ReportUnposted(i);
                continue;
            }
            ++g;
            if (p < posted.size() && posted[p].first == i) {
                Tell(report_.line, PostedText(lines_[i], posted[p].second.reference, checked_[i]));
                ++summary_.posted;
                ++p;
            } else if (r < refused.size() && refused[r].first == i) {
                Refuse(i, refused[r].second);
                ++r;
            } else if (!journal_.Reference(i).empty()) {
                ReportUnposted(i);  // the earlier attempt's, found meanwhile
                continue;
            } else {
                Tell(report_.line, LineText(lines_[i], "not posted: stopped at a refused line"));
                ++summary_.not_posted;
            }
            Progress(i);
        }
    }

    AdjustmentOptions OptionsFor(std::size_t i) const {
        const CheckedLine& entry = checked_[i];
        AdjustmentOptions post;
        post.details = entry.details;
        post.set_sales_price = entry.sale_price.has_value();
        post.total_cost = ReadNumber(entry.total_cost);
        post.posting_key = PendingKey(i);
        post.lot = entry.lot;
        post.expiry = entry.expiry;
        post.remember_reference = false;
        return post;
    }

    // The group's lines in one exchange and one commit, when the company is a server and no
    // line is refused on the way (see StockPost::UpdateTogether).
    Result<bool> PostTogether(const std::vector<std::size_t>& group,
                              std::vector<std::pair<std::size_t, AdjustmentPosting>>& posted) {
        std::vector<std::unique_ptr<sdo::StockPost>> posts;
        std::vector<sdo::StockPost*> together;
        for (std::size_t i : group) {
            const CheckedLine& entry = checked_[i];
            AdjustmentOptions options = OptionsFor(i);
            if (!options.details) options.details = AdjustmentDetails(entry.description);
            Result<std::unique_ptr<sdo::StockPost>> post = PrepareAdjustmentIn(
                context_, entry.stock_code, ReadNumber(entry.quantity), ReadNumber(entry.unit_cost),
                ReadNumber(entry.sale_price.value_or("0")), options, true);
            // One at a time, each line hears why it cannot go.
            if (!post) return false;
            together.push_back(post.value().get());
            posts.push_back(std::move(post).value());
        }
        Result<bool> done = sdo::StockPost::UpdateTogether(together);
        if (done && done.value()) {
            for (std::size_t k = 0; k < group.size(); ++k) {
                AdjustmentPosting posting;
                posting.posted = true;
                posting.reference = posts[k]->TakenReference();
                posting.transaction_id =
                    posts[k]->PostedIds().empty() ? 0 : posts[k]->PostedIds().front();
                posted.emplace_back(group[k], std::move(posting));
            }
        }
        return done;
    }

    // The group's lines one at a time in one company transaction, each in a savepoint of its
    // own; false when the run stopped.
    bool PostOneByOne(const std::vector<std::size_t>& group,
                      std::vector<std::pair<std::size_t, AdjustmentPosting>>& posted,
                      std::vector<std::pair<std::size_t, std::string>>& refused) {
        if (Status begun = workspace_.BeginGroup(); !begun) {
            Stop(begun.error());
            return false;
        }
        std::vector<std::pair<std::size_t, std::string>> arrived;
        for (std::size_t i : group) {
            if (stopping_) continue;  // told below as not posted
            const CheckedLine& entry = checked_[i];
            AdjustmentPosting posting = PostAdjustmentIn(
                context_, entry.stock_code, ReadNumber(entry.quantity), ReadNumber(entry.unit_cost),
                ReadNumber(entry.sale_price.value_or("0")), OptionsFor(i));
            if (posting.unreachable || posting.cannot_store) {
                workspace_.AbandonGroup();
                Stop(posting.refusal, posting.cannot_store);
                return false;
            }
            if (posting.posted) {
                posted.emplace_back(i, std::move(posting));
            } else if (retried_.count(i)) {
                // Refused for its key: the killed run's session committed the line meanwhile.
                PendingAnswer answer = AskByKey(workspace_, PendingKey(i));
                if (answer.what == PendingAnswer::Unknown) {
                    workspace_.AbandonGroup();
                    Stop(answer.why);
                    return false;
                }
                if (answer.what == PendingAnswer::Arrived) {
                    arrived.emplace_back(i, answer.reference);
                } else {
                    refused.emplace_back(i, RefusalOf(posting));
                    stopping_ = options_.stop_on_error;
                }
            } else {
                refused.emplace_back(i, RefusalOf(posting));
                stopping_ = options_.stop_on_error;
            }
        }
        if (Status committed = workspace_.CommitGroup(); !committed) {
            // An answer lost with the link may hide a commit: the lines stay pending.
            if (committed.error_code() == sdo::kCompanyUnreachable ||
                committed.error_code() == sdo::kCompanyCannotStore) {
                Stop(committed.error(), committed.error_code() == sdo::kCompanyCannotStore);
                return false;
            }
            for (auto& [i, posting] : posted)
                refused.emplace_back(i, "the company refused the posting: " + committed.error());
            posted.clear();
        }
        for (const auto& [i, reference] : arrived) {
            journal_.Confirm(i, ReferenceNumber(reference));
            recovered_[i] = true;
        }
        return true;
    }

    static std::string RefusalOf(const AdjustmentPosting& posting) {
        return !posting.reason.empty()    ? posting.reason
               : !posting.refusal.empty() ? posting.refusal
                                          : "the company refused the posting";
    }

    std::string PendingKey(std::size_t i) const {
        for (const BatchJournal::Pending& pending : journal_.pending()) {
            if (pending.index == i) return pending.key;
        }
        return "";
    }

    // The company stopped answering, or its storage took nothing more: the run ends, and the
    // lines whose posting is not known are named, as the next run asks about them.
    void Stop(const std::string& why, bool cannot_store = false) {
        summary_.stopped = cannot_store ? "the company cannot store postings: " + why
                                        : CompanyUnreachableText(why);
        // Runs of lines one after another are told as ranges, so a long run stays one line.
        std::string lines;
        const auto& pending = journal_.pending();
        for (std::size_t k = 0; k < pending.size();) {
            std::size_t end = k + 1;
            while (end < pending.size() &&
                   lines_[pending[end].index].line == lines_[pending[end - 1].index].line + 1)
                ++end;
            const std::size_t first = lines_[pending[k].index].line;
            const std::size_t last = lines_[pending[end - 1].index].line;
            lines += (lines.empty() ? "" : ", ") + std::to_string(first);
            if (end - k > 2) lines += " to " + std::to_string(last);
            if (end - k == 2) lines += ", " + std::to_string(last);
            k = end;
        }
        if (lines.empty()) return;
        const bool one = pending.size() == 1;
        summary_.stopped += (one ? "; line " : "; lines ") + lines + (one ? " is" : " are") +
                            " left pending, to be asked about on the next run";
    }

    const PostingContext context_;
    sdo::Workspace& workspace_;
    const AdjustmentFile& file_;
    const std::vector<FileLine>& lines_;
    BatchJournal& journal_;
    const BatchOptions& options_;
    const BatchReport& report_;
    std::string file_tag_;
    std::string_view text_;
    std::vector<CheckedLine> checked_;
    std::vector<bool> recovered_;
    // A killed run's pending lines, kept pending under their keys and posted again with them.
    std::set<std::size_t> retried_;
    std::vector<std::pair<std::size_t, std::string>> rejected_;
    BatchSummary summary_;
    bool journal_changed_ = false;
    bool journal_kept_ = false;
    bool stopping_ = false;
};
}  // namespace

Result<BatchSummary> RunAdjustmentBatch(CompanyAccess company,
                                        const sdo::Installation& installation,
                                        registry::SettingsStore& store,
                                        const std::filesystem::path& file,
                                        const BatchOptions& options, const BatchReport& report) {
    ProgramValues& values = company.values;
    if (!options.rejects.empty()) {
        // Written over at the end of the run, it would take the lines or the record with it.
        if (SameFile(options.rejects, file)) {
            return Error{"The rejects file " + options.rejects.string() + " is the file posted"};
        }
        if (SameFile(options.rejects, BatchJournal::PathFor(file))) {
            return Error{"The rejects file " + options.rejects.string() +
                         " is the record of what is posted"};
        }
    }
    Result<std::string> text = ReadRegularFile(file, kAdjustmentFileLimit);
    if (!text) return Error{text.error()};
    Result<AdjustmentFile> read = ReadAdjustmentFile(text.value());
    if (!read) return Error{file.string() + ": " + read.error()};

    // Two runs of one file at once would both post it.
    FileLock running;
    if (!options.dry_run) {
        Result<FileLock> lock = FileLock::TryAcquire(file, false);
        if (!lock) {
            return Error{lock.error() == FileLock::kInUse
                             ? "another run is posting " + file.string() + " now"
                             : lock.error()};
        }
        running = std::move(lock.value());
        BatchJournal::RemoveLeftovers(BatchJournal::PathFor(file));
    }

    const std::string& data_path = values.Session.SageDataPath;
    if (!IsCompanyFolder(data_path)) return Error{InvalidDataPathMessage(data_path)};
    for (const CheckFinding& finding :
         CompanyEnvironmentFindings(installation, store, company.services.prompts, data_path)) {
        if (finding.refuses) return Error{finding.text};
        Tell(report.notice, finding.title + ": " + finding.text);
    }
    Result<BatchJournal> opened = BatchJournal::Open(
        BatchJournal::PathFor(file), CacheTag(data_path), Canonical(data_path), read->lines);
    if (!opened) return Error{opened.error()};

    CompanyConnection connection(company);
    if (!connection) return Error{connection.WhySignInFailed(data_path)};
    BatchRun run(PostingContextOf(values, store), text.value(), read.value(), opened.value(),
                 options, report, BatchJournal::FileTag(Canonical(file.string())));
    return run.Run();
}

}  // namespace ovrin
