// The companies' A1 certificates: add-, list- and remove-certificate as an
// operator runs them, the keeper that the web-service clients ask, and the
// secrets they never show.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "AdminCommands.h"
#include "StartServing.h"
#include "TTestA1.h"
#include "certs/TCertificateKeeper.h"
#include "contract/EServerError.h"
#include "store/TSystemClock.h"

using namespace server;
using namespace servertest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCnpj = "11222333000181";
constexpr const char* kBranch = "11222333000262";  // the same company's second establishment

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The key's base64 body, as a line of it would show anywhere.
std::string KeyLine(const TTestA1& a1) {
    std::istringstream lines(Contents(a1.PrivateKey));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    return line;
}

class CertificateCommandsTest : public AdminCommandsTest {
protected:
    void SetUp() override {
        Init();
        Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
        Ok({"add-ie", "--company", "01", "--ie", "100", "--closing-day", "10", "--cnpj", "11.222.333/0001-81"});
    }

    TTestA1 Make(const std::string& name, TTestA1Options options = {}) { return authority.Issue(name, options); }
    TCommandResult Add(const TTestA1& a1, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"add-certificate", "--pfx", a1.Pfx.string()};
        args.insert(args.end(), more.begin(), more.end());
        return Ok(args, a1.Password + "\n");
    }
    std::filesystem::path Folder() const { return dir.Path() / "certificados"; }
    std::size_t KeptFiles() const {
        if (!std::filesystem::exists(Folder())) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(Folder()), {}));
    }

    TTempDir made{"pm-a1-"};
    TTestA1Authority authority{made.Path()};
};

// The CNPJ as issuers write it: the otherName's value in each common
// encoding, or only in the subject's "NAME:CNPJ".
TEST_F(CertificateCommandsTest, TheCnpjIsReadWhereverIssuersPutIt) {
    const struct {
        ETestA1CnpjEncoding encoding;
        std::string commonName, cnpj;
    } cases[] = {
        {ETestA1CnpjEncoding::OctetString, "EMPRESA UM", kCnpj},
        {ETestA1CnpjEncoding::PrintableString, "EMPRESA UM", kBranch},
        {ETestA1CnpjEncoding::Utf8String, "EMPRESA UM:99999999999999", kCnpj},  // the otherName wins
        {ETestA1CnpjEncoding::None, "", kBranch},
    };
    int n = 0;
    for (const auto& c : cases) {
        TTestA1Options options;
        options.Encoding = c.encoding;
        options.CommonName = c.commonName;
        options.Cnpj = c.cnpj;
        const TTestA1 a1 = Make("a1-" + std::to_string(++n), options);
        const TCommandResult added = Add(a1);
        EXPECT_NE(added.Out.find("CNPJ " + c.cnpj), std::string::npos) << added.Out;
        EXPECT_NE(added.Out.find("serve: 11222333000181 (empresa 01, IE 100)"), std::string::npos) << added.Out;
    }
    const auto rows = Table(Ok({"list-certificates"}).Out);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].at(1), "CNPJ");
    EXPECT_EQ(rows[1].at(1), kCnpj);
    EXPECT_EQ(rows[4].at(1), kBranch);
    EXPECT_EQ(rows[4].at(4), "-") << "no warning for one valid a year";
    EXPECT_EQ(rows[4].at(5), "11222333000181 (empresa 01, IE 100)");
}

