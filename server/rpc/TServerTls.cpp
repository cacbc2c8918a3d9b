#include "TServerTls.h"

#include <asio/ssl.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "contract/EServerError.h"

namespace server {
namespace {

std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

// The reason OpenSSL gives for the last failure, or the asio error's.
std::string Reason(const asio::error_code& error) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return error.message();
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// TLS 1.2's AEAD suites with ECDHE, in the order of preference; TLS 1.3's
// are OpenSSL's own.
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

std::string DateOf(std::chrono::system_clock::time_point moment) {
    const std::time_t time = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    ::gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
}

}  // namespace

std::chrono::system_clock::time_point CertificateNotAfter(asio::ssl::context& context) {
    const X509* certificate = SSL_CTX_get0_certificate(context.native_handle());
    std::tm parts{};
    if (!certificate || ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &parts) != 1)
        throw EServerError("cannot read the end of the TLS certificate's validity");
    return std::chrono::system_clock::from_time_t(::timegm(&parts));
}

std::optional<std::string> CertificateEndWarning(const std::filesystem::path& chain,
                                                 std::chrono::system_clock::time_point notAfter,
                                                 std::chrono::system_clock::time_point now) {
    if (notAfter <= now)
        return "TLS certificate " + chain.string() + " expired on " + DateOf(notAfter) +
               ": desktops that check it refuse this server; install a new one (docs/server.md, TLS)";
    if (notAfter - now > kCertificateWarningAhead) return std::nullopt;
    const auto days = std::chrono::duration_cast<std::chrono::hours>(notAfter - now).count() / 24;
    return "TLS certificate " + chain.string() + " expires on " + DateOf(notAfter) + ", in " + std::to_string(days) +
           " day(s): install a new one before then (docs/server.md, TLS)";
}

void RequireOwnerOnly(const std::filesystem::path& file, const char* what) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw EServerError(std::string(what) + " " + file.string() + " cannot be read: " + std::strerror(errno));
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw EServerError(std::string(what) + " " + file.string() + " is open to its group or to others (mode " +
                           Octal(status.st_mode) + "); make it its owner's alone: chmod 600 " + file.string());
}

asio::ssl::context MakeServerTlsContext(const TServerTlsFiles& files) {
    asio::ssl::context context(asio::ssl::context::tls_server);
    asio::error_code error;
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                            asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                            asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                        error);
    SSL_CTX* native = context.native_handle();
    if (!error && SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1)
        throw EServerError("cannot set up TLS: " + Reason(error));
    // No resumption: every connection logs in anew, and no ticket keys need
    // keeping or turning.
    SSL_CTX_set_options(native, SSL_OP_NO_TICKET);
    SSL_CTX_set_num_tickets(native, 0);
    SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_OFF);
    if (SSL_CTX_set_cipher_list(native, kTls12Suites) != 1) throw EServerError("cannot set up TLS: " + Reason(error));

    context.use_certificate_chain_file(files.CertificateChain.string(), error);
    if (error)
        throw EServerError("certificate chain file " + files.CertificateChain.string() +
                           " cannot be used: " + Reason(error));
    RequireOwnerOnly(files.PrivateKey, "private key file");
    context.use_private_key_file(files.PrivateKey.string(), asio::ssl::context::pem, error);
    if (error)
        throw EServerError("private key file " + files.PrivateKey.string() + " cannot be used: " + Reason(error));
    if (SSL_CTX_check_private_key(native) != 1)
        throw EServerError("private key file " + files.PrivateKey.string() + " does not match the certificate of " +
                           files.CertificateChain.string());
    return context;
}

}  // namespace server
