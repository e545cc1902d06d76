#include "support/settings_io.h"

#include <gtest/gtest.h>

#include "test_support/temp_home.h"

namespace ovrin {
namespace {

class SettingsIoTest : public ::testing::Test {
  protected:
    SettingsIoTest() {
        values_.Startup.ProductKey = "Ovrin AI";
        values_.Session.SageDataPath = (home_ / "Demodata/Accdata").string();
    }
    ovrin::testing::TempHome home_;
    registry::SettingsStore store_ =
        registry::SettingsStore::Open(home_ / "config/settings.db").value();
    ProgramValues values_;
};

TEST_F(SettingsIoTest, NoStoredOptionsLoadsNothing) {
    values_.Settings[SettingItem::MinSearchLength] = "5";
    EXPECT_FALSE(LoadSettings(values_, store_));
    EXPECT_EQ(values_.Settings[SettingItem::MinSearchLength], "");
}

TEST_F(SettingsIoTest, SavedOptionsLoadBackForTheSameCompanyOnly) {
    values_.Settings[SettingItem::CacheSelectionField] = "WEB_PUBLISH";
    values_.Settings[SettingItem::CacheProductList] = "Y";
    values_.Settings[SettingItem::SearchDescriptions] = "N";
    values_.Settings[SettingItem::MinSearchLength] = "4";
    values_.Settings[SettingItem::RecordsCached] = "";
    values_.Settings[SettingItem::LastAdjustmentRef] = "999999";
    ASSERT_TRUE(SaveSettings(values_, store_).ok());

    ProgramValues other = values_;
    other.Settings.Clear();
    other.Session.SageDataPath = (home_ / "Practice/Accdata").string();
    EXPECT_FALSE(LoadSettings(other, store_));

    ProgramValues again = values_;
    again.Settings.Clear();
    ASSERT_TRUE(LoadSettings(again, store_));
    for (int i = 1; i <= kSettingItemCount; ++i) {
        auto item = static_cast<SettingItem>(i);
        EXPECT_EQ(again.Settings[item], values_.Settings[item]) << SettingItemName(item);
    }
}

}  // namespace
}  // namespace ovrin
