// TLS on the wire: the client trusts the server by a pinned fingerprint or
// a CA file and says in Portuguese what failed when it does not; the server
// refuses a private key others may read, takes only sound suites and warns
// of a certificate near its end; plain TCP on one side only never
// gets a call through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "TTempDir.h"
#include "TTestCertificate.h"
#include "WireFakes.h"
#include "contract/EServerError.h"
#include "net/ETrustError.h"
#include "rpc/TServerTls.h"

namespace {

// TestConfig allows plain TCP, so it is switched off here and the certificate with its key put in
// its place.
server::TRpcServerConfig TlsConfig(const TTestCertificate& certificate) {
    server::TRpcServerConfig config = TestConfig();
    config.PlainTcp = false;
    config.Tls = {certificate.Certificate, certificate.PrivateKey};
    return config;
}

// ConnectionTo sets plain trust; it is replaced here, before anything opens the connection.
std::unique_ptr<TSocketConnection> ConnectionTrusting(std::uint16_t port, TServerTrust trust) {
    auto connection = ConnectionTo(port);
    connection->SetServerTrust(std::move(trust));
    return connection;
}

// The failure of opening a connection, its text and whether it is about the certificate.
struct TOpenFailure {
    std::string Text;
    bool Untrusted = false;
};
// Turns the two expected exceptions into a value the tests can examine; nullopt means the
// connection opened. Any other exception passes through and fails the test.
std::optional<TOpenFailure> FailureOpening(TSocketConnection& connection) {
    try {
        connection.Open();
    } catch (const ETrustError& e) {
        return TOpenFailure{e.Message(), true};
    } catch (const ESocketError& e) {
        return TOpenFailure{e.Message(), false};
    }
    return std::nullopt;
}

// What starting a server with config raised; empty when it started.
std::string StartError(const server::TRpcServerConfig& config) {
    try {
        // On success the server lives only to the end of the try block, where its destructor stops
        // it and joins its thread before the empty string is returned.
        TServerThread server(config);
    } catch (const server::EServerError& e) {
        return e.what();
    }
    return {};
}

// A loopback peer that accepts every connection, writes greeting (maybe
// nothing) and closes it: a load balancer with no server behind it, or a
// service that does not speak TLS.
class TClosingPeer {
public:
    explicit TClosingPeer(std::string greeting = "") : greeting_(std::move(greeting)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int peer = ::accept(fd_, nullptr, nullptr);
                if (peer < 0 || stopping_) {
                    if (peer >= 0) ::close(peer);
                    return;
                }
                if (!greeting_.empty()) (void)!::write(peer, greeting_.data(), greeting_.size());
                ::close(peer);
            }
        });
    }
    ~TClosingPeer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t Port() const { return port_; }

private:
    std::string greeting_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class TlsTest : public testing::Test {
protected:
    // Declared first because the certificates below are written into its path, and members are
    // initialised in the order of declaration. It is also destroyed last.
    TTempDir dir{"pm-tls-"};
    TTestCertificate selfSigned = MakeSelfSignedCertificate(dir.Path());
    TTestAuthority signed_ = MakeCertificateSignedByAuthority(dir.Path());
};

}  // namespace

