#pragma once
// An operator as the server keeps them: the login, the password's hash and
// the rights. The store keeps these records; the authenticator reads them.
#include <array>
#include <cstdint>
#include <string>

namespace server {

// An operator's password as kept: only a PBKDF2-HMAC-SHA256 hash, with a
// random salt of its own and the iteration count it was made with, so the
// count can be raised for new passwords without breaking old ones. Making
// and checking hashes is auth/PasswordHashing's work.
struct TPasswordHash {
    int Iterations = 0;
    std::array<std::uint8_t, 16> Salt{};
    std::array<std::uint8_t, 32> Hash{};
};

struct TOperatorRecord {
    std::string Login;
    TPasswordHash Password;
    bool MayOpenScreen = false;
    bool MayConclude = false;
    bool Enabled = true;  // a disabled operator is refused at login
    // May send the recipient's manifestation events to the tax authority.
    bool MayManifest = false;
};

}  // namespace server
