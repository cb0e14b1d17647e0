#pragma once

// The HTML log. Each line opens the file, appends and closes it again, so
// nothing is lost when the program dies; a line is written whole under the
// log's own lock, from any thread.
//
// A line that repeats the one before it (same kind, colour or title, and
// text; the time stamp aside) is written once: its repeats are only counted,
// and the count is written as a line of its own, "(the line above came N
// more times)" ("1 more time"), before the next different line and at the
// end.
//
// Titles and texts often carry names read from files (pack members, paths,
// ids), so they are written as text, never as markup: "<", ">" and "&"
// become entities, and control bytes and bytes that are not UTF-8 text
// appear as "\xNN" escapes (tabs and line breaks stay as they are).

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

class LogFile
{
public:
    LogFile();
    // Appends the trailer when a path was set.
    ~LogFile();

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Sets the path, empties the file when asked, and appends the header.
    void Open(const std::string& path, bool truncate);
    // A time-stamped line in an HTML colour.
    void Write(const std::string& text, const std::string& color);
    void WriteBlack(const std::string& text);
    // A time-stamped line with a red title.
    void WriteError(const std::string& title, const std::string& text);
    // A black line without a time stamp.
    void WritePlain(const std::string& text);
    // WriteError with the title "ERROR".
    void LogError(const std::string& text);

    const std::string& GetPath() const { return path; }

    // The clock used for time stamps (time() by default); tests fix it.
    using Clock = std::time_t (*)();
    void SetClock(Clock clock);
    // Whether a line repeating the one before is only counted (the
    // default). Test programs that count the lines a piece of the program
    // writes switch it off, so that each line stands on its own.
    void SetRepeatsCounted(bool on);

private:
    // Writes the time stamp of now into the open file.
    void WriteTimeStamp();
    // Writes one line (its markup after the time stamp), or only counts it
    // when it repeats the line before.
    void Append(const std::string& line, bool stamped);
    // Writes the count of the last line's repeats, if any, into the open file.
    void WriteRepeats();
    bool OpenForAppend();
    void CloseFile();

    std::FILE* file;
    std::string path;
    std::recursive_mutex lock;
    Clock clock;
    std::string lastLine;   // the last line written, stamp flag first
    long repeats = 0;       // its repeats since, not yet written
    bool repeatsCounted = true;
};

// A title or text as the log writes it (see above).
std::string LogSafeText(const std::string& text);

// The program's log.
extern LogFile appLog;

// LogError on appLog.
void LogErrorText(const std::string& text);

// Shows a modal error box; installed by the platform layer once a window
// system is available. Null means errors are only logged.
using ErrorBoxHook = void (*)(const std::string& caption, const std::string& text);
void SetErrorBoxHook(ErrorBoxHook hook);
ErrorBoxHook GetErrorBoxHook();

// Logs the error and shows it in a modal box (when a box hook is installed).
void ShowError(const std::string& caption, const std::string& text);
// ShowError with the caption "Error!".
void ShowErrorBox(const std::string& text);
