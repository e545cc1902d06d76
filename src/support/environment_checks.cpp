/*
 * Gathers the checks run before a company is opened, and the folder lookups the programs use.
 * CompanyEnvironmentFindings reads the company's summary from its folder and compares its data
 * version with the engine and the installed company list. It also handles the shared application
 * object switch and counts running copies of the accounting program found under /proc.
 * CheckCompanyEnvironment shows each finding and turns the first refusing one into an error.
 * ResolveFolderIdentifier maps Windows folder names onto places on this system through AppPaths
 * and DocumentsFolderFor.
 */
#include "environment_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/base/app_paths.h"
#include "platform/sdo/company_file.h"
#include "platform/sdo/ini_file.h"
#include "program_info.h"
#include "settings_io.h"

namespace ovrin {

namespace {
std::string Home() {
    const char* home = std::getenv("HOME");
    return home ? home : "/";
}

// The folder of the running executable, read from /proc/self/exe. When that link cannot be read it
// falls back to the working directory, or an empty path if that fails too.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

bool HoldsDocuments(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "Help.rtf", error) ||
           std::filesystem::is_regular_file(folder / "Eula.rtf", error);
}
}  // namespace

std::filesystem::path DocumentsFolderFor(const std::filesystem::path& program_folder) {
    if (HoldsDocuments(program_folder)) return program_folder;
    // For example, /usr/bin gives /usr/bin/../share/ovrin-torvadin, which normalises to
    // /usr/share/ovrin-torvadin.
    std::filesystem::path installed =
        (program_folder / ".." / "share" / "ovrin-torvadin").lexically_normal();
    if (HoldsDocuments(installed)) return installed;
    return program_folder;
}

std::string ResolveFolderIdentifier(const std::string& identifier) {
    // The table is built afresh on each call, so HOME and the AppPaths places reflect the current
    // environment; only an exact, case-sensitive name finds an entry.
    AppPaths paths = AppPaths::FromEnvironment();
    // Where each Windows folder stands on a Linux system for this program.
    const std::pair<const char*, std::string> kFolders[] = {
        {"ADMINTOOLS", paths.config.string()},
        {"COMMON_ADMINTOOLS", "/etc"},
        {"APPDATA", paths.config.string()},
        {"COMMON_APPDATA", paths.data.string()},
        {"COMMON_DOCUMENTS", "/usr/share/doc"},
        {"COOKIES", paths.cache.string()},
        {"HISTORY", paths.cache.string()},
        {"INTERNET_CACHE", paths.cache.string()},
        {"LOCAL_APPDATA", paths.data.string()},
        {"MYPICTURES", Home() + "/Pictures"},
        {"PERSONAL", Home()},
        {"PROGRAM_FILES", "/usr/lib"},
        {"PROGRAM_FILES_COMMON", "/usr/share"},
        {"SYSTEM", "/usr/bin"},
        {"WINDOWS", "/"},
        {"APPPATH", DocumentsFolderFor(ProgramFolder()).string()},
    };
    for (const auto& [name, folder] : kFolders) {
        if (identifier == name) return folder;
    }
    return "";
}

std::string InstallationBits(const sdo::Installation& installation) {
    Result<sdo::IniValue> platform = sdo::ReadIniValue(installation.VersionFile(), "PLATFORM");
    // Only the exact value "32bit" gives "32bit"; an unreadable file, a missing key or any other
    // value gives "64bit".
    return platform && platform->value == "32bit" ? "32bit" : "64bit";
}

int RunningAccountsPrograms(const sdo::Installation& installation) {
    std::error_code error;
    std::filesystem::path root = std::filesystem::weakly_canonical(installation.root(), error);
    int running = 0;
    // Processes whose exe link cannot be read, such as other users' ones, and entries that are not
    // processes are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code ignored;
        std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", ignored);
        if (ignored) continue;
        // Counted when every component of root begins exe and exe goes further: /opt/sage/bin/prog
        // counts for root /opt/sage, but /opt/sage2/prog does not.
        auto [end, rest] = std::mismatch(root.begin(), root.end(), exe.begin(), exe.end());
        if (end == root.end() && rest != exe.end()) ++running;
    }
    return running;
}

std::vector<CheckFinding> CompanyEnvironmentFindings(const sdo::Installation& installation,
                                                     registry::SettingsStore& store,
                                                     UserPrompts& prompts,
                                                     const std::string& data_path) {
    Result<sdo::CompanySummary> company = sdo::ReadCompanySummary(data_path);
    if (!company) return {};  // signing in reports what is wrong with the folder
    std::vector<CheckFinding> findings =
        CheckDataVersion(company->data_version, installation.IsInstant());
    std::error_code error;
    // The engine and company-list checks run only when the installation folder exists; an
    // unreadable engine version is passed as "".
    if (std::filesystem::is_directory(installation.root(), error)) {
        Result<std::string> engine = installation.EngineVersion();
        for (CheckFinding& finding :
             CheckEngine(engine ? engine.value() : "", company->data_version)) {
            findings.push_back(std::move(finding));
        }
        Result<std::vector<sdo::InstalledCompany>> listed = installation.Companies();
        if (listed && !listed->empty()) {
            std::vector<std::string> names;
            for (const sdo::InstalledCompany& known : listed.value())
                names.push_back(known.name);
            for (CheckFinding& finding :
                 CheckCompanyList(names, company->name, company->data_version)) {
                findings.push_back(std::move(finding));
            }
        }
    }
    std::optional<Release> release = ParseRelease(company->data_version);
    // With the switch on, version 29 or later asks whether to turn it off; a refusal leaves it on
    // and adds no finding. An earlier version, or one that does not parse, adds a finding that
    // does not refuse.
    if (GlobalSwitchOn(store, "UseAppObj")) {
        if (release && release->major >= 29) {
            if (prompts.Confirm(
                    "ERROR Sage have discontinued the Application Object in Sage 50 v29+. Click OK "
                    "to turn this option off in Global Settings",
                    "Application Object")) {
                Status saved =
                    store.Save(kSharedAppName, registry::kGlobalSection, "UseAppObj", "N");
                if (!saved) {
                    prompts.Message(saved.error(), "Application Object", MessageIcon::Exclamation);
                }
            }
        } else {
            // No accounting program runs here to hand over its object.
            findings.push_back(
                {"ERROR The Sage Application Object is missing", "Application Object", false});
        }
    }
    // Three copies running, for example, give "3 instances of Sage are open."; one copy or none
    // adds nothing.
    if (!GlobalSwitchOn(store, "NoMultiWin")) {
        int running = RunningAccountsPrograms(installation);
        if (running > 1) {
            findings.push_back({std::to_string(running) + " instances of Sage are open.",
                                "Ambiguous Company Name", false});
        }
    }
    return findings;
}

Status CheckCompanyEnvironment(const sdo::Installation& installation,
                               registry::SettingsStore& store, UserPrompts& prompts,
                               const std::string& data_path) {
    // Every finding is shown in order, with a critical icon for those that refuse; only the first
    // refusing text becomes the error.
    std::optional<Error> refused;
    for (const CheckFinding& finding :
         CompanyEnvironmentFindings(installation, store, prompts, data_path)) {
        prompts.Message(finding.text, finding.title,
                        finding.refuses ? MessageIcon::Critical : MessageIcon::Exclamation);
        if (finding.refuses && !refused) refused = Error{finding.text};
    }
    if (refused) return *refused;
    return {};
}

}  // namespace ovrin
