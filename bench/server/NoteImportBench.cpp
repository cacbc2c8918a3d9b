// The daily import of a file of 100,000 lines in Brazilian formats against
// the store's own batch write of the same notes already parsed, both as dry
// runs, so that every iteration finds the store as it was. The ratio
// csv_per_store_batch is what reading, decoding and checking each line
// costs on top of the store's work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "PairedTiming.h"
#include "TTempDir.h"
#include "admin/NoteImport.h"
#include "store/AccessKey.h"
#include "store/TStore.h"

namespace {

constexpr int kLines = 100'000;
constexpr const char* kCompany = "01";
constexpr const char* kIe = "110042490114";

std::string AccessKey(int serial) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "35260112345678000195550019%08d1%08d", serial, serial);
    const std::string key(digits);
    return key + server::Mod11CheckDigit(key);
}

struct TImportFile {
    std::string Csv;
    std::vector<server::TReceivedNote> Notes;
};

TImportFile MakeFile() {
    TImportFile file;
    file.Csv = "CDEMPRESA;CDINSCESTA;NRACESSONFE;NMRAZSOCEMIT;DTEMISSAO;VRNOTAFISC;IDSTATUSMANIF;IDSITUACAO\n";
    for (int n = 0; n < kLines; ++n) {
        const std::string issuer = "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(n % 97);
        const int day = 1 + n % 28, hour = n % 24;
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

}  // namespace

BENCHMARK(BM_ImportCsv_AgainstTheStoreBatch)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);
