// The match-3 level files: the level list, a new level laid out (chip
// letters, the cones below born cells, the frame, refused levels), a saved
// level rebuilt, and chip-set texts.
#include "Match3TestSupport.h"

#include "GameTestSupport.h"

#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes small level lists into a scratch folder, has a Match3Field lay them out and compares the
// board, the log and the profile with what the letters ask for. A test that needs a board writes
// its levels before it builds the field, because the field reads the list while it is constructed.
// Levels are then started by their place in the list, or rebuilt from a saved XML element that has
// to fit the listed level. A refusal shows as a reason in the captured log and a board left as it
// was. "Line" elements run from the top row down while the board counts rows from the bottom, so
// the first "Line" of a three-row level is row 2.
const std::string kSettings = std::string(HM_TEST_DATA) + "/game/match3/match3setting.xml";

// The members are constructed in this order before the constructor's body runs and destroyed in
// reverse after the destructor's body. The scratch folder and the log capture are therefore in
// place when the body writes the settings, and still there while the player is cleared at the end.
struct Levels : ::testing::Test {
    m3test::FreshSettings fresh;
    m3test::RecordingSounds sounds;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;

    // The active player is cleared here and again in the destructor because gameInfo is shared by
    // the tests: a "curChipSet" stored by one of them would otherwise decide the chip colours of
    // the next.
    Levels()
    {
        gameInfo.setActivePlayer("");
        filestest::WriteFile("match3setting.xml", filestest::ReadText(kSettings));
    }
    ~Levels() override { gameInfo.setActivePlayer(""); }

    // Has to run before the Match3Field is built, or be followed by LoadLevelList(), for the field
    // to see the new list. The text goes into the XML unescaped, so it must already be well formed
    // unless a broken file is wanted.
    static void WriteLevels(const std::string& levels)
    {
        filestest::WriteFile("match3Levels.xml", "<Levels>" + levels + "</Levels>");
    }

    // The chips of the level, top row first: '.' none, else the colour
    // digit, 'B' a bomb, 'L' a splash.
    static std::vector<std::string> ChipRows(const Match3Field& field)
    {
        // The loop runs from the highest row down so that the result reads like the "Line"
        // elements of the level. A level of 3 rows gives rows[0] for board row 2 and rows[2] for
        // board row 0.
        std::vector<std::string> rows;
        for (int row = field.rows - 1; row >= 0; --row) {
            std::string line;
            for (int column = 0; column < field.columns; ++column) {
                // An empty cell holds the field's shared emptyChip and not a null pointer, so the
                // test for "no chip" compares addresses, and it comes before the type is looked
                // at.
                const Chip* chip = field.GetCell(column, row)->chip;
                if (chip == field.emptyChip)
                    line += '.';
                else if (chip->type >= Chip::TypeBomb1 && chip->type <= Chip::TypeBomb3)
                    line += 'B';
                else if (chip->type == Chip::TypeSplash)
                    line += 'L';
                else
                    line += static_cast<char>('0' + chip->type);
            }
            rows.push_back(line);
        }
        return rows;
    }
};

TEST_F(Levels, TheListHoldsTheLevelsInFileOrderAndSurvivesABrokenFile)
{
    // The <Note/> between the levels must not take a number: "second" stays level 1 and "third"
    // level 2, which the size of 3 and the time of level 1 confirm.
    WriteLevels("<Level id='first' time='60'><Line>aa</Line></Level><Note/>"
                "<Level id='second' time='75.5' sub='3'><Line>aa</Line></Level>"
                "<Level id='third' time='0'><Line>aa</Line></Level>");
    Match3Field field;
    ASSERT_EQ(field.levelList.size(), 3u);
    EXPECT_FLOAT_EQ(field.GetLevelTime(1), 75.5f);
    EXPECT_FLOAT_EQ(field.GetLevelTime(7), 0.0f);

    // The list points into the document it came from: a file that cannot
    // be read leaves both as they were.
    filestest::WriteFile("match3Levels.xml", "<Levels><Level id='x' time='5'>");
    // The element is never closed, so parsing fails. Had the old document been dropped before the
    // new one was known to be good, the list's pointers would dangle, and reading the id of
    // levelList[2] below would touch freed memory.
    field.LoadLevelList();
    ASSERT_EQ(field.levelList.size(), 3u);
    EXPECT_EQ(GetXmlAttributeString(field.levelList[2], "id"), "third");
    EXPECT_NE(log.Text().find("match3Levels.xml cannot be read; the board keeps its 3 levels"), std::string::npos);

    // Starting a level after the failed reload proves that the kept list is still usable, not
    // merely of the right length. From here GetLevelTime(-1) means the level being played, where 1
    // or 7 name a place in the list.
    ASSERT_TRUE(field.LoadNewLevel(1, false));
    EXPECT_EQ(field.levelName, "second");
    EXPECT_EQ(field.levelSub, 3);
    EXPECT_FLOAT_EQ(field.GetLevelTime(-1), 75.5f);
}

