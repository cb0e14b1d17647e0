// A match-3 level of the shipped game closed at the moments a player closes
// it: in the middle of play by the window's close button and by a
// termination signal (a desktop ending its session), and on the statistics
// screen by the display going away (the X server killed). Each time the
// game ends with exit code 0, no crash report and no fault in its log; the
// next start takes the level up with its clock and its counts, the fed
// player wins it, and its pay is in the cash once. Real window on a
// private X display, played chunk by chunk (the game holds between them,
// so that each close comes at a fixed moment).
#include "DrivenGame.h"
#include "E2eRun.h"
#include "GameRun.h"
#include "GameWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// The text of the attribute of the first element `element` ("<Name") in
// the text; "" when there is none.
std::string Attribute(const std::string& text, const std::string& element, const std::string& attribute)
{
    const size_t at = text.find(element);
    if (at == std::string::npos)
        return "";
    const size_t end = text.find('>', at);
    const size_t value = text.find(" " + attribute + "=\"", at);
    if (value == std::string::npos || value > end)
        return "";
    const size_t begin = value + attribute.size() + 3;
    return text.substr(begin, text.find('"', begin) - begin);
}

// What a close left in the profile of the level being played.
struct KeptLevel {
    bool saved = false;
    float timeLeft = -1.0f, timeUsed = -1.0f;
    int chips = -1;
};

KeptLevel ReadKeptLevel(const std::string& profile)
{
    KeptLevel kept;
    kept.saved = profile.find("<SavedLevel ") != std::string::npos;
    const std::string left = Attribute(profile, "<SavedLevel ", "timePass");
    const std::string used = Attribute(profile, "<SavedLevel ", "timeUsed");
    const std::string chips = Attribute(profile, "<Statistic ", "countChips");
    if (!left.empty())
        kept.timeLeft = std::strtof(left.c_str(), nullptr);
    if (!used.empty())
        kept.timeUsed = std::strtof(used.c_str(), nullptr);
    if (!chips.empty())
        kept.chips = std::atoi(chips.c_str());
    return kept;
}

// The columns of the statistics file's line of the level named `level`.
std::vector<std::string> StatisticsLine(const fs::path& userFolder, const std::string& level)
{
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(userFolder / "Log", ec)) {
        if (entry.path().filename() != "Match3Stat.ods")
            continue;
        const std::string text = ReadText(entry.path());
        const size_t at = text.find("\r\n" + level + ";");
        if (at == std::string::npos)
            continue;
        const std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
        std::vector<std::string> columns;
        for (size_t from = 0;;) {
            const size_t semicolon = line.find(';', from);
            columns.push_back(line.substr(from, semicolon - from));
            if (semicolon == std::string::npos)
                break;
            from = semicolon + 1;
        }
        return columns;
    }
    return {};
}

// The crash reports the game's user folder holds.
int CrashReports(const fs::path& userFolder)
{
    int reports = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(userFolder / "CRASHDUMP", ec); !ec && it != fs::directory_iterator(); ++it)
        ++reports;
    return reports;
}

// The lines of the game's log as one text.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class Match3CloseRun : public e2erun::ShippedGameTest
{
protected:
    Match3CloseRun() : ShippedGameTest("hm_e2e_m3close_") {}
};

// From the load screen: Play in the menu, Play in the shop, and the level
// dealt or laid out as it was left.
e2erun::Chunk IntoTheLevel(const std::string& levelLine)
{
    e2erun::Chunk chunk;
    chunk.Pass(66).Click(512, 300, 0).Click(160, 470, 86).Click(890, 50, 1);
    chunk.Wait("Album: the level comes over the ranch").Wait(levelLine);
    return chunk;
}

