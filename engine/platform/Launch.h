// Starting other programs: a web link in the desktop's browser, and a
// command laid out in advance so that a dying process can still start it.
// Programs always get an argument vector; no shell ever reads a command
// line, so no text handed over can become a command of its own.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// True for a link that starts with "http://" or "https://" (the scheme in
// any case), has something after it and holds no control characters or
// spaces.
bool IsWebLink(const std::string& url);

// Hands a web link to the desktop's opener ("xdg-open", looked up on PATH)
// as its one argument. Other texts are refused. False, with the reason in
// `error` when one is given, when the link is refused or the opener cannot
// be started. The opener runs on its own; it is not waited for.
bool OpenUrl(const std::string& url, std::string* error = nullptr);

// Hands an existing file or folder inside the working folder to the
// desktop's opener, the same way: its one argument is the path resolved to
// an absolute one (links followed, "." and ".." gone), so it never starts
// with "-". A path that does not exist, or that leads out of the working
// folder, is refused.
bool OpenPath(const std::string& path, std::string* error = nullptr);

// The absolute form of `path` when it names an existing file or folder
// inside the working folder (or the folder itself); empty otherwise.
std::string ResolvePathInWorkingFolder(const std::string& path);

// Where OpenUrl and OpenPath hand the argument they accepted in place of
// starting the opener (tests record it); null, the default, starts it. The
// hook's answer is theirs.
typedef bool (*OpenerHook)(const std::string& argument);
void SetOpenerHook(OpenerHook hook);

// Starts the program at `path` (taken as it is, never looked up on PATH)
// with `arguments` after its own name, in the folder `folder`, with this
// process's environment, and waits for it without a time-out. Its exit code
// (128 + n when signal n ended it), or -1 with the reason in `error` when it
// could not be started.
int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& folder, std::string& error);

// Starts the program at `path` (never looked up on PATH) with `arguments`
// after its own name, in the working folder, and does not wait for it; a
// thread of its own reaps it when it ends. False, with the reason in
// `error`, when it could not be started.
bool StartProgram(const std::string& path, const std::vector<std::string>& arguments, std::string& error);

// A program, its arguments and the environment, resolved and copied when
// prepared, so that Start needs nothing but async-signal-safe calls.
class PreparedCommand
{
public:
    PreparedCommand() = default;
    // The vectors point into the object's own texts: it stays where it is.
    PreparedCommand(const PreparedCommand&) = delete;
    PreparedCommand& operator=(const PreparedCommand&) = delete;

    // Looks `program` up on PATH (a name with a '/' is taken as a path) and
    // keeps the arguments (the program's own name comes first by itself).
    // False, leaving the command empty, when no executable file is found.
    bool Prepare(const std::string& program, const std::vector<std::string>& arguments);
    void Clear();
    bool IsValid() const { return !path.empty(); }
    const std::string& Path() const { return path; }

    // Starts the program in a child process of its own session with every
    // signal unblocked; the child is not waited for. Safe in a signal
    // handler. False when no child could be made or nothing is prepared.
    bool Start() const;

private:
    std::string path;
    std::vector<std::string> strings;   // arguments, then the environment
    std::vector<char*> argv;
    std::vector<char*> envp;
};

} // namespace Platform
