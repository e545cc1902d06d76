/*
 * Hashes passwords into libsodium's Argon2id text form, checks them against it, and caches
 * successful sign-ins in LoginVerifier. Each entry point calls StartSodium before using libsodium.
 * The destructor wipes the HMAC key and every cached MAC.
 */
#include "password_hash.h"

#include <sodium.h>

#include "short_digest.h"

namespace ovrin::sdo {

Result<std::string> HashPassword(const std::string& password) {
    StartSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return Error{"Not enough memory to hash the password"};
    }
    return std::string(hash);
}

bool PasswordMatches(const std::string& stored_hash, const std::string& password) {
    StartSodium();
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

LoginVerifier::LoginVerifier() {
    StartSodium();
    crypto_auth_hmacsha256_keygen(key_.data());
}

LoginVerifier::~LoginVerifier() {
    sodium_memzero(key_.data(), key_.size());
    for (auto& [place, entry] : entries_)
        sodium_memzero(entry.mac.data(), entry.mac.size());
}

std::array<unsigned char, 32> LoginVerifier::Mac(const std::string& password) const {
    std::array<unsigned char, 32> mac{};
    crypto_auth_hmacsha256(mac.data(), reinterpret_cast<const unsigned char*>(password.data()),
                           password.size(), key_.data());
    return mac;
}

bool LoginVerifier::Verify(const std::string& place, const std::string& stored_hash,
                           const std::string& password) {
    std::array<unsigned char, 32> mac = Mac(password);
    // A fast match needs the same place, the same stored hash and an equal MAC, compared in
    // constant time by sodium_memcmp. A changed hash or a different password falls through to the
    // slow check.
    auto known = entries_.find(place);
    if (known != entries_.end() && known->second.stored_hash == stored_hash &&
        sodium_memcmp(known->second.mac.data(), mac.data(), mac.size()) == 0) {
        return true;
    }
    if (!PasswordMatches(stored_hash, password)) return false;
    // Only a password that passed the slow check is recorded, and it replaces any older entry for
    // that place.
    entries_[place] = Entry{stored_hash, mac};
    return true;
}

}  // namespace ovrin::sdo
