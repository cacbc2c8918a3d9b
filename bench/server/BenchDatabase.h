#pragma once
// The databases the server's benchmarks run on: pairs of company and IE with
// a given number of notes awaiting conclusion each, and one operator who may
// open the screen. A database is built once into a folder and reused by
// later runs while its schema version and its notes still match the layout.
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A test-only operator of the benchmark databases, never printed.
inline constexpr const char* Login = "bench";
inline constexpr const char* Password = "bench-senha";

inline constexpr const char* BigCompany = "01";
inline constexpr const char* BigIe = "100000001";  // 100,000 notes
inline constexpr const char* MidIe = "100000002";  // 30,000 notes, of BigCompany
inline constexpr const char* SmallCompany = "02";  // SmallPairs IEs of 50 notes
inline constexpr int BigPairNotes = 100'000;
inline constexpr int MidPairNotes = 30'000;
inline constexpr int SmallPairs = 64;
inline constexpr int SmallPairNotes = 50;

std::string SmallIe(int index);

struct TNotePair {
    std::string Company;
    std::string Ie;
    int Notes = 0;
};

struct TDatabaseLayout {
    std::string Name;  // the file's name in its folder, without extension
    std::vector<TNotePair> Pairs;
    int TotalNotes() const;
};

// 1,000,000 notes: the big pair, the mid pair, the small pairs, and filler
// pairs of company 03 that hold the rest.
TDatabaseLayout MillionNotesLayout();
// The big pair and the mid pair alone.
TDatabaseLayout BigAndMidPairsLayout();
// The big pair and the small pairs.
TDatabaseLayout BigAndSmallPairsLayout();

// Fills the new store that the setting names (a SQLite file, a PostgreSQL
// database) with the layout and the bench operator, reporting its progress
// on standard error. Throws what the store throws.
void BuildStore(const std::string& db, const TDatabaseLayout& layout);

// The layout's database file in folder, built when it is missing or no
// longer matches (another schema version, other counts of notes). Building
// writes a file of its own and renames it into place when done, so a
// stopped build leaves nothing that could be taken for a database. Throws
// std::runtime_error saying which step failed.
std::filesystem::path PreparedDatabase(const std::filesystem::path& folder, const TDatabaseLayout& layout);

}  // namespace bench
