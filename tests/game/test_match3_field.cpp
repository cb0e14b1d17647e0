// The match-3 board's record, construction and settings, and the small board
// operations: the cell under a point, chip creation, refill reach, lines,
// golden cells, show and hide, selection, the level's end and queries.
#include "Match3TestSupport.h"

#include "GameTestSupport.h"

#include "core/LuaBridge.h"
#include "gui/GuiBindings.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const std::string kFixture = std::string(HM_TEST_DATA) + "/game/match3/match3setting.xml";

struct Board : ::testing::Test {
    m3test::FreshSettings fresh;
    m3test::RecordingSounds sounds;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;

    // The board reads its files while it is constructed, so this has to be called before a
    // Match3Field is made; the same goes for UseBonuses.
    void UseSettings() { filestest::WriteFile("match3setting.xml", filestest::ReadText(kFixture)); }
    void UseBonuses(const std::string& text) { filestest::WriteFile("Binuses_GUI.xml", text); }

    // Sets the letters of cells and shows them.
    static void SetCells(Match3Field& field, const std::vector<std::pair<IPoint, char>>& letters)
    {
        // The state is set to Shown by hand after the letter, so no test has to run updates until
        // a cell has appeared. The points must lie on the board: GetCell returns null elsewhere
        // and the result is not checked here.
        for (const auto& l : letters) {
            Cell* cell = field.GetCell(l.first);
            cell->AcceptMessage("start");
            cell->SetKindFromLetter(l.second);
            cell->state = Cell::Shown;
        }
    }
};

TEST_F(Board, BuiltFromTheSettingsFile)
{
    UseSettings();
    UseBonuses("<Root><Bonuses><BoomEffect/></Bonuses></Root>");
    Match3Field field;

    EXPECT_EQ(Match3Field::GetCellWidth(), 45);
    EXPECT_EQ(Match3Field::GetCellHeight(), 45);
    // change_cell_shift is absent: 8 pixels.
    EXPECT_EQ(field.dragDistanceSquared, 64);
    ASSERT_NE(field.emptyChip, nullptr);
    EXPECT_EQ(field.emptyChip->type, 0);
    EXPECT_TRUE(field.emptyChip->IsEmpty());
    int cells = 0;
    for (int column = 0; column < 14; ++column)
        for (int row = 0; row < 12; ++row) {
            const Cell* cell = field.GetCell(column, row);
            ASSERT_NE(cell, nullptr);
            // All empty cells share one chip object, so emptiness can be checked by comparing
            // pointers, and that object must not be treated as belonging to a single cell.
            EXPECT_EQ(cell->chip, field.emptyChip);
            // Cell positions are pixels counted from the board's own corner, not from the
            // screen's.
            EXPECT_EQ(IPoint(cell->x, cell->y), IPoint(45 * column, 45 * row));
            ++cells;
        }
    EXPECT_EQ(cells, 168);
    EXPECT_EQ(field.GetCell(14, 0), nullptr);
    EXPECT_EQ(field.GetCell(0, -1), nullptr);

    // The record as built.
    EXPECT_EQ(field.state, 0);
    EXPECT_TRUE(field.stopped);
    EXPECT_TRUE(field.hidden);
    // The point (−1, −1) stands for "no cell" throughout the board, here for an empty selection.
    EXPECT_EQ(field.selectedCell, IPoint(-1, -1));
    EXPECT_EQ(field.levelNumber, -1);
    EXPECT_EQ(field.boardCentre, IPoint(644, 483));
    EXPECT_EQ(field.vegetableTimer, 1000.0f);
    EXPECT_EQ(field.idleTime, -1.0f);
    ASSERT_NE(field.completeEffect, nullptr);
    EXPECT_EQ(field.completeEffect->position, IPoint(644, 483));

    // The settings of each reader.
    EXPECT_FLOAT_EQ(field.glowTimer, 5.0f);
    EXPECT_FLOAT_EQ(field.hideTime, 0.5f);
    EXPECT_FLOAT_EQ(field.noMatchTime, 6.0f);
    EXPECT_FLOAT_EQ(field.chipsAppearanceSpread, 0.5f);
    EXPECT_EQ(match3Combo().incredible, 7);
    EXPECT_FLOAT_EQ(match3Combo().timeBetweenExplosions, 0.75f);
    EXPECT_EQ(Chip::Settings().bounceTimes, (std::vector<float>{0.01f, 0.1f, 0.2f, 0.3f}));
    EXPECT_FLOAT_EQ(Chip::Settings().moveCellTime, 0.5f);
    EXPECT_FLOAT_EQ(Cell::Settings().changeTime, 0.3f);
    EXPECT_FLOAT_EQ(field.glowTarget.startGlowLength, 3.0f);
    EXPECT_EQ(FadeRect::Settings(FadeRect::Scope).shift, 10);
    EXPECT_EQ(FadeRect::Settings(FadeRect::Scope).hx, 22);
    EXPECT_NE(field.bonusesDocument->first_node(), nullptr);

    // Radius 1.5, −2 and 100 (the last reaches the whole board).
    EXPECT_EQ(field.explosionPatterns[0].size(), 8u);
    EXPECT_TRUE(field.explosionPatterns[1].empty());
    EXPECT_EQ(field.explosionPatterns[2].size(), 29u * 29u - 1u);
}

