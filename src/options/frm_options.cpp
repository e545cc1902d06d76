/*
 * Builds the options dialog by hand in the designed twips, fills it from the company's settings
 * and saves them on OK. The constructor's order matters. The body font is chosen before the frames
 * so their captions fit. The receiving frame fixes the dialog's width before BuildButtons aligns
 * the buttons to it. ConnectControls needs every control to exist, and Form_Load runs last to fill
 * them. OK saves the price rule through the given saver first and writes the other settings to the
 * store only if that succeeds.
 */
#include "frm_options.h"

#include <algorithm>
#include <cctype>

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
#include "platform/ui/screen_fit.h"
#include "platform/ui/twips.h"
#include "platform/ui/up_down.h"
#include "posting/price_rule.h"
#include "program_info.h"
#include "support/settings_io.h"

namespace ovrin {

namespace {
// Shared by the minimum's box and its up-down control.
constexpr const char* kMinimumTip =
    "Select the minimum number of characters that must be entered in the search box before a "
    "Product search will be carried out.";
// Both frames: the designed height and the receiving frame's price rule, its caption and its box.
constexpr double kFrameHeight = 1935 + 720;
}  // namespace

// The dialog holds its own options and edits them; store and prompts are kept by reference and
// must outlive the dialog. An empty save_rule makes the rule read-only.
frmOptions::frmOptions(CompanyOptions options, registry::SettingsStore& store, UserPrompts& prompts,
                       QWidget* parent, PriceRuleSaver save_rule)
    : QDialog(parent),
      options_(std::move(options)),
      store_(store),
      prompts_(prompts),
      save_rule_(std::move(save_rule)) {
    setObjectName(QStringLiteral("frmOptions"));
    ui::KeepInsideScreen(this);
    QFont bold = font();  // the frames' captions
    bold.setBold(true);
    const QFont body = BodyFont();
    BuildOptionsFrame(bold, body);
    BuildReceivingFrame(bold, body);
    BuildButtons();
    ConnectControls();
    Form_Load();
}

QFont frmOptions::BodyFont() {
    QFont body = font();  // the frames' captions only are bold
    body.setBold(false);
    // The starting size, which the loop below shrinks in quarter points.
    body.setPointSizeF(8.25);
    // The labels must end before the boxes at 1920 twips, and the designed count caption must
    // fit its 1695 twips, whatever font stands in for the designed one on this system.
    auto fits = [this](const QFont& font) {
        QFontMetrics metrics(font);
        // The allowance 1920 - 240 - 60 runs from the captions' left edge at 240 twips to the
        // boxes' column, less a 60-twip gap.
        return metrics.horizontalAdvance(QStringLiteral("Cache Selection Field")) <=
                   ui::TwipsToPixels(1920 - 240 - 60, this) &&
               metrics.horizontalAdvance(QStringLiteral("(9999 Records Cached)")) <=
                   ui::TwipsToPixels(1695, this);
    };
    // Steps down a quarter point at a time (8.25, 8.0, 7.75 …) and stops at the first size where
    // both captions fit. It never goes below 6 points, even if they still do not fit.
    while (body.pointSizeF() > 6 && !fits(body))
        body.setPointSizeF(body.pointSizeF() - 0.25);
    return body;
}

// Wider than designed by the receiving frame on the right (sized at its end); the designed
// controls keep their places, but for the minimum's box, which takes two digits.
void frmOptions::BuildOptionsFrame(const QFont& bold, const QFont& body) {
    fraMain = new QGroupBox(QStringLiteral("Options"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    fraMain->setFont(bold);
    // 4335 twips wide; the receiving frame is placed 120 twips to its right.
    ui::PlaceInTwips(fraMain, 120, 120, 4335, kFrameHeight);
    const char* captions[] = {"Cache Product List", "Cache Selection Field", "Search Descriptions",
                              "Min Search Length"};
    for (int i = 0; i < 4; ++i) {
        lblLabel[i] = new QLabel(QString::fromUtf8(captions[i]), fraMain);
        lblLabel[i]->setObjectName(QStringLiteral("lblLabel"));
        lblLabel[i]->setFont(body);
        lblLabel[i]->adjustSize();
        // One row every 360 twips, starting at 360; the boxes use the same rows.
        ui::MoveInTwips(lblLabel[i], 240, 360 + 360 * i);
    }
    chkCache = new QCheckBox(fraMain);
    chkCache->setObjectName(QStringLiteral("chkCache"));
    ui::MoveInTwips(chkCache, 1920, 360);
    lblCache = new QLabel(QStringLiteral("(9999 Records Cached)"), fraMain);
    lblCache->setObjectName(QStringLiteral("lblCache"));
    lblCache->setFont(body);
    // Sized for four digits; Form_Load widens it for a longer count.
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
    // Two digits and the box's own margins, in whatever font stands in for the designed one.
    txtStk->resize(
        std::max(txtStk->width(), QFontMetrics(body).horizontalAdvance(QStringLiteral("99")) +
                                      ui::TwipsToPixels(180, this)),
        txtStk->height());
    updStk = new ui::UpDown(fraMain);
    updStk->setObjectName(QStringLiteral("updStk"));
    updStk->setToolTip(QString::fromUtf8(kMinimumTip));
    ui::PlaceInTwips(updStk, 2160, 1410, 255, 285);
    // Placed after the widening, so the up-down moves right with the box instead of covering it.
    updStk->move(txtStk->geometry().right() + 1, updStk->y());  // against the box, as designed
    // The boxes have no caption of their own: the label beside each names it for screen readers.
    ui::LabelControl(lblLabel[0], chkCache);
    ui::LabelControl(lblLabel[1], cobField);
    ui::LabelControl(lblLabel[2], chkDesc);
    ui::LabelControl(lblLabel[3], txtStk);
    // Only the tick boxes get click-through, so clicking their caption toggles them.
    ui::ClickThrough(lblLabel[0], chkCache);
    ui::ClickThrough(lblLabel[2], chkDesc);
    // The up-down takes the same accessible name as the box it steps.
    updStk->setAccessibleName(lblLabel[3]->text());
}

void frmOptions::BuildReceivingFrame(const QFont& bold, const QFont& body) {
    fraReceiving = new QGroupBox(QStringLiteral("Receiving"), this);
    fraReceiving->setObjectName(QStringLiteral("fraReceiving"));
    fraReceiving->setFont(bold);
    // As in the frame beside it: each caption on the left, its box in one column to the right.
    const char* receiving[] = {"Pick on exact code", "Keystroke burst (ms)",
                               "Reflex Enter guard (ms)", "Show today's adjustments at start",
                               "Price rule"};
    int column = 0;
    for (int i = 0; i < 5; ++i) {
        lblReceiving[i] = new QLabel(QString::fromUtf8(receiving[i]), fraReceiving);
        lblReceiving[i]->setObjectName(QStringLiteral("lblReceiving"));
        lblReceiving[i]->setFont(body);
        lblReceiving[i]->adjustSize();
        ui::MoveInTwips(lblReceiving[i], 240, 360 + 360 * i);
        column = std::max(column, lblReceiving[i]->geometry().right() + 1);
    }
    column += ui::TwipsToPixels(120, this);
    auto number_box = [&](const char* name, int highest, int row, const char* tip) {
        auto* box = new QLineEdit(fraReceiving);
        box->setObjectName(QString::fromUtf8(name));
        box->setFont(body);
        // The validator is parented to the box, so it goes with it; it accepts 0 up to the given
        // highest value.
        box->setValidator(new QIntValidator(0, highest, box));
        box->setToolTip(QString::fromUtf8(tip));
        // A number box sits 45 twips above its caption's row top and is 600 twips wide.
        box->setGeometry(column, ui::TwipsToPixels(315 + 360 * row, this),
                         ui::TwipsToPixels(600, this), ui::TwipsToPixels(285, this));
        return box;
    };
    auto tick_box = [&](const char* name, int row, const char* tip) {
        auto* box = new QCheckBox(fraReceiving);
        box->setObjectName(QString::fromUtf8(name));
        box->setToolTip(QString::fromUtf8(tip));
        box->adjustSize();
        box->move(column, ui::TwipsToPixels(360 + 360 * row, this));
        // Clicking the row's caption toggles the box.
        ui::ClickThrough(lblReceiving[row], box);
        return box;
    };
    chkExact = tick_box("chkExact", 0,
                        "Tick this box to pick a product by pressing Enter after its exact stock "
                        "code, as a barcode scanner does.");
    txtBurst = number_box("txtBurst", kLongestScanBurstMs, 1,
                          "Keys typed closer together than this many milliseconds after a product "
                          "is picked go to the search, not to the quantity. 0 turns this off.");
    txtReflex = number_box("txtReflex", kLongestReflexEnterMs, 2,
                           "An Enter pressed this many milliseconds or less after a product is "
                           "picked by typing, before the quantity is touched, is taken as the "
                           "search's own Enter and stays in Quantity. 0 turns this off.");
    chkToday = tick_box("chkToday", 3,
                        "Tick this box to list the adjustments you booked today in this company "
                        "when the program starts.");
    ui::LabelControl(lblReceiving[0], chkExact);
    ui::LabelControl(lblReceiving[1], txtBurst);
    ui::LabelControl(lblReceiving[2], txtReflex);
    ui::LabelControl(lblReceiving[3], chkToday);
    txtRule = new QLineEdit(fraReceiving);
    txtRule->setObjectName(QStringLiteral("txtRule"));
    txtRule->setFont(body);
    txtRule->setMaxLength(200);
    txtRule->setPlaceholderText(QStringLiteral("none"));
    txtRule->setToolTip(QStringLiteral(
        "The rule the company's sales prices follow when stock is received: markup=PERCENT on "
        "the unit cost, then ending=.99 or step=0.05, and lowest-margin=PERCENT, under which a "
        "sales price is asked about before Load. For example \"markup=40 ending=.99 "
        "lowest-margin=10\". Empty for none. The rule is the company's, for every user."));
    // The frame, and the dialog with it, take whatever width the captions need.
    int frame_width = std::max(ui::TwipsToPixels(3960, this),
                               txtBurst->geometry().right() + 1 + ui::TwipsToPixels(240, this));
    // A rule is longer than a number: its box takes the row under its caption, the frame's width.
    const int margin = ui::TwipsToPixels(240, this);
    // Placed on row 5, under its caption on row 4, spanning the frame less a 240-twip margin on
    // each side.
    txtRule->setGeometry(margin, ui::TwipsToPixels(315 + 360 * 5, this), frame_width - 2 * margin,
                         ui::TwipsToPixels(285, this));
    ui::LabelControl(lblReceiving[4], txtRule);
    // 4575 twips is 120 past the options frame's right edge at 120 + 4335.
    fraReceiving->setGeometry(ui::TwipsToPixels(4575, this), ui::TwipsToPixels(120, this),
                              frame_width, ui::TwipsToPixels(kFrameHeight, this));
    const int dialog_width = fraReceiving->geometry().right() + 1 + ui::TwipsToPixels(135, this);
    // A fixed size, so the dialog cannot be resized; the height leaves room for the button row
    // under the frames.
    setFixedSize(dialog_width, ui::TwipsToPixels(kFrameHeight + 735, this));
}

void frmOptions::BuildButtons() {
    // OK and Cancel under the whole dialog, their right edge 120 twips inside the frames'.
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    // The row lies 225 twips under the frames and is 375 high, which leaves 135 twips below it in
    // the dialog's fixed height.
    picButtons->setGeometry(
        fraReceiving->geometry().right() + 1 - ui::TwipsToPixels(120 + 2895, this),
        ui::TwipsToPixels(kFrameHeight + 225, this), ui::TwipsToPixels(2895, this),
        ui::TwipsToPixels(375, this));
    cmdOk = new QPushButton(QStringLiteral("OK"), picButtons);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setToolTip(
        QStringLiteral("Press this button to save any changes and close this window."));
    // As the default button, OK is pressed by Enter in a box.
    cmdOk->setDefault(true);
    ui::PlaceInTwips(cmdOk, 0, 0, 1335, 375);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), picButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(
        QStringLiteral("Press this button to close this window without saving any changes."));
    ui::PlaceInTwips(cmdCancel, 1560, 0, 1335, 375);
    ui::HoldChildren(picButtons);
}

void frmOptions::ConnectControls() {
    // Tab runs down the options frame, then the receiving frame, then OK and Cancel.
    setTabOrder(chkCache, cobField);
    setTabOrder(cobField, chkDesc);
    setTabOrder(chkDesc, txtStk);
    setTabOrder(txtStk, updStk);
    setTabOrder(updStk, chkExact);
    setTabOrder(chkExact, txtBurst);
    setTabOrder(txtBurst, txtReflex);
    setTabOrder(txtReflex, chkToday);
    setTabOrder(chkToday, txtRule);
    setTabOrder(txtRule, cmdOk);
    setTabOrder(cmdOk, cmdCancel);

    // Only toggled is connected; setting the box to its current state raises nothing, which is why
    // Form_Load calls chkCache_Click itself.
    connect(chkCache, &QCheckBox::toggled, this, &frmOptions::chkCache_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmOptions::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc too
    connect(updStk, &ui::UpDown::stepped, this, &frmOptions::updStk_Stepped);
}

void frmOptions::Form_Load() {
    Settings& settings = options_.settings;
    setWindowTitle(QString::fromUtf8(kProgramTitle) + QStringLiteral(" - Options"));
    // A failure to apply the defaults is reported, and the dialog still loads whatever the
    // settings hold.
    if (Status saved = ApplyFirstRunDefaults(options_.settings, options_.place, store_); !saved)
        prompts_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    // Cleared first so the list holds each known field only once.
    cobField->clear();
    for (std::string_view field : kSelectionFields)
        cobField->addItem(QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
    // The stored field name is turned into its position in kSelectionFields.
    cobField->setCurrentIndex(SelectionFieldPosition(settings[SettingItem::CacheSelectionField]));
    chkCache->setChecked(settings.CacheProductList());
    chkDesc->setChecked(settings.SearchDescriptions());
    txtStk->setText(QString::fromStdString(settings[SettingItem::MinSearchLength]));
    chkExact->setChecked(settings.PickOnExactCode());
    txtBurst->setText(QString::number(settings.ScanBurstMs()));
    txtReflex->setText(QString::number(settings.ReflexEnterMs()));
    chkToday->setChecked(settings.ShowTodaysAdjustments());
    txtRule->setText(QString::fromStdString(options_.price_rule));
    // Without a saver the rule is shown but cannot be edited, and SavePriceRule does not save it.
    txtRule->setReadOnly(!save_rule_);
    lblCache->setText(QString::fromStdString(RecordsCachedCaption(settings.RecordsCached())));
    // A count longer than the designed four digits widens the caption rather than cutting it.
    lblCache->resize(lblCache->size().expandedTo(lblCache->sizeHint()));
    // Brings the count's visibility in line with the box as loaded.
    chkCache_Click();
}

void frmOptions::chkCache_Click() {
    lblCache->setVisible(chkCache->isChecked());
}

void frmOptions::updStk_Stepped(int direction) {
    // Steps by one from what the box holds and keeps the result within 2 to 9: "9" stepped up
    // stays 9, and "5" stepped down becomes 4.
    double value = ReadNumber(txtStk->text().toStdString()) + direction;
    value = std::clamp(value, 2.0, 9.0);
    txtStk->setText(QString::number(static_cast<int>(value)));
}

bool frmOptions::SavePriceRule() {
    // simplified trims and collapses runs of whitespace, so a change of spacing alone does not
    // count as a change.
    const std::string typed = txtRule->text().simplified().toStdString();
    // Unchanged text, or having no saver, counts as success and saves nothing.
    if (typed == options_.price_rule || !save_rule_) return true;
    std::string rule;
    // An empty box saves an empty rule, which removes it.
    if (!typed.empty()) {
        Result<PriceRule> parsed = ParsePriceRule(typed);
        if (!parsed) {
            std::string why = parsed.error();
            // The parser's reason is shown as a sentence, with a capital letter and a full stop.
            why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            prompts_.Message(why + ".", kProgramTitle, MessageIcon::Exclamation);
            return false;
        }
        // The rule is saved in the form PriceRuleText gives, not as typed, and options_ keeps that
        // form for the next comparison.
        rule = PriceRuleText(parsed.value());
    }
    if (Status saved = save_rule_(rule); !saved) {
        prompts_.Message("The price rule could not be saved: " + saved.error(), kProgramTitle,
                         MessageIcon::Exclamation);
        return false;
    }
    // Updated only after the saver has succeeded.
    options_.price_rule = rule;
    return true;
}

void frmOptions::cmdOk_Click() {
    // The rule is saved before anything else. When that fails, the dialog stays open with the rule
    // selected, and none of the other settings are saved.
    if (!SavePriceRule()) {
        txtRule->setFocus();
        txtRule->selectAll();
        return;
    }
    Settings& settings = options_.settings;
    // Each setting is stored as text, with tick boxes stored as "Y" or "N".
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
    std::int64_t reflex =
        ReadStoredNumber(txtReflex->text().toStdString(), 0, 9999).value_or(kDefaultReflexEnterMs);
    settings[SettingItem::ReflexEnterMs] =
        std::to_string(std::min<std::int64_t>(reflex, kLongestReflexEnterMs));
    // A save error is shown, yet the dialog still closes with accept, and the edited settings stay
    // in options_.
    Status saved = SaveSettings(options_.settings, options_.place, store_);
    if (!saved) prompts_.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
    accept();
}

}  // namespace ovrin
