#pragma once

#include <string>

#include "platform/base/result.h"

namespace ovrin {

// true when a file (not a folder) is at the path.
bool FileExists(const std::string& path);
// The whole content of the file, byte for byte.
Result<std::string> ReadTextFile(const std::string& path);
// Creates or replaces the file so that it holds exactly the text; readers never see half of it.
// A new file is made with mode less the umask; a replaced one keeps its own.
Status WriteTextFile(const std::string& path, const std::string& text, unsigned mode = 0644);

}  // namespace ovrin
