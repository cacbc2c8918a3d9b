// The daily import of a file of 100,000 lines in Brazilian formats against
// the store's own batch write of the same notes already parsed, both as dry
// runs, so that every iteration finds the store as it was. The ratio
// csv_per_store_batch is what reading, decoding and checking each line
// costs on top of the store's work.
//
// On PostgreSQL (a throw-away cluster of its own), the store's import of
// the same 100,000 notes beside PostgreSQL's own COPY of those rows into
// received_notes (import_per_copy, the target at most 2), while a
// conclusion of another pair runs every 0.25 s: slowest_conclusion_ms is
// the longest one of them waited (the target under 1,000).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "PairedTiming.h"
#include "TPostgresCluster.h"
#include "TTempDir.h"
#include "admin/NoteImport.h"
#include "auth/PasswordHashing.h"
#include "store/AccessKey.h"
#include "store/IssueDateColumn.h"
#include "store/TStore.h"

namespace {

constexpr int kLines = 100'000;
constexpr const char* kCompany = "01";
constexpr const char* kIe = "110042490114";

// The digits before the check digit are always 43 (26 fixed, 8 of serial, a 1, 8 of serial again),
// so the key has the full 44 only while serial is not negative and has at most 8 digits. Different
// serials give different keys.
std::string AccessKey(int serial) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "35260112345678000195550019%08d1%08d", serial, serial);
    const std::string key(digits);
    return key + server::Mod11CheckDigit(key);
}

// Csv and Notes hold the same notes in the same order, once as text and once parsed; a change to
// one must be made to the other, or the two timings compare different work.
struct TImportFile {
    std::string Csv;
    std::vector<server::TReceivedNote> Notes;
};

TImportFile MakeFile() {
    TImportFile file;
    file.Csv = "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n";
    for (int n = 0; n < kLines; ++n) {
        const std::string issuer = "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(n % 97);
        // Days stop at 28, valid in any month. For n = 12345: issuer 26, day 26, 09:30, value
        // 646.345,45, status 3, situation 4.
        const int day = 1 + n % 28, hour = n % 24;
        // Must hold the longest line: snprintf would cut a longer one, losing its line break and
        // joining it to the next.
        char line[256];
        std::snprintf(line, sizeof line, "%s;%s;%s;%s;%02d/01/2026 %02d:30;%d.%03d,%02d;%d;%d\n", kCompany, kIe,
                      AccessKey(n).c_str(), issuer.c_str(), day, hour, 1 + n % 900, n % 1000, n % 100, n % 6, n % 7);
        file.Csv += line;
        file.Notes.push_back({kCompany, kIe, AccessKey(n), issuer, TDateTime::Encode({2026, 1, day, hour, 30, 0}),
                              (1 + n % 900) * 1000.0 + n % 1000 + (n % 100) / 100.0, static_cast<char>('0' + n % 6),
                              static_cast<char>('0' + n % 7)});
    }
    return file;
}

void BM_ImportCsv_AgainstTheStoreBatch(benchmark::State& state) {
    TTempDir dir;
    server::TStore store({dir.Path() / "import.db", true});
    store.AddCompany({kCompany, "Distribuidora Aurora Ltda"});
    store.AddStateRegistration({kCompany, kIe, 31, TDateTime::EncodeDate(2026, 1, 31)});
    const TImportFile file = MakeFile();
    const server::TImportSettings settings{TDateTime::EncodeDate(2026, 3, 1), "UTF-8", true};
    TPairedTiming timing({"csv", "store_batch"});
    for (auto _ : state) {
        // Only the CSV import is the iteration's time, so the item rate is its own; the batch's
        // time goes just to the report. Copying the text into the stream counts as part of the
        // import.
        state.SetIterationTime(timing.Time(0, [&] {
            std::istringstream in(file.Csv);
            if (server::ImportNotesCsv(store, in, settings).New != kLines) throw std::logic_error("lines refused");
        }));
        timing.Time(1, [&] {
            if (store.ImportNotes(file.Notes, true).New != kLines) throw std::logic_error("notes refused");
        });
    }
    timing.Report(state);
    state.SetItemsProcessed(state.iterations() * kLines);
}

