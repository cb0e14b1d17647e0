#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// The socket's address: the path itself when it fits; otherwise (deep home
// folders, long lock names) a name in the abstract namespace made from the
// path, the same in every process that asks for that path. Only processes
// of the same user are listened to either way.
socklen_t FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    if (path.size() < sizeof(addr.sun_path)) {
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        return sizeof(addr);
    }
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    const int length = std::snprintf(name, sizeof(name), "hollowmere-instance-%u-%016llx", unsigned(getuid()),
                                     static_cast<unsigned long long>(hash));
    std::memcpy(addr.sun_path + 1, name, size_t(length));
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(length));
}

bool IsAbstract(const sockaddr_un& addr)
{
    return addr.sun_path[0] == '\0';
}

} // namespace

SingleInstance::~SingleInstance()
{
    Release();
}

bool SingleInstance::LockIfCurrent(int& why)
{
    // A copy that ends removes the lock file before it lets go, so a lock
    // won on a file no longer at the path is given back and the file at the
    // path (made anew when it is missing) is locked instead.
    for (int tries = 0; tries < 16; ++tries) {
        if (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            why = errno;
            return false;
        }
        struct stat held, named;
        if (fstat(lockFd_, &held) == 0 && stat(lockPath_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return true;
        close(lockFd_);
        lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd_ < 0) {
            why = errno;
            return false;
        }
    }
    why = EWOULDBLOCK;
    return false;
}

SingleInstance::Result SingleInstance::Acquire(const std::string& folder, const std::string& name,
                                               std::function<void()> onRaise, int waitMs)
{
    Release();
    MakeFolders(folder);
    const std::string base = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
    socketPath_ = base + ".sock";
    lockPath_ = base + ".lock";
    problem_.clear();
    noLockFile_ = false;
    auto noFile = [this](int why) {
        problem_ = std::string("no lock file can be made there: ") + std::strerror(why);
        noLockFile_ = true;
        return Result::Failed;
    };
    lockFd_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return noFile(errno);
    int why = 0;
    if (!LockIfCurrent(why)) {
        if (lockFd_ < 0)
            return noFile(why);
        if (why != EWOULDBLOCK) {
            close(lockFd_);
            lockFd_ = -1;
            problem_ = std::string("the lock file cannot be locked: ") + std::strerror(why);
            return Result::Failed;
        }
        // A running copy answers and shows itself; one that is closing no
        // longer listens and lets go of the lock once it has saved.
        bool taken = false;
        if (!SendRaiseRequest(socketPath_)) {
            for (int waited = 0; waited < waitMs && !taken && lockFd_ >= 0; waited += 50) {
                usleep(50 * 1000);
                taken = LockIfCurrent(why);
                if (!taken && SendRaiseRequest(socketPath_))
                    break;
            }
        }
        if (!taken) {
            if (lockFd_ < 0)
                return noFile(why);
            close(lockFd_);
            lockFd_ = -1;
            return Result::Other;
        }
    }

    // The lock is ours: a socket file left by a copy that died is stale.
    onRaise_ = std::move(onRaise);
    sockaddr_un addr;
    const socklen_t addrLength = FillAddress(socketPath_, addr);
    abstract_ = IsAbstract(addr);
    if (!abstract_)
        unlink(socketPath_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        return Result::First;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), addrLength) != 0 || listen(listenFd_, 4) != 0 ||
        pipe2(wakePipe_, O_CLOEXEC) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return Result::First;   // run alone, without the raise service
    }
    if (!abstract_)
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

void SingleInstance::StopListening()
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
        if (!abstract_)
            unlink(socketPath_.c_str());
    }
}

void SingleInstance::Release()
{
    StopListening();
    if (lockFd_ >= 0) {
        // The file goes while the lock is still held: a copy waiting for it
        // then finds its lock on a file that is gone and takes the next one.
        unlink(lockPath_.c_str());
        close(lockFd_);
        lockFd_ = -1;
    }
}

bool SendRaiseRequest(const std::string& socketPath)
{
    sockaddr_un addr;
    const socklen_t addrLength = FillAddress(socketPath, addr);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), addrLength) == 0 &&
              write(fd, kRequest, sizeof(kRequest) - 1) == sizeof(kRequest) - 1;
    close(fd);
    return ok;
}

} // namespace Platform
