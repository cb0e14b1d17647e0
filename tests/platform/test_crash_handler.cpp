// The fatal-signal handler's own rules, in child processes: the report runs
// once, and the crash time follows the local time zone without asking it.
#include "platform/CrashHandler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The reporter gets nothing but the CrashInfo, so the pipe's write end reaches it through this
// variable.
int reportsPipe = -1;

void FaultingReporter(const Platform::CrashInfo& info)
{
    // Sends the signal's last digit as one character, for example '7' for a signal numbered 7.
    // Inside a signal handler only calls such as write and _exit may be used.
    const char mark = static_cast<char>('0' + info.signal % 10);
    if (write(reportsPipe, &mark, 1) < 0)
        _exit(3);
    // volatile keeps the compiler from dropping the store through null.
    volatile int* volatile target = nullptr;
    *target = 2;   // a second fault inside the report
}

TEST(CrashHandler, AFaultInsideTheReportEndsTheProcessAtOnce)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        // The core size limit does not apply when the system pipes cores to a program, so the
        // child is made undumpable too.
        prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
        reportsPipe = fds[1];
        Platform::InstallCrashHandler(&FaultingReporter);
        raise(SIGBUS);
        _exit(0);
    }
    // While the parent holds a write end, read would never see the end of the pipe.
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::string marks;
    char buffer[16];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        marks.append(buffer, static_cast<std::size_t>(got));
    close(fds[0]);
    // One report (for SIGBUS), then the fault inside it ended everything.
    EXPECT_EQ(marks, std::to_string(SIGBUS % 10));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

TEST(CrashHandler, TheCrashTimeIsTheLocalTimeOfTheOffsetTakenBefore)
{
    const char* previous = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    // POSIX counts these offsets westwards: "XYZ-5:30" is five and a half hours ahead of UTC,
    // "ABC+11" eleven behind.
    for (const char* zone : {"UTC0", "XYZ-5:30", "ABC+11"}) {
        setenv("TZ", zone, 1);
        tzset();
        Platform::TakeLocalTimeOffset();
        const std::time_t now = std::time(nullptr);
        const Platform::CivilTime civil = Platform::SafeLocalTime();
        std::tm local = {};
        localtime_r(&now, &local);
        std::tm fromCivil = {};
        fromCivil.tm_year = civil.year - 1900;
        fromCivil.tm_mon = civil.month - 1;
        fromCivil.tm_mday = civil.day;
        fromCivil.tm_hour = civil.hour;
        fromCivil.tm_min = civil.minute;
        fromCivil.tm_sec = civil.second;
        fromCivil.tm_isdst = -1;
        // The clock is read twice, so the two times may differ slightly.
        EXPECT_LE(std::abs(std::difftime(std::mktime(&fromCivil), std::mktime(&local))), 2.0) << zone;
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    Platform::TakeLocalTimeOffset();
}

TEST(CrashHandler, SafeTextFormatsNumbersAndStopsAtItsEnd)
{
    Platform::SafeText text;
    text.AddHex(0xBEEF, 16).Add(" ").AddDecimal(-42).Add(" ").AddPadded(7, 2).Add(" ").AddUnsigned(3221225477ULL);
    EXPECT_STREQ(text.Text(), "000000000000BEEF -42 07 3221225477");
    EXPECT_FALSE(text.Overflowed());
    const std::string longText(Platform::SafeText::kCapacity + 10, 'x');
    text.Add(longText.c_str());
    EXPECT_TRUE(text.Overflowed());
    // One place of the capacity is kept for the terminating zero.
    EXPECT_EQ(text.Length(), Platform::SafeText::kCapacity - 1);
}

} // namespace
