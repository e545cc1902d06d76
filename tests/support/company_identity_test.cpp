/*
 * Checks that CacheTag gives one company folder the same tag however its path is spelled, and that
 * CacheFolder returns the right place. A trailing slash, "." and ".." segments and a symbolic link
 * all resolve to the same tag. A different folder, or the same letters in another case, gives a
 * different tag. Any input, even an empty or odd path, yields 32 lowercase hex digits.
 */
#include "support/company_identity.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support/temp_home.h"

namespace ovrin {
namespace {

TEST(CompanyIdentityTest, OneFolderHowEverWrittenGivesOneTag) {
    ovrin::testing::TempHome home;
    std::filesystem::create_directories(home / "Demodata/Accdata");
    std::filesystem::create_directories(home / "Practice/Accdata");
    // The link points at the demo folder, so an equal tag through it shows that links are resolved
    // before hashing.
    std::filesystem::create_directory_symlink(home / "Demodata/Accdata", home / "link");
    const std::string demo = (home / "Demodata/Accdata").string();

    const std::string tag = CacheTag(demo);
    EXPECT_EQ(CacheTag(demo + "/"), tag);
    EXPECT_EQ(CacheTag((home / "Practice/../Demodata/./Accdata").string()), tag);
    EXPECT_EQ(CacheTag((home / "link").string()), tag);
    EXPECT_NE(CacheTag((home / "Practice/Accdata").string()), tag);
    // This spelling names no folder that exists, and its tag still differs, so the tag does not
    // fold case.
    EXPECT_NE(CacheTag((home / "Demodata/ACCDATA").string()), tag);
}

TEST(CompanyIdentityTest, TagIsSafeInsideAFileName) {
    for (const std::string path : {"", "/", "../../etc", "/tmp/a/../../b\\c:d", "C:\\Sage\\x"}) {
        std::string tag = CacheTag(path);
        EXPECT_EQ(tag.size(), 32u);
        EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos) << tag;
    }
}

TEST(CompanyIdentityTest, CacheFolderIsUnderTheCacheHomeAndEndsWithASeparator) {
    ovrin::testing::TempHome home;
    // The result comes from the TempHome just made and does not contain the company path.
    EXPECT_EQ(CacheFolder("/any/company"), (home / "cache").string() + "/");
}

}  // namespace
}  // namespace ovrin
