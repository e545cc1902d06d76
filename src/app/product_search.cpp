#include "product_search.h"

#include <QApplication>
#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <sstream>

#include "barcode/gs1_element_string.h"
#include "caption_font.h"
#include "catalogue/barcode_lookup.h"
#include "catalogue/product_catalogue.h"
#include "match_list_model.h"
#include "platform/base/utf8.h"
#include "platform/ui/accessible.h"
#include "platform/ui/twips.h"
#include "support/text_fields.h"

namespace ovrin {

namespace {
constexpr double kListBottomMargin = 270;  // twips kept free under the pick list
// The setting that names what scanners send for FNC1, and what is taken when it is not set.
constexpr const char* kFnc1SubstitutesKey = "ScannerFnc1";
constexpr const char* kDefaultFnc1Substitutes = "~ <GS> {GS}";
// As many units as the quantity box takes.
constexpr std::int64_t kMostUnitsOfAScan = 99999999;
// How the search box shows FNC1 (the group separator): the symbol for it, U+241D.
const QString kShownFnc1 = QString(QChar(0x241D));

bool IsEditingCommand(const QKeyEvent* key) {
    for (QKeySequence::StandardKey command :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
          QKeySequence::Redo, QKeySequence::SelectAll})
        if (key->matches(command)) return true;
    return false;
}
}  // namespace

