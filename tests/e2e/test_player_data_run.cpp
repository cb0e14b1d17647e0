// Nothing a player did is lost, and what goes wrong is told: the shipped game
// in a real window on a private X display, meeting the faults a player's
// machine has. A damaged profile is kept under a name of its own and told in
// one box, and the game starts from the last good copy or afresh; a save
// that cannot be written (a read-only folder, a full disk) is told once and
// the old file stays; either edition keeps the other edition's ranch; a kill
// in the middle of play keeps the last level and purchase; a broken script
// or layer file of the content shows one box naming it and the game ends;
// a termination signal ends the game with a save while a box is up.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// The text without white space (elements written with another indentation
// compare equal).
std::string Squeezed(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            out += c;
    return out;
}

// Every element of the tag in the profile text (squeezed, with its
// children), in name order: what a ranch holds of one kind.
std::vector<std::string> Elements(const std::string& profile, const std::string& tag)
{
    std::vector<std::string> found;
    const std::string text = Squeezed(profile);
    const std::string open = "<" + tag, close = "</" + tag + ">";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const char after = text[at + open.size()];
        if (after != ' ' && after != '>' && after != '/' && after != 'n' && after != 'v')
            continue;   // another tag that starts the same way
        const size_t shut = text.find('>', at);
        size_t end = shut + 1;
        if (text[shut - 1] != '/') {
            const size_t closing = text.find(close, at);
            end = closing == std::string::npos ? end : closing + close.size();
        }
        found.push_back(text.substr(at, end - at));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Bytes no XML reader takes, the same in every run.
std::string RandomBytes(size_t size)
{
    std::string bytes(size, '\0');
    unsigned seed = 138;
    for (char& b : bytes) {
        seed = seed * 214013u + 2531011u;
        b = static_cast<char>((seed >> 16) & 0xFF);
    }
    return bytes;
}

// The children the process `pid` has now.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::istringstream in(ReadText(task.path() / "children"));
        for (pid_t child; in >> child;)
            children.push_back(child);
    }
    return children;
}

class PlayerDataRun : public e2erun::ShippedGameTest
{
protected:
    PlayerDataRun() : ShippedGameTest("hm_e2e_data_") { pastLoadScreen = false; }

    fs::path Profile() const { return userFolder / "GameInfo.xml"; }
    std::string Log() const { return ReadText(userFolder / "log.htm"); }
    std::vector<std::string> Boxes() const { return e2erun::Lines(ReadText(home / "boxes.txt")); }

