#include "startup_dialogs.h"

#include "dialogs/frm_help.h"
#include "dialogs/frm_login.h"
#include "dialogs/frm_path.h"
#include "options/frm_options.h"
#include "platform/ui/modal_seam.h"
#include "support/environment_checks.h"

namespace ovrin {

bool QtStartupDialogs::ChooseDataPath(Library& library) {
    frmPath dialog(library);
    return ui::ExecModal(dialog) == QDialog::Accepted;
}

bool QtStartupDialogs::Login(Library& library) {
    frmLogin dialog(library);
    return ui::ExecModal(dialog) == QDialog::Accepted && !library.values.Session.LoginCancelled;
}

void QtStartupDialogs::ShowOptions(Library& library) {
    frmOptions dialog(library);
    ui::ExecModal(dialog);
}

bool QtStartupDialogs::AgreeToLicence(Library& library) {
    frmHelp dialog(library, ResolveFolderIdentifier("APPPATH"), frmHelp::Mode::Agreement);
    ui::ExecModal(dialog);
    return dialog.Agreed();
}

}  // namespace ovrin
