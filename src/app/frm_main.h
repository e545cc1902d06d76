#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/core/main_layout.h"
#include "catalogue/product_catalogue.h"
#include "delivery/delivery_count.h"
#include "entry_row_panel.h"
#include "queue/line_queue.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidgetItem;

namespace ovrin {

class DeliveryPanel;
class EntryRowPanel;
class PostedLog;
class ProductSearch;
class ScanKeys;
struct Library;
namespace ui {
class Prompts;
class StatusPanels;
}  // namespace ui

// The main window: the search row, the entry row, the button panel, the posted adjustments and
// the status bar. It composes the rows, keeps the buttons, the menu and the load sequence, and
// locks itself while a long operation runs. It holds the Library because it builds every other
// window and operation, each from the parts of it that one uses.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    // The version check, which reads the maker's feed. Without one, nothing newer is known.
    struct VersionCheck {
        // Starts it without showing it; it reports through GetRssExit.
        std::function<void(frmMain&)> start;
        // Shows it modally over owner; it reports to report (when given) before it closes.
        // true when the user asked for the program to close so that the update can be installed.
        std::function<bool(QWidget& owner, std::function<void(bool)> report)> run;
    };

    frmMain(Library& library, ui::Prompts& prompts, VersionCheck version_check = {},
            QWidget* parent = nullptr);
    ~frmMain() override;

    // The load handling: caption, bulbs, entry row, product list and connection status.
    void Load();
    // The version check's report: true when a newer version is known.
    void GetRssExit(bool updateFound);

    // Ends the program at once, without the unload handling. Tests replace it.
    std::function<void()> EndProgram;

