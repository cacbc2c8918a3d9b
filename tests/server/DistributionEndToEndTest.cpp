// The fetch from the DF-e distribution as an operator runs it: the real
// pendencias-server (add-company, add-ie, add-certificate, fetch-notes) on
// the real store, on each engine, against the authority's stand-in on
// 127.0.0.1 with a test A1 certificate. What a crash, a second server and
// the authority's events do to the notes, the secrets no one sees, and
// serve's schedule finding a certificate kept while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "DfeTestDocuments.h"
#include "ServerArguments.h"
#include "ServerFixture.h"
#include "StartServing.h"
#include "TChildProcess.h"
#include "TDistributionStandIn.h"
#include "TTestA1.h"
#include "TTestCertificate.h"
#include "app/ScheduledFetch.h"
#include "store/TSystemClock.h"

using namespace server;
using namespace servertest;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kCnpj = "11444777000161";
constexpr std::size_t kPerAnswer = 50;

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct TCommandResult {
    int Exit = -1;
    std::string Out, Err;
};

// The value of one "label: value" line of show-note.
std::string FieldOf(const std::string& shown, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(shown, match, std::regex("\n" + label + ": *([^\n]*)"))) return "";
    return match[1];
}

std::vector<std::uint64_t> AskedNsus(const TDistributionStandIn& distribution) {
    std::vector<std::uint64_t> nsus;
    for (const TDistributionAsk& ask : distribution.Asks()) nsus.push_back(ask.AfterNsu.value_or(~0ull));
    return nsus;
}

// Notes 1 to count as summaries, NSU n for note n, in answers of kPerAnswer
// whose maxNSU is count.
std::vector<std::string> SummaryAnswers(int count) {
    std::vector<std::string> answers;
    std::vector<TDocZip> documents;
    for (int n = 1; n <= count; ++n) {
        documents.push_back(DocZipOf(n, "resNFe_v1.01.xsd", ResNFeXml({TestAccessKey(n)})));
        if (documents.size() == kPerAnswer || n == count) {
            answers.push_back(DistributionAnswer(138, "Documento localizado", n, count, documents));
            documents.clear();
        }
    }
    return answers;
}

class DistributionEndToEndTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (IsSkipped()) return;
        store.reset();  // the commands alone write
        Ok({"add-company", "--code", "01", "--name", "Empresa Um"});
        Ok({"add-ie", "--company", "01", "--ie", "100", "--closing-day", "10", "--cnpj", kCnpj});
        Ok({"add-certificate", "--pfx", company.Pfx.string(), "--certificates", Folder().string()},
           company.Password + "\n");
    }

    std::filesystem::path Folder() const { return dir.Path() / "certificados"; }

    TCommandResult Ok(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin() + 1, {"--db", Db()});
        TChildProcess command(PM_SERVER_BIN, ServerArguments(args), input);
        const auto code = command.Wait(60s);
        EXPECT_EQ(code, 0) << args.at(0) << ": " << command.Err();
        shown += command.Out() + command.Err();
        return {code.value_or(-1), command.Out(), command.Err()};
    }

    // The options of fetch-notes and serve that point them at the stand-in
    // and at the certificates in folder.
    std::vector<std::string> FetchOptions(const std::filesystem::path& folder) const {
        return {"--certificates",
                folder.string(),
                "--dfe-environment",
                "2",
                "--dfe-uf-autor",
                "35",
                "--dfe-url",
                distribution.Url(),
                "--dfe-ca-bundle",
                serverCertificate.CaFile.string(),
                "--dfe-schema-dir",
                PM_SCHEMA_DIR,
                "--dfe-connect-timeout",
                "5",
                "--dfe-timeout",
                "30"};
    }
    // fetch-notes against the stand-in, started and left running.
    std::unique_ptr<TChildProcess> StartFetch() {
        std::vector<std::string> args = {"fetch-notes", "--db", Db()};
        for (std::string& option : FetchOptions(Folder())) args.push_back(std::move(option));
        return std::make_unique<TChildProcess>(PM_SERVER_BIN, ServerArguments(args));
    }
    // A whole fetch-notes run, that must succeed; its standard output.
    std::string Fetch() {
        const auto fetch = StartFetch();
        return Finished(*fetch);
    }
    std::string Finished(TChildProcess& fetch) {
        EXPECT_EQ(fetch.Wait(60s), 0) << fetch.Err();
        shown += fetch.Out() + fetch.Err();
        return fetch.Out();
    }

    std::string Shown(const std::string& key) { return Ok({"show-note", "--key", key}).Out; }

    // Every text the store keeps: the SQLite file's bytes, or on PostgreSQL
    // every text column of every table of the store's schema.
    std::string KeptText() {
        if (!OnPostgres()) return Contents(File()) + Contents(File().string() + "-wal");
        std::vector<std::pair<std::string, std::string>> columns;
        {
            auto listed = Raw().Query(
                "SELECT table_name, column_name FROM information_schema.columns "
                "WHERE table_schema = current_schema() AND data_type IN ('text', 'character varying')");
            while (listed.Step()) columns.emplace_back(listed.Text(0), listed.Text(1));
        }
        std::string kept;
        for (const auto& [table, column] : columns) {
            auto values = Raw().Query("SELECT string_agg(\"" + column + "\", ' ') FROM \"" + table + "\"");
            if (values.Step() && !values.IsNull(0)) kept += std::string(values.Text(0)) + '\n';
        }
        return kept;
    }

    // What an hour's wait would do: the tests cannot wait so long.
    void AnHourLater() { Raw().Run("UPDATE distribution_places SET next_ask_at = NULL"); }

    TTestAuthority serverCertificate = MakeCertificateSignedByAuthority(dir.Path(), "sefaz");
    TTestA1Authority icp{dir.Path()};
    TTestA1 company = icp.Issue("empresa", [] {
        TTestA1Options options;
        options.Cnpj = kCnpj;
        options.Password = "senha-do-pfx-e2e-987";
        return options;
    }());
    TSchemaSet schemas{PM_SCHEMA_DIR};
    TSoapStandIn standIn{{serverCertificate.Server.Certificate, serverCertificate.Server.PrivateKey, icp.CaFile()}};
    TDistributionStandIn distribution{standIn, schemas};
    std::string shown;  // every output of every command
};

