#pragma once
// The reference for getPendencias: the store's own SELECT of a pair's notes
// awaiting conclusion (store/AwaitingNotesQuery.h), on the same file, through
// the sqlite3 API alone: every row stepped and every column read in its
// stored type, no packet made.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

struct TSelectTotals {
    std::size_t Rows = 0;
    std::size_t Bytes = 0;  // of the columns read: texts by their length, a number as 8
};

// Where a read starts: the list's first note, or its last (the query in the
// other order).
enum class TSelectFrom { First, Last };

class TBareSelect {
public:
    // Opens the file as the store opens its readers and prepares the query.
    // Throws std::runtime_error naming the file and what failed.
    explicit TBareSelect(const std::filesystem::path& file, TSelectFrom from = TSelectFrom::First);
    ~TBareSelect();
    TBareSelect(const TBareSelect&) = delete;
    TBareSelect& operator=(const TBareSelect&) = delete;

    TSelectTotals Run(std::string_view company, std::string_view ie);
    // The rows until, with the other read's, total have been read: every
    // CheckEvery rows this read publishes its count in mine and reads the
    // other's, as the server's two reads of a list tell each other.
    static constexpr std::size_t CheckEvery = 64;
    TSelectTotals RunUntil(std::string_view company, std::string_view ie, std::size_t total,
                           std::atomic<std::size_t>& mine, const std::atomic<std::size_t>& other);

private:
    void Start(std::string_view company, std::string_view ie);
    // Steps one row and reads its columns into totals; false at the end.
    bool Step(TSelectTotals& totals);
    [[noreturn]] void Fail(std::string_view doing) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// The floor of the server's read of a long list (rdm/ReadFromBothEnds.h):
// the same SELECT stepped by two threads at once, this one's from the first
// note and a helper's from the last, until together they have read every
// note; the helper waits between runs, as the server's does.
class TBareReadFromBothEnds {
public:
    explicit TBareReadFromBothEnds(const std::filesystem::path& file);
    ~TBareReadFromBothEnds();
    TBareReadFromBothEnds(const TBareReadFromBothEnds&) = delete;
    TBareReadFromBothEnds& operator=(const TBareReadFromBothEnds&) = delete;

    // The rows of both reads together; total is the list's length.
    TSelectTotals Run(std::string_view company, std::string_view ie, std::size_t total);

private:
    class THelper;
    TBareSelect front_;
    std::unique_ptr<THelper> helper_;
};

}  // namespace bench
