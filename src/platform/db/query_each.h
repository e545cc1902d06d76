#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"

namespace ovrin::db {

// Runs a query of one text parameter once for each key and hands take each key's first row, or
// nullptr when it gave none, in the keys' order: on a server all in one exchange, elsewhere
// through one statement run again.
Status QueryEach(Database& db, std::string_view sql, const std::vector<std::string>& keys,
                 const std::function<void(std::size_t key, const Statement* row)>& take);

}  // namespace ovrin::db
