/*
 * Answers each start-up question by running one modal dialog through screen_ and reducing it to a
 * yes or no; the options dialog yields nothing, and bringing a running copy forward needs no
 * dialog.
 */
#include "startup_dialogs.h"

#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "options/frm_options.h"
#include "platform/ui/prompts.h"
#include "running_copy.h"
#include "support/environment_checks.h"

namespace ovrin {

bool QtStartupDialogs::ChooseDataPath(SageSession& session) {
    frmPath dialog(installation_, ProgramSection(store_, values_.Startup.ProductKey), session,
                   prompts_, screen_);
    return screen_.Run(dialog) == QDialog::Accepted;
}

bool QtStartupDialogs::Login(SageSession& session) {
    frmLogin dialog(session);
    // An accepted dialog is not enough: the session can still mark the login as cancelled.
    return screen_.Run(dialog) == QDialog::Accepted && !session.LoginCancelled;
}

void QtStartupDialogs::ShowOptions() {
    frmOptions dialog(CompanyOptionsOf(values_), store_, prompts_);
    screen_.Run(dialog);
}

bool QtStartupDialogs::AgreeToLicence() {
    frmHelp dialog(prompts_, screen_, ResolveFolderIdentifier("APPPATH"), frmHelp::Mode::Agreement);
    screen_.Run(dialog);
    // The agreement is read from the dialog after Run returns, however the dialog was closed.
    return dialog.Agreed();
}

bool QtStartupDialogs::BringRunningCopyForward() {
    return RunningCopy::BringForward();
}

}  // namespace ovrin
