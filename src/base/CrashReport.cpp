/*
 * Writes two kinds of failure report. ReportAssertion logs and counts a failed check while the
 * game goes on; WriteCrashDump runs in the fatal-signal handler and writes to the log and to a
 * report file. The handler may not allocate, so PrepareCrashDump collects the paths and the site
 * command beforehand in a CrashSetup and publishes it through an atomic pointer. Until that has
 * happened WriteCrashDump does nothing.
 */
#include "base/CrashReport.h"

#include "base/GameInfo.h"

#include "core/Log.h"
#include "platform/CrashHandler.h"
#include "platform/Launch.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <unistd.h>
#include <vector>

void ReportAssertion(const std::string& caption, const std::string& message, const std::string& file, int line)
{
    // Building the strings below may throw, and an exception that leaves a destructor during
    // unwinding ends the program.
    if (std::uncaught_exceptions() > 0)
        return;
    appLog.Write(caption + ": " + message + "\n\n" + file + ", line " + std::to_string(line), "Red");
    gameInfo.setLocalInt("NumOfAssert", gameInfo.getLocalInt("NumOfAssert", 0) + 1);
}

namespace {

// What the report needs, laid out while the program runs normally: the
// report itself may not allocate.
struct CrashSetup
{
    std::string logPath;
    std::string dumpFolder;
    Platform::PreparedCommand site;
};

// Null until the first PrepareCrashDump. A set-up is not changed once it is stored here, so the
// handler can read it without a lock.
std::atomic<CrashSetup*> g_setup{nullptr};

// The log's markup, as LogFile writes its lines.
const char kStampOpen[] = "<B><Font Size = 1 Color = DarkGreen Face = Verdana><";
const char kStampClose[] = "> </Font></B>";
const char kErrorTitleOpen[] = "<B><Font Size = 1 Color = Red Face = Verdana>";
const char kErrorTitleClose[] = " : </B></Font><Font Size = 1 Color = Black Face = Verdana>";
const char kPlainOpen[] = "<Font Size = 1 Color = Black Face = Verdana>";
const char kLineClose[] = "</Font><BR>";

void AddDate(Platform::SafeText& text, const Platform::CivilTime& t)
{
    text.AddPadded(t.day, 2).Add(".").AddPadded(t.month, 2).Add(".").AddPadded(t.year, 4);
    text.Add(" - ").AddPadded(t.hour, 2).Add(":").AddPadded(t.minute, 2).Add(":").AddPadded(t.second, 2);
}

void LogLine(const CrashSetup& setup, const Platform::SafeText& line)
{
    Platform::AppendToFile(setup.logPath.c_str(), line.Text(), line.Length());
}

void LogPlain(const CrashSetup& setup, Platform::SafeText& line, const char* text)
{
    // The caller uses one buffer for all its lines, so it is emptied first; text must therefore
    // not point into line.
    line.Clear();
    line.Add(kPlainOpen).Add(text).Add(kLineClose);
    LogLine(setup, line);
}

void WriteReportFile(const CrashSetup& setup, const Platform::CrashInfo& info, const char* kind,
                     const Platform::CivilTime& t)
{
    Platform::MakeFolder(setup.dumpFolder.c_str());
    Platform::SafeText path;
    // Time, process and thread together form the name, so two processes that fail within the same
    // second write separate files.
    path.Add(setup.dumpFolder.c_str()).Add("/v1.0-");
    path.AddPadded(t.year, 4).AddPadded(t.month, 2).AddPadded(t.day, 2).Add("-");
    path.AddPadded(t.hour, 2).AddPadded(t.minute, 2).AddPadded(t.second, 2).Add("-");
    path.AddDecimal(Platform::SafeProcessId()).Add("-").AddDecimal(Platform::SafeThreadId()).Add(".dmp");
    // A path that was cut short would name some other file, so no report is written then.
    if (path.Overflowed())
        return;
    const int fd = Platform::CreateFileForWriting(path.Text());
    if (fd < 0)
        return;
    Platform::SafeText text;
    text.Add("Crash report v1.0\nKind: ").Add(kind).Add("\nTime: ");
    text.AddPadded(t.year, 4).Add("-").AddPadded(t.month, 2).Add("-").AddPadded(t.day, 2).Add(" ");
    text.AddPadded(t.hour, 2).Add(":").AddPadded(t.minute, 2).Add(":").AddPadded(t.second, 2);
    text.Add("\nProcess: ").AddDecimal(Platform::SafeProcessId());
    text.Add("\nThread: ").AddDecimal(Platform::SafeThreadId());
    text.Add("\nSignal: ").AddDecimal(info.signal).Add(" (code ").AddDecimal(info.code).Add(")");
    text.Add("\nAddress: ").AddHex(info.address, 16);
    text.Add("\nFault address: ").AddHex(info.faultAddress, 16);
    if (info.exceptionText)
        text.Add("\nException: ").Add(info.exceptionText);
    text.Add("\nBacktrace:\n");
    // The text goes out before the backtrace is taken, so it is already in the file if walking a
    // damaged stack fails.
    Platform::WriteAll(fd, text.Text(), text.Length());
    Platform::WriteBacktrace(fd);
    close(fd);
}

} // namespace

