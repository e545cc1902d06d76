#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/result.h"

namespace ovrin::sdo {

// The company's own series of adjustment-in numbers: AI000001 to AI999999, then AI000001 again.
inline constexpr std::int64_t kHighestAdjustmentNumber = 999999;

// The reference of adjustment-in number number: "AI" and six digits.
std::string AdjustmentInReference(std::int64_t number);

// Makes the company's next adjustment in take the number next (1 to 999999), so that its series
// goes on from another system's or from where it stood before a restore. A number whose
// reference the company already holds is refused unless force.
Status SetNextAdjustmentNumber(const std::filesystem::path& folder, std::int64_t next, bool force);

}  // namespace ovrin::sdo
