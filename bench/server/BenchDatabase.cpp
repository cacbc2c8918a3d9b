/*
 * Makes SQLite databases of generated notes for the benchmarks and uses them again while they
 * still fit. A TDatabaseLayout says which pairs of company and IE hold how many notes;
 * PreparedDatabase asks Matches whether the file has exactly that, and otherwise has BuildStore
 * make a new one beside it and renames it into place. BuildStore fills the store through TStore in
 * a fixed order: operator, companies and their pairs, then notes. The notes depend only on their
 * pair and a running serial, so the same layout gives the same notes each time.
 */
#include "BenchDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "auth/PasswordHashing.h"
#include "store/AccessKey.h"
#include "store/SqliteProcess.h"
#include "store/SqliteSchema.h"
#include "store/TStore.h"

namespace bench {

namespace {

constexpr const char* FillerCompany = "03";
constexpr int FillerPairs = 9;
// Notes go to the store in batches of this many, each batch a transaction,
// so that a long build shows its progress.
constexpr std::size_t ImportBatch = 100'000;

// A company used in a layout needs a name here: AddPairs looks it up with at, which throws when
// there is none.
const std::map<std::string, std::string> CompanyNames = {
    {BigCompany, "Distribuidora Aurora Ltda"},
    {SmallCompany, "Comércio de Alimentos Serra Azul S.A."},
    {FillerCompany, "Indústria Metalúrgica Vale do Aço Ltda"},
};

// Starts at 300000000, away from SmallIe's numbers from 200000000, so the two kinds of pair stay
// apart.
std::string FillerIe(int index) { return std::to_string(300000000 + index); }

void AddSmallPairs(TDatabaseLayout& layout) {
    for (int i = 0; i < SmallPairs; ++i) layout.Pairs.push_back({SmallCompany, SmallIe(i), SmallPairNotes});
}

// 43 digits from the serial, then the check digit.
std::string AccessKey(int serial) {
    char digits[64];
    // 25 fixed digits and the serial padded to 18 make the 43, so different serials give different
    // keys.
    std::snprintf(digits, sizeof digits, "3526120430124500019955001%018d", serial);
    const std::string key(digits);
    return key + server::Mod11CheckDigit(key);
}

// Values vary with the serial: 13 gives carrier number 13, an amount of 4.81 and the characters
// '1' and '6'. Every tenth note, from serial 0 on, has no amount. Issue times are one second
// apart.
server::TReceivedNote Note(const TNotePair& pair, int serial) {
    return {pair.Company,
            pair.Ie,
            AccessKey(serial),
            "Transportes Rodoviários Bandeirantes S.A. " + std::to_string(serial % 97),
            TDateTime::FromUnixMilliseconds(1767225600000LL + serial * 1000LL),
            serial % 10 ? std::optional<double>(serial * 0.37) : std::nullopt,
            static_cast<char>('0' + serial % 6),
            static_cast<char>('0' + serial % 7)};
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void AddPairs(server::TStore& store, const TDatabaseLayout& layout) {
    const TDateTime closing = TDateTime::EncodeDate(2026, 1, 31);
    std::set<std::string> companies;
    for (const TNotePair& pair : layout.Pairs) {
        // insert reports true only for a company's first pair, so a company with several pairs is
        // added once, and before its registrations.
        if (companies.insert(pair.Company).second) store.AddCompany({pair.Company, CompanyNames.at(pair.Company)});
        store.AddStateRegistration({pair.Company, pair.Ie, 31, closing});
    }
}

void ImportOrThrow(server::TStore& store, const std::vector<server::TReceivedNote>& notes) {
    const auto problems = store.ImportNotes(notes).Problems;
    if (!problems.empty()) throw std::runtime_error("bench notes refused: " + problems.front().Message);
}

void ImportNotes(server::TStore& store, const TDatabaseLayout& layout) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<server::TReceivedNote> batch;
    batch.reserve(ImportBatch);
    // The serial runs on across pairs and batches, which keeps every access key unique in the
    // database.
    int serial = 0;
    for (const TNotePair& pair : layout.Pairs) {
        for (int i = 0; i < pair.Notes; ++i) {
            batch.push_back(Note(pair, serial++));
            if (batch.size() < ImportBatch) continue;
            ImportOrThrow(store, batch);
            batch.clear();
            std::fprintf(stderr, "bench database %s: %d of %d notes, %.0f s\n", layout.Name.c_str(), serial,
                         layout.TotalNotes(), SecondsSince(start));
        }
    }
    // The rest below a full batch: 250,000 notes go as two batches of 100,000 and one of 50,000
    // here.
    if (!batch.empty()) ImportOrThrow(store, batch);
}

using TDatabaseHandle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Gives the first column of the first row, or -1 when the query cannot be prepared or yields no
// row. No expected count is negative, so a failure reads as a mismatch. With a pair, the query
// must take its company and IE as ?1 and ?2.
std::int64_t Count(sqlite3* db, const char* sql, const TNotePair* pair) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return -1;
    if (pair) {
        sqlite3_bind_text(statement, 1, pair->Company.data(), static_cast<int>(pair->Company.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, pair->Ie.data(), static_cast<int>(pair->Ie.size()), SQLITE_STATIC);
    }
    const std::int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Whether the file holds the layout at the schema version this program makes.
bool Matches(const std::filesystem::path& file, const TDatabaseLayout& layout) {
    if (!std::filesystem::exists(file)) return false;
    sqlite3* raw = nullptr;
    server::ConfigureSqliteProcess();
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the result is checked, because a failed open can still leave a handle to close.
    const TDatabaseHandle db(raw, &sqlite3_close);
    if (opened != SQLITE_OK) return false;
    // The schema version is the number of migrations, so adding one makes older files be built
    // again.
    if (Count(db.get(), "PRAGMA user_version", nullptr) != static_cast<std::int64_t>(server::SqliteMigrations().size()))
        return false;
    // The total rules out notes outside the layout's pairs; the loop below checks each pair's
    // share. Notes concluded since the build no longer count as awaiting, so they too lead to a
    // new build.
    if (Count(db.get(), "SELECT count(*) FROM received_notes", nullptr) != layout.TotalNotes()) return false;
    for (const TNotePair& pair : layout.Pairs) {
        const char* awaiting =
            "SELECT count(*) FROM received_notes WHERE company = ?1 AND ie = ?2 AND conclusion IS NULL";
        if (Count(db.get(), awaiting, &pair) != pair.Notes) return false;
    }
    return true;
}

void RemoveWithLog(const std::filesystem::path& file) {
    // Removing a file that does not exist is no error, so this may run before anything was built.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace

void BuildStore(const std::string& db, const TDatabaseLayout& layout) {
    const auto start = std::chrono::steady_clock::now();
    std::fprintf(stderr, "bench database %s: building %s (%d notes)\n", layout.Name.c_str(), db.c_str(),
                 layout.TotalNotes());
    server::TStore store({db, true});
    // The lowest iteration count allowed, set for the store and used for the operator's hash
    // alike, keeps password hashing cheap.
    store.SetPasswordIterations(server::kMinPasswordIterations);
    store.AddOperator({Login, server::HashPassword(Password, server::kMinPasswordIterations), true, false});
    AddPairs(store, layout);
    ImportNotes(store, layout);
    std::fprintf(stderr, "bench database %s: built in %.1f s\n", layout.Name.c_str(), SecondsSince(start));
}

std::string SmallIe(int index) { return std::to_string(200000000 + index); }

int TDatabaseLayout::TotalNotes() const {
    int total = 0;
    for (const TNotePair& pair : Pairs) total += pair.Notes;
    return total;
}

TDatabaseLayout MillionNotesLayout() {
    constexpr int Total = 1'000'000;
    TDatabaseLayout layout = BigAndMidPairsLayout();
    layout.Name = "notes-1000000";
    AddSmallPairs(layout);
    // Counted after the big, mid and small pairs are in, so the filler takes exactly what is
    // missing from the million.
    const int rest = Total - layout.TotalNotes();
    // The remainder goes one note each to the first pairs: a rest of 100 over 9 pairs would be 12
    // notes for the first and 11 for the other eight.
    for (int i = 0; i < FillerPairs; ++i)
        layout.Pairs.push_back({FillerCompany, FillerIe(i), rest / FillerPairs + (i < rest % FillerPairs)});
    return layout;
}

TDatabaseLayout BigAndSmallPairsLayout() {
    TDatabaseLayout layout{"notes-big-and-small", {{BigCompany, BigIe, BigPairNotes}}};
    AddSmallPairs(layout);
    return layout;
}

TDatabaseLayout BigAndMidPairsLayout() {
    return {"notes-big-and-mid", {{BigCompany, BigIe, BigPairNotes}, {BigCompany, MidIe, MidPairNotes}}};
}

std::filesystem::path PreparedDatabase(const std::filesystem::path& folder, const TDatabaseLayout& layout) {
    const std::filesystem::path file = folder / (layout.Name + ".db");
    if (Matches(file, layout)) return file;
    std::filesystem::create_directories(folder);
    // The process id keeps two processes that build the same layout out of each other's file.
    const std::filesystem::path building = folder / (layout.Name + ".building-" + std::to_string(::getpid()) + ".db");
    RemoveWithLog(building);
    try {
        BuildStore(building, layout);  // the store is closed, its log folded into the file, when Build returns
    } catch (...) {
        RemoveWithLog(building);
        throw;
    }
    RemoveWithLog(file);  // a log left beside an old file must not be applied to the new one
    // Within one folder the rename replaces the old name in one step, so a half-built database
    // never stands under the final name.
    std::filesystem::rename(building, file);
    // Checked again after the build, so that a layout the store did not take in full stops the
    // benchmark here.
    if (!Matches(file, layout))
        throw std::runtime_error("bench database " + file.string() + " does not hold its layout");
    return file;
}

}  // namespace bench
