#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "app/core/main_layout.h"
#include "catalogue/product_catalogue.h"
#include "support/company_connection.h"
#include "support/program_section.h"
#include "support/settings_items.h"

class QLabel;
class QLineEdit;
class QListView;

namespace ovrin {

class MatchListModel;

// The search row: the "Product" caption and txtProd, with the pick list lstProd that opens under
// it. Every change of the typed text searches the catalogue; one match is picked at once,
// several are offered in the list, where the mouse, Enter or the Right arrow picks one.
class ProductSearch : public QWidget {
    Q_OBJECT
  public:
    // The pick list and its sizing label are laid over the window (overlay), not kept inside
    // the search row. settings are the options in use; the program's section holds the
    // scanners' stand-ins for FNC1; a scanned barcode is asked of the company.
    ProductSearch(const Settings& settings, ProgramSection program, CompanyAccess company,
                  const ProductCatalogue& products, QWidget* overlay, QWidget* parent);
    ~ProductSearch() override;

    // The picked product's index in the catalogue; 0 for none.
    int Picked() const;
    // Its display text; "" for none.
    std::string PickedText() const;
    bool ListOpen() const;
    void CloseList();
    // Empties the search box (which ends any pick).
    void Clear();
    // Forgets the pick and the matches, as when the list is loaded again; the scanners'
    // stand-ins for FNC1 are read from the settings again.
    void Reset();
    void SetBusy(bool busy);
    void FocusSearch();
    // The Enter about to reach the search box ends a burst of keys, as a scanner sends a code.
    void SetEnterEndsScan(bool scan) { enter_ends_scan_ = scan; }
    // Places the row and the pick list; an open list keeps the height its matches gave it.
    void ApplyLayout(const MainLayout& layout);

    QLineEdit* SearchBox() const { return txtProd; }
    QListView* List() const { return lstProd; }
    QLabel* Caption() const { return caption_; }
    // The barcode as scanned when a barcode picked the product, "" otherwise; and the units its
    // box holds.
    const std::string& PickedBarcode() const { return picked_barcode_; }
    std::int64_t PickedPack() const { return picked_pack_; }

  signals:
    // A product was picked; the window fetches its prices before the pick ends.
    void picked(int product);
    // The pick is gone (the text changed); the entry row resets.
    void pickCleared();
    // The pick is done, or Enter was pressed on a picked product: on to the quantity.
    void entryWanted();
    // The typing picked the only product that matched typed; the pick has ended.
    void pickedByTyping(const QString& typed);
    // Enter found no product for the typed code; the text is selected for the next scan.
    void codeNotFound(const QString& code);
    // A box was scanned and picked its product: what it said of the box (the units it holds, 0
    // when it gave no count and holds one unit; expiry as YYYY-MM-DD). A GS1 element string's
    // count is of the boxes its GTIN names.
    void boxScanned(qint64 count, const QString& lot, const QString& expiry);
    // A scanned element string was malformed or named no listed product; the text is selected
    // for the next scan.
    void scanRefused(const QString& reason);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void txtProd_Change();
    void ShowMatchList();
    void PickMatch(int row);
    void PickProduct(int product);
    // Enter without a pick: in scanner-first entry the product whose code was typed.
    bool PickTypedCode();
    // Enter on a GS1 element string: its product picked, or the scan refused. false when the
    // text is no element string.
    bool PickElementString();
    // Enter on a barcode of a listed product (a GTIN in any of its lengths): that product. The
    // company is asked; when it cannot answer, the scan is refused, never taken for no barcode.
    bool PickBarcode();
    // Enter that picks nothing: the list closed, a beep, the text selected for the next scan.
    void PickNothing();
    // A scan refused, with why.
    void RefuseScan(const std::string& why);
    // The scanned text as the element string reader takes it: FNC1 where the box shows it.
    std::string ScannedText() const;
    // An element string keeps the case its scanner sent (its symbology identifier and lot).
    bool KeepsCase() const;
    void ReadFnc1Substitutes();
    // Enter with nothing picked and nothing to choose from: said aloud and on the status bar.
    void NoProductForEnter();
    void lstProd_Click();
    bool SearchBoxEvent(QEvent* event);
    bool ListEvent(QEvent* event);
    int MatchCount() const { return static_cast<int>(matches_.size()) - 1; }

    const Settings& settings_;
    ProgramSection program_;
    CompanyAccess company_;
    const ProductCatalogue& products_;
    QLabel* caption_;
    QLineEdit* txtProd;
    QListView* lstProd;
    QLabel* lblSize;
    MatchListModel* model_;
    std::vector<int> matches_;
    int picked_ = 0;
    bool pick_pending_ = false;
    bool list_keyboard_mode_ = false;
    bool list_mouse_down_ = false;
    bool list_sized_ = false;
    bool enter_ends_scan_ = false;
    std::string picked_barcode_;
    std::int64_t picked_pack_ = 1;
    // The typed text whose search matched nothing, and how it was searched.
    std::string unmatched_;
    ProductCatalogue::SearchMode unmatched_mode_{};
    // What the scanners at hand send for FNC1 where they cannot send ASCII 29.
    std::vector<std::string> fnc1_substitutes_;
};

}  // namespace ovrin
