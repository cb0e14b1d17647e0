/*
 * Turns text into HTML lines, folds consecutive repeats into a count and appends the result to a
 * file. The public writers end up taking the object's lock, wrapping escaped text in markup and
 * passing it to Append, which either counts the line or opens the file, writes it and closes it
 * again. The private helpers rely on the caller holding that lock, and the stamp and count writers
 * also on `file` being open. Until Open has set a path, lines are dropped. The error box hook and
 * the line watch are process-wide atomics, set without the log's lock.
 */
#include "core/Log.h"
#include "core/LogLineWatch.h"

#include <atomic>

namespace
{
    std::time_t SystemClock()
    {
        return std::time(nullptr);
    }

    // Both start as null by constant initialisation, so static constructors that log early already
    // read a valid value.
    std::atomic<ErrorBoxHook> errorBoxHook{nullptr};
    std::atomic<LogLineWatch> lineWatch{nullptr};

    // Appends one piece on its own: open, write, close.
    void AppendPiece(const std::string& path, const char* piece)
    {
        std::FILE* f = std::fopen(path.c_str(), "a+");
        if (!f)
            return;
        std::fputs(piece, f);
        std::fclose(f);
    }

    // Length of the UTF-8 sequence that starts at text[i], or 0 when the bytes
    // there are not a well-formed sequence (overlong forms, surrogates and
    // values above U+10FFFF included).
    std::size_t Utf8SequenceLength(const std::string& text, std::size_t i)
    {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        // Only the second byte's range depends on the lead. ED A0 80, for example, would encode
        // the surrogate U+D800 and fails because A0 is above 9F.
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        else
        {
            return 0;
        }
        // Must come before the reads below, as a sequence may be cut off by the end of the text.
        if (text.size() - i < length) return 0;
        if (byte(i + 1) < low || byte(i + 1) > high) return 0;
        for (std::size_t k = 2; k < length; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
        return length;
    }
}

std::string LogSafeText(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '<')
        {
            out += "&lt;";
        }
        else if (c == '>')
        {
            out += "&gt;";
        }
        else if (c == '&')
        {
            out += "&amp;";
        }
        else if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7F))
        {
            out += static_cast<char>(c);
        }
        else if (const std::size_t length = c >= 0x80 ? Utf8SequenceLength(text, i) : 0)
        {
            out.append(text, i, length);
            i += length;
            continue;
        }
        else
        {
            // Escapes one byte and resumes at the next, so a broken sequence costs no valid text
            // after it: E2 82 41 becomes \xE2\x82A.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
        ++i;
    }
    return out;
}

// Constructed before, and destroyed after, the ordinary static objects of
// the program, so that their constructors and destructors can still log.
LogFile appLog __attribute__((init_priority(101)));

LogFile::LogFile() : file(nullptr), clock(&SystemClock)
{
}

LogFile::~LogFile()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A pending count has to go out before the trailer closes the document.
    if (repeats > 0 && OpenForAppend()) {
        WriteRepeats();
        CloseFile();
    }
    if (!path.empty())
        AppendPiece(path, "</Font> </P> </Body> </Html>");
}

void LogFile::SetClock(Clock c)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    clock = c ? c : &SystemClock;
}

void LogFile::SetRepeatsCounted(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    repeatsCounted = on;
    // Makes the next line be written in full; a count still pending stays in `repeats` and is
    // written ahead of it.
    lastLine.clear();
}

void LogFile::Open(const std::string& logPath, bool truncate)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    path = logPath;
    lastLine.clear();
    repeats = 0;
    if (truncate)
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f)
            std::fclose(f);
    }
    AppendPiece(path, "<Title>Log File</Title>");
    AppendPiece(path, "<Html> <Body BgColor = Cornsilk>");
    AppendPiece(path, "<B><Font Size = 3 Color = DarkBlue Face = Verdana>Log file</B><BR>");
}

bool LogFile::OpenForAppend()
{
    if (path.empty())
        return false;
    file = std::fopen(path.c_str(), "a+");
    return file != nullptr;
}

void LogFile::CloseFile()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

