/*
 * Takes a line through the threshold, the flood guard and one of two output forms to standard
 * error. Log tests the level before taking the lock, so a dropped line costs one atomic load;
 * under the lock the guard decides what is written, and stderr is flushed. LogAlways takes the
 * same lock but goes round both threshold and guard. The mutex covers the guard's counts as well
 * as the writing, so the guard must not be reached without it.
 */
#include "Log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "TLogFloodGuard.h"

namespace server {

namespace {

std::atomic<ELogLevel> threshold{ELogLevel::Info};

// Both arrays are indexed by the value of ELogLevel, and ParseLogLevel turns an index back into a
// level, so their order must follow the enum's: Warning is 1, hence "warning" and 4.
constexpr std::array<const char*, 5> kNames = {"error", "warning", "notice", "info", "debug"};
constexpr std::array<int, 5> kJournalPriorities = {3, 4, 5, 6, 7};

// Whether standard error is the journal stream systemd named: JOURNAL_STREAM
// holds "device:inode" of that stream, and a program whose standard error was
// redirected since must not take the journal's form.
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    if (!stream || fstat(STDERR_FILENO, &status) != 0) return false;
    const std::string own =
        std::to_string(static_cast<unsigned long long>(status.st_dev)) + ":" + std::to_string(status.st_ino);
    // Compares the text, since the right operand makes a std::string comparison and not one of
    // pointers. A redirected stderr has another device or inode, so the strings differ.
    return own == stream;
}

void WriteJournalLine(ELogLevel level, std::string_view line) {
    // The precision is needed because a string_view need not end in a zero byte.
    std::fprintf(stderr, "<%d>%.*s\n", kJournalPriorities[static_cast<int>(level)], static_cast<int>(line.size()),
                 line.data());
}

void WriteStampedLine(ELogLevel level, std::string_view line) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::fprintf(stderr, "%s %s %.*s\n", stamp, LogLevelName(level), static_cast<int>(line.size()), line.data());
}

}  // namespace

bool LogGoesToJournal() {
    // Worked out at the first call and kept: a later change of the environment or of stderr does
    // not change the form.
    static const bool journal = StderrIsJournal();
    return journal;
}

namespace {

std::mutex writing;

void WriteLine(ELogLevel level, std::string_view line) {
    if (LogGoesToJournal())
        WriteJournalLine(level, line);
    else
        WriteStampedLine(level, line);
}

// Under writing's lock.
TLogFloodGuard& FloodGuard() {
    // Built at first use, so the first interval starts then and not at program start.
    static TLogFloodGuard guard({}, TLogFloodGuard::TClock::now());
    return guard;
}

}  // namespace

void Log(ELogLevel level, std::string_view line) {
    if (!LogWritten(level)) return;
    const std::lock_guard lock(writing);
    // Admit may return summaries of earlier lines ahead of this one. They differ from line and go
    // out as notices, so an error that happens to carry them does not lend them its level.
    for (const std::string& admitted : FloodGuard().Admit(line, TLogFloodGuard::TClock::now()))
        WriteLine(admitted == line ? level : ELogLevel::Notice, admitted);
    std::fflush(stderr);
}

void LogAlways(ELogLevel level, std::string_view line) {
    const std::lock_guard lock(writing);
    WriteLine(level, line);
    std::fflush(stderr);
}

void WriteDueLogSummaries() {
    const std::lock_guard lock(writing);
    for (const std::string& summary : FloodGuard().Due(TLogFloodGuard::TClock::now()))
        WriteLine(ELogLevel::Notice, summary);
    std::fflush(stderr);
}

void LogError(std::string_view line) { Log(ELogLevel::Error, line); }
void LogWarning(std::string_view line) { Log(ELogLevel::Warning, line); }
void LogNotice(std::string_view line) { Log(ELogLevel::Notice, line); }
void LogInfo(std::string_view line) { Log(ELogLevel::Info, line); }
void LogDebug(std::string_view line) { Log(ELogLevel::Debug, line); }

bool LogWritten(ELogLevel level) {
    // Notice passes even when the threshold is Error. Otherwise a smaller value is more severe: at
    // Info (3), Warning (1) is written and Debug (4) is not.
    return level == ELogLevel::Notice || level <= threshold.load(std::memory_order_relaxed);
}

void SetLogThreshold(ELogLevel level) { threshold.store(level, std::memory_order_relaxed); }

std::optional<ELogLevel> ParseLogLevel(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<ELogLevel>(i);
    return std::nullopt;
}

const char* LogLevelName(ELogLevel level) { return kNames[static_cast<int>(level)]; }

}  // namespace server
