// The application server over loopback against the same work done in
// process on the same SQLite file:
// - getPendencias of a pair with 100,000 notes, in a database of 1,000,000,
//   beside the store's SELECT of those notes (every row stepped, every column
//   read); goal: at most 1.5 times the SELECT.
// - calls per second of 64 clients at once, each on its own pair of 50
//   notes, beside 64 threads running that SELECT; goal: at least half its rate.
// The database is generated once per run in a temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "TTempDir.h"
#include "auth/PasswordHashing.h"
#include "auth/TPasswordAuthenticator.h"
#include "contract/RdmPendenciasIdentity.h"
#include "net/TSocketConnection.h"
#include "rdm/TRdmPendencias.h"
#include "rpc/ReplyMemory.h"
#include "rpc/TRpcServer.h"
#include "store/AccessKey.h"
#include "store/TStore.h"
#include "store/TSystemClock.h"

namespace {

constexpr int TotalNotes = 1'000'000;
constexpr int BigPairNotes = 100'000;
constexpr int SmallPairs = 64;
constexpr int SmallPairNotes = 50;
constexpr int FillerPairs = 9;
constexpr const char* Login = "bench";
constexpr const char* Password = "bench-senha";
const std::string BigCompany = "01", SmallCompany = "02", FillerCompany = "03";
const std::string BigIe = "100000001";

std::string SmallIe(int index) { return std::to_string(200000000 + index); }
std::string FillerIe(int index) { return std::to_string(300000000 + index); }

// 43 digits from the serial, then the check digit.
std::string AccessKey(int serial) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "3526120430124500019955001%018d", serial);
    std::string key(digits);
    return key + server::Mod11CheckDigit(key);
}

class TBenchDatabase {
public:
    TBenchDatabase() {
        file_ = folder_.Path() / "bench.db";
        const auto start = std::chrono::steady_clock::now();
        server::TStore store({file_, true});
        store.SetPasswordIterations(server::kMinPasswordIterations);
        store.AddOperator({Login, server::HashPassword(Password, server::kMinPasswordIterations), true, true});
        const TDateTime closing = TDateTime::EncodeDate(2026, 1, 31);
        store.AddCompany({BigCompany, "Distribuidora Aurora Ltda"});
        store.AddCompany({SmallCompany, "Comércio de Alimentos Serra Azul S.A."});
        store.AddCompany({FillerCompany, "Indústria Metalúrgica Vale do Aço Ltda"});
        store.AddStateRegistration({BigCompany, BigIe, 31, closing});
        for (int i = 0; i < SmallPairs; ++i) store.AddStateRegistration({SmallCompany, SmallIe(i), 31, closing});
        for (int i = 0; i < FillerPairs; ++i) store.AddStateRegistration({FillerCompany, FillerIe(i), 31, closing});

        std::vector<server::TReceivedNote> notes;
        notes.reserve(TotalNotes);
        auto add = [&](const std::string& company, const std::string& ie, int count) {
            for (int i = 0; i < count; ++i) {
                const int serial = static_cast<int>(notes.size());
                server::TReceivedNote note{company,
                                           ie,
                                           AccessKey(serial),
                                           "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(serial % 97),
                                           TDateTime::FromUnixMilliseconds(1767225600000LL + serial * 1000LL),
                                           serial % 10 ? std::optional<double>(serial * 0.37) : std::nullopt,
                                           static_cast<char>('0' + serial % 6),
                                           static_cast<char>('0' + serial % 7)};
                notes.push_back(std::move(note));
            }
        };
        add(BigCompany, BigIe, BigPairNotes);
        for (int i = 0; i < SmallPairs; ++i) add(SmallCompany, SmallIe(i), SmallPairNotes);
        const int rest = TotalNotes - BigPairNotes - SmallPairs * SmallPairNotes;
        for (int i = 0; i < FillerPairs; ++i)
            add(FillerCompany, FillerIe(i), rest / FillerPairs + (i < rest % FillerPairs));
        const auto problems = store.ImportNotes(notes);
        if (!problems.empty()) throw std::runtime_error("bench notes refused: " + problems.front().Message);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "bench database: %zu notes in %.1f s\n", notes.size(), seconds);
    }
    const std::filesystem::path& File() const { return file_; }

private:
    TTempDir folder_{"pm-server-bench-"};
    std::filesystem::path file_;
};

TBenchDatabase& Database() {
    static TBenchDatabase database;
    return database;
}

