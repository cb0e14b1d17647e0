// The ranch hand at his leisure on the shipped content: a profile with the
// house and the darts board bought and the hammock's story seen; Play in the
// main menu, then a click on the hammock, on the rocking chair on the porch,
// or on the board sends him there (the ranch's first rain, some 25 s in,
// sends him under cover again). Real window on a private X display;
// pictures of the frames go to ranch_leisure/<case>/ in the build folder (to
// look at); the log tells which behaviour started, and holds no assertion,
// no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2erun::ReadText;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The first iteration with the darts board and the house bought in their
// first style; the hammock's story has been shown.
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
           "      <Lua_Info />\n      <ShowedHints />\n"
           "      <HistoryInfo><History name=\"Foto_Gamak\" /></HistoryInfo>\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000000000000010001\" />\n"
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

class RanchLeisureRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_leisure_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        // One folder per case: the cases run side by side under CTest.
        shots = fs::path(HM_BINARY_DIR) / "ranch_leisure" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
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

    // Plays the feed: Play at frame 70; from when the hub sends the
    // characters to the ranch (the log says so) and the menu's panels have
    // slid away, `clicks` presses and releases at the point `apart` frames
    // apart; once the log has the behaviour started, three pictures 100
    // frames apart, and the game is closed.
    int Run(int x, int y, const std::string& behaviour, int clicks = 1, int apart = 100)
    {
        std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n100 wait Linda: to the ranch\n";
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        int frame = 290;
        for (int i = 0; i < clicks; ++i, frame += apart) {
            feed += std::to_string(frame) + " move " + std::to_string(x - 4) + " " + std::to_string(y) + "\n";
            feed += std::to_string(frame + 6) + " move" + at;
            feed += std::to_string(frame + 10) + " down" + at + std::to_string(frame + 11) + " up" + at;
        }
        feed += std::to_string(frame) + " wait Vurir: " + behaviour + "\n";
        for (int n = 0; n < 3; ++n, frame += 100)
            feed += std::to_string(frame) + " shot " + (shots / ("shot" + std::to_string(n) + ".ppm")).string() + "\n";
        feed += std::to_string(frame) + " quit\n";

        const fs::path runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::create_directories(runFolder);
        WriteText(runFolder / "Settings.xml",
                  "<Settings path=\"" + std::string(HM_SOURCE_DIR) + "/content\" locale=\"English\" textSpeed=\"1.0\""
                  " codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\" useCompressedData=\"false\""
                  " forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
                  " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n");
        WriteText(userFolder / "GameInfo.xml", ProfileText());
        WriteText(home / "feed.txt", e2erun::PastLoadScreen(feed));
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        const int code = e2erun::RunGame(pid, runFolder, env, home / "stderr.txt");
        return code;
    }

    // The run ended well, the log names the behaviour (`times` at least)
    // and reports nothing.
    void ExpectStartedCleanly(int code, const std::string& behaviour, int times = 1)
    {
        ASSERT_EQ(code, 0) << ReadText(home / "stderr.txt");
        const std::string log = ReadText(userFolder / "log.htm");
        EXPECT_GE(Count(log, "Vurir: " + behaviour), times) << log;
        EXPECT_EQ(Count(log, "Assertion failed"), 0) << log;
        EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    }

    e2erun::VirtualDisplay display;
    fs::path home, userFolder, shots;
    pid_t pid = -1;
};

TEST_F(RanchLeisureRun, AClickOnTheHammockLaysHimInIt)
{
    // The cloth's middle: the hammock at (720, 400), its cloth 80, 114 on.
    ExpectStartedCleanly(Run(880, 544, "hammock"), "hammock");
}

TEST_F(RanchLeisureRun, AClickOnTheRockingChairSitsHimDown)
{
    // The seat: the chair at (582, 560), its seat 90, 100 on.
    ExpectStartedCleanly(Run(672, 660, "rocking chair"), "rocking chair");
}

TEST_F(RanchLeisureRun, AClickOnTheBoardStartsHisDarts)
{
    // The board at (720, 180), 64 pixels across. A third of the clicks on
    // the board go to Tom (his slingshot, from the third iteration on, else
    // nobody), and none reaches the hand while he is busy: twelve clicks,
    // 50 frames apart; the game is closed once one of them started his
    // darts.
    ExpectStartedCleanly(Run(752, 212, "darts", 12, 50), "darts");
}

} // namespace
