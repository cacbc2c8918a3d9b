#pragma once
// What the server tests share: a fresh store per test, on the engine the test
// is instantiated for (a SQLite file, or a database of the test run's
// PostgreSQL cluster), a clock fixed at a chosen moment, valid access keys,
// operators with cheap hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "TPostgresCluster.h"
#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "store/AccessKey.h"
#include "store/IssueDateColumn.h"
#include "store/TClock.h"
#include "store/TPostgresConnection.h"
#include "store/TSqliteConnection.h"
#include "store/TStore.h"

namespace server {
// How a test's engine shows in its name and in ctest's list.
inline void PrintTo(TStoreEngineKind engine, std::ostream* out) {
    *out << (engine == TStoreEngineKind::Sqlite ? "SQLite" : "PostgreSQL");
}
}  // namespace server

namespace servertest {

class TFixedClock : public server::TClock {
public:
    explicit TFixedClock(TDateTime now) : now_(now) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime now) { now_ = now; }

private:
    TDateTime now_;
};

inline TDateTime Date(int y, int m, int d) { return TDateTime::EncodeDate(y, m, d); }
inline TDateTime At(int y, int m, int d, int hh, int mm, int ss = 0) {
    return TDateTime::Encode({y, m, d, hh, mm, ss});
}

// A valid access key whose characters 1-43 start with prefix and are padded
// with a number, so keys differ by n. The default prefix is a note of
// January 2026 from São Paulo, by the issuer CNPJ 12.345.678/0001-95, model
// 55: what the import checks in a key holds of it.
inline std::string Key(int n, const std::string& prefix = "3526011234567800019555001") {
    std::string body = prefix + std::to_string(1000000000 + n);
    body.resize(43, '0');
    return body + server::Mod11CheckDigit(body);
}

constexpr int kTestIterations = server::kMinPasswordIterations;

// The engines a store test runs on: TEST_P(StoreTest, ...) and its kin, with
// INSTANTIATE_TEST_SUITE_P(Engines, TheSuite, kEngines, EngineName).
inline const auto kEngines = ::testing::Values(server::TStoreEngineKind::Sqlite, server::TStoreEngineKind::Postgres);
inline std::string EngineName(const ::testing::TestParamInfo<server::TStoreEngineKind>& info) {
    return info.param == server::TStoreEngineKind::Sqlite ? "Sqlite" : "Postgres";
}

class StoreTest : public ::testing::TestWithParam<server::TStoreEngineKind> {
protected:
    void SetUp() override {
        if (GetParam() == server::TStoreEngineKind::Postgres) {
            std::string whyNot;
            cluster = TestCluster(whyNot);
            if (!cluster) GTEST_SKIP() << whyNot;
            database = cluster->CreateDatabase();
        }
        store = std::make_unique<server::TStore>(server::TStoreOptions{Db(), true});
        store->SetPasswordIterations(kTestIterations);
    }

    void TearDown() override {
        raw.reset();
        store.reset();
        if (!database.empty()) cluster->DropDatabase(database);
    }

    bool OnPostgres() const { return GetParam() == server::TStoreEngineKind::Postgres; }
    // The store setting: the SQLite file, or the PostgreSQL database's URI.
    std::string Db() const { return OnPostgres() ? cluster->Uri(database) : File().string(); }
    std::filesystem::path File() const { return dir.Path() / "store.db"; }

    void AddOperator(const std::string& login, bool mayOpen, bool mayConclude, const std::string& password = "secret") {
        store->AddOperator({login, server::HashPassword(password, kTestIterations), mayOpen, mayConclude});
    }

    void AddPair(const std::string& company, const std::string& ie, TDateTime closing, int closingDay = 0) {
        if (companies.insert(company).second) store->AddCompany({company, "Empresa " + company});
        store->AddStateRegistration({company, ie, closingDay ? closingDay : closing.Decode().Day, closing});
    }

    server::TReceivedNote Note(const std::string& company, const std::string& ie, int n) {
        return {company, ie, Key(n), "Emitente " + std::to_string(n), At(2026, 1, 5, 10, 30), 100.0 + n, '0', '1'};
    }

    // Notes first to last - 1 of company and IE, their dates, issuer names
    // (long, short, accented), values (some missing) and statuses varied.
    std::vector<server::TReceivedNote> VariedNotes(const std::string& company, const std::string& ie, int first,
                                                   int last) {
        std::vector<server::TReceivedNote> notes;
        for (int n = first; n < last; ++n) {
            auto note = Note(company, ie, n);
            note.IssuedAt = At(2026, 1, 1 + n % 9, n % 24, n % 60);
            note.IssuerName = std::string(n % 240, 'a' + n % 26) + (n % 3 ? "" : " São");
            if (n % 7 == 0) note.Value.reset();
            note.ManifestationStatus = static_cast<char>('0' + n % 6);
            notes.push_back(std::move(note));
        }
        return notes;
    }

    void Import(const std::vector<server::TReceivedNote>& notes) {
        const auto problems = store->ImportNotes(notes).Problems;
        ASSERT_TRUE(problems.empty()) << problems.front().Message;
    }

    std::size_t Awaiting(const std::string& company, const std::string& ie) {
        std::size_t count = 0;
        store->ForEachAwaitingNote(company, ie, [&](const server::TAwaitingNote&) { ++count; });
        return count;
    }

    // A connection of its own, for what the store's interface does not show
    // or refuses to do.
    server::TStoreConnection& Raw() {
        if (raw) return *raw;
        if (OnPostgres())
            raw = std::make_unique<server::TPostgresConnection>(Db());
        else
            raw = std::make_unique<server::TSqliteConnection>(File(), server::TSqliteConnection::TMode::OpenExisting,
                                                              1000);
        return *raw;
    }

    template <class... TArgs>
    std::int64_t Count(const std::string& sql, const TArgs&... args) {
        auto query = Raw().Query(sql, args...);
        query.Step();
        return query.Integer(0);
    }

    TTempDir dir;
    const TPostgresCluster* cluster = nullptr;
    std::string database;
    std::unique_ptr<server::TStore> store;
    std::unique_ptr<server::TStoreConnection> raw;
    std::set<std::string> companies;
};

}  // namespace servertest
