/*
 * Builds the TLS context the server accepts connections with, and tells when its certificate ends.
 * MakeServerTlsContext narrows the protocol versions and suites, then loads the certificate chain,
 * checks the key file's mode, loads the key and compares the two; files it cannot use end in
 * EServerError. OpenSSL leaves its reasons in an error queue of the thread, so Reason has to run
 * soon after the failed call. CertificateNotAfter reads the end date out of a finished context,
 * and CertificateEndWarning turns such a date into a log line or nothing.
 */
#include "TServerTls.h"

#include <asio/ssl.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/SystemErrorText.h"

namespace server {
namespace {

// The mask drops the file type that st_mode carries beside the permissions: 0100644 gives "0644".
std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

// The reason OpenSSL gives for the last failure, or the asio error's: kept
// as a detail after our sentence, for whoever looks it up.
std::string Reason(const asio::error_code& error) {
    // The latest entry of the queue is the one reported; clearing the rest keeps an old failure
    // from being given as the reason for a later one.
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

// Why a PEM file was refused, in a sentence: the system's reason when it
// cannot be read, else what it lacks.
std::string Problem(const std::filesystem::path& file, const char* lacking) {
    // Opened again just to learn the cause: a failure here leaves it in errno, while a file that
    // opens is readable, so its content is at fault.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno) + ".";
    ::close(fd);
    return lacking;
}

}  // namespace

// The certificate stays the context's, so nothing is freed here. A context without one throws, as
// does a date that cannot be converted.
std::chrono::system_clock::time_point CertificateNotAfter(asio::ssl::context& context) {
    const X509* certificate = SSL_CTX_get0_certificate(context.native_handle());
    std::tm parts{};
    if (!certificate || ASN1_TIME_to_tm(X509_get0_notAfter(certificate), &parts) != 1)
        throw EServerError(Message<TServerText::TlsSetupFailed>("the certificate's notAfter cannot be read"));
    // ASN1_TIME_to_tm gives UTC, and timegm takes it as such; mktime would shift it by the local
    // zone.
    return std::chrono::system_clock::from_time_t(::timegm(&parts));
}

std::optional<std::string> CertificateEndWarning(const std::filesystem::path& chain,
                                                 std::chrono::system_clock::time_point notAfter,
                                                 std::chrono::system_clock::time_point now) {
    if (notAfter <= now)
        return "TLS certificate " + chain.string() + " expired on " + DateOf(notAfter) +
               ": desktops that check it refuse this server; install a new one (docs/server.md, TLS)";
    if (notAfter - now > kCertificateWarningAhead) return std::nullopt;
    // Whole days, rounded down: 47 hours left reads as 1 day, 5 hours as 0.
    const auto days = std::chrono::duration_cast<std::chrono::hours>(notAfter - now).count() / 24;
    return "TLS certificate " + chain.string() + " expires on " + DateOf(notAfter) + ", in " + std::to_string(days) +
           " day(s): install a new one before then (docs/server.md, TLS)";
}

void RequireOwnerOnly(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw EServerError(Message<TServerText::TlsKeyUnreadable>(file.string(), SystemErrorText(errno)));
    // Any permission bit of group or others refuses the file, execute included: 0600 and 0400
    // pass, 0640 does not.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw EServerError(Message<TServerText::TlsKeyOpen>(file.string(), Octal(status.st_mode)));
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
        throw EServerError(Message<TServerText::TlsSetupFailed>(Reason(error)));
    // No resumption: every connection logs in anew, and no ticket keys need
    // keeping or turning.
    SSL_CTX_set_options(native, SSL_OP_NO_TICKET);
    // In TLS 1.3 SSL_OP_NO_TICKET alone still sends tickets, ones that refer to state kept by the
    // server; a count of 0 sends none.
    SSL_CTX_set_num_tickets(native, 0);
    SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_OFF);
    if (SSL_CTX_set_cipher_list(native, kTls12Suites) != 1)
        throw EServerError(Message<TServerText::TlsSetupFailed>(Reason(error)));

    const std::filesystem::path& chain = files.CertificateChain;
    context.use_certificate_chain_file(chain.string(), error);
    if (error) {
        const std::string reason = Reason(error);
        throw EServerError(Message<TServerText::TlsCertificateUnusable>(
            chain.string(), Problem(chain, "não há nele um certificado que o servidor possa usar."), reason));
    }
    // Checked before the key is read, so a file open to others is refused even when its key would
    // work.
    RequireOwnerOnly(files.PrivateKey);
    context.use_private_key_file(files.PrivateKey.string(), asio::ssl::context::pem, error);
    if (error) {
        const std::string reason = Reason(error);
        throw EServerError(Message<TServerText::TlsKeyUnusable>(
            files.PrivateKey.string(), Problem(files.PrivateKey, "não há nele uma chave privada legível."), reason));
    }
    // Both files loading does not prove that they belong together: this compares the key with the
    // certificate's public key.
    if (SSL_CTX_check_private_key(native) != 1)
        throw EServerError(Message<TServerText::TlsKeyMismatch>(files.PrivateKey.string(), chain.string()));
    return context;
}

}  // namespace server
