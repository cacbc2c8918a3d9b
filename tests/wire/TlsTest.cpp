// TLS on the wire: the client trusts the server by a pinned fingerprint or
// a CA file and says in Portuguese what failed when it does not; the server
// refuses a private key others may read; plain TCP on one side only never
// gets a call through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TTempDir.h"
#include "TTestCertificate.h"
#include "WireFakes.h"
#include "contract/EServerError.h"
#include "net/ETrustError.h"

namespace {

server::TRpcServerConfig TlsConfig(const TTestCertificate& certificate) {
    server::TRpcServerConfig config = TestConfig();
    config.PlainTcp = false;
    config.Tls = {certificate.Certificate, certificate.PrivateKey};
    return config;
}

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
        TServerThread server(config);
    } catch (const server::EServerError& e) {
        return e.what();
    }
    return {};
}

class TlsTest : public testing::Test {
protected:
    TTempDir dir{"pm-tls-"};
    TTestCertificate selfSigned = MakeSelfSignedCertificate(dir.Path());
    TTestAuthority signed_ = MakeCertificateSignedByAuthority(dir.Path());
};

}  // namespace

TEST_F(TlsTest, APinnedCertificateLetsTheOperatorIn) {
    TServerThread server(TlsConfig(selfSigned));
    auto connection = ConnectionTrusting(server.Port(), TServerTrust::Pinned(selfSigned.Sha256));
    EXPECT_EQ(connection->AppServer().Call("whoami", {}), Variant("ana"));
    EXPECT_TRUE(connection->VerifyLogin());
    // A reply bigger than a TLS record, in many pieces, comes whole.
    EXPECT_EQ(connection->AppServer().Call("pieces", {Variant(std::int64_t{300})}).AsDataPacket().Bytes(),
              PiecesPacket(300).Bytes());
}

TEST_F(TlsTest, AnotherCertificateThanThePinnedOneIsRefusedNamingBoth) {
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
