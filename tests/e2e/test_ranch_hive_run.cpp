// The bought hive on the shipped content: a profile with the bush, the hive
// and the house bought, Play in the main menu, the mouse resting on the
// hive's entrance and a click on the hive; shots before the click, while its
// cover lifts and after it settled. Real window on a private X display; no
// assertion in the log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A profile in the first iteration with the bush, the hive and the house
// bought in their first style.
std::string ProfileText()
{
    return "<root>\n  <GameInfo version=\"1\">\n"
           "    <DataElem name=\"StartCash\" type=\"int\" value=\"150\" />\n"
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n"
           "      <DataElem name=\"ActivePlayer\" type=\"string\" value=\"Player\" />\n"
           "      <DataElem name=\"ActiveRanch\" type=\"string\" value=\"0\" />\n"
           "      <DataElem name=\"Cash\" type=\"int\" value=\"150\" />\n"
           "      <DataElem name=\"GardenLevelNumber\" type=\"int\" value=\"0\" />\n"
           "      <DataElem name=\"next level type\" type=\"string\" value=\"match3\" />\n" +
           std::string() +
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000100100000000001\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

class RanchHiveRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_hive_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        ASSERT_NE(display.Name(), "") << display.Problem();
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

    // Runs the game in its own user folder under `run` on the profile with
    // the feed until it quits; its exit code.
    int Run(const std::string& run, const std::string& feed)
    {
        const fs::path base = home / run;
        const fs::path runFolder = base / "run";
        userFolder = base / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::create_directories(runFolder);
        WriteText(runFolder / "Settings.xml",
                  "<Settings path=\"" + std::string(HM_SOURCE_DIR) + "/content\" locale=\"English\" textSpeed=\"1.0\""
                  " codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\" useCompressedData=\"false\""
                  " forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
                  " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n");
        WriteText(userFolder / "GameInfo.xml", ProfileText());
        WriteText(base / "feed.txt", e2erun::PastLoadScreen(feed));
        std::vector<std::string> env = e2erun::RealWindowEnvironment(base, display.Name(), base / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (base / "feed.txt").string());
        const int code = e2erun::RunGame(pid, runFolder, env, base / "stderr.txt");
        boxes = base / "boxes.txt";
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Complaints() const { return e2erun::Complaints(userFolder, boxes); }

    e2erun::VirtualDisplay display;
    fs::path home, userFolder, boxes;
    pid_t pid = -1;
};

// Play in the main menu at frame 70; once the ranch is there (its log
// line) the mouse rests on the first hive's entrance (ranch (575, 150),
// y up), which buzzes, then clicks the hive at frame 380: it rises for 0.15 s, lifts its cover for 0.15 s and
// settles in 0.1 s. Shots before the click, mid-lift and once it settled.
std::string Feed(const fs::path& folder)
{
    const std::string shots = folder.string();
    return "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 wait Linda: to the ranch\n300 move 573 151\n320 move 575 150\n"
           "378 shot " + shots + "/before.ppm\n380 down 575 150\n381 up 575 150\n"
           "395 shot " + shots + "/lifting.ppm\n410 shot " + shots + "/after.ppm\n420 move 5 5\n440 quit\n";
}

// Pixels that differ between the shots inside the box (logical, y up).
int Changed(const e2erun::Picture& a, const e2erun::Picture& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

TEST_F(RanchHiveRun, TheBoughtHiveBuzzesAndLiftsItsCoverWhenClicked)
{
    ASSERT_EQ(Run("hive", Feed(home)), 0) << ReadText(home / "hive" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    const e2erun::Picture before = e2erun::ReadPicture(home / "before.ppm");
    const e2erun::Picture lifting = e2erun::ReadPicture(home / "lifting.ppm");
    const e2erun::Picture after = e2erun::ReadPicture(home / "after.ppm");
    ASSERT_GT(before.width, 0);
    ASSERT_EQ(lifting.width, before.width);
    ASSERT_EQ(after.width, before.width);
    // The first hive's dome (its picture at ranch (375, -70)); nothing else
    // moves there in these frames, and every frame is 1/60 s.
    const int x0 = 520, y0 = 85, x1 = 630, y1 = 240;
    EXPECT_GT(Changed(before, lifting, x0, y0, x1, y1), 500) << "the cover did not lift";
    EXPECT_EQ(Changed(before, after, x0, y0, x1, y1), 0) << "the hive did not settle back";
}

} // namespace
