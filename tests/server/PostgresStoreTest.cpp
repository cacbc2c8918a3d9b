// What is particular to the store on PostgreSQL: the connection string, the
// database it must be, and the commands that do not apply to it.
#include <gtest/gtest.h>

#include <thread>

#include "AdminCommands.h"
#include "ServerFixture.h"
#include "store/EStoreError.h"
#include "store/PostgresReplication.h"
#include "store/PostgresSchema.h"

using namespace server;
using namespace servertest;

namespace {

std::string OpeningError(const TStoreOptions& options) {
    try {
        TStore store(options);
    } catch (const EStoreError& e) {
        return e.what();
    }
    return "(opened)";
}

}  // namespace

class PostgresStoreTest : public StoreTest {};

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresStoreTest, ::testing::Values(TStoreEngineKind::Postgres), EngineName);

TEST_P(PostgresStoreTest, StoreSettingsThatCannotServeAreRefusedSayingWhy) {
    const std::string socket = "?host=" + cluster->Folder().string() + "&port=5432&user=postgres";
    const std::string empty = cluster->CreateDatabase(), ascii = cluster->CreateDatabase() + "_ascii";
    cluster->Execute("postgres", "CREATE DATABASE " + ascii + " TEMPLATE template0 ENCODING 'SQL_ASCII' LOCALE 'C'");
    Raw().Execute("UPDATE schema_version SET version = 99");
    const struct {
        std::string Db;
        bool Create;
        std::string Message;
    } cases[] = {
        {"postgresql://postgres:segredo@/" + empty + socket, true, "traz uma senha"},
        {cluster->Uri(empty) + "&password=segredo", true, "traz uma senha"},
        {"postgresql://[::1/x", true, "não é uma string de conexão do PostgreSQL"},
        {"POSTGRESQL://postgres:segredo@/" + empty + socket, true, "traz uma senha"},
        {"host=" + cluster->Folder().string() + " password=segredo dbname=" + empty, true, "traz uma senha"},
        {"host='" + cluster->Folder().string() + " password = segredo", true, "traz uma senha"},
        {"postgresql://postgres:segredo@[::1/x", true, "traz uma senha"},
        {cluster->Uri("no_such_database"), true, "não foi possível conectar ao banco de dados PostgreSQL"},
        {cluster->Uri(ascii), true, "guarda os textos em SQL_ASCII"},
        {cluster->Uri(empty), false, "não tem as tabelas do servidor (crie-as com: pendencias-server init --db"},
        {Db(), false, "está na versão 99 do esquema, mais nova que a"},
    };
    for (const auto& c : cases) {
        const std::string error = OpeningError({c.Db, c.Create});
        EXPECT_NE(error.find(c.Message), std::string::npos) << c.Db << ": " << error;
        EXPECT_EQ(error.find("segredo"), std::string::npos) << "the password shown: " << error;
    }
    cluster->DropDatabase(empty);
    cluster->DropDatabase(ascii);
}

class PostgresCommandsTest : public AdminCommandsTest, public ::testing::WithParamInterface<TStoreEngineKind> {};

INSTANTIATE_TEST_SUITE_P(Postgres, PostgresCommandsTest, ::testing::Values(TStoreEngineKind::Postgres), EngineName);

// init makes the schema in the database the DBA created; backup is the
// SQLite file's and says what copies a PostgreSQL database instead.
TEST_P(PostgresCommandsTest, InitMakesTheSchemaAndBackupPointsToPgDump) {
    std::string whyNot;
    const TPostgresCluster* cluster = TestCluster(whyNot);
    if (!cluster) GTEST_SKIP() << whyNot;
    const std::string database = cluster->CreateDatabase(), uri = cluster->Uri(database);
    const TCommandResult init = Run({"init", "--db", uri, "--password-iterations", "1000"});
    EXPECT_EQ(init.Exit, 0) << init.Err;
    EXPECT_NE(init.Out.find("na versão " + std::to_string(server::PostgresMigrations().size()) + " do esquema"),
              std::string::npos)
        << init.Out;
    EXPECT_EQ(Run({"add-company", "--db", uri, "--code", "01", "--name", "Empresa Um"}).Exit, 0);
    const TCommandResult backup = Run({"backup", "--db", uri, "--to", (dir.Path() / "copy.db").string()});
    EXPECT_NE(backup.Exit, 0);
    EXPECT_NE(backup.Err.find("pg_dump"), std::string::npos) << backup.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "copy.db"));
    const TCommandResult withPassword = Run({"list-companies", "--db", "postgresql://postgres:segredo@/" + database});
    EXPECT_NE(withPassword.Exit, 0);
    EXPECT_NE(withPassword.Err.find("traz uma senha"), std::string::npos) << withPassword.Err;
    cluster->DropDatabase(database);
}

