#pragma once
// Operators' passwords are kept only as PBKDF2-HMAC-SHA256 hashes with a
// random salt of their own and the iteration count they were made with, so
// the count can be raised for new passwords without breaking old ones.
#include <array>
#include <cstdint>
#include <string_view>

namespace server {

// About 0.15 s on one core of a current machine (OpenSSL 3.0): slow enough
// against guessing, fast enough for a login.
constexpr int kDefaultPasswordIterations = 600'000;
// Databases made for tests may go this low, never lower.
constexpr int kMinPasswordIterations = 1'000;

struct TPasswordHash {
    int Iterations = 0;
    std::array<std::uint8_t, 16> Salt{};
    std::array<std::uint8_t, 32> Hash{};
};

// A fresh salt from the system's random source; fails with EServerError
// when the source or the KDF fails.
TPasswordHash HashPassword(std::string_view password, int iterations);
// Compares in constant time.
bool VerifyPassword(std::string_view password, const TPasswordHash& stored);

}  // namespace server
