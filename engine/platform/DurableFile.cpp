/*
 * Writes, renames and copies files so that contents are synced before they get their final name.
 * KeepCopy prepares a pending file, by a link or through WriteFileSynced, and hands it to
 * ReplaceFile; MoveToFreeName instead refuses names already in use. Failures come back as false
 * with a text for the caller.
 */
#include "platform/DurableFile.h"
#include "platform/CrashHandler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::string Reason(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", as an empty folder name could not be opened; "saves/a" gives "saves".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is only lasting once the folder that holds the name is synced.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Appends to `bytes`, so the caller passes an empty string; after a failure it may hold part of
// the file.
bool ReadAll(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char piece[65536];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(piece, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

} // namespace

bool WriteFileSynced(const std::string& path, const std::string& bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Reason("cannot create", path);
        return false;
    }
    // In each branch the reason is taken before the closing and unlinking below, which may change
    // errno.
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        error = Reason("cannot write", path);
    } else if (::fsync(fd) != 0) {
        error = Reason("cannot flush", path);
    } else if (::close(fd) != 0) {
        // No second close here: Linux releases the descriptor even when close fails, and its
        // number may already belong to another thread's file.
        error = Reason("cannot close", path);
        ::unlink(path.c_str());
        return false;
    } else {
        return true;
    }
    ::close(fd);
    ::unlink(path.c_str());
    return false;
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string& error)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = Reason("cannot rename " + from + " to", to);
        return false;
    }
    SyncFolder(to);
    return true;
}

bool MoveToFreeName(const std::string& from, const std::string& to, std::string& taken, std::string& error)
{
    // Far more than a player's folder ever holds of one kind.
    const int kMostNames = 10000;
    for (int n = 1; n <= kMostNames; ++n) {
        const std::string name = n == 1 ? to : to + "." + std::to_string(n);
        // Test and rename are one step in the kernel, so a name that appears in between is not
        // overwritten.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(name);
            taken = name;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS) {
            error = Reason("cannot rename " + from + " to", name);
            return false;
        }
        // A file system that cannot refuse to replace: the name is tested
        // first (only this program's one copy names files here).
        struct stat seen;
        // lstat does not follow links, so a dangling symbolic link also counts as a name in use.
        if (::lstat(name.c_str(), &seen) == 0)
            continue;
        if (!ReplaceFile(from, name, error))
            return false;
        taken = name;
        return true;
    }
    error = "no free name beside " + to;
    return false;
}

bool KeepCopy(const std::string& from, const std::string& to, std::string& error)
{
    // The pending name lies beside `to`, since rename works only within one file system. A
    // leftover one is removed first because link refuses an existing name.
    const std::string pending = to + ".new";
    ::unlink(pending.c_str());
    // The link shares its contents with `from`: replacing `from` by a rename leaves the copy as it
    // was, while writing into `from` in place would change both.
    if (::link(from.c_str(), pending.c_str()) != 0) {
        std::string bytes;
        if (!ReadAll(from, bytes)) {
            error = Reason("cannot read", from);
            return false;
        }
        if (!WriteFileSynced(pending, bytes, error))
            return false;
    }
    return ReplaceFile(pending, to, error);
}

} // namespace Platform
