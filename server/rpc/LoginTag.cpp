/*
 * Turns a login into a short keyed tag; the key is made on first use and then shared by all calls.
 */
#include "LoginTag.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace server {

namespace {

using TKey = std::array<unsigned char, 32>;

const TKey& RunKey() {
    // Initialised once even when threads race here; if the draw throws, the next call tries again.
    static const TKey key = [] {
        TKey drawn{};
        if (RAND_bytes(drawn.data(), static_cast<int>(drawn.size())) != 1)
            throw std::runtime_error("the system's random source failed while making the key of login tags");
        return drawn;
    }();
    return key;
}

}  // namespace

std::string LoginTag(std::string_view login) {
    const TKey& key = RunKey();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(login.data()), login.size(), digest, &length))
        throw std::runtime_error("HMAC-SHA256 failed while tagging a login");
    std::string tag = "#";
    char hex[3];
    // Eight of the digest's 32 bytes give 16 digits; hex holds two digits and the terminating
    // null.
    for (unsigned i = 0; i < 8; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        tag += hex;
    }
    return tag;
}

}  // namespace server
