#include "company_identity.h"

#include <filesystem>
#include <system_error>

#include "platform/base/app_paths.h"
#include "platform/base/whole_file.h"
#include "platform/sdo/short_digest.h"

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
    return sdo::ShortDigest(CanonicalFolder(data_path));
}

}  // namespace ovrin
