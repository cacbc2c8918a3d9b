#pragma once
// What the client says when the secure connection to the application
// server cannot be made, from the connection's catalogue
// (ConnectionMessages.h). endpoint is "host:port".
#include <string>
#include <vector>

namespace TlsTexts {

std::string CannotReadCaFile(const std::string& endpoint, const std::string& file, const std::string& reason);
// Why OpenSSL could not load the CA file: missing, unreadable, or not PEM
// (with OpenSSL's text as a detail).
std::string CaFileReason(const std::string& file, const std::string& opensslText);
std::string HandshakeFailed(const std::string& endpoint, const std::string& reason);
// Why the handshake failed, from OpenSSL's reason code (ERR_GET_REASON): the
// common cases in the user's words, any other one with OpenSSL's text as a
// detail.
std::string HandshakeReason(int opensslReason, const std::string& opensslText);
// caFile empty: the system's certificate authorities were used.
std::string CertificateRefused(const std::string& endpoint, const std::string& reason, const std::string& caFile);
std::string FingerprintMismatch(const std::string& endpoint, const std::vector<std::string>& pinned,
                                const std::string& received);
std::string NoCertificate(const std::string& endpoint);
// Why OpenSSL did not accept the certificate (an X509_V_ERR_* code), for the common cases; OpenSSL's own text
// otherwise.
std::string VerifyReason(long code, const std::string& host);

}  // namespace TlsTexts
