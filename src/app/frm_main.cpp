/*
 * Builds and drives the main window: a product search, an entry row, Menu/Exit/Load/Refresh
 * buttons with two bulb icons, the posted-line log, a delivery panel and a status bar with a
 * progress bar over its first panel. The constructor only creates and wires these; Load, called
 * afterwards, places them, starts the optional version check, reads the products from the cache or
 * from Sage, and restores the log, delivery and queued lines. A Busy guard disables the controls
 * for the length of a run. Status panel 2 shows either a timed message or one kept while a product
 * is picked, and falls back to the product count only if it still shows that text. Mouse releases
 * from many controls reach PointerHandling through eventFilter or mouseReleaseEvent, and their
 * timestamp in handled_release_ makes each release count once.
 */
#include "frm_main.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "app/core/status_texts.h"
#include "delivery_panel.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_global.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "entry_row_panel.h"
#include "options/frm_options.h"
#include "platform/sdo/setup_data.h"
#include "platform/ui/bulb_icon.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/status_panels.h"
#include "platform/ui/twips.h"
#include "posted_log.h"
#include "product_search.h"
#include "program_info.h"
#include "scan_keys.h"
#include "support/company_connection.h"
#include "support/company_identity.h"
#include "support/environment_checks.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/text_fields.h"
#include "support/text_file.h"

