// One running copy per user: a second start asks the first to show itself,
// and waits for a first that is closing; a copy that lets go leaves no lock
// file behind.
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string TempFolder()
{
    char pattern[] = "/tmp/hm_instance_XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? std::string(made) + "/nested/folder" : std::string();
}

void ExpectSecondStartRaisesTheFirst(const std::string& folder, const std::string& name)
{

    std::mutex mutex;
    std::condition_variable signal;
    int raises = 0;
    Platform::SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, name, [&] {
                  std::lock_guard<std::mutex> lock(mutex);
                  ++raises;
                  signal.notify_all();
              }),
              Platform::SingleInstance::Result::First);

    // Another process starting now finds the lock taken.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Platform::SingleInstance second;
        const auto result = second.Acquire(folder, name, nullptr);
        _exit(result == Platform::SingleInstance::Result::Other ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(signal.wait_for(lock, std::chrono::seconds(5), [&] { return raises == 1; }));
    lock.unlock();

    // Once the first has gone, nothing of it is left, and the next start
    // is the first again.
    first.Release();
    EXPECT_FALSE(fs::exists(folder + "/" + name + ".lock"));
    Platform::SingleInstance again;
    EXPECT_EQ(again.Acquire(folder, name, nullptr), Platform::SingleInstance::Result::First);
}

TEST(InputSingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    ExpectSecondStartRaisesTheFirst(folder, "Game");
}

// A socket path longer than a socket address holds (a deep home folder and
// a long lock name) still carries the request.
TEST(InputSingleInstance, SecondStartRaisesTheFirstWhereTheSocketPathIsTooLong)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    const std::string deep = folder + "/" + std::string(60, 'd');
    const std::string name = "Ranch-EF87148F-A844-4157-911D-701D288E5C31";
    ASSERT_GT(deep.size() + name.size(), 108u);
    ExpectSecondStartRaisesTheFirst(deep, name);
}

// Whether the thread `tid` of this process sleeps in the kernel now: a
// waiting start pauses between two tries for the lock, and only there.
bool Sleeping(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return static_cast<bool>(in >> number) && (number == SYS_clock_nanosleep || number == SYS_nanosleep);
}

// A start while the first copy is closing (it stopped listening, it still
// saves) waits until the lock comes free and then runs as the first; a copy
// that neither answers nor lets go counts as running. (The second start
// runs on a thread: a forked child would hold the first's lock as well.)
TEST(InputSingleInstance, AStartWhileTheFirstClosesWaitsForItAndRuns)
{
    const std::string folder = TempFolder();
    ASSERT_FALSE(folder.empty());
    int raises = 0;
    Platform::SingleInstance first;
    ASSERT_EQ(first.Acquire(folder, "Game", [&] { ++raises; }), Platform::SingleInstance::Result::First);
    first.StopListening();

    // Not given up in a short wait: the first still runs.
    Platform::SingleInstance early;
    EXPECT_EQ(early.Acquire(folder, "Game", nullptr, 100), Platform::SingleInstance::Result::Other);

    const fs::path lockFile = folder + "/Game.lock";
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    Platform::SingleInstance::Result result = Platform::SingleInstance::Result::Failed;
    Platform::SingleInstance second;
    std::thread start([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        result = second.Acquire(folder, "Game", nullptr, 60000);
        done = true;
    });
    // The first ends its save and lets go only once the second has found
    // the lock taken and waits for it: let go before its first try, the
    // second would run without ever waiting.
    bool waiting = false;
    while (!done && !waiting) {
        waiting = tid != 0 && Sleeping(tid);
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(waiting) << "the second start ended without waiting for the lock";
    first.Release();
    start.join();
    EXPECT_EQ(result, Platform::SingleInstance::Result::First);
    EXPECT_EQ(raises, 0);

    // The second holds the file that stands at the lock's path: a third
    // start finds it running.
    EXPECT_TRUE(fs::exists(lockFile));
    Platform::SingleInstance third;
    EXPECT_EQ(third.Acquire(folder, "Game", nullptr, 0), Platform::SingleInstance::Result::Other);
    second.Release();
    EXPECT_FALSE(fs::exists(lockFile));
}

} // namespace
