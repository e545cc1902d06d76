#include "adjustment_batch.h"

#include <optional>
#include <vector>

#include "adjustment_file.h"
#include "adjustment_in.h"
#include "batch_journal.h"
#include "entry/number_text.h"
#include "platform/base/file_lock.h"
#include "platform/base/utf8.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/ascii_case.h"
#include "platform/sdo/stock_post.h"
#include "platform/sdo/stock_record.h"
#include "platform/sdo/stock_tran.h"
#include "support/company_identity.h"
#include "support/environment_checks.h"
#include "support/library_startup.h"

namespace ovrin {

namespace {
constexpr std::size_t kDetailsCharacters = 60;

// A line as it will be posted, or why it will not.
struct CheckedLine {
    std::string refusal;     // "" when the line can be posted
    std::string stock_code;  // as the company holds it
    std::string quantity;    // at the company's quantity decimals
    std::string unit_cost;   // at its unit decimals, the figure the window would show
    std::optional<std::string> sale_price;  // nullopt leaves the product's sales price
    std::optional<std::string> details;     // nullopt posts the product's description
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
    if (field.empty()) return std::string("no ") + column;
    Result<std::string> read = ReadFileNumber(field);
    if (!read) return std::string(column) + " " + read.error();
    if (ReadNumber(read.value()) < 0) return std::string(column) + " " + field + " is negative";
    number = read.value();
    return "";
}

CheckedLine Check(const FileLine& line, CostColumn cost_column, sdo::StockRecord& record,
                  int qty_decimals, int unit_decimals) {
    CheckedLine checked;
    auto refuse = [&](std::string why) {
        checked.refusal = std::move(why);
        return checked;
    };
    if (!line.problem.empty()) return refuse(line.problem);
    if (line.stock_code.empty()) return refuse("no STOCK_CODE");

    if (line.quantity.empty()) return refuse("no QUANTITY");
    Result<std::string> quantity = ReadFileNumber(line.quantity);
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

    if (!line.sale_price.empty()) {
        std::string sale;
        if (std::string why = CheckPrice("SALE_PRICE", line.sale_price, sale); !why.empty()) {
            return refuse(why);
        }
        checked.sale_price = FormatDecimal(ReadNumber(sale), unit_decimals);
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

    if (!record.Set("STOCK_CODE", line.stock_code) || !record.Find(false)) {
        return refuse("unknown product " + Quoted(line.stock_code));
    }
    Result<sdo::Value> code = record.Get("STOCK_CODE");
    checked.stock_code = code ? code->ToText() : line.stock_code;
    return checked;
}

int ReferenceNumber(const std::string& reference) {
    int number = 0;
    for (char c : reference) {
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    }
    return number;
}

// Whether the posting a killed run left pending reached the company: an adjustment in with its
// reference, for its product and, when the line still reads, its quantity.
bool ReachedCompany(sdo::Workspace& workspace, int number, const FileLine& line,
                    const CheckedLine& checked) {
    auto transactions = workspace.CreateObjectAs<sdo::StockTran>("StockTran");
    if (!transactions || !transactions->Set("REFERENCE", AdjustmentReference(number))) {
        return false;
    }
    const std::string& code = checked.refusal.empty() ? checked.stock_code : line.stock_code;
    for (bool found = transactions->Find(); found; found = transactions->FindNext()) {
        Result<sdo::Value> type = transactions->Get("TYPE");
        Result<sdo::Value> posted_code = transactions->Get("STOCK_CODE");
        Result<sdo::Value> quantity = transactions->Get("QUANTITY");
        if (!type || type->ToNumber() != sdo::kAdjustmentIn || !posted_code ||
            !sdo::SameIgnoringCase(posted_code->ToText(), code)) {
            continue;
        }
        if (checked.refusal.empty() &&
            (!quantity || quantity->ToNumber() != ReadNumber(checked.quantity))) {
            continue;
        }
        return true;
    }
    return false;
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
    return text;
}

Result<BatchSummary> RunAdjustmentBatch(Library& library, const std::filesystem::path& file,
                                        const BatchOptions& options, const BatchReport& report) {
    ProgramValues& values = library.values;
    Result<std::string> text = ReadWholeFile(file);
    if (!text) return Error{text.error()};
    Result<AdjustmentFile> read = ReadAdjustmentFile(text.value());
    if (!read) return Error{file.string() + ": " + read.error()};
    const std::vector<FileLine>& lines = read->lines;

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
    }

    const std::string& data_path = values.Session.SageDataPath;
    if (!IsCompanyFolder(data_path)) return Error{InvalidDataPathMessage(data_path)};
    for (const CheckFinding& finding : CompanyEnvironmentFindings(library, data_path)) {
        if (finding.refuses) return Error{finding.text};
        Tell(report.notice, finding.title + ": " + finding.text);
    }
    Result<BatchJournal> opened = BatchJournal::Open(
        BatchJournal::PathFor(file), CacheTag(data_path), Canonical(data_path), lines);
    if (!opened) return Error{opened.error()};
    BatchJournal& journal = opened.value();

    if (!library.Connect()) {
        const sdo::SdoError& error = library.engine.Workspaces().Add(kWorkspaceName).LastError();
        return Error{std::string(kLoginFailedTitle) + ": " +
                     (error.Text.empty() ? "could not sign in to " + data_path : error.Text)};
    }
    struct Disconnect {
        Library& library;
        ~Disconnect() { library.Disconnect(); }
    } disconnect{library};
    sdo::Workspace& workspace = *values.Session.SdoWorkspace;
    auto record = workspace.CreateObjectAs<sdo::StockRecord>("StockRecord");
    if (!record) return Error{workspace.LastError().Text};

    // Every line is checked before anything is posted.
    std::vector<CheckedLine> checked(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (journal.Reference(i).empty()) {
            checked[i] = Check(lines[i], read->cost_column, *record, values.QtyDecimals,
                               values.UnitDecimals);
        }
    }
    // A line a killed run was posting either reached the company or left no trace.
    std::vector<bool> recovered(lines.size());
    bool journal_changed = journal.pending().has_value();
    if (std::optional<BatchJournal::Pending> pending = journal.pending()) {
        const CheckedLine& line = checked[pending->index];
        if (ReachedCompany(workspace, pending->number, lines[pending->index], line)) {
            journal.ConfirmPending();
            recovered[pending->index] = true;
            // The run may have ended before the prices followed the posting.
            if (!options.dry_run && line.refusal.empty()) {
                (void)UpdateProductPrices(library, line.stock_code, ReadNumber(line.unit_cost),
                                          ReadNumber(line.sale_price.value_or("0")),
                                          line.sale_price.has_value());
            }
        } else {
            journal.DropPending();
        }
    }

    BatchSummary summary;
    summary.dry_run = options.dry_run;
    summary.lines = lines.size();
    std::size_t refusals = 0, to_post = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!journal.Reference(i).empty()) continue;
        ++(checked[i].refusal.empty() ? to_post : refusals);
    }
    bool stopped = options.stop_on_error && refusals > 0;
    // Nothing is posted unless the journal can be written; a run that posts nothing leaves it
    // as it is, or does not make one.
    bool journal_kept = !options.dry_run && (journal_changed || (to_post > 0 && !stopped));
    if (journal_kept) {
        Status saved = journal.Save();
        if (!saved) return Error{"the journal cannot be written: " + saved.error()};
    }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FileLine& line = lines[i];
        const CheckedLine& entry = checked[i];
        if (std::string reference = journal.Reference(i); !reference.empty()) {
            Tell(report.line, LineText(line, "already posted as " + reference +
                                                 (recovered[i] ? " (found in the company after an "
                                                                 "interrupted run)"
                                                               : "")));
            ++summary.already_posted;
        } else if (!entry.refusal.empty()) {
            Tell(report.line, LineText(line, "refused: " + entry.refusal));
            ++summary.refused;
        } else if (stopped) {
            Tell(report.line, LineText(line, "not posted: stopped at a refused line"));
            ++summary.not_posted;
        } else if (options.dry_run) {
            Tell(report.line, LineText(line, "would post " + entry.stock_code + " " +
                                                 entry.quantity + " @ " + entry.unit_cost));
            ++summary.posted;
        } else {
            AdjustmentOptions post;
            post.details = entry.details;
            post.set_sales_price = entry.sale_price.has_value();
            bool journal_failed = false;
            post.reference_taken = [&](const std::string& reference) -> Status {
                journal.SetPending(i, ReferenceNumber(reference));
                Status saved = journal.Save();
                if (saved) return {};
                journal_failed = true;
                return Error{"the journal cannot be written: " + saved.error()};
            };
            AdjustmentPosting posting = PostAdjustmentIn(
                library, entry.stock_code, ReadNumber(entry.quantity), ReadNumber(entry.unit_cost),
                ReadNumber(entry.sale_price.value_or("0")), post);
            if (posting.posted) {
                journal.ConfirmPending();
                Tell(report.line, PostedText(line, posting.reference, entry));
                ++summary.posted;
            } else {
                journal.DropPending();
                std::string why = !posting.reason.empty()    ? posting.reason
                                  : !posting.refusal.empty() ? posting.refusal
                                                             : "the company refused the posting";
                if (!posting.reference.empty()) why += " (" + posting.reference + " used up)";
                Tell(report.line, LineText(line, "refused: " + why));
                ++summary.refused;
                // Without a journal a rerun could post twice: nothing more is posted.
                stopped = options.stop_on_error || journal_failed;
            }
        }
        if (report.progress) report.progress(i + 1, lines.size());
    }
    if (journal_kept) {
        // The last posting is known to the journal as pending until now; a rerun finds it in the
        // company even when this save fails.
        Status saved = journal.Save();
        if (!saved) Tell(report.notice, "the journal cannot be written: " + saved.error());
    }
    return summary;
}

}  // namespace ovrin
