#pragma once
// Makes and checks the PBKDF2-HMAC-SHA256 hashes the store keeps of
// operators' passwords (TPasswordHash, contract/TOperatorRecord.h).
#include <string_view>

#include "contract/TOperatorRecord.h"

namespace server {

// A fresh salt from the system's random source. When the source or the KDF
// fails, both fail with std::runtime_error, not EServerError: the fault is
// the server's own, for its log, not a text for the client.
TPasswordHash HashPassword(std::string_view password, int iterations);
// Compares in constant time.
bool VerifyPassword(std::string_view password, const TPasswordHash& stored);

}  // namespace server
