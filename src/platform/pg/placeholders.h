#pragma once

#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace ovrin::pg {

// The engine writes its SQL once, with SQLite's placeholders (?1, ?2 ... or a bare ? for the next
// number); PostgreSQL numbers them $1, $2 .... Quoted texts, quoted names and comments are left
// as they are. parameters receives the highest number used.
Result<std::string> DollarPlaceholders(std::string_view sql, int& parameters);

}  // namespace ovrin::pg