TEST_F(Match3CloseRun, ALevelClosedAtAnyMomentGoesOnAndPaysOnce)
{
    // The fourth level (123 s); the player's hints are off.
    std::string profile = e2erun::FirstIterationProfile(600);
    const std::string first = e2erun::ProfileEntry("GardenLevelNumber", "int", "0");
    profile.replace(profile.find(first), first.size(), e2erun::ProfileEntry("GardenLevelNumber", "int", "3"));
    e2erun::WriteText(userFolder / "GameInfo.xml", profile);

    enum class Close { Window, Signal, Display };
    struct Moment {
        const char* name;
        Close close;
        // Played into the level (after the first moment it is taken up
        // where it was left): frames of the fed player, or 0 to play until
        // the statistics screen shows the level's pay. The fed player
        // clears golden cells fast: a second or so leaves some for later.
        int frames;
    };
    const Moment moments[] = {
        {"in play, by the window's close button", Close::Window, 60},
        {"in play, by a termination signal", Close::Signal, 90},
        {"on the statistics screen, its display gone", Close::Display, 0},
    };
    e2erun::DrivenGame game;
    KeptLevel before;
    int pay = -1;
    bool firstMoment = true;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        const bool started = firstMoment ? game.Start(home, runFolder, display.Name()) : game.Restart();
        ASSERT_TRUE(started) << game.Problem();
        e2erun::Chunk chunk = IntoTheLevel(firstMoment ? "is dealt" : "is laid out as it was left");
        chunk.Test("play");
        if (moment.frames > 0)
            chunk.Pass(moment.frames);
        else
            chunk.Wait("Match3Statistic: the screen shows a total of").Pass(60);
        ASSERT_TRUE(game.Play(chunk)) << Joined(game.Lines());
        const std::string log = Joined(game.Lines());
        // The hub logs the cash at each Play, the menu's and the shop's.
        EXPECT_EQ(e2erun::NumbersAfter(log, "Cash"), (std::vector<int>{600, 600})) << log;
        if (moment.frames == 0) {
            const std::vector<int> totals = e2erun::NumbersAfter(log, "shows a total of");
            ASSERT_EQ(totals.size(), 1u) << log;
            pay = totals[0];
        }

        if (moment.close == Close::Window)
            ASSERT_TRUE(e2erun::CloseWindowOf(display.Name(), game.Pid()));
        else if (moment.close == Close::Signal)
            kill(game.Pid(), SIGTERM);
        else
            display.Kill();
        EXPECT_EQ(game.WaitForEnd(), 0) << ReadText(home / "stderr.txt");
        EXPECT_EQ(CrashReports(userFolder), 0);
        EXPECT_EQ(Complaints(), "");

        const std::string kept = ReadText(userFolder / "GameInfo.xml");
        const KeptLevel now = ReadKeptLevel(kept);
        if (moment.frames > 0) {
            // The clock has run on from where it stood, the time used and
            // the counts have grown.
            ASSERT_TRUE(now.saved) << kept;
            EXPECT_GT(now.timeUsed, before.timeUsed) << kept;
            EXPECT_GT(now.chips, before.chips) << kept;
            EXPECT_LT(now.timeLeft, firstMoment ? 123.0f : before.timeLeft) << kept;
            if (!firstMoment) {
                EXPECT_NEAR(before.timeLeft - now.timeLeft, moment.frames / 60.0f, 0.5f) << kept;
                EXPECT_NEAR(now.timeUsed - before.timeUsed, moment.frames / 60.0f, 0.5f) << kept;
            }
            EXPECT_EQ(e2erun::ProfileInt(kept, "Cash"), 600);
            before = now;
        } else {
            // Won: the next level waits, the level's pay is in the cash, and
            // its result counts what was played before each close.
            EXPECT_FALSE(now.saved) << kept;
            EXPECT_EQ(e2erun::ProfileInt(kept, "GardenLevelNumber"), 4);
            EXPECT_EQ(e2erun::ProfileInt(kept, "Cash"), 600 + pay);
            const std::vector<std::string> line = StatisticsLine(userFolder, "3");
            ASSERT_GE(line.size(), 4u);
            EXPECT_GE(std::atoi(line[1].c_str()), int(before.timeUsed)) << "the time used";
            EXPECT_GT(std::atoi(line[3].c_str()), before.chips) << "the chips taken";
        }
        firstMoment = false;
    }

    // Started again on a display of its own: the cash holds the pay once.
    // (The last session's log stays beside the new one.)
    e2erun::VirtualDisplay another;
    ASSERT_NE(another.Name(), "") << another.Problem();
    fs::rename(userFolder / "log.htm", userFolder / "log.display-gone.htm");
    ASSERT_TRUE(game.Start(home, runFolder, another.Name())) << game.Problem();
    e2erun::Chunk menu;
    menu.Pass(66).Click(512, 300, 0).Click(160, 470, 86).Wait("GetState");
    ASSERT_TRUE(game.Play(menu)) << Joined(game.Lines());
    EXPECT_EQ(e2erun::NumbersAfter(Joined(game.Lines()), "Cash"), (std::vector<int>{600 + pay}));
    EXPECT_EQ(game.Quit(), 0);
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(e2erun::ProfileInt(ReadText(userFolder / "GameInfo.xml"), "Cash"), 600 + pay);
}

} // namespace