void LogFile::WriteTimeStamp()
{
    std::string stamp = "<B><Font Size = 1 Color = DarkGreen Face = Verdana>";
    const std::time_t now = clock();
    std::tm local;
    char buffer[64];
    // When either call fails the stamp is written without a time, as the buffer's content can't be
    // relied on then.
    if (localtime_r(&now, &local) && std::strftime(buffer, sizeof(buffer), "<%d.%m.%Y - %H:%M:%S> ", &local) > 0)
        stamp += buffer;
    stamp += "</Font></B>";
    std::fwrite(stamp.data(), 1, stamp.size(), file);
}

void LogFile::WriteRepeats()
{
    if (repeats <= 0)
        return;
    // The stamp shows when the count is written, not when the repeats came.
    WriteTimeStamp();
    const std::string line = "<Font Size = 1 Color = Gray Face = Verdana>(the line above came " +
                             std::to_string(repeats) + (repeats == 1 ? " more time)" : " more times)") +
                             "</Font><BR>";
    std::fwrite(line.data(), 1, line.size(), file);
    repeats = 0;
}

void LogFile::Append(const std::string& line, bool stamped)
{
    // WritePlain and WriteBlack build identical markup for the same text; only this flag keeps one
    // from counting as a repeat of the other.
    const char kind = stamped ? 'S' : 'P';
    if (repeatsCounted && !lastLine.empty() && lastLine[0] == kind &&
        lastLine.compare(1, std::string::npos, line) == 0) {
        ++repeats;
        return;
    }
    // On failure `lastLine` and `repeats` stay as they are, so a pending count waits for the next
    // line that can be written.
    if (!OpenForAppend())
        return;
    // The count speaks of "the line above", so it must precede the new line. For A, A, A, B the
    // file gets A, a count of 2, then B.
    WriteRepeats();
    if (stamped)
        WriteTimeStamp();
    std::fwrite(line.data(), 1, line.size(), file);
    CloseFile();
    if (repeatsCounted) {
        lastLine.assign(1, kind);
        lastLine += line;
    }
}

void LogFile::Write(const std::string& text, const std::string& color)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Append("<Font Size = 1 Color = " + color + " Face = Verdana>" + LogSafeText(text) + "</Font><BR>", true);
    // The watch runs with the lock held: other threads' lines wait for it, while the recursive
    // mutex lets it log from this thread. One that calls Write on appLog each time would recurse
    // without end.
    if (this == &appLog)
        if (LogLineWatch watch = lineWatch.load())
            watch(text);
}

void SetLogLineWatch(LogLineWatch watch)
{
    lineWatch.store(watch);
}

LogLineWatch GetLogLineWatch()
{
    return lineWatch.load();
}

void LogFile::WriteBlack(const std::string& text)
{
    Write(text, "Black");
}

void LogFile::WriteError(const std::string& title, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Append("<B><Font Size = 1 Color = Red Face = Verdana>" + LogSafeText(title) + " : " + "</B></Font>" +
               "<Font Size = 1 Color = Black Face = Verdana>" + LogSafeText(text) + "</Font><BR>",
           true);
}

void LogFile::WritePlain(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    Append("<Font Size = 1 Color = Black Face = Verdana>" + LogSafeText(text) + "</Font><BR>", false);
    if (this == &appLog)
        if (LogLineWatch watch = lineWatch.load())
            watch(text);
}

void LogFile::LogError(const std::string& text)
{
    WriteError("ERROR", text);
}

void LogErrorText(const std::string& text)
{
    appLog.LogError(text);
}

void SetErrorBoxHook(ErrorBoxHook hook)
{
    errorBoxHook.store(hook);
}

ErrorBoxHook GetErrorBoxHook()
{
    return errorBoxHook.load();
}

void ShowError(const std::string& caption, const std::string& text)
{
    // Logged first, so the line is in the file before a modal box blocks. WriteError has released
    // its lock by then, so other threads can log while the box is open.
    appLog.WriteError(caption, text);
    if (ErrorBoxHook hook = errorBoxHook.load())
        hook(caption, text);
}

void ShowErrorBox(const std::string& text)
{
    ShowError("Error!", text);
}
