#pragma once

#include "platform/base/ascii_case.h"

namespace ovrin::sdo {

using ovrin::AsciiUpper;
using ovrin::SameIgnoringCase;

}  // namespace ovrin::sdo
