#pragma once
// Helpers of the sound tests: test file paths, a log capture, waiting on the
// audio device's clock, and running a test body in a fresh process (OpenAL
// reads its configuration once per process).
#include "core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace soundtest {

// The sound tests play on OpenAL Soft's null driver unless the environment
// names another one; set before OpenAL reads its configuration.
inline const bool kNullDriverByDefault = (setenv("ALSOFT_DRIVERS", "null", 0), true);

inline std::string DataPath(const std::string& name)
{
    return std::string(HM_TEST_DATA) + "/sound/" + name;
}

// A scratch folder removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm_sound_XXXXXX").string();
        path_ = mkdtemp(&pattern[0]);
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Sends appLog to a scratch file and reads back what was written.
class LogCapture {
public:
    LogCapture() { appLog.Open(dir_ / "log.htm", true); }
    ~LogCapture() { appLog.Open(std::string(), false); }
    std::string Text() const
    {
        std::ifstream in(dir_ / "log.htm");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }

private:
    TempDir dir_;
};

// Waits until the condition holds, polling every few milliseconds; false
// when it still fails after the timeout (generous: a busy machine is slow).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs `body` in a newly started copy of the test program with the given
// environment, so that OpenAL starts there with that configuration. The
// child's exit code is body's result (0 for success).
#define SOUND_RUN_IN_FRESH_PROCESS(setEnvironment, body)                                   \
    do {                                                                                    \
        ::testing::GTEST_FLAG(death_test_style) = "threadsafe";                             \
        setEnvironment;                                                                     \
        EXPECT_EXIT({ std::_Exit(body()); }, ::testing::ExitedWithCode(0), "");             \
    } while (0)

} // namespace soundtest
