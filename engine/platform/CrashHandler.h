// The last word of a dying process. Handlers for the fatal signals (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT), run on a stack of their own so that a
// stack overflow can be reported too, and for std::terminate, hand the fault
// to one report function of the program. After it has returned, the signal
// is raised again with its default action, so the process ends by it and
// the system's core dump (core_pattern, `ulimit -c`) follows as usual.
//
// The report function runs inside a signal handler: it may use only
// async-signal-safe calls. The helpers below are such calls; everything
// they need (paths, the time zone offset, programs to start) is prepared
// while the program runs normally.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

struct CrashInfo
{
    int signal = 0;                 // the signal number
    int code = 0;                   // its si_code
    std::uintptr_t address = 0;     // the instruction that failed (the fault address when unknown)
    std::uintptr_t faultAddress = 0;// the memory address of a memory fault
    bool stackOverflow = false;     // a memory fault next to the stack pointer
    // For an exception that nothing caught: its type and message (a text of
    // the handler's own), else null.
    const char* exceptionText = nullptr;
};

using CrashReporter = void (*)(const CrashInfo& info);

// Installs the handlers on the calling thread's alternate signal stack, with
// `reporter` as the report function; a second call only replaces the
// reporter. The report runs once: a fault while it runs ends the process at
// once by that signal.
void InstallCrashHandler(CrashReporter reporter);

// ---- async-signal-safe helpers --------------------------------------------------

// Text built in a fixed buffer; what does not fit is dropped (and noted).
class SafeText
{
public:
    SafeText() { buffer[0] = '\0'; }
    SafeText& Add(const char* text);
    SafeText& Add(const char* text, std::size_t length);
    SafeText& AddDecimal(long long value);
    SafeText& AddUnsigned(unsigned long long value);
    // Upper-case hexadecimal, padded with zeros to `digits`.
    SafeText& AddHex(unsigned long long value, int digits);
    // Decimal, padded with zeros to `digits`.
    SafeText& AddPadded(long long value, int digits);
    const char* Text() const { return buffer; }
    std::size_t Length() const { return length; }
    bool Overflowed() const { return overflow; }
    void Clear();

    static const std::size_t kCapacity = 4096;

private:
    char buffer[kCapacity];
    std::size_t length = 0;
    bool overflow = false;
};

// Opens the file for appending (creating it), writes the bytes, closes it.
bool AppendToFile(const char* path, const char* data, std::size_t size);
// Creates or empties the file for writing; -1 when that fails.
int CreateFileForWriting(const char* path);
// Writes all bytes to the descriptor (retrying short writes).
bool WriteAll(int fd, const char* data, std::size_t size);
// Creates one folder; an existing one is fine.
bool MakeFolder(const char* path);

struct CivilTime
{
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
// Takes the local time zone's offset from UTC now (also done by
// InstallCrashHandler); the crash time is read with this offset.
void TakeLocalTimeOffset();
// The local time from the real-time clock and the offset taken before.
CivilTime SafeLocalTime();
// The calling thread's system-wide id.
long SafeThreadId();
long SafeProcessId();
// The calling thread's stack as "symbol+offset [address]" lines.
void WriteBacktrace(int fd);

} // namespace Platform
