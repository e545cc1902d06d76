#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace ovrin {

// The maker's addresses that the dialogs show as links; the reserved example domain points
// nowhere real.
inline constexpr const char* kMakerWebSite = "https://ovrin.example.com";
inline constexpr const char* kMakerEmail = "support@ovrin.example.com";
inline constexpr const char* kInstallationNotesPage =
    "https://ovrin.example.com/installation-notes";
inline constexpr const char* kPrivacyNoticePage = "https://ovrin.example.com/privacy";

// A label named name that shows text as a link to target. A click hands the target to the
// desktop (QDesktopServices::openUrl): a web page opens in the user's browser, a mailto: address
// in the mail program.
QLabel* MakerLink(QWidget* parent, const char* name, const QString& text, const QString& target);

}  // namespace ovrin
