#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::sdo {

// One company in the installation's company list.
struct InstalledCompany {
    std::string name;
    std::string data_version;
    std::string path;
};

// The accounts installation on this computer: the folder that holds the demo and practice
// companies, SAGE.INI (the company opened last), the company list, the program's version file
// (myver.ini) and the data-objects engine's folder with its version.
class Installation {
  public:
    explicit Installation(std::filesystem::path root) : root_(std::move(root)) {}
    // OVRIN_SAGE_INSTALL when set, otherwise "Sage/Accounts" in the program's data folder.
    static Installation ForUser();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path DemoCompany() const { return root_ / "Demodata" / "Accdata"; }
    std::filesystem::path PracticeCompany() const { return root_ / "Practice" / "Accdata"; }
    std::filesystem::path SageIni() const { return root_ / "SAGE.INI"; }
    std::filesystem::path CompanyListFile() const { return root_ / "COMPANY"; }
    std::filesystem::path VersionFile() const { return root_ / "myver.ini"; }
    std::filesystem::path EngineFolder() const { return root_ / "SDO"; }
    std::filesystem::path EngineVersionFile() const { return EngineFolder() / "sg50sdoengine.ini"; }

    // The "lastdatapath=" of SAGE.INI; "" when there is none.
    Result<std::string> LastDataPath() const;
    Status SetLastDataPath(const std::string& data_path) const;

    Result<std::vector<InstalledCompany>> Companies() const;
    // path as the list holds it: absolute, with no "." or ".." parts and no separator at the end.
    static std::string ListedPath(const std::string& path);

    // Adds the company to the list, or updates its name and version when its path is listed
    // (paths compare as absolute folders). Every other line stays as it was; the list is
    // replaced whole, through a temporary file.
    Status RegisterCompany(const InstalledCompany& company) const;
    // Takes the company of that path off the list; false when it was not on it.
    Result<bool> UnregisterCompany(const std::string& path) const;

    // "VERSION=" of myver.ini; "" when not installed.
    Result<std::string> ProgramVersion() const;
    // true when myver.ini has the line "VARIANT=INSTANT".
    bool IsInstant() const;
    // "VERSION=" of the engine's file; "" when the engine is not installed.
    Result<std::string> EngineVersion() const;

  private:
    std::filesystem::path root_;
};

}  // namespace ovrin::sdo
