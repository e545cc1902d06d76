#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/core/main_layout.h"
#include "catalogue/product_catalogue.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QAction;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace ovrin {

struct Library;
namespace ui {
class Prompts;
class StatusPanels;
class UpDown;
}  // namespace ui

// The main window: the search row, the entry row, the button panel, the posted adjustments and
// the status bar. Its handlers do what each event asks of the controls and call the core for
// anything computed.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    // The version check, which reads the maker's feed. Without one, nothing newer is known.
    struct VersionCheck {
        // Starts it without showing it; it reports through GetRssExit.
        std::function<void(frmMain&)> start;
        // Shows it modally over owner; it reports to report (when given) before it closes.
        std::function<void(QWidget& owner, std::function<void(bool)> report)> run;
    };

    frmMain(Library& library, ui::Prompts& prompts, VersionCheck version_check = {},
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The load handling: caption, bulbs, entry row, product list and connection status.
    void Load();
    void GetRssExit(bool updateFound);
    void ShowConnectionStatus(bool showMessage);
    void SetBusy(bool busy);
    void RefreshEntry();

    // Ends the program at once, without the unload handling. Tests replace it.
    std::function<void()> EndProgram;

    // Controls, by their design names.
    QLabel* lblLabel[5];
    QLineEdit* txtProd;
    QListView* lstProd;
    QLabel* lblSize;
    QLineEdit* txtQty;
    ui::UpDown* updQty;
    QLineEdit* txtTotal;
    QLabel* lblUnit;
    QLineEdit* txtSP;
    QWidget* picButtons;
    QPushButton* cmdMenu;
    QPushButton* cmdExit;
    QPushButton* cmdLoad;
    QPushButton* cmdRefresh;
    QLabel* picBulbY;
    QLabel* picBulbR;
    QTreeWidget* lviMain;
    ui::StatusPanels* StatusBar;
    QProgressBar* ProgressBar;
    QMenu* mnuMenu;
    QAction* mnuRefresh;
    QAction* mnuOptions;
    QAction* mnuPath;
    QAction* mnuUser;
    QAction* mnuAbout;
    QAction* mnuHelp;

    // Window state shared with the product search and the posting.
    int PickedProduct = 0;
    // The picked product's code as the company holds it; "" until it is known.
    std::string PickedStockCode;
    int ProductCount = 0;
    bool ListKeyboardMode = false;
    std::string DefaultUnitCost;
    std::string DefaultSalePrice;

    const MainLayout& Layout() const { return layout_; }

    // Handlers.
    void PointerHandling(int button);
    void CloseProductList();
    void cmdMenu_Click();
    void cmdRefresh_Click();
    void cmdExit_Click();
    void mnuRefresh_Click();
    void mnuOptions_Click();
    void mnuPath_Click();
    void mnuUser_Click();
    void mnuAbout_Click();
    void mnuHelp_Click();
    void picBulbY_Click();
    void txtQty_LostFocus();
    void txtPrice_LostFocus(QLineEdit* box);
    void updQty_Stepped(int direction);
    void cmdLoad_Click();
    void AddPostedLine();

    // Product list and search.
    void LoadProductsFromSage();
    bool LoadProductsFromCache();
    void txtProd_Change();
    void PickMatch(int row);
    void lstProd_Click();

    ProductCatalogue Products;    // ProductTable and SearchTable
    std::vector<int> MatchTable;  // the matching products' indices, in product order
    int MatchCount() const { return static_cast<int>(MatchTable.size()) - 1; }
    bool PickPending = false;
    bool ListMouseDown = false;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void BuildMenu();
    void ApplyLayout();
    void SetCaption();
    void EmptyPostedList();
    void OpenPopupMenu();
    void CheckConnection();
    bool ProductFilter(QObject* watched, QEvent* event);
    bool EntryFilter(QObject* watched, QEvent* event);
    void ShowMatchList();
    void StartBusyLoad(const char* status_text, int progress_maximum);
    void EndBusyLoad();
    std::string CachePath() const;

    class MatchListModel* match_model_ = nullptr;

    Library& library_;
    ui::Prompts& prompts_;
    VersionCheck version_check_;
    MainLayout layout_ = MainLayout::Designed();
};

}  // namespace ovrin