    // The environment of a run in the window; without `recordBoxes` a box
    // is shown as on a desktop and waits for its click.
    std::vector<std::string> Environment(bool recordBoxes = true) const
    {
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        if (!recordBoxes)
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [](const std::string& e) { return e.rfind("HM_MESSAGE_BOX_FILE=", 0) == 0; }),
                      env.end());
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        return env;
    }

    // Starts the program (argv) in the run folder with the feed; its error
    // output goes to the home's "stderr.txt". Sets `pid`.
    void Start(const std::vector<std::string>& argv, const std::string& feed, std::vector<std::string> env)
    {
        e2erun::WriteText(home / "feed.txt", feed);
        pid = e2erun::StartProgram(argv, std::move(env), runFolder, home / "stderr.txt");
    }
    int Finish()
    {
        const int code = e2erun::Wait(pid, e2erun::kDeadlineSeconds);
        pid = -1;
        return code;
    }
    // The game from start to end with the feed; its exit code.
    int Run(const std::string& feed)
    {
        Start({e2erun::GameProgram()}, feed, Environment());
        return Finish();
    }
    // The same inside a mount namespace of its own, where `setUp` (shell
    // commands, the user folder in "$UF") runs first and `after` once the
    // game has ended.
    int RunWithFolder(const std::string& setUp, const std::string& after, const std::string& feed)
    {
        std::vector<std::string> env = Environment();
        env.push_back("UF=" + userFolder.string());
        env.push_back("KEEP=" + (home / "kept").string());
        const std::string script = setUp + "\n\"$@\"\ncode=$?\n" + after + "\nexit $code\n";
        Start({"unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", e2erun::GameProgram()},
              feed, env);
        return Finish();
    }
    // Waits while the game runs until its log holds the text `times` times.
    bool WaitForLogCount(const std::string& text, int times)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(e2erun::kDeadlineSeconds);
        while (std::chrono::steady_clock::now() < until) {
            if (testsupport::CountLogged(Log(), text) >= times)
                return true;
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                return testsupport::CountLogged(Log(), text) >= times;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// The game quits on its first frame after loading.
const char* const kQuitAtOnce = "1 quit\n";

// A profile that cannot be read is kept under a name of its own and told
// in one box that names where; the game starts afresh from its default
// profile (there is no good backup). Damaged a second time, the first kept
// copy stays as it was. A value of the wrong type is no damage: it is
// logged with its name, and no box comes.
TEST_F(PlayerDataRun, ADamagedProfileIsKeptToldOnceAndTheGameStartsAfresh)
{
    const std::string shipped = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    ASSERT_FALSE(shipped.empty());
    struct Case
    {
        const char* what;
        std::string bytes;   // written as the profile; "folder" makes a folder of it
        const char* kept;    // the kept name, "" when nothing is set aside
    };
    const std::string wrongType = e2erun::FirstIterationProfile(320);
    const Case cases[] = {
        {"empty", "", "GameInfo.xml.damaged"},
        {"random bytes", RandomBytes(4096), "GameInfo.xml.damaged"},
        {"a folder in its place", "folder", "GameInfo.xml.damaged"},
        {"cut in the middle", shipped.substr(0, shipped.size() / 2), "GameInfo.xml.damaged"},
        {"damaged a second time", "<root><GameInfo version=\"1\"><Play", "GameInfo.xml.damaged.2"},
        {"a value of the wrong type", wrongType.substr(0, wrongType.find("value=\"320\"")) + "value=\"lots\"" +
                                          wrongType.substr(wrongType.find("value=\"320\"") + 11), ""},
    };
    std::string firstKept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool again = std::string(c.what) == "damaged a second time";
        if (!again) {
            std::error_code ec;
            fs::remove_all(userFolder, ec);
        }
        fs::remove(home / "boxes.txt");
        fs::create_directories(userFolder);
        if (c.bytes == "folder") {
            fs::create_directories(Profile());
            e2erun::WriteText(Profile() / "note.txt", "not a profile");
        } else {
            e2erun::WriteText(Profile(), c.bytes);
        }
        if (std::string(c.what) == "cut in the middle")
            firstKept = c.bytes;
        ASSERT_EQ(Run(kQuitAtOnce), 0) << ReadText(home / "stderr.txt");

        const std::string profile = ReadText(Profile());
        EXPECT_NE(profile.find("<Player name=\"Player\""), std::string::npos) << profile;
        EXPECT_NE(profile.find("</root>"), std::string::npos) << profile;
        if (!*c.kept) {
            EXPECT_EQ(Boxes().size(), 0u) << ReadText(home / "boxes.txt");
            const std::string log = Log();
            EXPECT_NE(log.find("Cash"), std::string::npos) << log;
            EXPECT_NE(log.find("lots"), std::string::npos) << log;
            continue;
        }
        const fs::path kept = userFolder / c.kept;
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ReadText(home / "boxes.txt");
        EXPECT_NE(boxes[0].find(kept.string()), std::string::npos) << boxes[0];
        if (c.bytes == "folder")
            EXPECT_EQ(ReadText(kept / "note.txt"), "not a profile");
        else
            EXPECT_EQ(ReadText(kept), c.bytes);
        if (again) {
            // The copy kept the first time is still there as it was.
            EXPECT_EQ(ReadText(userFolder / "GameInfo.xml.damaged"), firstKept);
        }
    }
}

