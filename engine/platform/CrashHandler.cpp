/*
 * Catches fatal signals and uncaught exceptions, describes them in a CrashInfo and passes it to
 * the installed reporter before the signal's default action ends the process. InstallCrashHandler
 * prepares early what the handler relies on: the local time offset, the unwinder and a separate
 * signal stack. An uncaught exception is first turned into text by the terminate handler, whose
 * abort then reaches the same signal handler. The remaining functions build text in a fixed
 * buffer, write files, and supply the time, ids and backtrace for a report.
 */
#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<CrashReporter> g_reporter{nullptr};
// Set by the first failure and never cleared, so a process makes at most one report.
std::atomic<bool> g_reporting{false};
// Seconds east of UTC; while it is zero, SafeLocalTime yields UTC.
std::atomic<long> g_localOffset{0};
bool g_installed = false;

// The description of an exception that nothing caught, written by the
// terminate handler before it aborts.
char g_exceptionText[512];
// Set only after the text is complete, so the signal handler does not pick up a half-written
// description.
std::atomic<bool> g_haveExceptionText{false};

// How far from the stack pointer a memory fault still counts as running
// into the stack's guard area: a call or push just below it, or the first
// touch of a large new frame above it.
const std::uintptr_t kBelowStackPointer = 64 * 1024;
const std::uintptr_t kAboveStackPointer = 256 * 1024;

// Cuts the text to fit and always terminates it, so capacity must be at least 1. With capacity 4,
// "abcdef" becomes "abc"; a null source gives an empty string.
void CopyText(char* to, std::size_t capacity, const char* from)
{
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < capacity; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

void AppendText(char* to, std::size_t capacity, const char* from)
{
    const std::size_t used = std::strlen(to);
    if (used + 1 < capacity)
        CopyText(to + used, capacity - used, from);
}

void DescribeCurrentException()
{
    g_exceptionText[0] = '\0';
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) {
        CopyText(g_exceptionText, sizeof(g_exceptionText), "std::terminate without an exception");
        return;
    }
    int status = -1;
    // The demangled name is allocated with malloc and freed below. On failure the raw type name is
    // used instead.
    char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    CopyText(g_exceptionText, sizeof(g_exceptionText), "uncaught exception ");
    AppendText(g_exceptionText, sizeof(g_exceptionText), status == 0 && readable ? readable : type->name());
    std::free(readable);
    // Rethrowing the current exception is the way to reach its what() text. Types not derived from
    // std::exception end in the empty catch and leave just the type name.
    try {
        throw;
    } catch (const std::exception& e) {
        AppendText(g_exceptionText, sizeof(g_exceptionText), ": ");
        AppendText(g_exceptionText, sizeof(g_exceptionText), e.what());
    } catch (...) {
    }
}

[[noreturn]] void TerminateHandler()
{
    DescribeCurrentException();
    g_haveExceptionText = true;
    std::abort();
}

// Restores the default action and raises the signal again, so the process still ends with the
// original signal as its cause.
void RaiseWithDefaultAction(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs: it arrives, with its
    // default action, as soon as the handler returns. A memory fault would
    // come back by itself when the failed instruction runs again.
    raise(signal);
}

// Leaves both values zero without a context or on another processor type; the caller takes zero as
// unknown.
void ReadContext(void* context, std::uintptr_t& programCounter, std::uintptr_t& stackPointer)
{
    programCounter = 0;
    stackPointer = 0;
    if (!context)
        return;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    programCounter = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    stackPointer = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    programCounter = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
    stackPointer = static_cast<std::uintptr_t>(uc->uc_mcontext.sp);
#elif defined(__i386__)
    programCounter = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    stackPointer = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#else
    (void)uc;
#endif
}

void SignalHandler(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    // exchange returns the old value, so exactly one caller sees false and goes on to report.
    if (g_reporting.exchange(true)) {
        // A fault inside the report, or a second thread failing meanwhile:
        // nothing more is written.
        RaiseWithDefaultAction(signal);
        errno = savedErrno;
        return;
    }
    CrashInfo crash;
    crash.signal = signal;
    crash.code = info ? info->si_code : 0;
    // For these signals si_addr holds the address of the fault; for SIGABRT it has no such
    // meaning, so faultAddress is not set from it.
    const bool fault = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
    if (fault && info)
        crash.faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    std::uintptr_t programCounter = 0, stackPointer = 0;
    ReadContext(context, programCounter, stackPointer);
    crash.address = programCounter ? programCounter : crash.faultAddress;
    // With the stack pointer at 1000000, fault addresses from 934464 to 1262144 count as a stack
    // overflow. Adding to the fault address instead of subtracting from the stack pointer avoids
    // wrapping below zero.
    if (signal == SIGSEGV && stackPointer && crash.faultAddress + kBelowStackPointer >= stackPointer &&
        crash.faultAddress <= stackPointer + kAboveStackPointer)
        crash.stackOverflow = true;
    if (signal == SIGABRT && g_haveExceptionText)
        crash.exceptionText = g_exceptionText;
    if (CrashReporter reporter = g_reporter.load())
        reporter(crash);
    RaiseWithDefaultAction(signal);
    errno = savedErrno;
}

// Writes the digits lowest first, so callers print them backwards: 305 in base 10 gives "503" with
// count 3. The do loop yields one "0" for zero. `out` needs room for 64 characters, and the base
// may not exceed 16.
void DigitsOf(unsigned long long value, unsigned base, char* out, int& count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    count = 0;
    do {
        out[count++] = kDigits[value % base];
        value /= base;
    } while (value != 0 && count < 64);
}

} // namespace

