/*
 * Keeps the state of the game's start behind one mutex and lets only the first error between
 * BeginStart() and EndStart() reach the player. StopStart() takes the error box hook for its own
 * use and clears the global one, which silences later boxes; ResetStart() puts it back.
 * SplitScriptError() touches none of this state and only cuts an error text into the parts
 * StopStart() takes.
 */
#include "core/StartFailure.h"

#include "core/Log.h"

#include <cctype>
#include <mutex>

namespace Core {

namespace {

std::mutex g_lock;
bool g_starting = false;
bool g_failed = false;
// The box hook put aside while a failed start ends.
ErrorBoxHook g_mutedHook = nullptr;

} // namespace

void BeginStart()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_starting = true;
}

void EndStart()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // g_failed is left alone, so StartFailed() still answers true after the loading is over.
    g_starting = false;
}

bool Starting()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_starting;
}

bool StartFailed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_failed;
}

bool StopStart(const std::string& file, int line, const std::string& reason)
{
    std::string where = file;
    if (line > 0)
        where += ", line " + std::to_string(line);
    ErrorBoxHook hook = nullptr;
    {
        // Test and set happen under one lock, so of two threads failing together only one shows
        // the box.
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_starting)
            return false;
        if (g_failed) {
            appLog.WriteError("The game cannot start", "also " + where + ": " + reason);
            return true;
        }
        g_failed = true;
        // Every box after this one only reaches the log: the start has
        // failed, and one clear word is enough.
        hook = GetErrorBoxHook();
        g_mutedHook = hook;
        SetErrorBoxHook(nullptr);
    }
    const std::string caption = "The game cannot start";
    const std::string text = "A file of the game is damaged or missing:\n\n" + where + ": " + reason +
                             "\n\nThe game ends now. Installing it again may repair the file.";
    appLog.WriteError(caption, text);
    // Called after the lock is released: a hook that asked Starting() while it was held would
    // block on the same mutex.
    if (hook)
        hook(caption, text);
    return true;
}

bool SplitScriptError(const std::string& text, std::string& file, int& line, std::string& reason)
{
    // The first ":digits:" after a name; a chunk named as a string carries
    // its name in [string "..."].
    for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', colon + 1)) {
        std::size_t digits = colon + 1;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        // At most nine digits pass, so std::stoi cannot overflow an int. The colon in
        // "C:\a.lua:12: x" has no digits after it, and the search moves on to the next one.
        if (digits == colon + 1 || digits - colon > 10 || digits >= text.size() || text[digits] != ':' ||
            colon == 0)
            continue;
        std::string name = text.substr(0, colon);
        const std::string quoted = "[string \"";
        // [string "a.lua"]:3: boom gives a.lua, 3 and boom.
        if (name.compare(0, quoted.size(), quoted) == 0 && name.size() > quoted.size() + 2 && name.back() == ']')
            name = name.substr(quoted.size(), name.size() - quoted.size() - 2);
        file = name;
        line = std::stoi(text.substr(colon + 1, digits - colon - 1));
        std::size_t from = digits + 1;
        while (from < text.size() && text[from] == ' ')
            ++from;
        reason = text.substr(from);
        return true;
    }
    return false;
}

void ResetStart()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A hook installed since the failure is kept rather than overwritten.
    if (g_failed && !GetErrorBoxHook())
        SetErrorBoxHook(g_mutedHook);
    g_mutedHook = nullptr;
    g_starting = false;
    g_failed = false;
}

} // namespace Core
