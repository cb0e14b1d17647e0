// The players screen as a player meets it: the shipped game in a real window
// on a private X display, started on a fresh profile (the default player
// file, one player "Player" whose ranch has purchases). The main menu's
// "Change player" opens the screen; three runs, each checking the profile
// file it leaves: a new player is named, the first player is chosen again,
// and the new player is deleted. Through all of it every player keeps its
// own ranch.
#include "E2eRun.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::Click;
using e2erun::ReadText;

// The part of the profile file that belongs to the player, "" when the file
// has no such player.
std::string PlayerPart(const std::string& file, const std::string& name)
{
    const size_t at = file.find("<Player name=\"" + name + "\"");
    if (at == std::string::npos)
        return "";
    const size_t end = file.find("</Player>", at);
    return file.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The value of the first "DataElem" of that name in the text; "" when none.
std::string Value(const std::string& text, const std::string& name)
{
    const size_t at = text.find("name=\"" + name + "\"");
    if (at == std::string::npos)
        return "";
    const size_t value = text.find("value=\"", at);
    const size_t end = text.find('"', value + 7);
    return value == std::string::npos || end == std::string::npos ? "" : text.substr(value + 7, end - value - 7);
}

std::string ActivePlayer(const std::string& file)
{
    const std::string key = "<ActivePlayer name=\"";
    const size_t at = file.find(key);
    if (at == std::string::npos)
        return "<none>";
    return file.substr(at + key.size(), file.find('"', at + key.size()) - at - key.size());
}

std::string Progress(const std::string& player)
{
    const size_t at = player.find("<GardenProgress value=\"");
    return at == std::string::npos ? "" : player.substr(at + 23, 20);
}

// Places on the screen. The main menu's player panel rests at (362, 16);
// its "Change player" button's centre is 262, 45 into it. On the players
// screen the list's rows are 50 high from the first at (620, 520), the
// signs hang at their rest places moved by (100, 200), the buttons are
// 200 x 48, and the windows' left buttons stand at (292, 300).
const int kChangePlayer[2] = {624, 61};
const int kNewSign[2] = {393, 417};
const int kDeleteSign[2] = {393, 303};
const int kFirstRow[2] = {620, 520};
const int kSecondRow[2] = {620, 470};
const int kPlay[2] = {620, 174};
const int kBack[2] = {620, 84};
const int kWindowLeftButton[2] = {392, 324};

class PlayersRun : public e2erun::ShippedGameTest
{
protected:
    PlayersRun() : ShippedGameTest("hm_e2e_players_") {}

    // Plays the feed (past the load screen) on the profile file the runs
    // before left, or on a fresh one; true when the game ended well and
    // wrote no error line.
    void Play(const std::string& feed)
    {
        e2erun::WriteText(home / "feed.txt", e2erun::PastLoadScreen(feed));
        std::vector<std::string> env = e2erun::RealWindowEnvironment(home, display.Name(), home / "boxes.txt");
        env.push_back("HM_INPUT_FEED=" + (home / "feed.txt").string());
        ASSERT_EQ(e2erun::RunGame(pid, runFolder, env, home / "stderr.txt"), 0) << ReadText(home / "stderr.txt");
        ASSERT_EQ(Complaints(), "");
    }
    std::string Profile() const { return ReadText(userFolder / "GameInfo.xml"); }
};

TEST_F(PlayersRun, ChangePlayerNamesChoosesAndDeletesProfiles)
{
    ASSERT_FALSE(fs::exists(userFolder / "GameInfo.xml"));
    const std::string firstProgress = "12312300100000000000";

    // A new player: "Change player", the sign "New", the name typed into
    // the window that flew in, and Enter.
    Play(Click(72, kChangePlayer[0], kChangePlayer[1]) + Click(96, kNewSign[0], kNewSign[1]) +
         "150 type Rosa\n152 key 13\n220 quit\n");
    std::string file = Profile();
    std::string rosa = PlayerPart(file, "Rosa"), first = PlayerPart(file, "Player");
    ASSERT_NE(rosa, "") << file;
    ASSERT_NE(first, "") << file;
    EXPECT_EQ(ActivePlayer(file), "Rosa");
    EXPECT_EQ(Value(rosa, "ActivePlayer"), "Rosa");
    EXPECT_EQ(Value(rosa, "uniqueName"), "1");
    EXPECT_EQ(Value(file, "nextUniqueId"), "2");
    EXPECT_EQ(Value(rosa, "Cash"), "500");
    // The new player starts on a ranch of its own; the first keeps its.
    EXPECT_EQ(Progress(rosa), "00000000000000000000") << rosa;
    EXPECT_EQ(Progress(first), firstProgress) << first;
    EXPECT_NE(Log().find("The player Rosa is new"), std::string::npos);

    // The first player chosen: its row, then "Play", back to the main menu.
    Play(Click(72, kChangePlayer[0], kChangePlayer[1]) + Click(96, kFirstRow[0], kFirstRow[1]) +
         Click(110, kPlay[0], kPlay[1]) + "200 quit\n");
    file = Profile();
    EXPECT_EQ(ActivePlayer(file), "Player");
    ASSERT_NE(PlayerPart(file, "Rosa"), "") << file;
    EXPECT_EQ(Progress(PlayerPart(file, "Player")), firstProgress);
    EXPECT_EQ(Progress(PlayerPart(file, "Rosa")), "00000000000000000000");
    EXPECT_NE(Log().find("The players screen is left as Player"), std::string::npos);

    // Rosa deleted: her row, the sign "Delete", "Delete" in the window that
    // asks, and back.
    Play(Click(72, kChangePlayer[0], kChangePlayer[1]) + Click(96, kSecondRow[0], kSecondRow[1]) +
         Click(110, kDeleteSign[0], kDeleteSign[1]) + Click(160, kWindowLeftButton[0], kWindowLeftButton[1]) +
         Click(210, kBack[0], kBack[1]) + "260 quit\n");
    file = Profile();
    EXPECT_EQ(PlayerPart(file, "Rosa"), "") << file;
    EXPECT_EQ(ActivePlayer(file), "Player");
    EXPECT_EQ(Progress(PlayerPart(file, "Player")), firstProgress);
    EXPECT_NE(Log().find("The player Rosa is deleted"), std::string::npos);
}

} // namespace
