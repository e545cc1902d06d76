// From a key typed into the real search box to the pick list on screen, with 100,000 products,
// on Qt's offscreen platform.

#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/frm_main.h"
#include "bench_company.h"
#include "bench_library.h"
#include "platform/ui/prompts.h"
#include "support/library.h"
#include "support/settings_io.h"
#include "support/user_prompts.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Set before QApplication is built, so Qt takes the offscreen platform and needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    ovrin::bench::BenchCompany company(100000);
    // Set before the library and window are built, so both see the generated company's root as
    // home.
    setenv("OVRIN_HOME", company.root().c_str(), 1);

    ovrin::bench::BenchLibrary bench(company, "config/settings.db");
    ovrin::Library& library = bench.library;
    ovrin::ProgramValues& values = library.values;
    // Nothing is cached, descriptions are searched as well as codes, and three characters are
    // needed before a search.
    values.Settings[ovrin::SettingItem::CacheSelectionField] = "None";
    values.Settings[ovrin::SettingItem::CacheProductList] = "N";
    values.Settings[ovrin::SettingItem::SearchDescriptions] = "Y";
    values.Settings[ovrin::SettingItem::MinSearchLength] = "3";
    (void)ovrin::SaveSettings(values.Settings, ovrin::SettingsPlaceOf(values), library.store);

    ovrin::ui::ScreenPrompts screen;  // the benchmark asks nothing; a prompt would show
    ovrin::frmMain window(library, screen);
    window.Load();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    auto* txtProd = window.findChild<QLineEdit*>(QStringLiteral("txtProd"));
    auto* lstProd = window.findChild<QListView*>(QStringLiteral("lstProd"));
    txtProd->setFocus();

    // Texts whose third letter brings up a list of a few hundred to a few thousand products.
    const char* starts[] = {"MO", "PA", "TE", "BO", "CA"};
    const char thirds[] = {'U', 'P', 'A', 'X', 'B'};
    std::vector<double> times;
    std::size_t rows = 0;
    // Thirty rounds cycle through the five texts, so each text is typed six times.
    for (int round = 0; round < 30; ++round) {
        int which = round % 5;
        // setText puts in the first two letters without typing them, and processEvents lets their
        // effects settle before the clock starts.
        txtProd->setText(QString::fromUtf8(starts[which]));
        QApplication::processEvents();
        txtProd->end(false);  // typing goes on after the two letters
        // Only the third key is timed. The list's visibility is read right after keyClick returns,
        // so it reflects what that key did.
        auto started = std::chrono::steady_clock::now();
        QTest::keyClick(txtProd, thirds[which]);
        bool shown = lstProd->isVisible();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
        if (!shown) {
            std::fprintf(stderr, "the list did not show for %s%c: text '%s'\n", starts[which],
                         thirds[which], txtProd->text().toUtf8().constData());
        }
        // Rows are counted even when the list did not show, so the average covers every round.
        rows += static_cast<std::size_t>(lstProd->model()->rowCount());
        txtProd->clear();
    }
    // With 30 sorted times, times[15] is the upper of the two middle values, which is taken as the
    // median.
    std::sort(times.begin(), times.end());
    std::printf(
        "key typed to pick list shown, 100000 products: median %.2f ms, worst %.2f ms "
        "(goal < 30 ms median) %s; %.0f rows on average\n",
        times[times.size() / 2], times.back(), times[times.size() / 2] < 30 ? "met" : "NOT MET",
        static_cast<double>(rows) / times.size());
    return 0;
}
