#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ovrin {

// A release of the accounting package: major.minor.build.revision.
struct Release {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

// "31.0.378.0" and the like; nullopt for anything else.
std::optional<Release> ParseRelease(const std::string& text);

// Minor, build and revision, four digits each: 13.3.29.159 gives "000300290159". Releases of
// one major compare by this text.
std::string ReleaseKey(const Release& release);

// The releases this program works with: Sage 50 data from the lowest major, Sage Instant data
// from its own lowest, both up to the highest.
inline constexpr int kLowestSupportedMajor = 24;
inline constexpr int kLowestInstantMajor = 15;
inline constexpr int kHighestSupportedMajor = 31;

// What one check found: a message to show, and whether the company may still be opened.
struct CheckFinding {
    std::string text;
    std::string title;
    bool refuses = false;
};

// The data version's checks: a text that does not parse, a major outside the supported range,
// data older than the release its major needs (refused) or should have (a warning). Sage
// Instant data (instant) has its own range and, where the table gives one, its own release.
std::vector<CheckFinding> CheckDataVersion(const std::string& data_version, bool instant);

// The data-objects engine's checks: missing, or older than the data it must open.
std::vector<CheckFinding> CheckEngine(const std::string& engine_version,
                                      const std::string& data_version);

// The company's name in the installation's company list: listed twice, or not at all.
std::vector<CheckFinding> CheckCompanyList(const std::vector<std::string>& listed_names,
                                           const std::string& company_name,
                                           const std::string& data_version);

// The text shown after the checks of the data version refuse a company.
std::string UpdateAdvice();

}  // namespace ovrin
