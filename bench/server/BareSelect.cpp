/*
 * Steps a prepared SQLite statement to its end, or until two readers together reach a given count,
 * reading the columns of each row on the way. TBareSelect holds one connection and one statement;
 * a run is Start, then Step until the rows or the count run out, then a reset.
 * TBareReadFromBothEnds puts one such reader on the calling thread and another on THelper's
 * thread. While they run, the two share two atomic counts; the helper's totals are handed over
 * under its mutex.
 */
#include "BareSelect.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "store/AwaitingNotesQuery.h"
#include "store/SqliteProcess.h"

namespace bench {

TBareSelect::TBareSelect(const std::filesystem::path& file, TSelectFrom from) : file_(file) {
    // SQLite's settings as the server has them, or the reference would be
    // slowed by what the server does not pay (its count of memory in use).
    server::ConfigureSqliteProcess();
    if (!server::SqliteProcessConfigured())
        throw std::runtime_error(
            "SQLite was used in this process before its settings were made; the bare SELECT "
            "would not run as the server's");
    // NOMUTEX leaves the connection without a lock of its own, so one thread at a time may use it.
    // The read from both ends therefore opens two connections.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and it must be closed; the
        // message is copied first because it goes with the handle.
        const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open bench database " + file.string() + ": " + reason);
    }
    // As the store's readers: reading only, waiting out another's lock.
    // The file is in WAL mode already (it stays so); setting the mode again
    // takes a lock, which many readers opening at once would contend for.
    const char* setup = "PRAGMA foreign_keys = ON; PRAGMA query_only = ON;";
    if (sqlite3_busy_timeout(db_, 5000) != SQLITE_OK ||
        sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(
            db_, from == TSelectFrom::First ? server::kAwaitingNotesQuery : server::kAwaitingNotesFromLastQuery, -1,
            SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) != SQLITE_OK) {
        // The destructor does not run when the constructor throws, so both handles are released
        // here. Finalizing a null statement does nothing, which covers a failure before the
        // prepare.
        const std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(statement_);
        sqlite3_close(db_);
        throw std::runtime_error("cannot prepare the awaiting notes' query on " + file.string() + ": " + reason);
    }
}

TBareSelect::~TBareSelect() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
}

// The texts are bound without a copy, so their characters must stay in place until the run is
// over. The reset comes first because SQLite refuses to bind to a statement in the middle of its
// rows.
void TBareSelect::Start(std::string_view company, std::string_view ie) {
    sqlite3_reset(statement_);
    sqlite3_bind_text(statement_, 1, company.data(), static_cast<int>(company.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement_, 2, ie.data(), static_cast<int>(ie.size()), SQLITE_STATIC);
}

bool TBareSelect::Step(TSelectTotals& totals) {
    const int step = sqlite3_step(statement_);
    if (step == SQLITE_DONE) return false;
    if (step != SQLITE_ROW) Fail("stepping the awaiting notes' query");
    ++totals.Rows;
    // Every column read in the type it is stored in, as the store reads it.
    for (int column = 0, columns = sqlite3_column_count(statement_); column < columns; ++column) {
        switch (sqlite3_column_type(statement_, column)) {
            case SQLITE_INTEGER:
                benchmark::DoNotOptimize(sqlite3_column_int64(statement_, column));
                totals.Bytes += sizeof(sqlite3_int64);
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement_, column));
                totals.Bytes += sizeof(double);
                break;
            case SQLITE_NULL: break;
            default:
                // The text is asked for before its length, so that the length is that of the form
                // just read. Blobs come this way too.
                benchmark::DoNotOptimize(sqlite3_column_text(statement_, column));
                totals.Bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
        }
    }
    return true;
}

TSelectTotals TBareSelect::Run(std::string_view company, std::string_view ie) {
    Start(company, ie);
    TSelectTotals totals;
    while (Step(totals)) {
    }
    sqlite3_reset(statement_);
    return totals;
}

