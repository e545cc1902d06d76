#include "company_identity.h"

#include <sodium.h>

#include <filesystem>
#include <system_error>

#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"

namespace ovrin {

namespace {
// The same folder however it is written: absolute, "." and ".." resolved, links followed, no
// trailing separator.
std::string CanonicalFolder(const std::string& data_path) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(
        std::filesystem::absolute(data_path.empty() ? "." : data_path, error), error);
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}
}  // namespace

std::string CacheFolder(const std::string& /*data_path*/) {
    std::filesystem::path cache = AppPaths::FromEnvironment().cache;
    (void)MakeFolders(cache, 0700);  // a failure shows when the file is written
    std::string folder = cache.string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string CacheTag(const std::string& data_path) {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    std::string folder = CanonicalFolder(data_path);
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(folder.data()),
                       folder.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace ovrin