// A second call only replaces the reporter; the handlers and the signal stack are set up once.
void InstallCrashHandler(CrashReporter reporter)
{
    g_reporter = reporter;
    if (g_installed)
        return;
    g_installed = true;
    TakeLocalTimeOffset();
    // backtrace loads its unwinder on first use; do that now, not in the
    // handler.
    void* frames[4];
    backtrace(frames, 4);

    // sysconf returns -1 when it has no value, which the comparison also replaces with SIGSTKSZ.
    // The extra 128 KB leaves room for the reporter's own frames.
    long minimum = sysconf(_SC_SIGSTKSZ);
    if (minimum < SIGSTKSZ)
        minimum = SIGSTKSZ;
    const std::size_t size = static_cast<std::size_t>(minimum) + 128 * 1024;
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = std::malloc(size);   // lives as long as the process
    stack.ss_size = size;
    if (stack.ss_sp)
        sigaltstack(&stack, nullptr);

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &SignalHandler;
    // SA_ONSTACK runs the handler on the separate stack, without which an overflowed stack would
    // leave it no room to run. sigaltstack sets that stack for the calling thread alone.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(&TerminateHandler);
}

// ---- SafeText -------------------------------------------------------------------

SafeText& SafeText::Add(const char* text)
{
    return text ? Add(text, std::strlen(text)) : *this;
}

// One byte is kept for the terminator. Text that does not fit is cut at the limit and sets
// `overflow`, while the part already added stays.
SafeText& SafeText::Add(const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (length + 1 >= kCapacity) {
            overflow = true;
            break;
        }
        buffer[length++] = text[i];
    }
    buffer[length] = '\0';
    return *this;
}

SafeText& SafeText::AddUnsigned(unsigned long long value)
{
    char digits[64];
    int count = 0;
    DigitsOf(value, 10, digits, count);
    while (count > 0)
        Add(&digits[--count], 1);
    return *this;
}

SafeText& SafeText::AddDecimal(long long value)
{
    if (value < 0) {
        Add("-");
        // Negating in unsigned arithmetic also works for the smallest long long, whose positive
        // counterpart does not fit the signed type.
        return AddUnsigned(0ULL - static_cast<unsigned long long>(value));
    }
    return AddUnsigned(static_cast<unsigned long long>(value));
}

// `width` is a minimum: 0x2F with width 4 gives "002F", and longer values are not cut.
SafeText& SafeText::AddHex(unsigned long long value, int width)
{
    char digits[64];
    int count = 0;
    DigitsOf(value, 16, digits, count);
    for (int i = count; i < width; ++i)
        Add("0");
    while (count > 0)
        Add(&digits[--count], 1);
    return *this;
}

// The sign does not count towards the width, so -5 with width 2 gives "-05".
SafeText& SafeText::AddPadded(long long value, int width)
{
    if (value < 0) {
        Add("-");
        value = -value;
    }
    char digits[64];
    int count = 0;
    DigitsOf(static_cast<unsigned long long>(value), 10, digits, count);
    for (int i = count; i < width; ++i)
        Add("0");
    while (count > 0)
        Add(&digits[--count], 1);
    return *this;
}

void SafeText::Clear()
{
    length = 0;
    overflow = false;
    buffer[0] = '\0';
}

// ---- files and facts --------------------------------------------------------------

bool WriteAll(int fd, const char* data, std::size_t size)
{
    // write may take only part of the data, so the loop advances past what was written, and it
    // retries when a signal interrupts the call.
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AppendToFile(const char* path, const char* data, std::size_t size)
{
    if (!path || !path[0])
        return false;
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, data, size);
    close(fd);
    return ok;
}

// The caller owns the returned descriptor and must close it; -1 means failure. An existing file is
// emptied.
int CreateFileForWriting(const char* path)
{
    if (!path || !path[0])
        return -1;
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool MakeFolder(const char* path)
{
    // A name that already exists counts as success. Missing parent folders are not created.
    return mkdir(path, 0755) == 0 || errno == EEXIST;
}

// Does the time zone lookup ahead of a crash. The offset stays as taken until the next call, and a
// failed lookup keeps the previous one.
void TakeLocalTimeOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (localtime_r(&now, &local))
        g_localOffset = local.tm_gmtoff;
}

CivilTime SafeLocalTime()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const long long t = static_cast<long long>(now.tv_sec) + g_localOffset.load();
    long long days = t / 86400;
    long long seconds = t % 86400;
    // Division truncates towards zero, so times before 1970 need the remainder moved into the day:
    // t = -1 becomes day -1, second 86399, which is 23:59:59.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Days since 1970-01-01 to a date of the proleptic Gregorian calendar.
    const long long z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, and an era is 400 years or
    // 146097 days. Day 0 gives z = 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306
    // and monthIndex 10, hence 1 January 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime civil;
    civil.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    civil.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    civil.year = static_cast<int>(yearOfEra + era * 400 + (civil.month <= 2 ? 1 : 0));
    civil.hour = static_cast<int>(seconds / 3600);
    civil.minute = static_cast<int>(seconds / 60 % 60);
    civil.second = static_cast<int>(seconds % 60);
    return civil;
}

long SafeThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

long SafeProcessId()
{
    return static_cast<long>(getpid());
}

void WriteBacktrace(int fd)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor; backtrace_symbols would allocate its result with malloc,
    // which a signal handler must avoid.
    backtrace_symbols_fd(frames, count, fd);
}

} // namespace Platform
