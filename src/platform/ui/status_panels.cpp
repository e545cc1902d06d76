/*
 * Lays out three sunken labels side by side inside a frame. Each resize, and each new text for
 * panel 3, runs Arrange again so the widths follow the frame and that text.
 */
#include "status_panels.h"

#include <QLabel>

#include "twips.h"

namespace ovrin::ui {

namespace {
constexpr double kPanel1Width = 2280;
constexpr double kPanel2Minimum = 1440;
constexpr double kPanel3Minimum = 360;
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QFrame(parent) {
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panels_[i]->setMargin(1);
    }
}

// Takes the panel numbers 1 to 3 and maps them to indexes 0 to 2.
QLabel* StatusPanels::Panel(int panel) const {
    return panels_[panel - 1];
}

void StatusPanels::SetText(int panel, const QString& text) {
    Panel(panel)->setText(text);
    // Only panel 3's width depends on its text, so only its text needs a new layout.
    if (panel == 3) Arrange();
}

QString StatusPanels::Text(int panel) const {
    return Panel(panel)->text();
}
void StatusPanels::SetToolTip(int panel, const QString& tip) {
    Panel(panel)->setToolTip(tip);
}
QString StatusPanels::ToolTip(int panel) const {
    return Panel(panel)->toolTip();
}

void StatusPanels::resizeEvent(QResizeEvent*) {
    Arrange();
}

void StatusPanels::Arrange() {
    int first = TwipsToPixels(kPanel1Width, this);
    // As wide as its text with the panel's own frame and margins, at any screen density.
    int third = std::max(TwipsToPixels(kPanel3Minimum, this), panels_[2]->sizeHint().width());
    // Panel 2 takes what is left after panel 1, panel 3 and two 2-pixel gaps. At 96 dpi with a
    // FontScale of 1, a 600-pixel frame and a 50-pixel third panel give 600 - 152 - 50 - 4 = 394
    // pixels. Below its 96-pixel minimum, panel 2 keeps that minimum and panel 3 runs past the
    // right edge.
    int second = std::max(TwipsToPixels(kPanel2Minimum, this), width() - first - third - 4);
    // Panels start 2 pixels down, leaving a gap above them.
    int h = height() - 2;
    panels_[0]->setGeometry(0, 2, first, h);
    panels_[1]->setGeometry(first + 2, 2, second, h);
    panels_[2]->setGeometry(first + second + 4, 2, third, h);
}

}  // namespace ovrin::ui
