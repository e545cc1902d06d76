// Print Labels: a shelf label for each line of the log (each lot), or for each unit it received,
// with the line's own sales price, lot and expiry.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "entry/number_text.h"
#include "frm_main.h"
#include "labels/label_painter.h"
#include "labels/label_source.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "posted_log.h"
#include "support/library.h"

namespace ovrin {

namespace {
// Where the last choices are remembered, so the next print starts from them.
constexpr const char* kLabelStockKey = "LabelStock";
// Holds the count choice as "line" or "unit". Any other text read back, or none at all, matches no
// item, and the combo then stays on its first item.
constexpr const char* kLabelCountKey = "LabelsFor";
// Holds "gs1-128" or "datamatrix", the data of the barcode combo below.
constexpr const char* kLabelSymbolKey = "LabelGs1Symbol";
// The one title shared by the choice dialog and every message this command shows.
const QString kTitle = QStringLiteral("Print Labels");

}  // namespace

// Turns the log into received lines, asks how the labels are to be counted, sized and barcoded,
// and saves those choices. It then makes every label and only then asks for a printer, so a label
// that cannot be made is told before any printer is picked.
void frmMain::mnuPrintLabels_Click() {
    // An empty result stops here, before any dialog is built.
    const std::vector<labels::ReceivedLine> lines = labels::LinesOfLog(lviMain->Lines());
    if (lines.empty()) {
        prompts_.Tell(this, QStringLiteral("The log holds no line to print labels for."), kTitle,
                      QMessageBox::Information);
        return;
    }

    QDialog choice(this);
    choice.setObjectName(QStringLiteral("dlgPrintLabels"));
    choice.setWindowTitle(kTitle);
    // The combos are children of the dialog on the stack, so they are deleted with it when the
    // method returns.
    auto* cboLabelCount = new QComboBox(&choice);
    cboLabelCount->setObjectName(QStringLiteral("cboLabelCount"));
    // The item data, not its text, is saved and compared below: "unit" selects one label per unit,
    // and any other value selects one per line.
    cboLabelCount->addItem(QStringLiteral("One label for each line (each lot)"),
                           QStringLiteral("line"));
    cboLabelCount->addItem(QStringLiteral("One label for each unit received"),
                           QStringLiteral("unit"));
    auto* cboLabelStock = new QComboBox(&choice);
    cboLabelStock->setObjectName(QStringLiteral("cboLabelStock"));
    // Each stock's data is StockName(stock), the text StockNamed reads back below. A saved name is
    // therefore matched to its item by findData.
    const std::pair<labels::LabelStock, const char*> stocks[] = {
        {labels::LabelStock::A4_3x8, "A4 sheet of 3 x 8 labels (70 x 37 mm)"},
        {labels::LabelStock::A4_2x7, "A4 sheet of 2 x 7 labels (99.1 x 38.1 mm)"},
        {labels::LabelStock::Roll62, "62 mm roll (labels 62 x 29 mm)"},
    };
    for (const auto& [stock, text] : stocks)
        cboLabelStock->addItem(QString::fromUtf8(text),
                               QString::fromUtf8(labels::StockName(stock)));
    auto* cboLabelSymbol = new QComboBox(&choice);
    cboLabelSymbol->setObjectName(QStringLiteral("cboLabelSymbol"));
    cboLabelSymbol->addItem(QStringLiteral("GS1-128"), QStringLiteral("gs1-128"));
    cboLabelSymbol->addItem(QStringLiteral("GS1 DataMatrix"), QStringLiteral("datamatrix"));
    cboLabelSymbol->setToolTip(QStringLiteral(
        "The barcode of a line with a lot or an expiry date: it holds the product's GTIN, the "
        "expiry and the lot."));
    // findData gives -1 when the saved text names no item, so the combo keeps its first item.
    int remembered_symbol =
        cboLabelSymbol->findData(ui::ToQt(library_.Program().Text(kLabelSymbolKey)));
    if (remembered_symbol >= 0) cboLabelSymbol->setCurrentIndex(remembered_symbol);
    int remembered_stock =
        cboLabelStock->findData(ui::ToQt(library_.Program().Text(kLabelStockKey)));
    if (remembered_stock >= 0) cboLabelStock->setCurrentIndex(remembered_stock);
    int remembered_count =
        cboLabelCount->findData(ui::ToQt(library_.Program().Text(kLabelCountKey)));
    if (remembered_count >= 0) cboLabelCount->setCurrentIndex(remembered_count);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &choice);
    connect(buttons, &QDialogButtonBox::accepted, &choice, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &choice, &QDialog::reject);
    auto* form = new QFormLayout(&choice);
    form->addRow(QStringLiteral("&Labels:"), cboLabelCount);
    form->addRow(QStringLiteral("Label &size:"), cboLabelStock);
    form->addRow(QStringLiteral("Lot &barcode:"), cboLabelSymbol);
    form->addRow(buttons);
    // Cancelling or closing the dialog leaves the saved choices untouched and prints nothing.
    if (prompts_.Run(choice) != QDialog::Accepted) return;

    const std::string stock_name = cboLabelStock->currentData().toString().toStdString();
    const std::string count_name = cboLabelCount->currentData().toString().toStdString();
    const std::string symbol_name = cboLabelSymbol->currentData().toString().toStdString();
    // Only where the next print starts: unremembered, the user picks again.
    for (const auto& [key, value] :
         {std::pair{kLabelStockKey, stock_name}, std::pair{kLabelCountKey, count_name},
          std::pair{kLabelSymbolKey, symbol_name}})
        (void)library_.Program().Save(key, value);
    // A name StockNamed does not know falls back to the A4 sheet of 3 x 8.
    const labels::LabelStock stock =
        labels::StockNamed(stock_name).value_or(labels::LabelStock::A4_3x8);
    // Every label is made before the printer is asked for; a failure returns with the reason and
    // nothing is printed.
    Result<std::vector<labels::Label>> made = labels::LabelsForLines(
        library_.values.Session.SageDataPath, lines,
        count_name == "unit" ? labels::LabelCount::PerUnit : labels::LabelCount::PerLine,
        symbol_name == "datamatrix" ? labels::Gs1Symbol::DataMatrix : labels::Gs1Symbol::Gs1_128);
    if (!made) {
        prompts_.Tell(this,
                      QStringLiteral("The labels could not be made: ") + ui::ToQt(made.error()),
                      kTitle, QMessageBox::Critical);
        return;
    }

    // printer.resolution() is read after the dialog, so the painter gets the dots per inch of the
    // printer the user settled on.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Shelf Labels"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintLabelsTo"));
    if (prompts_.Run(dialog) != QDialog::Accepted) return;
    Status printed = labels::PaintLabels(printer, printer.resolution(), stock, made.value());
    // A failed paint is only told; the choices stay saved for the next print.
    if (!printed) {
        prompts_.Tell(
            this, QStringLiteral("The labels could not be printed: ") + ui::ToQt(printed.error()),
            kTitle, QMessageBox::Critical);
    }
}

}  // namespace ovrin
