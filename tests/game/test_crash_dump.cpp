// Crash reports: each case runs in a child process that installs the
// handler and then fails; the parent reads the log and the report file the
// child left and checks how it ended.
#include "base/CrashReport.h"

#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "FakeProgram.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <regex>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Being volatile, it has to be read on each call, so the compiler cannot treat the recursion as
// endless and reshape it.
volatile bool keepRecursing = true;

void NullWrite()
{
    // The pointer itself is volatile too, so the compiler must load it and cannot see that it is
    // null; the volatile target keeps the store from being dropped.
    volatile int* volatile target = nullptr;
    *target = 1;
}

[[gnu::noinline]] int Recurse(int depth)
{
    // Each call takes at least 1 KiB of stack, so a stack of 8 MiB is used up within 8192 calls.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!keepRecursing)
        return frame[0];
    // Reading the frame after the inner call returns keeps this from being a tail call, which
    // could become a loop that never fills the stack.
    return Recurse(depth + 1) + frame[0];
}

void Overflow()
{
    Recurse(0);
}

// The crash must be the processor's: the undefined-behaviour checker of the
// sanitizer build would stop the program before it.
#if defined(__clang__)
__attribute__((no_sanitize("undefined")))
#endif
void DivideByZero()
{
    // Volatile operands keep the division from being folded away at compile time, so it is really
    // executed.
    volatile int numerator = 7;
    volatile int zero = 0;
    volatile int result = numerator / zero;
    (void)result;
}

[[gnu::noinline]] void Throw()
{
    throw std::runtime_error("no one catches this");
}

// An exception that reaches a noexcept boundary calls std::terminate, which ends in SIGABRT.
// Without the boundary it could travel up into the test framework's own handlers, which the forked
// child inherits, and be caught there.
void Uncaught() noexcept
{
    Throw();
}

struct Outcome {
    // The raw value from waitpid; read it through WIFSIGNALED and WTERMSIG.
    int status = 0;
    pid_t pid = 0;
    std::string log;
};

// Forks a child for each crash, and shares the scratch folder with it: the child writes its log
// and report there, and the parent reads them once the child has ended. Settings the child changes
// stay in its own copy of memory, so neither the parent nor a later case sees them.
class CrashDump : public ::testing::Test {
protected:
    std::string Folder() const { return folder.path.string() + "/"; }

    // Runs `crash` in a child with the handler installed; `prepare` runs in
    // the child first.
    template <class Prepare>
    Outcome RunChild(void (*crash)(), Prepare prepare)
    {
        const std::string logPath = Folder() + "log.htm";
        const pid_t pid = fork();
        if (pid == 0) {
            // No core file from these deliberate crashes.
            struct rlimit none = {0, 0};
            setrlimit(RLIMIT_CORE, &none);
            // A zero size limit does not stop a core that the system pipes to a collecting
            // program; a process marked as not dumpable produces none there either.
            prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
            userFolder = Folder();
            // The log and the user folder are set before the handler goes in, so a crash finds
            // both in place.
            appLog.Open(logPath, true);
            prepare();
            InstallCrashDumpHandler();
            crash();
            // Reached only if the crash did not happen. _exit skips exit handlers and destructors,
            // so the child cannot carry on as a second test run; status 0 then fails the callers'
            // WIFSIGNALED checks.
            _exit(0);
        }
        Outcome outcome;
        outcome.pid = pid;
        // Blocks until the child is gone, so the log read next is no longer being written by it.
        const pid_t waited = waitpid(pid, &outcome.status, 0);
        EXPECT_EQ(waited, pid) << std::strerror(errno);
        outcome.log = filestest::ReadText(logPath);
        return outcome;
    }
    Outcome RunChild(void (*crash)())
    {
        return RunChild(crash, [] {});
    }

    std::vector<std::filesystem::path> Reports() const
    {
        std::vector<std::filesystem::path> files;
        // With an error code, a missing folder gives an empty list instead of an exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path / "CRASHDUMP", ec))
            files.push_back(entry.path());
        return files;
    }

    filestest::ScratchFolder folder;
};

