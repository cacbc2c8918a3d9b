#pragma once
// The reference for getPendencias: the store's own SELECT of a pair's notes
// awaiting conclusion (store/AwaitingNotesQuery.h), on the same file, through
// the sqlite3 API alone: every row stepped and every column read in its
// stored type, no packet made.
#include <cstddef>
#include <filesystem>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

struct TSelectTotals {
    std::size_t Rows = 0;
    std::size_t Bytes = 0;  // of the columns read: texts by their length, a number as 8
};

class TBareSelect {
public:
    // Opens the file as the store opens its readers and prepares the query.
    // Throws std::runtime_error naming the file and what failed.
    explicit TBareSelect(const std::filesystem::path& file);
    ~TBareSelect();
    TBareSelect(const TBareSelect&) = delete;
    TBareSelect& operator=(const TBareSelect&) = delete;

    TSelectTotals Run(std::string_view company, std::string_view ie);

private:
    [[noreturn]] void Fail(std::string_view doing) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace bench
