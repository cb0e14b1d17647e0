// The animated load screen as the game shows it: the game program on the
// shipped content, where the load screen stays on top once loading is done
// and is told "Loaded", so that its figures start their gestures, the
// butterfly takes off and the bar fills; offscreen with null sound. Fed
// frames are 1/60 s of game time each, so the shots at frames 30 and 900
// show the scene half a second and fifteen seconds after loading, the
// loading sign in its place and then carried off. Then the
// main road's start in a real window: the scene with its bar and frame, a
// click once the bar is full, and the hub's main menu.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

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
        home = e2erun::MakeHome("hm_e2e_loadscreen_");
        ASSERT_FALSE(home.empty());
        runFolder = home / "run";
        userFolder = e2erun::UserFolder(home);
        fs::create_directories(runFolder);
        e2erun::WriteSettings(runFolder, fs::path(HM_SOURCE_DIR) / "content");
    }
    void TearDown() override
    {
        e2erun::EndProgram(pid);
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // Runs the game with the feed until it quits; its exit code.
    int Run(const std::string& feed)
    {
        std::ofstream(home / "feed.txt") << feed;
        std::vector<std::string> env = e2erun::ProgramEnvironment(home);
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        const int code = e2erun::RunGame(pid, runFolder, env, home / "stderr.txt");
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }

    fs::path home, runFolder, userFolder;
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

// The click line's letters: pale gold, lighter where the shine passes.
bool ClickLetter(long colour)
{
    const Rgb c = Split(colour);
    return c.r >= 235 && c.g >= 215 && c.b >= 120;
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
        // High sky at the upper left, inside the frame: the picture's top
        // colour.
        EXPECT_LE(Distance(Split(shot->At(40, 730)), Rgb{74, 142, 222}), 24) << std::hex << shot->At(40, 730);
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
    // "CLICK TO PLAY" below the bar: hidden behind the loading sign while
    // the bar fills, whole once the bees have carried the sign off (its
    // first letter and its last, which the shine never lights together).
    const struct {
        int x, y;
    } letters[] = {{397, 44}, {397, 40}, {619, 38}, {620, 36}};
    for (const auto& p : letters) {
        EXPECT_FALSE(ClickLetter(first.At(p.x, p.y))) << p.x << "," << p.y << " " << std::hex << first.At(p.x, p.y);
        EXPECT_TRUE(ClickLetter(second.At(p.x, p.y))) << p.x << "," << p.y << " " << std::hex << second.At(p.x, p.y);
    }
    // The clouds' rows have changed between the shots.
    int changed = 0;
    for (int y = 560; y < 740; y += 4)
        for (int x = 0; x < 1024; x += 4)
            if (Distance(Split(first.At(x, y)), Split(second.At(x, y))) > 30)
                ++changed;
    EXPECT_GT(changed, 200);
}

// The main road's start: a shot at frame 30 (a fed run's game time stands
// still while it loads, so the scene's third of a second of fade-in from
// black comes after it) shows the scene in its frame with the bar; the bar is full within a second of fed frames, and the
// click at frame 90 takes the load screen away for the hub's main menu
// (shot at 150); the number of loading steps is learned for the next start.
class LoadScreenRoad : public e2erun::ShippedGameTest
{
protected:
    LoadScreenRoad() : ShippedGameTest("hm_e2e_lsroad_") { pastLoadScreen = false; }
};

TEST_F(LoadScreenRoad, AClickOnceTheBarIsFullOpensTheMainMenuAndTheStepsAreLearned)
{
    const fs::path early = home / "early.ppm", menu = home / "menu.ppm";
    ASSERT_EQ(RunOn(e2erun::FirstIterationProfile(100), "30 shot " + early.string() +
                                                             "\n88 move 512 300\n90 down 512 300\n91 up 512 300\n"
                                                             "150 shot " + menu.string() + "\n160 quit\n"),
              0)
        << ReadText(home / "stderr.txt");
    EXPECT_EQ(Complaints(), "");

    const Picture scene = ReadPicture(early), hub = ReadPicture(menu);
    ASSERT_EQ(scene.width, 1024);
    ASSERT_EQ(hub.width, 1024);
    // The frame's wooden left panel around both.
    EXPECT_EQ(scene.At(14, 384), 0x825932) << std::hex << scene.At(14, 384);
    EXPECT_EQ(hub.At(14, 384), 0x825932) << std::hex << hub.At(14, 384);
    // The scene's sky inside the frame, and the bar's wooden front board.
    EXPECT_LE(Distance(Split(scene.At(40, 730)), Rgb{74, 142, 222}), 24) << std::hex << scene.At(40, 730);
    const Rgb board = Split(scene.At(520, 78));
    EXPECT_GT(board.r, board.g) << std::hex << scene.At(520, 78);
    EXPECT_GT(board.g, board.b) << std::hex << scene.At(520, 78);
    // The hub's menu in the load screen's place: most points differ.
    int changed = 0, points = 0;
    for (int y = 40; y < 730; y += 20)
        for (int x = 40; x < 990; x += 20, ++points)
            changed += Distance(Split(scene.At(x, y)), Split(hub.At(x, y))) > 30;
    EXPECT_GT(changed, points / 2) << changed << " of " << points;

    // The count of this start is kept for the next one.
    const std::string saved = ReadText(userFolder / "GameInfo.xml");
    const std::size_t at = saved.find("name=\"amountResources\"");
    ASSERT_NE(at, std::string::npos) << saved;
    const std::size_t value = saved.find("value=\"", at);
    ASSERT_NE(value, std::string::npos);
    EXPECT_GT(std::atoi(saved.c_str() + value + 7), 0) << saved.substr(at, 80);
}

} // namespace
