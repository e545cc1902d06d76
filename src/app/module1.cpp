#include "module1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "dialogs/frm_about.h"
#include "dialogs/frm_get_rss.h"
#include "dialogs/frm_global.h"
#include "dialogs/frm_help.h"
#include "dialogs/qt_prompts.h"
#include "frm_main.h"
#include "options/frm_options.h"
#include "platform/ui/modal_seam.h"
#include "program_info.h"
#include "startup_dialogs.h"
#include "support/environment_checks.h"
#include "support/library.h"
#include "support/library_startup.h"

namespace ovrin {

int Main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersionText));

    Result<registry::SettingsStore> store = registry::SettingsStore::OpenForUser();
    if (!store) {
        QMessageBox::critical(nullptr, QString::fromUtf8(kProgramTitle),
                              QString::fromStdString(store.error()));
        return 1;
    }
    QtPrompts prompts;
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

    QtStartupDialogs dialogs;
    int status = 0;
    LibraryStartup(library, dialogs, [&] {
        frmMain::Dialogs windows;
        windows.options = [&library](frmMain& main) {
            frmOptions dialog(library, &main);
            ui::ExecModal(dialog);
        };
        windows.help = [&library](frmMain& main) {
            frmHelp dialog(library, ResolveFolderIdentifier("APPPATH"), frmHelp::Mode::Help, &main);
            ui::ExecModal(dialog);
        };
        windows.global = [&library](frmMain& main) {
            frmGlobal dialog(library, &main);
            ui::ExecModal(dialog);
        };
        // A version check shown modally, reporting to report.
        auto modal_check = [&library](QWidget* owner, std::function<void(bool)> report) {
            frmGetRss check(library, std::move(report), owner);
            check.Start();
            ui::ExecModal(check);
        };
        windows.about = [&library, modal_check](frmMain& main) {
            frmAbout dialog(
                library, ResolveFolderIdentifier("APPPATH"), [&] { modal_check(&main, nullptr); },
                &main);
            ui::ExecModal(dialog);
        };
        windows.start_version_check = [&library](frmMain& main) {
            // Created hidden; it reports once and then goes away.
            auto* check = new frmGetRss(library, nullptr, &main);
            QPointer<frmGetRss> guard(check);
            QPointer<frmMain> window(&main);
            QObject::connect(check, &QDialog::finished, check, &QObject::deleteLater);
            check->SetReport([guard, window](bool found) {
                if (window) window->GetRssExit(found);
                if (guard) guard->deleteLater();
            });
            check->Start();
        };
        windows.run_version_check = [modal_check](frmMain& main) {
            modal_check(&main, [&main](bool found) { main.GetRssExit(found); });
        };
        frmMain window(library, windows);
        prompts.SetParent(&window);
        window.Load();
        status = QApplication::exec();
        prompts.SetParent(nullptr);
    });
    return status;
}

}  // namespace ovrin
