#pragma once

#include <string>

#include "platform/db/database.h"

namespace ovrin::sdo::dialect {

// The company's statements that are written differently for each backend, from its dialect.

// For a company of the layout before the company kept its own counter: sets the counter from
// the AI number it recorded last, and marks each adjustment in that an older reversal reversed
// (the latest one of its reference and product before the reversal).
std::string CountOnFromOlderAdjustments(const db::Dialect& dialect);
// Adds a user, or gives an existing one (by name, ignoring case) a new hash: ?1 name, ?2 hash.
std::string UpsertUser(const db::Dialect& dialect);

}  // namespace ovrin::sdo::dialect
