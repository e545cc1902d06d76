/*
 * Checks the company's data version, the installed data-objects engine and the company list, each
 * check giving no finding or one. A release text is parsed into four numbers, and releases of one
 * major are compared by their fixed-width key against the minimum releases a table gives for each
 * major. CheckDataVersion first refuses unparsable text or a major outside the supported range,
 * then applies the table's row for that major.
 */
#include "release_checks.h"

#include <charconv>
#include <cstdio>

namespace ovrin {

namespace {
// The release each major version needs, and the one it should have where that differs.
struct RequiredRelease {
    int major;
    const char* needs;
    // Each tail is appended to the opening sentence "The selected ... data files are version X" to
    // make the finding's text.
    const char* needs_tail;
    const char* should;  // nullptr where no later release is advised
    const char* should_tail;
    const char* instant;  // the release Sage Instant data of this major needs
    const char* instant_tail;
};

// A row is looked up only after the range check has passed, and every release text here must
// parse, because Older dereferences its parse.
constexpr RequiredRelease kRequiredReleases[] = {
    {12, "12.0.1.60", " and needs to be updated to v12.0.1.60", nullptr, nullptr, nullptr, nullptr},
    {13, "13.3.29.159", " and needs to be updated to v13.3.29.159", nullptr, nullptr, nullptr,
     nullptr},
    {14, "14.0.17.157", " and needs to be updated to at least v14.0.17.157", "14.1.26.246",
     " and should be updated to v14.1.26.246", nullptr, nullptr},
    {15, "15.0.11.158", " and needs to be updated to at least v15.0.11.158", "15.1.18.190",
     " and should be updated to v15.1.18.190 by installing Update 1", "15.0.10.10",
     " and needs to be v15.0.10.10 in order to work with Sage Instant"},
    {16, "16.0.14.147", " and needs to be updated to v16.0.14.147", nullptr, nullptr, nullptr,
     nullptr},
    {17, "17.0.12.196", " and needs to be updated to v17.0.12.196", nullptr, nullptr, nullptr,
     nullptr},
    {18, "18.0.11.209", " and needs to be updated to v18.0.11.209", nullptr, nullptr, nullptr,
     nullptr},
    {19, "19.0.11.260", " and needs to be updated to v19.0.11.260", nullptr, nullptr, nullptr,
     nullptr},
    {20, "20.0.9.320", " and needs to be updated to v20.0.9.320", nullptr, nullptr, nullptr,
     nullptr},
    {21, "21.0.3.297", " and needs to be updated to v21.0.3.297 by installing Update 1", nullptr,
     nullptr, nullptr, nullptr},
    {22, "22.0.6.172", " and needs to be updated to v22.0.6.172", nullptr, nullptr, nullptr,
     nullptr},
    {23, "23.0.3.139", " and needs to be updated to v23.0.3.139", nullptr, nullptr, nullptr,
     nullptr},
    {24, "24.0.68.0", " and needs to be updated to v24.0.68.0", nullptr, nullptr, nullptr, nullptr},
    {25, "25.0.66.0", " and needs to be updated to v25.0.66.0", nullptr, nullptr, nullptr, nullptr},
    {26, "26.0.84.0", " and needs to be updated to v26.0.84.0", nullptr, nullptr, nullptr, nullptr},
    {27, "27.0.460.0", " and needs to be updated to v27.0.460.0", nullptr, nullptr, nullptr,
     nullptr},
    {28, "28.0.184.0", " and needs to be updated to v28.0.184.0", nullptr, nullptr, nullptr,
     nullptr},
    {29, "29.0.252.0", " and needs to be updated to v29.0.252.0", nullptr, nullptr, nullptr,
     nullptr},
    {30, "30.0.170.0", " and needs to be updated to v30.0.170.0", nullptr, nullptr, nullptr,
     nullptr},
    {31, "31.0.378.0", " and needs to be updated to v31.0.378.0", nullptr, nullptr, nullptr,
     nullptr},
};

// A linear search that returns nullptr for a major with no row, which CheckDataVersion treats as
// nothing to report.
const RequiredRelease* RequiredFor(int major) {
    for (const RequiredRelease& required : kRequiredReleases) {
        if (required.major == major) return &required;
    }
    return nullptr;
}

bool Older(const Release& release, const char* required) {
    return ReleaseKey(release) < ReleaseKey(*ParseRelease(required));
}

std::string Range() {
    // The Sage 50 range, "24 to 31" with the present constants.
    return std::to_string(kLowestSupportedMajor) + " to " + std::to_string(kHighestSupportedMajor);
}
}  // namespace

std::optional<Release> ParseRelease(const std::string& text) {
    Release release;
    int* parts[] = {&release.major, &release.minor, &release.build, &release.revision};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        auto [stop, error] = std::from_chars(at, end, *parts[i]);
        // The 9999 cap keeps each part within the four digits ReleaseKey gives it, so comparing
        // the texts matches comparing the numbers.
        if (error != std::errc() || *parts[i] < 0 || *parts[i] > 9999) return std::nullopt;
        at = stop;
        if (i < 3) {
            if (at == end || *at != '.') return std::nullopt;
            ++at;
        }
    }
    if (at != end) return std::nullopt;
    return release;
}