ProductSearch::ProductSearch(const Settings& settings, ProgramSection program,
                             CompanyAccess company, const ProductCatalogue& products,
                             QWidget* overlay, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      program_(std::move(program)),
      company_(company),
      products_(products) {
    setObjectName(QStringLiteral("ProductSearch"));
    caption_ = new QLabel(QStringLiteral("Product"), this);
    caption_->setObjectName(QStringLiteral("lblLabel"));
    caption_->setProperty("Index", 0);
    caption_->setFont(CaptionFont());
    caption_->adjustSize();
    caption_->setMouseTracking(true);
    txtProd = new QLineEdit(this);
    txtProd->setObjectName(QStringLiteral("txtProd"));
    lstProd = new QListView(overlay);
    lstProd->setObjectName(QStringLiteral("lstProd"));
    lstProd->setUniformItemSizes(true);
    // Half a million matches are laid out a batch at a time once the list shows, not all
    // before it shows.
    lstProd->setLayoutMode(QListView::Batched);
    lstProd->setBatchSize(512);
    lstProd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstProd->setSelectionMode(QAbstractItemView::SingleSelection);
    model_ = new MatchListModel(products_, matches_, this);
    lstProd->setModel(model_);
    lstProd->hide();
    lstProd->setAccessibleName(QStringLiteral("Matching products"));
    ui::LabelControl(caption_, txtProd);
    lblSize = new QLabel(QStringLiteral("X"), overlay);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    lblSize->adjustSize();
    ui::MoveInTwips(lblSize, 3720, 960);
    lblSize->hide();

    for (QObject* watched : std::initializer_list<QObject*>{txtProd, lstProd, lstProd->viewport()})
        watched->installEventFilter(this);
    ReadFnc1Substitutes();
    connect(txtProd, &QLineEdit::textChanged, this, &ProductSearch::txtProd_Change);
    connect(lstProd->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ProductSearch::lstProd_Click);
}

ProductSearch::~ProductSearch() {
    // The list lives on the window, which outlives this row: it must not call back into it.
    for (QObject* watched : std::initializer_list<QObject*>{txtProd, lstProd, lstProd->viewport()})
        watched->removeEventFilter(this);
    disconnect(lstProd->selectionModel(), nullptr, this, nullptr);
    disconnect(txtProd, nullptr, this, nullptr);
    delete lstProd;
    delete lblSize;
}

int ProductSearch::Picked() const {
    return picked_ >= 1 && picked_ <= products_.ProductCount() ? picked_ : 0;
}

std::string ProductSearch::PickedText() const {
    return Picked() ? std::string(products_.Product(picked_)) : std::string();
}

bool ProductSearch::ListOpen() const {
    return lstProd->isVisible();
}

void ProductSearch::CloseList() {
    if (lstProd->isVisible()) lstProd->hide();
    list_keyboard_mode_ = false;
}

void ProductSearch::Clear() {
    txtProd->clear();
}

void ProductSearch::ReadFnc1Substitutes() {
    // Blank-separated in the store; the common ones when it names none.
    Result<std::string> substitutes = program_.Get(kFnc1SubstitutesKey, kDefaultFnc1Substitutes);
    std::istringstream words(substitutes ? substitutes.value() : kDefaultFnc1Substitutes);
    fnc1_substitutes_.clear();
    for (std::string word; words >> word;)
        fnc1_substitutes_.push_back(word);
}

void ProductSearch::Reset() {
    ReadFnc1Substitutes();
    unmatched_.clear();
    CloseList();
    matches_.clear();
    model_->Refill();
    picked_ = 0;
    pick_pending_ = false;
}

void ProductSearch::SetBusy(bool busy) {
    txtProd->setEnabled(!busy);
}

void ProductSearch::FocusSearch() {
    txtProd->setFocus();
}

void ProductSearch::ApplyLayout(const MainLayout& l) {
    const double left = 120, top = l.txtProd.top;
    ui::PlaceInTwips(this, left, top, l.txtProd.right() - left, l.txtProd.height);
    ui::MoveInTwips(caption_, 0, 195 - top);
    ui::PlaceInTwips(txtProd, l.txtProd.left - left, 0, l.txtProd.width, l.txtProd.height);
    ui::HoldChildren(this);
    int height = lstProd->height();
    ui::PlaceInTwips(lstProd, l.lstProd.left, l.lstProd.top, l.lstProd.width, l.lstProd.height);
    if (list_sized_) lstProd->resize(lstProd->width(), height);
}

// The search, on every change of txtProd's text.
void ProductSearch::txtProd_Change() {
    if (pick_pending_) {
        pick_pending_ = false;
        emit entryWanted();
        return;
    }
    const Settings& settings = settings_;
    std::string typed = txtProd->text().toStdString();
    if (CountCharacters(TrimBlanks(typed)) >=
        static_cast<std::size_t>(settings.MinSearchLength())) {
        const auto mode = settings.SearchDescriptions() ? ProductCatalogue::SearchMode::Anywhere
                                                        : ProductCatalogue::SearchMode::CodeStart;
        // A text that goes on from one nothing matched matches nothing either, in both modes:
        // the rest of a scanned barcode costs no search.
        if (!unmatched_.empty() && mode == unmatched_mode_ && typed.starts_with(unmatched_)) {
            matches_.clear();
        } else {
            matches_ = products_.Search(typed, mode);
            unmatched_ = matches_.empty() ? typed : std::string();
            unmatched_mode_ = mode;
        }
        // Scanner-first entry leaves the pick to Enter, so a code that is the start of a
        // longer one can still be scanned whole.
        if (MatchCount() == 0 && !settings.PickOnExactCode()) {
            QApplication::beep();
            QString searched = txtProd->text();
            PickMatch(0);
            emit pickedByTyping(searched);
            return;
        }
        if (MatchCount() >= 0) {
            ShowMatchList();
            return;
        }
    }
    lstProd->hide();
    list_keyboard_mode_ = false;
    picked_ = 0;
    emit pickCleared();
}

void ProductSearch::ShowMatchList() {
    model_->Refill();
    // lblSize grows one "X" line per match until its bottom comes within 270 twips of the
    // client area's bottom; the list takes its height and scrolls for the rest.
    QWidget* window = lstProd->parentWidget();
    int row_height = std::max(1, lstProd->sizeHintForRow(0));
    double client_height = ui::PixelsToTwips(window->height(), window);
    double top = ui::PixelsToTwips(lblSize->y(), window);
    double line = ui::PixelsToTwips(row_height, window);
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
    list_sized_ = true;
    lstProd->clearSelection();
    lstProd->setCurrentIndex(QModelIndex());
    // A screen reader tells how many products the list offers.
    lstProd->setAccessibleDescription(
        QStringLiteral("%1 products match").arg(static_cast<qlonglong>(matches_.size())));
    lstProd->show();
    lstProd->raise();
    lstProd->scrollToTop();
    picked_ = 0;
}

void ProductSearch::PickMatch(int row) {
    PickProduct(matches_.at(static_cast<std::size_t>(row)));
}

void ProductSearch::PickProduct(int product) {
    picked_ = product;
    lstProd->hide();
    list_keyboard_mode_ = false;
    window()->repaint();
    emit picked(picked_);
    pick_pending_ = true;
    txtProd->setText(QString::fromUtf8(PickedText().c_str()));
    // An unchanged text raises no change: finish the pick here as the change would.
    if (pick_pending_) txtProd_Change();
}

std::string ProductSearch::ScannedText() const {
    QString text = txtProd->text();
    text.replace(kShownFnc1, QChar(char16_t(barcode::kGroupSeparator)));
    return text.toStdString();
}

bool ProductSearch::KeepsCase() const {
    const QString text = txtProd->text();
    if (text.startsWith(QLatin1Char(']')) || text.startsWith(kShownFnc1)) return true;
    for (const std::string& substitute : fnc1_substitutes_)
        if (text.startsWith(QString::fromStdString(substitute))) return true;
    return false;
}

void ProductSearch::PickNothing() {
    CloseList();
    QApplication::beep();
    txtProd->selectAll();  // the next scan replaces the text instead of joining it
}

void ProductSearch::RefuseScan(const std::string& why) {
    PickNothing();
    emit scanRefused(QString::fromStdString(why));
}

bool ProductSearch::PickElementString() {
    const std::string scan = ScannedText();
    const barcode::Gs1Options options{.separators = fnc1_substitutes_};
    if (!barcode::IsElementString(scan, options)) return false;
    Result<barcode::Gs1Reading> reading = barcode::ParseElementString(scan, options);
    std::string refusal;
    BarcodeMatch match;
    if (!reading) {
        refusal = reading.error();
    } else if (reading->gtin.empty()) {
        refusal = "it names no product: it has no GTIN, (01) or (02)";
    } else if (Result<BarcodeMatch> found = ProductOfBarcode(company_, products_, reading->gtin);
               !found) {
        refusal = found.error();
    } else if ((match = found.value()).product == 0) {
        refusal = "no product has the GTIN " + reading->gtin;
    }
    // The count is of the boxes the GTIN names: a case's GTIN with (37) 5 is five cases.
    std::int64_t units = 0;
    if (refusal.empty() && (reading->count || match.pack > 1)) {
        units = reading->count.value_or(1) * match.pack;
        if (units > kMostUnitsOfAScan) {
            refusal = "it counts " + std::to_string(units) + " units, more than a quantity of " +
                      std::to_string(kMostUnitsOfAScan);
        }
    }
    if (!refusal.empty()) {
        RefuseScan(refusal);
        return true;
    }
    PickProduct(match.product);
    const int this_year = QDate::currentDate().year();
    emit boxScanned(units, QString::fromStdString(reading->lot),
                    QString::fromStdString(barcode::Gs1DateIso(reading->expiry, this_year)));
    return true;
}

bool ProductSearch::PickBarcode() {
    const std::string scanned = txtProd->text().trimmed().toStdString();
    if (scanned.empty()) return false;
    Result<BarcodeMatch> match = ProductOfBarcode(company_, products_, scanned);
    if (!match) {
        // Whether the text is a barcode is not known: it is kept for another try.
        RefuseScan(match.error());
        return true;
    }
    if (match->product == 0) return false;
    picked_barcode_ = scanned;
    picked_pack_ = match->pack;
    PickProduct(match->product);
    picked_barcode_.clear();
    picked_pack_ = 1;
    if (match->pack > 1) emit boxScanned(match->pack, QString(), QString());
    return true;
}

bool ProductSearch::PickTypedCode() {
    if (!settings_.PickOnExactCode()) return false;
    int product = products_.FindCode(txtProd->text().toStdString());
    if (product == 0) return false;
    PickProduct(product);
    return true;
}

void ProductSearch::NoProductForEnter() {
    QString code = txtProd->text().trimmed();
    if (code.isEmpty()) return;
    PickNothing();
    emit codeNotFound(code);
}

void ProductSearch::lstProd_Click() {
    QModelIndex current = lstProd->currentIndex();
    if ((!list_keyboard_mode_ || list_mouse_down_) && current.isValid() && lstProd->isVisible()) {
        PickMatch(current.row());
    }
}

// A release that one of the row's controls let pass ends here: the controls' own handling has
// run. Only a release on the row's bare background is the window's.
void ProductSearch::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(childAt(event->position().toPoint()) != nullptr);
}

