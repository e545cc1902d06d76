#include "frm_main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

#include "app/core/status_texts.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_global.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "entry/entry_row.h"
#include "match_list_model.h"
#include "options/frm_options.h"
#include "platform/ui/bulb_icon.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/status_panels.h"
#include "platform/ui/twips.h"
#include "platform/ui/up_down.h"
#include "program_info.h"
#include "support/company_connection.h"
#include "support/company_identity.h"
#include "support/environment_checks.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/text_file.h"

namespace ovrin {

namespace {
constexpr double kClientWidth = 11175;
constexpr double kClientHeight = 4500;
constexpr double kStatusHeight = 375;
const QColor kLightYellow(255, 255, 192);

QLabel* Label(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}
}  // namespace

frmMain::frmMain(Library& library, ui::Prompts& prompts, VersionCheck version_check,
                 QWidget* parent)
    : QWidget(parent),
      library_(library),
      prompts_(prompts),
      version_check_(std::move(version_check)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Ovrin"));
    EndProgram = [this] {
        hide();
        QCoreApplication::exit(0);
    };
    BuildControls();
    BuildMenu();
    auto* global = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")), this);
    connect(global, &QShortcut::activated, this, [this] {
        if (library_.values.AppBusy) return;
        frmGlobal dialog(library_, this);
        prompts_.Run(dialog);
    });
    resize(ui::TwipsToPixels(kClientWidth, this), ui::TwipsToPixels(kClientHeight, this));
}

frmMain::~frmMain() {
    // Children outlive this object's members and still signal on the way out.
    for (QObject* child : findChildren<QObject*>()) {
        child->removeEventFilter(this);
        disconnect(child, nullptr, this, nullptr);
    }
}

void frmMain::BuildControls() {
    QFont label_font(QStringLiteral("MS Sans Serif"));
    label_font.setPointSizeF(8.25);
    label_font.setBold(true);
    const char* captions[] = {"Product", "Quantity", "Total CP", "Unit CP", "Unit SP"};
    const double label_places[][2] = {
        {120, 195}, {120, 615}, {2310, 600}, {4440, 615}, {6480, 615}};
    for (int i = 0; i < 5; ++i) {
        lblLabel[i] = Label(this, "lblLabel", QString::fromUtf8(captions[i]));
        lblLabel[i]->setProperty("Index", i);
        lblLabel[i]->setFont(label_font);
        lblLabel[i]->adjustSize();
        lblLabel[i]->setMouseTracking(true);
        ui::MoveInTwips(lblLabel[i], label_places[i][0], label_places[i][1]);
    }
    txtProd = new QLineEdit(this);
    txtProd->setObjectName(QStringLiteral("txtProd"));
    lstProd = new QListView(this);
    lstProd->setObjectName(QStringLiteral("lstProd"));
    lstProd->setUniformItemSizes(true);
    lstProd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstProd->setSelectionMode(QAbstractItemView::SingleSelection);
    match_model_ = new MatchListModel(Products, MatchTable, this);
    lstProd->setModel(match_model_);
    lstProd->hide();
    lblSize = Label(this, "lblSize", QStringLiteral("X"));
    lblSize->adjustSize();
    ui::MoveInTwips(lblSize, 3720, 960);
    lblSize->hide();
    txtQty = new QLineEdit(QStringLiteral("1"), this);
    txtQty->setObjectName(QStringLiteral("txtQty"));
    updQty = new ui::UpDown(this);
    updQty->setObjectName(QStringLiteral("updQty"));
    txtTotal = new QLineEdit(this);
    txtTotal->setObjectName(QStringLiteral("txtTotal"));
    lblUnit = Label(this, "lblUnit", QString());
    lblUnit->setFrameShape(QFrame::Box);
    lblUnit->setAutoFillBackground(true);
    lblUnit->setMouseTracking(true);
    SetBackground(lblUnit, kLightYellow);
    txtSP = new QLineEdit(this);
    txtSP->setObjectName(QStringLiteral("txtSP"));

    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    picButtons->setMouseTracking(true);
    cmdMenu = Button(picButtons, "cmdMenu", "Menu");
    cmdExit = Button(picButtons, "cmdExit", "Exit");
    cmdLoad = Button(picButtons, "cmdLoad", "Load");
    cmdLoad->setEnabled(false);
    cmdRefresh = Button(picButtons, "cmdRefresh", "Refresh");
    ui::PlaceInTwips(cmdMenu, 480, 0, 975, 360);
    ui::PlaceInTwips(cmdExit, 1560, 0, 975, 360);
    ui::PlaceInTwips(cmdLoad, 480, 420, 975, 360);
    ui::PlaceInTwips(cmdRefresh, 1560, 420, 975, 360);
    picBulbY = Label(picButtons, "picBulbY", QString());
    picBulbY->setPixmap(ui::BulbPixmap(QColor(255, 220, 40)));
    ui::PlaceInTwips(picBulbY, 0, 150, 480, 480);
    picBulbY->hide();
    picBulbR = Label(picButtons, "picBulbR", QString());
    picBulbR->setPixmap(ui::BulbPixmap(QColor(230, 40, 30)));
    picBulbR->setToolTip(QStringLiteral("Checking RSS feed for update"));
    ui::PlaceInTwips(picBulbR, 1140, 150, 480, 480);
    picBulbR->hide();
    picBulbY->installEventFilter(this);

    lviMain = new QTreeWidget(this);
    lviMain->setObjectName(QStringLiteral("lviMain"));
    lviMain->setRootIsDecorated(false);
    lviMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    lviMain->setHeaderLabels({QStringLiteral("Qty"), QStringLiteral("Product"),
                              QStringLiteral("Total CP"), QStringLiteral("Unit CP"),
                              QStringLiteral("Unit SP")});
    lviMain->header()->setStretchLastSection(false);
    StatusBar = new ui::StatusPanels(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->raise();

    setTabOrder(txtProd, txtQty);
    setTabOrder(txtQty, updQty);
    setTabOrder(updQty, txtTotal);
    setTabOrder(txtTotal, txtSP);
    setTabOrder(txtSP, cmdLoad);
    setTabOrder(cmdLoad, cmdRefresh);
    setTabOrder(cmdRefresh, cmdMenu);
    setTabOrder(cmdMenu, cmdExit);
    setTabOrder(cmdExit, lviMain);

    // The controls whose mouse events close the pick list and may open the pop-up menu.
    for (QWidget* widget :
         std::initializer_list<QWidget*>{cmdLoad, cmdExit, txtTotal, txtSP, lviMain->viewport(),
                                         StatusBar, ProgressBar, lblUnit, picButtons, lblLabel[0],
                                         lblLabel[1], lblLabel[2], lblLabel[3], lblLabel[4]}) {
        widget->installEventFilter(this);
    }
    for (QWidget* panel : {StatusBar->Panel(1), StatusBar->Panel(2), StatusBar->Panel(3)}) {
        panel->installEventFilter(this);
    }

    for (QObject* watched :
         std::initializer_list<QObject*>{txtProd, lstProd, lstProd->viewport()}) {
        watched->installEventFilter(this);
    }
    connect(txtProd, &QLineEdit::textChanged, this, &frmMain::txtProd_Change);
    connect(lstProd->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmMain::lstProd_Click);
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        connect(box, &QLineEdit::textChanged, this, [this] { RefreshEntry(); });
    }
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        box->installEventFilter(this);
        box->setContextMenuPolicy(Qt::NoContextMenu);  // pasting goes through the key filter
    }
    connect(updQty, &ui::UpDown::stepped, this, &frmMain::updQty_Stepped);
    connect(cmdLoad, &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
    connect(cmdMenu, &QPushButton::clicked, this, &frmMain::cmdMenu_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmMain::cmdRefresh_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);
}

void frmMain::BuildMenu() {
    mnuMenu = new QMenu(QStringLiteral("Menu"), this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    auto add = [this](const char* name, const char* caption, void (frmMain::*handler)()) {
        QAction* action = mnuMenu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    mnuRefresh = add("mnuRefresh", "&Refresh", &frmMain::mnuRefresh_Click);
    mnuOptions = add("mnuOptions", "&Options", &frmMain::mnuOptions_Click);
    mnuPath = add("mnuPath", "&Data Path", &frmMain::mnuPath_Click);
    mnuUser = add("mnuUser", "&User Name", &frmMain::mnuUser_Click);
    mnuAbout = add("mnuAbout", "&About", &frmMain::mnuAbout_Click);
    mnuHelp = add("mnuHelp", "&Help", &frmMain::mnuHelp_Click);
}

void frmMain::SetCaption() {
    setWindowTitle(ui::ToQt(MainCaption(CompanyDisplayName(library_.values.Session.SageDataPath))));
}

void frmMain::Load() {
    ProgramValues& values = library_.values;
    SetCaption();
    lblLabel[0]->setToolTip(ui::ToQt(values.Session.SageDataPath));
    layout_.lstProd.left = layout_.txtProd.left;
    layout_.lstProd.top = layout_.txtProd.top + layout_.txtProd.height;
    mnuRefresh->setVisible(values.Settings.CacheProductList());
    ListKeyboardMode = false;
    PickedProduct = 0;
    show();
    ApplyLayout();
    values.MainWindowLoaded = true;
    picBulbR->move(picBulbY->x(), picBulbR->y());
    if (values.UpdateCheckOnStart) {
        picBulbR->show();
        StatusBar->SetText(2, QStringLiteral("Initialising RSS Version Check"));
        repaint();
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
    RefreshEntry();
    txtQty_LostFocus();
    StatusBar->SetText(2, QStringLiteral("Connecting to Sage"));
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
}

void frmMain::closeEvent(QCloseEvent* event) {
    library_.values.MainWindowLoaded = false;
    event->accept();
}

void frmMain::GetRssExit(bool updateFound) {
    picBulbR->hide();
    if (!updateFound) return;
    picBulbY->setToolTip(
        ui::PlainToolTip(ui::ToQt("A program update to " + library_.values.NewVersionText +
                                  " is available - Click the Bulb for details")));
    picBulbY->show();
    if (!library_.values.AppBusy) mnuAbout_Click();
}

void frmMain::picBulbY_Click() {
    ProgramValues& values = library_.values;
    if (values.AppBusy) return;
    SetBusy(true);
    picBulbY->hide();
    picBulbR->show();
    values.OpenAboutAfterUpdate = values.OfferAboutAfterUpdate;
    if (version_check_.run) {
        version_check_.run(*this, [this](bool found) { GetRssExit(found); });
    } else {
        GetRssExit(false);
    }
    SetBusy(false);
    if (values.OpenAboutAfterUpdate) mnuAbout_Click();
}

void frmMain::ShowConnectionStatus(bool showMessage) {
    ConnectionStatus status = DescribeConnection(library_.values.Session);
    if (showMessage) StatusBar->SetText(2, ui::ToQt(status.message));
    StatusBar->SetText(3, ui::ToQt(status.panel3));
    StatusBar->SetToolTip(2, ui::ToQt(status.panel2_tip));
    StatusBar->SetToolTip(3, ui::ToQt(status.message));
}

void frmMain::SetBusy(bool busy) {
    ProgramValues& values = library_.values;
    values.AppBusy = busy;
    cmdExit->setEnabled(!busy);
    cmdMenu->setEnabled(!busy);
    cmdRefresh->setEnabled(!busy && values.Settings.CacheProductList());
    if (busy) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{cmdLoad, txtQty, updQty, txtTotal, txtSP, txtProd}) {
            control->setEnabled(false);
        }
    } else {
        RefreshEntry();
        txtProd->setEnabled(true);
    }
}

void frmMain::RefreshEntry() {
    const ProgramValues& values = library_.values;
    EntryRow row{txtQty->text().toStdString(), txtTotal->text().toStdString(),
                 lblUnit->text().toStdString(), txtSP->text().toStdString()};
    EntryContext context{PickedProduct >= 1 && PickedProduct <= ProductCount, DefaultUnitCost,
                         values.QtyDecimals, values.UnitDecimals};
    ovrin::RefreshEntry(row, context);
    // Writing an unchanged text raises no change event, which ends the re-entry.
    txtQty->setText(ui::ToQt(row.quantity));
    txtTotal->setText(ui::ToQt(row.total));
    lblUnit->setText(ui::ToQt(row.unit));
    txtSP->setText(ui::ToQt(row.sale));
    cmdLoad->setEnabled(row.load_enabled);
    for (QWidget* control : std::initializer_list<QWidget*>{txtQty, updQty, txtTotal, txtSP}) {
        control->setEnabled(row.fields_enabled);
    }
    for (QLineEdit* box : {txtQty, txtTotal, txtSP}) {
        SetBackground(box, row.fields_enabled ? palette().color(QPalette::Base) : kLightYellow);
    }
}

void frmMain::txtQty_LostFocus() {
    txtQty->setText(
        ui::ToQt(NormalisedQuantity(txtQty->text().toStdString(), library_.values.QtyDecimals)));
}

void frmMain::CheckConnection() {
    CompanyConnection connection(library_);
}

// Layout

void frmMain::resizeEvent(QResizeEvent*) {
    ApplyLayout();
}

void frmMain::ApplyLayout() {
    double width = ui::PixelsToTwips(this->width(), this);
    double height = ui::PixelsToTwips(this->height(), this);
    ApplyResizeRule(layout_, width, height, kStatusHeight);
    auto place = [](QWidget* widget, const TwipRect& r) {
        ui::PlaceInTwips(widget, r.left, r.top, r.width, r.height);
    };
    place(picButtons, layout_.picButtons);
    place(txtProd, layout_.txtProd);
    place(lstProd, layout_.lstProd);
    place(txtQty, layout_.txtQty);
    place(updQty, layout_.updQty);
    ui::MoveInTwips(lblLabel[2], layout_.lblTotalCP.left, layout_.lblTotalCP.top);
    place(txtTotal, layout_.txtTotal);
    ui::MoveInTwips(lblLabel[3], layout_.lblUnitCP.left, layout_.lblUnitCP.top);
    place(lblUnit, layout_.lblUnit);
    ui::MoveInTwips(lblLabel[4], layout_.lblUnitSP.left, layout_.lblUnitSP.top);
    place(txtSP, layout_.txtSP);
    place(lviMain, layout_.lviMain);
    place(ProgressBar, layout_.ProgressBar);
    ui::PlaceInTwips(StatusBar, 0, height - kStatusHeight, width, kStatusHeight);
    for (int i = 0; i < 5; ++i) {
        lviMain->setColumnWidth(
            i, ui::TwipsToPixels(layout_.columns[static_cast<std::size_t>(i)], this));
    }
    ProgressBar->raise();
}

// Menu, buttons and pointer handling

void frmMain::CloseProductList() {
    if (lstProd->isVisible()) lstProd->hide();
    ListKeyboardMode = false;
}

void frmMain::OpenPopupMenu() {
    prompts_.Run(*mnuMenu, QCursor::pos());
}

void frmMain::PointerHandling(int button) {
    CloseProductList();
    if (button == 2 && !library_.values.AppBusy) {
        txtProd->clear();
        OpenPopupMenu();
    }
}

void frmMain::mouseReleaseEvent(QMouseEvent* event) {
    PointerHandling(static_cast<int>(event->button()));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (ProductFilter(watched, event) || EntryFilter(watched, event)) return true;
    if (watched == picBulbY && event->type() == QEvent::MouseButtonRelease) {
        picBulbY_Click();
        return true;
    }
    bool moves = qobject_cast<QLabel*>(watched) != nullptr || watched == picButtons;
    if (moves && event->type() == QEvent::MouseMove) {
        PointerHandling(static_cast<int>(static_cast<QMouseEvent*>(event)->buttons()));
    } else if (!moves && event->type() == QEvent::MouseButtonRelease) {
        PointerHandling(static_cast<int>(static_cast<QMouseEvent*>(event)->button()));
    }
    return false;
}

void frmMain::cmdMenu_Click() {
    CloseProductList();
    txtProd->clear();
    if (!library_.values.AppBusy) OpenPopupMenu();
}

void frmMain::cmdRefresh_Click() {
    CloseProductList();
    txtProd->clear();
    mnuRefresh_Click();
}

void frmMain::cmdExit_Click() {
    if (cmdExit->text() == QStringLiteral("Stop.")) {
        library_.values.StopRequested = true;
        return;
    }
    close();
}

void frmMain::mnuRefresh_Click() {
    LoadProductsFromSage();
}

void frmMain::mnuOptions_Click() {
    frmOptions dialog(library_, this);
    prompts_.Run(dialog);
}

void frmMain::mnuHelp_Click() {
    frmHelp dialog(library_, prompts_, ResolveFolderIdentifier("APPPATH"), frmHelp::Mode::Help,
                   this);
    prompts_.Run(dialog);
}

void frmMain::mnuAbout_Click() {
    std::function<void()> check_for_update;
    if (version_check_.run) check_for_update = [this] { version_check_.run(*this, nullptr); };
    frmAbout dialog(library_, prompts_, ResolveFolderIdentifier("APPPATH"), check_for_update, this);
    prompts_.Run(dialog);
    if (library_.values.CloseRequested) {
        library_.values.MainWindowLoaded = false;  // the unload handling
        EndProgram();
    }
}

void frmMain::EmptyPostedList() {
    lviMain->hide();
    lviMain->clear();
    lviMain->show();
}

void frmMain::mnuPath_Click() {
    ProgramValues& values = library_.values;
    std::string before = values.Session.SageDataPath;
    StatusBar->SetText(3, QString());
    frmPath dialog(library_, prompts_, this);
    prompts_.Run(dialog);
    if (values.Session.SageDataPath != before) {
        EmptyPostedList();
        values.CacheTag = CacheTag(values.Session.SageDataPath);
        if (!LoadSettings(values, library_.store)) {
            mnuOptions_Click();
            if (!LoadSettings(values, library_.store)) {
                EndProgram();
                return;
            }
        }
        SetCaption();
        lblLabel[0]->setToolTip(ui::ToQt(values.Session.SageDataPath));
        LoadProductsFromSage();
    }
    ShowConnectionStatus(true);
}

void frmMain::mnuUser_Click() {
    ProgramValues& values = library_.values;
    values.Session.SageUserName.clear();
    values.Session.SagePassword.clear();
    StatusBar->SetText(3, QString());
    frmLogin dialog(library_, this);
    prompts_.Run(dialog);
    if (!values.Session.SageUserName.empty() && !values.Session.LoginCancelled) {
        if (!CompanyConnection(library_)) EmptyPostedList();
    }
    ShowConnectionStatus(true);
}

}  // namespace ovrin
