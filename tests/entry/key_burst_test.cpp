/*
 * Tests KeyBurst and three helper functions that decide what becomes of each key reaching an entry
 * row after a product is picked: it stays with the search that picked (Search), goes on to the
 * quantity (Pass), or is a repeat scan of the picked code (ScanAgain). SameBurst compares two key
 * times against the burst threshold, and ContinuesShownText and IsStockCode compare typed text
 * with the shown pick and the code. Each scripted test builds a KeyBurst, reports the search key
 * and the pick, sets the picked code, and then feeds timed keys through EntryKey. It checks each
 * Decision's fate and burst_starts. ControlChanged and Unpicked start the follow-up afresh.
 */
#include "entry/key_burst.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ovrin {
namespace {

TEST(KeyBurstTest, SameBurstIsAGapNoLongerThanTheThreshold) {
    struct Case {
        std::uint64_t previous, now;
        int burst_ms;
        bool same;
    };
    // The gap is inclusive: 1000 then 1150 at 150 is a gap of 150 and the same burst, while 1151
    // is a gap of 151 and is not. A threshold of 0 is never the same burst, even at a gap of 0,
    // and a time earlier than the previous one is never the same burst either.
    const Case cases[] = {
        {1000, 1000, 150, true}, {1000, 1150, 150, true},  {1000, 1151, 150, false},
        {1000, 1000, 0, false},   // off
        {1000, 999, 150, false},  // the clock went back
        {0, 150, 150, true},     {5000, 7000, 2000, true}, {5000, 7001, 2000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameBurst(c.previous, c.now, c.burst_ms), c.same)
            << c.previous << " then " << c.now << " within " << c.burst_ms;
    }
}

TEST(KeyBurstTest, ContinuingTheShownTextAndNamingTheCode) {
    struct Continues {
        const char* typed;
        const char* shown;
        bool anywhere;
        bool continues;
    };
    // Typed text continues the shown text when, with leading spaces skipped and ASCII letters
    // compared without case, it is a prefix of the shown text, or occurs anywhere in it when
    // anywhere is set. "WIDGET BLUE " fails because its trailing space runs past the end of
    // "Widget blue", and empty typed text never continues.
    const Continues continues[] = {
        {"INK000002", "INK000002 - Ink", false, true},
        {"ink000002", "INK000002 - Ink", false, true},
        {"  INK000002 - i", "INK000002 - Ink", false, true},
        {"INK000003", "INK000002 - Ink", false, false},
        {"NK0", "INK000002 - Ink", false, false},  // a code search reads from the start
        {"NK0", "INK000002 - Ink", true, true},
        {"WIDGET BLU", "ABC100 - Widget blue", true, true},
        {"WIDGET BLUE ", "ABC100 - Widget blue", true, false},
        {"", "INK000002 - Ink", false, false},
        {"\xC3\xA9", "\xC3\x89T\xC3\x89", false, false},  // only ASCII letters fold
    };
    for (const Continues& c : continues) {
        EXPECT_EQ(ContinuesShownText(c.typed, c.shown, c.anywhere), c.continues)
            << '"' << c.typed << "\" in \"" << c.shown << "\" anywhere " << c.anywhere;
    }
    struct Code {
        const char* typed;
        const char* code;
        bool is;
    };
    // Typed text, trimmed of spaces at both ends and compared without ASCII case, must equal the
    // whole code: "ABC1" and "ABC100" both miss "ABC10". Empty or blank text never matches, not
    // even an empty code.
    const Code codes[] = {
        {"ABC10", "ABC10", true}, {"abc10", "ABC10", true},     {" abc10  ", "ABC10", true},
        {"ABC1", "ABC10", false}, {"ABC100", "ABC10", false},   {"", "", false},
        {"  ", "", false},        {"4006381", "4006381", true},
    };
    for (const Code& c : codes) {
        EXPECT_EQ(IsStockCode(c.typed, c.code), c.is) << '"' << c.typed << "\" vs " << c.code;
    }
}

using Fate = KeyBurst::Fate;

// One key reaching the entry row: "\n" is Enter, "" a key without text.
struct Key {
    const char* text;
    std::uint64_t ms;
    // The fate EntryKey is expected to give this key.
    Fate fate;
    // Whether EntryKey is expected to report this key as the first of a new burst.
    bool starts;
};

// One scenario: a threshold, an optional pick made by typing, the picked code, and the keys that
// follow with their expected outcomes.
struct Script {
    const char* name;
    int burst_ms;
    std::optional<std::uint64_t> search_key;  // the key that picked, when the typing picked
    // typed, shown and anywhere reach PickedWhileTyping only when search_key is set.
    const char* typed;
    const char* shown;
    bool anywhere;
    const char* code;
    // Second argument to SetPickedCode. In these scripts no key becomes ScanAgain unless it is
    // set.
    bool count_repeats;
    std::vector<Key> keys;
};

TEST(KeyBurstTest, WhatBecomesOfEachKeyAfterAPick) {
    // Single-letter aliases keep each row of expected keys short.
    const Fate P = Fate::Pass, S = Fate::Search, A = Fate::ScanAgain;
    // Trace of the first script: "2" at 1020 makes the typing "INK000002", which still continues
    // "INK000002 - Ink" within 150 ms, so it stays the search's, and so does Enter at 1030. "5" at
    // 1040 would make "INK0000025", which no longer continues, so it passes and starts a burst. In
    // the fourth script "5" breaks the continuation at once, and the later "2" passes as well.
    const Script scripts[] = {
        {.name = "the rest of the code and its Enter belong to the search",
         .burst_ms = 150,
         .search_key = 1000,
         .typed = "INK00000",
         .shown = "INK000002 - Ink",
         .anywhere = false,
         .code = "INK000002",
         .count_repeats = false,
         .keys = {{"2", 1020, S, false}, {"\n", 1030, S, false}, {"5", 1040, P, true}}},
        {.name = "a pause before the digit lets it through",
         .burst_ms = 150,
         .search_key = 1000,
         .typed = "INK00000",
         .shown = "INK000002 - Ink",
         .anywhere = false,
         .code = "INK000002",
         .count_repeats = false,
         .keys = {{"2", 1151, P, true}, {"5", 1160, P, false}}},
        {.name = "a threshold of 0 keeps the typing as it was",
         .burst_ms = 0,
         .search_key = 1000,
         .typed = "INK00000",
         .shown = "INK000002 - Ink",
         .anywhere = false,
         .code = "INK000002",
         .count_repeats = false,
         .keys = {{"2", 1000, P, true}, {"\n", 1000, P, true}}},
        {.name = "a character that does not continue ends the follow-up",
         .burst_ms = 150,
         .search_key = 1000,
         .typed = "INK00000",
         .shown = "INK000002 - Ink",
         .anywhere = false,
         .code = "INK000002",
         .count_repeats = false,
         .keys = {{"5", 1010, P, true}, {"2", 1020, P, false}}},
        {.name = "a description search continues anywhere in the text",
         .burst_ms = 150,
         .search_key = 1000,
         .typed = "WIDGET B",
         .shown = "ABC100 - Widget blue",
         .anywhere = true,
         .code = "ABC100",
         .count_repeats = false,
         .keys = {{"l", 1010, S, false},
                  {"U", 1020, S, false},
                  {"e", 1030, S, false},
                  {" ", 1040, P, true}}},
        {.name = "a second scan of the picked code adds one",
         .burst_ms = 150,
         .search_key = std::nullopt,
         .typed = "",
         .shown = "",
         .anywhere = false,
         .code = "ABC10",
         .count_repeats = true,
         .keys = {{"a", 5000, P, true},
                  {"B", 5005, P, false},
                  {"c", 5010, P, false},
                  {"1", 5015, P, false},
                  {"0", 5020, P, false},
                  {"\n", 5025, A, false},
                  {"A", 9000, P, true},
                  {"BC10", 9001, P, false},
                  {"\n", 9002, A, false}}},
        {.name = "without scanner-first entry a second scan is typing",
         .burst_ms = 150,
         .search_key = std::nullopt,
         .typed = "",
         .shown = "",
         .anywhere = false,
         .code = "ABC10",
         .count_repeats = false,
         .keys = {{"ABC10", 5000, P, true}, {"\n", 5010, P, false}}},
        {.name = "the code typed at a human pace is typing",
         .burst_ms = 150,
         .search_key = std::nullopt,
         .typed = "",
         .shown = "",
         .anywhere = false,
         .code = "4006381",
         .count_repeats = true,
         .keys = {{"400", 5000, P, true}, {"6381", 5400, P, true}, {"\n", 5410, P, false}}},
        {.name = "another code, or a key without text inside the burst, is no second scan",
         .burst_ms = 150,
         .search_key = std::nullopt,
         .typed = "",
         .shown = "",
         .anywhere = false,
         .code = "ABC10",
         .count_repeats = true,
         .keys = {{"ABC1", 5000, P, true},
                  {"\n", 5010, P, false},
                  {"AB", 6000, P, true},
                  {"", 6005, P, false},
                  {"C10", 6010, P, false},
                  {"\n", 6015, P, false}}},
        {.name = "a scan right after the search's Enter starts its own burst",
         .burst_ms = 150,
         .search_key = 1000,
         .typed = "INK000002",
         .shown = "INK000002 - Ink",
         .anywhere = false,
         .code = "INK000002",
         .count_repeats = true,
         .keys = {{"\n", 1005, S, false}, {"INK000002", 1010, P, true}, {"\n", 1015, A, false}}},
    };
    // In the scan scripts, "aBc10" typed 5 ms apart and then Enter is a repeat scan, since case is
    // ignored. "400" then "6381" 400 ms later starts a new burst that holds only "6381", so Enter
    // passes. A key without text inside "AB…C10" also keeps the Enter from counting, and the
    // search's own Enter at 1005 is not part of the scan that follows at 1010.
    for (const Script& script : scripts) {
        // Names the failing script in every expectation's message.
        SCOPED_TRACE(script.name);
        KeyBurst burst(script.burst_ms);
        // SearchKey records when the picking key came, and PickedWhileTyping then records what was
        // typed and shown. Scripts without a search key model a pick made otherwise, so only the
        // code can follow.
        if (script.search_key) {
            burst.SearchKey(*script.search_key);
            burst.PickedWhileTyping(script.typed, script.shown, script.anywhere);
        }
        // Every script sets the picked code after any pick by typing.
        burst.SetPickedCode(script.code, script.count_repeats);
        for (const Key& key : script.keys) {
            std::string text = key.text;
            // Enter reaches EntryKey as empty text with the enter flag, so the table's "\n" is
            // never passed on as text.
            bool enter = text == "\n";
            KeyBurst::Decision decision = burst.EntryKey(enter ? "" : text, enter, key.ms);
            EXPECT_EQ(decision.fate, key.fate) << "key \"" << key.text << "\" at " << key.ms;
            EXPECT_EQ(decision.burst_starts, key.starts)
                << "key \"" << key.text << "\" at " << key.ms;
        }
    }
}

// A second scan of the barcode that picked adds what its box holds; of the code, one unit.
TEST(KeyBurstTest, ASecondScanOfACaseAddsTheCase) {
    KeyBurst burst(150);
    burst.SetPickedCode("ABC10", true);
    // The barcode that picked, and the 12 units its box holds, are what a repeat scan of that
    // barcode adds.
    burst.SetPickedBarcode("15012345678907", 12);
    // Sends the whole text as one key, which must start a burst, then Enter 5 ms later, well
    // inside 150 ms, and returns the Enter's decision.
    auto scan = [&](const char* text, std::uint64_t ms) {
        EXPECT_TRUE(burst.EntryKey(text, false, ms).burst_starts) << text;
        return burst.EntryKey("", true, ms + 5);
    };
    KeyBurst::Decision again = scan("15012345678907", 1000);
    EXPECT_EQ(again.fate, Fate::ScanAgain);
    // The case barcode adds the 12 units given to SetPickedBarcode.
    EXPECT_EQ(again.units, 12);
    KeyBurst::Decision code = scan("ABC10", 2000);
    EXPECT_EQ(code.fate, Fate::ScanAgain);
    // Scanning the stock code itself adds a single unit.
    EXPECT_EQ(code.units, 1);
    EXPECT_EQ(scan("05012345678900", 3000).fate, Fate::Pass);  // another barcode of it is typing
}

TEST(KeyBurstTest, AMoveToAnotherControlOrTheEndOfThePickStartsAfresh) {
    KeyBurst burst(150);
    burst.SetPickedCode("ABC10", true);
    EXPECT_TRUE(burst.EntryKey("ABC", false, 100).burst_starts);
    // After the move, "10" at 110 starts its own burst although it comes only 10 ms after "ABC",
    // so the burst cannot join the two into "ABC10".
    burst.ControlChanged();
    EXPECT_TRUE(burst.EntryKey("10", false, 110).burst_starts);  // the other control's first key
    EXPECT_EQ(burst.EntryKey("", true, 120).fate, Fate::Pass);   // "10" alone is not the code

    burst.SearchKey(1000);
    burst.PickedWhileTyping("ABC1", "ABC10 - Widget", false);
    // Without Unpicked, "0" would extend "ABC1" to "ABC10", which continues "ABC10 - Widget" and
    // would be the search's.
    burst.Unpicked();
    EXPECT_EQ(burst.EntryKey("0", false, 1010).fate, Fate::Pass);  // no pick: nothing follows
    EXPECT_EQ(burst.EntryKey("", true, 1020).fate, Fate::Pass);    // and no code counts
}

// An Enter as the first key after a pick by typing, sooner than a person sees the pick, is the
// search's; later, after a key that touched the quantity, or after a move, it is the quantity's.
TEST(KeyBurstTest, AReflexEnterAfterAPickByTypingIsTheSearchs) {
    struct Case {
        const char* name;
        // Passed to SetReflexMs. A value of 0 turns the reflex Enter off.
        int reflex_ms;
        std::vector<Key> keys;  // the pick comes from the search key at 1000
        bool moved = false;     // the focus moved on before the keys
    };
    const Fate P = Fate::Pass, S = Fate::Search;
    // The limit is inclusive: Enter at 1400 is 400 ms after the search key at 1000 and is the
    // search's, while 1401 passes. In the code case, Enter at 1450 is 450 ms after the search key
    // but only 350 ms after the "1" that counted as the search's typing, and it is still the
    // search's.
    const Case cases[] = {
        {"at a person's pace, right after the pick", 400, {{"\n", 1180, S, false}}},
        {"at the limit", 400, {{"\n", 1400, S, false}}},
        {"after the limit", 400, {{"\n", 1401, P, true}}},
        {"only one Enter is the search's", 400, {{"\n", 1180, S, false}, {"\n", 1300, P, true}}},
        {"a digit first touches the quantity", 400, {{"1", 1180, P, true}, {"\n", 1200, P, false}}},
        {"a key without text touches it too", 400, {{"", 1180, P, true}, {"\n", 1200, P, false}}},
        {"off", 0, {{"\n", 1180, P, true}}},
        {"the rest of the code counts as the search's typing",
         400,
         {{"1", 1100, S, false}, {"\n", 1450, S, false}, {"5", 1500, P, true}}},
        {"a move to another control ends it", 400, {{"\n", 1180, P, true}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyBurst burst(150);
        burst.SetReflexMs(c.reflex_ms);
        burst.SearchKey(1000);
        burst.PickedWhileTyping("INK00000", "INK000001 - Ink", false);
        burst.SetPickedCode("INK000001", false);
        // The move happens after the pick and before any key, so even an Enter at 1180 goes to the
        // quantity.
        if (c.moved) burst.ControlChanged();
        for (const Key& key : c.keys) {
            std::string text = key.text;
            bool enter = text == "\n";
            KeyBurst::Decision decision = burst.EntryKey(enter ? "" : text, enter, key.ms);
            EXPECT_EQ(decision.fate, key.fate) << "key \"" << key.text << "\" at " << key.ms;
            EXPECT_EQ(decision.burst_starts, key.starts)
                << "key \"" << key.text << "\" at " << key.ms;
        }
    }
    // A pick made otherwise (Enter on an exact code, the list) has no reflex Enter after it.
    KeyBurst burst(150);
    burst.SetReflexMs(400);
    burst.SearchKey(1000);
    // The code is set with no PickedWhileTyping, so an Enter 100 ms after the search key is not a
    // reflex Enter.
    burst.SetPickedCode("INK000001", true);
    EXPECT_EQ(burst.EntryKey("", true, 1100).fate, Fate::Pass);
}

}  // namespace
}  // namespace ovrin
