// The main window's product list: loading it from the company or the cache file, the search on
// every keystroke in txtProd, the pick list lstProd and the pick.

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>

#include "app/core/status_texts.h"
#include "catalogue/company_products_reader.h"
#include "catalogue/product_cache.h"
#include "entry/number_text.h"
#include "frm_main.h"
#include "match_list_model.h"
#include "platform/base/utf8.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "platform/ui/twips.h"
#include "posting/price_lookup.h"
#include "program_info.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/text_fields.h"
#include "support/text_file.h"

namespace ovrin {

namespace {
constexpr double kListBottomMargin = 270;  // twips kept free under the pick list
}  // namespace

std::string frmMain::CachePath() const {
    return ProductCacheFile(library_.values.Session.SageDataPath, library_.values.CacheTag);
}

void frmMain::StartBusyLoad(const char* status_text, int progress_maximum) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetBusy(true);
    StatusBar->SetText(2, QString::fromUtf8(status_text));
    ProductCount = 0;
    ProgressBar->setValue(0);
    ProgressBar->setMaximum(progress_maximum);
    QCoreApplication::processEvents();
}

void frmMain::EndBusyLoad() {
    ProgressBar->setValue(0);
    StatusBar->SetText(2, ui::ToQt(ProductCountMessage(ProductCount)));
    SetBusy(false);
    QApplication::restoreOverrideCursor();
    txtProd->setFocus();
}

void frmMain::LoadProductsFromSage() {
    ProgramValues& values = library_.values;
    StartBusyLoad("Loading Products", 100);
    if (CompanyConnection connection(library_); connection) {
        ShowConnectionStatus(false);
        // The bar shows every record; it is only repainted when it would move a pixel.
        long shown = -1;
        Result<ProductCatalogue> loaded = LoadCatalogue(
            connection, values.Settings[SettingItem::CacheSelectionField], [&](long i, long count) {
                if (i == 1) ProgressBar->setMaximum(static_cast<int>(count));
                long step = std::max(1L, count / 500);
                if (i == count || i - shown >= step) {
                    ProgressBar->setValue(static_cast<int>(i));
                    shown = i;
                }
            });
        if (loaded) {
            Products = std::move(loaded.value());
            ProductCount = Products.ProductCount();
            Status cached = WriteTextFile(CachePath(), CacheFileText(Products));
            if (!cached) {
                library_.prompts.Message(
                    "The product cache file could not be written: " + cached.error(), kProgramTitle,
                    MessageIcon::Exclamation);
            }
            // Only the count is written: the other items stay as the store holds them.
            values.Settings[SettingItem::RecordsCached] = std::to_string(ProductCount);
            Status saved = SaveSettingItem(values, library_.store, SettingItem::RecordsCached);
            if (!saved)
                library_.prompts.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
        } else {
            // The previous list stays whole; nothing half-read replaces it.
            ProductCount = Products.ProductCount();
            library_.prompts.Message("The products could not be loaded: " + loaded.error(),
                                     kProgramTitle, MessageIcon::Exclamation);
        }
    } else {
        // No connection: an empty list, so the tables and the count shown agree.
        Products.Reset();
        Products.Finish();
        MatchTable.clear();
    }
    ShowConnectionStatus(false);
    EndBusyLoad();
}

bool frmMain::LoadProductsFromCache() {
    StartBusyLoad("Loading Products from Cache", 2);
    Result<std::string> text = ReadTextFile(CachePath());
    ProgressBar->setValue(1);
    repaint();
    QCoreApplication::processEvents();
    bool result = text && CatalogueFromCacheText(std::move(text).value(), Products);
    if (result) ProductCount = Products.ProductCount();
    EndBusyLoad();
    return result;
}

// Search, on every change of txtProd's text.

void frmMain::txtProd_Change() {
    if (PickPending) {
        PickPending = false;
        txtQty->setFocus();
        return;
    }
    const ProgramValues& values = library_.values;
    std::string typed = txtProd->text().toStdString();
    if (CountCharacters(TrimBlanks(typed)) >=
        static_cast<std::size_t>(values.Settings.MinSearchLength())) {
        MatchTable = Products.Search(typed, values.Settings.SearchDescriptions()
                                                ? ProductCatalogue::SearchMode::Anywhere
                                                : ProductCatalogue::SearchMode::CodeStart);
        if (MatchCount() == 0) {
            QApplication::beep();
            PickMatch(0);
            return;
        }
        if (MatchCount() > 0) {
            ShowMatchList();
            return;
        }
    }
    lstProd->hide();
    ListKeyboardMode = false;
    PickedProduct = 0;
    RefreshEntry();
}