TEST_F(TlsTest, APinnedCertificateLetsTheOperatorIn) {
    TServerThread server(TlsConfig(selfSigned));
    auto connection = ConnectionTrusting(server.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    // No Open comes before this: the call itself has to bring the connection up. "ana" is the
    // default login of ConnectionTo.
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_TRUE(connection->VerifyLogin());
    // A reply bigger than a TLS record, in many pieces, comes whole.
    EXPECT_EQ(connection->AppServer().Call("pieces", {Variant(std::int64_t{300})}).AsDataPacket().Bytes(),
              PiecesPacket(300).Bytes());
}

TEST_F(TlsTest, AnotherCertificateThanThePinnedOneIsRefusedNamingBoth) {
    // The server shows the certificate signed by the authority while the client pins the
    // self-signed one, so the expected and the received fingerprints differ and the message must
    // name each in its place.
    TServerThread server(TlsConfig(signed_.Server));
    auto connection = ConnectionTrusting(server.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    const auto failure = FailureOpening(*connection);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->Untrusted);
    EXPECT_TRUE(Contains(failure->Text, "127.0.0.1:" + std::to_string(server.Port()) + " não é o esperado"))
        << failure->Text;
    EXPECT_TRUE(Contains(failure->Text, "esperada é " + selfSigned.Sha256)) << failure->Text;
    EXPECT_TRUE(Contains(failure->Text, "a recebida é " + signed_.Server.Sha256)) << failure->Text;
    EXPECT_FALSE(connection->Connected());
}

TEST_F(TlsTest, SeveralPinsTakeTheCertificateOfAnyOfThemAndNoOther) {
    // Each of two servers with its own certificate, both pinned on the desktop.
    const TTestCertificate other = MakeSelfSignedCertificate(dir.Path(), "other");
    TServerThread first(TlsConfig(selfSigned)), second(TlsConfig(other));
    TServerTrust both;
    both.PinnedSha256 = {selfSigned.Sha256, other.Sha256};
    for (const std::uint16_t port : {first.Port(), second.Port()})
        EXPECT_EQ(ConnectionTrusting(port, both)->AppServer().Call("whoami", {}), Variant("ana")) << port;

    TServerThread third(TlsConfig(signed_.Server));
    auto connection = ConnectionTrusting(third.Port(), both);
    const auto failure = FailureOpening(*connection);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->Untrusted);
    EXPECT_TRUE(Contains(failure->Text, "esperada é " + selfSigned.Sha256 + " ou " + other.Sha256 + ", a recebida é " +
                                            signed_.Server.Sha256))
        << failure->Text;
}

