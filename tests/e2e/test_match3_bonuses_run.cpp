// The match-3 bonuses as a player meets them in the shipped game, from a
// level the player left half-way (the profile keeps its board): Play in the
// menu and in the shop resumes it. Its board holds four spades side by side
// and a splash among chips of three colours laid so that no swap makes a
// line. Real window on a private X display; no error line and no message box.
#include "E2eRun.h"
#include "GameRun.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2erun::ReadText;

// The shipped game's first level: 7 x 6 cells of 45 pixels about (622, 460).
// The centre of a cell (column, row from the bottom), in logical points.
int CellX(int column) { return 487 + 45 * column; }
int CellY(int row) { return 348 + 45 * row; }

// A board of the first level as the game saves it: the cells' letters of
// the level file (the top row feeds new chips, three golden cells) and one
// chip letter a cell, the top row first. Colours 1 to 3 run along the
// diagonals, so that no swap lines up three; `chips` puts other chips
// ("m" a spade, "l" a splash) at (column, row).
std::string SavedBoard(const std::vector<std::pair<std::pair<int, int>, char>>& chips)
{
    static const char* const kCells[6] = {"AAAAAAA", "agaaaaa", "aagaaaa", "aaaaaaa", "aaaaaaa", "aaaagaa"};
    std::string level = "      <SavedLevel money=\"0.000000e+00\" timePass=\"100\" type=\"match3\" chipSet=\"1,2,3,4,5\""
                        " levelType=\"NORMALMODE\">\n        <Level id=\"0\" sub=\"0\" time=\"120\">\n";
    for (int row = 5; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < 7; ++column) {
            char letter = char('1' + (column + row) % 3);
            for (const auto& chip : chips)
                if (chip.first == std::make_pair(column, row))
                    letter = chip.second;
            line += letter;
        }
        level += "          <Line>" + std::string(kCells[5 - row]) + "</Line>\n          <Chip>" + line + "</Chip>\n";
    }
    return level + "        </Level>\n      </SavedLevel>\n";
}

// A player in the first iteration with the saved board; the level's hints
// are off.
std::string Profile(const std::string& board)
{
    std::string profile = e2erun::FirstIterationProfile(150);
    const std::string ranches = "      <Ranches>";
    profile.replace(profile.find(ranches), 0, board);
    return profile;
}

// The shipped statistics layout with a trophy panel ("SScore") among the
// figures of a won timed level, as a content maker may add it: it flies in
// with the level's caption after the total and bumps the panel as it lands.
std::string StatisticsWithATrophy()
{
    std::string layout = ReadText(fs::path(HM_SOURCE_DIR) / "content" / "Statistics.xml");
    const size_t section = layout.find("<normal_timed");
    const size_t total = layout.find("<Total ", section);
    layout.replace(total, 0,
                   "<SScore texId=\"StatBonus_Star\" textId=\"StatLevelMoney\" pause=\"3.0\" timeScale=\"1.2\""
                   " pauseScalePanel=\"0.8\"><Pos x=\"60\" y=\"172\"/><PosTex x=\"0\" y=\"-20\"/>"
                   "<PosText x=\"65\" y=\"0\"/><PosMoney x=\"180\" y=\"0\"/><SplineSize time=\"0\" key=\"1\"/>"
                   "<SplineSize time=\"1\" key=\"1\"/><SplineSizePanel time=\"0\" key=\"1\"/>"
                   "<SplineSizePanel time=\"0.5\" key=\"1.06\"/><SplineSizePanel time=\"1\" key=\"1\"/>"
                   "<SplineAlpha time=\"0\" key=\"0\"/><SplineAlpha time=\"0.3\" key=\"1\"/>"
                   "<SplineAlpha time=\"1\" key=\"1\"/></SScore>\n    ");
    return layout;
}

class Match3BonusesRun : public e2erun::ShippedGameTest
{
protected:
    Match3BonusesRun() : ShippedGameTest("hm_e2e_bonuses_") {}
};

