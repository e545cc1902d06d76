#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>
#include <optional>
#include <string>

#include "app/core/main_layout.h"
#include "posting/price_rule.h"

class QLabel;
class QLineEdit;

namespace ovrin {

// What the entry row reads of the run, as it stands when asked: the company's places, its price
// rule, and whether a blank total takes the product's unit cost.
struct EntryRowValues {
    int qty_decimals = 0;
    int unit_decimals = 0;
    std::string price_rule;
    bool blank_total_at_unit_cost = false;
};

namespace ui {
class UpDown;
}

// The entry row: Quantity (txtQty with its up-down control updQty), Total CP (txtTotal), the
// derived Unit CP (lblUnit) and Unit SP (txtSP). Its texts are the entry; it offers the line to
// post once it is complete.
class EntryRowPanel : public QWidget {
    Q_OBJECT
  public:
    EntryRowPanel(std::function<EntryRowValues()> values, QWidget* parent);
    ~EntryRowPanel() override;

    // The line as the boxes show it.
    struct Line {
        std::string quantity;
        std::string total;
        std::string unit_cost;
        std::string sale_price;
    };
    Line CurrentLine() const;

    // A product was picked (its prices as the company holds them, formatted), or none is. With a
    // price rule, a total typed makes Unit SP offer the rule's price for the unit cost, until
    // the user types a sales price.
    void SetProduct(bool picked, const std::string& default_unit_cost = {},
                    const std::string& default_sale_price = {});
    // Empties the row for the next line.
    void Reset();
    void SetBusy(bool busy);
    // Derives the unit cost and enables what the row allows, from the texts as they stand.
    void Refresh();
    // The quantity as leaving its box leaves it.
    void NormaliseQuantity();
    void FocusQuantity();
    // Unit SP, its text selected for a new price.
    void FocusSalePrice();
    // The same product scanned again: units more of it (a case's barcode: the case's units).
    void AddToQuantity(std::int64_t units);
    // The count a scanned box gave, as the quantity; the next figure typed replaces it.
    void SetQuantity(double quantity);
    void ApplyLayout(const MainLayout& layout);
    bool LoadReady() const { return load_ready_; }

    // The controls whose mouse events the window handles as its own.
    QList<QWidget*> PointerControls() const;

  signals:
    void loadReadyChanged(bool ready);
    // Enter in a blank price box: back to the search.
    void searchWanted();
    // Enter in the sale price box of a complete line.
    void loadWanted();
    // Enter in a blank total of a complete line, where a blank total means the default unit
    // cost: the line is posted at once.
    void postWanted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The company's price rule; null when it has none.
    const PriceRule* Rule();
    void NormalisePrice(QLineEdit* box);
    void Step(int direction);
    bool BoxEvent(QLineEdit* box, QEvent* event);
    bool BoxKeyPress(QLineEdit* box, QKeyEvent* key);
    void StepQuantity(bool up);
    void EnterIn(QLineEdit* box);
    void BoxFocusOut(QLineEdit* box, const QFocusEvent* event);

    std::function<EntryRowValues()> values_;
    QLabel* lblLabel[4];  // Quantity, Total CP, Unit CP, Unit SP
    QLineEdit* txtQty;
    ui::UpDown* updQty;
    QLineEdit* txtTotal;
    QLabel* lblUnit;
    QLineEdit* txtSP;
    bool picked_ = false;
    bool busy_ = false;
    bool load_ready_ = false;
    std::string default_unit_cost_;
    std::string default_sale_price_;
    // The user typed the sales price: the price rule offers none over it.
    bool sale_typed_ = false;
    // The company's price rule as last read, and its text.
    std::string rule_text_;
    std::optional<PriceRule> rule_;
    // What a blank total stands for; "" when it stands for nothing.
    std::string implied_total_;
};

}  // namespace ovrin