TEST_F(Board, WithoutSettingsFileTheBoardHasNoCellsUnderThePointer)
{
    Match3Field field;
    // Without the file the value stays a plain 8; the squared 64 appears only when the file is
    // read.
    EXPECT_EQ(field.dragDistanceSquared, 8);
    EXPECT_EQ(Match3Field::GetCellWidth(), 0);
    // A cell size of 0 must be caught before the pixel offset is divided by it, so each point
    // counts as off the board, even the centre.
    EXPECT_EQ(field.ScreenToCell(IPoint(644, 483)), IPoint(-1, -1));
    EXPECT_EQ(field.ScreenToCell(IPoint(0, 0)), IPoint(-1, -1));
    const std::string text = log.Text();
    EXPECT_NE(text.find("match3setting.xml gives the board no cell size"), std::string::npos) << text;
}

TEST_F(Board, ScreenToCellTruncatesTowardZero)
{
    UseSettings();
    Match3Field field;
    // The board's left edge is x = 644 − 315 − 22 = 307, its bottom edge
    // y = 483 − 270 − 22 = 191; each cell is 45 pixels.
    struct Row {
        IPoint point;
        IPoint cell;
    };
    // Division cuts toward zero, so almost one cell's width left of or below the board still
    // counts as index 0: 263 − 307 = −44 gives 0, while 262 − 307 = −45 gives −1 and is refused.
    // At the far side 936 − 307 = 629 gives 13, and 937 gives 14, which is off the board.
    const Row rows[] = {
        {{307, 191}, {0, 0}},   {{351, 235}, {0, 0}},    {{352, 236}, {1, 1}},     {{644, 483}, {7, 6}},
        {{306, 300}, {0, 2}},   {{263, 300}, {0, 2}},    {{262, 300}, {-1, -1}},   {{400, 190}, {2, 0}},
        {{400, 147}, {2, 0}},   {{400, 146}, {-1, -1}},  {{936, 730}, {13, 11}},   {{937, 500}, {-1, -1}},
        {{500, 731}, {-1, -1}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(field.ScreenToCell(r.point), r.cell) << r.point.x << "," << r.point.y;

    // A smaller level is centred on the same point.
    field.columns = 5;
    // The left edge is now 644 − 112 − 22 = 510, so the centre gives 134 / 45 = 2. The bottom edge
    // is 483 − 67 − 22 = 394, which gives 89 / 45 = 1.
    field.rows = 3;
    EXPECT_EQ(field.ScreenToCell(IPoint(644, 483)), IPoint(2, 1));
    // Half of 5 cells is 112 pixels (112.5 cut): the last column ends at 734.
    EXPECT_EQ(field.ScreenToCell(IPoint(734, 483)), IPoint(4, 1));
    // 735 − 510 = 225 is exactly five cells, one more than the last index allows.
    EXPECT_EQ(field.ScreenToCell(IPoint(735, 483)), IPoint(-1, -1));
}

TEST_F(Board, TheScriptGivesTheBombCountAndAFailureGivesFour)
{
    UseSettings();
    // A level file and the effects' files, so that the only error boxes
    // are the script's.
    filestest::WriteFile("match3Levels.xml", "<Levels/>");
    filestest::WriteFile("FlyPieceEffect.xml", "<FlyPieceEffect/>");
    filestest::WriteFile("StartLevelEffect.xml", "<StartLevelEffect><Show/></StartLevelEffect>");
    {
        Match3Field field;  // no script state
        EXPECT_EQ(field.bombsBeforeLightning, 4);
    }
    // An assertion rather than an expectation: the next line reads the first box and must not run
    // when there is none.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "LUA Error calling [match3:getCountBombsBeforeLighning]");

    lua_State* L = Core::OpenLuaState();
    // The script below creates a VariableSet, so the classes have to be registered before the
    // function is called.
    Core::RegisterMessageScriptClasses(L);
    RunLuaString("match3GlobalTable = { getCountBombsBeforeLighning = function()\n"
                 "  local v = VariableSet() v:setInt('BombCount', 6) return v end }");
    {
        // The count is asked for during construction, so each case needs a board of its own.
        Match3Field field;
        EXPECT_EQ(field.bombsBeforeLightning, 6);
    }
    // Still the one box from the first board: a script that answers properly raises none.
    ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
    // Only the function inside the table is replaced, so the call is found but fails while
    // running. The fallback is the same 4 as with no script state at all.
    RunLuaString("match3GlobalTable.getCountBombsBeforeLighning = function() error('no bombs today') end");
    {
        Match3Field field;
        EXPECT_EQ(field.bombsBeforeLightning, 4);
    }
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "LUA Error calling [match3:getCountBombsBeforeLighning]");
    EXPECT_NE(boxes.boxes[1].text.find("no bombs today"), std::string::npos) << boxes.boxes[1].text;
    // The script state is shared, and a later test that expects none would otherwise find this
    // one.
    Core::CloseLuaState();
}

TEST_F(Board, ABadBonusFileIsLoggedAndLeftEmpty)
{
    UseSettings();
    struct Row {
        std::string text;
        std::string logged;
    };
    const Row rows[] = {
        {"<Root><Bonuses><Spade></Bonuses></Root>", "Binuses_GUI.xml: Error while parsing XML-file"},
        {std::string(300, '<') + "a", "Binuses_GUI.xml: Error while parsing XML-file"},
        {[] {
             // The 300 elements are never closed, yet the depth message is expected and not the
             // parse error, so the depth has to be checked before the parser can complain.
             std::string deep;
             for (int i = 0; i < 300; ++i)
                 deep += "<a>";
             return deep;
         }(),
         "Binuses_GUI.xml nests its elements deeper than 256"},
    };
    for (const Row& r : rows) {
        UseBonuses(r.text);
        Match3Field field;
        // The document object itself exists after a failure; it just has no nodes, so readers need
        // not check for a null document.
        EXPECT_EQ(field.bonusesDocument->first_node(), nullptr);
        EXPECT_NE(log.Text().find(r.logged), std::string::npos) << r.logged;
    }
    // The last row left its file behind; the case of a missing file needs it gone.
    std::remove("Binuses_GUI.xml");
    Match3Field field;
    EXPECT_NE(log.Text().find("Binuses_GUI.xml cannot be read"), std::string::npos);
}

TEST_F(Board, BlastPatterns)
{
    TiXmlDocument doc;
    auto pattern = [&](const char* xml) {
        doc.Clear();
        doc.Parse(xml);
        ExplosionPattern p;
        // This entry must not survive: the sizes checked below hold only if the reader clears the
        // pattern before filling it.
        p.push_back(ExplosionEntry());  // emptied first
        Match3Field::ReadExplosionPattern(doc.RootElement(), p);
        return p;
    };
    const ExplosionPattern p = pattern("<e radius=\"1.5\" time=\"1.53\"/>");
    // Columns run in the outer loop and rows in the inner one, and the centre is left out, since
    // the blast starts there.
    const std::vector<IPoint> order{{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    ASSERT_EQ(p.size(), order.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(IPoint(p[i].dx, p[i].dy), order[i]);
        const float d = std::sqrt(static_cast<float>(order[i].x * order[i].x + order[i].y * order[i].y));
        // The wave starts at 0.03 s and reaches the full radius at the given time. A direct
        // neighbour gets 0.03 + 1 / 1.5 × 1.5 = 1.03 s, a diagonal one about 1.44 s.
        EXPECT_FLOAT_EQ(p[i].time, 0.03f + d / 1.5f * (1.53f - 0.03f));
    }
    // The nearest neighbour is at distance 1, so a radius below that holds no cells. NaN and a
    // missing radius must end up empty as well.
    EXPECT_TRUE(pattern("<e radius=\"0.9\" time=\"1\"/>").empty());
    EXPECT_TRUE(pattern("<e radius=\"-3\" time=\"1\"/>").empty());
    EXPECT_TRUE(pattern("<e radius=\"nan\" time=\"1\"/>").empty());
    EXPECT_TRUE(pattern("<e/>").empty());
    // A huge radius: the loop stops at 14 cells, the disc and the wave times
    // still follow the radius.
    const ExplosionPattern huge = pattern("<e radius=\"1e30\" time=\"2\"/>");
    EXPECT_EQ(huge.size(), 29u * 29u - 1u);
    EXPECT_EQ(IPoint(huge.front().dx, huge.front().dy), IPoint(-14, -14));
    // The distance divided by 1e30 is practically 0, so even the corner is hit at the start time.
    EXPECT_FLOAT_EQ(huge.front().time, 0.03f);
    const ExplosionPattern wide = pattern("<e radius=\"20\" time=\"2.03\"/>");
    // The corner lies at √(14² + 14²) = √392, about 19.8 and just inside the radius of 20, so it
    // is reached shortly before the end, at about 2.01 s.
    EXPECT_FLOAT_EQ(wide.front().time, 0.03f + std::sqrt(392.0f) / 20.0f * 2.0f);
    const ExplosionPattern infinite = pattern("<e radius=\"inf\" time=\"2\"/>");
    EXPECT_EQ(infinite.size(), 29u * 29u - 1u);
}

TEST_F(Board, CreateChip)
{
    UseSettings();
    Match3Field field;
    SetCells(field, {{{0, 0}, 'a'}, {{1, 0}, 'a'}, {{2, 0}, '0'}, {{3, 0}, 'a'}});

    // No colours yet: the standard five.
    for (int i = 0; i < 20; ++i) {
        // Colour 0 asks for a random one. The draw is repeated 20 times because a single one could
        // fall into the range by luck.
        field.CreateChip(IPoint(0, 0), 0, false);
        const int type = field.GetCell(0, 0)->chip->type;
        EXPECT_GE(type, 1);
        EXPECT_LE(type, 5);
    }

    field.chipColours = {2, 4};
    // The number is a place in the chip set counted from 1, not a type: place 2 of {2, 4} is type
    // 4.
    field.CreateChip(IPoint(1, 0), 2, true);
    Chip* fixed = field.GetCell(1, 0)->chip;
    EXPECT_EQ(fixed->type, 4);
    EXPECT_TRUE(fixed->keep);
    // A fixed chip stays, whatever is asked.
    field.CreateChip(IPoint(1, 0), 1, false);
    EXPECT_EQ(field.GetCell(1, 0)->chip, fixed);

    // A colour beyond the set: logged, a random colour of the set.
    field.CreateChip(IPoint(3, 0), 7, true);
    const Chip* odd = field.GetCell(3, 0)->chip;
    EXPECT_TRUE(odd->type == 2 || odd->type == 4);
    // The random replacement is not the chip that was asked for, so it is not fixed either.
    EXPECT_FALSE(odd->keep);
    EXPECT_NE(log.Text().find("Chip 7 is not a colour of the level's chip set (2 colours)"), std::string::npos);

    // Bonus chips are never fixed.
    field.CreateChip(IPoint(3, 0), 102, true);
    EXPECT_EQ(field.GetCell(3, 0)->chip->type, 102);
    EXPECT_FALSE(field.GetCell(3, 0)->chip->keep);

    // A cell that does not exist only loses a chip that is not fixed.
    Cell* hole = field.GetCell(2, 0);
    hole->chip = new Chip(3);
    field.CreateChip(IPoint(2, 0), 1, false);
    // The cell falls back to the shared empty chip, not to null, so code that reads a cell's chip
    // always finds one here.
    EXPECT_EQ(hole->chip, field.emptyChip);
    // Once the cell is turned into one that does not exist, its fixed chip has to stay all the
    // same: being fixed counts for more than the missing cell.
    field.GetCell(1, 0)->SetKindFromLetter('0');
    field.CreateChip(IPoint(1, 0), 1, false);
    EXPECT_EQ(field.GetCell(1, 0)->chip, fixed);

    // Replacing the selected chip clears the selection mark's chip.
    field.activeChip = field.GetCell(0, 0)->chip;
    field.CreateChip(IPoint(0, 0), 1, false);
    EXPECT_EQ(field.activeChip, nullptr);
    field.CreateChip(IPoint(20, 0), 1, false);  // off the board: nothing
}

TEST_F(Board, RefillReach)
{
    UseSettings();
    Match3Field field;
    field.columns = 3;
    // In the letters below, A and T are cells where chips are born, T and t are covered, a is open
    // and 0 is no cell.
    field.rows = 3;
    // Row 2 is the top row.   column 0    column 1    column 2
    SetCells(field, {{{0, 2}, 'A'}, {{1, 2}, 'T'}, {{2, 2}, '0'},
                     {{0, 1}, 't'}, {{1, 1}, 'a'}, {{2, 1}, 'a'},
                     {{0, 0}, 'a'}, {{1, 0}, 'a'}, {{2, 0}, 'a'}});
    struct Row {
        int column, row;
        bool reach;
    };
    const Row rows[] = {
        {0, 2, true},   // born and open
        {1, 2, false},  // born but covered
        {2, 2, false},  // no cell
        {0, 1, false},  // covered, though the cell above is born
        {1, 1, true},   // from (0, 2) diagonally
        {2, 1, false},  // nothing above reaches it
        {0, 0, true},   // from (1, 1) diagonally
        {1, 0, true},   {2, 0, true},
        {5, 0, false},  // beyond the level's columns nothing comes from above
    };
    // A cell is reached when it is open and either bears chips itself or has a reachable cell
    // above it, straight or diagonally. (2, 1) fails because (2, 2) is no cell and (1, 2) is
    // covered; (2, 0) succeeds through (1, 1), although (2, 1) above it is not reached.
    for (const Row& r : rows)
        EXPECT_EQ(field.CanRefill(r.column, r.row), r.reach) << r.column << "," << r.row;
    // Answers are kept until the memo is reset.
    EXPECT_EQ(field.fallReach[1 * 12 + 1], 1);
    EXPECT_EQ(field.fallReach[0 * 12 + 1], 0);
    EXPECT_FALSE(field.CanRefill(-1, 0));
}

TEST_F(Board, LinesOfThreeAndGoldenCells)
{
    UseSettings();
    Match3Field field;
    field.columns = 4;
    field.rows = 4;
    field.chipColours = {1, 2, 3};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            SetCells(field, {{{column, row}, 'a'}});
            // No three alike anywhere: colours 1, 2, 3 by diagonal.
            field.CreateChip(IPoint(column, row), 1 + (column + row) % 3, false);
        }
    EXPECT_FALSE(field.HasLineOfThree());
    field.CreateChip(IPoint(1, 2), 2, false);  // (0,2)=3 (1,2)=2 (2,2)=2 → not yet
    // The row now reads 2, 2, 2, 3.
    field.CreateChip(IPoint(0, 2), 2, false);
    EXPECT_TRUE(field.HasLineOfThree());
    // A box hides a chip's colour.
    SetCells(field, {{{1, 2}, 't'}});
    // The chip under the box is still there with colour 2; only the cell's letter has changed, and
    // that alone breaks the line.
    EXPECT_FALSE(field.HasLineOfThree());
    // Columns count too, and the level's size bounds the search.
    field.CreateChip(IPoint(3, 0), 1, false);
    // This column held 1, 2, 3, 1 from the bottom. With the three calls it becomes 1 throughout, a
    // line that stands only in column 3.
    field.CreateChip(IPoint(3, 1), 1, false);
    field.CreateChip(IPoint(3, 2), 1, false);
    EXPECT_TRUE(field.HasLineOfThree());
    field.columns = 3;
    // With three columns, column 3 is outside the level, so its line no longer counts although its
    // chips are still there.
    EXPECT_FALSE(field.HasLineOfThree());

    SetCells(field, {{{0, 0}, 'g'}, {{5, 5}, 'y'}, {{13, 11}, 'h'}, {{7, 0}, 'o'}, {{1, 1}, 's'}, {{2, 1}, 'p'}});
    // Only three of the six cells lie inside the level of 3 by 4, so a count of four shows that
    // the whole board is searched, not just the level.
    EXPECT_EQ(field.CountShineCells(), 4);

    // The answer comes from this counter, not from the cells: the shining ones set above are still
    // there when it turns true.
    field.cellsToClear = 1;
    EXPECT_FALSE(field.IsGoldenCleared());
    field.cellsToClear = 0;
    EXPECT_TRUE(field.IsGoldenCleared());
}

TEST_F(Board, ShowHideSelectionAndRelease)
{
    UseSettings();
    Match3Field field;
    // Hide(false) shows the board. It counts as running and visible as soon as the fade begins,
    // not when it ends.
    field.Hide(false);
    EXPECT_TRUE(field.fading);
    EXPECT_FALSE(field.stopped);
    EXPECT_FALSE(field.hidden);
    // Hiding half-way through the show turns the fade back from there.
    field.fadeTime = 0.2f;
    field.Hide(true);
    // The fade lasts 0.5 s. With 0.2 s of the show done, hiding starts at 0.5 − 0.2 = 0.3 s, so
    // the board does not jump to full visibility first.
    EXPECT_FLOAT_EQ(field.fadeTime, 0.3f);
    EXPECT_TRUE(field.hidden);
    field.fading = false;

    SetCells(field, {{{2, 3}, 'a'}});
    field.CreateChip(IPoint(2, 3), 1, false);
    Chip* chip = field.GetCell(2, 3)->chip;
    field.selectedCell = IPoint(2, 3);
    // The selection is kept twice, as a cell and as a chip; this call brings the chip in line with
    // the cell.
    field.UpdateSelection(field.selectedCell);
    EXPECT_EQ(field.activeChip, chip);

    // Pressing the selected chip again deselects it on release.
    field.reselected = true;
    field.pressed = true;
    // The release point lies off the board, which shows that deselecting depends on the reselected
    // flag and not on where the button goes up.
    field.MouseUp(IPoint(0, 0));
    EXPECT_FALSE(field.pressed);
    EXPECT_FALSE(field.reselected);
    EXPECT_EQ(field.selectedCell, IPoint(-1, -1));
    EXPECT_EQ(field.activeChip, nullptr);

    // Nothing while the board is stopped.
    field.stopped = true;
    field.pressed = true;
    field.MouseUp(IPoint(0, 0));
    // The release is ignored completely, so even the pressed flag is left as it was.
    EXPECT_TRUE(field.pressed);
}

TEST_F(Board, TheLevelsEnd)
{
    UseSettings();
    Match3Field field;
    // Different from the built-in (644, 483), so that the effect's position shows whether it was
    // moved to the current centre.
    field.boardCentre = IPoint(600, 400);
    field.speedFactor = 1.3f;
    // With true the level ended because the time ran out: the state and the speed are set as for a
    // completed level, but the sound of completion stays silent.
    field.StartLevelEndEffect(true);
    EXPECT_EQ(field.state, 4);
    EXPECT_EQ(field.endedByTimeOut, 1);
    EXPECT_FLOAT_EQ(field.speedFactor, 1.0f);
    EXPECT_EQ(sounds.Count("Match3EndLevelEffect"), 0);

    field.StartLevelEndEffect(false);
    EXPECT_EQ(field.endedByTimeOut, 0);
    EXPECT_EQ(field.completeEffect->position, IPoint(600, 400));
    EXPECT_EQ(sounds.Count("Match3EndLevelEffect"), 1);
}

TEST_F(Board, Queries)
{
    UseSettings();
    Match3Field field;
    field.levelNumber = 12;
    field.levelSub = 3;
    field.chipSets.newChip = "6";
    EXPECT_EQ(field.QueryState(Message("Get Level Name")).getPublisher(), "Level Name");
    // The level number travels as text in the message data, the new chip as a named variable and
    // the time sub as the integer parameter, so callers have to read each reply in its own way.
    EXPECT_EQ(field.QueryState(Message("Get Level Name")).getData(), "12");
    Message chip = field.QueryState(Message("GetNewChip"));
    EXPECT_EQ(chip.getPublisher(), "NewChip");
    EXPECT_EQ(chip.getVariables().getString("newChip"), "6");
    EXPECT_EQ(field.QueryState(Message("GetTimeSub")).getIntegerParam(), 3);
    const Message other = field.QueryState(Message("Get Money"));
    // An unknown query gets an empty message with 0 as its number, so a caller has to check the
    // publisher before using the value.
    EXPECT_EQ(other.getPublisher(), "");
    EXPECT_EQ(other.getIntegerParam(), 0);
}

TEST(Match3Helpers, InterpolatePointAndCurves)
{
    // The halves ±1.5 are cut toward zero. Rounding down would give −2 for the second coordinate.
    EXPECT_EQ(InterpolatePoint(IPoint(0, 0), IPoint(3, -3), 0.5f), IPoint(1, -1));
    EXPECT_EQ(InterpolatePoint(IPoint(2, 2), IPoint(9, 9), -1.0f), IPoint(2, 2));
    EXPECT_EQ(InterpolatePoint(IPoint(2, 2), IPoint(9, 9), 1.0f), IPoint(9, 9));
    // NaN has to be caught before the conversion, because turning it into an integer is undefined.
    // It counts as the start point, like a share below 0.
    EXPECT_EQ(InterpolatePoint(IPoint(2, 2), IPoint(9, 9), std::numeric_limits<float>::quiet_NaN()), IPoint(2, 2));

    TiXmlDocument doc;
    doc.Parse("<c><key time=\"1\" value=\"4\"/><key time=\"0\" value=\"2\"/><other/></c>");
    KeyedCurve curve;
    // This old key must be gone after reading. The two keys in the XML stand in reverse time
    // order, and the element with another name is skipped.
    curve.AddKey(0.5f, 9.0f);
    ReadCurve(doc.RootElement(), curve);
    ASSERT_EQ(curve.keys.size(), 2u);
    EXPECT_FLOAT_EQ(curve.GetValue(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(curve.GetValue(1.0f), 4.0f);
    ReadCurve(nullptr, curve);
    // A missing element leaves the curve as it was instead of emptying it.
    EXPECT_EQ(curve.keys.size(), 2u);

    doc.Clear();
    doc.Parse("<c><key value=\"1\"/><key value=\"0.5\"/><key value=\"0\"/></c>");
    SplinePath<float> spline;
    ReadValueCurve(doc.RootElement(), spline);
    EXPECT_EQ(spline.keyCount(), 3u);
    // These keys carry no times, so they are spread evenly over 0 to 1; the middle one of three
    // falls on 0.5.
    EXPECT_FLOAT_EQ(spline.getGlobalFrame(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(spline.getGlobalFrame(1.0f), 0.0f);
}

} // namespace