// The counts are compared every 64 rows, so the sum can pass total. With total 1000, this read at
// 512 and the other's published count at 448, the sum is 960 and it goes on; had the other
// published 512, the sum would be 1024 and it would stop, some middle notes having been read
// twice.
TSelectTotals TBareSelect::RunUntil(std::string_view company, std::string_view ie, std::size_t total,
                                    std::atomic<std::size_t>& mine, const std::atomic<std::size_t>& other) {
    Start(company, ie);
    TSelectTotals totals;
    while (Step(totals)) {
        if (totals.Rows % CheckEvery != 0) continue;
        // Relaxed order is enough: the counts guard no other data, and a value seen late costs
        // only some more rows.
        mine.store(totals.Rows, std::memory_order_relaxed);
        if (totals.Rows + other.load(std::memory_order_relaxed) >= total) break;
    }
    // Publishes the rows since the last check: a read that ends at 100 rows had published only 64.
    mine.store(totals.Rows, std::memory_order_relaxed);
    // After an early break the statement is still on a row; the reset ends its read transaction.
    sqlite3_reset(statement_);
    return totals;
}

// The read from the last note, on a thread that waits for each run.
class TBareReadFromBothEnds::THelper {
public:
    explicit THelper(const std::filesystem::path& file)
        : back_(file, TSelectFrom::Last), thread_([this](std::stop_token stop) { Serve(stop); }) {}
    ~THelper() {
        thread_.request_stop();
        // The empty work wakes Serve, whose wait looks at posted_ and not at the stop token. The
        // stop is requested first, so the loop ends at its next test.
        Post({});
    }

    void Start(std::string_view company, std::string_view ie, std::size_t total, std::atomic<std::size_t>& front) {
        // Both counts are zeroed before the thread wakes, as one left from the last run could stop
        // a read too early.
        front.store(0);
        read_.store(0);
        // The work keeps views of the caller's texts and a reference to front, which must all live
        // until Finish returns.
        Post([this, company, ie, total, &front] { totals_ = back_.RunUntil(company, ie, total, read_, front); });
    }
    std::atomic<std::size_t>& Read() { return read_; }
    // Waits for the run's end; rethrows its failure.
    TSelectTotals Finish() {
        std::unique_lock lock(mutex_);
        // work_ is emptied only after the run, so an empty work_ means the totals are ready.
        idle_.wait(lock, [&] { return !work_; });
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        return totals_;
    }

private:
    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            work_ = std::move(work);
            posted_ = true;
        }
        wake_.notify_one();
    }

    void Serve(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            wake_.wait(lock, [&] { return posted_; });
            posted_ = false;
            if (!work_) continue;
            // The read runs unlocked. totals_ and failure_ are written before the lock is taken
            // again and work_ emptied, which is what lets Finish see them whole.
            lock.unlock();
            try {
                work_();
            } catch (...) {
                failure_ = std::current_exception();
            }
            lock.lock();
            work_ = nullptr;
            idle_.notify_all();
        }
    }

    TBareSelect back_;
    std::atomic<std::size_t> read_ = 0;
    TSelectTotals totals_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::function<void()> work_;
    bool posted_ = false;
    // The last member, so that the thread starts when the others exist and is joined before they
    // go.
    std::jthread thread_;
};

TBareReadFromBothEnds::TBareReadFromBothEnds(const std::filesystem::path& file)
    : front_(file), helper_(std::make_unique<THelper>(file)) {}

TBareReadFromBothEnds::~TBareReadFromBothEnds() = default;

TSelectTotals TBareReadFromBothEnds::Run(std::string_view company, std::string_view ie, std::size_t total) {
    std::atomic<std::size_t> front = 0;
    helper_->Start(company, ie, total, front);
    TSelectTotals totals = front_.RunUntil(company, ie, total, front, helper_->Read());
    const TSelectTotals back = helper_->Finish();
    totals.Rows += back.Rows;
    totals.Bytes += back.Bytes;
    return totals;
}

void TBareSelect::Fail(std::string_view doing) const {
    throw std::runtime_error("bench database " + file_.string() + ": " + sqlite3_errmsg(db_) + " (" +
                             std::string(doing) + ")");
}

}  // namespace bench
