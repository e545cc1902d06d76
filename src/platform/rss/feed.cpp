#include "feed.h"

#include <QXmlStreamReader>

namespace ovrin::rss {

Result<std::vector<FeedItem>> ParseFeed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    std::vector<FeedItem> items;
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
    if (reader.hasError())
        return Error{"The feed is not valid XML: " + reader.errorString().toStdString()};
    return items;
}

std::optional<std::vector<int>> AnnouncedVersion(const FeedItem& item) {
    const std::string prefix = "Version ";
    if (item.title.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::vector<int> parts;
    std::size_t at = prefix.size();
    while (at < item.title.size()) {
        std::size_t end = at;
        int value = 0;
        while (end < item.title.size() && item.title[end] >= '0' && item.title[end] <= '9' &&
               end - at < 6) {
            value = value * 10 + (item.title[end] - '0');
            ++end;
        }
        if (end == at) break;
        parts.push_back(value);
        if (end < item.title.size() && item.title[end] == '.') {
            at = end + 1;
        } else {
            break;
        }
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

std::string NewerVersion(const std::vector<FeedItem>& items, const std::vector<int>& running) {
    std::vector<int> newest = running;
    std::string text;
    for (const FeedItem& item : items) {
        std::optional<std::vector<int>> version = AnnouncedVersion(item);
        if (version && *version > newest) {
            newest = *version;
            text = item.title.substr(std::string("Version ").size());
        }
    }
    return text;
}

}  // namespace ovrin::rss
