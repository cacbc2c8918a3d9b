#pragma once
// A stand-in for the tax authority's SOAP services, for the tests: HTTPS on
// 127.0.0.1 at a port of its own, TLS 1.2 or later, and a client
// certificate demanded and checked against the test's CA, as the authority
// does. Each service is a path with a handler the test gives; the handler
// sees the request and says how to answer: an envelope with a status, a
// reply cut in the middle, or nothing at all (the connection is held open
// until the stand-in stops). Requests for a path without a handler get 404.
//
// One thread runs the server's loop; handlers run on it, one request at a
// time. Destroying the stand-in stops the loop and closes every connection,
// the held ones too.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct TStandInRequest {
    std::string Path;
    std::string ContentType;
    std::string Body;
    std::string ClientCertificatePem;  // the certificate the client presented
};

struct TStandInReply {
    enum class TKind { Whole, CutShort, NeverAnswer };
    TKind Kind = TKind::Whole;
    int Status = 200;
    std::string Body;
};

struct TStandInTls {
    std::filesystem::path Certificate;  // the server's, PEM
    std::filesystem::path PrivateKey;
    std::filesystem::path ClientCa;  // the authority the client certificates must come from
};

class TSoapStandIn {
public:
    using THandler = std::function<TStandInReply(const TStandInRequest&)>;

    explicit TSoapStandIn(const TStandInTls& tls);
    ~TSoapStandIn();
    TSoapStandIn(const TSoapStandIn&) = delete;
    TSoapStandIn& operator=(const TSoapStandIn&) = delete;

    // Before the first request.
    void Serve(const std::string& path, THandler handler);

    // "https://127.0.0.1:<port><path>".
    std::string Url(const std::string& path) const;

    // Connections whose TLS handshake failed (no client certificate, or one
    // the CA did not sign).
    int RefusedHandshakes() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
