/*
 * Lists each dialog with a name and a function that builds a fresh one, so a test can loop over
 * every dialog with the same checks. The makers capture library and prompts by reference, so the
 * returned vector must not outlive them. Each call of make builds a new dialog that the caller
 * owns.
 */
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/frm_about.h"
#include "dialogs/frm_get_rss.h"
#include "dialogs/frm_global.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "dialogs/frm_please_wait.h"
#include "options/frm_options.h"
#include "platform/ui/prompts.h"
#include "support/library.h"

namespace ovrin::testing {

// Every dialog of the program, made as the program makes it (the document viewer in each of
// its modes), for the rules that hold for all of them.
struct DialogMaker {
    // Used as the trace label in failures; the three viewer entries start with "frmHelp", which is
    // how a caller can tell the resizable viewer from the fixed dialogs.
    std::string name;
    std::function<std::unique_ptr<QDialog>()> make;
};

inline std::vector<DialogMaker> EveryDialog(Library& library, ui::Prompts& prompts) {
    // Returns a maker per mode; mode is captured by value so each of the three viewer entries
    // keeps its own.
    auto help = [&library, &prompts](frmHelp::Mode mode) {
        return [&library, &prompts, mode]() -> std::unique_ptr<QDialog> {
            // The viewer takes both the library's prompts and the prompts passed in, as two
            // separate arguments.
            return std::make_unique<frmHelp>(library.prompts, prompts, OVRIN_DOCS_DIR, mode);
        };
    };
    return {
        {"frmPath",
         [&] {
             return std::make_unique<frmPath>(library.installation, library.Program(),
                                              library.values.Session, library.prompts, prompts);
         }},
        {"frmLogin", [&] { return std::make_unique<frmLogin>(library.values.Session); }},
        {"frmGlobal",
         [&] {
             return std::make_unique<frmGlobal>(library.store, library.prompts,
                                                library.values.Session);
         }},
        {"frmAbout",
         [&] {
             return std::make_unique<frmAbout>(AboutSources{library.installation, library.Program(),
                                                            library.values.NewVersionText, nullptr},
                                               library.prompts, prompts, OVRIN_DOCS_DIR);
         }},
        {"frmHelp help", help(frmHelp::Mode::Help)},
        {"frmHelp eula", help(frmHelp::Mode::Eula)},
        {"frmHelp agreement", help(frmHelp::Mode::Agreement)},
        {"frmGetRss",
         [&] {
             return std::make_unique<frmGetRss>(library.Program(), library.values.NewVersionText,
                                                library.prompts, nullptr);
         }},
        {"frmPleaseWait",
         [] {
             // The notice is given its text before it is returned, so a test that shows it
             // measures it with that text in place.
             auto notice = std::make_unique<frmPleaseWait>();
             notice->ShowNotice(QStringLiteral("Waiting to Log In as MANAGER"));
             return notice;
         }},
        {"frmOptions",
         [&] {
             // The options dialog is built from the company options read out of the library's
             // values, not from the session.
             return std::make_unique<frmOptions>(CompanyOptionsOf(library.values), library.store,
                                                 library.prompts);
         }},
    };
}

}  // namespace ovrin::testing