std::string ReleaseKey(const Release& release) {
    char key[16];
    // Sixteen bytes hold the twelve digits and the terminator; the major is left out.
    std::snprintf(key, sizeof key, "%04d%04d%04d", release.minor, release.build, release.revision);
    return key;
}

std::string UpdateAdvice() {
    return "Please press the \"Check for Update\" button on the About dialog to see if an updated "
           "version of this program is available.\n"
           "If you do not have an Internet connection please contact your Ovrin reseller for "
           "advice.";
}

std::vector<CheckFinding> CheckDataVersion(const std::string& data_version, bool instant) {
    std::optional<Release> release = ParseRelease(data_version);
    if (!release) {
        return {{"Invalid Sage Data Version " + data_version, "Invalid Sage Data Version", true}};
    }
    std::string product = instant ? "Sage Instant" : "Sage 50";
    std::string opening = "The selected " + product + " data files are version " + data_version;
    std::string refused = "Incorrect " + product + " Data Version";
    // Sage Instant data is accepted from major 15, Sage 50 data only from 24; both stop at 31.
    int lowest = instant ? kLowestInstantMajor : kLowestSupportedMajor;
    if (release->major < lowest || release->major > kHighestSupportedMajor) {
        std::string text =
            opening + "\nThis program will only work with Sage 50 versions " + Range() +
            (instant ? " or Sage Instant versions " + std::to_string(kLowestInstantMajor) + " to " +
                           std::to_string(kHighestSupportedMajor)
                     : std::string()) +
            "\n" + UpdateAdvice();
        return {{text, refused, true}};
    }
    const RequiredRelease* required = RequiredFor(release->major);
    if (!required) return {};
    // Sage Instant has its own release where the table names one, and nothing more is advised.
    if (instant && required->instant) {
        if (Older(*release, required->instant)) {
            return {{opening + required->instant_tail, refused, true}};
        }
        return {};
    }
    // Being below the minimum release refuses the company; being below a later advised release
    // only warns, with refuses false and a title without "Incorrect".
    if (Older(*release, required->needs)) {
        return {{opening + required->needs_tail, refused, true}};
    }
    if (required->should && Older(*release, required->should)) {
        return {{opening + required->should_tail, product + " Data Version", false}};
    }
    return {};
}

std::vector<CheckFinding> CheckEngine(const std::string& engine_version,
                                      const std::string& data_version) {
    std::optional<Release> data = ParseRelease(data_version);
    // An empty engine version means no engine is installed; the message names the data's major
    // when the data version parses, as in "Sage 50 v28".
    if (engine_version.empty()) {
        std::string sage = data ? "Sage 50 v" + std::to_string(data->major) : "Sage 50";
        return {{sage + " SDO has not been installed on this computer", "SDO Not Found", true}};
    }
    std::optional<Release> engine = ParseRelease(engine_version);
    // A newer engine major always passes. A lower major, the same major with a lower key, or an
    // engine text that does not parse is refused. When the data version does not parse, any
    // parsable engine passes.
    if (!engine ||
        (data && (engine->major < data->major ||
                  (engine->major == data->major && ReleaseKey(*engine) < ReleaseKey(*data))))) {
        return {{"Your Sage SDO is v" + engine_version, "Bad SDO Version", true}};
    }
    return {};
}

std::vector<CheckFinding> CheckCompanyList(const std::vector<std::string>& listed_names,
                                           const std::string& company_name,
                                           const std::string& data_version) {
    // Counts exact, case-sensitive matches, so "ACME" and "Acme" are different names.
    int found = 0;
    for (const std::string& name : listed_names)
        found += name == company_name;
    std::optional<Release> release = ParseRelease(data_version);
    // The message shows the data's major, or the raw text when it does not parse.
    std::string version = release ? std::to_string(release->major) : data_version;
    // Both outcomes are warnings only: refuses is false, so the company may still be opened.
    if (found > 1) {
        return {{"WARNING - You have duplicate company names in your Sage v" + version +
                     " Company file. Please check that the correct company has been selected.",
                 "Company Name", false}};
    }
    if (found == 0) {
        return {{"WARNING - Company name was not found in your Sage v" + version +
                     " Company file. Please check that the correct company has been selected.",
                 "Company Name", false}};
    }
    return {};
}

}  // namespace ovrin
