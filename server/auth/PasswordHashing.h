#pragma once
// Makes and checks the PBKDF2-HMAC-SHA256 hashes the store keeps of
// operators' passwords (TPasswordHash, store/StoreRecords.h).
#include <string_view>

#include "StoreRecords.h"

namespace server {

// A fresh salt from the system's random source; fails with EServerError
// when the source or the KDF fails.
TPasswordHash HashPassword(std::string_view password, int iterations);
// Compares in constant time.
bool VerifyPassword(std::string_view password, const TPasswordHash& stored);

}  // namespace server
