/*
 * Turns the bytes of an RSS feed into title and description pairs, and picks from them the newest
 * version above a running one. ParseFeed walks the XML tokens once. AnnouncedVersion reads the
 * numbers out of one item's title, and NewerVersion runs it over every parsed item.
 */
#include "feed.h"

#include <QXmlStreamReader>

#include "platform/base/version_number.h"

namespace ovrin::rss {

Result<std::vector<FeedItem>> ParseFeed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    std::vector<FeedItem> items;
    // Points at the item being filled and is null outside any item, so a channel's own title and
    // description are ignored. It is taken from items.back() right after each emplace_back, so a
    // reallocation never leaves it stale.
    FeedItem* item = nullptr;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            return Error{"The feed declares a DTD, which is not accepted"};
        }
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QStringLiteral("item")) {
                items.emplace_back();
                item = &items.back();
            } else if (item && reader.name() == QStringLiteral("title")) {
                item->title = reader.readElementText().trimmed().toStdString();
            } else if (item && reader.name() == QStringLiteral("description")) {
                item->description = reader.readElementText().trimmed().toStdString();
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   reader.name() == QStringLiteral("item")) {
            item = nullptr;
        }
    }
    // A read error ends the loop through atEnd, and the items read before it are dropped along
    // with the error.
    if (reader.hasError())
        return Error{"The feed is not valid XML: " + reader.errorString().toStdString()};
    return items;
}

std::optional<std::vector<int>> AnnouncedVersion(const FeedItem& item) {
    const std::string_view prefix = "Version ";
    std::string_view title = item.title;
    if (title.substr(0, prefix.size()) != prefix) return std::nullopt;
    return LeadingVersion(title.substr(prefix.size()));
}

std::string NewerVersion(const std::vector<FeedItem>& items, const std::vector<int>& running) {
    std::optional<VersionNumbers> newest;
    for (const FeedItem& item : items) {
        std::optional<VersionNumbers> version = AnnouncedVersion(item);
        // Each version is compared with the newest found so far, or with running until one is
        // found: with running 1.5 and items 1.4, 1.6 and 1.5.9, the result is 1.6.
        if (version && CompareVersions(*version, newest ? *newest : running) > 0) {
            newest = std::move(version);
        }
    }
    // Rebuilt from the numbers: nothing else of the feed's title ever reaches the user.
    return newest ? VersionText(*newest) : "";
}

}  // namespace ovrin::rss