// Notes over three answers, then a cancellation of one and another
// program's manifestation on another: each note stored once with the
// status and situation its events give; the next run asks from the kept NSU.
TEST_P(DistributionEndToEndTest, AFirstFetchStoresEveryNoteOnceAndTheNextAsksFromTheKeptNsu) {
    const std::string cancelled = TestAccessKey(1), confirmed = TestAccessKey(2), plain = TestAccessKey(3);
    distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 2, 9,
                                                {DocZipOf(1, "resNFe_v1.01.xsd", ResNFeXml({cancelled})),
                                                 DocZipOf(2, "resNFe_v1.01.xsd", ResNFeXml({confirmed}))}));
    distribution.QueueAnswer(DistributionAnswer(138, "Documento localizado", 5, 9,
                                                {DocZipOf(5, "procNFe_v4.00.xsd",
                                                          ProcNFeXml({plain, "11222333000181", "Outro Fornecedor"}))}));
    distribution.QueueAnswer(
        DistributionAnswer(138, "Documento localizado", 9, 9,
                           {DocZipOf(7, "resEvento_v1.01.xsd", ResEventoXml({cancelled, 110111})),
                            DocZipOf(9, "procEventoNFe_v1.00.xsd", ProcEventoNFeXml({confirmed, 210200, kCnpj}))}));

    EXPECT_THAT(Fetch(), HasSubstr("5 documento(s) gravado(s)"));
    EXPECT_THAT(AskedNsus(distribution), ElementsAre(0u, 2u, 5u));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM received_notes"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM note_events"), 2);
    const struct {
        std::string key, status, situation, issuer;
    } notes[] = {
        {cancelled, "0", "4", "Fornecedor Exemplo Ltda"},  // cancelled, no manifestation
        {confirmed, "1", "3", "Fornecedor Exemplo Ltda"},  // 210200 by another program
        {plain, "0", "2", "Outro Fornecedor"},             // issued, not in the company's system
    };
    for (const auto& note : notes) {
        const std::string shownNote = Shown(note.key);
        EXPECT_EQ(FieldOf(shownNote, "status da manifestação"), note.status) << shownNote;
        EXPECT_EQ(FieldOf(shownNote, "situação"), note.situation) << shownNote;
        EXPECT_THAT(shownNote, HasSubstr(note.issuer));
    }

    EXPECT_THAT(Fetch(), HasSubstr("só pode ser consultado de novo a partir de"));
    EXPECT_EQ(distribution.Asks().size(), 3u) << "asked again within the hour";
    AnHourLater();
    EXPECT_THAT(Fetch(), HasSubstr("0 documento(s) gravado(s)"));
    EXPECT_THAT(AskedNsus(distribution), ElementsAre(0u, 2u, 5u, 9u));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM received_notes"), 3);
}

