#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/db/database.h"

namespace ovrin::sdo::layout {

// The company's tables, described once for every backend: each backend's statements that make
// them, and those that bring an older company up to date, are written from this.

// How a text column compares.
enum class Compare {
    Plain,
    Name,      // as a name (ASCII case ignored), unique in its table
    Bytewise,  // byte by byte, so that its ordering is the same on every backend
};

struct Column {
    std::string_view name;
    db::ColumnType type;
    bool not_null = true;
    std::string_view default_value = {};  // as SQL writes it; "" for none
    std::string_view check = {};          // a condition on the column; "" for none
    std::string_view references = {};     // "table(column)"; "" for none
    Compare compare = Compare::Plain;
    std::string_view name_index = {};  // a Name column's unique index, where a backend needs one
    int since = 1;                     // the layout version that brought it
};

struct Index {
    std::string_view name;
    std::string_view table;
    std::string_view column;
    bool unique = false;
    int since = 1;
};

struct Table {
    std::string_view name;
    std::span<const Column> columns;
    int since = 1;
};

// The version of the layout this build writes.
inline constexpr int kLatest = 6;

// Every table, each after those its rows refer to.
std::span<const Table> Tables();

// The statements that make the tables as they were in version (this build's by default), with
// their indexes, and mark them with it.
std::string CreateTables(const db::Dialect& dialect, int version = kLatest);

// The statements that bring the tables of version - 1 to version, and mark them with it.
std::string UpgradeTo(const db::Dialect& dialect, int version);

// The copy of a company's rows reads each column by its kind: t text, r real, i whole number;
// in upper case (T, R, I) when it may be NULL.
char KindOf(const Column& column);

}  // namespace ovrin::sdo::layout
