#pragma once
// The server's side of TLS: its certificate chain and private key, read
// from PEM files, in a context that takes TLS 1.2 or later with OpenSSL's
// default (secure) ciphers. A private key file that anyone but its owner
// may read is refused, as is a key that does not match the certificate.
#include <filesystem>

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

// Fails with EServerError when the private key file cannot be read, or its
// group or others may read or write it, naming it and its mode.
void RequireOwnerOnly(const std::filesystem::path& file);

}  // namespace server