// A fetch of 10,000 documents killed (SIGKILL) once 20 answers are applied,
// while it waits for the 21st: the lease it left does not hold the CNPJ, and
// the next run, at once, asks from the kept NSU and stores the rest, every
// document once.
TEST_P(DistributionEndToEndTest, AFetchKilledMidwayLosesAndRepeatsNothing) {
    constexpr int kDocuments = 10'000;
    constexpr std::size_t kBeforeKill = 20;
    const std::vector<std::string> answers = SummaryAnswers(kDocuments);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i == kBeforeKill) distribution.Queue({TStandInReply::TKind::NeverAnswer, 200, ""});
        distribution.QueueAnswer(answers[i]);
    }
    const auto killed = StartFetch();
    ASSERT_TRUE(distribution.WaitForAsks(kBeforeKill + 1, 60s)) << "the fetch did not get so far";
    killed->Kill();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM received_notes"), 50 * 20);

    EXPECT_THAT(Fetch(), HasSubstr(std::to_string(kDocuments - 50 * 20) + " documento(s) gravado(s)"));

    const std::vector<std::uint64_t> asked = AskedNsus(distribution);
    ASSERT_EQ(asked.size(), answers.size() + 1);
    EXPECT_EQ(asked[kBeforeKill + 1], 50 * kBeforeKill) << "the new run asks from the kept NSU";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM received_notes"), kDocuments);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT access_key) FROM received_notes"), kDocuments);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM distributed_notes"), kDocuments);
    EXPECT_EQ(Count("SELECT MIN(nsu) FROM distributed_notes"), 1);
    EXPECT_EQ(Count("SELECT MAX(nsu) FROM distributed_notes"), kDocuments);
    EXPECT_EQ(Count("SELECT last_nsu FROM distribution_places WHERE cnpj = ?1", std::string(kCnpj)), kDocuments);
    EXPECT_EQ(Count("SELECT max_nsu FROM distribution_places WHERE cnpj = ?1", std::string(kCnpj)), kDocuments);
}

// Two fetches on one store: while the first waits for the authority, the
// second skips the CNPJ and says so, and the stand-in never has two asks
// of it under way. Meanwhile neither the .pfx's password nor the key shows
// on the command line, in an output or in the store.
TEST_P(DistributionEndToEndTest, ASecondFetchNeverAsksForACnpjUnderWayAndNoSecretShows) {
    distribution.Queue({TStandInReply::TKind::NeverAnswer, 200, ""});
    const auto first = StartFetch();
    ASSERT_TRUE(distribution.WaitForAsks(1, 60s));
    const std::string commandLine = Contents("/proc/" + std::to_string(first->Pid()) + "/cmdline");
    EXPECT_THAT(commandLine, HasSubstr("fetch-notes"));

    EXPECT_THAT(Fetch(), HasSubstr("Outra busca está em andamento para o CNPJ " + std::string(kCnpj)));
    EXPECT_EQ(distribution.Asks().size(), 1u) << "two asks of one CNPJ at once";
    first->Kill();
    shown += first->Out() + first->Err();

    std::istringstream keyLines(Contents(company.PrivateKey));
    std::vector<std::string> secrets = {company.Password};
    for (std::string line; std::getline(keyLines, line);)
        if (line.find("-----") == std::string::npos) secrets.push_back(line);
    const std::string kept = KeptText();
    EXPECT_THAT(kept, HasSubstr(kCnpj)) << "the store's text was not read";
    for (const std::string& secret : secrets) {
        EXPECT_EQ(commandLine.find(secret), std::string::npos) << "on the command line: " << secret;
        EXPECT_EQ(shown.find(secret), std::string::npos) << "shown: " << secret;
        EXPECT_EQ(kept.find(secret), std::string::npos) << "in the store: " << secret;
    }
}

// serve's schedule runs over the same folder the certificate commands
// keep, whether a certificate is there yet or not.
TEST_P(DistributionEndToEndTest, ServesScheduleRunsWithOrWithoutACertificateKept) {
    for (const std::filesystem::path& folder : {Folder(), dir.Path() / "vazia"}) {
        TServing serving = StartServing(PM_SERVER_BIN, Db(), 30s, {}, {{}, FetchOptions(folder)});
        ASSERT_EQ(serving.Process->Terminate(10s), 0) << serving.Process->Err();
        EXPECT_THAT(serving.Process->Err(), HasSubstr("dfe tpAmb=2 the scheduled fetch runs every 60 minutes"));
        shown += serving.Process->Out() + serving.Process->Err();
    }
}

// The schedule looks for certificates at each run: one kept while it runs
// is used by a later run, without a restart.
TEST_P(DistributionEndToEndTest, ACertificateKeptWhileTheScheduleRunsIsFetchedWith) {
    const std::filesystem::path folder = dir.Path() / "depois";
    distribution.QueueAnswer(DistributionAnswer(137, "Nenhum documento localizado", 0, 0, {}));
    TStore served({Db(), false});
    const TSystemClock clock("America/Sao_Paulo");
    TDfeOptions options;
    options.Environment = 2;
    options.UfAutor = "35";
    options.Url = distribution.Url();
    options.CaBundle = serverCertificate.CaFile.string();
    options.SchemaDir = PM_SCHEMA_DIR;
    options.ConnectTimeoutSeconds = 5;
    options.TimeoutSeconds = 30;
    const auto schedule = StartScheduledFetch(served, folder, clock, options, 50ms);
    ASSERT_TRUE(schedule);
    Ok({"add-certificate", "--pfx", company.Pfx.string(), "--certificates", folder.string()}, company.Password + "\n");
    EXPECT_TRUE(distribution.WaitForAsks(1, 60s)) << "the certificate kept while serving was never used";
}

INSTANTIATE_TEST_SUITE_P(Engines, DistributionEndToEndTest, kEngines, EngineName);

}  // namespace
