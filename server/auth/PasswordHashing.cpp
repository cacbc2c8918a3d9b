/*
 * Derives password hashes with OpenSSL's PBKDF2 and checks passwords by deriving again. Making and
 * verifying share one derivation, so they agree whenever password, salt and iteration count do.
 */
#include "PasswordHashing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace server {

namespace {

std::array<std::uint8_t, 32> Derive(std::string_view password, const std::array<std::uint8_t, 16>& salt,
                                    int iterations) {
    std::array<std::uint8_t, 32> hash{};
    // The size is tested first because OpenSSL takes it as an int; the cast is reached only when
    // it fits.
    if (iterations <= 0 || password.size() > static_cast<std::size_t>(INT_MAX) ||
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(hash.size()),
                          hash.data()) != 1)
        throw std::runtime_error("password hashing failed (PBKDF2 with " + std::to_string(iterations) + " iterations)");
    return hash;
}

}  // namespace

TPasswordHash HashPassword(std::string_view password, int iterations) {
    TPasswordHash result;
    // Kept beside the hash, since verifying must repeat exactly this count.
    result.Iterations = iterations;
    if (RAND_bytes(result.Salt.data(), static_cast<int>(result.Salt.size())) != 1)
        throw std::runtime_error("the system's random source failed while making a password salt");
    result.Hash = Derive(password, result.Salt, iterations);
    return result;
}

bool VerifyPassword(std::string_view password, const TPasswordHash& stored) {
    // Uses the stored count, not the current setting, so older hashes still verify. A stored count
    // of 0 throws instead of returning false.
    const auto hash = Derive(password, stored.Salt, stored.Iterations);
    return CRYPTO_memcmp(hash.data(), stored.Hash.data(), hash.size()) == 0;
}

}  // namespace server
