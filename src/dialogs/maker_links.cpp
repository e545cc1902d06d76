#include "maker_links.h"

#include <QLabel>

namespace ovrin {

QLabel* MakerLink(QWidget* parent, const char* name, const QString& text, const QString& target) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
        parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    return label;
}

}  // namespace ovrin
