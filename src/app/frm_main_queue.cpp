// Lines taken while the company does not answer: kept in the user's queue on this computer,
// shown in the log as queued, and posted in the order taken once the company answers again.

#include <QMessageBox>
#include <QTimer>
#include <cctype>
#include <ctime>

#include "entry/number_text.h"
#include "frm_main.h"
#include "platform/base/app_paths.h"
#include "platform/base/ascii_case.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "posted_log.h"
#include "posting/adjustment_log.h"
#include "queue/queue_posting.h"
#include "queued_lines_dialog.h"
#include "support/company_connection.h"
#include "support/company_identity.h"
#include "support/library.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
// Title of every message box this file shows, except the prompts of mend and drop, which use
// "Queued Lines".
const QString kQueueTitle = QStringLiteral("Adjustment In");
// How often the window asks again whether the company answers while lines wait.
constexpr int kQueueRetryMs = 30000;

// Count with the right noun: 1 gives "1 line", while 0 and 3 give "0 lines" and "3 lines".
std::string LinesText(int count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// Digits with at most one point, as the quantity box takes them.
bool PlainDecimal(const std::string& text) {
    // Both are counted so that "." alone (no digits) and "1.2.3" (two points) are refused; a sign,
    // space or comma refuses at once, so "-1" and "1,5" fail.
    int points = 0, digits = 0;
    for (char c : text) {
        if (c == '.') {
            ++points;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1;
}

// Turns a queued line into the log's line under the given company name. The description drops a
// leading "code - " from the product text, so code "AB1" with product "AB1 - Widget" gives
// "Widget"; a product without that lead is kept whole. No reference or posting time is set.
LoggedAdjustment LoggedOf(const queue::QueuedLine& line, const std::string& company) {
    LoggedAdjustment logged;
    logged.stock_code = line.stock_code;
    logged.product = line.product;
    const std::string lead = line.stock_code + " - ";
    logged.description = line.product.compare(0, lead.size(), lead) == 0
                             ? line.product.substr(lead.size())
                             : line.product;
    logged.quantity = line.quantity;
    logged.total_cost = line.total_cost;
    logged.unit_cost = line.unit_cost;
    logged.sale_price = line.sale_price;
    logged.user = line.user;
    logged.company = company;
    logged.lot = line.lot;
    logged.expiry = line.expiry;
    return logged;
}
}  // namespace

// Opens the queue once and keeps it in queue_, so later calls return the same one. The data folder
// is made first with its error ignored, so any failure there shows up as Open's error. On failure
// the clerk is told and nullptr is returned, and the next call tries again.
queue::LineQueue* frmMain::Queue() {
    if (queue_) return queue_.get();
    const std::filesystem::path folder = AppPaths::FromEnvironment().data;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Result<queue::LineQueue> opened = queue::LineQueue::Open(folder / "queued-lines.db");
    if (!opened) {
        prompts_.Tell(this, ui::ToQt("The queued lines cannot be kept: " + opened.error()),
                      kQueueTitle, QMessageBox::Critical);
        return nullptr;
    }
    queue_ = std::make_unique<queue::LineQueue>(std::move(opened.value()));
    return queue_.get();
}

// Counts the lines waiting for this session's data path and upper-cased user name; it also gives 0
// when the queue cannot be opened or Waiting fails.
int frmMain::QueuedLines() {
    // With no queue open and no file, nothing can wait, so this gives 0 without calling Queue(),
    // which would make the folder and report an open failure.
    if (!queue_ && !std::filesystem::exists(AppPaths::FromEnvironment().data / "queued-lines.db"))
        return 0;
    queue::LineQueue* lines = Queue();
    if (!lines) return 0;
    const SageSession& session = library_.values.Session;
    return lines->Waiting(session.SageDataPath, AsciiUpper(session.SageUserName)).value_or(0);
}

// Refreshes queued_count_ and the status. The retry timer starts only when lines wait and it is
// not already running, so a new line does not push the next retry back. At zero the timer stops
// and queueing_ is cleared.
void frmMain::ShowQueuedCount() {
    queued_count_ = QueuedLines();
    if (queued_count_ > 0 && !queue_timer_->isActive()) queue_timer_->start(kQueueRetryMs);
    if (queued_count_ == 0) {
        queue_timer_->stop();
        queueing_ = false;
    }
    ShowConnectionStatus(false);
}

// Empty text when nothing waits.
std::string frmMain::QueuedCountText() const {
    return queued_count_ > 0 ? LinesText(queued_count_) + " waiting" : std::string();
}

// Reconciles the log's queued rows with this session's queue. Rows already shown for a queued id
// stay, missing ones are added with their refusal, and queued rows whose ids are not in the list
// are removed.
void frmMain::RestoreQueue() {
    queueing_ = false;
    std::vector<std::int64_t> shown;
    // A queue opened earlier must still be reconciled when nothing waits now; the shown list then
    // stays empty and every queued row goes.
    if (QueuedLines() > 0 || queue_) {
        if (queue::LineQueue* lines = Queue()) {
            const SageSession& session = library_.values.Session;
            auto queued = lines->Lines(session.SageDataPath, AsciiUpper(session.SageUserName));
            if (queued) {
                for (const queue::QueuedLine& line : queued.value()) {
                    shown.push_back(line.id);
                    if (!lviMain->QueuedRow(line.id)) {
                        lviMain->AddQueued(LoggedOf(line, CompanyDisplayName(session.SageDataPath)),
                                           line.id, line.taken_at, line.refusal);
                    }
                }
            }
        }
    }
    // Another company's or user's lines wait for their own session.
    lviMain->KeepQueuedOnly(shown);
    ShowQueuedCount();
}

// Asks whether to keep taking lines while the company does not answer. why is the reason, with its
// first letter raised ("the company ..." becomes "The company ..."). The answer is kept in
// queueing_ as well as returned.
bool frmMain::OfferQueue(const std::string& why) {
    std::string text = why;
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const QString question =
        ui::ToQt(text) +
        QStringLiteral(
            "\n\nKeep receiving? Each line Loaded waits on this computer and is posted, "
            "in the order taken, once the company answers.");
    queueing_ = prompts_.Ask(this, question, kQueueTitle, QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    return queueing_;
}

// Stores one entered line for this session and shows it at the top of the log. The lot and expiry
// come from the picked lot fields, not from entered. Returns false, having told the clerk, when
// the queue cannot be opened or Add fails.
bool frmMain::QueueEnteredLine(const EntryRowPanel::Line& entered, const std::string& product,
                               const std::string& code, const std::string& key, bool sent) {
    queue::LineQueue* lines = Queue();
    if (!lines) return false;
    const SageSession& session = library_.values.Session;
    queue::QueuedLine line;
    line.company = session.SageDataPath;
    line.user = AsciiUpper(session.SageUserName);
    // Without the company, a list from the cache file names the product by its text alone.
    line.stock_code = code.empty() ? StockCodeOf(product) : code;
    line.product = product;
    line.quantity = entered.quantity;
    line.total_cost = entered.total;
    line.unit_cost = entered.unit_cost;
    line.sale_price = entered.sale_price;
    line.lot = picked_lot_;
    line.expiry = picked_expiry_;
    line.posting_key = key;
    line.sent = sent;
    // The row is built from the line as Add returned it, since its id and taken_at come from the
    // queue.
    Result<queue::QueuedLine> kept = lines->Add(line);
    if (!kept) {
        prompts_.Tell(this, ui::ToQt("The line could not be queued: " + kept.error()), kQueueTitle,
                      QMessageBox::Critical);
        return false;
    }
    lviMain->AddQueued(LoggedOf(kept.value(), CompanyDisplayName(session.SageDataPath)), kept->id,
                       kept->taken_at);
    ShowQueuedCount();
    return true;
}

// Posts this session's waiting lines over one connection. quiet hides the messages about a closed
// company and a stopped run; refusals are always told, and the count of posted lines is shown for
// a while.
void frmMain::PostQueue(bool quiet) {
    if (QueuedLines() == 0) {
        ShowQueuedCount();
        return;
    }
    queue::LineQueue* lines = Queue();
    const SageSession& session = library_.values.Session;
    queue::QueueRun run;
    {
        CompanyConnection connection(library_.Company());
        if (!connection) {
            if (!quiet) {
                prompts_.Tell(this, ui::ToQt("The queued lines wait: " + connection.WhyNotOpen()),
                              kQueueTitle, QMessageBox::Warning);
            }
            ShowQueuedCount();
            return;
        }
        run = queue::PostQueuedLines(
            PostingContextOf(library_.values, library_.store), *lines, session.SageDataPath,
            AsciiUpper(session.SageUserName),
            [this](const queue::QueuedLine& line, const AdjustmentPosting& posting) {
                lviMain->MarkPosted(line.id, posting.reference, posting.transaction_id,
                                    LocalDateTime(std::time(nullptr)));
            });
    }
    // Counted again after the run, so posted lines leave the count and the timer stops once none
    // are left.
    ShowQueuedCount();
    if (!run.refused.empty()) {
        std::string text = "The company refused " +
                           LinesText(static_cast<int>(run.refused.size())) +
                           " of the queue. They wait in Queued Lines to be mended or dropped:";
        for (const queue::QueuedLine& line : run.refused) {
            text += "\n" + line.quantity + " of " + line.product + ": " + line.refusal;
            // Refused lines stay queued, and their rows get the reason as a note.
            if (QTreeWidgetItem* row = lviMain->QueuedRow(line.id))
                lviMain->AddNote(row, QStringLiteral("Refused: ") + ui::ToQt(line.refusal));
        }
        prompts_.Tell(this, ui::ToQt(text), kQueueTitle, QMessageBox::Warning);
    }
    if (run.stopped && !quiet) {
        prompts_.Tell(this, ui::ToQt("The queued lines wait: " + run.why), kQueueTitle,
                      QMessageBox::Warning);
    }
    if (run.posted > 0)
        ShowForAWhile(ui::ToQt("Posted " + LinesText(run.posted) + " of the queue"));
}

void frmMain::mnuPostQueued_Click() {
    Busy busy(*this, true);
    PostQueue(false);
}

// Opens the Queued Lines dialog on this session's lines, with mend and drop as its actions; each
// change is saved to the queue and to its log row at once.
void frmMain::mnuQueuedLines_Click() {
    queue::LineQueue* lines = Queue();
    if (!lines) return;
    const SageSession& session = library_.values.Session;
    const std::string user = AsciiUpper(session.SageUserName);
    auto queued = lines->Lines(session.SageDataPath, user);
    if (!queued) {
        prompts_.Tell(this, ui::ToQt("The queued lines cannot be read: " + queued.error()),
                      kQueueTitle, QMessageBox::Critical);
        return;
    }
    const std::string company = CompanyDisplayName(session.SageDataPath);
    const std::vector<queue::QueuedLine> original = queued.value();
    // Checks and saves one edited line. Any refusal is told to the clerk and returned as an Error,
    // leaving the stored line as it was.
    auto mend = [&](const queue::QueuedLine& wanted) -> Result<queue::QueuedLine> {
        auto refuse = [&](const std::string& why) -> Result<queue::QueuedLine> {
            prompts_.Tell(this, ui::ToQt(why), QStringLiteral("Queued Lines"),
                          QMessageBox::Warning);
            return Error{why};
        };
        queue::QueuedLine mended = wanted;
        if (mended.stock_code.empty()) return refuse("No product was given");
        const double quantity = ReadNumber(mended.quantity);
        if (!PlainDecimal(mended.quantity) || quantity <= 0)
            return refuse("The quantity must be above 0");
        // Rewritten with the company's quantity decimals before the comparison below, so the
        // comparison is made in that form.
        mended.quantity = FormatDecimal(quantity, library_.values.Company.QtyDecimals);
        // A total typed for another quantity is no longer the line's: its unit cost stands.
        for (const queue::QueuedLine& before : original) {
            // Matched by id to the line as it was read when the dialog opened, not to its last
            // mend.
            if (before.id == mended.id && before.quantity != mended.quantity)
                mended.total_cost.clear();
        }
        // A FindCode result above 0 is a known product, and its stored code and product text
        // replace what was typed.
        const int product = products_.FindCode(mended.stock_code);
        if (product > 0) {
            mended.stock_code =
                std::string(products_.StockCode(product).value_or(mended.stock_code));
            mended.product = std::string(products_.Product(product));
        } else if (!SameIgnoringCase(mended.stock_code, wanted.stock_code) ||
                   mended.product.empty()) {
            mended.product = mended.stock_code;
        }
        // Only after a successful Mend is the refusal cleared and the row moved: the old row is
        // removed and the line is added again at the top of the log.
        if (Status saved = lines->Mend(mended); !saved) return refuse(saved.error());
        mended.refusal.clear();
        lviMain->RemoveQueued(mended.id);
        lviMain->AddQueued(LoggedOf(mended, company), mended.id, mended.taken_at);
        return mended;
    };
    // Drops one line after a Yes. It returns false, leaving the row in place, when the clerk says
    // No or Remove fails.
    auto drop = [&](const queue::QueuedLine& line) {
        const QString question =
            ui::ToQt("Drop the queued line " + line.quantity + " of " + line.product +
                     "?\n\nIt is not posted, and it leaves this computer.");
        if (prompts_.Ask(this, question, QStringLiteral("Queued Lines"), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return false;
        }
        if (Status removed = lines->Remove(line.id); !removed) {
            prompts_.Tell(this, ui::ToQt(removed.error()), QStringLiteral("Queued Lines"),
                          QMessageBox::Critical);
            return false;
        }
        lviMain->RemoveQueued(line.id);
        return true;
    };
    frmQueuedLines dialog(std::move(queued.value()), mend, drop, this);
    prompts_.Run(dialog);
    ShowQueuedCount();
    // A mended line is tried at once and quietly, so a closed company gives no second message.
    if (dialog.Mended()) {
        Busy busy(*this, true);
        PostQueue(true);
    }
}

// Asked before quitting. Returns true, letting the program quit, when nothing waits or the clerk
// says Yes.
bool frmMain::QuitWithQueuedLines() {
    const int waiting = QueuedLines();
    if (waiting == 0) return true;
    const QString question = ui::ToQt(
        LinesText(waiting) + (waiting == 1 ? " waits" : " wait") +
        " to be posted to the company. Quit all the same?\n\nThey stay on this computer and are "
        "posted once the program reaches the company again.");
    return prompts_.Ask(this, question, kQueueTitle, QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace ovrin
