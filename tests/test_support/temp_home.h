#pragma once

#include <filesystem>
#include <string>

namespace ovrin::testing {

// A fresh folder that OVRIN_HOME points at while the object lives; removed afterwards.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
    std::string previous_;
    bool had_previous_ = false;
};

// A new empty folder under the system's temporary folder.
std::filesystem::path MakeTempFolder(const std::string& prefix);

}  // namespace ovrin::testing
