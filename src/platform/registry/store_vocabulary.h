#pragma once

namespace ovrin::registry {

// The default a reader passes to tell a missing value from an empty one.
inline constexpr const char* kNotFound = "GETSETTINGNOTFOUND";
// The name that addresses a section's unnamed value.
inline constexpr const char* kDefaultValueName = "(default)";

inline constexpr const char* kAppNameEmpty = "AppName may not be empty";
inline constexpr const char* kSectionEmpty = "Section may not be empty";
inline constexpr const char* kKeyEmpty = "Key may not be empty";
inline constexpr const char* kCouldNotCreateSection = "Could not open/create registry section";
inline constexpr const char* kCouldNotSetValue = "Could not set key value";
inline constexpr const char* kCouldNotOpenSection = "Could not open registry section";
inline constexpr const char* kNotAString = "Registry data not a string";

// The section that holds the switches shared by every Ovrin add-on on this computer.
inline constexpr const char* kGlobalSection = "GlobalSettings";

}  // namespace ovrin::registry
