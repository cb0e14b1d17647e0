// The engine runner started as its own process on a small content folder,
// offscreen, with the user folders in a temporary place.
#include <gtest/gtest.h>

#include "E2eRun.h"
#include "TestText.h"

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using e2erun::ReadText;

class AppRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_app_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        userFolder = home + "/data/Brevant Entertainment/Hollowmere/";
        notes = home + "/notes.txt";
        errors = home + "/stderr.txt";
    }

    // Starts the runner on the test content; returns its process id. Without
    // `offscreen` it runs as on a machine without any display: no display
    // names and no video driver asked for. Its error stream goes to `errors`.
    pid_t Start(int frames, bool offscreen = true)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HM_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
                entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("DISPLAY=", 0) == 0 ||
                entry.rfind("WAYLAND_DISPLAY=", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("HOME=" + home);
        env.push_back("XDG_DATA_HOME=" + home + "/data");
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        if (offscreen)
            env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("ALSOFT_DRIVERS=null");
        env.push_back("HM_E2E_NOTES=" + notes);
        env.push_back("HM_RUN_FRAMES=" + std::to_string(frames));
        env.push_back("HM_GL_THREAD_ABORT=1");
        e2erun::WatchRuns(home, env);
        std::vector<char*> envp = e2erun::PointersTo(env);

        std::string program = std::string(HM_BINARY_DIR) + "/hm_engine_run";
        std::string content = std::string(HM_TEST_DATA) + "/app/content";
        char* argv[] = {&program[0], &content[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Exit code, or -1 when it did not end in time (it is then killed).
    static int Wait(pid_t pid, int seconds) { return e2erun::Wait(pid, seconds); }

    std::string home, userFolder, notes, errors;
};

TEST_F(AppRun, RunsFramesAndClosesThroughTheClosePath)
{
    const pid_t pid = Start(20);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(userFolder + "log.htm");
    const size_t start = log.find("Application start!");
    const size_t info = log.find("System information");
    const size_t end = log.find("Application shutdown!");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(info, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_LT(start, info);
    EXPECT_LT(info, end);
    EXPECT_NE(log.find("OS: Linux "), std::string::npos);
    EXPECT_NE(log.find("K total, "), std::string::npos);
    EXPECT_NE(log.find("K free"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // The start script pushed its layer, and the layer's handler was called.
    const std::string noted = ReadText(notes);
    EXPECT_NE(noted.find("top layer Test"), std::string::npos) << noted;
    EXPECT_NE(noted.find("layer message"), std::string::npos) << noted;
}

TEST_F(AppRun, WithoutADisplayItSaysSoAndFails)
{
    // Run unseen only when asked to: with no display and no driver named,
    // the runner reports it on its error stream and in the log.
    const pid_t pid = Start(5, false);
    ASSERT_GT(pid, 0);
    EXPECT_NE(Wait(pid, e2erun::kDeadlineSeconds), 0);
    EXPECT_NE(ReadText(errors).find("No display could be opened"), std::string::npos) << ReadText(errors);
    const std::string log = ReadText(userFolder + "log.htm");
    EXPECT_NE(log.find("No display could be opened"), std::string::npos) << log;
    EXPECT_EQ(ReadText(notes).find("top layer"), std::string::npos) << "the start script ran";
}

TEST_F(AppRun, SecondStartRaisesTheFirstAndEndsWithZero)
{
    const pid_t first = Start(400);
    ASSERT_GT(first, 0);
    // The first is up once it listens for later starts.
    struct stat st;
    const std::string socket = userFolder + "EngineRun.sock";
    for (int i = 0; i < 500 && stat(socket.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(stat(socket.c_str(), &st), 0);

    const pid_t second = Start(5);
    ASSERT_GT(second, 0);
    EXPECT_EQ(Wait(second, e2erun::kDeadlineSeconds), 0);
    EXPECT_EQ(Wait(first, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadText(userFolder + "log.htm");
    EXPECT_EQ(testsupport::CountLogged(log, "Application start!"), 1) << log;
    EXPECT_EQ(testsupport::CountLogged(log, "Application shutdown!"), 1);
}

} // namespace
