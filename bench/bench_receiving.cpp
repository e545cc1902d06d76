// A receiving session through the real window, offscreen, in scanner-first entry: 1,000 lines on
// a company of 100,000 products, each scanned as its code and Enter, then Enter on the quantity
// of 1 and Enter on the blank total, which posts it. Per line: the time from the last keystroke
// to the line in the log, against one whole Load (the button pressed on a ready line) timed
// alone in the same run.
// Then, on a company of 1,000,000 products each with one GTIN-13: 1,000 scans of a box's barcode
// against 1,000 scans of a code, taken in turns in the same window, each from its first key to
// the product picked; and 1,000 scans of a case's barcode (an ITF-14 of 12 units) in the same
// turns, each to the product picked and its Quantity filled.

#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "bench_company.h"
#include "bench_library.h"
#include "bench_timing.h"
#include "platform/db/sqlite_connection.h"
#include "platform/sdo/gtin.h"
#include "platform/ui/prompts.h"
#include "support/company_identity.h"
#include "support/library.h"
#include "support/settings_io.h"

namespace {

using ovrin::bench::Clock;
using ovrin::bench::Median;
using ovrin::bench::Ms;

// Nothing is asked in a session that goes well; whatever is shown is counted and printed, never
// waited for.
class CountingPrompts : public ovrin::ui::Prompts {
  public:
    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString&,
                                    QMessageBox::Icon, QMessageBox::StandardButtons) override {
        ++shown;
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return QMessageBox::Ok;
    }
    int Run(QDialog&) override {
        ++shown;
        return 0;
    }
    QAction* Run(QMenu&, const QPoint&) override {
        ++shown;
        return nullptr;
    }
    int shown = 0;
};

// Every 97th product's code, as the scanner would read it from the labels.
std::vector<std::string> Codes(const std::filesystem::path& folder, std::size_t count) {
    auto db = ovrin::db::sqlite::Connection::Open(ovrin::sdo::SetupFileOf(folder).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadOnly);
    auto select = db->Prepare("SELECT stock_code FROM stock WHERE id % 97 = 5 ORDER BY id");
    std::vector<std::string> codes;
    while (codes.size() < count && select->Step().value())
        codes.emplace_back(select->ColumnText(0));
    if (codes.size() < count) std::abort();
    return codes;
}

