// The ranch hand on the shipped ranch: the game runs on content/ in a real
// window on a private X display with fed input; Play leads from the menu to
// the ranch shop, and the ranch hand fetches the bucket and carries it round
// his loop of eight legs, one in each direction. Pictures of the frames are
// written to ranch_hand/<case>/ in the build folder (to look at); the bucket shows
// in them while he carries it, and neither the log nor a message box reports
// a fault.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The bucket's side in content/persons/HandVedro.png.
const long kBucket = 0x788CA0;

// A profile in the first iteration with the flower bed bought.
std::string FlowerbedProfile()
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
           "          <GardenProgress value=\"00000001000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

int CountOf(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

class RanchHandRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_hand_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        // One folder per case: the cases run side by side under CTest.
        shots = fs::path(HM_BINARY_DIR) / "ranch_hand" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
        fs::create_directories(runFolder);
        ASSERT_NE(display.Name(), "") << display.Problem();
        WriteFile(runFolder / "Settings.xml",
                  "<Settings path=\"" + std::string(HM_SOURCE_DIR) + "/content\" locale=\"English\" textSpeed=\"1.0\""
                  " codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\" useCompressedData=\"false\""
                  " forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
                  " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n");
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
    int Run(const std::string& feed, const std::string& profile = std::string())
    {
        WriteFile(home / "feed.txt", e2erun::PastLoadScreen(feed));
        if (!profile.empty())
            WriteFile(userFolder / "GameInfo.xml", profile);
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        const int code = e2erun::RunGame(pid, runFolder, env, home / "stderr.txt");
        return code;
    }

    e2erun::VirtualDisplay display;
    fs::path home, runFolder, userFolder, shots;
    pid_t pid = -1;
};

TEST_F(RanchHandRun, HeCarriesTheBucketRoundHisLoopWithoutAFault)
{
    // Play in the menu (frame 70), then a picture every 100 frames of his
    // round (he is back at the tool store after about 1500).
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    std::vector<fs::path> pictures;
    for (int frame = 150; frame <= 2050; frame += 100) {
        pictures.push_back(shots / ("frame" + std::to_string(frame) + ".ppm"));
        feed += std::to_string(frame) + " shot " + pictures.back().string() + "\n";
    }
    feed += "2060 quit\n";
    ASSERT_EQ(Run(feed), 0) << e2erun::ReadText(home / "stderr.txt");
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");

    // Where the bucket is in each picture (to 20 pixels): it lies still
    // until he takes it, then goes round with him.
    std::set<std::pair<int, int>> places;
    for (const fs::path& path : pictures) {
        const e2erun::Picture picture = e2erun::ReadPicture(path);
        ASSERT_GT(picture.width, 0) << path;
        long n = 0, sx = 0, sy = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y) == kBucket) {
                    ++n;
                    sx += x;
                    sy += y;
                }
        if (n > 50)
            places.insert(std::make_pair(int(sx / n / 20), int(sy / n / 20)));
    }
    EXPECT_GE(places.size(), 6u);
}

} // namespace

namespace {

// With the flower bed bought his first chore is watering it: he fetches the
// watering can, waters the bed (the stream shows in the pictures of
// ranch_hand/<case>/watering*.ppm) and puts the can back.
TEST_F(RanchHandRun, HeFetchesTheCanWatersTheFlowerBedAndPutsTheCanBack)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    for (int frame = 300; frame <= 1500; frame += 50)
        feed += std::to_string(frame) + " shot " + (shots / ("watering" + std::to_string(frame) + ".ppm")).string() +
                "\n";
    feed += "1510 quit\n";
    ASSERT_EQ(Run(feed, FlowerbedProfile()), 0) << e2erun::ReadText(home / "stderr.txt");
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    const std::string log = e2erun::ReadText(userFolder / "log.htm");
    EXPECT_EQ(CountOf(log, "Assertion failed"), 0) << log;
    // He takes the can, and puts it down after watering.
    const std::size_t take = log.find("Vurir: Vurir_AcceptMessage TakeObject");
    ASSERT_NE(take, std::string::npos) << log;
    EXPECT_NE(log.find("Vurir: Vurir_AcceptMessage DropObject", take), std::string::npos) << log;
}

} // namespace