    // The window busy for one command: its controls locked, with the wait cursor when asked;
    // all of it undone however the command ends. While busy, the window starts no other.
    class Busy {
      public:
        Busy(frmMain& window, bool wait_cursor);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        frmMain& window_;
        bool wait_cursor_;
    };
    bool IsBusy() const { return busy_; }
    // From the end of the load handling until the window closes.
    bool Loaded() const { return loaded_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A load of the product list: busy, its status and progress shown, and the count, the idle
    // controls and the search box's focus back when it ends.
    class ProductLoad {
      public:
        ProductLoad(frmMain& window, const char* status_text, int progress_maximum);
        ~ProductLoad();
        ProductLoad(const ProductLoad&) = delete;
        ProductLoad& operator=(const ProductLoad&) = delete;

      private:
        frmMain& window_;
        std::optional<Busy> busy_;
    };

    void BuildButtons();
    void BuildMenu();
    void ApplyLayout();
    void SetCaption();
    void ShowConnectionStatus(bool showMessage);
    void SetBusy(bool busy);
    void CheckConnection();
    // A result in status panel 2 for a few seconds; then the product count comes back.
    void ShowForAWhile(const QString& text);
    // A message that stays until the pick is cleared or another message takes its place.
    void ShowWhilePicked(const QString& text);
    // The designed text back in place of a message still showing, of either kind.
    void ClearMessage();
    void ClearPickedMessage();
    // The product count back in panel 2 while it still shows message.
    void ShowDesignedTextInsteadOf(const QString& message);
    // Sized and placed inside the screen's free area, however large the designed size is.
    void FitToScreen();

    // Products: the loads and the pick.
    void LoadProductsFromSage();
    bool LoadProductsFromCache();
    std::string CachePath() const;
    // The cache file is written from the list's own text off the window's thread, so the window
    // is ready while it is written; a failure is told once it is known. Waited for before the
    // list or the file changes again and before the window goes.
    void WriteCacheInBackground();
    void WaitForCacheWrite();
    void ProductPicked(int product);

    // Buttons, menu and pointer.
    void PointerHandling(int button);
    void OpenPopupMenu(const QPoint& at);
    void cmdMenu_Click();
    void cmdRefresh_Click();
    void cmdExit_Click();
    void cmdLoad_Click();
    // Posts the entry row's line and says how it went; true when the line stays on screen.
    bool PostEnteredLine();
    // A sales price under the price rule's lowest margin is loaded only when the user says so.
    bool SalePriceAccepted();
    void mnuRefresh_Click();
    void mnuOptions_Click();
    void mnuPath_Click();
    void mnuUser_Click();
    void mnuAbout_Click();
    void mnuHelp_Click();
    void picBulbY_Click();
    void FocusSearchAfterCommand();

    // The log: posted lines, today's from the company, their reversal, saving and printing.
    void LogPosted(const std::string& quantity, const std::string& product,
                   const std::string& total, const std::string& unit_cost,
                   const std::string& sale_price, const std::string& stock_code,
                   const std::string& reference, std::int64_t transaction_id,
                   const std::string& lot, const std::string& expiry);
    void FillTodaysLog();
    // A right-click over a posted line: the menu with "Reverse Adjustment" first.
    void OpenLineMenu(QTreeWidgetItem* row, const QPoint& at);
    // F10, Shift+F10 or the Menu key.
    void MenuFromKeyboard();
    void ReverseLine(QTreeWidgetItem* row);
    void mnuSaveLog_Click();
    void mnuPrintLog_Click();
    void mnuPrintLabels_Click();
    void PrintLog(QPrinter& printer);

    // Receive Delivery: a note counted by scan, kept through a restart, posted once.
    // The user's file of the delivery being counted; null, and told, when it cannot be opened.
    delivery::DeliveryCount* Deliveries();
    // The delivery this company was counting when the program last ran, open again.
    void RestoreDelivery();
    // The count kept for another company than the open one, if any: it can only be dropped here.
    std::optional<delivery::DeliveryCount::Header> CountOfAnotherCompany();
    // The panel, the menu and the layout as the delivery stands.
    void ShowDelivery();
    void mnuReceiveDelivery_Click();
    void mnuPostDelivery_Click();
    void mnuDropDelivery_Click();
    void mnuCountBlind_Click();
    // Load while a delivery is open: the entry row's line counted into it; true when the line
    // stays on screen.
    bool CountEnteredLine();
    // After a posting: the differences against the note saved as CSV, and printed if asked.
    void SaveDifferences(const delivery::DeliveryCount::Header& note,
                         const std::vector<delivery::DeliveryCount::Line>& lines);
    void PrintDifferences(const delivery::DeliveryCount::Header& note,
                          const std::vector<delivery::DeliveryCount::Line>& lines);

    // Lines taken while the company does not answer, kept on this computer until posted.
    // The user's queue file; null, and told, when it cannot be opened.
    queue::LineQueue* Queue();
    // This company's lines of this user waiting to be posted (refused lines not counted).
    int QueuedLines();
    // The count in the status bar, and the retry while lines wait.
    void ShowQueuedCount();
    std::string QueuedCountText() const;
    // The queued lines of this company and user shown in the log.
    void RestoreQueue();
    // Asks whether to keep receiving into the queue while the company does not answer.
    bool OfferQueue(const std::string& why);
    // The entry row's line queued under key; sent: it went to the company and its answer was
    // lost. false when it could not be kept (and was told).
    bool QueueEnteredLine(const EntryRowPanel::Line& entered, const std::string& product,
                          const std::string& code, const std::string& key, bool sent);
    // Posts the waiting lines when the company answers; quiet says nothing when it still does not.
    void PostQueue(bool quiet);
    void mnuPostQueued_Click();
    // The queue's lines listed, a refused one mended or any dropped.
    void mnuQueuedLines_Click();
    // Whether the window may close with lines queued: asked when there are some.
    bool QuitWithQueuedLines();

    Library& library_;
    ui::Prompts& prompts_;
    bool busy_ = false;
    bool loaded_ = false;
    // Asked for by Stop. while a load runs.
    bool stop_requested_ = false;
    // The user chose "Update Now" in a version check: the program ends when the about dialog
    // next closes.
    bool close_requested_ = false;
    VersionCheck version_check_;
    MainLayout layout_ = MainLayout::Designed();

    ProductCatalogue products_;  // ProductTable and SearchTable
    std::thread cache_writer_;
    int product_count_ = 0;
    std::string default_unit_cost_;
    std::string default_sale_price_;
    // The picked product's code as the company holds it; "" until it is known.
    std::string picked_stock_code_;
    // The lot and expiry date (YYYY-MM-DD) of the scanned box the picked product came from.
    std::string picked_lot_;
    std::string picked_expiry_;

    ProductSearch* search_;
    EntryRowPanel* entry_;
    ScanKeys* scan_keys_;
    PostedLog* lviMain;
    DeliveryPanel* lviDelivery;
    std::unique_ptr<delivery::DeliveryCount> deliveries_;
    std::optional<delivery::DeliveryCount::Header> delivery_;  // the one being counted
    QWidget* picButtons;
    QPushButton* cmdMenu;
    QPushButton* cmdExit;
    QPushButton* cmdLoad;
    QPushButton* cmdRefresh;
    QLabel* picBulbY;
    QLabel* picBulbR;
    ui::StatusPanels* StatusBar;
    QProgressBar* ProgressBar;
    QMenu* mnuMenu;
    QAction* mnuRefresh;
    QAction* mnuOptions;
    QAction* mnuPath;
    QAction* mnuUser;
    QAction* mnuSaveLog;
    QAction* mnuPrintLog;
    QAction* mnuPrintLabels;
    QAction* mnuReceiveDelivery;
    QAction* mnuPostDelivery;
    QAction* mnuDropDelivery;
    QAction* mnuCountBlind;
    QAction* mnuAbout;
    QAction* mnuHelp;
    QAction* mnuPostQueued;
    QAction* mnuQueuedLines;
    std::unique_ptr<queue::LineQueue> queue_;
    // The clerk chose to keep receiving while the company does not answer.
    bool queueing_ = false;
    int queued_count_ = 0;  // the lines waiting, as ShowQueuedCount last counted them
    QTimer* queue_timer_;
    QTimer* message_timer_;
    QString message_;         // what ShowForAWhile put in panel 2
    QString picked_message_;  // what ShowWhilePicked put there
    // The last mouse release handled, so one that bubbles up from a child is not handled twice.
    quint64 handled_release_ = ~quint64{0};
};

}  // namespace ovrin