// What an interrupted save left (its new file, the backup's new name) is
// gone once the game has started again; the profile is read as it was.
TEST_F(PlayerDataRun, LeftoversOfAnInterruptedSaveAreRemovedAtTheNextStart)
{
    const std::string profile = e2erun::FirstIterationProfile(270);
    e2erun::WriteText(Profile(), profile);
    e2erun::WriteText(userFolder / "GameInfo.xml.tmp", profile.substr(0, 100));
    e2erun::WriteText(userFolder / "GameInfo.xml.bak.new", profile);
    ASSERT_EQ(Run(kQuitAtOnce), 0) << ReadText(home / "stderr.txt");
    EXPECT_FALSE(fs::exists(userFolder / "GameInfo.xml.tmp"));
    EXPECT_FALSE(fs::exists(userFolder / "GameInfo.xml.bak.new"));
    // They went at the start, before anything was saved.
    const std::string log = Log();
    const size_t removed = log.find("GameInfo.xml.tmp, left by a write that was cut short, is removed");
    EXPECT_NE(removed, std::string::npos) << log;
    EXPECT_LT(removed, log.find("GameInfo.xml: saved")) << log;
    EXPECT_EQ(e2erun::ProfileInt(ReadText(Profile()), "Cash"), 270);
    EXPECT_EQ(Complaints(), "");
}

// A save that cannot be written is told once, in one box that names the
// user folder, and the old file stays as it was: a data folder that is
// read-only from the start (no lock, no log, no save), and a disk that is
// full (the user folder a small file system with no room left).
TEST_F(PlayerDataRun, AFailedSaveIsToldOnceNamingTheFolderAndTheOldFileStays)
{
    const std::string profile = e2erun::FirstIterationProfile(410);
    struct Case
    {
        const char* what;
        const char* setUp;
        const char* after;
    } const cases[] = {
        {"read-only folder", "mount --bind \"$UF\" \"$UF\" && mount -o remount,bind,ro \"$UF\" || exit 97", ""},
        {"full disk",
         "cp -a \"$UF\" \"$KEEP.in\" && mount -t tmpfs -o size=256k tmpfs \"$UF\" && cp -a \"$KEEP.in\"/. \"$UF\"/ "
         "|| exit 97\n"
         "dd if=/dev/zero of=\"$UF/filler\" bs=4k 2>/dev/null\n"
         "[ \"$(df -k \"$UF\" | awk 'NR==2 {print $4}')\" = 0 ] || exit 98",
         "mkdir -p \"$KEEP\" && cp -a \"$UF\"/. \"$KEEP\"/ && rm -f \"$KEEP/filler\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(userFolder, ec);
        fs::remove_all(home / "kept", ec);
        fs::remove_all(home / "kept.in", ec);
        fs::remove(home / "boxes.txt", ec);
        e2erun::WriteText(Profile(), profile);
        // The first frame's picture, taken outside the user folder, shows
        // that the game came up.
        const fs::path shot = home / "first.ppm";
        fs::remove(shot, ec);
        const int code = RunWithFolder(c.setUp, c.after, "1 shot " + shot.string() + "\n2 quit\n");
        ASSERT_NE(code, 97) << "no mount namespace could be made: " << ReadText(home / "stderr.txt");
        ASSERT_NE(code, 98) << "the small file system still has room";
        EXPECT_EQ(code, 0) << ReadText(home / "stderr.txt");
        EXPECT_EQ(e2erun::ReadPicture(shot).width, 1024);

        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ReadText(home / "boxes.txt");
        EXPECT_NE(boxes[0].find(userFolder.string()), std::string::npos) << boxes[0];
        const fs::path folder = *c.after ? home / "kept" : userFolder;
        EXPECT_EQ(ReadText(folder / "GameInfo.xml"), profile);
        EXPECT_FALSE(fs::exists(folder / "GameInfo.xml.tmp"));
    }
}

// Both editions keep their players in one user folder. The standard
// edition keeps the premium edition's ranch (its progress and purchases,
// which the shipped profile holds) as it read it, and the premium edition
// keeps the standard edition's.
TEST_F(PlayerDataRun, EachEditionKeepsTheOtherEditionsRanch)
{
    const std::string shipped = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "GameInfo.xml");
    const std::vector<std::string> premium = Elements(shipped, "NewPremiumPurchase");
    const std::vector<std::string> premiumProgress = Elements(shipped, "GardenPremiumProgress");
    ASSERT_EQ(premium.size(), 2u);
    ASSERT_EQ(premiumProgress.size(), 1u);

    ASSERT_EQ(Run(kQuitAtOnce), 0) << ReadText(home / "stderr.txt");
    std::string profile = ReadText(Profile());
    EXPECT_EQ(Elements(profile, "NewPremiumPurchase"), premium) << profile;
    EXPECT_EQ(Elements(profile, "GardenPremiumProgress"), premiumProgress) << profile;
    const std::vector<std::string> standard = Elements(profile, "NewPurchase");
    const std::vector<std::string> standardProgress = Elements(profile, "GardenProgress");
    ASSERT_FALSE(standard.empty());
    ASSERT_EQ(standardProgress.size(), 1u);

    UsePremiumEdition();
    ASSERT_EQ(Run(kQuitAtOnce), 0) << ReadText(home / "stderr.txt");
    profile = ReadText(Profile());
    EXPECT_EQ(Elements(profile, "NewPurchase"), standard) << profile;
    EXPECT_EQ(Elements(profile, "GardenProgress"), standardProgress) << profile;
    EXPECT_FALSE(Elements(profile, "NewPremiumPurchase").empty()) << profile;
    EXPECT_EQ(Complaints(), "");
}

