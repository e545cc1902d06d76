#pragma once

#include <QString>
#include <QTextDocument>
#include <string_view>

namespace ovrin::ui {

// The core's UTF-8 text as Qt text.
inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A tool tip that shows text exactly as written: a text Qt would take for markup is turned into
// rich text that displays it literally, so data can never show as a link or formatting.
inline QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace ovrin::ui