namespace ovrin {

namespace {
// Client size in twips, turned into pixels at the window's own resolution; at 96 dpi (15 twips a
// pixel) 11175 by 4500 twips is 745 by 300 pixels.
constexpr double kClientWidth = 11175;
constexpr double kClientHeight = 4500;
// Status bar height in twips. ApplyLayout pins the bar to the bottom edge, so in a 4500-twip
// window its top is at 4125.
constexpr double kStatusHeight = 375;
// Long enough to read a line's result after a glance back at the screen.
constexpr int kMessageMs = 6000;

// The object name is what findChild and eventFilter look for, so it must match the name used
// there.
QLabel* Label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

// An ampersand in the caption underlines the next letter, and Alt with that letter presses the
// button.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}
}  // namespace

// The order of construction matters: setTabOrder needs the buttons from BuildButtons, and the
// pointer list and ScanKeys need every widget they name to exist already.
frmMain::frmMain(Library& library, ui::Prompts& prompts, VersionCheck version_check,
                 QWidget* parent)
    : QWidget(parent),
      library_(library),
      prompts_(prompts),
      version_check_(std::move(version_check)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Ovrin"));
    // Hides the window and leaves the event loop with code 0. It does not go through close(), so
    // closeEvent and its queued-lines question are skipped.
    EndProgram = [this] {
        hide();
        QCoreApplication::exit(0);
    };
    search_ = new ProductSearch(library_.values.Settings, library_.Program(), library_.Company(),
                                products_, this, this);
    // The row calls this whenever it needs the values, so a new data path or saved options reach
    // it without rebuilding it. Its fourth field comes from the PickOnExactCode setting.
    entry_ = new EntryRowPanel(
        [this] {
            const ProgramValues& values = library_.values;
            return EntryRowValues{values.Company.QtyDecimals, values.Company.UnitDecimals,
                                  values.Company.PriceRule, values.Settings.PickOnExactCode()};
        },
        this);
    BuildButtons();
    lviMain = new PostedLog(this);
    lviDelivery = new DeliveryPanel(this);
    StatusBar = new ui::StatusPanels(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The progress bar lies over the first panel.
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    BuildMenu();
    // On each timeout the queued lines are posted, but only while no run is busy and after Load
    // has finished. No interval is set here.
    queue_timer_ = new QTimer(this);
    queue_timer_->setObjectName(QStringLiteral("tmrQueue"));
    connect(queue_timer_, &QTimer::timeout, this, [this] {
        if (!busy_ && loaded_) PostQueue(true);
    });
    // A single-shot timer, so every ShowForAWhile gets its full 6 seconds before the product count
    // comes back.
    message_timer_ = new QTimer(this);
    message_timer_->setObjectName(QStringLiteral("tmrMessage"));
    message_timer_->setSingleShot(true);
    message_timer_->setInterval(kMessageMs);
    connect(message_timer_, &QTimer::timeout, this,
            [this] { ShowDesignedTextInsteadOf(message_); });

    // The boxes are found by object name, so the entry row's line edits must keep the names txtQty
    // and txtSP. The resulting chain is search box, quantity, then sale price, Load, Refresh,
    // Menu, Exit and the log.
    setTabOrder(search_->SearchBox(), entry_->findChild<QWidget*>(QStringLiteral("txtQty")));
    setTabOrder(entry_->findChild<QWidget*>(QStringLiteral("txtSP")), cmdLoad);
    setTabOrder(cmdLoad, cmdRefresh);
    setTabOrder(cmdRefresh, cmdMenu);
    setTabOrder(cmdMenu, cmdExit);
    setTabOrder(cmdExit, lviMain);

    // The controls whose mouse events close the pick list and may open the pop-up menu.
    QList<QWidget*> pointer = entry_->PointerControls();
    // Every control listed here sends its events through eventFilter, which closes the pick list
    // and may open the menu.
    pointer << cmdLoad << cmdExit << lviMain->viewport() << lviMain->header()->viewport()
            << StatusBar << ProgressBar << picButtons << search_->Caption() << StatusBar->Panel(1)
            << StatusBar->Panel(2) << StatusBar->Panel(3) << picBulbY;
    for (QWidget* widget : pointer)
        widget->installEventFilter(this);
    // Without tracking, a move over the panel with no button held sends no MouseMove, and the
    // filter's move handling there would never run.
    picButtons->setMouseTracking(true);

    connect(search_, &ProductSearch::picked, this, &frmMain::ProductPicked);
    connect(search_, &ProductSearch::pickCleared, this, [this] {
        entry_->SetProduct(false);
        picked_lot_.clear();
        picked_expiry_.clear();
        ClearPickedMessage();
    });
    connect(search_, &ProductSearch::boxScanned, this,
            [this](qint64 count, const QString& lot, const QString& expiry) {
                // A count of zero or less leaves the quantity as it was typed.
                if (count > 0) entry_->SetQuantity(static_cast<double>(count));
                picked_lot_ = lot.toStdString();
                picked_expiry_ = expiry.toStdString();
                // Seen before Load, and kept while the line is on screen.
                const std::string box = ScannedBoxMessage(picked_lot_, picked_expiry_);
                if (!box.empty()) ShowWhilePicked(ui::ToQt(box));
            });
    connect(search_, &ProductSearch::scanRefused, this, [this](const QString& reason) {
        // Nobody to ask for: what to do is the whole message.
        if (reason == QLatin1String(kSignInFirstText)) return ShowForAWhile(reason);
        // Any other reason is wrapped by RefusedScanMessage before it is shown for a while.
        ShowForAWhile(ui::ToQt(RefusedScanMessage(reason.toStdString())));
    });
    connect(search_, &ProductSearch::entryWanted, entry_, &EntryRowPanel::FocusQuantity);
    connect(search_, &ProductSearch::codeNotFound, this, [this](const QString& code) {
        ShowForAWhile(ui::ToQt(NoProductMessage(code.toStdString())));
    });
    // Load follows the row's readiness, but SetBusy also switches it off for the length of a run.
    connect(entry_, &EntryRowPanel::loadReadyChanged, cmdLoad, &QPushButton::setEnabled);
    connect(entry_, &EntryRowPanel::searchWanted, search_, &ProductSearch::FocusSearch);
    connect(lviMain, &PostedLog::reverseWanted, this, &frmMain::ReverseLine);
    connect(entry_, &EntryRowPanel::loadWanted, this, [this] {
        if (cmdLoad->isEnabled()) cmdLoad->setFocus();
    });
    connect(entry_, &EntryRowPanel::postWanted, this, [this] {
        if (!cmdLoad->isEnabled()) return;
        cmdLoad->setFocus();  // leaving the box first, as a click on the button does
        cmdLoad->click();
    });
    // ScanKeys asks for the current stock code through this lambda. It uses picked_stock_code_
    // when that is set, otherwise the code parsed from the search box's picked text.
    scan_keys_ = new ScanKeys(
        library_.values.Settings, *search_, *entry_, cmdLoad,
        [this] {
            return picked_stock_code_.empty() ? StockCodeOf(search_->PickedText())
                                              : picked_stock_code_;
        },
        this);
    // Ctrl+Q closes as Exit does, and only when Exit could be pressed.
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
    // While a run is busy the shortcut does nothing, just as Exit is disabled then.
    connect(quit, &QShortcut::activated, this, [this] {
        if (!busy_) close();
    });
    cmdExit->setToolTip(QStringLiteral("Close the program (Ctrl+Q)"));
    // The keyboard's ways to a menu: on a selected line of the log its own, else the window's.
    for (QKeySequence keys : {QKeySequence(Qt::Key_F10), QKeySequence(Qt::SHIFT | Qt::Key_F10),
                              QKeySequence(Qt::Key_Menu)}) {
        // Each of the three key sequences gets its own shortcut, and all of them lead to
        // MenuFromKeyboard.
        auto* menu = new QShortcut(keys, this);
        connect(menu, &QShortcut::activated, this, &frmMain::MenuFromKeyboard);
    }
    auto* global = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")), this);
    // Opens the dialog modally through prompts_, and not while busy. The search box gets the focus
    // back afterwards.
    connect(global, &QShortcut::activated, this, [this] {
        if (busy_) return;
        frmGlobal dialog(library_.store, library_.prompts, library_.values.Session, this);
        prompts_.Run(dialog);
        FocusSearchAfterCommand();
    });
    resize(ui::TwipsToPixels(kClientWidth, this), ui::TwipsToPixels(kClientHeight, this));
    // Below this the entry row would slide under the buttons.
    setMinimumSize(ui::TwipsToPixels(kMinimumClientWidth, this),
                   ui::TwipsToPixels(kMinimumClientHeight, this));
}

// Waits for any cache write to finish before the children are cut off below.
frmMain::~frmMain() {
    WaitForCacheWrite();
    // Children outlive this object's members and still signal on the way out.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

// Places everything in twips. Menu and Exit form the top row at 0 and Load and Refresh the row at
// 420, in columns at 480 and 1560. The strip from 0 to 480 holds the yellow bulb; Load later moves
// the red bulb there as well.
void frmMain::BuildButtons() {
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    // Alt and the underlined letter press them from anywhere in the window.
    cmdMenu = Button(picButtons, "cmdMenu", "&Menu");
    cmdExit = Button(picButtons, "cmdExit", "E&xit");
    cmdLoad = Button(picButtons, "cmdLoad", "&Load");
    // Stays disabled until the entry row reports a complete line through loadReadyChanged.
    cmdLoad->setEnabled(false);
    cmdRefresh = Button(picButtons, "cmdRefresh", "Refresh");
    ui::PlaceInTwips(cmdMenu, 480, 0, 975, 360);
    ui::PlaceInTwips(cmdExit, 1560, 0, 975, 360);
    ui::PlaceInTwips(cmdLoad, 480, 420, 975, 360);
    ui::PlaceInTwips(cmdRefresh, 1560, 420, 975, 360);
    picBulbY = Label(picButtons, "picBulbY");
    picBulbY->setPixmap(ui::BulbPixmap(QColor(255, 220, 40)));
    ui::PlaceInTwips(picBulbY, 0, 150, 480, 480);
    picBulbY->hide();
    picBulbR = Label(picButtons, "picBulbR");
    picBulbR->setPixmap(ui::BulbPixmap(QColor(230, 40, 30)));
    picBulbR->setToolTip(QStringLiteral("Checking RSS feed for update"));
    ui::PlaceInTwips(picBulbR, 1140, 150, 480, 480);
    picBulbR->hide();
    connect(cmdLoad, &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
    connect(cmdMenu, &QPushButton::clicked, this, &frmMain::cmdMenu_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMain::cmdRefresh_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
    // These filters carry the default-button switching for Load and Exit's focus-out rule in
    // eventFilter.
    cmdLoad->installEventFilter(this);
    cmdExit->installEventFilter(this);
}

void frmMain::BuildMenu() {
    mnuMenu = new QMenu(QStringLiteral("Menu"), this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    // Each menu action ignores a trigger while busy, for example a shortcut pressed during a load.
    // After its handler runs, the typing focus goes back to the search box.
    auto add = [this](const char* name, const char* caption, void (frmMain::*handler)()) {
        QAction* action = mnuMenu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, [this, handler] {
            if (busy_) return;  // a shortcut while a load runs
            (this->*handler)();
            FocusSearchAfterCommand();
        });
        return action;
    };
    // Shown beside the entry, and working with the menu closed.
    auto shortcut = [this](QAction* action, const char* keys) {
        action->setShortcut(QKeySequence(QString::fromUtf8(keys)));
        action->setShortcutVisibleInContextMenu(true);
        addAction(action);
    };
    mnuRefresh = add("mnuRefresh", "&Refresh", &frmMain::mnuRefresh_Click);
    mnuOptions = add("mnuOptions", "&Options", &frmMain::mnuOptions_Click);
    mnuPath = add("mnuPath", "&Data Path", &frmMain::mnuPath_Click);
    mnuUser = add("mnuUser", "&User Name", &frmMain::mnuUser_Click);
    mnuSaveLog = add("mnuSaveLog", "&Save Log As...", &frmMain::mnuSaveLog_Click);
    mnuPrintLog = add("mnuPrintLog", "&Print Log...", &frmMain::mnuPrintLog_Click);
    mnuPrintLabels = add("mnuPrintLabels", "Print &Labels...", &frmMain::mnuPrintLabels_Click);
    mnuMenu->addSeparator();
    mnuReceiveDelivery =
        add("mnuReceiveDelivery", "Re&ceive Delivery...", &frmMain::mnuReceiveDelivery_Click);
    mnuPostDelivery = add("mnuPostDelivery", "Pos&t Delivery", &frmMain::mnuPostDelivery_Click);
    mnuDropDelivery = add("mnuDropDelivery", "Drop Deli&very", &frmMain::mnuDropDelivery_Click);
    mnuCountBlind = add("mnuCountBlind", "Count &Blind", &frmMain::mnuCountBlind_Click);
    // Count Blind keeps a checked state. Post and Drop Delivery start disabled and are enabled by
    // code other than this constructor.
    mnuCountBlind->setCheckable(true);
    mnuPostDelivery->setEnabled(false);
    mnuDropDelivery->setEnabled(false);
    mnuPostQueued = add("mnuPostQueued", "Post &Queued Lines", &frmMain::mnuPostQueued_Click);
    mnuQueuedLines = add("mnuQueuedLines", "Queued L&ines...", &frmMain::mnuQueuedLines_Click);
    mnuMenu->addSeparator();
    mnuAbout = add("mnuAbout", "&About", &frmMain::mnuAbout_Click);
    mnuHelp = add("mnuHelp", "&Help", &frmMain::mnuHelp_Click);
    shortcut(mnuSaveLog, "Ctrl+S");
    shortcut(mnuPrintLog, "Ctrl+P");
    shortcut(mnuHelp, "F1");
}

void frmMain::FocusSearchAfterCommand() {
    // A hidden window or a running load keeps the focus where it is.
    if (isVisible() && !busy_) search_->FocusSearch();
}

void frmMain::SetCaption() {
    setWindowTitle(ui::ToQt(MainCaption(CompanyDisplayName(library_.values.Session.SageDataPath))));
}

// Must run after construction and before the timers have anything to do. loaded_ is set only once
// the window is shown and laid out, and the products and queued lines are read after that.
void frmMain::Load() {
    ProgramValues& values = library_.values;
    SetCaption();
    search_->Caption()->setToolTip(ui::ToQt(values.Session.SageDataPath));
    // The pick list drops straight under the search box: with txtProd at top 120 and height 300,
    // the list's top is 420.
    layout_.lstProd.left = layout_.txtProd.left;
    layout_.lstProd.top = layout_.txtProd.top + layout_.txtProd.height;
    mnuRefresh->setVisible(values.Settings.CacheProductList());
    search_->Reset();
    FitToScreen();
    show();
    FitToScreen();  // the frame the desktop gave the window counts too
    ApplyLayout();
    loaded_ = true;
    // The red bulb takes the yellow bulb's x, so whichever one is shown sits in the same place.
    picBulbR->move(picBulbY->x(), picBulbR->y());
    if (values.UpdateCheckOnStart) {
        picBulbR->show();
        StatusBar->SetText(2, QStringLiteral("Initialising RSS Version Check"));
        // Repainting and processing events puts the status text on screen before a check that may
        // block.
        repaint();
        // The status is on screen before the check starts.
        QCoreApplication::processEvents();
        if (version_check_.start) {
            version_check_.start(*this);
        } else {
            GetRssExit(false);  // no version check in this build: nothing newer is known
        }
    } else if (!values.NewVersionText.empty()) {
        picBulbY->setToolTip(
            ui::PlainToolTip(ui::ToQt("A program update to " + values.NewVersionText +
                                      " is available - Click the Bulb for details")));
        picBulbY->show();
    }
    entry_->SetProduct(false);
    entry_->NormaliseQuantity();
    StatusBar->SetText(2, QStringLiteral("Connecting to Sage"));
    // The cache is used only when its file exists and the setting allows it. A cache that fails to
    // load falls back to reading from Sage.
    if (FileExists(CachePath()) && values.Settings.CacheProductList()) {
        if (LoadProductsFromCache()) {
            CheckConnection();  // a connection check; nothing is read
        } else {
            LoadProductsFromSage();
        }
    } else {
        LoadProductsFromSage();
    }
    ShowConnectionStatus(false);
    FillTodaysLog();
    RestoreDelivery();
    RestoreQueue();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // While loaded, QuitWithQueuedLines may keep the window open. Clearing loaded_ afterwards
    // stops the queue timer from posting and keeps a later close from asking again.
    if (loaded_ && !QuitWithQueuedLines()) {
        event->ignore();
        return;
    }
    loaded_ = false;
    event->accept();
}

// Called when a version check ends. The red bulb always goes; a newer version shows the yellow
// bulb and opens About at once, unless a run is busy.
void frmMain::GetRssExit(bool updateFound) {
    picBulbR->hide();
    if (!updateFound) return;
    picBulbY->setToolTip(
        ui::PlainToolTip(ui::ToQt("A program update to " + library_.values.NewVersionText +
                                  " is available - Click the Bulb for details")));
    picBulbY->show();
    if (!busy_) {
        mnuAbout_Click();
        FocusSearchAfterCommand();
    }
}

void frmMain::picBulbY_Click() {
    if (busy_) return;
    // Nothing in the check takes the offer back, so it is decided here.
    const bool open_about_after_update = library_.values.OfferAboutAfterUpdate;
    {
        // The guard has no wait cursor, and its scope ends before About opens, so the controls are
        // enabled again by then.
        Busy busy(*this, false);
        picBulbY->hide();
        picBulbR->show();
        if (version_check_.run) {
            // A true return from the check sets close_requested_. mnuAbout_Click acts on it once
            // its dialog closes.
            if (version_check_.run(*this, [this](bool found) { GetRssExit(found); }))
                close_requested_ = true;
        } else {
            GetRssExit(false);
        }
    }
    if (open_about_after_update) mnuAbout_Click();
    FocusSearchAfterCommand();
}

void frmMain::ShowConnectionStatus(bool showMessage) {
    ConnectionStatus status = DescribeConnection(library_.values.Session);
    if (showMessage) StatusBar->SetText(2, ui::ToQt(status.message));
    const std::string queued = QueuedCountText();
    // Panel 3 gets the status text, followed by " - " and the queued count when there is one: a
    // status "S" with queued text "Q" shows "S - Q".
    StatusBar->SetText(3,
                       ui::ToQt(queued.empty() ? status.panel3 : status.panel3 + " - " + queued));
    StatusBar->SetToolTip(2, ui::ToQt(status.panel2_tip));
    StatusBar->SetToolTip(3, ui::ToQt(status.message));
}

// A scope guard: the constructor sets the wait cursor (if asked) and then the busy state, and the
// destructor undoes them in reverse order.
frmMain::Busy::Busy(frmMain& window, bool wait_cursor)
    : window_(window), wait_cursor_(wait_cursor) {
    if (wait_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    window_.SetBusy(true);
}

frmMain::Busy::~Busy() {
    window_.SetBusy(false);
    if (wait_cursor_) QApplication::restoreOverrideCursor();
}

void frmMain::SetBusy(bool busy) {
    ProgramValues& values = library_.values;
    busy_ = busy;
    cmdExit->setEnabled(!busy);
    cmdMenu->setEnabled(!busy);
    // Refresh has something to do only when the product list is cached.
    cmdRefresh->setEnabled(!busy && values.Settings.CacheProductList());
    // Load is switched off before the entry row hears of a run. Afterwards it is re-enabled from
    // the row's own readiness, once the row has left its busy state.
    if (busy) cmdLoad->setEnabled(false);
    entry_->SetBusy(busy);
    if (!busy) cmdLoad->setEnabled(entry_->LoadReady());
    search_->SetBusy(busy);
}

void frmMain::ShowForAWhile(const QString& text) {
    // Recorded so that the timeout restores the count only if this exact text is still showing.
    message_ = text;
    StatusBar->SetText(2, text);
    message_timer_->start();
}

void frmMain::ShowWhilePicked(const QString& text) {
    // Stops the previous timed message and drops any earlier picked text first, so an old timeout
    // cannot wipe this one. The text stays until ClearPickedMessage.
    ClearMessage();
    picked_message_ = text;
    StatusBar->SetText(2, text);
}

void frmMain::ShowDesignedTextInsteadOf(const QString& message) {
    // Unless something else has been shown since.
    if (!message.isEmpty() && StatusBar->Text(2) == message)
        StatusBar->SetText(2, ui::ToQt(ProductCountMessage(product_count_)));
}

void frmMain::ClearMessage() {
    // The timer is stopped first, so a pending timeout cannot restore the count over a newer text.
    message_timer_->stop();
    ShowDesignedTextInsteadOf(message_);
    message_.clear();
    ClearPickedMessage();
}

void frmMain::ClearPickedMessage() {
    ShowDesignedTextInsteadOf(picked_message_);
    picked_message_.clear();
}

void frmMain::FitToScreen() {
    ui::FitInsideScreen(this);
}

void frmMain::CheckConnection() {
    // The connection lives only for this scope; constructing it is the whole check.
    CompanyConnection connection(library_.Company());
}

// Layout

void frmMain::resizeEvent(QResizeEvent*) {
    ApplyLayout();
}

void frmMain::ApplyLayout() {
    // The layout works in twips, so the window size is converted back before the resize rule sets
    // every rectangle in layout_.
    double width = ui::PixelsToTwips(this->width(), this);
    double height = ui::PixelsToTwips(this->height(), this);
    ApplyResizeRule(layout_, width, height, kStatusHeight);
    auto place = [](QWidget* widget, const TwipRect& r) {
        ui::PlaceInTwips(widget, r.left, r.top, r.width, r.height);
    };
    place(picButtons, layout_.picButtons);
    ui::HoldChildren(picButtons);
    search_->ApplyLayout(layout_);
    entry_->ApplyLayout(layout_);
    if (lviDelivery->isVisible()) {
        // The delivery being counted takes the lower part of the log's place.
        TwipRect log = layout_.lviMain, counted = layout_.lviMain;
        // The log keeps 40% of its place and the counted delivery gets the rest, less a 60-twip
        // gap. With a log height of 3000 the log keeps 1200, and the delivery starts 1260 below
        // the log's top with a height of 1740.
        log.height = std::floor(layout_.lviMain.height * 0.4);
        counted.top = log.top + log.height + 60;
        counted.height = layout_.lviMain.height - log.height - 60;
        place(lviMain, log);
        place(lviDelivery, counted);
    } else {
        place(lviMain, layout_.lviMain);
    }
    ui::PlaceInTwips(StatusBar, 0, height - kStatusHeight, width, kStatusHeight);
    // The progress bar is a child of the status bar, so its layout top, given in window
    // coordinates, is shifted by the bar's top.
    ui::PlaceInTwips(ProgressBar, layout_.ProgressBar.left,
                     layout_.ProgressBar.top - (height - kStatusHeight), layout_.ProgressBar.width,
                     layout_.ProgressBar.height);
    // layout_.columns holds one width in twips for each of the log's five columns.
    for (int i = 0; i < 5; ++i) {
        lviMain->setColumnWidth(
            i, ui::TwipsToPixels(layout_.columns[static_cast<std::size_t>(i)], this));
    }
    // Raising the bar keeps it above the status panels that share its place.
    ProgressBar->raise();
}

// Menu, buttons and pointer handling

void frmMain::OpenPopupMenu(const QPoint& at) {
    prompts_.Run(*mnuMenu, at);
    FocusSearchAfterCommand();  // chosen or not, typing goes on in the search box
}

void frmMain::PointerHandling(int button) {
    search_->CloseList();
    // 2 is Qt::RightButton. When a move is handled, the held-button flags arrive instead, so only
    // the right button held on its own opens the menu.
    if (button == 2 && !busy_) {
        search_->Clear();
        OpenPopupMenu(QCursor::pos());
    }
}

void frmMain::mouseReleaseEvent(QMouseEvent* event) {
    // The same release can also reach eventFilter from a child. Matching timestamps make it count
    // once.
    if (event->timestamp() != handled_release_) {
        handled_release_ = event->timestamp();
        PointerHandling(static_cast<int>(event->button()));
    }
    event->accept();  // the window is where a release ends
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // The yellow bulb takes every release, and only the left button opens its check.
    if (watched == picBulbY && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) picBulbY_Click();
        return true;
    }
    // The button panel answers only the mouse moving over it: a release there, or one its
    // buttons let pass, goes no further.
    if (watched == picButtons && event->type() == QEvent::MouseButtonRelease) return true;
    // The right button over a posted line opens the menu with the line's own entry.
    if (watched == lviMain->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        // itemAt takes viewport coordinates, which is what the viewport's own release gives.
        QTreeWidgetItem* row = lviMain->itemAt(release->position().toPoint());
        if (row && release->button() == Qt::RightButton && !busy_ &&
            release->timestamp() != handled_release_) {
            handled_release_ = release->timestamp();
            OpenLineMenu(row, QCursor::pos());
            // Returns false so the view still sees the release; handled_release_ keeps the general
            // handling below from running again for it.
            return false;
        }
    }
    if (watched == cmdLoad) {
        // Load is the default button only while it has the focus, so Enter presses it then and not
        // elsewhere.
        if (event->type() == QEvent::FocusIn) cmdLoad->setDefault(true);
        if (event->type() == QEvent::FocusOut) cmdLoad->setDefault(false);
    }
    // Tab goes on from Exit to the log: pulling the focus back there would trap the keyboard
    // among the buttons.
    if (watched == cmdExit && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::TabFocusReason) {
        // Leaving Exit any other way, with a product picked and the focus not going to Menu, moves
        // the focus to Load.
        if (search_->Picked() && QApplication::focusWidget() != cmdMenu) cmdLoad->setFocus();
    }
    // The captions, the unit cost and the button panel answer the mouse moving over them; the
    // rest (the status bar's panels too) a button released.
    const QString name = watched->objectName();
    // The entry row's captions are all named lblLabel, so one name covers the four of them.
    bool moves = name == QLatin1String("lblLabel") || name == QLatin1String("lblUnit") ||
                 watched == picButtons;
    if (moves && event->type() == QEvent::MouseMove) {
        PointerHandling(static_cast<int>(static_cast<QMouseEvent*>(event)->buttons()));
    } else if (!moves && event->type() == QEvent::MouseButtonRelease) {
        // One release runs the handling once, however far it bubbles up.
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->timestamp() != handled_release_) {
            handled_release_ = release->timestamp();
            PointerHandling(static_cast<int>(release->button()));
        }
    }
    return false;
}

void frmMain::MenuFromKeyboard() {
    if (busy_) return;
    QTreeWidgetItem* row = lviMain->currentItem();
    // The line menu needs the log focused and its current row selected; otherwise the window's
    // menu opens under the Menu button.
    if (lviMain->hasFocus() && row && row->isSelected()) {
        const QRect place = lviMain->visualItemRect(row);
        // The menu opens at the row's bottom-left corner, mapped from the viewport to screen
        // coordinates.
        OpenLineMenu(row, lviMain->viewport()->mapToGlobal(place.bottomLeft()));
        return;
    }
    cmdMenu_Click();
}

void frmMain::cmdMenu_Click() {
    search_->CloseList();
    search_->Clear();
    // Under the button, wherever the pointer is: the keyboard opens it too.
    if (!busy_) OpenPopupMenu(cmdMenu->mapToGlobal(QPoint(0, cmdMenu->height())));
}

void frmMain::cmdRefresh_Click() {
    search_->CloseList();
    search_->Clear();
    mnuRefresh_Click();
}

void frmMain::cmdExit_Click() {
    // During a run Exit is captioned "Stop.". Pressing it then sets stop_requested_ and does not
    // close the window.
    if (cmdExit->text() == QStringLiteral("Stop.")) {
        stop_requested_ = true;
        return;
    }
    close();
}

void frmMain::mnuRefresh_Click() {
    LoadProductsFromSage();
}

void frmMain::mnuOptions_Click() {
    // The price rule is the company's: it is given to the company while the dialog is open.
    auto save_rule = [this](const std::string& rule) -> Status {
        CompanyConnection connection(library_.Company());
        if (!connection) return Error{connection.WhyNotOpen()};
        Result<std::unique_ptr<sdo::SetupData>> setup =
            connection.workspace().CreateObjectAs<sdo::SetupData>("SetupData");
        if (!setup) return setup.failure();
        if (Status saved = (*setup)->SavePriceRule(rule); !saved) return saved;
        return {};
    };
    frmOptions dialog(CompanyOptionsOf(library_.values), library_.store, library_.prompts, this,
                      save_rule);
    prompts_.Run(dialog);
}

void frmMain::mnuHelp_Click() {
    frmHelp dialog(library_.prompts, prompts_, ResolveFolderIdentifier("APPPATH"),
                   frmHelp::Mode::Help, this);
    prompts_.Run(dialog);
}

void frmMain::mnuAbout_Click() {
    // Left empty when the build has no version check, which the About dialog receives as it
    // stands.
    std::function<void()> check_for_update;
    if (version_check_.run) {
        check_for_update = [this] {
            if (version_check_.run(*this, nullptr)) close_requested_ = true;
        };
    }
    frmAbout dialog({library_.installation, library_.Program(), library_.values.NewVersionText,
                     check_for_update},
                    library_.prompts, prompts_, ResolveFolderIdentifier("APPPATH"), this);
    prompts_.Run(dialog);
    // Set by a check run from the dialog or by an earlier bulb click. It ends the program without
    // asking about queued lines.
    if (close_requested_) {
        loaded_ = false;  // the unload handling
        EndProgram();
    }
}

void frmMain::mnuPath_Click() {
    ProgramValues& values = library_.values;
    std::string before = values.Session.SageDataPath;
    StatusBar->SetText(3, QString());
    frmPath dialog(library_.installation, library_.Program(), values.Session, library_.prompts,
                   prompts_, this);
    prompts_.Run(dialog);
    // A changed path changes company. The log is emptied and the settings come from the new
    // company's place; if none are stored there, Options writes them and they are read again.
    if (values.Session.SageDataPath != before) {
        lviMain->Empty();
        values.CacheTag = CacheTag(values.Session.SageDataPath);
        Result<bool> loaded =
            LoadSettings(values.Settings, SettingsPlaceOf(values), library_.store);
        // The Options window writes the first run's options: only where none are stored.
        if (loaded && !loaded.value()) {
            mnuOptions_Click();
            loaded = LoadSettings(values.Settings, SettingsPlaceOf(values), library_.store);
        }
        // Ends the program in both failure cases: an error reading the settings, shown first, or
        // still no settings after Options. Nothing is shown for the second case.
        if (!loaded || !loaded.value()) {
            if (!loaded) {
                prompts_.Tell(this, ui::ToQt(loaded.error()), QString::fromUtf8(kProgramTitle),
                              QMessageBox::Critical);
            }
            EndProgram();
            return;
        }
        SetCaption();
        search_->Caption()->setToolTip(ui::ToQt(values.Session.SageDataPath));
        LoadProductsFromSage();
        FillTodaysLog();
        RestoreDelivery();  // a delivery belongs to its company
        RestoreQueue();     // so do queued lines
    }
    ShowConnectionStatus(true);
}

void frmMain::mnuUser_Click() {
    ProgramValues& values = library_.values;
    // The name and password are cleared before the dialog, so a cancelled dialog leaves no one
    // signed in.
    values.Session.SageUserName.clear();
    values.Session.SagePassword.clear();
    StatusBar->SetText(3, QString());
    frmLogin dialog(library_.values.Session, this);
    prompts_.Run(dialog);
    // A sign-in that fails empties the log; one that succeeds keeps its rows, whoever posted them.
    if (!values.Session.SageUserName.empty() && !values.Session.LoginCancelled &&
        !CompanyConnection(library_.Company())) {
        lviMain->Empty();
    }
    // Queued lines belong to the user, so they are read again for whoever is now signed in.
    RestoreQueue();  // queued lines are the user's
    ShowConnectionStatus(true);
}

}  // namespace ovrin