// A level won and paid, then the store bought in the shop; Play again, and
// the game is killed while the next level loads. The profile holds the
// level, the money left and the store.
TEST_F(PlayerDataRun, AKillInTheMiddleOfPlayKeepsTheLastLevelAndPurchase)
{
    std::string profile = e2erun::FirstIterationProfile(150);
    // No story and no tutorial comes on the way back: the first letter,
    // both ranch searches and the ranch page are read, and the shop's and
    // the letter's first tutorials were seen.
    profile.replace(profile.find("<HistoryInfo />"), 15,
                    "<HistoryInfo><History name=\"Letter1\" /><History name=\"RanchFoto\" /></HistoryInfo>");
    profile.replace(profile.find("<ShowedHints />"), 15,
                    "<ShowedHints><Hint name=\"TrainLetter_0_Tom\" /><Hint name=\"FirstMatch3ToShop\" />"
                    "</ShowedHints>");
    profile.replace(profile.find("      <Lua_Info />"), 0,
                    e2erun::ProfileEntry("RanchISpyDoneBee", "bool", "true") +
                        e2erun::ProfileEntry("RanchISpyDoneBug2", "bool", "true"));
    e2erun::WriteText(Profile(), profile);
    // Play in the menu and in the shop; the level won once dealt; the
    // statistics screen's button once it answers; back in the shop the
    // store's slot, its first cell, and after the buy pause Play again.
    const std::string feed = "66 down 512 300\n67 up 512 300\n"
                             "70 move 160 470\n72 down 160 470\n74 up 160 470\n"
                             "200 move 890 50\n202 down 890 50\n204 up 890 50\n"
                             "206 wait is dealt\n266 test win\n"
                             "268 wait Match3Statistic: the screen shows a total of \n"
                             "508 move 512 204\n510 down 512 204\n512 up 512 204\n"
                             "514 wait GardenFade: the ranch is open\n"
                             "600 move 722 48\n602 down 722 48\n604 up 722 48\n"
                             "720 move 407 301\n722 down 407 301\n724 up 407 301\n"
                             "1050 move 890 50\n1052 down 890 50\n1054 up 890 50\n"
                             "1056 wait Album: from the ranch to a level\n"
                             "3000 quit\n";
    Start({e2erun::GameProgram()}, feed, Environment());
    ASSERT_GT(pid, 0);
    // Play a second time in the shop: the level loads.
    ASSERT_TRUE(WaitForLogCount("Album: from the ranch to a level", 2)) << Log();
    kill(pid, SIGKILL);
    EXPECT_EQ(Finish(), 128 + SIGKILL);

    const std::string log = Log();
    std::vector<int> cash;
    for (size_t at = log.find("Cash "); at != std::string::npos; at = log.find("Cash ", at + 1))
        cash.push_back(std::atoi(log.c_str() + at + 5));
    ASSERT_EQ(cash.size(), 4u) << log;
    // The level paid at least enough for the store (90, five times over).
    ASSERT_GE(cash[2], 450) << log;
    EXPECT_EQ(cash[3], cash[2] - 450) << log;
    const std::string saved = ReadText(Profile());
    EXPECT_EQ(e2erun::ProfileInt(saved, "Cash"), cash[3]) << saved;
    EXPECT_EQ(e2erun::ProfileInt(saved, "GardenLevelNumber"), 1) << saved;
    const size_t progress = saved.find("<GardenProgress value=\"");
    ASSERT_NE(progress, std::string::npos) << saved;
    EXPECT_EQ(saved[progress + 23 + 3], '1') << saved;
}

