// The game's failure reports.
#pragma once

#include <string>

namespace Platform {
struct CrashInfo;
}

// A failed data lookup or consistency test in game code: one red log line,
// caption + ": " + message + two line feeds + file + ", line " + line, and
// the active profile's "NumOfAssert" goes up by one. Does nothing while an
// exception is unwinding the stack. The caller goes on.
void ReportAssertion(const std::string& caption, const std::string& message, const std::string& file, int line);

// The crash report, run by the fatal-signal handler: "FATAL ERROR" with the
// kind of the fault and four plain lines in the log, a text report with the
// backtrace in the user folder's "CRASHDUMP" folder, then the site link is
// opened as at a normal exit. Uses only what PrepareCrashDump laid out, and
// only async-signal-safe calls.
void WriteCrashDump(const Platform::CrashInfo& info);

// The kind text of a fault: "Access violation!", "Stack overflow!",
// "In page error!", "Divide by zero!" or "Unhandled exception!".
const char* CrashKindText(const Platform::CrashInfo& info);

// Installs the fatal-signal and terminate handlers with WriteCrashDump and
// prepares it (PrepareCrashDump).
void InstallCrashDumpHandler();

// Takes, for the crash report, the log's path, the user folder and the
// site link that GameInfo::GoToSite would open now. Call again once the log
// is open and the start-up settings are read; the report uses the latest.
void PrepareCrashDump();
