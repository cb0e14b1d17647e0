#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

const char kRequest[] = "raise";

void MakeFolders(const std::string& folder)
{
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (!path.empty())
            mkdir(path.c_str(), 0700);
    }
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

SingleInstance::~SingleInstance()
{
    Release();
}

SingleInstance::Result SingleInstance::Acquire(const std::string& folder, const std::string& name,
                                               std::function<void()> onRaise)
{
    Release();
    MakeFolders(folder);
    const std::string base = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    socketPath_ = base + ".sock";
    lockFd_ = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return Result::Failed;
    if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(lockFd_);
        lockFd_ = -1;
        if (!held)
            return Result::Failed;
        SendRaiseRequest(socketPath_);
        return Result::Other;
    }

    // The lock is ours: a socket file left by a copy that died is stale.
    onRaise_ = std::move(onRaise);
    sockaddr_un addr;
    if (!FillAddress(socketPath_, addr))
        return Result::First;   // path too long: run alone without the raise service
    unlink(socketPath_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return Result::First;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(listenFd_, 4) != 0 || pipe2(wakePipe_, O_CLOEXEC) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return Result::First;
    }
    chmod(socketPath_.c_str(), 0600);
    listener_ = std::thread([this] { Listen(); });
    return Result::First;
}

void SingleInstance::Listen()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Only a process of the same user may ask.
        ucred peer;
        socklen_t len = sizeof(peer);
        bool allowed = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
        char buffer[sizeof(kRequest)] = {};
        if (allowed) {
            pollfd in = {fd, POLLIN, 0};
            allowed = poll(&in, 1, 1000) > 0 && read(fd, buffer, sizeof(kRequest) - 1) == sizeof(kRequest) - 1 &&
                      std::memcmp(buffer, kRequest, sizeof(kRequest) - 1) == 0;
        }
        close(fd);
        if (allowed && onRaise_)
            onRaise_();
    }
}

void SingleInstance::Release()
{
    if (listener_.joinable()) {
        char wake = 1;
        if (write(wakePipe_[1], &wake, 1) < 0) {
            // The listener also ends when the pipe is closed below.
        }
        listener_.join();
    }
    for (int& fd : wakePipe_) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_);
        lockFd_ = -1;
    }
}

bool SendRaiseRequest(const std::string& socketPath)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
              write(fd, kRequest, sizeof(kRequest) - 1) == sizeof(kRequest) - 1;
    close(fd);
    return ok;
}

} // namespace Platform
