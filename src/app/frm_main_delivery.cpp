// Receive Delivery: a supplier's note opened against the company, counted line by line as the
// boxes are scanned, and posted once.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "app/core/status_texts.h"
#include "delivery/delivery_count.h"
#include "delivery/delivery_match.h"
#include "delivery/delivery_note.h"
#include "delivery/delivery_posting.h"
#include "delivery/delivery_view.h"
#include "delivery_panel.h"
#include "entry/number_text.h"
#include "entry_row_panel.h"
#include "frm_main.h"
#include "platform/base/app_paths.h"
#include "platform/base/input_file.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/company_file.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "posted_log.h"
#include "posting/adjustment_in.h"
#include "posting/price_lookup.h"
#include "product_search.h"
#include "support/library.h"

namespace ovrin {

namespace {
// The receive title heads the messages of opening, receiving, counting and dropping a count; the
// post title heads those of posting and of saving or printing the differences.
const QString kReceiveTitle = QStringLiteral("Receive Delivery");
const QString kPostTitle = QStringLiteral("Post Delivery");
// Whether new deliveries are counted blind, as chosen last.
constexpr const char* kBlindKey = "DeliveryBlind";

// Names a note in messages by its number and supplier, e.g. number "N1" from supplier "S" gives
// "delivery note N1 from S".
std::string NoteName(const delivery::DeliveryCount::Header& header) {
    return "delivery note " + header.number + " from " + header.supplier;
}
}  // namespace

// Opens the count file once and keeps it in deliveries_; later calls reuse it. On failure
// deliveries_ stays empty, so the next call tries again and tells again. While delivery_ is set
// this has already succeeded, which is why the count methods below use deliveries_ without
// checking it.
delivery::DeliveryCount* frmMain::Deliveries() {
    if (deliveries_) return deliveries_.get();
    // The folder's own error is not checked; only the result of Open decides whether the count can
    // be kept.
    const std::filesystem::path folder = AppPaths::FromEnvironment().data;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Result<delivery::DeliveryCount> opened =
        delivery::DeliveryCount::Open(folder / "delivery-count.db");
    if (!opened) {
        prompts_.Tell(this,
                      ui::ToQt("The delivery being counted cannot be kept: " + opened.error()),
                      kReceiveTitle, QMessageBox::Critical);
        return nullptr;
    }
    deliveries_ = std::make_unique<delivery::DeliveryCount>(std::move(opened.value()));
    return deliveries_.get();
}

// delivery_ is cleared first so that an unopenable file, a read error or another company's count
// all leave no delivery open. ShowDelivery runs in every case, so the menu and the panel always
// match the outcome.
void frmMain::RestoreDelivery() {
    delivery_.reset();
    if (delivery::DeliveryCount* count = Deliveries()) {
        // An error from Current is treated the same as no count at all.
        Result<std::optional<delivery::DeliveryCount::Header>> current = count->Current();
        // A count of another company's delivery waits for that company to be opened.
        if (current && current.value() &&
            current.value()->company == library_.values.Session.SageDataPath) {
            delivery_ = current.value();
        }
    }
    ShowDelivery();
}

// Returns the file's current count only when none is open here and its company differs from the
// open data path. It reads deliveries_ directly rather than through Deliveries, so it never opens
// the file or shows an error of its own.
std::optional<delivery::DeliveryCount::Header> frmMain::CountOfAnotherCompany() {
    if (delivery_ || !deliveries_) return std::nullopt;
    Result<std::optional<delivery::DeliveryCount::Header>> current = deliveries_->Current();
    if (!current || !current.value() ||
        current.value()->company == library_.values.Session.SageDataPath) {
        return std::nullopt;
    }
    return current.value();
}

// Menu states: with a count open, Receive is off and Post and Drop are on. With another company's
// count, only Drop is on. With neither, only Receive is on. The Blind check shows the open count's
// own flag, otherwise the saved choice.
void frmMain::ShowDelivery() {
    const bool open = delivery_.has_value();
    const bool elsewhere = CountOfAnotherCompany().has_value();
    mnuReceiveDelivery->setEnabled(!open && !elsewhere);
    mnuPostDelivery->setEnabled(open);
    mnuDropDelivery->setEnabled(open || elsewhere);
    mnuCountBlind->setChecked(open ? delivery_->blind : library_.Program().Text(kBlindKey) == "Y");
    if (open && deliveries_) {
        // If the lines cannot be read, the panel keeps what it last showed.
        Result<std::vector<delivery::DeliveryCount::Line>> lines = deliveries_->Lines();
        if (lines) {
            lviDelivery->Show(delivery::ViewOf(lines.value(), library_.values.Company.QtyDecimals),
                              delivery_->blind);
        }
    }
    // ApplyLayout follows the visibility change so that the layout makes room for the panel or
    // takes it back.
    lviDelivery->setVisible(open);
    ApplyLayout();
}

// Steps: pick a file, read and parse the note, refuse a note already booked, match its lines
// against the company, then start the count. Each failure is told and leaves no delivery open.
void frmMain::mnuReceiveDelivery_Click() {
    QFileDialog dialog(this, kReceiveTitle);
    dialog.setObjectName(QStringLiteral("dlgReceiveDelivery"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ui::ShowFilesByNameOnly(dialog);
    dialog.setNameFilters(
        {QStringLiteral("Delivery notes (*.xml *.csv)"), QStringLiteral("All files (*)")});
    // A cancelled dialog returns without a message.
    if (prompts_.Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    auto refuse = [&](const std::string& why) {
        prompts_.Tell(this, ui::ToQt(why), kReceiveTitle, QMessageBox::Critical);
    };
    Result<std::string> text = ReadInputFile(path, delivery::kDeliveryNoteLimit);
    if (!text) return refuse(text.error());
    Result<delivery::DeliveryNote> note = delivery::ReadDeliveryNote(text.value());
    if (!note) return refuse(path + ": " + note.error());
    // Both fields are needed because the check for an earlier posting and the posting itself key
    // on supplier and number.
    if (note->number.empty() || note->supplier.empty()) {
        return refuse(path + ": the note gives no " +
                      (note->number.empty() ? "number (DELIVERY_NOTE)" : "supplier (SUPPLIER)") +
                      ", by which it is posted once");
    }
    delivery::DeliveryCount* count = Deliveries();
    if (!count) return;
    // Starts as an error; every path through the block below either returns or assigns it from
    // MatchNote.
    Result<std::vector<delivery::MatchedLine>> matched = Error{""};
    {
        // Busy and the connection end at the closing brace, so the connection is released before
        // Start writes the count.
        Busy busy(*this, true);
        CompanyConnection connection(library_.Company());
        if (!connection) return refuse(connection.WhyNotOpen());
        // A note booked before is refused now, not after it is counted.
        Result<std::optional<delivery::EarlierPosting>> earlier =
            delivery::EarlierPostingOf(connection.workspace(), note->supplier, note->number);
        if (!earlier) return refuse(CompanyUnreachableText(earlier.error()));
        if (earlier.value()) {
            return refuse(
                delivery::AlreadyPostedText(note->supplier, note->number, *earlier.value()));
        }
        // note->lines is moved into MatchNote here, and only the header fields of note are read
        // afterwards. products_ is passed so that note lines can be matched against the loaded
        // catalogue.
        PostingContext context = PostingContextOf(library_.values, library_.store);
        matched = delivery::MatchNote(connection.workspace(), std::move(note->lines),
                                      context.qty_decimals, context.unit_decimals, &products_);
    }
    if (!matched) return refuse(CompanyUnreachableText(matched.error()));
    // The count belongs to the open data path, and its blind flag comes from the saved choice, "Y"
    // meaning blind.
    delivery::DeliveryCount::Header header{library_.values.Session.SageDataPath, note->number,
                                           note->supplier,
                                           library_.Program().Text(kBlindKey) == "Y"};
    // delivery_ is set only once Start has kept the count, so a failed start leaves nothing open
    // on screen.
    if (Status started = count->Start(header, matched.value()); !started)
        return refuse(started.error());
    delivery_ = header;
    ShowDelivery();
    ShowForAWhile(ui::ToQt("Counting " + NoteName(header) + ": scan each box and Load it"));
}

// Requires delivery_ to be set, because it is dereferenced unchecked. The true result keeps the
// row on screen for another try, and false lets it be cleared.
bool frmMain::CountEnteredLine() {
    if (delivery_->company != library_.values.Session.SageDataPath) {
        prompts_.Tell(this, ui::ToQt(NoteName(*delivery_) + " is another company's"), kReceiveTitle,
                      QMessageBox::Critical);
        return true;
    }
    const EntryRowPanel::Line line = entry_->CurrentLine();
    std::string code = picked_stock_code_;
    const std::string product = search_->PickedText();
    // No code was known from the pick, so the company is asked for the code of the picked entry.
    // Failing that, the line stays.
    if (code.empty()) {
        CompanyConnection connection(library_.Company());
        Result<std::string> resolved =
            connection ? StockCodeOfEntry(connection, product) : Error{connection.WhyNotOpen()};
        if (!resolved) {
            prompts_.Tell(this, ui::ToQt(resolved.error()), kReceiveTitle, QMessageBox::Critical);
            return true;
        }
        code = resolved.value();
    }
    // The description is the text after the first " - ", e.g. "AB1 - Widget" gives "Widget"; with
    // no dash it is "".
    const std::size_t dash = product.find(" - ");
    const std::string description = dash == std::string::npos ? "" : product.substr(dash + 3);
    // The last argument tells Count whether the row's total field holds anything.
    Result<delivery::DeliveryCount::Line> counted = deliveries_->Count(
        code, description, line.quantity, picked_lot_, picked_expiry_, line.unit_cost,
        library_.values.Company.QtyDecimals, !IsBlank(line.total));
    if (!counted) {
        // Not kept: the line stays on screen, to be counted again.
        prompts_.Tell(this, ui::ToQt("The count could not be kept: " + counted.error()),
                      kReceiveTitle, QMessageBox::Critical);
        return true;
    }
    // Refreshes the panel before the message, so the new count is visible at once.
    ShowDelivery();
    const std::string total =
        FormatDecimal(ReadNumber(counted->counted), library_.values.Company.QtyDecimals);
    // E.g. quantity "2" of AB1 with 5 counted so far and 10 expected, at 0 decimals: "Counted 2 of
    // AB1: 5 of 10". A blind count leaves out " of 10", and a product missing from the note adds
    // ", not on the note".
    std::string said = "Counted " + line.quantity + " of " + code + ": " + total;
    if (!delivery_->blind && !counted->expected.empty())
        said += " of " +
                FormatDecimal(ReadNumber(counted->expected), library_.values.Company.QtyDecimals);
    if (counted->expected.empty()) said += ", not on the note";
    ShowForAWhile(ui::ToQt(said));
    return false;
}

// Returns silently when nothing is open or the count is another company's.
void frmMain::mnuPostDelivery_Click() {
    if (!delivery_ || !deliveries_) return;
    if (delivery_->company != library_.values.Session.SageDataPath) return;
    Result<std::vector<delivery::DeliveryCount::Line>> lines = deliveries_->Lines();
    if (!lines) {
        prompts_.Tell(this, ui::ToQt(lines.error()), kPostTitle, QMessageBox::Critical);
        return;
    }
    // An empty result means no line has been counted, and nothing is posted.
    const std::vector<delivery::DeliveredLine> posted_lines = delivery::LinesToPost(lines.value());
    if (posted_lines.empty()) {
        prompts_.Tell(this, QStringLiteral("Nothing of the delivery has been counted yet."),
                      kPostTitle, QMessageBox::Information);
        return;
    }
    // Counting ends here: what differs from the note is named once, blind or not.
    const std::vector<std::string> differences =
        delivery::Differences(delivery::ViewOf(lines.value(), library_.values.Company.QtyDecimals));
    if (!differences.empty()) {
        std::string question = "Post " + NoteName(*delivery_) + " with these differences?\n";
        for (const std::string& difference : differences)
            question += "\n" + difference;
        if (prompts_.Ask(this, ui::ToQt(question), kPostTitle, QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
    }
    delivery::DeliveryPosting posting;
    {
        // processEvents lets the status text paint before the posting blocks the window's thread.
        Busy busy(*this, true);
        StatusBar->SetText(2, QStringLiteral("Posting Delivery"));
        QCoreApplication::processEvents();
        CompanyConnection connection(library_.Company());
        if (connection) {
            posting = delivery::PostDelivery(PostingContextOf(library_.values, library_.store),
                                             delivery_->supplier, delivery_->number, posted_lines);
        } else {
            posting.why = connection.WhyNotOpen();
        }
    }
    // The product count returns to panel 2 whether or not the posting succeeded.
    StatusBar->SetText(2, ui::ToQt(ProductCountMessage(product_count_)));
    if (!posting) {
        // The count stays: to be posted again, or dropped. A posting whose answer was lost may
        // have arrived; posting again is safe, as a note that arrived is refused by its key.
        const std::string said =
            posting.unknown
                ? "ERROR - whether " + NoteName(*delivery_) +
                      " was posted is not known: the company did not answer\n\n" + posting.why +
                      "\n\nPost Delivery again: a note that arrived is refused, saying so."
                : "ERROR - " + NoteName(*delivery_) + " was not posted\n\n" + posting.why;
        prompts_.Tell(this, ui::ToQt(said), kPostTitle, QMessageBox::Critical);
        return;
    }
    // posting.references runs parallel to posted_lines: the i-th reference belongs to the i-th
    // line. These lines carry no sale price and a transaction id of 0.
    for (std::size_t i = 0; i < posted_lines.size(); ++i) {
        const delivery::DeliveredLine& line = posted_lines[i];
        const int places = library_.values.Company.UnitDecimals;
        LogPosted(FormatDecimal(ReadNumber(line.quantity), library_.values.Company.QtyDecimals),
                  line.stock_code + " - " + line.description,
                  FormatProduct(line.quantity, line.unit_cost, places), line.unit_cost, "",
                  line.stock_code, posting.references[i], 0, line.lot, line.expiry);
    }
    // The count ends with the posting, before anything waits on the clerk: a window killed at
    // the questions below finds no open delivery that is already booked.
    const delivery::DeliveryCount::Header note = *delivery_;
    // E.g. three lines booked as R1, R2 and R3 give "delivery note N1 from S posted: 3 lines, R1
    // to R3".
    const std::string posted =
        NoteName(note) + " posted: " + std::to_string(posting.references.size()) + " lines, " +
        posting.references.front() + " to " + posting.references.back();
    // delivery_ is reset even when Close fails, so the window no longer treats the booked note as
    // open.
    Status closed = deliveries_->Close();
    delivery_.reset();
    ShowDelivery();
    if (!closed) {
        prompts_.Tell(this,
                      ui::ToQt(NoteName(note) + " is posted, but its count could not be closed: " +
                               closed.error() + "\n\nDrop the count; posting it again is refused."),
                      kPostTitle, QMessageBox::Warning);
    }
    // The differences are taken from the lines read before posting, since the count is already
    // closed. Saving is offered first, then printing.
    SaveDifferences(note, lines.value());
    PrintDifferences(note, lines.value());
    ShowForAWhile(ui::ToQt(posted));
}

// Cancelling the dialog saves nothing. The file is written in one go with the shared file mode.
void frmMain::SaveDifferences(const delivery::DeliveryCount::Header& note,
                              const std::vector<delivery::DeliveryCount::Line>& lines) {
    QFileDialog dialog(this, QStringLiteral("Save Delivery Differences"));
    dialog.setObjectName(QStringLiteral("dlgSaveDifferences"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ui::ShowFilesByNameOnly(dialog);
    dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The note's number, written by the supplier, names a file here and never a folder.
    std::string number = note.number;
    for (char& c : number)
        if (c == '/' || c == '\\') c = '-';
    dialog.selectFile(ui::ToQt("Delivery " + number + " differences.csv"));
    if (prompts_.Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    Status saved = WriteWholeFile(
        path, delivery::DifferencesCsv(note, lines, library_.values.Company.QtyDecimals),
        sdo::kSharedFileMode);
    if (!saved) {
        prompts_.Tell(this, ui::ToQt("The differences could not be saved: " + saved.error()),
                      kPostTitle, QMessageBox::Critical);
    }
}

void frmMain::PrintDifferences(const delivery::DeliveryCount::Header& note,
                               const std::vector<delivery::DeliveryCount::Line>& lines) {
    // The user is asked first, then the print dialog opens; either can end it without printing.
    if (prompts_.Ask(this, ui::ToQt("Print the differences of " + NoteName(note) + "?"), kPostTitle,
                     QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ui::ToQt("Delivery " + note.number));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintDifferences"));
    if (prompts_.Run(dialog) != QDialog::Accepted) return;
    // Escapes each value, e.g. cell("A&B") gives "<td>A&amp;B</td>"; headings pass "th".
    auto cell = [](const std::string& text, const char* tag = "td") {
        return QStringLiteral("<%1>%2</%1>")
            .arg(QString::fromLatin1(tag), ui::ToQt(text).toHtmlEscaped());
    };
    // The heading names the note, then the print date in ISO form as the posting date.
    QString html =
        QStringLiteral("<h3>") + ui::ToQt(NoteName(note)).toHtmlEscaped() +
        QStringLiteral("</h3><p>Posted ") + QDate::currentDate().toString(Qt::ISODate) +
        QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    // The six headings follow the six LineView fields written per row below; the blank one heads
    // the mark column.
    for (const char* heading : {"Line", "Product", "Expected", "Counted", "Difference", ""})
        html += cell(heading, "th");
    html += QStringLiteral("</tr>");
    for (const delivery::LineView& line :
         delivery::ViewOf(lines, library_.values.Company.QtyDecimals)) {
        html += QStringLiteral("<tr>");
        for (const std::string* text : {&line.line, &line.product, &line.expected, &line.counted,
                                        &line.difference, &line.mark})
            html += cell(*text);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

// Drops either the count open here or one kept for another company; either way the file must
// already be open.
void frmMain::mnuDropDelivery_Click() {
    const std::optional<delivery::DeliveryCount::Header> elsewhere = CountOfAnotherCompany();
    if ((!delivery_ && !elsewhere) || !deliveries_) return;
    const std::string named =
        delivery_ ? NoteName(*delivery_)
                  : NoteName(*elsewhere) + " (kept for the company in " + elsewhere->company + ")";
    if (prompts_.Ask(this,
                     ui::ToQt("Drop the count of " + named +
                              "? The count is lost, and nothing more is posted from it."),
                     kReceiveTitle, QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    // Close ends whichever count is current in the file, here or elsewhere. On failure nothing
    // changes on screen.
    if (Status dropped = deliveries_->Close(); !dropped) {
        prompts_.Tell(this, ui::ToQt(dropped.error()), kReceiveTitle, QMessageBox::Critical);
        return;
    }
    delivery_.reset();
    ShowDelivery();
}

// The choice is always saved for the next delivery, and the save's result is ignored. E.g. with a
// blind count open, unchecking leaves it blind, and ShowDelivery re-checks the item. With an open
// count that is not blind, checking makes it blind.
void frmMain::mnuCountBlind_Click() {
    const bool blind = mnuCountBlind->isChecked();
    (void)library_.Program().Save(kBlindKey, blind ? "Y" : "N");
    // A blind count stays blind until it ends: its expected quantities are not given away
    // halfway. The choice holds for the next delivery.
    const bool keeps_blind = delivery_ && delivery_->blind && !blind;
    // delivery_->blind follows only a SetBlind that succeeded. Otherwise ShowDelivery sets the
    // check back to the count's real state.
    if (delivery_ && deliveries_ && !keeps_blind && deliveries_->SetBlind(blind))
        delivery_->blind = blind;
    ShowDelivery();
}

}  // namespace ovrin
