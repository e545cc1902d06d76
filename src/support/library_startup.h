#pragma once

#include <functional>
#include <string>

#include "program_section.h"

namespace ovrin {

struct Library;
struct SageSession;

// The start-up dialogs the windows provide.
class StartupDialogs {
  public:
    virtual ~StartupDialogs() = default;
    // Lets the user choose the company; false when cancelled. Leaves the choice in SageDataPath.
    virtual bool ChooseDataPath(SageSession& session) = 0;
    // Asks for a user name and password; false when cancelled. Leaves them in the session.
    virtual bool Login(SageSession& session) = 0;
    // Shows the licence for agreement; true when the user ticked that they agree.
    virtual bool AgreeToLicence() = 0;
    // Shows the options dialog, which saves the options it shows.
    virtual void ShowOptions() = 0;
    // Another copy of the program runs: asks it to bring its window to the front. true once it
    // has; false when it could not be asked.
    virtual bool BringRunningCopyForward() { return false; }
};

enum class StartupResult { MainWindowClosed, Ended };

// Settles the company, the user, CacheTag, the decimal places and the options, then runs
// open_main_window (which shows the window and returns when the program is done). Ended: the
// program stops before the main window, a second copy was found (its window is brought to the
// front, or the user is told it runs) or a dialog was cancelled.
StartupResult LibraryStartup(Library& library, StartupDialogs& dialogs,
                             const std::function<void()>& open_main_window);

// NewVersionText from the version the last check found while that is still newer than this
// program; a remembered version that is not (the update was installed) is dropped from the store.
void RecallNewVersion(const ProgramSection& program, std::string& new_version_text);

// The messages of the library's start-up.
std::string InvalidDataPathMessage(const std::string& data_path);
inline constexpr const char* kOptionsNotSetUp = "The program options have not been set up";

// true when the folder holds company data (a setup.dta file).
bool IsCompanyFolder(const std::string& data_path);

}  // namespace ovrin
