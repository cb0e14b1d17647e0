// The animated load screen as the game shows it: the game program on a
// scratch copy of the shipped content whose start script brings the layer
// "LoadScreen" back on top once loading is done and tells it "Loaded", so
// that its figures start their gestures and the butterfly takes off;
// offscreen with null sound. Fed frames are 1/60 s of game time each, so
// the shots at frames 30 and 900 show the scene half a second and fifteen
// seconds after loading.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

struct Rgb {
    int r, g, b;
};

Rgb Split(long colour)
{
    return Rgb{static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
               static_cast<int>(colour & 0xFF)};
}

int Distance(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class LoadScreenRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_loadscreen_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        content = home / "content";
        runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::copy(fs::path(HM_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
        // Once the game's first screens are up, the load screen comes back
        // over them.
        std::ofstream(content / "start.lua", std::ios::app)
            << "\nScreen:pushLayer(\"LoadScreen\")\n"
            << "GUI:getLayer(\"LoadScreen\"):getWidget(\"LoadScreen\"):AcceptMessage(Message(\"Loaded\"))\n";
        fs::create_directories(runFolder);
        std::ofstream(runFolder / "Settings.xml")
            << "<Settings path=\"" << content.string() << "\" locale=\"English\" textSpeed=\"1.0\" codepage=\"0\""
            << " ignoreSpaces=\"false\" numOfSplashes=\"0\" useCompressedData=\"false\""
            << " forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
            << " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n";
    }
    void TearDown() override
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // Runs the game with the feed until it quits; its exit code.
    int Run(const std::string& feed)
    {
        std::ofstream(home / "feed.txt") << feed;
        std::vector<std::string> env = e2erun::ProgramEnvironment(home);
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        std::vector<char*> envp = e2erun::PointersTo(env);
        std::string program = std::string(HM_BINARY_DIR) + "/Hollowmere";
        char* argv[] = {&program[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
        const std::string errors = (home / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        const int code = e2erun::Wait(pid, e2erun::kDeadlineSeconds);
        pid = -1;
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }

    fs::path home, content, runFolder, userFolder;
    pid_t pid = -1;
};

// Most of the points near (x, y) within `tolerance` of the colour: a
// passing butterfly may cover one.
bool Shows(const Picture& shot, int x, int y, const Rgb& colour, int tolerance)
{
    int near = 0;
    for (const int dx : {-6, 0, 6})
        for (const int dy : {-6, 0, 6})
            if (Distance(Split(shot.At(x + dx, y + dy)), colour) <= tolerance)
                ++near;
    return near >= 6;
}

TEST_F(LoadScreenRun, TheSkyLivesOverTheTreeAndItsCloudsDrift)
{
    const fs::path early = home / "early.ppm";
    const fs::path late = home / "late.ppm";
    // The mouse rests away from the leaves and the figures.
    ASSERT_EQ(Run("0 move 600 700\n30 shot " + early.string() + "\n900 shot " + late.string() + "\n905 quit\n"), 0)
        << ReadText(home / "stderr.txt") << Log();
    // No error line: no fault, no box, nothing missing.
    const std::vector<std::string> errors = e2erun::ErrorLines(Log());
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front()) << "\n" << Log();

    const Picture first = ReadPicture(early);
    const Picture second = ReadPicture(late);
    ASSERT_EQ(first.width, 1024);
    ASSERT_EQ(second.width, 1024);
    for (const Picture* shot : {&first, &second}) {
        // High sky at the upper left: the picture's top colour.
        EXPECT_LE(Distance(Split(shot->At(20, 755)), Rgb{74, 142, 222}), 24) << std::hex << shot->At(20, 755);
        // The trunk low down: bark brown.
        const Rgb bark = Split(shot->At(90, 90));
        EXPECT_GT(bark.r, bark.g) << std::hex << shot->At(90, 90);
        EXPECT_GT(bark.g, bark.b) << std::hex << shot->At(90, 90);
        EXPECT_LE(Distance(bark, Rgb{104, 68, 37}), 60) << std::hex << shot->At(90, 90);
    }
    // The farmer and the boy stand in place: his overalls and straw hat,
    // the boy's shirt and face.
    for (const Picture* shot : {&first, &second}) {
        EXPECT_TRUE(Shows(*shot, 190, 250, Rgb{58, 88, 160}, 40)) << std::hex << shot->At(190, 250);
        EXPECT_TRUE(Shows(*shot, 194, 690, Rgb{222, 192, 104}, 40)) << std::hex << shot->At(194, 690);
        EXPECT_TRUE(Shows(*shot, 820, 250, Rgb{76, 156, 80}, 40)) << std::hex << shot->At(820, 250);
        EXPECT_TRUE(Shows(*shot, 791, 460, Rgb{238, 194, 156}, 40)) << std::hex << shot->At(791, 460);
    }
    // The clouds' rows have changed between the shots.
    int changed = 0;
    for (int y = 560; y < 740; y += 4)
        for (int x = 0; x < 1024; x += 4)
            if (Distance(Split(first.At(x, y)), Split(second.At(x, y))) > 30)
                ++changed;
    EXPECT_GT(changed, 200);
}

} // namespace
