// One running copy per user: a second start asks the first to show itself.
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

    // Once the first has gone, the next start is the first again.
    first.Release();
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

} // namespace
