#pragma once

#include <string>

namespace ovrin {

// The folder, ending in a path separator, that holds the product cache files; made when missing.
std::string CacheFolder(const std::string& data_path);

// A short tag that names one company folder: two data paths give the same tag only when they
// name the same folder. It is made of hex digits alone, so it is safe inside a file name.
std::string CacheTag(const std::string& data_path);

}  // namespace ovrin