void Key(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

void Keys(const std::string& text) {
    for (char c : text)
        QTest::keyClick(QApplication::focusWidget(), c);
}

// Codes and the EAN-13 a scanner reads from each product's box, every 293rd product.
std::vector<std::pair<std::string, std::string>> CodesAndBarcodes(
    const std::filesystem::path& folder, std::size_t count) {
    auto db = ovrin::db::sqlite::Connection::Open(ovrin::sdo::SetupFileOf(folder).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadOnly);
    auto select = db->Prepare(
        "SELECT s.stock_code, substr(b.barcode, 2) FROM stock s JOIN barcode b ON"
        " b.stock_id = s.id WHERE s.id % 293 = 5 ORDER BY s.id");
    std::vector<std::pair<std::string, std::string>> products;
    while (products.size() < count && select->Step().value())
        products.emplace_back(select->ColumnText(0), select->ColumnText(1));
    if (products.size() < count) std::abort();
    return products;
}

// Each product a case of 12 with an ITF-14 of its own: the item's GTIN-13 behind indicator 1.
std::vector<std::string> AddCaseBarcodes(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& products) {
    auto db = ovrin::db::sqlite::Connection::Open(ovrin::sdo::SetupFileOf(folder).string(),
                                                  ovrin::db::sqlite::Connection::Mode::ReadWrite);
    if (!db || !db->Exec("BEGIN")) std::abort();
    auto insert = db->Prepare(
        "INSERT INTO barcode(stock_id, barcode, pack_qty) SELECT id, ?2, 12 FROM stock WHERE"
        " stock_code = ?1");
    std::vector<std::string> cases;
    for (const auto& [code, ean] : products) {
        std::string digits = "1" + ean.substr(0, 12);
        cases.push_back(digits + ovrin::sdo::GtinCheckDigit(digits));
        insert->Bind(1, code).Bind(2, cases.back());
        if (!insert->Run()) std::abort();
        insert->Reset();
    }
    if (!db->Exec("COMMIT")) std::abort();
    return cases;
}

// Scans of a code and of a barcode, in turns, each timed from its first key to the pick.
// A receiving desk's settings: scanner-first entry, codes searched from their start, the list
// read from the company.
void ScannerFirstSettings(ovrin::Library& library) {
    ovrin::ProgramValues& values = library.values;
    values.Company.QtyDecimals = 2;
    values.Company.UnitDecimals = 2;
    values.CacheTag = ovrin::CacheTag(values.Session.SageDataPath);
    values.Settings[ovrin::SettingItem::CacheSelectionField] = "None";
    values.Settings[ovrin::SettingItem::CacheProductList] = "N";
    values.Settings[ovrin::SettingItem::SearchDescriptions] = "N";
    values.Settings[ovrin::SettingItem::MinSearchLength] = "3";
    values.Settings[ovrin::SettingItem::PickOnExactCode] = "Y";
    // Measured either way; a store that cannot save leaves the same values in memory.
    (void)ovrin::SaveSettings(values.Settings, ovrin::SettingsPlaceOf(values), library.store);
}

int CompareBarcodeScans() {
    constexpr int kProducts = 1000000;
    constexpr std::size_t kScans = 1000;
    constexpr std::size_t kWarmUp = 20;
    ovrin::bench::BenchCompany company(kProducts);
    ovrin::bench::BenchLibrary bench(company, "config/settings.db");
    ScannerFirstSettings(bench.library);
    auto products = CodesAndBarcodes(company.folder(), 3 * kScans + 3 * kWarmUp);
    std::vector<std::pair<std::string, std::string>> cased;
    for (std::size_t i = 2; i < products.size(); i += 3)
        cased.push_back(products[i]);
    std::vector<std::string> cases = AddCaseBarcodes(company.folder(), cased);

    CountingPrompts prompts;
    ovrin::frmMain window(bench.library, prompts);
    auto loading = Clock::now();
    window.Load();
    std::printf("%d products loaded in %.0f ms\n", kProducts, Ms(loading));
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    auto* txtProd = window.findChild<QLineEdit*>(QStringLiteral("txtProd"));
    auto* txtQty = window.findChild<QLineEdit*>(QStringLiteral("txtQty"));

    int missed = 0;
    auto scan = [&](const std::string& text, const std::string& code, const char* quantity) {
        txtProd->setFocus();  // the clerk is back in the search box for the next box
        QApplication::processEvents();
        auto started = Clock::now();
        Keys(text);
        Key(Qt::Key_Return);
        double ms = Ms(started);
        if (!txtQty->isEnabled() || !txtProd->text().startsWith(QString::fromStdString(code)) ||
            txtQty->text() != QLatin1String(quantity))
            ++missed;
        return ms;
    };
    std::vector<double> by_code, by_barcode, by_case;
    for (std::size_t i = 0; i < kScans + kWarmUp; ++i) {
        const auto& coded = products[3 * i];
        const auto& barcoded = products[3 * i + 1];
        const std::string& case_code = products[3 * i + 2].first;
        // Turns rotate which goes first, so none always follows another.
        double code_ms = 0, barcode_ms = 0, case_ms = 0;
        for (std::size_t turn = 0; turn < 3; ++turn) {
            switch ((i + turn) % 3) {
                case 0:
                    code_ms = scan(coded.first, coded.first, "1.00");
                    break;
                case 1:
                    barcode_ms = scan(barcoded.second, barcoded.first, "1.00");
                    break;
                default:
                    case_ms = scan(cases[i], case_code, "12.00");
                    break;
            }
        }
        if (i < kWarmUp) continue;
        by_code.push_back(code_ms);
        by_barcode.push_back(barcode_ms);
        by_case.push_back(case_ms);
    }
    double code = Median(by_code), barcode = Median(by_barcode), box = Median(by_case);
    std::printf(
        "%zu barcode scans against %zu code scans, %d products each with a barcode: first key to "
        "the pick, median %.2f ms by barcode, %.2f ms by code; ratio %.2f (goal <= 1.2) %s\n",
        kScans, kScans, kProducts, barcode, code, barcode / code,
        barcode / code <= 1.2 ? "met" : "NOT MET");
    std::printf(
        "%zu case scans (ITF-14, 12 units) against the barcode scans: first key to the pick and "
        "Quantity filled, median %.2f ms by case, %.2f ms by barcode; ratio %.2f (goal <= 1.2) "
        "%s\n",
        kScans, box, barcode, box / barcode, box / barcode <= 1.2 ? "met" : "NOT MET");
    if (missed != 0 || prompts.shown != 0) {
        std::printf("%d scans picked nothing, %d messages shown: the figures are void\n", missed,
                    prompts.shown);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    constexpr int kProducts = 100000;
    constexpr std::size_t kLines = 1000;
    ovrin::bench::BenchCompany company(kProducts);
    setenv("OVRIN_HOME", company.root().c_str(), 1);

    ovrin::bench::BenchLibrary bench(company, "config/settings.db");
    ovrin::Library& library = bench.library;
    ScannerFirstSettings(library);
    std::vector<std::string> codes = Codes(company.folder(), kLines + 20);

    CountingPrompts prompts;
    ovrin::frmMain window(library, prompts);
    window.Load();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    auto* txtProd = window.findChild<QLineEdit*>(QStringLiteral("txtProd"));
    auto* cmdLoad = window.findChild<QPushButton*>(QStringLiteral("cmdLoad"));
    auto* lviMain = window.findChild<QTreeWidget*>(QStringLiteral("lviMain"));
    txtProd->setFocus();
    QApplication::processEvents();

    // One whole Load alone: a ready line, the button pressed, until its row is in the log.
    std::vector<double> load_times;
    for (std::size_t i = kLines; i < kLines + 20; ++i) {
        Keys(codes[i]);
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
        QApplication::processEvents();
        int rows = lviMain->topLevelItemCount();
        auto started = Clock::now();
        cmdLoad->click();
        load_times.push_back(Ms(started));
        if (lviMain->topLevelItemCount() != rows + 1) std::fprintf(stderr, "no row logged\n");
        QApplication::processEvents();
    }
    double load = Median(load_times);

    std::vector<double> line_times, whole_times;
    int missing = 0;
    for (std::size_t i = 0; i < kLines; ++i) {
        auto scanned = Clock::now();
        Keys(codes[i]);
        Key(Qt::Key_Return);  // the scanner's Enter picks the product
        Key(Qt::Key_Return);  // a quantity of 1
        int rows = lviMain->topLevelItemCount();
        auto started = Clock::now();
        Key(Qt::Key_Return);  // the blank total: the last cost, posted
        line_times.push_back(Ms(started));
        whole_times.push_back(Ms(scanned));
        if (lviMain->topLevelItemCount() != rows + 1) ++missing;
        QApplication::processEvents();  // the window repaints between labels
    }
    std::vector<double> sorted = line_times;
    std::sort(sorted.begin(), sorted.end());
    double median = Median(line_times);
    std::printf(
        "receiving %zu scanned lines, %d products: last keystroke to the log row median %.2f ms, "
        "worst %.2f ms; one whole Load alone %.2f ms; median ratio %.2f (goal <= 2) %s\n",
        kLines, kProducts, median, sorted.back(), load, median / load,
        median / load <= 2 ? "met" : "NOT MET");
    std::printf(
        "whole line, first character of the code to the log row: median %.2f ms, worst %.2f ms\n",
        Median(whole_times), *std::max_element(whole_times.begin(), whole_times.end()));
    if (missing != 0 || prompts.shown != 0) {
        std::printf("%d lines missing from the log, %d messages shown: the figures are void\n",
                    missing, prompts.shown);
        return 1;
    }
    return CompareBarcodeScans();
}
