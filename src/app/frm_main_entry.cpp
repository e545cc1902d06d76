// The Load button: the entry row posted as one adjustment in, then logged and emptied.

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>

#include "app/core/status_texts.h"
#include "entry/number_text.h"
#include "entry_row_panel.h"
#include "frm_main.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "posted_log.h"
#include "posting/adjustment_in.h"
#include "posting/price_lookup.h"
#include "posting/price_rule.h"
#include "product_search.h"
#include "queue/line_queue.h"
#include "support/library.h"

namespace ovrin {

bool frmMain::SalePriceAccepted() {
    const std::string& rule_text = library_.values.Company.PriceRule;
    if (rule_text.empty()) return true;
    Result<PriceRule> rule = ParsePriceRule(rule_text);
    const EntryRowPanel::Line line = entry_->CurrentLine();
    if (!rule || !UnderLowestMargin(rule.value(), line.sale_price, line.unit_cost)) return true;
    const std::string lowest =
        LowestSalePrice(rule.value(), line.unit_cost, library_.values.Company.UnitDecimals);
    const QString question =
        QStringLiteral(
            "The sales price %1 is under the lowest margin of the price rule: at a unit cost of "
            "%2 the sales price is at least %3.\n\nLoad the line at %1 all the same?")
            .arg(ui::ToQt(line.sale_price), ui::ToQt(line.unit_cost), ui::ToQt(lowest));
    return prompts_.Ask(this, question, QStringLiteral("Adjustment In"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void frmMain::cmdLoad_Click() {
    bool keep_line = false;
    if (delivery_) {
        // While a delivery is counted, Load counts the line into it; the delivery posts it later.
        keep_line = CountEnteredLine();
    } else if (!SalePriceAccepted()) {
        entry_->FocusSalePrice();
        return;
    } else {
        Busy busy(*this, true);
        StatusBar->SetText(2, QStringLiteral("Adjusting Products In"));
        // Paints the status and the wait cursor before the company holds the event loop.
        QCoreApplication::processEvents();
        keep_line = PostEnteredLine();
    }
    if (keep_line) {
        entry_->FocusQuantity();
        return;
    }
    search_->Clear();
    picked_stock_code_.clear();
    picked_lot_.clear();
    picked_expiry_.clear();
    entry_->Reset();
    search_->FocusSearch();
}

bool frmMain::PostEnteredLine() {
    auto failed = [this](const std::string& reason) {
        QString text = QStringLiteral("ERROR - Adjustment In Failed");
        if (!reason.empty()) text += QStringLiteral("\n\n") + ui::ToQt(reason);
        prompts_.Tell(this, text, QStringLiteral("Adjustment In Error"), QMessageBox::Critical);
    };
    const EntryRowPanel::Line line = entry_->CurrentLine();
    bool keep_line = false;
    QString result;
    const std::string product = search_->PickedText();
    // Every line carries its own key, so one whose answer is lost is posted once when it is sent
    // again from the queue.
    const std::string key = queue::NewLineKey();
    auto finish = [this](bool keep) {
        ShowConnectionStatus(false);
        StatusBar->SetText(2, ui::ToQt(ProductCountMessage(product_count_)));
        return keep;
    };
    auto queued = [&](const std::string& code, bool sent) {
        const bool kept = QueueEnteredLine(line, product, code, key, sent);
        finish(!kept);
        if (kept) ShowForAWhile(QStringLiteral("Line queued: ") + ui::ToQt(QueuedCountText()));
        return !kept;
    };
    // Lines waiting go first, in the order taken; this one joins them while the company is away.
    // Once the clerk has chosen to keep receiving, a Load does not wait on the company: the
    // queue's timer and Post Queued Lines ask it.
    if (queueing_) return queued(picked_stock_code_, false);
    if (queued_count_ > 0) {
        PostQueue(true);
        if (queued_count_ > 0) {
            queueing_ = true;
            return queued(picked_stock_code_, false);
        }
    }
    if (CompanyConnection connection(library_.Company()); connection) {
        ShowConnectionStatus(false);
        // The code comes with the pick; a list from the cache file names the product by its
        // text alone, and the company tells which code that text stands for.
        std::string code = picked_stock_code_;
        std::string reason;
        if (code.empty()) {
            Result<std::string> resolved = StockCodeOfEntry(connection, product);
            if (resolved) {
                code = std::move(resolved.value());
            } else {
                reason = resolved.error();
            }
        }
        AdjustmentPosting posting;
        if (!code.empty()) {
            AdjustmentOptions options;
            if (!line.total.empty()) options.total_cost = ReadNumber(line.total);
            options.lot = picked_lot_;
            options.expiry = picked_expiry_;
            options.posting_key = key;
            posting = PostAdjustmentIn(PostingContextOf(library_.values, library_.store), code,
                                       ReadNumber(line.quantity), ReadNumber(line.unit_cost),
                                       ReadNumber(line.sale_price), options);
        }
        if (posting) {
            LogPosted(line.quantity, product, line.total, line.unit_cost, line.sale_price, code,
                      posting.reference, posting.transaction_id, picked_lot_, picked_expiry_);
            // What the line did, said without a dialog: the reference and the stock it left.
            std::string in_stock =
                posting.in_stock_after
                    ? FormatDecimal(*posting.in_stock_after, library_.values.Company.QtyDecimals)
                    : std::string();
            if (!in_stock.empty())
                lviMain->AddNote(lviMain->topLevelItem(0),
                                 ui::ToQt(in_stock) + QStringLiteral(" in stock after it"));
            result = ui::ToQt(PostedMessage(posting.reference, code, in_stock));
        } else if (posting.unreachable) {
            // Whether the line arrived is not known: queued under the key it was sent with, it is
            // asked for by that key before it goes again. Otherwise it stays on screen, to be
            // checked and sent again once the company answers.
            const std::string why = CompanyUnreachableText(posting.refusal);
            connection.Close();
            if (OfferQueue(why)) return queued(code, true);
            keep_line = true;
            std::string text = why;
            text[0] = 'T';
            failed(text);
        } else {
            failed(reason);
        }
    } else if (connection.Failure().code == sdo::kCompanyUnreachable &&
               !library_.values.Session.SageUserName.empty()) {
        const std::string why = connection.WhyNotOpen();
        connection.Close();
        if (OfferQueue(why)) return queued(picked_stock_code_, false);
        failed(why);
    } else {
        failed(connection.WhyNotOpen());
    }
    finish(keep_line);
    if (!result.isEmpty()) ShowForAWhile(result);
    return keep_line;
}

}  // namespace ovrin
