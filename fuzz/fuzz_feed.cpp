// Fuzz target: the feed parser must refuse or read any input without failing.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "platform/rss/feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto items = ovrin::rss::ParseFeed(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (items) (void)ovrin::rss::NewerVersion(items.value(), {1, 4, 12});
    return 0;
}
