// The engine runner on the clip player's test folder (tests/data/clips),
// offscreen and silent: it plays the clip and closes without an error.
#include <gtest/gtest.h>

#include "E2eRun.h"
#include "GameRun.h"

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

// Starts the runner as a child process with a fresh home folder, waits for it to exit, then judges
// the run by the log it left under that home.
extern char** environ;

TEST(ClipRun, TheClipFolderRunsWithoutAnError)
{
    const std::filesystem::path home = e2erun::MakeHome("hm_e2e_clip_");
    ASSERT_FALSE(home.empty());
    const pid_t pid = e2erun::StartProgram(
        {std::string(HM_BINARY_DIR) + "/hm_engine_run", std::string(HM_TEST_DATA) + "/clips", "--frames", "90"},
        e2erun::ProgramEnvironment(home));
    ASSERT_GT(pid, 0);
    // Wait gives -1 for a run that overstays the deadline, so expecting 0 catches a hang as well
    // as a failing exit; the log is read only afterwards, when its shutdown line can be there.
    EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0);

    const std::string log = e2erun::ReadText(e2erun::UserFolder(home) / "log.htm");
    EXPECT_NE(log.find("Automatic upload group: Clip"), std::string::npos) << log;
    EXPECT_NE(log.find("Application shutdown!"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Not found text"), std::string::npos) << log;
    // The checks on the log don't stop the test, so the home is removed even when they fail; with
    // the error code a failed removal is ignored instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}
