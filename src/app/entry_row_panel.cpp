#include "entry_row_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include "caption_font.h"
#include "entry/entry_row.h"
#include "entry/number_text.h"
#include "platform/ui/accessible.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/twips.h"
#include "platform/ui/up_down.h"

namespace ovrin {

namespace {
constexpr double kHighestQuantity = 99999999;

std::string Text(const QLineEdit* box) {
    return box->text().toStdString();
}

// Writes only a text that differs: an unchanged box keeps its caret, selection and undo.
void Show(QLineEdit* box, const std::string& text) {
    QString shown = ui::ToQt(text);
    if (box->text() != shown) box->setText(shown);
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

// Select the whole text with the caret at its start, once the focus change has settled, unless
// typing has changed it by then.
void SelectAllFromStart(QLineEdit* box) {
    QMetaObject::invokeMethod(
        box,
        [box, text = box->text()] {
            if (box->text() != text) return;
            int length = static_cast<int>(text.size());
            box->setSelection(length, -length);
        },
        Qt::QueuedConnection);
}

// Text that arrives other than by typing (the selection pasted with the middle button, a drop)
// goes in as Ctrl+V's text does: digits and points only, where it lands.
void InsertFiltered(QLineEdit* box, const QString& text, int position) {
    QString kept = NumberCharacters(text);
    if (kept.isEmpty()) return;
    box->setCursorPosition(position);
    box->insert(kept);
}

QLineEdit* NumberBox(QWidget* parent, const char* name, const QString& text = {}) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setContextMenuPolicy(Qt::NoContextMenu);  // pasting goes through the key filter
    return box;
}
}  // namespace

EntryRowPanel::EntryRowPanel(std::function<EntryRowValues()> values, QWidget* parent)
    : QWidget(parent), values_(std::move(values)) {
    setObjectName(QStringLiteral("EntryRow"));
    const char* captions[] = {"Quantity", "Total CP", "Unit CP", "Unit SP"};
    for (int i = 0; i < 4; ++i) {
        lblLabel[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel"));
        lblLabel[i]->setProperty("Index", i + 1);
        lblLabel[i]->setFont(CaptionFont());
        lblLabel[i]->adjustSize();
        lblLabel[i]->setMouseTracking(true);
    }
    txtQty = NumberBox(this, "txtQty", QStringLiteral("1"));
    updQty = new ui::UpDown(this);
    updQty->setObjectName(QStringLiteral("updQty"));
    // No Tab stop of its own: the quantity box steps with the arrow keys itself.
    updQty->setFocusPolicy(Qt::NoFocus);
    txtTotal = NumberBox(this, "txtTotal");
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    lblUnit->setFrameShape(QFrame::Box);
    lblUnit->setAutoFillBackground(true);
    lblUnit->setMouseTracking(true);
    lblUnit->setFont(CaptionFont());
    SetBackground(lblUnit, LightYellow());
    txtSP = NumberBox(this, "txtSP");

    ui::LabelControl(lblLabel[0], txtQty);
    updQty->setAccessibleName(QStringLiteral("Quantity up or down"));
    ui::LabelControl(lblLabel[1], txtTotal);
    ui::LabelControl(lblLabel[2], lblUnit);
    ui::LabelControl(lblLabel[3], txtSP);
    setTabOrder(txtQty, txtTotal);
    setTabOrder(txtTotal, txtSP);
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        connect(box, &QLineEdit::textChanged, this, &EntryRowPanel::Refresh);
        box->installEventFilter(this);
    }
    connect(updQty, &ui::UpDown::stepped, this, &EntryRowPanel::Step);
    connect(txtSP, &QLineEdit::textEdited, this, [this] { sale_typed_ = true; });
}

EntryRowPanel::~EntryRowPanel() {
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        box->removeEventFilter(this);
        disconnect(box, nullptr, this, nullptr);
    }
}

EntryRowPanel::Line EntryRowPanel::CurrentLine() const {
    std::string total = Text(txtTotal);
    if (IsBlank(total) && !implied_total_.empty()) total = implied_total_;
    return {Text(txtQty), total, lblUnit->text().toStdString(), Text(txtSP)};
}

QList<QWidget*> EntryRowPanel::PointerControls() const {
    return {txtTotal, txtSP, lblUnit, lblLabel[0], lblLabel[1], lblLabel[2], lblLabel[3]};
}

