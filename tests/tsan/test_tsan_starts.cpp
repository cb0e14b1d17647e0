// A few starts of the game program of the thread-sanitizer build
// (tools/tsan.sh; the build names it in HM_TSAN_GAME) on the shipped
// content in a real window: to the main menu, into the ranch, and closed
// while it loads; each checks from the log that it got where it is named
// for, and that nothing was reported. The loader and the preload work beside
// the frames, the album worker beside the ranch's cross-fade; any report of
// the sanitizer fails the start (suppressions of the libraries' own
// reports: tools/sanitizers/tsan-system.supp).
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TsanStart : public e2erun::ShippedGameTest
{
protected:
    TsanStart() : ShippedGameTest("hm_tsan_start_") {}
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        setenv("HM_E2E_GAME", HM_TSAN_GAME, 1);
        // The started game reads its options from our environment.
        const char* given = std::getenv("TSAN_OPTIONS");
        std::string options = given ? given : "";
        if (options.find("suppressions=") == std::string::npos)
            options += (options.empty() ? "" : ":") + std::string("suppressions=") + HM_SOURCE_DIR +
                       "/tools/sanitizers/tsan-system.supp";
        setenv("TSAN_OPTIONS", options.c_str(), 1);
    }
};

// The main menu comes after the load screen: its Play is taken there (the
// hub logs its state, 3 for the main menu, at each Play).
TEST_F(TsanStart, ToTheMainMenu)
{
    EXPECT_EQ(RunOn(e2erun::FirstIterationProfile(150),
                    e2erun::FeedSteps().Click(160, 470).Wait("GetState 3").Quit()),
              0);
    EXPECT_EQ(e2erun::NumbersAfter(Log(), "GetState"), std::vector<int>{3}) << Log();
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(e2erun::SanitizerReports(home), "");
}

// Play in the main menu opens the ranch behind a cross-fade: the hub sends
// the characters there, and the ranch runs a few seconds.
TEST_F(TsanStart, IntoTheRanch)
{
    EXPECT_EQ(RunOn(e2erun::FirstIterationProfile(150),
                    e2erun::FeedSteps().Click(160, 470).Wait("Linda: to the ranch").Pass(240).Quit()),
              0);
    const std::string log = Log();
    const size_t play = log.find("GetState 3");
    ASSERT_NE(play, std::string::npos) << log;
    EXPECT_NE(log.find("Linda: to the ranch", play), std::string::npos) << log;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(e2erun::SanitizerReports(home), "");
}

// A desktop's close (a termination signal) while the loader works: the
// loader stops and the game ends once it has.
TEST_F(TsanStart, ClosedWhileLoading)
{
    e2erun::WriteText(userFolder / "GameInfo.xml", e2erun::FirstIterationProfile(150));
    pid = e2erun::StartProgram({e2erun::GameProgram()},
                               e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt"), runFolder);
    ASSERT_GT(pid, 0);
    // The loader's first layers are read: it is at work.
    const fs::path log = userFolder / "log.htm";
    for (int i = 0; i < e2erun::kDeadlineSeconds * 50; ++i) {
        siginfo_t ended = {};
        if (e2erun::ReadText(log).find("Loading background/layers.xml") != std::string::npos ||
            (waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0);
    pid = -1;
    // It was closed while loading: the frames after loading never came.
    const std::string text = Log();
    EXPECT_NE(text.find("Loading background/layers.xml"), std::string::npos) << text;
    EXPECT_EQ(text.find("The game is loaded"), std::string::npos) << text;
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(e2erun::SanitizerReports(home), "");
}

} // namespace
