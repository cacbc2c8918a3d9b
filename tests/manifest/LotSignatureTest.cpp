// The signatures of a lot: verified in the process and by the xmlsec1
// command, a tampered event refused, the certificate's CNPJ held against the
// author's, and credentials that cannot sign refused without showing the key.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "LotVerification.h"
#include "ManifestKit.h"
#include "TChildProcess.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

const std::string kJustification = "Mercadoria nunca chegou ao estabelecimento";

std::vector<TManifestRequest> FourKinds() {
    return {{TestKey(1), EManifestKind::Confirmation, ""},
            {TestKey(2), EManifestKind::Awareness, ""},
            {TestKey(3), EManifestKind::Unknown, ""},
            {TestKey(4), EManifestKind::NotPerformed, kJustification}};
}

// text with the last from made to: in the lots below, the last event's.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.rfind(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TTestA1Options A1Options(const std::string& cnpj, ETestA1CnpjEncoding encoding = ETestA1CnpjEncoding::OctetString,
                         const std::string& commonName = "") {
    TTestA1Options options;
    options.Cnpj = cnpj;
    options.Encoding = encoding;
    options.CommonName = commonName;
    return options;
}

std::vector<std::string> Problems(const std::string& lot) {
    std::vector<std::string> problems;
    for (const TEventSignatureCheck& check : VerifyLotSignatures(lot)) problems.push_back(check.Problem);
    return problems;
}

TEST(LotSignature, EverySignatureOfALotHolds) {
    const auto checks = VerifyLotSignatures(SignedLot(LotOf(FourKinds())));
    ASSERT_EQ(checks.size(), 4u);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].AccessKey, TestKey(static_cast<int>(i) + 1));
        EXPECT_TRUE(checks[i].Holds()) << checks[i].Problem;
    }
}

