#pragma once

#include <string>
#include <string_view>

#include "platform/db/database.h"

namespace ovrin::sdo::dialect {

// The engine's SQL is the same for both backends except in these few places. Codes and user
// names compare without regard to ASCII case: SQLite's columns carry COLLATE NOCASE, PostgreSQL
// compares lower(... COLLATE "C"), which its indexes are built on.

// column = ?parameter, ignoring case.
std::string SameName(db::Kind kind, std::string_view column, int parameter);
// column = other column, ignoring case; on SQLite the left one must carry COLLATE NOCASE.
std::string SameNames(db::Kind kind, std::string_view column, std::string_view other);
// column starts with ?parameter, ignoring case.
std::string StartsWith(db::Kind kind, std::string_view column, int parameter);
// Appended to a query inside a write transaction, to lock the rows of table it reads until the
// commit. SQLite's writer already holds the whole file.
std::string LockRows(db::Kind kind, std::string_view table);
// For a company of the layout before the company kept its own counter: sets the counter from
// the AI number it recorded last, and marks each adjustment in that an older reversal reversed
// (the latest one of its reference and product before the reversal).
std::string CountOnFromOlderAdjustments(db::Kind kind);
// Adds a user, or gives an existing one (by name, ignoring case) a new hash: ?1 name, ?2 hash.
const char* UpsertUser(db::Kind kind);

}  // namespace ovrin::sdo::dialect