const char* CrashKindText(const Platform::CrashInfo& info)
{
    switch (info.signal) {
    case SIGSEGV:
        return info.stackOverflow ? "Stack overflow!" : "Access violation!";
    case SIGBUS:
        return "In page error!";
    case SIGFPE:
        // SIGFPE also covers floating-point faults; only the integer division has a text of its
        // own, the others get the general one.
        if (info.code == FPE_INTDIV)
            return "Divide by zero!";
        break;
    default:
        break;
    }
    return "Unhandled exception!";
}

void WriteCrashDump(const Platform::CrashInfo& info)
{
    const CrashSetup* setup = g_setup.load();
    if (!setup)
        return;
    const char* kind = CrashKindText(info);
    const Platform::CivilTime now = Platform::SafeLocalTime();

    Platform::SafeText line;
    line.Add(kStampOpen);
    AddDate(line, now);
    line.Add(kStampClose).Add(kErrorTitleOpen).Add("FATAL ERROR").Add(kErrorTitleClose).Add(kind).Add(kLineClose);
    LogLine(*setup, line);
    LogPlain(*setup, line, "Exception information");
    Platform::SafeText value;
    value.Add("Exception adress : ").AddHex(info.address, 16);
    LogPlain(*setup, line, value.Text());
    value.Clear();
    // In these log lines "flags" is the signal's code and "code" is the signal's number; the
    // report file calls the same two values "code" and "Signal".
    value.Add("Exception flags : ").AddDecimal(info.code);
    LogPlain(*setup, line, value.Text());
    value.Clear();
    value.Add("Exception code : ").AddDecimal(info.signal);
    LogPlain(*setup, line, value.Text());

    WriteReportFile(*setup, info, kind, now);
    // Comes last, after both reports are written. The command is valid only if GetSiteLink gave a
    // link when the set-up was made.
    if (setup->site.IsValid())
        setup->site.Start();
}

void PrepareCrashDump()
{
    // Filled in completely before the exchange below makes it visible, so a handler on another
    // thread finds either the old set-up or the whole new one.
    CrashSetup* setup = new CrashSetup;
    setup->logPath = appLog.GetPath();
    setup->dumpFolder = userFolder + "CRASHDUMP";
    std::string link;
    if (gameInfo.GetSiteLink(link))
        setup->site.Prepare("xdg-open", {link});
    Platform::TakeLocalTimeOffset();
    // A report may be running on another thread: earlier set-ups are kept
    // for the life of the process (there are only a few).
    static std::vector<CrashSetup*> retired;
    if (CrashSetup* old = g_setup.exchange(setup))
        retired.push_back(old);
}

void InstallCrashDumpHandler()
{
    // Prepared first, so that a signal arriving just after the installation already finds a
    // set-up.
    PrepareCrashDump();
    Platform::InstallCrashHandler(&WriteCrashDump);
}
