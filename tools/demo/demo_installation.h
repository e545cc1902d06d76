#pragma once

#include "platform/base/result.h"
#include "platform/sdo/installation.h"

namespace ovrin::demo {

// The versions the demo installation reports for itself, its engine and its companies.
inline constexpr const char* kDemoVersion = "31.0.378.0";

// Creates whatever of the installation is missing: myver.ini, the engine's version file, the demo
// and practice companies with a few hundred products each, the company list and SAGE.INI naming
// the demo company. What already exists is left as it is, so a second run changes nothing.
Status InstallDemo(const sdo::Installation& installation);

}  // namespace ovrin::demo