TEST_F(TlsTest, ACaFileVerifiesTheCertificatesItSigned) {
    const TTestAuthority other = MakeCertificateSignedByAuthority(dir.Path(), "other");
    const struct {
        const char* Name;
        const TTestCertificate& Served;
        std::string CaFile;
        std::optional<std::string> Refusal;  // nullopt: accepted
    } cases[] = {
        {"signed by the authority", signed_.Server, signed_.CaFile.string(), std::nullopt},
        {"signed by another", other.Server, signed_.CaFile.string(), "o emissor do certificado não é conhecido"},
        {"signing itself", selfSigned, signed_.CaFile.string(), "o certificado é autoassinado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TServerThread server(TlsConfig(c.Served));
        auto connection = ConnectionTrusting(server.Port(), {false, c.CaFile, {}});
        const auto failure = FailureOpening(*connection);
        if (!c.Refusal) {
            EXPECT_FALSE(failure.has_value()) << failure->Text;
            EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->Untrusted);
        EXPECT_TRUE(Contains(failure->Text, "foi recusado: " + *c.Refusal)) << failure->Text;
        EXPECT_TRUE(Contains(failure->Text, c.CaFile)) << failure->Text;
    }
    auto unreadable = ConnectionTrusting(1, {false, (dir.Path() / "none.pem").string(), {}});
    TServerThread server(TlsConfig(signed_.Server));
    unreadable->SetPort(server.Port());
    const auto failure = FailureOpening(*unreadable);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(Contains(failure->Text, "Não foi possível ler o arquivo de autoridades certificadoras"))
        << failure->Text;
    EXPECT_TRUE(Contains(failure->Text, ": o arquivo não existe")) << failure->Text;

    const auto notPem = dir.Path() / "not.pem";
    std::ofstream(notPem) << "not a certificate\n";
    auto garbled = ConnectionTrusting(server.Port(), {false, notPem.string(), {}});
    const auto garbledFailure = FailureOpening(*garbled);
    ASSERT_TRUE(garbledFailure.has_value());
    EXPECT_TRUE(Contains(garbledFailure->Text, ": o arquivo não traz certificados no formato PEM (motivo do OpenSSL: "))
        << garbledFailure->Text;
}

TEST_F(TlsTest, TheServerRefusesAPrivateKeyOthersMayRead) {
    const struct {
        mode_t Mode;
        const char* Shown;  // nullptr: taken
    } cases[] = {{0640, "0640"}, {0604, "0604"}, {0660, "0660"}, {0600, nullptr}, {0400, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        ASSERT_EQ(::chmod(selfSigned.PrivateKey.c_str(), c.Mode), 0);
        const std::string error = StartError(TlsConfig(selfSigned));
        if (c.Shown)
            EXPECT_TRUE(Contains(error, "O arquivo de chave privada " + selfSigned.PrivateKey.string() +
                                            " está aberto ao grupo ou a outros usuários (modo " + c.Shown + ")"))
                << error;
        else
            EXPECT_EQ(error, "");
    }
}

TEST_F(TlsTest, PlainTcpOnOneSideOnlyGetsNoCallThrough) {
    {
        TServerThread tlsServer(TlsConfig(selfSigned));
        auto plainClient = ConnectionTo(tlsServer.Port());
        const auto failure = FailureOpening(*plainClient);
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(failure->Untrusted);
        EXPECT_TRUE(Contains(failure->Text, "encerrou a conexão: Este servidor de aplicação só aceita conexões TLS"))
            << failure->Text;
    }
    TServerThread plainServer;
    auto tlsClient = ConnectionTrusting(plainServer.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    const auto failure = FailureOpening(*tlsClient);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(Contains(failure->Text, "A conexão segura (TLS) com o servidor de aplicação em 127.0.0.1:"))
        << failure->Text;

    server::TRpcServerConfig neither = TestConfig();
    neither.PlainTcp = false;
    EXPECT_TRUE(Contains(StartError(neither), "o TCP simples precisa ser pedido explicitamente"));
}

// Every failure of the secure connection is said in Portuguese; OpenSSL's
// own reason only as a detail of an uncommon one.
TEST_F(TlsTest, APeerThatClosesAtOnceSaysNoServerAnsweredAndANonTlsOneIsNamed) {
    const std::string noAnswer = "encerrou a conexão sem responder: nenhum servidor respondeu ali";
    TClosingPeer balancer;
    for (const bool tls : {true, false}) {
        SCOPED_TRACE(tls);
        auto connection = tls ? ConnectionTrusting(balancer.Port(), TServerTrust::Pinned(selfSigned.Sha256))
                              : ConnectionTo(balancer.Port());
        const auto failure = FailureOpening(*connection);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(Contains(failure->Text, "O servidor de aplicação em 127.0.0.1:" + std::to_string(balancer.Port()) +
                                                " " + noAnswer))
            << failure->Text;
        EXPECT_FALSE(Contains(failure->Text, "truncated")) << failure->Text;
    }

    TClosingPeer notTls("HTTP/1.0 400 Bad Request\r\n\r\n");
    auto connection = ConnectionTrusting(notTls.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    const auto failure = FailureOpening(*connection);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(Contains(failure->Text,
                         "falhou: o servidor não respondeu em TLS (a porta pode ser de conexões sem TLS)"))
        << failure->Text;
    EXPECT_FALSE(Contains(failure->Text, "SSL routines")) << failure->Text;
}

namespace {

// Whether a bare OpenSSL client offering only these TLS 1.2 suites
// completes a handshake with the server.
bool Tls12HandshakeWith(std::uint16_t port, const char* suites) {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION);
    if (SSL_CTX_set_cipher_list(context.get(), suites) != 1)
        throw std::runtime_error("OpenSSL lacks " + std::string(suites));
    const std::unique_ptr<BIO, decltype(&BIO_free_all)> bio(BIO_new_ssl_connect(context.get()), &BIO_free_all);
    BIO_set_conn_hostname(bio.get(), ("127.0.0.1:" + std::to_string(port)).c_str());
    return BIO_do_handshake(bio.get()) == 1;
}

}  // namespace

TEST_F(TlsTest, TakesOnlyAeadSuitesWithForwardSecrecyOverTls12) {
    TServerThread server(TlsConfig(selfSigned));
    const struct {
        const char* Suites;
        bool Taken;
    } cases[] = {
        {"ECDHE-ECDSA-AES128-GCM-SHA256", true}, {"ECDHE-ECDSA-AES256-GCM-SHA384", true},
        {"ECDHE-ECDSA-CHACHA20-POLY1305", true}, {"ECDHE-ECDSA-AES128-SHA", false},  // CBC with a SHA-1 MAC
        {"ECDHE-ECDSA-AES256-SHA", false},                                           // CBC with a SHA-1 MAC
        {"ECDHE-ECDSA-AES128-SHA256", false},                                        // CBC
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suites);
        EXPECT_EQ(Tls12HandshakeWith(server.Port(), c.Suites), c.Taken);
    }
}

TEST(CertificateEndWarning, WarnsWithinThirtyDaysAndOnceEnded) {
    using namespace std::chrono;
    const system_clock::time_point now = sys_days(2027y / 1 / 4) + 12h;
    const struct {
        system_clock::duration Left;
        const char* Warning;  // nullptr: none
    } cases[] = {
        {hours(24 * 31), nullptr},
        {hours(24 * 30),
         "TLS certificate /etc/pendencias/server.pem expires on 2027-02-03 12:00 UTC, in 30 day(s): "
         "install a new one before then (docs/server.md, TLS)"},
        {hours(36),
         "TLS certificate /etc/pendencias/server.pem expires on 2027-01-06 00:00 UTC, in 1 day(s): install "
         "a new one before then (docs/server.md, TLS)"},
        {hours(-24),
         "TLS certificate /etc/pendencias/server.pem expired on 2027-01-03 12:00 UTC: desktops that "
         "check it refuse this server; install a new one (docs/server.md, TLS)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(duration_cast<hours>(c.Left).count());
        const auto warning = server::CertificateEndWarning("/etc/pendencias/server.pem", now + c.Left, now);
        EXPECT_EQ(warning.value_or("none"), c.Warning ? c.Warning : "none");
    }
}

TEST_F(TlsTest, AServerWhoseCertificateEndsSoonSaysSoWhenItStarts) {
    const TTestCertificate ending = MakeSelfSignedCertificate(dir.Path(), "ending", std::chrono::hours(24 * 10));
    testing::internal::CaptureStderr();
    { TServerThread server(TlsConfig(ending)); }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Contains(log, "warning rpc TLS certificate " + ending.Certificate.string() + " expires on ")) << log;
    EXPECT_TRUE(Contains(log, ", in 9 day(s)") || Contains(log, ", in 10 day(s)")) << log;
}

// A ClientHello begun and never finished holds its connection for the short
// limit of a half-done TLS handshake, not for the whole handshake's.
TEST_F(TlsTest, AHalfDoneTlsHandshakeIsClosedAtItsOwnShortLimit) {
    server::TRpcServerConfig config = TlsConfig(selfSigned);
    config.HandshakeTimeout = std::chrono::minutes(1);
    config.TlsHandshakeTimeout = std::chrono::milliseconds(200);
    TServerThread server(config);
    TRawClient hello(server.Port());
    hello.Send(std::string_view("\x16\x03\x01\x00\xc8\x01\x00\x00\xc4\x03\x03", 11));  // 11 of its 205 bytes
    EXPECT_TRUE(hello.ClosedWithin(std::chrono::seconds(10)));

    auto connection = ConnectionTrusting(server.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    EXPECT_FALSE(FailureOpening(*connection).has_value());
}

namespace {

// The first flight of a TLS client, as a bare OpenSSL client writes it.
std::string ClientHello() {
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    const std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(context.get()), &SSL_free);
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl.get(), BIO_new(BIO_s_mem()), out);
    SSL_set_connect_state(ssl.get());
    SSL_do_handshake(ssl.get());
    std::string hello(static_cast<std::size_t>(BIO_ctrl_pending(out)), '\0');
    BIO_read(out, hello.data(), static_cast<int>(hello.size()));
    return hello;
}

}  // namespace

// Connections closed to make room while their handshakes' steps run on the
// handshake threads: each step's result finds its connection gone, and a
// genuine client still gets in.
TEST_F(TlsTest, ConnectionsClosedInTheMiddleOfTheirHandshakesLeaveTheOthersWhole) {
    server::TRpcServerConfig config = TlsConfig(selfSigned);
    config.PendingCaps = {4, 4};
    TServerThread server(config);
    const std::string hello = ClientHello();
    std::vector<std::unique_ptr<TRawClient>> flood;
    for (int i = 0; i < 64; ++i) {
        flood.push_back(std::make_unique<TRawClient>(server.Port()));
        flood.back()->Send(hello);
    }
    auto connection = ConnectionTrusting(server.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    const auto failure = FailureOpening(*connection);
    EXPECT_FALSE(failure.has_value()) << failure->Text;
}