void EntryRowPanel::SetProduct(bool picked, const std::string& default_unit_cost,
                               const std::string& default_sale_price) {
    picked_ = picked;
    default_unit_cost_ = default_unit_cost;
    default_sale_price_ = default_sale_price;
    sale_typed_ = false;
    if (picked) {
        lblUnit->setText(ui::ToQt(default_unit_cost));
        Show(txtSP, default_sale_price);
    }
    Refresh();
}

void EntryRowPanel::Reset() {
    Show(txtQty, FormatDecimal(1, values_().qty_decimals));
    txtTotal->clear();
    lblUnit->clear();
    txtSP->clear();
    SetProduct(false);
}

void EntryRowPanel::SetBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        for (QWidget* control : std::initializer_list<QWidget*>{txtQty, updQty, txtTotal, txtSP})
            control->setEnabled(false);
        if (load_ready_) emit loadReadyChanged(load_ready_ = false);
    } else {
        Refresh();
    }
}

void EntryRowPanel::Refresh() {
    if (busy_) return;
    const EntryRowValues values = values_();
    EntryRow row{Text(txtQty), Text(txtTotal), lblUnit->text().toStdString(), Text(txtSP)};
    EntryContext context{picked_, default_unit_cost_, values.qty_decimals, values.unit_decimals};
    context.blank_total_at_unit_cost = values.blank_total_at_unit_cost;
    if (const PriceRule* rule = Rule(); rule && picked_ && !sale_typed_) {
        // The product's own price stands until a typed cost gives the rule's.
        row.sale = default_sale_price_;
        context.sale_for_cost = [rule, places = values.unit_decimals](const std::string& cost) {
            Result<std::optional<std::string>> price = RulePrice(*rule, cost, places);
            return price && price->has_value() ? **price : std::string();
        };
    }
    ovrin::RefreshEntry(row, context);
    implied_total_ = row.implied_total;
    // A blank total shows what it stands for.
    if (txtTotal->placeholderText() != ui::ToQt(implied_total_))
        txtTotal->setPlaceholderText(ui::ToQt(implied_total_));
    // Only changed texts are written, which also ends the re-entry through the change signals.
    Show(txtQty, row.quantity);
    Show(txtTotal, row.total);
    if (lblUnit->text() != ui::ToQt(row.unit)) lblUnit->setText(ui::ToQt(row.unit));
    Show(txtSP, row.sale);
    for (QWidget* control : std::initializer_list<QWidget*>{txtQty, updQty, txtTotal, txtSP})
        control->setEnabled(row.fields_enabled);
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        if (row.fields_enabled) {
            UseDesktopColours(box);
        } else {
            SetBackground(box, LightYellow());
        }
    }
    if (row.load_enabled != load_ready_) emit loadReadyChanged(load_ready_ = row.load_enabled);
}

const PriceRule* EntryRowPanel::Rule() {
    if (std::string rule = values_().price_rule; rule != rule_text_) {
        rule_text_ = std::move(rule);
        Result<PriceRule> parsed = ParsePriceRule(rule_text_);
        // A rule the company holds was checked when it was set; one that no longer reads offers
        // nothing rather than a wrong price.
        rule_ = rule_text_.empty() || !parsed ? std::nullopt : std::optional(parsed.value());
    }
    return rule_ ? &*rule_ : nullptr;
}

void EntryRowPanel::NormaliseQuantity() {
    Show(txtQty, NormalisedQuantity(Text(txtQty), values_().qty_decimals));
}

void EntryRowPanel::NormalisePrice(QLineEdit* box) {
    Show(box, NormalisedPrice(Text(box), values_().unit_decimals));
}

void EntryRowPanel::ApplyLayout(const MainLayout& l) {
    // The row starts at the Quantity caption and the top of its boxes.
    const double left = 120, top = l.txtQty.top;
    ui::PlaceInTwips(this, left, top, l.txtSP.right() - left, l.txtQty.height);
    auto place = [&](QWidget* widget, const TwipRect& r) {
        ui::PlaceInTwips(widget, r.left - left, r.top - top, r.width, r.height);
    };
    auto move = [&](QWidget* widget, const TwipRect& r) {
        ui::MoveInTwips(widget, r.left - left, r.top - top);
    };
    ui::MoveInTwips(lblLabel[0], 0, 615 - top);
    place(txtQty, l.txtQty);
    place(updQty, l.updQty);
    move(lblLabel[1], l.lblTotalCP);
    place(txtTotal, l.txtTotal);
    move(lblLabel[2], l.lblUnitCP);
    place(lblUnit, l.lblUnit);
    move(lblLabel[3], l.lblUnitSP);
    place(txtSP, l.txtSP);
    ui::HoldChildren(this);
}

