#pragma once

#include <string>
#include <string_view>

namespace ovrin::sdo {

// Starts libsodium once for the process, before anything of it is used; throws
// std::runtime_error when it cannot start (no random source), as no secret may be made then.
void StartSodium();

// The text's 128-bit BLAKE2b digest as 32 lower-case hex digits: a short name that stands for a
// longer text, the same on every computer.
std::string ShortDigest(std::string_view text);

}  // namespace ovrin::sdo
