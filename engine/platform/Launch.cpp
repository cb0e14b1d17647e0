/*
 * Starts other programs without a shell, along two kinds of path. Links and paths are checked
 * first (IsWebLink, ResolvePathInWorkingFolder) and reach SpawnOpener only when accepted; programs
 * given by path go straight to posix_spawn. Children that nobody waits for there are handed to
 * Reap, while RunProgramAndWait collects its own. PreparedCommand splits the work in two: Prepare
 * does the lookup and the allocations, and must succeed before Start, which only makes system
 * calls on the stored pointers.
 */
#include "platform/Launch.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case. The cast keeps bytes above 0x7F
// from reaching tolower as negative numbers, which it does not accept.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    // Folders usually carry the execute bit too, so access alone would accept them; hence the test
    // for a regular file.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's path: a name with a '/' as it is, else the first executable
// file of that name in PATH's folders. Empty when there is none.
std::string FindProgram(const std::string& program)
{
    if (program.empty())
        return std::string();
    if (program.find('/') != std::string::npos)
        return IsExecutableFile(program) ? program : std::string();
    const char* pathVariable = std::getenv("PATH");
    const std::string folders = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // `<=` lets an empty last entry count: for "/bin:" the second round starts at 5, the text's
    // size, and yields an empty folder; start then becomes 6 and the loop ends.
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        // By PATH's convention an empty entry means the current folder.
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return std::string();
}

// Waits for this one pid only, so it cannot take the exit status of a child that RunProgramAndWait
// is waiting for.
void Reap(pid_t child)
{
    // Collects the opener's exit so that no finished child lingers.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

OpenerHook openerHook = nullptr;

// Starts the opener with its one argument; not waited for.
bool SpawnOpener(const std::string& argumentText, std::string* error)
{
    // The hook sees the argument after the callers' checks; `error` stays untouched even when it
    // answers false.
    if (openerHook)
        return openerHook(argumentText);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child inherits the caller's blocked signals; the empty mask undoes that, and the new
    // session detaches the opener from the caller's terminal.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string argument = argumentText;
    char* argv[] = {&program[0], &argument[0], nullptr};
    pid_t child = 0;
    // The posix_spawn family returns the error number instead of setting errno, so strerror gets
    // `result`.
    const int result = posix_spawnp(&child, "xdg-open", nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        if (error)
            *error = std::string("xdg-open could not be started: ") + std::strerror(result);
        return false;
    }
    Reap(child);
    return true;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved))
        return std::string();
    return resolved;
}

} // namespace

void SetOpenerHook(OpenerHook hook) { openerHook = hook; }

std::string ResolvePathInWorkingFolder(const std::string& path)
{
    // The C calls below stop at the first null character, so a text holding one would be checked
    // as a shorter path than the one given.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    const std::string root = RealPath(".");
    const std::string resolved = RealPath(path);
    if (root.empty() || resolved.empty())
        return std::string();
    if (resolved == root)
        return resolved;
    // The closing slash makes the comparison end at a folder boundary: with root "/home/game",
    // "/home/gamepad/x" does not match "/home/game/". Root "/" already ends in one, and "//" would
    // match nothing.
    const std::string prefix = root == "/" ? root : root + "/";
    if (resolved.compare(0, prefix.size(), prefix) != 0)
        return std::string();
    return resolved;
}

bool OpenPath(const std::string& path, std::string* error)
{
    const std::string resolved = ResolvePathInWorkingFolder(path);
    if (resolved.empty()) {
        if (error)
            *error = "not an existing file or folder inside the working folder: \"" + path + "\"";
        return false;
    }
    return SpawnOpener(resolved, error);
}

bool IsWebLink(const std::string& url)
{
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength)
        return false;
    // Bytes from 0x80 up pass, so UTF-8 text in a link is accepted.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

bool OpenUrl(const std::string& url, std::string* error)
{
    if (!IsWebLink(url)) {
        if (error)
            *error = "not an http(s) link: \"" + url + "\"";
        return false;
    }
    return SpawnOpener(url, error);
}

bool PreparedCommand::Prepare(const std::string& program, const std::vector<std::string>& arguments)
{
    Clear();
    const std::string found = FindProgram(program);
    if (found.empty())
        return false;
    path = found;
    // The first argument is the name as the caller gave it, while execve gets the resolved `path`.
    strings.push_back(program);
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    const std::size_t argumentCount = strings.size();
    // The environment is copied as it stands now; later changes to it do not reach the child.
    for (char** variable = environ; variable && *variable; ++variable)
        strings.push_back(*variable);
    // The vectors point into `strings`, which no longer changes.
    for (std::size_t i = 0; i < strings.size(); ++i)
        (i < argumentCount ? argv : envp).push_back(&strings[i][0]);
    // execve finds the end of each list by its null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    return true;
}

// argv and envp point into `strings`, so all of them are emptied together.
void PreparedCommand::Clear()
{
    path.clear();
    strings.clear();
    argv.clear();
    envp.clear();
}

bool PreparedCommand::Start() const
{
    if (path.empty())
        return false;
    // _Fork runs no fork handlers, so it is safe where fork may not be.
    const pid_t child = _Fork();
    if (child < 0)
        return false;
    // From here the child makes system calls only, with no allocation. execve returns only when it
    // fails; _exit then ends the child without running exit handlers or flushing buffers copied
    // from the parent. The parent has returned true regardless, as true means only that a child
    // was made.
    if (child == 0) {
        setsid();
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return true;
}

} // namespace Platform

namespace Platform {

namespace {

std::vector<std::string> ProgramAndArguments(const std::string& path, const std::vector<std::string>& arguments)
{
    std::vector<std::string> strings{path};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    return strings;
}

// The strings as an argument vector ending in a null pointer; the strings
// must outlive it.
std::vector<char*> ArgumentVector(std::vector<std::string>& strings)
{
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);
    return argv;
}

} // namespace

int RunProgramAndWait(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& folder, std::string& error)
{
    std::vector<std::string> strings = ProgramAndArguments(path, arguments);
    std::vector<char*> argv = ArgumentVector(strings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child alone; this process keeps its own.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    const int failed = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = std::strerror(failed);
        return -1;
    }
    int status = 0;
    // A signal handled here can interrupt the wait, which is then resumed; other failures give -1
    // although the program did start.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::strerror(errno);
            return -1;
        }
    }
    // Exit code 3 gives 3; an end by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> strings = ProgramAndArguments(path, arguments);
    std::vector<char*> argv = ArgumentVector(strings);
    pid_t child = -1;
    const int failed = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        error = std::strerror(failed);
        return false;
    }
    // The child has its own copy of the arguments once posix_spawn returns, so the local vectors
    // may go while it runs.
    Reap(child);
    return true;
}

} // namespace Platform
