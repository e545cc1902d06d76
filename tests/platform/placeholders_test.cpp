/*
 * Tests for DollarPlaceholders. It rewrites ?N and bare ? placeholders into PostgreSQL's $N form
 * and reports the highest parameter number through its out argument. Question marks inside quoted
 * text, quoted names or line comments are left untouched. Text it cannot translate reliably is
 * refused with an error.
 */
#include "platform/pg/placeholders.h"

#include <gtest/gtest.h>

namespace ovrin::pg {
namespace {

TEST(PlaceholdersTest, QuestionMarksBecomeNumberedDollars) {
    struct Case {
        const char* sql;
        const char* expected;
        int parameters;
    };
    // A bare ? takes the number one above the highest seen so far, so "?3, ?" becomes $3, $4 with
    // 4 parameters. A repeated ?1 counts once. A lone ?12 reports 12 parameters even though only
    // one placeholder appears.
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"SELECT a FROM t WHERE b = ?1 AND c = ?2", "SELECT a FROM t WHERE b = $1 AND c = $2", 2},
        {"UPDATE t SET a = ?2 WHERE id = ?1", "UPDATE t SET a = $2 WHERE id = $1", 2},
        {"VALUES (?, ?, ?)", "VALUES ($1, $2, $3)", 3},
        {"VALUES (?3, ?)", "VALUES ($3, $4)", 4},
        {"WHERE x = ?1 OR y = ?1", "WHERE x = $1 OR y = $1", 1},
        {"WHERE a = '?1' AND b = ?1", "WHERE a = '?1' AND b = $1", 1},
        {"WHERE a = 'it''s ?' AND b = ?", "WHERE a = 'it''s ?' AND b = $1", 1},
        {"SELECT \"odd?name\" FROM t WHERE x = ?12", "SELECT \"odd?name\" FROM t WHERE x = $12",
         12},
        {"SELECT 1 -- is it?\n, ?", "SELECT 1 -- is it?\n, $1", 1},
    };
    for (const Case& c : cases) {
        int parameters = -1;
        Result<std::string> translated = DollarPlaceholders(c.sql, parameters);
        ASSERT_TRUE(translated.ok()) << c.sql << ": " << translated.error();
        EXPECT_EQ(translated.value(), c.expected) << c.sql;
        EXPECT_EQ(parameters, c.parameters) << c.sql;
    }
}

TEST(PlaceholdersTest, TextsItCannotTranslateSafelyAreRefused) {
    // Unclosed quotes, text already holding a $ placeholder, ?0, and a number too large are all
    // refused.
    for (const char* sql :
         {"SELECT 'open", "SELECT \"open", "WHERE a = $1", "WHERE a = ?0", "WHERE a = ?99999"}) {
        int parameters = 0;
        EXPECT_FALSE(DollarPlaceholders(sql, parameters).ok()) << sql;
    }
}

}  // namespace
}  // namespace ovrin::pg
