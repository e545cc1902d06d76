#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"
#include "platform/registry/settings_store.h"
#include "platform/sdo/installation.h"
#include "release_checks.h"
#include "user_prompts.h"

namespace ovrin {

// Every check of the installation around a company about to be opened: its data version, the
// data-objects engine, the company list, the application object switch and running copies of
// the accounting program. Shows each finding; an error, the first refusing finding's text, when
// one of them refuses the company.
Status CheckCompanyEnvironment(const sdo::Installation& installation,
                               registry::SettingsStore& store, UserPrompts& prompts,
                               const std::string& data_path);

// The findings alone, without showing them (the application object question is asked, since
// its answer changes a setting).
std::vector<CheckFinding> CompanyEnvironmentFindings(const sdo::Installation& installation,
                                                     registry::SettingsStore& store,
                                                     UserPrompts& prompts,
                                                     const std::string& data_path);

// How many copies of the installation's own program are running now.
int RunningAccountsPrograms(const sdo::Installation& installation);

// "32bit" or "64bit" for the installation ("64bit" when it does not say).
std::string InstallationBits(const sdo::Installation& installation);

// The folder a Windows folder identifier stands for on this system ("APPPATH" is the folder of
// the program's documents, see below); "" for an identifier the table does not know.
std::string ResolveFolderIdentifier(const std::string& identifier);

// Where the documents (Help.rtf, Eula.rtf) of a program in program_folder are: beside it in a
// build folder, in ../share/ovrin-torvadin when it is installed (/usr/bin next to
// /usr/share/ovrin-torvadin). The program folder itself when neither holds them, so that a
// missing document is reported where a build looks for it.
std::filesystem::path DocumentsFolderFor(const std::filesystem::path& program_folder);

}  // namespace ovrin
