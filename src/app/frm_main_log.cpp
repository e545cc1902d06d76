// The log of posted adjustments beyond the list itself: today's lines from the company, the
// one-step reversal of a line, and the log saved as CSV or printed.

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <ctime>

#include "app/core/status_texts.h"
#include "frm_main.h"
#include "platform/base/ascii_case.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "posted_log.h"
#include "posting/adjustment_log.h"
#include "posting/adjustment_reversal.h"
#include "product_search.h"
#include "program_info.h"
#include "support/company_connection.h"
#include "support/company_identity.h"
#include "support/library.h"

namespace ovrin {

namespace {
// Shared by the line menu's action and every prompt of the reversal.
const QString kReverseTitle = QStringLiteral("Reverse Adjustment");
}  // namespace

// Builds one log row from the entry row's own texts and the posting's reference and transaction
// id, stamps it with the local time now, and adds it to the list.
void frmMain::LogPosted(const std::string& quantity, const std::string& product,
                        const std::string& total, const std::string& unit_cost,
                        const std::string& sale_price, const std::string& stock_code,
                        const std::string& reference, std::int64_t transaction_id,
                        const std::string& lot, const std::string& expiry) {
    LoggedAdjustment line;
    line.transaction_id = transaction_id;
    line.posted_at = LocalDateTime(std::time(nullptr));
    line.reference = reference;
    line.stock_code = stock_code;
    line.product = product;
    // The list's text is the code, " - " and the description.
    std::string lead = stock_code + " - ";
    // The description drops the leading code and " - " when they are there. For example, code
    // "AB1" and product "AB1 - Widget" give "Widget"; a product text not starting with "AB1 - " is
    // kept whole.
    line.description =
        product.compare(0, lead.size(), lead) == 0 ? product.substr(lead.size()) : product;
    line.quantity = quantity;
    line.total_cost = total;
    line.unit_cost = unit_cost;
    line.sale_price = sale_price;
    // The user is shown upper-cased, as in the reversal mark and the printed header.
    line.user = AsciiUpper(library_.values.Session.SageUserName);
    line.company = CompanyDisplayName(library_.values.Session.SageDataPath);
    line.lot = lot;
    line.expiry = expiry;
    lviMain->AddLine(line);
}

// Fills the log with the company's adjustments of today, only when the setting asks for it. The
// list is replaced, not added to.
void frmMain::FillTodaysLog() {
    ProgramValues& values = library_.values;
    if (!values.Settings.ShowTodaysAdjustments()) return;
    // Starts as an error so the variable exists before the block. It is only read after the
    // assignment, because a failed connection returns first.
    Result<std::vector<LoggedAdjustment>> lines = Error{""};
    {
        // The block closes the connection before the status is refreshed and any message is shown.
        CompanyConnection connection(library_.Company());
        if (!connection) return;  // the status bar already tells the connection failed
        lines = TodaysAdjustments(PostingContextOf(library_.values, library_.store),
                                  values.Session.SageUserName,
                                  CompanyDisplayName(library_.values.Session.SageDataPath));
    }
    ShowConnectionStatus(false);
    if (!lines) {
        prompts_.Tell(
            this,
            QStringLiteral("Today's adjustments could not be read: ") + ui::ToQt(lines.error()),
            ui::ToQt(kProgramTitle), QMessageBox::Warning);
        return;
    }
    // Replaces whatever rows the list held with the company's lines.
    lviMain->SetLines(lines.value());
}

// The right-click menu of a log row: a reversal item, then the window's own commands. The search
// list is closed and emptied first, so it does not sit over the menu.
void frmMain::OpenLineMenu(QTreeWidgetItem* row, const QPoint& at) {
    search_->CloseList();
    search_->Clear();
    LoggedAdjustment line = lviMain->LineOf(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuLine"));
    QAction* reverse = menu.addAction(kReverseTitle);
    reverse->setObjectName(QStringLiteral("mnuReverse"));
    reverse->setShortcut(QKeySequence(Qt::Key_Delete));  // as on a selected line
    reverse->setShortcutVisibleInContextMenu(true);
    // The same three tests ReverseLine makes itself, where it also says which one failed.
    reverse->setEnabled(IsAdjustmentReference(line.reference) && line.transaction_id != 0 &&
                        !line.reversed);
    // Only the row is captured; ReverseLine reads its line again when the action fires.
    connect(reverse, &QAction::triggered, this, [this, row] { ReverseLine(row); });
    menu.addSeparator();
    menu.addActions(mnuMenu->actions());  // the window's commands stay one click away
    prompts_.Run(menu, at);
    FocusSearchAfterCommand();
}

void frmMain::ReverseLine(QTreeWidgetItem* row) {
    // A null row, or a window already busy, returns without a message.
    if (!row || busy_) return;
    const LoggedAdjustment line = lviMain->LineOf(row);
    const QString reference = ui::ToQt(line.reference);
    // The reference test and a non-zero transaction id mark a line this program posted; lines
    // without them cannot be reversed.
    if (!IsAdjustmentReference(line.reference) || line.transaction_id == 0) {
        prompts_.Tell(this,
                      QStringLiteral("Only adjustments posted by this program can be reversed."),
                      kReverseTitle, QMessageBox::Information);
        return;
    }
    if (line.reversed) {
        prompts_.Tell(this, reference + QStringLiteral(" is already reversed."), kReverseTitle,
                      QMessageBox::Information);
        return;
    }
    // %1 is used twice: the line reversed and the reference the adjustment out is posted with.
    const QString question =
        QStringLiteral(
            "Reverse the adjustment in %1: %2 of %3?\n\nAn adjustment out of the same "
            "quantity and unit cost will be posted with the reference %1.")
            .arg(reference, ui::ToQt(line.quantity), ui::ToQt(line.product));
    if (prompts_.Ask(this, question, kReverseTitle, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        // A No puts the focus back in the search box without touching the company.
        FocusSearchAfterCommand();
        return;
    }

    // Starts not posted and not already reversed; only ReverseAdjustment or the missing connection
    // sets it.
    AdjustmentReversal outcome;
    {
        // The busy scope ends before the row is marked or a dialog shown, with the status text
        // back to the product count.
        Busy busy(*this, true);
        StatusBar->SetText(2, QStringLiteral("Reversing Adjustment"));
        // Paints the status and the wait cursor before the company holds the event loop.
        QCoreApplication::processEvents();
        if (CompanyConnection connection(library_.Company()); connection) {
            ShowConnectionStatus(false);
            outcome = ReverseAdjustment(PostingContextOf(library_.values, library_.store),
                                        {line.transaction_id, line.stock_code, line.quantity});
        } else {
            // Gives the error dialog below a reason when no connection opened.
            outcome.reason = "The company could not be opened";
        }
        ShowConnectionStatus(false);
        StatusBar->SetText(2, ui::ToQt(ProductCountMessage(product_count_)));
    }

    // A posted reversal is marked with the time now and this user.
    if (outcome.posted) {
        lviMain->MarkReversed(row, LocalDateTime(std::time(nullptr)),
                              AsciiUpper(library_.values.Session.SageUserName));
    } else if (outcome.already_reversed) {
        // An already reversed line still reaches the error dialog below, because posted stays
        // false.
        lviMain->MarkReversed(row);  // by someone else, at a time this window does not know
    }
    // Each price the reversal put back or left becomes a note on the row.
    if (outcome.posted) {
        // The struck-through row says it; the status bar and the row's tool tip tell the rest.
        for (const std::string& price : outcome.prices.put_back)
            lviMain->AddNote(row, QStringLiteral("Put back: ") + ui::ToQt(price));
        for (const std::string& price : outcome.prices.left)
            lviMain->AddNote(row, QStringLiteral("Left as it is: ") + ui::ToQt(price));
        ShowForAWhile(ui::ToQt(
            ReversedMessage(line.reference, outcome.prices.put_back, outcome.prices.left)));
    } else {
        // Shown for every outcome that posted nothing, with whatever reason the outcome carries.
        prompts_.Tell(this,
                      QStringLiteral("ERROR - %1 was not reversed\n\n%2")
                          .arg(reference, ui::ToQt(outcome.reason)),
                      QStringLiteral("Reverse Adjustment Error"), QMessageBox::Critical);
    }
    FocusSearchAfterCommand();
}

// Saves the list's rows as CSV to a file the user names. The overwrite question is asked by this
// code, not by the dialog.
void frmMain::mnuSaveLog_Click() {
    QFileDialog dialog(this, QStringLiteral("Save Log As"));
    dialog.setObjectName(QStringLiteral("dlgSaveLog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The question about replacing a file goes through the prompts like every other.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    ui::ShowFilesByNameOnly(dialog);
    dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The suggested name carries today's date as yyyy-MM-dd.
    dialog.selectFile(
        QStringLiteral("Adjustments In %1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
    // Cancelling, or accepting with no file selected, writes nothing.
    if (prompts_.Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    // Asked only when the file is already there; any answer but Yes returns before writing.
    if (QFile::exists(path) &&
        prompts_.Ask(this, path + QStringLiteral(" already exists.\nDo you want to replace it?"),
                     QStringLiteral("Save Log As"), QMessageBox::Warning,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // encodeName gives the path in the local file-system encoding that the std::string writer
    // takes.
    Status saved = SaveAdjustmentLog(QFile::encodeName(path).toStdString(), lviMain->Lines());
    if (!saved) {
        prompts_.Tell(this,
                      QStringLiteral("The log could not be saved: ") + ui::ToQt(saved.error()),
                      QStringLiteral("Save Log As"), QMessageBox::Critical);
    }
}

// Prints the log on the printer chosen in the dialog; a cancelled dialog prints nothing.
void frmMain::mnuPrintLog_Click() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Adjustments In"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintLog"));
    if (prompts_.Run(dialog) != QDialog::Accepted) return;
    PrintLog(printer);
}

// Builds the log as one HTML table and lets a QTextDocument lay it out and print it over as many
// pages as it needs.
void frmMain::PrintLog(QPrinter& printer) {
    // A cell of HTML-escaped text, struck through when its line is reversed; the tag is td for
    // data and th for headings.
    auto cell = [](const std::string& text, bool reversed, const char* tag = "td") {
        QString escaped = ui::ToQt(text).toHtmlEscaped();
        if (reversed) escaped = QStringLiteral("<s>") + escaped + QStringLiteral("</s>");
        return QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(tag), escaped);
    };
    QString html = QStringLiteral("<h3>Adjustments In</h3><p>");
    html += QStringLiteral("Company: ") +
            ui::ToQt(CompanyDisplayName(library_.values.Session.SageDataPath)).toHtmlEscaped();
    html += QStringLiteral("<br>User: ") +
            ui::ToQt(AsciiUpper(library_.values.Session.SageUserName)).toHtmlEscaped();
    html += QStringLiteral("<br>Date: ") + QDate::currentDate().toString(Qt::ISODate);
    html += QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    // Eight headings, the last left empty above the column that marks reversed lines.
    for (const char* heading :
         {"Date and time", "Reference", "Qty", "Product", "Total CP", "Unit CP", "Unit SP", ""})
        html += cell(heading, false, "th");
    html += QStringLiteral("</tr>");
    // The seven text cells of a reversed line are struck through.
    for (const LoggedAdjustment& line : lviMain->Lines()) {
        html += QStringLiteral("<tr>");
        for (const std::string* text :
             {&line.posted_at, &line.reference, &line.quantity, &line.product, &line.total_cost,
              &line.unit_cost, &line.sale_price})
            html += cell(*text, line.reversed);
        // The mark cell itself is never struck through; it is empty for a line not reversed.
        html += cell(line.reversed ? "Reversed" : "", false);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

}  // namespace ovrin
