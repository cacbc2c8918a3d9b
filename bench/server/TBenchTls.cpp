/*
 * Makes the certificate, then a client context that speaks TLS 1.2 or newer and verifies no peer;
 * either step failing throws from the constructor.
 */
#include "TBenchTls.h"

#include <stdexcept>

namespace bench {

TBenchTls::TBenchTls(const std::filesystem::path& folder)
    : certificate_(MakeSelfSignedCertificate(folder)), context_(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free) {
    if (!context_) throw std::runtime_error("cannot make the benchmark's TLS client context");
    SSL_CTX_set_min_proto_version(context_.get(), TLS1_2_VERSION);
    SSL_CTX_set_verify(context_.get(), SSL_VERIFY_NONE, nullptr);
}

}  // namespace bench