// The database ends the store's connections while they wait in the pool (a
// restart does as much): the next calls are served on new ones.
TEST_P(PostgresStoreTest, ConnectionsTheDatabaseEndedAreReplacedBeforeACallUsesThem) {
    store->AddCompany({"01", "Empresa Um"});
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) readers.emplace_back([this] { EXPECT_TRUE(store->HasCompanies()); });
    for (auto& reader : readers) reader.join();
    cluster->Execute("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
                                     "' AND pid <> pg_backend_pid()");
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(store->HasCompanies()) << i;
    EXPECT_NO_THROW(store->AddCompany({"02", "Empresa Dois"}));
    EXPECT_EQ(store->Companies().size(), 2u);
}

// Writes take turns by the database's lock, which reads do not wait for; a
// write that waits longer than the busy timeout fails saying so, never hangs.
TEST_P(PostgresStoreTest, AWriteWaitsForTheWriteInCourseUpToTheBusyTimeoutAndReadsGoOn) {
    TStore other({Db(), false, 200});
    Raw().Execute("BEGIN; LOCK TABLE received_notes IN SHARE ROW EXCLUSIVE MODE");
    EXPECT_FALSE(other.HasCompanies());
    std::string error;
    try {
        other.AddCompany({"01", "Empresa Um"});
    } catch (const EStoreError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("lock timeout"), std::string::npos) << error;
    Raw().Execute("ROLLBACK");
    EXPECT_NO_THROW(other.AddCompany({"01", "Empresa Um"}));
}

// The store setting as a user writes it: libpq's keyword=value form, the
// scheme in capitals.
TEST_P(PostgresStoreTest, TheKeywordValueFormAndACapitalSchemeServe) {
    store->AddCompany({"01", "Empresa Um"});
    const std::string uri = Db();
    const std::string keywords = "host=" + cluster->Folder().string() + " port=5432 user=postgres dbname=" + database;
    for (const std::string& db : {keywords, "POSTGRESQL" + uri.substr(uri.find(':'))}) {
        TStore other({db, false});
        EXPECT_EQ(other.Companies().size(), 1u) << db;
    }
}

// Beyond --db-connections a call waits for a connection given back, up to
// the busy timeout, and then fails as busy; the one given back serves.
TEST_P(PostgresStoreTest, CallsBeyondTheConnectionCapWaitUpToTheBusyTimeoutThenFailAsBusy) {
    const auto engine = OpenStoreEngine({.Db = Db(), .BusyTimeoutMs = 200, .MaxConnections = 1});
    TStoreFault fault = TStoreFault::Failed;
    std::string error;
    engine->Read([&](TStoreConnection&) {
        std::thread([&] {
            try {
                engine->Read([](TStoreConnection&) {});
            } catch (const EStoreError& e) {
                fault = e.Fault();
                error = e.what();
            }
        }).join();
    });
    EXPECT_EQ(fault, TStoreFault::Busy) << error;
    EXPECT_NE(error.find("all 1 connections"), std::string::npos) << error;
    EXPECT_NO_THROW(engine->Read([](TStoreConnection&) {}));
}

// The line serve logs of the primary's replication: the test run's cluster
// has none; the others as the primary reports them.
TEST_P(PostgresStoreTest, TheReplicationLineSaysWhetherAWriteWaitsForAStandby) {
    EXPECT_EQ(ReplicationReport(Db()),
              "PostgreSQL primário " + cluster->Host() +
                  ":5432: sem replicação síncrona (synchronous_standby_names = '', synchronous_commit = off): uma "
                  "gravação confirmada pode se perder se o primário se perder; standbys: nenhum conectado");
    EXPECT_EQ(ReplicationLine({"db1:5432", "FIRST 1 (s1)", "remote_apply", {"s1 (sync, streaming)", ""}}),
              "PostgreSQL primário db1:5432: replicação síncrona (synchronous_standby_names = 'FIRST 1 (s1)', "
              "synchronous_commit = remote_apply); standbys: s1 (sync, streaming), um standby (detalhes só para quem "
              "tem pg_read_all_stats)");
    EXPECT_EQ(ReplicationReport("host=/nonexistent-folder dbname=x")
                  .find("PostgreSQL host=/nonexistent-folder "
                        "dbname=x: não foi possível ler a "
                        "replicação do primário: "),
              0u);
}
