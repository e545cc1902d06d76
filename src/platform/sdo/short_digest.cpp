/*
 * Starts libsodium once per process and makes 16-byte generic-hash digests, returned as 32
 * hexadecimal characters.
 */
#include "short_digest.h"

#include <sodium.h>

#include <stdexcept>

namespace ovrin::sdo {

void StartSodium() {
    // The static is set once, so a failed start makes every later call throw.
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("libsodium could not start");
}

std::string ShortDigest(std::string_view text) {
    StartSodium();
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace ovrin::sdo
