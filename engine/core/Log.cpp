#include "core/Log.h"

#include <atomic>

namespace
{
    std::time_t SystemClock()
    {
        return std::time(nullptr);
    }

    std::atomic<ErrorBoxHook> errorBoxHook{nullptr};

    // Appends one piece on its own: open, write, close.
    void AppendPiece(const std::string& path, const char* piece)
    {
        std::FILE* f = std::fopen(path.c_str(), "a+");
        if (!f)
            return;
        std::fputs(piece, f);
        std::fclose(f);
    }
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
    if (!path.empty())
        AppendPiece(path, "</Font> </P> </Body> </Html>");
}

void LogFile::SetClock(Clock c)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    clock = c ? c : &SystemClock;
}

void LogFile::Open(const std::string& logPath, bool truncate)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    path = logPath;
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
    if (localtime_r(&now, &local) && std::strftime(buffer, sizeof(buffer), "<%d.%m.%Y - %H:%M:%S> ", &local) > 0)
        stamp += buffer;
    stamp += "</Font></B>";
    std::fwrite(stamp.data(), 1, stamp.size(), file);
}

void LogFile::Write(const std::string& text, const std::string& color)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!OpenForAppend())
        return;
    WriteTimeStamp();
    const std::string line = "<Font Size = 1 Color = " + color + " Face = Verdana>" + text + "</Font><BR>";
    std::fwrite(line.data(), 1, line.size(), file);
    CloseFile();
}

void LogFile::WriteBlack(const std::string& text)
{
    Write(text, "Black");
}

void LogFile::WriteError(const std::string& title, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!OpenForAppend())
        return;
    WriteTimeStamp();
    const std::string line = "<B><Font Size = 1 Color = Red Face = Verdana>" + title + " : " + "</B></Font>"
                           + "<Font Size = 1 Color = Black Face = Verdana>" + text + "</Font><BR>";
    std::fwrite(line.data(), 1, line.size(), file);
    CloseFile();
}

void LogFile::WritePlain(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!OpenForAppend())
        return;
    const std::string line = "<Font Size = 1 Color = Black Face = Verdana>" + text + "</Font><BR>";
    std::fwrite(line.data(), 1, line.size(), file);
    CloseFile();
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
    appLog.WriteError(caption, text);
    if (ErrorBoxHook hook = errorBoxHook.load())
        hook(caption, text);
}

void ShowErrorBox(const std::string& text)
{
    ShowError("Error!", text);
}