TEST_F(CrashDump, EachKindOfCrashIsLoggedAndReportedAndEndsByItsSignal)
{
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        const char* kind;
        const char* exception;
    } cases[] = {
        {"null write", &NullWrite, SIGSEGV, "Access violation!", nullptr},
        {"recursion", &Overflow, SIGSEGV, "Stack overflow!", nullptr},
        {"division by zero", &DivideByZero, SIGFPE, "Divide by zero!", nullptr},
        {"uncaught exception", []() { Uncaught(); }, SIGABRT, "Unhandled exception!",
         "Exception: uncaught exception std::runtime_error: no one catches this"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's report, so that the count of one below belongs to this
        // crash.
        std::filesystem::remove_all(folder.path / "CRASHDUMP");
        const std::time_t before = std::time(nullptr);
        const Outcome outcome = RunChild(c.crash);

        ASSERT_TRUE(WIFSIGNALED(outcome.status)) << "exit status " << outcome.status;
        EXPECT_EQ(WTERMSIG(outcome.status), c.signal);

        EXPECT_NE(outcome.log.find(std::string("Color = Red Face = Verdana>FATAL ERROR : </B></Font>"
                                               "<Font Size = 1 Color = Black Face = Verdana>") +
                                   c.kind + "</Font><BR>"),
                  std::string::npos)
            << outcome.log;
        // The address is fixed at 16 hexadecimal digits, the flags may be negative, and the code
        // is the signal's number, such as 11 for SIGSEGV.
        const std::regex plainLines(
            "Verdana>Exception information</Font><BR>"
            "<Font Size = 1 Color = Black Face = Verdana>Exception adress : [0-9A-F]{16}</Font><BR>"
            "<Font Size = 1 Color = Black Face = Verdana>Exception flags : -?[0-9]+</Font><BR>"
            "<Font Size = 1 Color = Black Face = Verdana>Exception code : " +
            std::to_string(c.signal) + "</Font><BR>");
        EXPECT_TRUE(std::regex_search(outcome.log, plainLines)) << outcome.log;

        const auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        const std::string name = reports[0].filename().string();
        const std::string pid = std::to_string(outcome.pid);
        std::smatch parts;
        // The process id stands twice because the crash is on the child's main thread, whose
        // thread id on Linux equals the process id: child 4711 gives a name ending in
        // "-4711-4711.dmp".
        ASSERT_TRUE(std::regex_match(name, parts, std::regex("v1\\.0-(\\d{8})-(\\d{6})-" + pid + "-" + pid + "\\.dmp")))
            << name;
        // The name carries the local time of the crash.
        std::tm local = {};
        strptime((parts[1].str() + parts[2].str()).c_str(), "%Y%m%d%H%M%S", &local);
        // Lets mktime work out whether daylight saving applies; the zero from the initialiser
        // would claim it does not and put summer times an hour off.
        local.tm_isdst = -1;
        const std::time_t named = std::mktime(&local);
        // The name holds whole seconds, so a second of slack is allowed on both sides.
        EXPECT_LE(before - 1, named);
        EXPECT_LE(named, std::time(nullptr) + 1);

        const std::string report = filestest::ReadText(reports[0]);
        EXPECT_NE(report.find(std::string("Kind: ") + c.kind), std::string::npos) << report;
        EXPECT_NE(report.find("Thread: " + pid), std::string::npos) << report;
        const std::size_t trace = report.find("Backtrace:\n");
        ASSERT_NE(trace, std::string::npos) << report;
        // The search starts at the heading, so an address earlier in the report cannot satisfy it.
        EXPECT_NE(report.find("[0x", trace), std::string::npos) << report;
        if (c.exception) {
            EXPECT_NE(report.find(c.exception), std::string::npos) << report;
        }
    }
}

TEST_F(CrashDump, TheSiteOpensAfterACrashEvenWithoutAReportFile)
{
    testsupport::FakeProgram opener("xdg-open");
    // A file where the report folder should be: no report can be made.
    filestest::WriteFile(folder.path / "CRASHDUMP", "in the way");
    const Outcome outcome = RunChild(&NullWrite, [] {
        gameInfo.SetScreenSaverMode(false);
        gameInfo.setGlobalBool("GoToSite", true);
        gameInfo.setGlobalString("SitePath", "https://example.test/after-crash");
    });
    ASSERT_TRUE(WIFSIGNALED(outcome.status));
    EXPECT_EQ(WTERMSIG(outcome.status), SIGSEGV);
    EXPECT_NE(outcome.log.find("Exception code : 11"), std::string::npos);
    // The opener can outlive the crashed child, so its record is waited for.
    EXPECT_EQ(opener.Arguments(5.0), "https://example.test/after-crash\n");
}

TEST_F(CrashDump, NoSiteInScreensaverModeOrForALinkThatIsNotWeb)
{
    testsupport::FakeProgram opener("xdg-open");
    // Each pass leaves one reason to refuse: first a web link in screensaver mode, then a file
    // link with that mode off.
    for (bool screensaver : {true, false}) {
        const Outcome outcome = RunChild(&DivideByZero, [screensaver] {
            gameInfo.SetScreenSaverMode(screensaver);
            gameInfo.setGlobalBool("GoToSite", true);
            gameInfo.setGlobalString("SitePath", screensaver ? "https://example.test/" : "file:///etc/passwd");
        });
        EXPECT_TRUE(WIFSIGNALED(outcome.status));
    }
    // Give a wrongly started opener the time to write its record.
    usleep(200 * 1000);
    // Checked once after both passes, so a start in either would show.
    EXPECT_EQ(opener.Arguments(), "");
}

} // namespace
