/*
 * Tests how program options move between ProgramValues and the settings store. LoadSettings and
 * SaveSettings work on a section picked by SettingsPlaceOf from the product key and the company's
 * data path. LoadSettings tells "none stored", an ok false, apart from a store that cannot be
 * read, which is an error. The last adjustment reference is always taken from the store, never
 * from memory. The quick access count and ReadStoredNumber turn damaged stored numbers into
 * "missing".
 */
#include "support/settings_io.h"

#include <gtest/gtest.h>

#include "platform/db/sqlite_connection.h"
#include "support/quick_access_list.h"
#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class SettingsIoTest : public ::testing::Test {
  protected:
    // SettingsPlaceOf reads these two fields, so changing SageDataPath moves the settings to
    // another section.
    SettingsIoTest() {
        values_.Startup.ProductKey = "Ovrin AI";
        values_.Session.SageDataPath = (home_ / "Demodata/Accdata").string();
    }
    ovrin::testing::TempHome home_;
    registry::SettingsStore store_ =
        registry::SettingsStore::Open(home_ / "config/settings.db").value();
    ProgramValues values_;
};

// With nothing stored, the load is ok but false, and the value already in memory is cleared.
TEST_F(SettingsIoTest, NoStoredOptionsLoadsNothing) {
    values_.Settings[SettingItem::MinSearchLength] = "5";
    Result<bool> loaded = LoadSettings(values_.Settings, SettingsPlaceOf(values_), store_);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_FALSE(loaded.value());
    EXPECT_EQ(values_.Settings[SettingItem::MinSearchLength], "");
}

// A store that cannot be read does not say "none stored": the caller would write the first
// run's options over the ones there.
TEST_F(SettingsIoTest, AStoreThatCannotBeReadIsAnErrorNotNoOptions) {
    values_.Settings[SettingItem::CacheSelectionField] = "WEB_PUBLISH";
    ASSERT_TRUE(SaveSettings(values_.Settings, SettingsPlaceOf(values_), store_).ok());
    {
        auto other = db::sqlite::Connection::Open((home_ / "config/settings.db").string(),
                                                  db::sqlite::Connection::Mode::ReadWrite);
        ASSERT_TRUE(other.ok()) << other.error();
        ASSERT_TRUE(other->Exec("ALTER TABLE setting RENAME TO kept_aside").ok());
    }
    Result<bool> loaded = LoadSettings(values_.Settings, SettingsPlaceOf(values_), store_);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind(kOptionsNotRead, 0), 0u) << loaded.error();
    // Even a failed load clears the value in memory.
    EXPECT_EQ(values_.Settings[SettingItem::CacheSelectionField], "");
}

// Options round-trip for the same data path, and another path finds none. The stored 41 is loaded
// in place of the 7 in memory, and saving that item does not write 7 back.
TEST_F(SettingsIoTest, SavedOptionsLoadBackForTheSameCompanyOnly) {
    values_.Settings[SettingItem::CacheSelectionField] = "WEB_PUBLISH";
    values_.Settings[SettingItem::CacheProductList] = "Y";
    values_.Settings[SettingItem::SearchDescriptions] = "N";
    values_.Settings[SettingItem::MinSearchLength] = "4";
    values_.Settings[SettingItem::RecordsCached] = "";
    values_.Settings[SettingItem::LastAdjustmentRef] = "7";
    values_.Settings[SettingItem::PickOnExactCode] = "Y";
    values_.Settings[SettingItem::ScanBurstMs] = "90";
    values_.Settings[SettingItem::ShowTodaysAdjustments] = "Y";
    values_.Settings[SettingItem::ReflexEnterMs] = "250";
    std::string section = CompanySettingsSection(values_.Session.SageDataPath);
    ASSERT_TRUE(store_.Save("Ovrin AI", section, "LastAdjustmentRef", "41").ok());
    ASSERT_TRUE(SaveSettings(values_.Settings, SettingsPlaceOf(values_), store_).ok());

    ProgramValues other = values_;
    other.Settings.Clear();
    other.Session.SageDataPath = (home_ / "Practice/Accdata").string();
    EXPECT_FALSE(LoadSettings(other.Settings, SettingsPlaceOf(other), store_).value());

    ProgramValues again = values_;
    again.Settings.Clear();
    ASSERT_TRUE(LoadSettings(again.Settings, SettingsPlaceOf(again), store_).value());
    // Setting items are numbered 1 to kSettingItemCount, so the cast covers every item.
    for (int i = 1; i <= kSettingItemCount; ++i) {
        auto item = static_cast<SettingItem>(i);
        if (item == SettingItem::LastAdjustmentRef) continue;
        EXPECT_EQ(again.Settings[item], values_.Settings[item]) << SettingItemName(item);
    }
    // The reference counter is never written from memory: an older copy cannot roll it back.
    EXPECT_EQ(again.Settings[SettingItem::LastAdjustmentRef], "41");
    ASSERT_TRUE(SaveSettingItem(values_.Settings, SettingsPlaceOf(values_), store_,
                                SettingItem::LastAdjustmentRef)
                    .ok());
    EXPECT_EQ(store_.Get("Ovrin AI", section, "LastAdjustmentRef").value(), "41");
}

TEST_F(SettingsIoTest, DamagedQuickAccessCountReadsAsAnEmptyList) {
    ASSERT_TRUE(SaveQuickAccessList(store_, {{"Demo", "/data/demo"}}).ok());
    EXPECT_EQ(LoadQuickAccessList(store_).size(), 1u);
    // A count that overflows, is very large, is negative or is not a number yields an empty list,
    // not a partial one.
    for (const char* damaged : {"99999999999999999999", "2000000000", "-1", "x"}) {
        ASSERT_TRUE(store_.Save("Ovrin", "QuickAccess", "SageCoyMax", damaged).ok());
        EXPECT_TRUE(LoadQuickAccessList(store_).empty()) << damaged;
    }
}

// With range 1 to 1000, spaces are trimmed and a fraction is truncated: "9.99" gives 9. Values out
// of range, extra characters, exponents, a leading dot and overflow all give nullopt.
TEST(StoredNumberTest, DamagedValuesReadAsMissing) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"3", 3},
        {" 12 ", 12},
        {"4.0", 4},
        {"9.99", 9},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-1", std::nullopt},
        {"0", std::nullopt},
        {"1001", std::nullopt},
        {"3x", std::nullopt},
        {"x3", std::nullopt},
        {"1e3", std::nullopt},
        {".5", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStoredNumber(c.text, 1, 1000), c.value) << c.text;
}

}  // namespace
}  // namespace ovrin
