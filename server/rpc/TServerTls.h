#pragma once
// The server's side of TLS: its certificate chain and private key, read
// from PEM files, in a context that takes TLS 1.3 with OpenSSL's suites (all
// of them AEAD) and TLS 1.2 with the AEAD suites over ECDHE only (the widely
// used "intermediate" profile: forward secrecy, no CBC, no SHA-1 MAC), which
// every client of this decade offers. A private key file that anyone but its
// owner may read is refused, as is a key that does not match the certificate.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace asio::ssl {
class context;
}

namespace server {

struct TServerTlsFiles {
    std::filesystem::path CertificateChain;  // PEM: the server's certificate first, then its issuers
    std::filesystem::path PrivateKey;        // PEM, unencrypted, mode 0600 or stricter
};

// Fails with EServerError naming the file and what is wrong with it.
asio::ssl::context MakeServerTlsContext(const TServerTlsFiles& files);

// The end of the validity of the context's certificate.
std::chrono::system_clock::time_point CertificateNotAfter(asio::ssl::context& context);

// How long before its end a certificate is warned of, at start and daily.
inline constexpr std::chrono::hours kCertificateWarningAhead{30 * 24};

// The log line that warns of a certificate ending within
// kCertificateWarningAhead of now, or ended; nullopt when it has longer.
std::optional<std::string> CertificateEndWarning(const std::filesystem::path& chain,
                                                 std::chrono::system_clock::time_point notAfter,
                                                 std::chrono::system_clock::time_point now);

// Fails with EServerError when the private key file cannot be read, or its
// group or others may read or write it, naming it and its mode.
void RequireOwnerOnly(const std::filesystem::path& file);

}  // namespace server
