#include "startup_dialogs.h"

#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "options/frm_options.h"
#include "platform/ui/prompts.h"
#include "running_copy.h"
#include "support/environment_checks.h"

namespace ovrin {

bool QtStartupDialogs::ChooseDataPath(Library& library) {
    frmPath dialog(library, prompts_);
    return prompts_.Run(dialog) == QDialog::Accepted;
}

bool QtStartupDialogs::Login(Library& library) {
    frmLogin dialog(library.values.Session);
    return prompts_.Run(dialog) == QDialog::Accepted && !library.values.Session.LoginCancelled;
}

void QtStartupDialogs::ShowOptions(Library& library) {
    frmOptions dialog(library);
    prompts_.Run(dialog);
}

bool QtStartupDialogs::AgreeToLicence(Library& library) {
    frmHelp dialog(library.prompts, prompts_, ResolveFolderIdentifier("APPPATH"),
                   frmHelp::Mode::Agreement);
    prompts_.Run(dialog);
    return dialog.Agreed();
}

bool QtStartupDialogs::BringRunningCopyForward() {
    return RunningCopy::BringForward();
}

}  // namespace ovrin
