// The hens, the turkey and the cow on the shipped content: a profile with the
// coop and the cowhouse bought, Play in the main menu, then forty seconds on
// the ranch and a click on the cow. The poultry pecks and roams its pen, so
// shots ten seconds apart differ inside the pen; the cow moos at the click,
// so the shot after it differs from the one before it at the cow. Real
// window on a private X display; no assertion in the log, no error line and
// no message box.
#include "E2eRun.h"

#include <gtest/gtest.h>

#include <cstdio>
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

using e2erun::ReadText;

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A profile in the first iteration with the coop and the cowhouse bought in
// their first style.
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
           "          <GardenProgress value=\"00000000000100000100\" />\n"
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

class RanchPoultryRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/hm_e2e_poultry_XXXXXX";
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
        WriteText(base / "feed.txt", feed);
        std::vector<std::string> env = e2erun::RealWindowEnvironment(base, display.Name(), base / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (base / "feed.txt").string());
        std::vector<char*> envp = e2erun::PointersTo(env);
        std::string program = std::string(HM_BINARY_DIR) + "/Hollowmere";
        char* argv[] = {&program[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, runFolder.c_str());
        const std::string errors = (base / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        const int code = e2erun::Wait(pid, e2erun::kDeadlineSeconds);
        pid = -1;
        boxes = base / "boxes.txt";
        return code;
    }

    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::string Complaints() const { return e2erun::Complaints(userFolder, boxes); }

    e2erun::VirtualDisplay display;
    fs::path home, userFolder, boxes;
    pid_t pid = -1;
};

// Play in the main menu at frame 70; a shot every ten seconds from frame 600
// up to forty seconds; then the mouse over the cow's flank and a click, with
// a shot just before and one a second after.
const int kFirstShot = 600, kShotStep = 600, kLastShot = 2400;
const int kCowX = 805, kCowY = 410, kClick = 2460, kQuit = 2560;

std::string Feed(const fs::path& folder)
{
    std::string feed = "70 move 160 470\n72 down 160 470\n74 up 160 470\n";
    for (int frame = kFirstShot; frame <= kLastShot; frame += kShotStep)
        feed += std::to_string(frame) + " shot " + (folder / ("pen_" + std::to_string(frame) + ".ppm")).string() + "\n";
    const std::string cow = std::to_string(kCowX) + " " + std::to_string(kCowY) + "\n";
    feed += std::to_string(kClick - 10) + " move " + cow;
    feed += std::to_string(kClick - 2) + " shot " + (folder / "cow_before.ppm").string() + "\n";
    feed += std::to_string(kClick) + " down " + cow + std::to_string(kClick + 2) + " up " + cow;
    feed += std::to_string(kClick + 60) + " shot " + (folder / "cow_after.ppm").string() + "\n";
    return feed + std::to_string(kQuit) + " quit\n";
}

// How many pixels differ in the box [x0, x1] × [y0, y1] of logical points.
int Changed(const e2erun::Picture& a, const e2erun::Picture& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

TEST_F(RanchPoultryRun, ThePoultryRoamsThePenAndTheCowMoosWhenClicked)
{
    ASSERT_EQ(Run("poultry", Feed(home)), 0) << ReadText(home / "poultry" / "stderr.txt");
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Assertion failed"), 0) << log;
    EXPECT_EQ(Complaints(), "");
    // The pen: every pair of shots ten seconds apart differs inside it.
    e2erun::Picture before = e2erun::ReadPicture(home / ("pen_" + std::to_string(kFirstShot) + ".ppm"));
    ASSERT_GT(before.width, 0);
    for (int frame = kFirstShot + kShotStep; frame <= kLastShot; frame += kShotStep) {
        const e2erun::Picture after = e2erun::ReadPicture(home / ("pen_" + std::to_string(frame) + ".ppm"));
        EXPECT_GT(Changed(before, after, 150, 300, 420, 500), 50) << frame;
        before = after;
    }
    const e2erun::Picture cowBefore = e2erun::ReadPicture(home / "cow_before.ppm");
    const e2erun::Picture cowAfter = e2erun::ReadPicture(home / "cow_after.ppm");
    ASSERT_GT(cowAfter.width, 0);
    EXPECT_GT(Changed(cowBefore, cowAfter, kCowX - 90, kCowY - 60, kCowX + 60, kCowY + 110), 50);
    if (const char* keep = getenv("HM_E2E_KEEP_SHOTS"))
        for (const fs::directory_entry& shot : fs::directory_iterator(home))
            if (shot.path().extension() == ".ppm") {
                std::error_code ec;
                fs::copy_file(shot.path(), fs::path(keep) / shot.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
            }
}

} // namespace