void frmMain::ShowMatchList() {
    match_model_->Refill();
    // lblSize grows one "X" line per match until its bottom comes within 270 twips of the
    // client area's bottom; the list takes its height and scrolls for the rest.
    int row_height = std::max(1, lstProd->sizeHintForRow(0));
    double client_height = ui::PixelsToTwips(height(), this);
    double top = ui::PixelsToTwips(lblSize->y(), this);
    double line = ui::PixelsToTwips(row_height, this);
    int lines = 1;
    for (int k = 1; k <= MatchCount(); ++k) {
        if (top + lines * line + kListBottomMargin < client_height) {
            ++lines;
        } else {
            break;  // the label no longer grows, so no later match makes it grow
        }
    }
    lblSize->setText(QStringLiteral("X") + QStringLiteral("\nX").repeated(lines - 1));
    lblSize->resize(lblSize->width(), lines * row_height);
    lstProd->resize(lstProd->width(), lines * row_height + 2 * lstProd->frameWidth());
    lstProd->clearSelection();
    lstProd->setCurrentIndex(QModelIndex());
    lstProd->show();
    lstProd->raise();
    lstProd->scrollToTop();
    PickedProduct = 0;
}

void frmMain::PickMatch(int row) {
    PickedProduct = MatchTable.at(static_cast<std::size_t>(row));
    lstProd->hide();
    ListKeyboardMode = false;
    repaint();
    ProductPrices prices;
    std::optional<std::string_view> known = Products.StockCode(PickedProduct);
    ListedProduct listed{std::string(known.value_or("")),
                         std::string(Products.Product(PickedProduct))};
    LookUpProductPrices(library_, listed, prices, [this] { ShowConnectionStatus(false); });
    PickedStockCode = prices.StockCode.empty() ? listed.stock_code : prices.StockCode;
    DefaultSalePrice = prices.DefaultSalePrice;
    DefaultUnitCost = prices.DefaultUnitCost;
    lblUnit->setText(ui::ToQt(DefaultUnitCost));
    txtSP->setText(ui::ToQt(DefaultSalePrice));
    RefreshEntry();
    PickPending = true;
    txtProd->setText(ui::ToQt(Products.Product(PickedProduct)));
    // An unchanged text raises no change: finish the pick here as the change would.
    if (PickPending) txtProd_Change();
}

void frmMain::lstProd_Click() {
    QModelIndex current = lstProd->currentIndex();
    if ((!ListKeyboardMode || ListMouseDown) && current.isValid() && lstProd->isVisible()) {
        PickMatch(current.row());
    }
}

// Keys, focus and mouse of txtProd and lstProd.

bool frmMain::ProductFilter(QObject* watched, QEvent* event) {
    bool picked = PickedProduct >= 1 && PickedProduct <= ProductCount;
    if (watched == txtProd) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Down && lstProd->isVisible()) {
                    ListKeyboardMode = true;
                    lstProd->setFocus();
                    return true;
                }
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    if (picked) {
                        txtQty->setFocus();
                    } else if (lstProd->isVisible()) {
                        ListKeyboardMode = true;
                        lstProd->setFocus();
                    }
                    return true;
                }
                // Any other key after a pick starts a new search.
                if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
                if (picked) txtProd->clear();
                QString text = key->text();
                if (text.isEmpty() || text.at(0).unicode() < 32) return false;
                if (PickPending) return true;
                QChar c = text.at(0);
                if (text.size() == 1 && c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
                    txtProd->insert(QString(c.toUpper()));
                    return true;
                }
                return false;
            }
            case QEvent::FocusIn:
                if (lstProd->isVisible() && lstProd->currentIndex().isValid()) {
                    lstProd->setCurrentIndex(QModelIndex());
                    lstProd->clearSelection();
                    txtProd->deselect();
                    txtProd->setCursorPosition(static_cast<int>(txtProd->text().size()));
                } else {
                    QMetaObject::invokeMethod(txtProd, &QLineEdit::selectAll, Qt::QueuedConnection);
                }
                return false;
            case QEvent::FocusOut:
                PickPending = false;
                return false;
            default:
                return false;
        }
    }
    if (watched == lstProd) {
        switch (event->type()) {
            case QEvent::FocusIn:
                ListKeyboardMode = true;
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                    ListMouseDown = true;
                }
                if (!ListMouseDown && match_model_->rowCount() > 0) {
                    lstProd->setCurrentIndex(match_model_->index(0));
                }
                return false;
            case QEvent::FocusOut:
                ListKeyboardMode = false;
                return false;
            case QEvent::KeyPress: {
                ListMouseDown = false;
                auto* key = static_cast<QKeyEvent*>(event);
                int row = lstProd->currentIndex().row();
                if (key->key() == Qt::Key_Left || (key->key() == Qt::Key_Up && row <= 0)) {
                    txtProd->setFocus();
                    return true;
                }
                if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Return ||
                    key->key() == Qt::Key_Enter) {
                    ListKeyboardMode = false;
                    lstProd_Click();
                    return true;
                }
                return false;
            }
            default:
                return false;
        }
    }
    if (watched == lstProd->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) ListMouseDown = true;
        if (event->type() == QEvent::MouseButtonRelease) {
            // A click on the row that was already current raises no change of row.
            lstProd_Click();
            ListMouseDown = false;
        }
    }
    return false;
}

}  // namespace ovrin
