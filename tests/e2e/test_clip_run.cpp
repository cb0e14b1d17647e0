// The engine runner on the clip player's test folder (tests/data/clips),
// offscreen and silent: it plays the clip and closes without an error.
#include <gtest/gtest.h>

#include "E2eRun.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ClipRun, TheClipFolderRunsWithoutAnError)
{
    char pattern[] = "/tmp/hm_e2e_clip_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string home = made;

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HM_", 0) == 0 || entry.rfind("HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/data");
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("ALSOFT_DRIVERS=null");
    e2erun::WatchRuns(home, env);
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);

    std::string program = std::string(HM_BINARY_DIR) + "/hm_engine_run";
    std::string content = std::string(HM_TEST_DATA) + "/clips";
    std::string framesFlag = "--frames", frames = "90";
    char* argv[] = {&program[0], &content[0], &framesFlag[0], &frames[0], nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = ReadAll(home + "/data/Brevant Entertainment/Hollowmere/log.htm");
    EXPECT_NE(log.find("Automatic upload group: Clip"), std::string::npos) << log;
    EXPECT_NE(log.find("Application shutdown!"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Not found text"), std::string::npos) << log;
    std::system(("rm -rf '" + home + "'").c_str());
}
