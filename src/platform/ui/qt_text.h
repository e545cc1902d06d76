#pragma once

#include <QString>
#include <string_view>

namespace ovrin::ui {

// The core's UTF-8 text as Qt text.
inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace ovrin::ui
