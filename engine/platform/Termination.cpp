#include "platform/Termination.h"

#include "platform/Events.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<bool> g_requested{false};
std::atomic<bool> g_installed{false};
int g_wake[2] = {-1, -1};

const int kSignals[] = {SIGTERM, SIGINT};

// Only what a signal handler may do: note it, and wake the watcher.
void OnSignal(int)
{
    const int savedErrno = errno;
    g_requested = true;
    const char byte = 1;
    if (::write(g_wake[1], &byte, 1) < 0) {
        // The pipe is full: the watcher has a wake-up waiting already.
    }
    errno = savedErrno;
}

std::string ProgramOf(const std::string& process)
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/" + process + "/exe", ec);
    return ec ? std::string() : program.string();
}

// A message box waits in a copy of this program of its own (the X11 box
// is shown by a forked child, which a signal to this process does not
// reach): every such child is ended, and the box's caller goes on.
void EndMessageBoxes()
{
    const std::string self = ProgramOf("self");
    if (self.empty())
        return;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream children(task.path() / "children");
        for (long child; children >> child;) {
            if (child > 0 && ProgramOf(std::to_string(child)) == self)
                ::kill(static_cast<pid_t>(child), SIGKILL);
        }
    }
}

void Watch()
{
    for (;;) {
        char byte = 0;
        const ssize_t got = ::read(g_wake[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        // A second request ends the program as the signal's default does.
        for (int signal : kSignals)
            std::signal(signal, SIG_DFL);
        EndMessageBoxes();
        PostCloseRequest();
    }
}

} // namespace

void WatchTerminationSignals()
{
    if (g_installed.exchange(true))
        return;
    if (::pipe2(g_wake, O_CLOEXEC) != 0)
        return;
    ::fcntl(g_wake[1], F_SETFL, O_NONBLOCK);
    std::thread(Watch).detach();
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

bool TerminationRequested()
{
    return g_requested;
}

} // namespace Platform
