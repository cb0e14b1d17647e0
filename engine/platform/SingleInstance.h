// One running copy per user: a lock file held with flock for the life of the
// process, and beside it a Unix socket on which the running copy listens;
// both files are removed when the copy lets go.
// A second start finds the lock taken, asks the running copy through the
// socket to show its window, and ends. A copy that is closing (it no longer
// listens, but still saves and lets go) is waited for: the second start then
// runs as the first.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace Platform {

class SingleInstance
{
public:
    enum class Result { First, Other, Failed };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock "<folder>/<name>.lock" (creating the folder). First:
    // this process holds it and listens on "<folder>/<name>.sock"; each
    // request from a process of the same user calls `onRaise` on the
    // listening thread. Other: another process holds it; it has been asked
    // to show itself. When the holder does not listen any more (it is
    // closing), the lock is waited for, up to `waitMs` milliseconds, and
    // taken when it comes free (First); a holder that neither listens nor
    // lets go in that time counts as Other. Failed: the lock file cannot be
    // made (the caller runs on, as if alone). A socket path too long for a
    // socket address is replaced by an abstract-namespace name made from it.
    Result Acquire(const std::string& folder, const std::string& name,
                   std::function<void()> onRaise, int waitMs = 30000);

    // Stops listening; the lock stays held (the copy is closing).
    void StopListening();

    // Stops listening, removes the lock file and gives up the lock.
    void Release();

    // Why the last Acquire failed ("" after any other result); whether it
    // failed because no lock file could be made in the folder at all.
    const std::string& Problem() const { return problem_; }
    bool NoLockFile() const { return noLockFile_; }

private:
    void Listen();
    // Locks the open lock file without waiting; true when the lock is held on
    // the file that stands at the lock's path. False with errno's value in
    // `why` (EWOULDBLOCK: another copy holds it; lockFd_ below 0: no file).
    bool LockIfCurrent(int& why);

    int lockFd_ = -1;
    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::string socketPath_;
    std::string lockPath_;
    std::string problem_;
    bool noLockFile_ = false;
    bool abstract_ = false;   // the socket has no file (its path was too long)
    std::function<void()> onRaise_;
    std::thread listener_;
};

// Asks the copy listening on `socketPath` to show itself. False when none
// answers.
bool SendRaiseRequest(const std::string& socketPath);

} // namespace Platform