// PostgreSQL's own COPY of the notes' rows into received_notes, on a
// connection of its own: what no import can beat.
void CopyRows(const std::string& uri, const std::vector<server::TReceivedNote>& notes) {
    // Failures of the calls below are not looked at one by one: after any of them the last result
    // is null or an error, which is not PGRES_COMMAND_OK, and the function throws.
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(uri.c_str()), &PQfinish);
    PQclear(PQexec(connection.get(),
                   "COPY received_notes (company, ie, access_key, issuer_name, issued_at, value, "
                   "manifestation_status, situation) FROM STDIN"));
    std::string chunk;
    for (const server::TReceivedNote& note : notes) {
        // COPY's text format: tabs between columns, a line break after each row. Nothing is
        // escaped, so notes must hold no tab, backslash or line break, and each needs a Value;
        // those of MakeFile comply.
        chunk += note.Company + '\t' + note.Ie + '\t' + note.AccessKey + '\t' + note.IssuerName + '\t' +
                 std::to_string(server::StoredIssueDate(note.IssuedAt)) + '\t' + std::to_string(*note.Value) + '\t' +
                 note.ManifestationStatus + '\t' + note.Situation + '\n';
        // Rows go out in pieces of just over 64 KiB, sparing a libpq call per row without holding
        // the whole text; the rest follows after the loop.
        if (chunk.size() > (1 << 16)) {
            PQputCopyData(connection.get(), chunk.data(), static_cast<int>(chunk.size()));
            chunk.clear();
        }
    }
    PQputCopyData(connection.get(), chunk.data(), static_cast<int>(chunk.size()));
    // A null message ends the COPY normally; any text here would make the server reject it.
    PQputCopyEnd(connection.get(), nullptr);
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQgetResult(connection.get()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("COPY failed: ") + PQresultErrorMessage(result.get()));
}

void BM_PostgresImport_BesideCopy(benchmark::State& state) {
    // Declared before the store, so destroyed after it: the store is gone before its cluster.
    const std::unique_ptr<TPostgresCluster> cluster = TPostgresCluster::Start();
    const std::string database = cluster->CreateDatabase(), uri = cluster->Uri(database);
    server::TStore store({uri, true});
    store.AddCompany({kCompany, "Distribuidora Aurora Ltda"});
    store.AddStateRegistration({kCompany, kIe, 31, TDateTime::EncodeDate(2026, 1, 31)});
    store.AddCompany({"02", "Concluída a cada 0,25 s"});
    store.AddOperator({"ana", server::HashPassword("senha", server::kMinPasswordIterations), true, true});
    const TImportFile file = MakeFile();
    TPairedTiming timing({"import", "copy"});
    double slowest = 0;
    // Runs on across iterations, so each conclusion gets a registration and a note of its own:
    // first ie 1000 with serial 900001, far above the file's serials, which end at 99999.
    int pair = 0;
    // Spares company 02, whose pairs stay from one iteration to the next.
    const auto empty = [&] { cluster->Execute(database, "DELETE FROM received_notes WHERE company = '01'"); };
    for (auto _ : state) {
        std::atomic<bool> importing = true;
        std::thread conclusions([&] {
            while (importing) {
                const std::string ie = std::to_string(1000 + pair++);
                store.AddStateRegistration({"02", ie, 10, TDateTime::EncodeDate(2026, 1, 10)});
                store.ImportNotes({{"02", ie, AccessKey(900'000 + pair), "Emitente", TDateTime::EncodeDate(2026, 1, 5),
                                    1.0, '0', '1'}});
                // Only Conclude is timed; adding its registration and note comes before the clock
                // starts.
                const auto start = std::chrono::steady_clock::now();
                store.Conclude({"02", ie, TDateTime::EncodeDate(2026, 1, 10), "ana"},
                               TDateTime::EncodeDate(2026, 1, 10));
                slowest = std::max(
                    slowest,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
        state.SetIterationTime(timing.Time(0, [&] {
            if (store.ImportNotes(file.Notes).New != kLines) throw std::logic_error("notes refused");
        }));
        // Cleared before the join, or the thread would never end. Joining here keeps conclusions
        // out of the COPY's time and lets slowest, a plain double written by that thread, be read
        // afterwards.
        importing = false;
        conclusions.join();
        state.PauseTiming();
        // This import really wrote its notes, unlike the dry runs above, so they go before the
        // COPY writes the same rows, and again after it so that the next import finds all of them
        // new.
        empty();
        state.ResumeTiming();
        timing.Time(1, [&] { CopyRows(uri, file.Notes); });
        state.PauseTiming();
        empty();
        state.ResumeTiming();
    }
    timing.Report(state);
    state.counters["slowest_conclusion_ms"] = slowest;
    state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

// A fixed count runs the function once, with one cluster for all three iterations;
// slowest_conclusion_ms is the longest over the three.
BENCHMARK(BM_PostgresImport_BesideCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ImportCsv_AgainstTheStoreBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);
