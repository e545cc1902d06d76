#include "maker_links.h"

#include <QFocusEvent>
#include <QLabel>

namespace ovrin {

namespace {
// A label holding one link. Tab onto it lights the link at once (a plain label would take a
// second Tab to reach the link inside it, showing no focus in between), and Enter opens it.
class LinkLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        QLabel::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason) focusNextPrevChild(true);
        if (event->reason() == Qt::BacktabFocusReason) focusNextPrevChild(false);
    }
};
}  // namespace

QLabel* MakerLink(QWidget* parent, const char* name, const QString& text, const QString& target) {
    auto* label = new LinkLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setAccessibleName(text);
    return label;
}

}  // namespace ovrin