bool ProductSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtProd) return SearchBoxEvent(event);
    if (watched == lstProd) return ListEvent(event);
    if (watched == lstProd->viewport()) {
        bool press = event->type() == QEvent::MouseButtonPress ||
                     event->type() == QEvent::MouseButtonDblClick;
        bool release = event->type() == QEvent::MouseButtonRelease;
        // Only the left button picks: another button neither moves the row nor picks it.
        if ((press || release) && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return true;
        if (press) list_mouse_down_ = true;
        if (release) {
            // A click on the row that was already current raises no change of row.
            lstProd_Click();
            list_mouse_down_ = false;
        }
    }
    return false;
}

bool ProductSearch::SearchBoxEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && lstProd->isVisible()) {
                list_keyboard_mode_ = true;
                lstProd->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Escape && lstProd->isVisible()) {
                CloseList();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // A scanned code ends in Enter at once; a scanner-first user who sees a list
                // and presses Enter chooses from it.
                bool scanned = enter_ends_scan_ && settings_.PickOnExactCode();
                enter_ends_scan_ = false;
                if (Picked()) {
                    emit entryWanted();
                } else if (PickElementString() || PickTypedCode()) {
                    // Picked, or an element string refused with what was wrong in it.
                } else if (lstProd->isVisible() && !scanned) {
                    // The list answers a hand's Enter: the company is not asked whether the
                    // text is someone's barcode, and its silence cannot close the list.
                    list_keyboard_mode_ = true;
                    lstProd->setFocus();
                } else if (!PickBarcode()) {
                    NoProductForEnter();
                }
                return true;
            }
            // Any other key after a pick starts a new search.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
            if (Picked()) txtProd->clear();
            QString text = key->text();
            // FNC1 from a scanner is ASCII 29, which a line edit drops: the box shows its symbol.
            if (text == QChar(char16_t(barcode::kGroupSeparator))) {
                txtProd->insert(kShownFnc1);
                return true;
            }
            if (text.isEmpty() || text.at(0).unicode() < 32) return false;
            // Alt or Ctrl with a key is a command, never a character for the search; the box
            // keeps its own editing commands (Ctrl+C, Ctrl+V, ...). Ctrl and Alt together are
            // AltGr on some keyboards, which types.
            Qt::KeyboardModifiers command =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (command && command != (Qt::ControlModifier | Qt::AltModifier))
                return !IsEditingCommand(key);
            if (pick_pending_) return true;
            QChar c = text.at(0);
            if (text.size() == 1 && c >= QLatin1Char('a') && c <= QLatin1Char('z') &&
                !KeepsCase()) {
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
            pick_pending_ = false;
            return false;
        default:
            return false;
    }
}

bool ProductSearch::ListEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            list_keyboard_mode_ = true;
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                list_mouse_down_ = true;
            }
            if (!list_mouse_down_ && model_->rowCount() > 0) {
                lstProd->setCurrentIndex(model_->index(0));
            }
            return false;
        case QEvent::FocusOut:
            list_keyboard_mode_ = false;
            return false;
        case QEvent::KeyPress: {
            list_mouse_down_ = false;
            auto* key = static_cast<QKeyEvent*>(event);
            int row = lstProd->currentIndex().row();
            if (key->key() == Qt::Key_Escape) {
                CloseList();
                txtProd->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Left || (key->key() == Qt::Key_Up && row <= 0)) {
                txtProd->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Return ||
                key->key() == Qt::Key_Enter) {
                list_keyboard_mode_ = false;
                lstProd_Click();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace ovrin
