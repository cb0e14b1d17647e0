// The trophy room as a player reaches it: the shipped game in a real window
// on a private X display, a profile that has won the first trophy since its
// last visit and already seen the second, and fed mouse input (frames of
// 1/60 s) that presses the main menu's trophy button. The first shot shows
// the new trophy appearing over the middle of the screen, the second shows
// it on its shelf beside the second. Leaving marks the new trophy as seen.
// Neither the log nor a message box may report a fault.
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

namespace fs = std::filesystem;

namespace {

using e2erun::Picture;
using e2erun::ReadPicture;
using e2erun::ReadText;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ProfileText(const std::string& trophies)
{
    return "<root>\n  <GameInfo version=\"1\">\n"
           "    <DataElem name=\"StartCash\" type=\"int\" value=\"100\" />\n"
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n"
           "      <DataElem name=\"ActivePlayer\" type=\"string\" value=\"Player\" />\n"
           "      <DataElem name=\"ActiveRanch\" type=\"string\" value=\"0\" />\n"
           "      <DataElem name=\"Cash\" type=\"int\" value=\"100\" />\n"
           "      <DataElem name=\"GardenLevelNumber\" type=\"int\" value=\"0\" />\n"
           "      <DataElem name=\"next level type\" type=\"string\" value=\"match3\" />\n"
           "      <DataElem name=\"TrophyProgress\" type=\"string\" value=\"" + trophies + "\" />\n"
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000000000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

struct Rgb {
    int r, g, b;
};

Rgb Split(long colour)
{
    return Rgb{static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
               static_cast<int>(colour & 0xFF)};
}

int Brightness(long colour)
{
    const Rgb c = Split(colour);
    return c.r + c.g + c.b;
}

// The shelf pictures are gold: bright red and green, little blue.
bool Gold(long colour)
{
    const Rgb c = Split(colour);
    return c.r > 170 && c.g > 130 && c.b < 120;
}

class TrophyRoomRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_trophies_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::create_directories(runFolder);
        ASSERT_NE(display.Name(), "") << display.Problem();
        WriteText(runFolder / "Settings.xml",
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

    int Run(const std::string& trophies, const std::string& feed)
    {
        WriteText(userFolder / "GameInfo.xml", ProfileText(trophies));
        WriteText(home / "feed.txt", feed);
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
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

    std::string SavedTrophies() const
    {
        const std::string profile = ReadText(userFolder / "GameInfo.xml");
        const std::string entry = "name=\"TrophyProgress\" type=\"string\" value=\"";
        const size_t at = profile.find(entry);
        return at == std::string::npos ? "" : profile.substr(at + entry.size(), 21);
    }

    e2erun::VirtualDisplay display;
    fs::path home, runFolder, userFolder;
    pid_t pid = -1;
};

TEST_F(TrophyRoomRun, TheNewTrophyAppearsThenStandsOnItsShelf)
{
    const fs::path appearing = home / "appearing.ppm", shelved = home / "shelved.ppm";
    // The main menu's trophy button (the right panel at (744, 280), the
    // button 120, 135 into it); then the mouse rests in a corner.
    const std::string feed = "70 move 864 415\n72 down 864 415\n74 up 864 415\n80 move 1000 20\n"
                             "125 shot " + appearing.string() + "\n420 shot " + shelved.string() + "\n430 quit\n";
    ASSERT_EQ(Run("120000000000000000000", feed), 0) << ReadText(home / "stderr.txt");
    EXPECT_EQ(e2erun::Complaints(userFolder, home / "boxes.txt"), "");
    EXPECT_EQ(SavedTrophies(), "220000000000000000000");

    const Picture first = ReadPicture(appearing);
    const Picture second = ReadPicture(shelved);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(second.width, 0);
    // Points on the gold of the first two trophies' shelf pictures (the
    // cup's bowl, the plate's rim) on the top shelf.
    const int firstX = 137, secondX = 277, shelfY = 614;
    // While it appears the middle is bright, the first place empty and the
    // second trophy already there.
    EXPECT_GT(Brightness(first.At(512, 384)), Brightness(second.At(512, 384)) + 120)
        << std::hex << first.At(512, 384) << " " << second.At(512, 384);
    EXPECT_FALSE(Gold(first.At(firstX, shelfY))) << std::hex << first.At(firstX, shelfY);
    EXPECT_TRUE(Gold(first.At(secondX, shelfY))) << std::hex << first.At(secondX, shelfY);
    // Later both stand on their shelf.
    EXPECT_TRUE(Gold(second.At(firstX, shelfY))) << std::hex << second.At(firstX, shelfY);
    EXPECT_TRUE(Gold(second.At(secondX, shelfY))) << std::hex << second.At(secondX, shelfY);
}

} // namespace
