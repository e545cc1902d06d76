#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace ovrin::rss {

// One item of the maker's version feed.
struct FeedItem {
    std::string title;        // "Version 1.5.3"
    std::string description;  // the " Changes" text
};

// The items of an RSS feed. A feed that declares a DTD is refused outright, so no entity is
// ever expanded; malformed XML is an error, not a crash.
Result<std::vector<FeedItem>> ParseFeed(const QByteArray& xml);

// The version an item announces ("Version 1.5.3" gives 1.5.3, whatever follows the numbers),
// nullopt when it names none.
std::optional<std::vector<int>> AnnouncedVersion(const FeedItem& item);

// The newest version the feed announces above the running one, compared number by number with
// missing numbers as zero, written from its numbers alone ("" when none is newer).
std::string NewerVersion(const std::vector<FeedItem>& items, const std::vector<int>& running);

}  // namespace ovrin::rss
