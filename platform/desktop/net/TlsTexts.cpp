/*
 * Words the failures of a TLS connection, keeping no state. CaFileReason, HandshakeReason and
 * VerifyReason turn a file's state or an OpenSSL code into a reason; CannotReadCaFile,
 * HandshakeFailed and CertificateRefused set a reason beside the endpoint it concerns. Codes
 * without a wording of their own fall back to OpenSSL's text.
 */
#include "TlsTexts.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include "ConnectionMessages.h"

namespace TlsTexts {

std::string CannotReadCaFile(const std::string& endpoint, const std::string& file, const std::string& reason) {
    return Message<TConnectionText::TlsCaFileUnreadable>(file, endpoint, reason);
}

std::string HandshakeFailed(const std::string& endpoint, const std::string& reason) {
    return Message<TConnectionText::TlsHandshakeFailed>(endpoint, reason);
}

std::string CaFileReason(const std::string& file, const std::string& opensslText) {
    // Existence is asked first, because a missing file fails the R_OK test as well. OpenSSL's own
    // text is used only for a file that is there and readable.
    if (::access(file.c_str(), F_OK) != 0) return std::string(TextOf(TConnectionText::TlsCaFileMissing));
    if (::access(file.c_str(), R_OK) != 0) return std::string(TextOf(TConnectionText::TlsCaFileNotReadable));
    return Message<TConnectionText::TlsCaFileNotPem>(opensslText);
}

std::string HandshakeReason(int opensslReason, const std::string& opensslText) {
    // The cases are reason codes, so the caller must pass the reason part of an OpenSSL error, not
    // the whole packed number.
    switch (opensslReason) {
        case SSL_R_WRONG_VERSION_NUMBER:
        case SSL_R_HTTP_REQUEST:
        case SSL_R_PACKET_LENGTH_TOO_LONG: return std::string(TextOf(TConnectionText::TlsNotTls));
        // These are put down to two ends that share no protocol version or cipher, not to a peer
        // without TLS.
        case SSL_R_UNSUPPORTED_PROTOCOL:
        case SSL_R_NO_PROTOCOLS_AVAILABLE:
        case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
        case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
        case SSL_R_NO_SHARED_CIPHER: return std::string(TextOf(TConnectionText::TlsNothingInCommon));
        default: return Message<TConnectionText::TlsOpenSslReason>(opensslText);
    }
}

std::string CertificateRefused(const std::string& endpoint, const std::string& reason, const std::string& caFile) {
    const std::string against = caFile.empty() ? std::string(TextOf(TConnectionText::TlsCheckedAgainstSystem))
                                               : Message<TConnectionText::TlsCheckedAgainstFile>(caFile);
    return Message<TConnectionText::TlsCertificateRefused>(endpoint, reason, against);
}

std::string FingerprintMismatch(const std::string& endpoint, const std::vector<std::string>& pinned,
                                const std::string& received) {
    std::string expected;
    // Joined two at a time: pins A, B and C give A, then A with B, then that text with C. An empty
    // list leaves the text empty.
    for (const std::string& fingerprint : pinned)
        expected =
            expected.empty() ? fingerprint : Message<TConnectionText::TlsEitherFingerprint>(expected, fingerprint);
    return Message<TConnectionText::TlsFingerprintMismatch>(endpoint, expected, received);
}

std::string NoCertificate(const std::string& endpoint) { return Message<TConnectionText::TlsNoCertificate>(endpoint); }

std::string VerifyReason(long code, const std::string& host) {
    switch (code) {
        case X509_V_ERR_CERT_HAS_EXPIRED: return std::string(TextOf(TConnectionText::TlsCertificateExpired));
        case X509_V_ERR_CERT_NOT_YET_VALID: return std::string(TextOf(TConnectionText::TlsCertificateNotYetValid));
        // Here the server's certificate signed itself; the next case is a chain that ends in a
        // self-signed root that is not among the trusted ones.
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
            return std::string(TextOf(TConnectionText::TlsCertificateSelfSigned));
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return std::string(TextOf(TConnectionText::TlsChainUnknownRoot));
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return std::string(TextOf(TConnectionText::TlsIssuerUnknown));
        case X509_V_ERR_CERT_SIGNATURE_FAILURE: return std::string(TextOf(TConnectionText::TlsSignatureWrong));
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH: return Message<TConnectionText::TlsCertificateOfAnotherHost>(host);
        default: return X509_verify_cert_error_string(code);
    }
}

}  // namespace TlsTexts
