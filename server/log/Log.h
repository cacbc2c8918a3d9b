#pragma once
// The server's log: one line per event on standard error, whole lines even
// when several threads write at once. Each line carries its level, and lines
// below the threshold (info by default) are dropped. Lines of the same kind
// that come too often, and lines beyond a ceiling of bytes a second, are
// left out and summarised (TLogFloodGuard.h). What must stay on record (the
// audit trail, log/AuditLog.h) takes LogAlways: whatever the threshold,
// never summarised, never dropped.
//
// Two forms, chosen once from the environment:
// - started by systemd with standard error on the journal (JOURNAL_STREAM
//   names the stream standard error is, sd-daemon(3)): "<3>line", the
//   priority prefix journald reads (3 error, 4 warning, 5 notice, 6 info,
//   7 debug) and
//   no time stamp, since the journal stamps every line itself;
// - otherwise: "2026-01-05T13:30:00Z warning line", the UTC time and the
//   level's name.
//
// A line starts with the part that writes it ("rpc ...", "auditoria: ...") and
// names what a client sent only through Escaped (log/Escaped.h), never a
// password.
#include <optional>
#include <string_view>

namespace server {

enum class ELogLevel { Error, Warning, Notice, Info, Debug };

void LogError(std::string_view line);
void LogWarning(std::string_view line);
void LogNotice(std::string_view line);
void LogInfo(std::string_view line);
void LogDebug(std::string_view line);
void Log(ELogLevel level, std::string_view line);
void LogAlways(ELogLevel level, std::string_view line);
// The summaries of the lines left out in an interval that has ended; called
// now and then by a program that runs for long, so that they come also when
// no later line brings them.
void WriteDueLogSummaries();

// Whether lines of level are written: for a debug line whose making costs.
bool LogWritten(ELogLevel level);

// Lines of this level and more severe ones are written.
void SetLogThreshold(ELogLevel threshold);

// Whether lines take the journal's form: for the program's own last words,
// which go to the terminal plain and to the journal as errors.
bool LogGoesToJournal();

// "error", "warning", "notice", "info" or "debug"; nullopt for anything else.
std::optional<ELogLevel> ParseLogLevel(std::string_view name);
const char* LogLevelName(ELogLevel level);

}  // namespace server