void EntryRowPanel::FocusQuantity() {
    txtQty->setFocus();
}

void EntryRowPanel::FocusSalePrice() {
    txtSP->setFocus();
    txtSP->selectAll();
}

void EntryRowPanel::AddToQuantity(std::int64_t units) {
    Show(txtQty, FormatSum(Text(txtQty), std::to_string(units), values_().qty_decimals));
    // As after a step: the next figure typed replaces the quantity.
    int length = static_cast<int>(txtQty->text().size());
    txtQty->setSelection(length, -length);
}

void EntryRowPanel::SetQuantity(double quantity) {
    Show(txtQty, FormatDecimal(quantity, values_().qty_decimals));
    int length = static_cast<int>(txtQty->text().size());
    txtQty->setSelection(length, -length);
}

void EntryRowPanel::Step(int direction) {
    double value = RoundHalfEven(ReadNumber(Text(txtQty))) + direction;
    value = std::clamp(value, 0.0, kHighestQuantity);
    Show(txtQty, FormatDecimal(value, 0));
    NormaliseQuantity();
}

// A release that one of the row's controls let pass ends here: the controls' own handling has
// run. Only a release on the row's bare background is the window's.
void EntryRowPanel::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(childAt(event->position().toPoint()) != nullptr);
}

bool EntryRowPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == txtQty || box == txtTotal || box == txtSP) return BoxEvent(box, event);
    return false;
}

// The clipboard keeps the filtered text, and the box pastes it; the arrows step the quantity by
// whole units; Enter moves along the row or asks for the Load; only number characters type.
bool EntryRowPanel::BoxKeyPress(QLineEdit* box, QKeyEvent* key) {
    if (key->matches(QKeySequence::Paste)) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QString text = clipboard->text();
        if (!text.isEmpty()) clipboard->setText(NumberCharacters(text));
        return false;
    }
    if (box == txtQty && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        StepQuantity(key->key() == Qt::Key_Up);
        return false;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        EnterIn(box);
        return true;
    }
    QString text = key->text();
    if (text.isEmpty() || text.at(0).unicode() < 32) return false;
    // Ctrl with a letter is a control character (Ctrl+Z is 26), whatever text the platform gives
    // the key.
    if (key->modifiers() & Qt::ControlModifier) return false;
    QChar c = text.at(0);
    bool number_character =
        c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    return !number_character;  // anything else never reaches the box
}

void EntryRowPanel::StepQuantity(bool up) {
    double whole = RoundHalfEven(ReadNumber(Text(txtQty)));
    int places = values_().qty_decimals;
    if (up) {
        Show(txtQty, FormatDecimal(whole + 1, places));
    } else if (whole > 1) {
        Show(txtQty, FormatDecimal(whole - 1, places));
    }
}

void EntryRowPanel::EnterIn(QLineEdit* box) {
    if (box == txtQty) {
        txtTotal->setFocus();
    } else if (box == txtTotal && IsBlank(Text(box)) && !implied_total_.empty()) {
        // The quantity at the default unit cost: a scanned line needs no more.
        if (load_ready_) {
            emit postWanted();
        } else {
            txtSP->setFocus();  // the sale price is still missing
        }
    } else if (IsBlank(Text(box))) {
        emit searchWanted();
    } else if (box == txtTotal) {
        txtSP->setFocus();
    } else {
        emit loadWanted();
    }
}

void EntryRowPanel::BoxFocusOut(QLineEdit* box, const QFocusEvent* event) {
    // Only a move to another control leaves the box; another window or a pop-up taking the
    // focus for a while does not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    if (box == txtQty) {
        NormaliseQuantity();
    } else {
        NormalisePrice(box);
    }
}

bool EntryRowPanel::BoxEvent(QLineEdit* box, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return BoxKeyPress(box, static_cast<QKeyEvent*>(event));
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
            BoxFocusOut(box, static_cast<QFocusEvent*>(event));
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::MiddleButton) return false;
            InsertFiltered(box, QGuiApplication::clipboard()->text(QClipboard::Selection),
                           box->cursorPositionAt(mouse->position().toPoint()));
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            InsertFiltered(box, drop->mimeData()->text(),
                           box->cursorPositionAt(drop->position().toPoint()));
            drop->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ovrin
