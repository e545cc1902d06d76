/*
 * Tests for the RSS feed reader. ParseFeed turns a feed's XML into items, each with a title and a
 * description. NewerVersion looks through the "Version x.y.z" titles for the highest one above a
 * running version and gives an empty text when none is higher. AnnouncedVersion reads the version
 * from a single item. Feeds that are not well formed, and documents that declare a DTD, are
 * refused with an error instead of being parsed.
 */
#include "platform/rss/feed.h"

#include <gtest/gtest.h>

namespace ovrin::rss {
namespace {

// The "Newsletter" item is still kept as an item, but it announces no version. The parts of a
// version compare as numbers, not as text. So against 1.4.12 the newest is 1.5.10, because 10 > 3
// even though "10" sorts before "3". Against 1.5.10 or 2.0.0 nothing is newer, which gives an
// empty text.
TEST(FeedTest, ItemsAndTheNewestVersion) {
    auto items = ParseFeed(R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Ovrin</title>
<item><title>Version 1.4.12</title><description>Current Changes</description></item>
<item><title>Version 1.5.3</title><description>Faster search Changes</description></item>
<item><title>Newsletter</title><description>not a version</description></item>
<item><title>Version 1.5.10</title><description>Later Changes</description></item>
</channel></rss>)");
    ASSERT_TRUE(items.ok()) << items.error();
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ(items->at(1).description, "Faster search Changes");
    EXPECT_EQ(NewerVersion(items.value(), {1, 4, 12}), "1.5.10");
    EXPECT_EQ(NewerVersion(items.value(), {1, 5, 10}), "");
    EXPECT_EQ(NewerVersion(items.value(), {2, 0, 0}), "");
    EXPECT_FALSE(AnnouncedVersion(items->at(2)).has_value());
}

TEST(FeedTest, VersionsCompareNumberByNumberAndAreWrittenFromTheirNumbers) {
    struct Case {
        const char* title;
        const char* newer;  // what NewerVersion gives against a running 1.4.12
    };
    const Case cases[] = {
        {"Version 1.4.12.0", ""},
        {"Version 1.4.12", ""},
        {"Version 1.4", ""},
        {"Version 1.4.11.9", ""},
        {"Version 1.4.12.1", "1.4.12.1"},
        {"Version 1.4.13", "1.4.13"},
        {"Version 1.5", "1.5"},
        {"Version 01.05.000", "1.5.0"},
        {"Version 9.9.9 <a href=\"https://evil.example\">Update</a>", "9.9.9"},
        {"Version 2.0.0<b>bold</b>", "2.0.0"},
        {"Version <a href=\"x\">9.9.9</a>", ""},
        {"version 9.9.9", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewerVersion({FeedItem{c.title, ""}}, {1, 4, 12}), c.newer) << c.title;
    }
    // The newest wins whatever the order, and an equal later item does not replace it.
    std::vector<FeedItem> items = {{"Version 1.4.13.0", ""},
                                   {"Version 1.5", ""},
                                   {"Version 1.4.14", ""},
                                   {"Version 1.5.0.0 <i>x</i>", ""}};
    EXPECT_EQ(NewerVersion(items, {1, 4, 12}), "1.5");
}

TEST(FeedTest, MalformedAndHostileFeedsAreRefused) {
    // A truncated document and plain text both fail to parse, rather than giving partial items.
    EXPECT_FALSE(ParseFeed("<rss><channel><item><title>Version 1.5").ok());
    EXPECT_FALSE(ParseFeed("not xml at all").ok());
    // The billion laughs: refused at its DTD, nothing expanded.
    auto laughs = ParseFeed(R"(<?xml version="1.0"?>
<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>
<rss><channel><item><title>&lol3;</title></item></channel></rss>)");
    // The error must name the DTD, which shows the refusal happens at the declaration before any
    // entity is expanded.
    ASSERT_FALSE(laughs.ok());
    EXPECT_NE(laughs.error().find("DTD"), std::string::npos);
    // An external entity declared in a DTD is refused in the same way, so the named file is never
    // read into a title.
    auto external = ParseFeed(R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><rss><item><title>&x;</title></item></rss>)");
    EXPECT_FALSE(external.ok());
}

}  // namespace
}  // namespace ovrin::rss
