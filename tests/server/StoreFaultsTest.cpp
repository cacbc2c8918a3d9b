// What a database failure tells the caller: the fault its SQLSTATE means,
// the code and text the desktop gets for it, and the store setting read as
// a user writes it, never shown with its password.
#include <gtest/gtest.h>

#include "rdm/StoreFaultRefusal.h"
#include "store/PostgresFaults.h"
#include "store/PostgresSetting.h"
#include "store/TStoreEngine.h"

using namespace server;

TEST(StoreFaultsTest, SqlStatesMapToTheFaultTheyMean) {
    const struct {
        const char* State;
        bool Lost;
        TStoreFault Fault;
    } cases[] = {
        {"40001", false, TStoreFault::Busy},         // serialization failure, retries spent
        {"40P01", false, TStoreFault::Busy},         // deadlock
        {"55P03", false, TStoreFault::Busy},         // lock_timeout
        {"57014", false, TStoreFault::Busy},         // statement_timeout
        {"53300", false, TStoreFault::Busy},         // max_connections full
        {"53200", false, TStoreFault::Busy},         // out of memory
        {"53100", false, TStoreFault::Damaged},      // disk full: before the class's rule
        {"08006", false, TStoreFault::Unavailable},  // connection failure
        {"08001", false, TStoreFault::Unavailable},
        {"25006", false, TStoreFault::Unavailable},  // a standby takes no writes
        {"57P01", false, TStoreFault::Unavailable},  // shutting down
        {"57P02", false, TStoreFault::Unavailable},
        {"57P03", false, TStoreFault::Unavailable},  // starting up
        {"42P01", false, TStoreFault::Damaged},      // a table missing
        {"42703", false, TStoreFault::Damaged},      // a column missing
        {"XX001", false, TStoreFault::Damaged},
        {"58030", false, TStoreFault::Damaged},  // I/O error
        {"23505", false, TStoreFault::Failed},   // a unique violation is the server's own fault
        {"XX000", false, TStoreFault::Failed},
        {"22P02", false, TStoreFault::Failed},
        {"", false, TStoreFault::Failed},
        {"", true, TStoreFault::Unavailable},  // libpq lost the connection, no SQLSTATE
        {"23505", true, TStoreFault::Unavailable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgresFault(c.State, c.Lost), c.Fault) << c.State << (c.Lost ? " (connection lost)" : "");
    EXPECT_TRUE(IsPostgresConflict("40001"));
    EXPECT_TRUE(IsPostgresConflict("40P01"));
    EXPECT_FALSE(IsPostgresConflict("55P03"));
}

// The text names the call and what to do, never the database, its host or
// the engine's words, which go to the log.
TEST(StoreFaultsTest, EachFaultBecomesItsCodeAndATextWithoutInternals) {
    const std::string reason = "database postgresql://db7.interno/notas: relation \"received_notes\" does not exist";
    const struct {
        TStoreFault Fault;
        TRpcErrorCode Code;
        const char* Says;
    } cases[] = {
        {TStoreFault::Busy, TRpcErrorCode::StoreBusy, "Tente de novo em instantes"},
        {TStoreFault::Unavailable, TRpcErrorCode::StoreUnavailable, "não está disponível"},
        {TStoreFault::Damaged, TRpcErrorCode::StoreDamaged, "Avise o suporte"},
    };
    for (const auto& c : cases) {
        const auto refusal = StoreFaultRefusal(EStoreError(reason, c.Fault), "SetConclusao");
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Code(), c.Code);
        const std::string text = refusal->what();
        EXPECT_NE(text.find("SetConclusao"), std::string::npos) << text;
        EXPECT_NE(text.find(c.Says), std::string::npos) << text;
        EXPECT_EQ(text.find("db7"), std::string::npos) << text;
        EXPECT_EQ(text.find("received_notes"), std::string::npos) << text;
    }
    EXPECT_FALSE(StoreFaultRefusal(EStoreError(reason), "SetConclusao"));
}

TEST(StoreFaultsTest, TheStoreSettingIsReadAsAUserWritesItAndShownWithoutItsPassword) {
    const struct {
        const char* Db;
        TStoreEngineKind Engine;
        const char* Conninfo;
        const char* Shown;
    } cases[] = {
        {"/var/lib/pendencias/store.db", TStoreEngineKind::Sqlite, nullptr, "/var/lib/pendencias/store.db"},
        {"notas=2.db", TStoreEngineKind::Sqlite, nullptr, "notas=2.db"},
        {"hostname.db", TStoreEngineKind::Sqlite, nullptr, "hostname.db"},
        {"postgresql://db1/notas", TStoreEngineKind::Postgres, "postgresql://db1/notas", "postgresql://db1/notas"},
        {"POSTGRESQL://db1/Notas", TStoreEngineKind::Postgres, "postgresql://db1/Notas", "POSTGRESQL://db1/Notas"},
        {"Postgres://db1/notas", TStoreEngineKind::Postgres, "postgres://db1/notas", "Postgres://db1/notas"},
        {"host=db1 dbname=notas", TStoreEngineKind::Postgres, "host=db1 dbname=notas", "host=db1 dbname=notas"},
        {"  dbname = notas", TStoreEngineKind::Postgres, "  dbname = notas", "  dbname = notas"},
        {"postgresql://u:segredo@db1/notas", TStoreEngineKind::Postgres, nullptr, "postgresql://u:***@db1/notas"},
        {"postgresql://u:segredo@[::1/x", TStoreEngineKind::Postgres, nullptr, "postgresql://u:***@[::1/x"},
        {"postgresql://db1/notas?user=u&password=segredo&sslmode=require", TStoreEngineKind::Postgres, nullptr,
         "postgresql://db1/notas?user=u&password=***&sslmode=require"},
        {"host=db1 password=segredo dbname=notas", TStoreEngineKind::Postgres, nullptr,
         "host=db1 password=*** dbname=notas"},
        {"host=db1 password = 'seg redo' dbname=notas", TStoreEngineKind::Postgres, nullptr,
         "host=db1 password = *** dbname=notas"},
        {"host=db1 password='segredo", TStoreEngineKind::Postgres, nullptr, "host=db1 password=***"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EngineOf(c.Db), c.Engine) << c.Db;
        if (c.Conninfo) {
            EXPECT_EQ(PostgresConninfo(c.Db), c.Conninfo) << c.Db;
        }
        EXPECT_EQ(ShownSetting(c.Db), c.Shown) << c.Db;
    }
}