// The farmer answers a click, the spades chain into four blasts (each a
// "very good" the farmer answers too), the splash swapped with a chip sends
// its bees, the fourth blast brings a new splash, and the level, its golden
// cells cleared, ends in the statistics screen, whose layout here has a
// trophy panel.
TEST_F(Match3BonusesRun, SpadesChainTheSplashSendsItsBeesAndTheFarmerAnswers)
{
    const std::string board =
        SavedBoard({{{0, 1}, 'm'}, {{1, 1}, 'm'}, {{2, 1}, 'm'}, {{3, 1}, 'm'}, {{4, 1}, 'm'}, {{6, 3}, 'l'}});
    e2erun::FeedSteps feed;
    feed.Click(160, 470).Pass(80).Click(890, 50).Wait("is dealt").Pass(60).Shot(home / "dealt.ppm");
    feed.Pass(200).Shot(home / "idle.ppm").Click(80, 200).Pass(30).Shot(home / "farmer.ppm");
    feed.Pass(240).Click(CellX(0), CellY(1)).Click(CellX(0), CellY(2)).Pass(180).Shot(home / "blasts.ppm");
    feed.Click(CellX(6), CellY(3)).Click(CellX(5), CellY(3)).Pass(90).Shot(home / "bees.ppm");
    feed.Wait("Match3Statistic: the screen shows a total of").Pass(300).Shot(home / "statistics.ppm");
    UseContent(e2erun::ShippedContentWith(home / "content", {{"Statistics.xml", StatisticsWithATrophy()}}));
    ASSERT_EQ(RunOn(Profile(board), feed.Quit()), 0) << ReadText(home / "stderr.txt");
    e2erun::KeepShots(home);
    const std::string log = Log();
    EXPECT_EQ(Complaints(), "");
    EXPECT_EQ(testsupport::CountLogged(log, "CustomersMatch3Logic: Start_Petard"), 5) << log;

    const e2erun::Picture dealt = e2erun::ReadPicture(home / "dealt.ppm"), idle = e2erun::ReadPicture(home / "idle.ppm");
    const e2erun::Picture farmer = e2erun::ReadPicture(home / "farmer.ppm");
    const e2erun::Picture blasts = e2erun::ReadPicture(home / "blasts.ppm");
    const e2erun::Picture bees = e2erun::ReadPicture(home / "bees.ppm");
    const e2erun::Picture statistics = e2erun::ReadPicture(home / "statistics.ppm");
    for (const e2erun::Picture* picture : {&dealt, &idle, &farmer, &blasts, &bees, &statistics})
        ASSERT_EQ(picture->width, 1024);
    // The farmer, beside the timer jar, moves after the click.
    EXPECT_GT(e2erun::Changed(idle, farmer, 40, 110, 130, 240), 200);
    // After the blasts a second splash, as the first one looked when dealt,
    // shows on another cell.
    auto sameCell = [](const e2erun::Picture& a, int ac, int ar, const e2erun::Picture& b, int bc, int br) {
        return e2erun::Changed(a, b, CellX(ac) - 15, CellY(ar) - 15, CellX(ac) + 15, CellY(ar) + 15, 3, 40,
                               CellX(bc) - CellX(ac), CellY(br) - CellY(ar)) < 10;
    };
    int splashes = 0;
    for (int column = 0; column < 7; ++column)
        for (int row = 0; row < 6; ++row)
            splashes += (column != 6 || row != 3) && sameCell(dealt, 6, 3, blasts, column, row);
    EXPECT_EQ(splashes, 1) << "the new splash";
    // The bees fly over the board and take chips off it: cells change
    // after the swap.
    int cells = 0;
    for (int column = 0; column < 7; ++column)
        for (int row = 0; row < 6; ++row)
            cells += !sameCell(blasts, column, row, bees, column, row);
    EXPECT_GT(cells, 8);
    // The trophy's star on the statistics panel, left of the total's.
    int star = 0;
    for (int y = 330; y < 390; ++y)
        for (int x = 295; x < 355; ++x) {
            const long c = statistics.At(x, y);
            star += (c >> 16 & 255) > 200 && (c >> 8 & 255) > 150 && (c & 255) < 120;
        }
    EXPECT_GT(star, 300);
}

// A board without a move (no bonus chip, no swap that lines up three) is
// dealt again once the level has started: its chips fly to new cells,
// and the board the game keeps when the player quits is the new one.
TEST_F(Match3BonusesRun, ABoardWithoutAMoveIsDealtAgain)
{
    const std::string board = SavedBoard({});
    e2erun::FeedSteps feed;
    feed.Click(160, 470).Pass(80).Click(890, 50).Wait("is dealt").Pass(150);
    // A shot every 16 frames for five seconds, and one once all is still.
    const int kShots = 19;
    for (int shot = 0; shot < kShots; ++shot)
        feed.Shot(home / ("board" + std::to_string(shot) + ".ppm")).Pass(15);
    feed.Pass(300).Shot(home / "still.ppm");
    ASSERT_EQ(RunOn(Profile(board), feed.Quit()), 0) << ReadText(home / "stderr.txt");
    e2erun::KeepShots(home);
    EXPECT_EQ(Complaints(), "");

    // The board as dealt, then chips between cells, then the new board.
    const e2erun::Picture first = e2erun::ReadPicture(home / "board0.ppm");
    const e2erun::Picture still = e2erun::ReadPicture(home / "still.ppm");
    ASSERT_EQ(first.width, 1024);
    ASSERT_EQ(still.width, 1024);
    auto boardChanged = [](const e2erun::Picture& a, const e2erun::Picture& b) {
        return e2erun::Changed(a, b, CellX(0) - 20, CellY(0) - 20, CellX(6) + 20, CellY(5) + 20, 4, 40);
    };
    const int dealtAgain = boardChanged(first, still);
    EXPECT_GT(dealtAgain, 300);
    bool inFlight = false;
    for (int shot = 1; shot < kShots && !inFlight; ++shot) {
        const e2erun::Picture picture = e2erun::ReadPicture(home / ("board" + std::to_string(shot) + ".ppm"));
        inFlight = boardChanged(first, picture) > 50 && boardChanged(picture, still) > 50;
    }
    EXPECT_TRUE(inFlight) << "no shot caught the chips between their cells";

    const std::string profile = ReadText(userFolder / "GameInfo.xml");
    const size_t saved = profile.find("<Level id=\"0\"");
    ASSERT_NE(saved, std::string::npos) << profile;
    std::string chips, dealt;
    for (size_t at = profile.find("<Chip>", saved); at != std::string::npos; at = profile.find("<Chip>", at + 1))
        chips += profile.substr(at + 6, 7);
    for (size_t at = board.find("<Chip>"); at != std::string::npos; at = board.find("<Chip>", at + 1))
        dealt += board.substr(at + 6, 7);
    EXPECT_EQ(chips.size(), 42u) << profile;
    EXPECT_NE(chips, dealt) << profile;
}

} // namespace
