// The main window's entry row (quantity, total cost, unit cost, sale price), the Load button
// that posts it, and the log of posted adjustments.

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/core/status_texts.h"
#include "entry/entry_row.h"
#include "entry/number_text.h"
#include "frm_main.h"
#include "platform/ui/prompts.h"
#include "platform/ui/status_panels.h"
#include "posting/adjustment_in.h"
#include "posting/price_lookup.h"
#include "support/library.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr double kHighestQuantity = 99999999;

std::string Text(const QLineEdit* box) {
    return box->text().toStdString();
}

// Digits and the decimal point only, in their order.
QString NumberCharacters(const QString& text) {
    QString kept;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) kept += c;
        if (c == QLatin1Char('.')) kept += c;
    }
    return kept;
}

// Select the whole text with the caret at its start, once the focus change has settled.
void SelectAllFromStart(QLineEdit* box) {
    QMetaObject::invokeMethod(
        box,
        [box] {
            int length = static_cast<int>(box->text().size());
            box->setSelection(length, -length);
        },
        Qt::QueuedConnection);
}
}  // namespace

void frmMain::txtPrice_LostFocus(QLineEdit* box) {
    box->setText(QString::fromStdString(NormalisedPrice(Text(box), library_.values.UnitDecimals)));
}

void frmMain::updQty_Stepped(int direction) {
    double value = RoundHalfEven(ReadNumber(Text(txtQty))) + direction;
    value = std::clamp(value, 0.0, kHighestQuantity);
    txtQty->setText(QString::fromStdString(FormatDecimal(value, 0)));
    txtQty_LostFocus();
}

bool frmMain::EntryFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    bool entry_box = box && (box == txtQty || box == txtTotal || box == txtSP);
    if (entry_box) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->matches(QKeySequence::Paste)) {
                    // The clipboard keeps the filtered text, and the box pastes it.
                    QClipboard* clipboard = QGuiApplication::clipboard();
                    QString text = clipboard->text();
                    if (!text.isEmpty()) clipboard->setText(NumberCharacters(text));
                    return false;
                }
                bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
                if (box == txtQty && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                    double whole = RoundHalfEven(ReadNumber(Text(txtQty)));
                    if (key->key() == Qt::Key_Up) {
                        txtQty->setText(QString::fromStdString(
                            FormatDecimal(whole + 1, library_.values.QtyDecimals)));
                    } else if (whole > 1) {
                        txtQty->setText(QString::fromStdString(
                            FormatDecimal(whole - 1, library_.values.QtyDecimals)));
                    }
                    return false;
                }
                if (enter) {
                    if (box == txtQty) {
                        txtTotal->setFocus();
                    } else if (IsBlank(Text(box))) {
                        txtProd->setFocus();
                    } else if (box == txtTotal) {
                        txtSP->setFocus();
                    } else if (cmdLoad->isEnabled()) {
                        cmdLoad->setFocus();
                    }
                    return true;
                }
                QString text = key->text();
                if (text.isEmpty() || text.at(0).unicode() < 32) return false;
                QChar c = text.at(0);
                bool number_character =
                    c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
                return !number_character;  // anything else never reaches the box
            }
            case QEvent::KeyRelease: {
                int released = static_cast<QKeyEvent*>(event)->key();
                if (box == txtQty && (released == Qt::Key_Up || released == Qt::Key_Down)) {
                    SelectAllFromStart(txtQty);
                }
                return false;
            }
            case QEvent::FocusIn:
                SelectAllFromStart(box);
                return false;
            case QEvent::FocusOut:
                if (box == txtQty) {
                    txtQty_LostFocus();
                } else {
                    txtPrice_LostFocus(box);
                }
                return false;
            default:
                return false;
        }
    }
    if (watched == cmdLoad) {
        if (event->type() == QEvent::FocusIn) cmdLoad->setDefault(true);
        if (event->type() == QEvent::FocusOut) cmdLoad->setDefault(false);
    }
    if (watched == cmdExit && event->type() == QEvent::FocusOut) {
        bool picked = PickedProduct >= 1 && PickedProduct <= ProductCount;
        if (picked && QApplication::focusWidget() != cmdMenu) cmdLoad->setFocus();
    }
    return false;
}

void frmMain::AddPostedLine() {
    auto* row = new QTreeWidgetItem(QStringList{txtQty->text(), txtProd->text(), txtTotal->text(),
                                                lblUnit->text(), txtSP->text()});
    lviMain->insertTopLevelItem(0, row);
}

void frmMain::cmdLoad_Click() {
    ProgramValues& values = library_.values;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetBusy(true);
    StatusBar->SetText(2, QStringLiteral("Adjusting Products In"));
    QCoreApplication::processEvents();
    auto failed = [this](const std::string& reason) {
        QString text = QStringLiteral("ERROR - Adjustment In Failed");
        if (!reason.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(reason);
        prompts_.Tell(this, text, QStringLiteral("Adjustment In Error"), QMessageBox::Critical);
    };
    if (CompanyConnection connection(library_); connection) {
        ShowConnectionStatus(false);
        // The code comes with the pick; a list from the cache file names the product by its
        // text alone, and the company tells which code that text stands for.
        std::string code = PickedStockCode;
        std::string reason;
        if (code.empty()) {
            Result<std::string> resolved = StockCodeOfEntry(connection, Text(txtProd));
            if (resolved) {
                code = std::move(resolved.value());
            } else {
                reason = resolved.error();
            }
        }
        AdjustmentPosting posting;
        if (!code.empty()) {
            posting = PostAdjustmentIn(library_, code, ReadNumber(Text(txtQty)),
                                       ReadNumber(lblUnit->text().toStdString()),
                                       ReadNumber(Text(txtSP)));
            reason = posting.reason;
        }
        if (posting) {
            AddPostedLine();
        } else {
            failed(reason);
        }
    } else {
        failed("");
    }
    ShowConnectionStatus(false);
    StatusBar->SetText(2, QString::fromStdString(ProductCountMessage(ProductCount)));
    SetBusy(false);
    QApplication::restoreOverrideCursor();
    txtQty->setText(QString::fromStdString(FormatDecimal(1, values.QtyDecimals)));
    txtTotal->clear();
    lblUnit->clear();
    txtSP->clear();
    txtProd->clear();
    PickedProduct = 0;
    PickedStockCode.clear();
    RefreshEntry();
    txtProd->setFocus();
}

}  // namespace ovrin
