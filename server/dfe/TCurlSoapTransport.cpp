/*
 * Sends one SOAP envelope per call over HTTPS and hands back the reply's text, or throws an
 * EDfeError whose kind says where the exchange failed. Post lends a fresh easy handle the
 * envelope, the headers, the credential's PEM text and a TReply that Receive fills, then runs the
 * transfer. The outcome is sorted in a fixed order: timeout, TLS, oversized reply, other transport
 * errors, and last the HTTP status.
 */
#include "TCurlSoapTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "DfeMessages.h"
#include "EDfeError.h"

namespace server {
namespace {

// No answer of the authority comes near it (50 documents of a few kB).
constexpr std::size_t kMaxReplyBytes = 64u << 20;

// libcurl's global state has to be set up before handles are used, and that set-up is not
// thread-safe in every libcurl build. The once flag lets transports be constructed from several
// threads with a single initialisation.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What Receive gathers during one transfer. TooBig tells a reply stopped at the limit from other
// write errors, since libcurl reports both as CURLE_WRITE_ERROR.
struct TReply {
    std::string Body;
    bool TooBig = false;
};

// libcurl calls this for each piece of the body. Returning fewer bytes than offered aborts the
// transfer with CURLE_WRITE_ERROR, so the 0 stops it before the piece that would pass the limit is
// stored; a body of exactly 64 MiB is still accepted.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* reply = static_cast<TReply*>(user);
    if (reply->Body.size() + size * count > kMaxReplyBytes) {
        reply->TooBig = true;
        return 0;
    }
    reply->Body.append(data, size * count);
    return size * count;
}

// Whole seconds and one decimal, cut rather than rounded, with a decimal comma: 60000 ms gives "60
// s", 1500 ms "1,5 s" and 1050 ms "1,0 s".
std::string Seconds(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    return std::to_string(ms / 1000) + (ms % 1000 ? "," + std::to_string(ms % 1000 / 100) : "") + " s";
}

bool IsTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CLIENTCERT: return true;
        default: return false;
    }
}

// The blob only points at pem: with CURL_BLOB_NOCOPY libcurl reads the caller's bytes, so the
// string must outlive the transfer.
curl_blob BlobOf(const std::string& pem) {
    return curl_blob{const_cast<char*>(pem.data()), pem.size(), CURL_BLOB_NOCOPY};
}

}  // namespace

TCurlSoapTransport::TCurlSoapTransport(TTransportSettings settings) : settings_(std::move(settings)) {
    InitialiseCurlOnce();
}

std::string TCurlSoapTransport::Post(const TSoapOperation& operation, const std::string& url,
                                     const std::string& envelope, const TClientCredential& credential) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        throw EDfeError(EDfeFailure::Network,
                        Message<TDfeText::Connect>(operation.Service, url, "libcurl sem memória"));
    CURL* handle = easy.get();
    const std::string contentType =
        "Content-Type: application/soap+xml; charset=utf-8; action=\"" + operation.Action() + "\"";
    // The empty "Expect:" stops libcurl from adding "Expect: 100-continue", which would make a
    // larger post wait for the server's go-ahead before its body is sent.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, contentType.c_str()), "Expect:"), curl_slist_free_all);
    TReply reply;
    char error[CURL_ERROR_SIZE] = {};
    curl_blob certificate = BlobOf(credential.CertificatePem);
    curl_blob key = BlobOf(credential.KeyPem);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
    // Timeouts must not rely on signals, which act on the whole process and not on one thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The asterisk matches every host, so proxy variables in the process's environment are
    // ignored.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy POSTFIELDS either: envelope has to stay alive until the transfer ends.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.ConnectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.TotalTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.CaBundle.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, settings_.CaBundle.c_str());
    curl_easy_setopt(handle, CURLOPT_SSLCERTTYPE, "PEM");
    curl_easy_setopt(handle, CURLOPT_SSLCERT_BLOB, &certificate);
    curl_easy_setopt(handle, CURLOPT_SSLKEYTYPE, "PEM");
    curl_easy_setopt(handle, CURLOPT_SSLKEY_BLOB, &key);

    const CURLcode code = curl_easy_perform(handle);
    // libcurl does not fill the error buffer for every failure; the code's general text then
    // stands in.
    const std::string reason = error[0] != '\0' ? error : curl_easy_strerror(code);
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw EDfeError(EDfeFailure::Timeout,
                        Message<TDfeText::Timeout>(operation.Service, url, Seconds(settings_.TotalTimeout)));
    // Under TLS 1.3 the server refuses a client certificate after the
    // handshake: its alert comes with the first read.
    const bool alert =
        (code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR) && reason.find(" alert ") != std::string::npos;
    if (IsTlsFailure(code) || alert)
        throw EDfeError(EDfeFailure::Tls, Message<TDfeText::Tls>(operation.Service, url, reason));
    if (code == CURLE_WRITE_ERROR && reply.TooBig)
        throw EDfeError(EDfeFailure::MalformedReply,
                        Message<TDfeText::NotXml>(operation.Service, "a resposta passa de 64 MB"));
    if (code != CURLE_OK)
        throw EDfeError(EDfeFailure::Network, Message<TDfeText::Connect>(operation.Service, url, reason));
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // SOAP 1.2 sends its faults with 400 or 500: the fault's reason says
        // more than the status.
        if (!reply.Body.empty()) {
            // UnwrapReply is called only for what it throws. A SoapFault goes on to the caller; a
            // body that is no envelope, or an envelope without a fault, ends in the HttpStatus
            // error below.
            try {
                UnwrapReply(operation, reply.Body);
            } catch (const EDfeError& e) {
                if (e.Kind() == EDfeFailure::SoapFault) throw;
            }
        }
        throw EDfeError(EDfeFailure::HttpStatus,
                        Message<TDfeText::HttpStatus>(operation.Service, url, std::to_string(status)));
    }
    // Body is a member of a local, not a local itself, so without the move the whole reply would
    // be copied.
    return std::move(reply.Body);
}

}  // namespace server
