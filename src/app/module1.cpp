// The program's start-up module: Main and RunMainWindow, apart from main.cpp's command line so
// that the tests run the main window's start the way the program does.
#include "module1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "dialogs/frm_get_rss.h"
#include "dialogs/qt_prompts.h"
#include "frm_main.h"
#include "platform/ui/prompts.h"
#include "program_info.h"
#include "running_copy.h"
#include "startup_dialogs.h"
#include "support/library.h"
#include "support/library_startup.h"

namespace ovrin {

// The zero-delay single shot runs Load only once exec has started the event loop.
int RunMainWindow(frmMain& window) {
    QTimer::singleShot(0, &window, &frmMain::Load);
    return QApplication::exec();
}

// Opens the user's settings, builds the library with the start-up values, and lets LibraryStartup
// run the callback that makes the main window. Without the settings store it shows the error and
// returns 1; status stays 0 unless the callback runs the window.
int Main(int argc, char** argv) {
    QApplication application(argc, argv);
    SetProgramIdentity();

    Result<registry::SettingsStore> store = registry::SettingsStore::OpenForUser();
    if (!store) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kProgramTitle),
                              QString::fromStdString(store.error()));
        return 1;
    }
    ui::ScreenPrompts screen;
    QtPrompts prompts(screen);
    Library library(std::move(store.value()), sdo::Installation::ForUser(), prompts);
    ProgramValues& values = library.values;
    values.Startup.StartupNumberA = 7;
    values.Startup.StartupText = "";
    values.Startup.ProductKey = "Ovrin AI";
    values.Startup.SageArea = "PRODUCT";
    values.Startup.StartupNumberB = 0;
    values.UpdateCheckOnStart = true;
    values.Startup.StartupNumberC = 29;
    values.OfferAboutAfterUpdate = true;

    QtStartupDialogs dialogs(library.installation, values, library.store, prompts, screen);
    int status = 0;
    LibraryStartup(library, dialogs, [&] {
        frmMain::VersionCheck version_check;
        // Version check shown as a modal dialog; it returns whether the dialog asked for the
        // program to close.
        version_check.run = [&library, &screen](QWidget& owner, std::function<void(bool)> report) {
            frmGetRss check(library.Program(), library.values.NewVersionText, library.prompts,
                            std::move(report), &owner);
            check.Start();
            screen.Run(check);
            return check.CloseRequested();
        };
        // Version check run without being shown. The QPointers keep the report from touching a
        // window or dialog already deleted, and the dialog deletes itself once it finishes or
        // reports.
        version_check.start = [&library](frmMain& main) {
            // Created hidden; it reports once and then goes away.
            auto* check = new frmGetRss(library.Program(), library.values.NewVersionText,
                                        library.prompts, nullptr, &main);
            QPointer<frmGetRss> guard(check);
            QPointer<frmMain> window(&main);
            QObject::connect(check, &QDialog::finished, check, &QObject::deleteLater);
            check->SetReport([guard, window](bool found) {
                if (window) window->GetRssExit(found);
                if (guard) guard->deleteLater();
            });
            check->Start();
        };
        frmMain window(library, screen, version_check);
        RunningCopy running(window);  // a second start brings this window forward
        prompts.SetParent(&window);
        status = RunMainWindow(window);
        // The prompts stop using the window as their parent before the window is destroyed at the
        // end of this callback.
        prompts.SetParent(nullptr);
    });
    return status;
}

}  // namespace ovrin