TEST_F(Levels, ChipLettersUseTheLevelsChipSet)
{
    // Collector levels take their colours from the profile.
    gameInfo.setLocalString("curChipSet", "1,2,3");
    // The level is 4 x 3. The first "Chip" belongs to row 2: a fixed 2, a random colour for 'c',
    // nothing for '+' and nothing for 'm'. The last one belongs to row 0: random, a fixed 1,
    // nothing for 'l', and a 5 that the three-colour set cannot supply.
    WriteLevels("<Level id='L' time='60'>"
                "<Line>aaaa</Line><Chip>2c+m</Chip>"
                "<Line>aaaa</Line>"
                "<Line>aaaa</Line><Chip>c1l5</Chip>"
                "</Level>");
    Match3Field field;
    std::set<int> drawn;
    // Three random places over 40 rounds give 120 draws, so with even odds a colour missing from
    // the set by chance is out of the question, while a draw outside 1 to 3 would sooner or later
    // show up.
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(field.LoadNewLevel(0, true));
        const std::vector<std::string> rows = ChipRows(field);
        // 'm' and 'l' are only read back from saved levels; the middle row
        // has no "Chip" and gets none; '5' lies beyond three colours.
        EXPECT_EQ(rows[0][0], '2');
        EXPECT_EQ(rows[0].substr(2), "..");
        EXPECT_EQ(rows[1], "....");
        EXPECT_EQ(rows[2][1], '1');
        EXPECT_EQ(rows[2][2], '.');
        // Besides collecting the colours this catches places that got no colour at all: '.' minus
        // '0' is -2 and 'B' minus '0' is 18, and either would spoil the comparison with {1, 2, 3}.
        drawn.insert(rows[0][1] - '0');
        drawn.insert(rows[2][0] - '0');
        drawn.insert(rows[2][3] - '0');
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(field.chipColours, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(log.Text().find("chip 5 is beyond the chip set's 3 colours; a random colour is placed"),
              std::string::npos);

    // Every placed chip sits on its cell, appears after the cells and is no
    // longer marked fixed.
    const Chip* chip = field.GetCell(0, 2)->chip;
    // Cell (0, 2) is the fixed '2' at the top left. Positions are cell numbers times the cell size
    // of 45, hence 2 · 45 = 90.
    EXPECT_EQ(chip->cell, IPoint(0, 2));
    EXPECT_EQ(chip->position, IPoint(0, 90));
    EXPECT_EQ(chip->state, Chip::StateAppearing);
    EXPECT_FALSE(chip->keep);
    EXPECT_GE(chip->delay, 2.0f);
    EXPECT_LT(chip->delay, 2.5f);

    // Without a chip set in the profile a collector level has five colours.
    gameInfo.setActivePlayer("");
    // The three colours of the earlier rounds are removed so that they cannot be mistaken for the
    // outcome. The load has to fill the vector by itself, and with no player active it falls back
    // to 1 to 5.
    field.chipColours.clear();
    ASSERT_TRUE(field.LoadNewLevel(0, true));
    EXPECT_EQ(field.chipColours, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(Levels, BornCellsFillWideningConesDownToCoversAndHoles)
{
    // On the left a born cell above a box: the box takes a chip and ends the
    // cone, and the hole beside it stops the cone's way right. On the right
    // a born cell's cone widens to the level's edge.
    WriteLevels("<Level id='cones' time='60'>"
                "<Line>A0a0aAa</Line>"
                "<Line>t0a0aaa</Line>"
                "<Line>a0a0aaa</Line>"
                "<Line>aaa0aaa</Line>"
                "</Level>");
    Match3Field field;
    ASSERT_TRUE(field.LoadNewLevel(0, false));
    // The right-hand cone starts at column 5, covers columns 4 to 6 one row down and would cover 3
    // to 7 after that, but the hole in column 3 and the level's edge hold it at 4 to 6. Column 2
    // consists of proper cells yet stays empty, as no born cell reaches it.
    std::vector<std::string> rows = ChipRows(field);
    // The colours are random, so each chip is reduced to '#' and the comparison is about places
    // alone.
    for (std::string& row : rows)
        for (char& c : row)
            c = c == '.' ? '.' : '#';
    EXPECT_EQ(rows, (std::vector<std::string>{"#....#.", "#...###", "....###", "....###"}));
    // The capital 'A' in the top line makes (5, 3) a born cell. A cell that merely receives a chip
    // from the cone, like (5, 2), does not become one.
    EXPECT_TRUE(field.GetCell(5, 3)->IsBorn());
    EXPECT_FALSE(field.GetCell(5, 2)->IsBorn());
}

TEST_F(Levels, ADiagonalPairGetsTwoInnerCorners)
{
    // Cells (0, 1) and (1, 0), then (0, 0) and (1, 1): the lattice point
    // (1, 1) between them.
    WriteLevels("<Level id='absent' time='60'><Line>a0</Line><Line>0a</Line></Level>"
                "<Level id='present' time='60'><Line>0a</Line><Line>a0</Line></Level>");
    Match3Field field;
    // A frame picture's size, so that each kind of piece has its own window.
    Render::Texture frame;
    frame.textureWidth = frame.textureHeight = 256;
    FadeRect::Settings(FadeRect::Scope).texture = &frame;
    struct Case {
        int level;
        std::vector<std::vector<bool>> corners;
    };
    // The first and last flag stand for one diagonal pair of cells, the middle two for the other.
    // In level 0 the middle pair exists and both outer flags are holes, so each inner corner
    // counts one of those holes as a cell: {true, true, true, false} leaves the last open, {false,
    // true, true, true} the first.
    const Case cases[] = {
        {0, {{true, true, true, false}, {false, true, true, true}}},
        {1, {{true, true, false, true}, {true, false, true, true}}},
    };
    // Exact comparison of floats is fine here, since both pieces come out of the same Build with
    // the same arguments. The texture window has to be compared too: two pieces at one point can
    // cover the same rectangle and differ in their picture.
    auto same = [](const FadeRect& a, const FadeRect& b) {
        const FRect r = a.GetRect(), q = b.GetRect();
        return r.xStart == q.xStart && r.xEnd == q.xEnd && r.yStart == q.yStart && r.yEnd == q.yEnd &&
               a.uv.xStart == b.uv.xStart && a.uv.xEnd == b.uv.xEnd && a.uv.yStart == b.uv.yStart &&
               a.uv.yEnd == b.uv.yEnd;
    };
    // A cell's position is a multiple of 45 and the lattice point lies half a cell to the lower
    // left of cell (1, 1), with the half cut to a whole number: 45 - 22 = 23 on both axes.
    const IPoint point(45 - 22, 45 - 22);
    for (const Case& c : cases) {
        ASSERT_TRUE(field.LoadNewLevel(c.level, false));
        for (const auto& flags : c.corners) {
            FadeRect expected;
            expected.Build(point, flags[0], flags[1], flags[2], flags[3]);
            int found = 0;
            for (const FadeRect& piece : field.frameRects)
                if (same(piece, expected)) {
                    ++found;
                    // The pause grows with the distance from the lower-left corner: the point's 1
                    // + 1 over the level's 2 columns plus 2 rows, so 0.5.
                    EXPECT_FLOAT_EQ(piece.pause, 2.0f / 4.0f);
                }
            EXPECT_EQ(found, 1) << "level " << c.level;
        }
        // Never one piece with the flags as they are.
        FadeRect crossed;
        // These are the raw flags, with just the two existing cells set: false, true, true, false
        // in level 0 and the reverse in level 1. A piece built from them would mean that the pair
        // was not split into two corners.
        crossed.Build(point, c.level == 1, c.level == 0, c.level == 0, c.level == 1);
        for (const FadeRect& piece : field.frameRects)
            EXPECT_FALSE(same(piece, crossed)) << "level " << c.level;
    }
}

TEST_F(Levels, TheFrameSizesTheGlowLayerAndTheBoardIsCentred)
{
    // 13 columns and 9 rows.
    WriteLevels("<Level id='wide' time='60'>" +
                [] {
                    std::string lines;
                    for (int i = 0; i < 9; ++i)
                        lines += "<Line>aaaaaaaaaaaaa</Line>";
                    return lines;
                }() +
                "</Level>");
    Match3Field field;
    ASSERT_TRUE(field.LoadNewLevel(0, false));
    EXPECT_EQ(field.columns, 13);
    EXPECT_EQ(field.rows, 9);
    // 644 − trunc(13 · 22.5), 483 − trunc(9 · 22.5).
    EXPECT_EQ(field.drawOrigin, IPoint(352, 281));
    // A rectangle has its four outer corners and its edges: one piece for
    // every lattice point on the border.
    EXPECT_EQ(field.frameRects.size(), 2u * 14u + 2u * 8u);
    // The bounds start far outside any real coordinate, turned inside out, so that the first piece
    // replaces all four. An empty frameRects would leave them so, but the size check above has
    // already counted 44 pieces.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const FadeRect& piece : field.frameRects) {
        x0 = std::min(x0, piece.GetRect().xStart);
        y0 = std::min(y0, piece.GetRect().yStart);
        x1 = std::max(x1, piece.GetRect().xEnd);
        y1 = std::max(y1, piece.GetRect().yEnd);
    }
    // Each bound is cut to a whole number before the subtraction, and the order matters: bounds of
    // -10.5 and 600.5 would give 600 + 10 = 610, whereas cutting the difference would give 611.
    EXPECT_EQ(field.glowTarget.width, static_cast<int>(x1) - static_cast<int>(x0));
    EXPECT_EQ(field.glowTarget.height, static_cast<int>(y1) - static_cast<int>(y0));
    // The frame reaches beyond the cells, so the layer has to be wider than the 13 · 45 = 585
    // pixels of the cells alone.
    EXPECT_GT(field.glowTarget.width, 13 * 45);
    // The cells appear in a wave from the lower-left corner.
    EXPECT_FLOAT_EQ(field.GetCell(0, 0)->startDelay, 0.0f);
    // The delay is column plus row over columns plus rows, here (12 + 8) / (13 + 9). It stays
    // below 1 whatever the size of the level, as the last cell's sum is two short of the divisor.
    EXPECT_FLOAT_EQ(field.GetCell(12, 8)->startDelay, 20.0f / 22.0f);
    EXPECT_EQ(field.GetCell(12, 8)->state, Cell::Appearing);
}

TEST_F(Levels, LevelStartResetsTheBoardAndTellsTheTutorial)
{
    // Both 'g' and 's' have to be cleared and 'a' does not, so the first level counts one cell to
    // clear and the second two.
    WriteLevels("<Level id='zero' time='60'><Line>ag</Line></Level>"
                "<Level id='one' time='60'><Line>sg</Line></Level>");
    Match3Field field;
    // The recorder has to exist before the first level starts, because the start itself sends the
    // messages that are checked below.
    m3test::RecordingTutorial tutorial;
    gameInfo.setHintsEnabled(true);
    ASSERT_TRUE(field.LoadNewLevel(0, false));
    EXPECT_EQ(field.idleTime, 0.0f);
    EXPECT_EQ(field.state, 1);
    EXPECT_FALSE(field.stopped);
    EXPECT_FALSE(field.hidden);
    EXPECT_EQ(field.normalMode, 1);
    EXPECT_EQ(field.cellsToClear, 1);
    EXPECT_EQ(field.vegetableTimer, 10000.0f);
    EXPECT_EQ(field.goldenAtSchedule, -1);
    // One start sends two messages, "OnStartLevel" with the level's number and then "OnStopField".
    // The entry at index 2 further down is therefore the first message of the second start.
    ASSERT_EQ(tutorial.received.size(), 2u);
    EXPECT_TRUE(tutorial.received[0].is("OnStartLevel"));
    EXPECT_EQ(tutorial.received[0].getIntegerParam(), 0);
    EXPECT_TRUE(tutorial.received[1].is("OnStopField"));

    // A value that neither mode sets at the start, so that the -1 below must come from the load.
    // Passing true selects collector mode, which sets normalMode to 0 and idleTime to -1, where a
    // normal level begins at 0.
    field.idleTime = 5.0f;
    ASSERT_TRUE(field.LoadNewLevel(1, true));
    EXPECT_EQ(field.idleTime, -1.0f);
    EXPECT_EQ(field.normalMode, 0);
    EXPECT_EQ(field.cellsToClear, 2);
    EXPECT_EQ(tutorial.received[2].getIntegerParam(), 1);
}

TEST_F(Levels, LevelsOutsideTheRulesAreRefusedAndTheBoardStaysAsItWas)
{
    // One row more than the board's 12, and just two columns wide, so that the height alone is the
    // ground for refusing it.
    const std::string thirteenRows = [] {
        std::string lines;
        for (int i = 0; i < 13; ++i)
            lines += "<Line>aa</Line>";
        return lines;
    }();
    // The faulty levels are listed all the same and keep their numbers; they are turned down when
    // they are started. That makes eight entries, numbered 0 to 7 in the order written here.
    WriteLevels("<Level id='good' time='60'><Line>ag</Line></Level>"
                "<Level id='no time'><Line>aa</Line></Level>"
                "<Level id='no rows' time='60'/>"
                "<Level id='empty' time='60'><Line/></Level>"
                "<Level id='wide' time='60'><Line>aaaaaaaaaaaaaaa</Line></Level>"
                "<Level id='tall' time='60'>" +
                thirteenRows +
                "</Level>"
                "<Level id='ragged' time='60'><Line>aaa</Line><Line>aa</Line></Level>"
                "<Level id='ragged chips' time='60'><Line>aaa</Line><Chip>11</Chip></Level>");
    Match3Field field;
    struct Case {
        int number;
        const char* reason;
    };
    // The numbers -1 and 8 lie directly outside the list on either side. The others break one rule
    // each, and the "Line" numbers in the reasons count from 0.
    const Case cases[] = {
        {-1, "match3Levels.xml has 8 levels"},
        {8, "match3Levels.xml has 8 levels"},
        {1, "it has no \"time\""},
        {2, "it has no \"Line\""},
        {3, "its first \"Line\" is empty"},
        {4, "it is 15 x 1 cells, more than the board's 14 x 12"},
        {5, "it is 2 x 13 cells"},
        {6, "its \"Line\" 1 is 2 letters long, its first 3"},
        {7, "the \"Chip\" after its \"Line\" 0 is 2 letters long"},
    };
    // One field goes through all the cases, so a refusal that left something behind would show in
    // a later round. State 0 and level number -1 are the values of a field that has not started a
    // level.
    for (const Case& c : cases) {
        EXPECT_FALSE(field.LoadNewLevel(c.number, false)) << c.number;
        const std::string expected = "Level " + std::to_string(c.number) + " is not started: " + c.reason;
        EXPECT_NE(log.Text().find(expected), std::string::npos) << expected;
        EXPECT_EQ(field.state, 0);
        EXPECT_EQ(field.levelNumber, -1);
    }
}

TEST_F(Levels, CellsBeyondASmallerLevelAreHoles)
{
    // The largest level allowed, 14 columns by 12 rows with every cell to be cleared, which gives
    // 14 · 12 = 168.
    std::string full;
    for (int i = 0; i < 12; ++i)
        full += "<Line>gggggggggggggg</Line>";
    WriteLevels("<Level id='full' time='60'>" + full +
                "</Level>"
                "<Level id='small' time='60'><Line>gg</Line><Line>ag</Line></Level>");
    Match3Field field;
    ASSERT_TRUE(field.LoadNewLevel(0, false));
    EXPECT_EQ(field.CountShineCells(), 168);
    ASSERT_TRUE(field.LoadNewLevel(1, false));
    EXPECT_EQ(field.CountShineCells(), 3);
    EXPECT_EQ(field.cellsToClear, 3);
    // Cell (13, 11) is the far corner of the full board and was a 'g' a moment ago. After a 2 x 2
    // level it must have lost both its kind and its chip, or the rest of the old level would stay
    // around the new one.
    EXPECT_FALSE(field.GetCell(13, 11)->Exists());
    EXPECT_EQ(field.GetCell(13, 11)->chip, field.emptyChip);
}

// A saved level as the profile keeps it.
TiXmlElement SavedLevel(const std::string& id, const std::vector<std::string>& lines, const std::vector<std::string>& chips)
{
    TiXmlElement saved("SavedLevel");
    saved.SetAttribute("type", "match3");
    saved.SetAttribute("levelType", "COLLECTORMODE");
    saved.SetAttribute("chipSet", "1,2,3,4,5,6,7");
    TiXmlElement level("Level");
    level.SetAttribute("id", id);
    level.SetAttribute("sub", "4");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TiXmlElement line("Line");
        line.InsertEndChild(TiXmlText(lines[i]));
        level.InsertEndChild(line);
        if (i < chips.size() && !chips[i].empty()) {
            TiXmlElement chip("Chip");
            chip.InsertEndChild(TiXmlText(chips[i]));
            level.InsertEndChild(chip);
        }
    }
    saved.InsertEndChild(level);
    return saved;
}

TEST_F(Levels, ASavedLevelIsRebuiltAsItWasAndShownAtOnce)
{
    WriteLevels("<Level id='zero' time='60'><Line>aa</Line></Level>"
                "<Level id='one' time='90'><Line>aaag</Line><Line>aaaa</Line></Level>");
    Match3Field field;
    // The size agrees with the listed level 1, 4 x 2, but the letters differ: a born 'A' and a box
    // 't' exist only in the saved text. Finding them on the board shows that the saved cells win,
    // while the time of 90 still comes from the list.
    TiXmlElement saved = SavedLevel("1", {"aAag", "aata"}, {"7mnp", "l2c9"});
    ASSERT_TRUE(field.LoadSavedLevel(&saved));
    EXPECT_EQ(field.levelNumber, 1);
    EXPECT_EQ(field.levelSub, 4);
    EXPECT_EQ(field.normalMode, 0);
    EXPECT_FLOAT_EQ(field.GetLevelTime(-1), 90.0f);
    // Loading also writes the saved chip set into the profile, from which collector levels take
    // their colours.
    EXPECT_EQ(gameInfo.getLocalString("curChipSet", ""), "1,2,3,4,5,6,7");
    const std::vector<std::string> rows = ChipRows(field);
    // Here 'm', 'n' and 'p' are accepted and become the three bombs, and 'l' in the next row a
    // splash, although a new level ignores 'm' and 'l'.
    EXPECT_EQ(rows[0], "7BBB");
    EXPECT_EQ(rows[1].substr(0, 2), "L2");
    // The random chip for 'c' lies under the box, whose cell must be filled like any other.
    EXPECT_NE(rows[1][2], '.');
    // Nine lies beyond seven colours: a random one of them.
    EXPECT_NE(rows[1][3], '9');
    EXPECT_NE(log.Text().find("chip 9 is beyond the chip set's 7 colours"), std::string::npos);
    EXPECT_EQ(field.GetCell(0, 1)->chip->type, 7);
    EXPECT_EQ(field.GetCell(1, 1)->chip->type, Chip::TypeBomb1);
    EXPECT_EQ(field.GetCell(3, 1)->chip->type, Chip::TypeBomb3);
    // The cells are there at once, the chips appear without delay, and the
    // first play frame will drop and start the clock.
    EXPECT_EQ(field.GetCell(3, 0)->state, Cell::Shown);
    EXPECT_TRUE(field.GetCell(1, 1)->IsBorn());
    EXPECT_EQ(field.GetCell(0, 1)->chip->delay, 0.0f);
    EXPECT_EQ(field.GetCell(0, 1)->chip->state, Chip::StateAppearing);
    EXPECT_TRUE(field.bonusCreated);
    EXPECT_EQ(field.vegetableTimer, 1000.0f);
    EXPECT_EQ(field.cellsToClear, 1);
}

TEST_F(Levels, ASavedLevelThatDoesNotFitItsListedLevelIsRefused)
{
    WriteLevels("<Level id='zero' time='60'><Line>aa</Line></Level>"
                "<Level id='one' time='90'><Line>aaag</Line><Line>aaaa</Line></Level>");
    Match3Field field;
    struct Case {
        TiXmlElement saved;
        const char* reason;
    };
    TiXmlElement noLevel("SavedLevel");
    // The cases follow the path of a load: the element, the level number, the size against the
    // list, then the lines and chips themselves. With two levels listed "2" is one past the end,
    // and "x" is no number at all.
    const Case cases[] = {
        {noLevel, "it has no \"Level\""},
        {SavedLevel("x", {"aa"}, {}), "its level \"x\" is not one of the 2 levels"},
        {SavedLevel("2", {"aa"}, {}), "its level \"2\" is not one of the 2 levels"},
        {SavedLevel("1", {"aaa", "aaa"}, {}), "its level is 3 x 2 cells, level 1 of match3Levels.xml 4 x 2"},
        {SavedLevel("1", {"aaaa"}, {}), "its level is 4 x 1 cells"},
        {SavedLevel("1", {"aaaa", "aaa"}, {}), "its level: its \"Line\" 1 is 3 letters long"},
        {SavedLevel("1", {"aaaa", "aaaa"}, {"11"}), "its level: the \"Chip\" after its \"Line\" 0"},
    };
    for (const Case& c : cases) {
        // The table is const and LoadSavedLevel is handed a pointer to an element it could change,
        // so each case works on a copy.
        TiXmlElement saved(c.saved);
        EXPECT_FALSE(field.LoadSavedLevel(&saved)) << c.reason;
        EXPECT_NE(log.Text().find(std::string("The saved level is not played: ") + c.reason), std::string::npos)
            << c.reason;
        EXPECT_EQ(field.levelNumber, -1);
        EXPECT_EQ(field.state, 0);
    }
}

TEST_F(Levels, ChipSetTextsKeepOnlyColours)
{
    struct Case {
        const char* text;
        std::vector<int> colours;
        int dropped;
    };
    // In the third text 0, 200, "x" and the empty entry between the commas are dropped, four in
    // all, which leaves 2 and 5. An entirely empty text is not an error and is not reported.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}, 0},
        {" 4 , 7,99", {4, 7, 99}, 0},
        {"0,2,200,x,,5", {2, 5}, 4},
        {"", {9, 9}, 0},
        {"0,100", {9, 9}, 2},
    };
    for (const Case& c : cases) {
        // The vector starts with a recognisable {9, 9}: when no colour is left in the text, as in
        // "0,100", the earlier colours must stay, since a chip set without colours could not
        // supply a chip.
        std::vector<int> colours{9, 9};
        const std::string before = log.Text();
        ParseChipSet(c.text, colours, "test");
        EXPECT_EQ(colours, c.colours) << c.text;
        // The log grows from case to case, so only the part added since the call is counted.
        const std::string added = log.Text().substr(before.size());
        int lines = 0;
        for (std::size_t p = added.find("which is not a colour 1 to 99"); p != std::string::npos;
             p = added.find("which is not a colour 1 to 99", p + 1))
            ++lines;
        EXPECT_EQ(lines, c.dropped) << c.text;
    }
}

} // namespace