TEST(LotSignature, OneSignerSignsOnSeveralThreadsAtOnce) {
    std::vector<std::string> lots(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < lots.size(); ++t)
        threads.emplace_back([&, t] {
            std::vector<TManifestRequest> events;
            for (int i = 0; i < 5; ++i)
                events.push_back({TestKey(static_cast<int>(t) * 10 + i), EManifestKind::Unknown, ""});
            lots[t] = SignedLot(LotOf(events));
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& lot : lots)
        for (const std::string& problem : Problems(lot)) EXPECT_EQ(problem, "");
}

TEST(LotSignature, ATamperedEventFailsAloneNamingItsNote) {
    const std::string lot = SignedLot(LotOf(FourKinds()));
    const std::string contentChanged = "o conteúdo não é o que foi assinado";
    struct TCase {
        const char* Name;
        std::string Lot;
        std::string Problem;  // of the fourth event; the others hold
    };
    const std::string id4 = "ID210240" + TestKey(4) + "01";
    const std::string id3 = "ID210220" + TestKey(3) + "01";
    const TCase cases[] = {
        {"justification", Replaced(lot, "nunca chegou", "chegou"), contentChanged},
        {"time", Replaced(lot, kJustification + "</xJust>", kJustification + "!</xJust>"), contentChanged},
        {"reference elsewhere", Replaced(lot, "URI=\"#" + id4 + "\"", "URI=\"#" + id3 + "\""),
         "A assinatura do evento da nota " + TestKey(4) + " aponta para '#" + id3 + "', não para o próprio evento ('#" +
             id4 + "')."},
        {"an Id twice", Replaced(lot, "Id=\"" + id4 + "\"", "Id=\"" + id3 + "\""),
         "O Id '" + id3 + "' do evento da nota " + TestKey(4) + " já é o de outro evento do lote"},
        {"another digest", Replaced(lot, "xmldsig#sha1\"/>\n<DigestValue>", "xmldsig#sha256\"/>\n<DigestValue>"),
         "assinatura ilegível"},
        {"unsigned",
         Replaced(lot, lot.substr(lot.rfind("<Signature "), lot.rfind("</Signature>") + 12 - lot.rfind("<Signature ")),
                  ""),
         "O evento da nota " + TestKey(4) + " não está assinado."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto problems = Problems(c.Lot);
        ASSERT_EQ(problems.size(), 4u);
        EXPECT_EQ(problems[0] + problems[1] + problems[2], "");
        EXPECT_NE(problems[3].find(c.Problem), std::string::npos) << problems[3];
        EXPECT_NE(problems[3].find(TestKey(4)), std::string::npos) << problems[3];
    }
}

TEST(LotSignature, TheSignersCnpjBaseMustBeTheAuthors) {
    struct TCase {
        const char* Name;
        TTestA1Options Options;
        std::string Problem;  // empty: holds
    };
    const TCase cases[] = {
        {"another branch", A1Options("11222333000262"), ""},
        {"printable string", A1Options("11222333000181", ETestA1CnpjEncoding::PrintableString), ""},
        {"common name only", A1Options("11222333000181", ETestA1CnpjEncoding::None), ""},
        {"another company", A1Options("99888777000166"),
         "tem como autor o CNPJ 11222333000181, mas foi assinado "
         "pelo certificado do CNPJ 99888777000166"},
        {"no cnpj", A1Options("11222333000181", ETestA1CnpjEncoding::None, "EMPRESA SEM CNPJ"), "não traz CNPJ"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTestA1 a1 = Kit().Authority.Issue(c.Name, c.Options);
        const TEventSigner signer(CredentialOf(a1));
        const auto problems =
            Problems(BuildManifestLot(LotOf({{TestKey(1), EManifestKind::Awareness, ""}}), signer, Kit().Schemas));
        ASSERT_EQ(problems.size(), 1u);
        if (c.Problem.empty())
            EXPECT_EQ(problems[0], "");
        else
            EXPECT_NE(problems[0].find(c.Problem), std::string::npos) << problems[0];
    }
}

TEST(LotSignature, CredentialsThatCannotSignAreRefusedWithoutTheKey) {
    const TTestA1 other = Kit().Authority.Issue("outra", A1Options("11222333000262"));
    TClientCredential mismatched = Kit().Credential;
    mismatched.KeyPem = CredentialOf(other).KeyPem;
    TClientCredential garbledKey = Kit().Credential;
    garbledKey.KeyPem = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    TClientCredential garbledCertificate = Kit().Credential;
    garbledCertificate.CertificatePem = "não é um certificado";
    struct TCase {
        const char* Name;
        const TClientCredential& Credential;
        const char* Failure;
    };
    const TCase cases[] = {
        {"key of another certificate", mismatched, "A chave privada cadastrada não é a do certificado"},
        {"garbled key", garbledKey, "A chave privada do certificado"},
        {"garbled certificate", garbledCertificate, "não pôde ser lido"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string failure = FailureOf([&] { TEventSigner signer(c.Credential); });
        EXPECT_NE(failure.find(c.Failure), std::string::npos) << failure;
        EXPECT_NE(failure.find(Kit().Credential.Subject), std::string::npos) << failure;
        EXPECT_EQ(failure.find("PRIVATE KEY"), std::string::npos) << failure;
    }
}

// The signatures hold for a verifier that is not ours: the xmlsec1 command,
// with the test authority as its only trusted certificate and the infEvento
// Id declared an ID. It verifies one signature a run, chosen by position.
TEST(LotSignature, TheXmlsec1CommandVerifiesEachEvent) {
    if (std::string(PM_XMLSEC1).empty()) GTEST_SKIP() << "the xmlsec1 command is not installed (Debian: xmlsec1)";
    const std::string lot = SignedLot(LotOf(FourKinds()));
    // xmlsec1's complaint; empty when it verified the signature.
    const auto complaint = [](const std::string& bytes, int position) -> std::string {
        const std::filesystem::path file = Kit().Dir.Path() / "lote-xmlsec1.xml";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        TChildProcess xmlsec1(PM_XMLSEC1,
                              {"--verify", "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infEvento",
                               "--trusted-pem", Kit().A1.CaFile.string(), "--node-xpath",
                               "(//*[local-name()='Signature'])[" + std::to_string(position) + "]", file.string()},
                              {}, {{"OPENSSL_CONF", "/dev/null"}});
        const std::optional<int> exit = xmlsec1.Wait(60s);
        if (exit == 0 && xmlsec1.Err().starts_with("OK\n")) return {};
        return "exit " + (exit ? std::to_string(*exit) : std::string("none")) + ": " + xmlsec1.Err();
    };
    for (int position = 1; position <= 4; ++position) EXPECT_EQ(complaint(lot, position), "") << position;
    const std::string tampered = Replaced(lot, "nunca chegou", "chegou");
    EXPECT_EQ(complaint(tampered, 1), "");
    EXPECT_NE(complaint(tampered, 4).find("data and digest do not match"), std::string::npos);
}

}  // namespace
