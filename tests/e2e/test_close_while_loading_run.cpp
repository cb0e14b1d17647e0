// A player may close the shipped game while it still loads: by the window's
// close button (the window manager's delete request) or as a desktop ending
// its session does (a termination signal). Either way the game ends with
// exit code 0, logs no fault, and the profile it found is still there with
// the player's values. Real window on a private X display.
#include "E2eRun.h"
#include "GameRun.h"
#include "GameWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CloseWhileLoadingRun : public e2erun::ShippedGameTest
{
protected:
    CloseWhileLoadingRun() : ShippedGameTest("hm_e2e_close_") {}

    pid_t Start()
    {
        pid = e2erun::StartProgram({e2erun::GameProgram()},
                                   e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt"), runFolder,
                                   home / "stderr.txt");
        return pid;
    }
};

TEST_F(CloseWhileLoadingRun, TheGameEndsCleanlyAndKeepsTheProfile)
{
    const std::string profile = e2erun::FirstIterationProfile(150);
    const fs::path log = userFolder / "log.htm";
    for (const char* how : {"window", "signal"}) {
        SCOPED_TRACE(how);
        std::error_code ec;
        fs::remove(log, ec);
        e2erun::WriteText(userFolder / "GameInfo.xml", profile);
        ASSERT_GT(Start(), 0);
        // The first layer file the loader reads; a dozen more and the
        // scripts of the people and the quests come after it.
        ASSERT_TRUE(e2erun::WaitForText(pid, log, "Loading background/layers.xml")) << e2erun::ReadText(log);
        if (std::string(how) == "window") {
            // The window may take a moment to be seen on the display.
            bool sent = false;
            for (int tries = 0; tries < 200 && !(sent = e2erun::CloseWindowOf(display.Name(), pid)); ++tries)
                usleep(50000);
            ASSERT_TRUE(sent);
        } else {
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(e2erun::Wait(pid, e2erun::kDeadlineSeconds), 0) << e2erun::ReadText(home / "stderr.txt");
        pid = -1;
        const std::string text = e2erun::ReadText(log);
        // It was closed while loading: the frames after loading never came.
        EXPECT_EQ(text.find("The game is loaded"), std::string::npos) << text;
        EXPECT_EQ(Complaints(), "");
        const std::string kept = e2erun::ReadText(userFolder / "GameInfo.xml");
        EXPECT_NE(kept.find("<Player name=\"Player\""), std::string::npos) << kept;
        EXPECT_NE(kept.find(e2erun::ProfileEntry("Cash", "int", "150")), std::string::npos) << kept;
        EXPECT_NE(kept.find("</root>"), std::string::npos) << kept;
    }
}

} // namespace
