/*
 * Walks every widget of a window and collects a message for each one whose text cannot be shown
 * whole. Each widget visible within the window is first checked for lying wholly inside its
 * parent's rectangle. Its needed size is then compared with its room. Labels, check boxes, radio
 * buttons and group boxes use their own size hints. Push buttons, combo boxes and line edits
 * measure their text with font metrics against the content rectangle their style reports, through
 * the helpers in the unnamed namespace.
 */
#include "text_fits.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

namespace ovrin::testing {

namespace {
std::string Describe(const QWidget& widget, const QString& text, QSize need, QSize has) {
    return widget.objectName().toStdString() + " (" + widget.metaObject()->className() + "): \"" +
           text.toStdString() + "\" needs " + std::to_string(need.width()) + " x " +
           std::to_string(need.height()) + ", has " + std::to_string(has.width()) + " x " +
           std::to_string(has.height());
}

// Both sides must fit and equal counts as fitting: a need of 80 x 20 fits a room of 80 x 20.
bool Fits(QSize need, QSize has) {
    return need.width() <= has.width() && need.height() <= has.height();
}

// The room inside a push button's frame, where the style draws its caption.
QSize ButtonRoom(QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // The default flag is passed because the style may frame a default button differently, which
    // changes its content rectangle.
    if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).size();
}

QSize ComboRoom(QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    // Editability is set so the style measures the edit field of the kind of box actually shown.
    option.editable = combo.isEditable();
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .size();
}

// A text box draws its text inside its contents less its text margins and two pixels each side.
QSize LineEditRoom(QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    room = room.marginsRemoved(edit.textMargins());
    // With no text margins and contents of 100 x 24, the room left is 96 x 22.
    return room.adjusted(2, 1, -2, -1).size();
}
}  // namespace

std::vector<std::string> CutOffTexts(QWidget& window) {
    std::vector<std::string> cut;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Skips widgets hidden themselves or through any ancestor up to the window, even when the
        // window itself is not yet shown.
        if (!widget->isVisibleTo(&window)) continue;
        bool shows_text = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                          qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                          qobject_cast<QGroupBox*>(widget);
        QWidget* parent = widget->parentWidget();
        // This check is separate from the size checks below, so one widget can add two entries.
        if (shows_text && parent && !parent->rect().contains(widget->geometry())) {
            cut.push_back(widget->objectName().toStdString() + " (" +
                          widget->metaObject()->className() + ") runs out of " +
                          parent->objectName().toStdString());
        }
        QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty()) continue;
            QSize need = label->sizeHint();
            // A wrapping label is not judged on width, only on the height it needs at its current
            // width.
            if (label->wordWrap()) need = QSize(0, label->heightForWidth(label->width()));
            if (!Fits(need, label->size()))
                cut.push_back(Describe(*label, label->text(), need, label->size()));
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // TextShowMnemonic keeps the '&' of a shortcut from being measured as a character.
            QSize need = metrics.size(Qt::TextShowMnemonic, button->text());
            if (!Fits(need, ButtonRoom(*button)))
                cut.push_back(Describe(*button, button->text(), need, ButtonRoom(*button)));
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            auto* box = static_cast<QAbstractButton*>(widget);
            if (box->text().isEmpty()) continue;
            if (!Fits(box->sizeHint(), box->size()))
                cut.push_back(Describe(*box, box->text(), box->sizeHint(), box->size()));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                // Every entry is measured, not just the current one, so each entry that is too
                // long adds its own message.
                QSize need = metrics.size(0, combo->itemText(i));
                if (!Fits(need, ComboRoom(*combo)))
                    cut.push_back(Describe(*combo, combo->itemText(i), need, ComboRoom(*combo)));
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->text().isEmpty()) continue;
            // The text as shown is measured, so a masked box counts its mask characters.
            QSize need = metrics.size(0, edit->displayText());
            if (!Fits(need, LineEditRoom(*edit)))
                cut.push_back(Describe(*edit, edit->text(), need, LineEditRoom(*edit)));
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            if (frame->title().isEmpty()) continue;
            // The group box's minimum size hint is the measure used for its title.
            if (!Fits(frame->minimumSizeHint(), frame->size()))
                cut.push_back(
                    Describe(*frame, frame->title(), frame->minimumSizeHint(), frame->size()));
        }
    }
    return cut;
}

}  // namespace ovrin::testing