// A broken file of the content stops the game's start: one box names the
// file, its line and what is wrong; the game ends at once with an exit code
// that is not 0, leaving no crash report, and none of the screens and
// resources that could not come is shown as a box of its own.
TEST_F(PlayerDataRun, BrokenContentIsToldInOneBoxAndTheGameEnds)
{
    const fs::path content = home / "content";
    fs::copy(fs::path(HM_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    e2erun::WriteSettings(runFolder, content);
    struct Case
    {
        const char* file;
        const char* line;   // the line the box names
        std::string broken;
    };
    std::string script = ReadText(content / "hub" / "shop.lua");
    std::string layer = ReadText(content / "hub" / "shop_layer.xml");
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(layer.empty());
    // A script whose third line does not compile, and a layer file whose
    // root element is never closed.
    const size_t second = script.find('\n', script.find('\n') + 1);
    const std::string brokenScript = script.substr(0, second + 1) + "end\n" + script.substr(second + 1);
    const size_t close = layer.rfind("</");
    const std::string brokenLayer = layer.substr(0, close);
    const Case cases[] = {
        {"hub/shop.lua", "line 3", brokenScript},
        {"hub/shop_layer.xml", "line ", brokenLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        e2erun::WriteText(content / "hub" / "shop.lua", script);
        e2erun::WriteText(content / "hub" / "shop_layer.xml", layer);
        e2erun::WriteText(content / c.file, c.broken);
        std::error_code ec;
        fs::remove(home / "boxes.txt", ec);
        fs::remove_all(userFolder / "CRASHDUMP", ec);
        const int code = Run(kQuitAtOnce);
        EXPECT_NE(code, 0);
        EXPECT_LT(code, 128) << "ended by a signal";
        EXPECT_FALSE(fs::exists(userFolder / "CRASHDUMP"));
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << ReadText(home / "boxes.txt");
        EXPECT_NE(boxes[0].find(c.file), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.line), std::string::npos) << boxes[0];
        EXPECT_EQ(Log().find("The game is loaded"), std::string::npos);
    }
}

// A termination signal (a desktop ending its session) while a box waits for
// its click: the box goes, the game ends at once with exit code 0 and the
// player data is saved (the first save of a fresh profile makes its
// backup).
TEST_F(PlayerDataRun, ATerminationSignalEndsTheGameWithASaveWhileABoxIsUp)
{
    e2erun::WriteText(Profile(), "<root><GameInfo version=\"1\"><Players>");
    Start({e2erun::GameProgram()}, "3000 quit\n", Environment(false));
    ASSERT_GT(pid, 0);
    // The box of the damaged profile: on X the box is a process of its own.
    bool boxUp = false;
    for (int tries = 0; tries < 20 * e2erun::kDeadlineSeconds && !boxUp; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            break;
        boxUp = !ChildrenOf(pid).empty();
        if (!boxUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(boxUp) << Log();
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(), 0) << ReadText(home / "stderr.txt");
    EXPECT_TRUE(fs::exists(userFolder / "GameInfo.xml.damaged"));
    const std::string profile = ReadText(Profile());
    EXPECT_NE(profile.find("<Player name=\"Player\""), std::string::npos) << profile;
    EXPECT_TRUE(fs::exists(userFolder / "GameInfo.xml.bak"));
}

} // namespace
