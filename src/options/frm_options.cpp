#include "frm_options.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "entry/number_text.h"
#include "options_rules.h"
#include "platform/ui/accessible.h"
#include "platform/ui/twips.h"
#include "platform/ui/up_down.h"
#include "program_info.h"
#include "support/library.h"
#include "support/settings_io.h"

namespace ovrin {

namespace {
constexpr const char* kMinimumTip =
    "Select the minimum number of characters that must be entered in the search box before a "
    "Product search will be carried out.";
}

frmOptions::frmOptions(Library& library, QWidget* parent) : QDialog(parent), library_(library) {
    setObjectName(QStringLiteral("frmOptions"));
    // Wider than designed by the receiving frame on the right; the designed controls keep their
    // places.
    setFixedSize(ui::TwipsToPixels(8670, this), ui::TwipsToPixels(2670, this));
    fraMain = new QGroupBox(QStringLiteral("Options"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    QFont bold = fraMain->font();
    bold.setBold(true);
    fraMain->setFont(bold);
    QFont body = font();  // the frame's caption only is bold
    body.setBold(false);
    body.setPointSizeF(8.25);
    // The labels must end before the boxes at 1920 twips, and the designed count caption must
    // fit its 1695 twips, whatever font stands in for the designed one on this system.
    auto fits = [this](const QFont& font) {
        QFontMetrics metrics(font);
        return metrics.horizontalAdvance(QStringLiteral("Cache Selection Field")) <=
                   ui::TwipsToPixels(1920 - 240 - 60, this) &&
               metrics.horizontalAdvance(QStringLiteral("(9999 Records Cached)")) <=
                   ui::TwipsToPixels(1695, this);
    };
    while (body.pointSizeF() > 6 && !fits(body))
        body.setPointSizeF(body.pointSizeF() - 0.25);
    ui::PlaceInTwips(fraMain, 120, 120, 4335, 1935);
    const char* captions[] = {"Cache Product List", "Cache Selection Field", "Search Descriptions",
                              "Min Search Length"};
    for (int i = 0; i < 4; ++i) {
        lblLabel[i] = new QLabel(QString::fromUtf8(captions[i]), fraMain);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel"));
        lblLabel[i]->setFont(body);
        lblLabel[i]->adjustSize();
        ui::MoveInTwips(lblLabel[i], 240, 360 + 360 * i);
    }
    chkCache = new QCheckBox(fraMain);
    chkCache->setObjectName(QStringLiteral("chkCache"));
    ui::MoveInTwips(chkCache, 1920, 360);
    lblCache = new QLabel(QStringLiteral("(9999 Records Cached)"), fraMain);
    lblCache->setObjectName(QStringLiteral("lblCache"));
    lblCache->setFont(body);
    ui::PlaceInTwips(lblCache, 2280, 360, 1695, 195);
    cobField = new QComboBox(fraMain);
    cobField->setObjectName(QStringLiteral("cobField"));
    cobField->setFont(body);
    ui::PlaceInTwips(cobField, 1920, 660, 2280, 315);
    chkDesc = new QCheckBox(fraMain);
    chkDesc->setObjectName(QStringLiteral("chkDesc"));
    ui::MoveInTwips(chkDesc, 1920, 1080);
    txtStk = new QLineEdit(fraMain);
    txtStk->setObjectName(QStringLiteral("txtStk"));
    txtStk->setFont(body);
    txtStk->setToolTip(QString::fromUtf8(kMinimumTip));
    ui::PlaceInTwips(txtStk, 1920, 1395, 240, 285);
    updStk = new ui::UpDown(fraMain);
    updStk->setObjectName(QStringLiteral("updStk"));
    updStk->setToolTip(QString::fromUtf8(kMinimumTip));
    ui::PlaceInTwips(updStk, 2160, 1410, 255, 285);
    // The boxes have no caption of their own: the label beside each names it for screen readers.
    ui::LabelControl(lblLabel[0], chkCache);
    ui::LabelControl(lblLabel[1], cobField);
    ui::LabelControl(lblLabel[2], chkDesc);
    ui::LabelControl(lblLabel[3], txtStk);
    updStk->setAccessibleName(lblLabel[3]->text());

    fraReceiving = new QGroupBox(QStringLiteral("Receiving"), this);
    fraReceiving->setObjectName(QStringLiteral("fraReceiving"));
    fraReceiving->setFont(bold);
    ui::PlaceInTwips(fraReceiving, 4575, 120, 3960, 1935);
    chkExact = new QCheckBox(QStringLiteral("Pick on exact code"), fraReceiving);
    chkExact->setObjectName(QStringLiteral("chkExact"));
    chkExact->setFont(body);
    chkExact->setToolTip(QStringLiteral(
        "Tick this box to pick a product by pressing Enter after its exact stock code, as a "
        "barcode scanner does."));
    chkExact->adjustSize();
    ui::MoveInTwips(chkExact, 240, 360);
    lblBurst = new QLabel(QStringLiteral("Keystroke burst (ms)"), fraReceiving);
    lblBurst->setObjectName(QStringLiteral("lblBurst"));
    lblBurst->setFont(body);
    lblBurst->adjustSize();
    ui::MoveInTwips(lblBurst, 240, 735);
    txtBurst = new QLineEdit(fraReceiving);
    txtBurst->setObjectName(QStringLiteral("txtBurst"));
    txtBurst->setFont(body);
    txtBurst->setValidator(new QIntValidator(0, kLongestScanBurstMs, txtBurst));
    txtBurst->setToolTip(QStringLiteral(
        "Keys typed closer together than this many milliseconds after a product is picked go "
        "to the search, not to the quantity. 0 turns this off."));
    ui::PlaceInTwips(txtBurst, 2880, 705, 720, 285);
    ui::LabelControl(lblBurst, txtBurst);
    chkToday = new QCheckBox(QStringLiteral("Show today's adjustments at start"), fraReceiving);
    chkToday->setObjectName(QStringLiteral("chkToday"));
    chkToday->setFont(body);
    chkToday->setToolTip(QStringLiteral(
        "Tick this box to list the adjustments you booked today in this company when the "
        "program starts."));
    chkToday->adjustSize();
    ui::MoveInTwips(chkToday, 240, 1080);

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    ui::PlaceInTwips(picButtons, 1440, 2160, 2895, 375);
    cmdOk = new QPushButton(QStringLiteral("OK"), picButtons);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setToolTip(
        QStringLiteral("Press this button to save any changes and close this window."));
    cmdOk->setDefault(true);
    ui::PlaceInTwips(cmdOk, 0, 0, 1335, 375);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), picButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(
        QStringLiteral("Press this button to close this window without saving any changes."));
    ui::PlaceInTwips(cmdCancel, 1560, 0, 1335, 375);

    setTabOrder(chkCache, cobField);
    setTabOrder(cobField, chkDesc);
    setTabOrder(chkDesc, txtStk);
    setTabOrder(txtStk, updStk);
    setTabOrder(updStk, chkExact);
    setTabOrder(chkExact, txtBurst);
    setTabOrder(txtBurst, chkToday);
    setTabOrder(chkToday, cmdOk);
    setTabOrder(cmdOk, cmdCancel);

    connect(chkCache, &QCheckBox::toggled, this, &frmOptions::chkCache_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmOptions::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc too
    connect(updStk, &ui::UpDown::stepped, this, &frmOptions::updStk_Stepped);
    Form_Load();
}

void frmOptions::Form_Load() {
    Settings& settings = library_.values.Settings;
    setWindowTitle(QString::fromUtf8(kProgramTitle) + QStringLiteral(" - Options"));
    if (ApplyFirstRunDefaults(settings)) {
        Status saved = SaveSettings(library_.values, library_.store);
        if (!saved)
            library_.prompts.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    }
    cobField->clear();
    for (const char* field : kSelectionFields)
        cobField->addItem(QString::fromUtf8(field));
    cobField->setCurrentIndex(SelectionFieldPosition(settings[SettingItem::CacheSelectionField]));
    chkCache->setChecked(settings.CacheProductList());
    chkDesc->setChecked(settings.SearchDescriptions());
    txtStk->setText(QString::fromStdString(settings[SettingItem::MinSearchLength]));
    chkExact->setChecked(settings.PickOnExactCode());
    txtBurst->setText(QString::number(settings.ScanBurstMs()));
    chkToday->setChecked(settings.ShowTodaysAdjustments());
    lblCache->setText(QString::fromStdString(RecordsCachedCaption(settings.RecordsCached())));
    // A count longer than the designed four digits widens the caption rather than cutting it.
    lblCache->resize(lblCache->size().expandedTo(lblCache->sizeHint()));
    chkCache_Click();
}

void frmOptions::chkCache_Click() {
    lblCache->setVisible(chkCache->isChecked());
}

void frmOptions::updStk_Stepped(int direction) {
    double value = ReadNumber(txtStk->text().toStdString()) + direction;
    value = std::clamp(value, 2.0, 9.0);
    txtStk->setText(QString::number(static_cast<int>(value)));
}

void frmOptions::cmdOk_Click() {
    Settings& settings = library_.values.Settings;
    settings[SettingItem::CacheSelectionField] = cobField->currentText().trimmed().toStdString();
    settings[SettingItem::CacheProductList] = chkCache->isChecked() ? "Y" : "N";
    settings[SettingItem::SearchDescriptions] = chkDesc->isChecked() ? "Y" : "N";
    settings[SettingItem::MinSearchLength] = txtStk->text().trimmed().toStdString();
    settings[SettingItem::PickOnExactCode] = chkExact->isChecked() ? "Y" : "N";
    // An emptied box keeps the default rather than turning bursts off; the box lets through a
    // number of four digits above the longest, which is held to the longest.
    std::int64_t burst =
        ReadStoredNumber(txtBurst->text().toStdString(), 0, 9999).value_or(kDefaultScanBurstMs);
    settings[SettingItem::ScanBurstMs] =
        std::to_string(std::min<std::int64_t>(burst, kLongestScanBurstMs));
    settings[SettingItem::ShowTodaysAdjustments] = chkToday->isChecked() ? "Y" : "N";
    Status saved = SaveSettings(library_.values, library_.store);
    if (!saved) library_.prompts.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    accept();
}

}  // namespace ovrin
