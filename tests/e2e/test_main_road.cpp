// The player's main road through the shipped game, driven by fed mouse
// input in a fresh user folder whose profile is in the first iteration with
// nothing bought: the menu, the ranch shop, the store's slot, a match-3
// level, and the store bought in the shop. The hub's layer script logs the
// money and the hub's state at each Play.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A profile in the first iteration: no purchase bought, the money given.
std::string ProfileText(int cash)
{
    const std::string c = std::to_string(cash);
    return "<root>\n  <GameInfo version=\"1\">\n"
           "    <DataElem name=\"StartCash\" type=\"int\" value=\"" + c + "\" />\n"
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n"
           "      <DataElem name=\"ActivePlayer\" type=\"string\" value=\"Player\" />\n"
           "      <DataElem name=\"ActiveRanch\" type=\"string\" value=\"0\" />\n"
           "      <DataElem name=\"Cash\" type=\"int\" value=\"" + c + "\" />\n"
           "      <DataElem name=\"GardenLevelNumber\" type=\"int\" value=\"0\" />\n"
           "      <DataElem name=\"next level type\" type=\"string\" value=\"match3\" />\n"
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000000000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

// The numbers after each "<word> " in the text, in order.
std::vector<int> Values(const std::string& text, const std::string& word)
{
    std::vector<int> values;
    const std::string key = word + " ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const char* digits = text.c_str() + at + key.size();
        if (*digits == '-' || (*digits >= '0' && *digits <= '9'))
            values.push_back(std::atoi(digits));
    }
    return values;
}

// A binary PPM picture, top row first.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    // The colour at a logical point (y up) as 0xRRGGBB; -1 outside.
    long At(int x, int y) const
    {
        const int row = height - 1 - y;
        if (x < 0 || row < 0 || x >= width || row >= height)
            return -1;
        const size_t at = (static_cast<size_t>(row) * width + x) * 3;
        return static_cast<unsigned char>(pixels[at]) << 16 | static_cast<unsigned char>(pixels[at + 1]) << 8 |
               static_cast<unsigned char>(pixels[at + 2]);
    }
};

Picture ReadPicture(const fs::path& path)
{
    Picture picture;
    const std::string bytes = ReadText(path);
    std::istringstream in(bytes);
    std::string magic;
    int depth = 0;
    in >> magic >> picture.width >> picture.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255)
        return Picture();
    picture.pixels = bytes.substr(static_cast<size_t>(in.tellg()));
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 3)
        return Picture();
    return picture;
}

class MainRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_road_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        home = made;
        runFolder = home / "run";
        userFolder = home / "data" / "Brevant Entertainment" / "Hollowmere";
        fs::create_directories(runFolder);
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

    // Runs the game on the profile with the feed until it quits; its exit
    // code.
    int Run(int cash, const std::string& feed)
    {
        WriteText(userFolder / "GameInfo.xml", ProfileText(cash));
        WriteText(home / "feed.txt", feed);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HM_", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
                entry.rfind("SDL_", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("HOME=" + home.string());
        env.push_back("XDG_DATA_HOME=" + (home / "data").string());
        env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("ALSOFT_DRIVERS=null");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(&s[0]);
        envp.push_back(nullptr);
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
        const int code = e2erun::Wait(pid, 180);
        pid = -1;
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Profile() const { return ReadText(userFolder / "GameInfo.xml"); }

    // The profile's "Cash" value, -1 when it has none.
    int SavedCash() const
    {
        const std::string profile = Profile();
        const std::string entry = "name=\"Cash\" type=\"int\" value=\"";
        const size_t at = profile.find(entry);
        return at == std::string::npos ? -1 : std::atoi(profile.c_str() + at + entry.size());
    }
    std::string SavedProgress() const
    {
        const std::string profile = Profile();
        const std::string entry = "<GardenProgress value=\"";
        const size_t at = profile.find(entry);
        return at == std::string::npos ? "" : profile.substr(at + entry.size(), 20);
    }

    fs::path home, runFolder, userFolder;
    pid_t pid = -1;
};

// Frames of game time at 60 a second. Play in the menu; the panels slide
// in 0.4 s.
const char* const kToTheShop = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
// The store's slot on the shop's board (the fourth of the iteration).
const char* const kStoreSlot = "150 move 722 48\n152 down 722 48\n154 up 722 48\n";

// Too little money: the store's slot opens nothing, and Play in the shop
// starts the match-3 level.
TEST_F(MainRoad, WithoutTheMoneyTheStoreStaysShutAndPlayStartsALevel)
{
    const std::string feed = std::string(kToTheShop) + kStoreSlot +
                             "200 move 890 50\n202 down 890 50\n204 up 890 50\n300 quit\n";
    ASSERT_EQ(Run(150, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    // Play in the menu (3), then Play in the shop (1): the slot left the
    // shop as it was. The money stays.
    EXPECT_EQ(Values(log, "GetState"), (std::vector<int>{3, 1})) << log;
    EXPECT_EQ(Values(log, "Cash"), (std::vector<int>{150, 150})) << log;
    EXPECT_NE(log.find("Start Match3 Level"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(SavedProgress(), "00000000000000000000");
}

// With the money a level would have paid: the store's slot opens buy mode,
// the first cell buys the store, the ranch puts it up and the shop comes
// back after the store's buy pause. The saved profile holds the money left
// and the store's level.
TEST_F(MainRoad, WithTheMoneyTheStoreIsBoughtAndStandsOnTheRanch)
{
    const fs::path before = home / "before.ppm", after = home / "after.ppm";
    const std::string feed = std::string(kToTheShop) + "140 shot " + before.string() + "\n" + kStoreSlot +
                             // The first of the three cells once they stand.
                             "270 move 407 301\n272 down 407 301\n274 up 407 301\n" +
                             // The buy pause (4 s) and the panels' slide.
                             "600 shot " + after.string() + "\n" +
                             "610 move 890 50\n612 down 890 50\n614 up 890 50\n680 quit\n";
    ASSERT_EQ(Run(600, feed), 0) << ReadText(home / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Values(log, "GetState"), (std::vector<int>{3, 1})) << log;
    // 90 for the store's first look, five times over.
    EXPECT_EQ(Values(log, "Cash"), (std::vector<int>{600, 150})) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    EXPECT_EQ(SavedCash(), 150);
    const std::string progress = SavedProgress();
    ASSERT_EQ(progress.size(), 20u) << Profile();
    EXPECT_EQ(progress[3], '1') << progress;

    // The store's place on the ranch (StoreP1Mex at (780, 470)) looks
    // different once the store stands there.
    const Picture shop = ReadPicture(before), bought = ReadPicture(after);
    ASSERT_EQ(shop.width, 1024);
    ASSERT_EQ(bought.width, 1024);
    int changed = 0;
    for (int y = 470; y < 590; y += 4)
        for (int x = 780; x < 920; x += 4)
            changed += shop.At(x, y) != bought.At(x, y);
    EXPECT_GT(changed, 100);
}

} // namespace