// The server as `serve` assembles it, on a loopback port, in this process.
class TBenchServer {
public:
    TBenchServer()
        : store_({Database().File(), false}),
          clock_("America/Sao_Paulo"),
          auth_(store_),
          rdm_(store_, clock_),
          rpc_(server::TRpcServerConfig{}, auth_, {&rdm_}),
          thread_([this] { rpc_.Run(); }) {}
    ~TBenchServer() {
        rpc_.Stop();
        thread_.join();
    }
    std::uint16_t Port() const { return rpc_.Port(); }
    server::TStore& Store() { return store_; }
    server::TRdmPendencias& Rdm() { return rdm_; }

private:
    server::TStore store_;
    server::TSystemClock clock_;
    server::TPasswordAuthenticator auth_;
    server::TRdmPendencias rdm_;
    server::TRpcServer rpc_;
    std::thread thread_;
};

TBenchServer& Server() {
    // As the server's program sets it, before its pool starts.
    [[maybe_unused]] static const bool memoryKept = (server::KeepReplyMemory(), true);
    static TBenchServer server;
    return server;
}

std::unique_ptr<TSocketConnection> Connection() {
    auto connection = std::make_unique<TSocketConnection>();
    connection->SetHost("127.0.0.1");
    connection->SetPort(Server().Port());
    connection->SetServerName(std::string(server::kRdmPendenciasName));
    connection->SetServerGUID(std::string(server::kRdmPendenciasGuid));
    connection->SetLogin(Login);
    connection->SetPassword(Password);
    connection->SetThrowException(true);
    connection->Open();
    return connection;
}

// Every row stepped and every column read, as the server's packet needs them.
std::size_t SelectNotes(server::TStore& store, const std::string& company, const std::string& ie) {
    std::size_t touched = 0;
    store.ForEachAwaitingNote(company, ie, [&](const server::TAwaitingNote& note) {
        touched += note.AccessKey.size() + note.IssuerName.size() + note.ManifestationStatus.size() +
                   note.Situation.size() + note.Company.size() + note.CompanyName.size() +
                   static_cast<std::size_t>(note.IssuedAt.UnixMilliseconds() & 1) + (note.Value ? 1 : 0);
    });
    return touched;
}

void BM_BigPair_SelectInProcess(benchmark::State& state) {
    server::TStore& store = Server().Store();
    for (auto _ : state) benchmark::DoNotOptimize(SelectNotes(store, BigCompany, BigIe));
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
}

// Not a goal: how much of the call is the packet, how much the wire.
void BM_BigPair_GetPendenciasInProcess(benchmark::State& state) {
    const server::TOperator caller{Login, true, true};
    server::TServerObject& rdm = Server().Rdm();  // builds the database outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(rdm.Invoke(caller, "getPendencias", {BigCompany, BigIe}));
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
}

void BM_BigPair_GetPendenciasOverLoopback(benchmark::State& state) {
    auto connection = Connection();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Variant reply = connection->AppServer().Call("getPendencias", {BigCompany, BigIe});
        bytes = reply.AsDataPacket().Bytes().size();
    }
    state.SetItemsProcessed(state.iterations() * BigPairNotes);
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}

void BM_SmallPairs_SelectInProcess(benchmark::State& state) {
    server::TStore& store = Server().Store();
    const std::string ie = SmallIe(state.thread_index() % SmallPairs);
    for (auto _ : state) benchmark::DoNotOptimize(SelectNotes(store, SmallCompany, ie));
    state.SetItemsProcessed(state.iterations());
}

void BM_SmallPairs_GetPendenciasOverLoopback(benchmark::State& state) {
    auto connection = Connection();
    const std::string ie = SmallIe(state.thread_index() % SmallPairs);
    for (auto _ : state) benchmark::DoNotOptimize(connection->AppServer().Call("getPendencias", {SmallCompany, ie}));
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_BigPair_SelectInProcess)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BigPair_GetPendenciasInProcess)->Unit(benchmark::kMillisecond)->MinTime(2);
// Long enough for every pool thread of the server to serve the call many
// times: the figure is the server in its stride, not each thread's first
// touch of the memory a reply of this size takes.
BENCHMARK(BM_BigPair_GetPendenciasOverLoopback)->Unit(benchmark::kMillisecond)->MinTime(12)->UseRealTime();
BENCHMARK(BM_SmallPairs_SelectInProcess)->Threads(SmallPairs)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SmallPairs_GetPendenciasOverLoopback)->Threads(SmallPairs)->UseRealTime()->MinTime(2);
