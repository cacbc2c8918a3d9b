#include "TServerTls.h"

#include <asio/ssl.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "contract/EServerError.h"
#include "contract/ServerMessages.h"
#include "core/SystemErrorText.h"

namespace server {
namespace {

std::string Octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

// The reason OpenSSL gives for the last failure, or the asio error's: kept
// as a detail after our sentence, for whoever looks it up.
std::string Reason(const asio::error_code& error) {
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0) return error.message();
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Why a PEM file was refused, in a sentence: the system's reason when it
// cannot be read, else what it lacks.
std::string Problem(const std::filesystem::path& file, const char* lacking) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return SystemErrorText(errno) + ".";
    ::close(fd);
    return lacking;
}

}  // namespace

void RequireOwnerOnly(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw EServerError(Message<TServerText::TlsKeyUnreadable>(file.string(), SystemErrorText(errno)));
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
    SSL_CTX_set_num_tickets(native, 0);
    SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_OFF);

    const std::filesystem::path& chain = files.CertificateChain;
    context.use_certificate_chain_file(chain.string(), error);
    if (error) {
        const std::string reason = Reason(error);
        throw EServerError(Message<TServerText::TlsCertificateUnusable>(
            chain.string(), Problem(chain, "não há nele um certificado que o servidor possa usar."), reason));
    }
    RequireOwnerOnly(files.PrivateKey);
    context.use_private_key_file(files.PrivateKey.string(), asio::ssl::context::pem, error);
    if (error) {
        const std::string reason = Reason(error);
        throw EServerError(Message<TServerText::TlsKeyUnusable>(
            files.PrivateKey.string(), Problem(files.PrivateKey, "não há nele uma chave privada legível."), reason));
    }
    if (SSL_CTX_check_private_key(native) != 1)
        throw EServerError(Message<TServerText::TlsKeyMismatch>(files.PrivateKey.string(), chain.string()));
    return context;
}

}  // namespace server
