#include "MillionNotesDatabase.h"

#include <stdexcept>
#include <string>

#include "BareSelect.h"
#include "BenchDatabase.h"
#include "store/TStore.h"

namespace bench {

namespace {

TSelectTotals StoreTotals(const std::filesystem::path& file, const std::string& company, const std::string& ie) {
    server::TStore store({file, false});
    TSelectTotals totals;
    store.ForEachStoredAwaitingNote(company, ie, [&](const server::TStoredAwaitingNote& note) {
        ++totals.Rows;
        totals.Bytes += note.AccessKey.size() + note.IssuerName.size() + note.IssuedAt.size() +
                        note.ManifestationStatus.size() + note.Situation.size() + (note.Value ? sizeof(double) : 0) +
                        note.Company.size() + note.CompanyName.size();
    });
    return totals;
}

void CheckBareSelectIsTheStores(const std::filesystem::path& file) {
    const TSelectTotals store = StoreTotals(file, BigCompany, BigIe);
    const TSelectTotals bare = TBareSelect(file).Run(BigCompany, BigIe);
    if (bare.Rows != store.Rows || bare.Bytes != store.Bytes)
        throw std::runtime_error("the bare SELECT is no longer the store's: " + std::to_string(bare.Rows) +
                                 " rows of " + std::to_string(bare.Bytes) + " bytes against the store's " +
                                 std::to_string(store.Rows) + " of " + std::to_string(store.Bytes) +
                                 " (compare bench/server/BareSelect.cpp with server/store/TStoreNotes.cpp)");
}

}  // namespace

const std::filesystem::path& MillionNotesDatabase() {
    static const std::filesystem::path file = [] {
        std::filesystem::path prepared = PreparedDatabase(PM_BENCH_DATA_DIR, MillionNotesLayout());
        CheckBareSelectIsTheStores(prepared);
        return prepared;
    }();
    return file;
}

}  // namespace bench
