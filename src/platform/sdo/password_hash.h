#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/base/result.h"

namespace ovrin::sdo {

// A salted slow hash (Argon2id) of the password in libsodium's text form.
Result<std::string> HashPassword(const std::string& password);
bool PasswordMatches(const std::string& stored_hash, const std::string& password);

// Remembers, for this process only, the sign-ins already checked against their slow hash, so a
// repeat sign-in costs microseconds. It keeps a keyed MAC of each password under a random key
// that never leaves memory, never the password itself, and trusts an entry only while the stored
// hash is still the one it was checked against.
class LoginVerifier {
  public:
    LoginVerifier();
    ~LoginVerifier();
    LoginVerifier(const LoginVerifier&) = delete;
    LoginVerifier& operator=(const LoginVerifier&) = delete;

    // place names the company and user; stored_hash is the user's hash as stored now.
    bool Verify(const std::string& place, const std::string& stored_hash,
                const std::string& password);

  private:
    struct Entry {
        std::string stored_hash;
        std::array<unsigned char, 32> mac{};
    };
    std::array<unsigned char, 32> Mac(const std::string& password) const;

    std::array<unsigned char, 32> key_{};
    std::map<std::string, Entry> entries_;
};

}  // namespace ovrin::sdo
