// The dog on the shipped content: a profile with the kennel bought, Play in
// the main menu, then ten seconds on the ranch from when the dog's script
// sends it into its kennel: the log names its walks, and the kennel's door
// changes in the shots as the dog walks to it and goes in. Real window on a private X display; no assertion in the
// log, no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A profile in the first iteration with the kennel bought in its first style.
std::string ProfileText()
{
    return "<root>\n  <GameInfo version=\"1\">\n"
           "    <DataElem name=\"StartCash\" type=\"int\" value=\"150\" />\n"
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n"
           "      <DataElem name=\"ActivePlayer\" type=\"string\" value=\"Player\" />\n"
           "      <DataElem name=\"ActiveRanch\" type=\"string\" value=\"0\" />\n"
           "      <DataElem name=\"Cash\" type=\"int\" value=\"150\" />\n"
           "      <DataElem name=\"GardenLevelNumber\" type=\"int\" value=\"0\" />\n"
           "      <DataElem name=\"next level type\" type=\"string\" value=\"match3\" />\n"
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00001000000000000000\" />\n"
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

class RanchDogRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_dog_XXXXXX";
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

// Play in the main menu at frame 70. From the frame the dog's script sends
// it to the kennel, a shot every 60 frames for ten seconds; the game is
// closed after the last.
const int kShotStep = 60, kShots = 11;

std::string ShotName(int n) { return "dog_" + std::to_string(n) + ".ppm"; }

std::string Feed(const fs::path& folder)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 move 5 5\n"
                       "101 wait Dog: Dog_Logic kennel\n";
    for (int n = 0; n < kShots; ++n)
        feed += std::to_string(101 + n * kShotStep) + " shot " + (folder / ShotName(n)).string() + "\n";
    return feed + std::to_string(101 + kShots * kShotStep) + " quit\n";
}

// How many pixels differ within 40 pixels of the ranch point.
int Changed(const e2erun::Picture& a, const e2erun::Picture& b, int cx, int cy)
{
    int n = 0;
    for (int y = cy - 40; y <= cy + 40; ++y)
        for (int x = cx - 40; x <= cx + 40; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

TEST_F(RanchDogRun, TheDogWalksAboutAndVisitsItsKennel)
{
    ASSERT_EQ(Run("dog", Feed(home)), 0) << ReadText(home / "dog" / "stderr.txt");
    const std::string log = Log();
    EXPECT_GT(Count(log, "Dog_Logic walk"), 0) << log;
    EXPECT_EQ(Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    // The kennel's door changes as the dog walks to it and goes in.
    const e2erun::Picture first = e2erun::ReadPicture(home / ShotName(0));
    ASSERT_EQ(first.width, 1024);
    int most = 0;
    for (int n = 1; n < kShots; ++n)
        most = std::max(most, Changed(first, e2erun::ReadPicture(home / ShotName(n)), 363, 569));
    EXPECT_GT(most, 50);
    if (const char* keep = getenv("HM_E2E_KEEP_SHOTS"))
        for (int n = 0; n < kShots; ++n) {
            std::error_code ec;
            fs::copy_file(home / ShotName(n), fs::path(keep) / ShotName(n), fs::copy_options::overwrite_existing, ec);
        }
}

} // namespace
