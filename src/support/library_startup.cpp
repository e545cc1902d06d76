#include "library_startup.h"

#include "company_identity.h"
#include "environment_checks.h"
#include "library.h"
#include "licence.h"
#include "platform/base/version_number.h"
#include "platform/sdo/company_file.h"
#include "program_info.h"
#include "settings_io.h"
#include "single_instance.h"
#include "text_file.h"

namespace ovrin {

namespace {
void Remember(Library& library, const char* key, const std::string& value) {
    Status saved = library.Program().Save(key, value);
    if (!saved) library.prompts.Message(saved.error(), kProgramTitle, MessageIcon::Exclamation);
}

// The folder named by SAGE.INI, without the trailing separator it is written with.
std::string LastCompanyOfInstallation(const Library& library) {
    Result<std::string> last = library.installation.LastDataPath();
    if (!last) return "";
    std::string path = last.value();
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The company to open: the one chosen last, else the one the accounts program opened last,
// else the user's choice. "" when the user cancels.
std::string SettleDataPath(Library& library, StartupDialogs& dialogs, bool ask) {
    std::string path = ask ? "" : library.Program().Text(kDataPathKey);
    if (!path.empty() && !IsCompanyFolder(path)) {
        library.prompts.Message(InvalidDataPathMessage(path), kProgramTitle,
                                MessageIcon::Exclamation);
        path.clear();
    } else if (path.empty() && !ask) {
        path = LastCompanyOfInstallation(library);
        if (!IsCompanyFolder(path)) path.clear();
    }
    if (path.empty()) {
        library.values.Session.SageDataPath.clear();
        if (!dialogs.ChooseDataPath(library.values.Session)) return "";
        path = library.values.Session.SageDataPath;
    }
    return path;
}
}  // namespace

std::string InvalidDataPathMessage(const std::string& data_path) {
    return "Invalid Data Path " + data_path;
}

void RecallNewVersion(const ProgramSection& program, std::string& new_version_text) {
    Result<std::string> stored = program.Get(kNewVersionKey, registry::kNotFound);
    if (!stored || stored.value() == registry::kNotFound) return;
    std::optional<VersionNumbers> version = ParseVersion(stored.value());
    if (version &&
        CompareVersions(*version, {kVersionMajor, kVersionMinor, kVersionRevision}) > 0) {
        new_version_text = VersionText(*version);
        return;
    }
    // A stale note that stays is found stale again at the next start.
    (void)program.Delete(kNewVersionKey);
}

bool IsCompanyFolder(const std::string& data_path) {
    return !data_path.empty() && FileExists(sdo::SetupFileOf(data_path).string());
}

StartupResult LibraryStartup(Library& library, StartupDialogs& dialogs,
                             const std::function<void()>& open_main_window) {
    ProgramValues& values = library.values;
    if (!library.single_instance.held()) {
        Result<FileLock> lock = ClaimSingleInstance(AppPaths::FromEnvironment().config);
        if (!lock) {
            // The user sees the copy they already have instead of a message about it.
            if (lock.error() != AlreadyRunningMessage() || !dialogs.BringRunningCopyForward())
                library.prompts.Message(lock.error(), kProgramTitle, MessageIcon::Exclamation);
            return StartupResult::Ended;
        }
        library.single_instance = std::move(lock.value());
    }

    // The shared switch that turns the start-up version check off.
    if (GlobalSwitchOn(library.store, "NoInternet")) values.UpdateCheckOnStart = false;
    // An update found on an earlier run still lights the bulb when no check runs now.
    RecallNewVersion(library.Program(), values.NewVersionText);

    // The first run asks for agreement to the licence; without it the program ends.
    if (!LicenceAgreed(library.Program())) {
        if (!dialogs.AgreeToLicence()) return StartupResult::Ended;
        Status recorded = RecordLicenceAgreement(library.Program());
        if (!recorded) {
            library.prompts.Message(recorded.error(), kProgramTitle, MessageIcon::Exclamation);
        }
    }

    SageSession& session = values.Session;
    session.SageUserName = library.Program().Text(kUserNameKey);
    if (session.SageUserName.empty()) session.SageUserName = "MANAGER";
    session.SagePassword.clear();
    for (bool ask = false;; ask = true) {
        std::string path = SettleDataPath(library, dialogs, ask);
        if (path.empty()) return StartupResult::Ended;
        if (!CheckCompanyEnvironment(library.installation, library.store, library.prompts, path))
            continue;  // refused: choose another
        session.SageDataPath = path;
        Remember(library, kDataPathKey, path);
        // Sign in: the remembered user with an empty password first, then the login dialog.
        Status connected = library.Connect();
        while (!connected && session.SdoWorkspace == nullptr &&
               connected.error_code() == sdo::kBadLogin) {
            if (!dialogs.Login(session) || session.LoginCancelled) return StartupResult::Ended;
            connected = library.Connect();
        }
        if (connected) break;
        if (connected.error_code() != sdo::kUserInUse) {
            library.prompts.Message(connected.error(), kProgramTitle, MessageIcon::Exclamation);
        }
        // The user chooses again: another company, or the same once its user name is free.
    }
    library.Disconnect();
    Remember(library, kUserNameKey, session.SageUserName);

    values.CacheTag = CacheTag(session.SageDataPath);
    Result<bool> loaded = LoadSettings(values.Settings, SettingsPlaceOf(values), library.store);
    if (!loaded) {
        // Not known whether options are stored: the first run's would be written over them.
        library.prompts.Message(loaded.error(), kProgramTitle, MessageIcon::Exclamation);
        return StartupResult::Ended;
    }
    if (!loaded.value()) {
        library.prompts.Message(kOptionsNotSetUp, kProgramTitle, MessageIcon::Information);
        dialogs.ShowOptions();
        // The dialog saves the first-run options as it opens, or has already said why it could
        // not.
        (void)LoadSettings(values.Settings, SettingsPlaceOf(values), library.store);
    }
    open_main_window();
    return StartupResult::MainWindowClosed;
}

}  // namespace ovrin