TEST_F(CertificateCommandsTest, ACertificateThatCannotServeIsRefusedAndNothingKept) {
    const TTestA1 good = Make("good");
    TTestA1Options expired, stranger, nameless;
    expired.DaysLeft = -3;
    stranger.Cnpj = "12ABC34501DE35";
    nameless.Encoding = ETestA1CnpjEncoding::None;
    nameless.CommonName = "EMPRESA SEM CNPJ";
    const std::filesystem::path notPfx = made.Path() / "nota.txt";
    std::ofstream(notPfx) << "isto não é um pfx";
    const struct {
        std::vector<std::string> args;
        std::string input, error;
    } cases[] = {
        {{"--pfx", good.Pfx.string()}, "senha errada\n", "A senha informada não abre o arquivo " + good.Pfx.string()},
        {{"--pfx", good.Pfx.string()}, "", "nenhuma senha informada"},
        {{"--pfx", notPfx.string()}, "x\n", "não é um arquivo PKCS#12"},
        {{"--pfx", (made.Path() / "falta.pfx").string()}, "x\n", "Não foi possível abrir o arquivo"},
        {{"--pfx", Make("expired", expired).Pfx.string()}, good.Password + "\n", "venceu em"},
        {{"--pfx", Make("stranger", stranger).Pfx.string()},
         good.Password + "\n",
         "O certificado é do CNPJ 12ABC34501DE35, cuja raiz (os 8 primeiros caracteres) não é a de nenhum "
         "estabelecimento"},
        {{"--pfx", Make("nameless", nameless).Pfx.string()}, good.Password + "\n", "não traz um CNPJ válido"},
        {{"--pfx", good.Pfx.string(), "--cnpj", "12.ABC.345/01DE-35"},
         good.Password + "\n",
         "O CNPJ 12ABC34501DE35 não é o estabelecimento de nenhuma IE"},
        {{"--pfx", good.Pfx.string(), "--cnpj", "11222333000182"},
         good.Password + "\n",
         "dígitos verificadores errados"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"add-certificate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string error = Refused(args, c.input);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("senha errada"), std::string::npos) << "the password was shown: " << error;
    }
    EXPECT_EQ(KeptFiles(), 0u);

    Ok({"add-company", "--code", "02", "--name", "Empresa Dois"});
    Ok({"add-ie", "--company", "02", "--ie", "200", "--closing-day", "10", "--cnpj", "12ABC34501DE35"});
    EXPECT_NE(Refused({"add-certificate", "--pfx", good.Pfx.string(), "--cnpj", "12ABC34501DE35"}, good.Password + "\n")
                  .find("O certificado é do CNPJ 11222333000181, de outra empresa que o estabelecimento "
                        "12ABC34501DE35"),
              std::string::npos);
    EXPECT_EQ(KeptFiles(), 0u);
}

// The key is the service user's alone, and neither it nor the .pfx's
// password shows in an output, a log line, the store or a command line.
TEST_F(CertificateCommandsTest, TheKeyAndThePasswordStayInTheServicesFilesAlone) {
    TTestA1Options soon;
    soon.DaysLeft = 10;
    soon.Password = "senha-secreta-do-pfx-123";
    const TTestA1 a1 = Make("soon", soon);
    const TCommandResult added = Add(a1);
    EXPECT_NE(added.Out.find("atenção: o certificado vence em"), std::string::npos) << added.Out;
    const TCommandResult listed = Ok({"list-certificates"});
    EXPECT_NE(listed.Out.find(": renove-o"), std::string::npos) << listed.Out;

    struct stat folder {};
    ASSERT_EQ(::stat(Folder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    std::string kept;
    for (const auto& file : std::filesystem::directory_iterator(Folder())) {
        struct stat status {};
        ::stat(file.path().c_str(), &status);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file.path();
        kept += Contents(file.path());
    }
    EXPECT_NE(kept.find(KeyLine(a1)), std::string::npos) << "the key is kept";
    EXPECT_EQ(kept.find(a1.Password), std::string::npos) << "the .pfx's password is kept";

    TServing serving = StartServing(PM_SERVER_BIN, Db(), 10s);
    ASSERT_EQ(serving.Process->Terminate(10s), 0);
    EXPECT_NE(serving.Process->Err().find("warning o certificado"), std::string::npos) << serving.Process->Err();
    EXPECT_NE(serving.Process->Err().find("vence em"), std::string::npos) << serving.Process->Err();

    const std::string shown =
        added.Out + added.Err + listed.Out + listed.Err + serving.Process->Out() + serving.Process->Err();
    const std::string store = Contents(Db());
    for (const std::string& secret : {KeyLine(a1), a1.Password}) {
        EXPECT_EQ(shown.find(secret), std::string::npos) << "shown: " << secret;
        EXPECT_EQ(store.find(secret), std::string::npos) << "in the store: " << secret;
    }

    std::filesystem::permissions(Folder(), std::filesystem::perms::group_exec, std::filesystem::perm_options::add);
    EXPECT_NE(Refused({"list-certificates"}).find("precisa ser só do usuário do serviço"), std::string::npos);
    EXPECT_NE(Refused({"add-certificate", "--pfx", a1.Pfx.string()}, a1.Password + "\n").find("chmod 700"),
              std::string::npos);
}

TEST_F(CertificateCommandsTest, ARemovedCertificateIsGoneWithItsKey) {
    Add(Make("one"));
    const std::string id = Table(Ok({"list-certificates"}).Out).at(1).at(0);
    EXPECT_NE(Refused({"remove-certificate", "--id", "../../etc/passwd"}).find("Nenhum certificado guardado tem"),
              std::string::npos);
    EXPECT_NE(Ok({"remove-certificate", "--id", id}).Out.find("certificado " + id + " removido"), std::string::npos);
    EXPECT_EQ(KeptFiles(), 0u);
    EXPECT_EQ(Ok({"list-certificates"}).Out, "nenhum certificado guardado\n");
    EXPECT_NE(Refused({"remove-certificate", "--id", id}).find(id), std::string::npos);
}

// What the web-service clients get: a certificate of the CNPJ's company that
// is valid now, the CNPJ's own before a sibling's, the longest-lasting
// first; never an expired one.
TEST(CertificateKeeper, GivesTheBestValidCertificateOfTheCompany) {
    const TSystemClock clock("America/Sao_Paulo");
    TTempDir dir;
    TTestA1Authority authority(dir.Path());
    TCertificateKeeper keeper(dir.Path() / "kept");
    EXPECT_FALSE(keeper.ForCnpj(kCnpj, clock.Now())) << "none kept";
    const auto keep = [&](const std::string& name, const std::string& cnpj, int days) {
        TTestA1Options options;
        options.Cnpj = cnpj;
        options.DaysLeft = days;
        const TTestA1 a1 = authority.Issue(name, options);
        keeper.Keep(OpenPfx(Contents(a1.Pfx), a1.Password, name));
        return a1;
    };
    keep("sibling-long", kBranch, 700);
    keep("own-expired", kCnpj, -1);
    const TTestA1 own = keep("own-short", kCnpj, 20);
    keep("own-shorter", kCnpj, 10);
    keep("other-company", "12ABC34501DE35", 300);

    const auto credential = keeper.ForCnpj(kCnpj, clock.Now());
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->CertificatePem.substr(0, Contents(own.Certificate).size()), Contents(own.Certificate));
    EXPECT_NE(credential->CertificatePem.find(Contents(own.CaFile)), std::string::npos) << "the chain follows";
    EXPECT_EQ(credential->KeyPem.find("-----BEGIN PRIVATE KEY-----"), 0u);
    EXPECT_NE(credential->KeyPem.find(KeyLine(own)), std::string::npos);
    EXPECT_EQ(credential->Cnpj, kCnpj);
    const auto branch = keeper.ForCnpj("11222333000343", clock.Now());
    ASSERT_TRUE(branch) << "a certificate serves its company's every establishment";
    EXPECT_EQ(branch->Cnpj, kBranch) << "the longest-lasting";
    EXPECT_FALSE(keeper.ForCnpj("99999999000191", clock.Now()));
    const TDateTime later = TDateTime::FromUnixMilliseconds(clock.Now().UnixMilliseconds() + 800LL * 86'400'000);
    EXPECT_FALSE(keeper.ForCnpj(kCnpj, later)) << "an expired certificate was given";
    EXPECT_EQ(keeper.Kept().size(), 5u);
}

}  // namespace
