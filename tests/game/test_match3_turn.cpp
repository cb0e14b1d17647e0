// The match-3 turn: clicks, drags and swaps, lines and their groups, bonus
// chips and combos, falls and refills, the move search, the reshuffle, the
// board's states up to the level's end, and a seeded game played by hints.
#include "Match3Harness.h"

#include "core/Message.h"
#include "core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Six by six, new chips enter through the top row.
const char* const kOpenLevel = "<Level id='open' time='60'>"
                               "<Line>AAAAAA</Line><Line>aaaaaa</Line><Line>aaaaaa</Line>"
                               "<Line>aaaaaa</Line><Line>aaaaaa</Line><Line>aaaaaa</Line>"
                               "</Level>";

// Two colours in a chequer: no line, but moves.
const std::vector<std::string> kChequer{"121212", "212121", "121212", "212121", "121212", "212121"};
// Four colours: no line and no move anywhere.
const std::vector<std::string> kStill{"131313", "242424", "313131", "424242", "131313", "242424"};

// The fixture's captures are base members, so they exist before a test builds its game and are
// destroyed after it. Whatever the game does in its constructor or destructor still happens with
// them in place.
struct Turn : ::testing::Test {
    m3test::FreshSettings fresh;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
};

// A game on the open level, in play.
struct OpenBoard : Turn {
    // The field reference below binds to this game's board, so the game has to stay declared
    // before it: members are initialised in order of declaration.
    m3test::HeadlessGame game{kOpenLevel, 7};
    Match3Field& field = *game.field;
    // An ASSERT macro returns from the function it is in and can't be used in a constructor. A
    // failed start is therefore recorded here, but the test body still runs.
    OpenBoard() { EXPECT_TRUE(game.Start()); }
};

// ---- selecting and swapping ------------------------------------------------------------------

TEST_F(OpenBoard, DragsPickTheirNeighbourAndTiesGoVertical)
{
    // Offsets are from the chip at (2, 2), with y growing upwards. Equal distances go to the
    // vertical neighbour, so (20, 20) gives (2, 3). One pixel more along x, (21, 20), gives (3,
    // 2). The target (-1, -1) stands for a drag too short to start a swap.
    struct Case {
        int dx, dy;
        IPoint target;
    } cases[] = {
        {20, 20, {2, 3}}, {-20, -20, {2, 1}}, {21, 20, {3, 2}}, {-21, 20, {1, 2}}, {3, 3, {-1, -1}},
    };
    // Each target makes a line in the chequer, so the board changes after every case that swaps.
    // Laying it anew puts the same chip at (2, 2) each time.
    for (const Case& c : cases) {
        field.swaps.clear();
        game.Lay(kChequer);
        game.Drag(2, 2, c.dx, c.dy);
        if (c.target.x < 0) {
            EXPECT_TRUE(field.swaps.empty()) << c.dx << "," << c.dy;
        } else {
            ASSERT_EQ(field.swaps.size(), 1u) << c.dx << "," << c.dy;
            EXPECT_EQ(field.swaps[0].a, IPoint(2, 2));
            EXPECT_EQ(field.swaps[0].b, c.target) << c.dx << "," << c.dy;
        }
        // The swap has to finish before the next case clears the list and lays a new board.
        game.Settle();
    }
}

TEST_F(Turn, DuringFirstMatch32OnlySwapsFromColumnsOneAndTwoOrRowSixRun)
{
    // Seven rows are needed here: row 6 is the top one, and the six-row open level would not have
    // it.
    m3test::HeadlessGame game("<Level id='seven' time='60'><Line>AAAAAAA</Line><Line>aaaaaaa</Line>"
                              "<Line>aaaaaaa</Line><Line>aaaaaaa</Line><Line>aaaaaaa</Line>"
                              "<Line>aaaaaaa</Line><Line>aaaaaaa</Line></Level>");
    ASSERT_TRUE(game.Start());
    Match3Field& field = *game.field;
    field.tutorialStep = "FirstMatch32";
    // The column rule looks at the first cell. (1, 0) to (1, 1) runs because it starts in column
    // 1, while (0, 0) to (1, 0) does not, although it ends there. (4, 6) to (5, 6) starts outside
    // both columns and runs through its row alone.
    struct Case {
        IPoint a, b;
        bool runs;
    } cases[] = {
        {{1, 0}, {1, 1}, true}, {{2, 3}, {3, 3}, true}, {{4, 6}, {5, 6}, true},
        {{0, 0}, {1, 0}, false}, {{3, 4}, {3, 5}, false},
    };
    for (const Case& c : cases) {
        field.swaps.clear();
        field.SwapChips(c.a, c.b);
        EXPECT_EQ(field.swaps.size(), c.runs ? 1u : 0u) << c.a.x << "," << c.a.y;
        game.Settle();
    }
}

TEST_F(OpenBoard, AMatchingSwapClearsItsLineAndTheBoardRefillsFromTheTop)
{
    // The 1 at (0, 1) goes down beside the two 1s of the bottom row.
    game.Lay({"121212", "212121", "121212", "212121", "142121", "311212"});
    EXPECT_TRUE(game.Click(0, 1));
    EXPECT_TRUE(game.Click(0, 0));
    ASSERT_EQ(field.swaps.size(), 1u);
    // A negative result from Settle means that the board never came to rest, so what follows would
    // be checked on a moving board.
    ASSERT_GE(game.Settle(), 0);
    // Later groups of a cascade play higher numbered samples, so this one sounds once for the
    // player's line however many lines the refill happens to make.
    EXPECT_EQ(game.sounds.Count("chip_match1"), 1);
    EXPECT_EQ(game.sounds.Count("swap_wrong"), 0);
    for (const std::string& row : game.Chips())
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
    EXPECT_FALSE(field.HasLineOfThree());
    // The count is checked only inside the loop, for a message that was found. Without this flag a
    // board that sent no such message would pass.
    bool matchStat = false;
    for (Message m : game.statistic->received)
        if (m.getPublisher() == "stat" && m.getData() == "match") {
            matchStat = true;
            EXPECT_EQ(m.getVariables().getInt("matchCountSpeed"), 1);
        }
    EXPECT_TRUE(matchStat);
    EXPECT_EQ(game.screen->Count("OnSwapChip"), 1);
}

TEST_F(OpenBoard, AFailedSwapReturnsAndTakesALineFormedMeanwhile)
{
    game.Lay(kChequer);
    ASSERT_EQ(field.GetCell(0, 0)->chip->type, 2);
    // The swap puts a 1 at (0, 0) under 1 2, and a 2 at (1, 0) under 2 1, with 1 2 2 1 along the
    // bottom. No three are alike, so the swap has to go back.
    field.SwapChips(IPoint(0, 0), IPoint(1, 0));
    // Until the chips are back the swap waits; then the chip at (0, 0) finds
    // two of its colour above it.
    for (int i = 0; i < 600 && game.sounds.Count("swap_wrong") < 2; ++i)
        game.Step();
    EXPECT_EQ(game.sounds.Count("swap_wrong"), 2);
    // The 2 going back to (0, 0) will find 2 2 above it.
    field.GetCell(0, 1)->chip->setColor(2);
    ASSERT_GE(game.Settle(), 0);
    EXPECT_EQ(game.sounds.Count("chip_match1"), 1);
}

TEST_F(OpenBoard, BonusSwapsSplashPairsReturnAndBombsDieTheSameFrame)
{
    // Two splashes swapped with each other count as a failed swap: both wrong sounds are heard, as
    // for ordinary chips, and neither splash goes off.
    game.Lay({"121212", "212121", "121212", "212121", "121212", "LL2121"});
    field.SwapChips(IPoint(0, 0), IPoint(1, 0));
    ASSERT_GE(game.Settle(), 0);
    EXPECT_EQ(game.sounds.Count("swap_wrong"), 2);
    EXPECT_TRUE(field.GetCell(0, 0)->chip->IsSplash());

    game.Lay({"121212", "212121", "121212", "212121", "121212", "B12121"});
    field.SwapChips(IPoint(0, 0), IPoint(1, 0));
    // SwapChips trades the chips of the two cells at once and only their movement takes time. The
    // bomb laid at (0, 0) is therefore already found at (1, 0).
    Chip* bomb = field.GetCell(1, 0)->chip;
    ASSERT_EQ(bomb->GetBombLevel(), 1);
    while (bomb->state == Chip::StateSwapping)
        game.Step();
    // The frame that finishes the swap marks the bomb and kills it.
    EXPECT_EQ(bomb->state, Chip::StateDying);
    EXPECT_EQ(game.statistic->Count("stat:bomb1"), 1);
    EXPECT_GE(game.Settle(), 0);
}

// A board with no line to make leaves the fed player its bonus chips above
// the bottom row: a bomb or a coin alone (a double click, a click), and a
// splash with a neighbour, a swap that sets it off.
TEST_F(OpenBoard, WithoutALineThePlayerPlaysTheBonusChips)
{
    // Each board is the still one with a single chip of row 1 replaced, so the bonus chip is all
    // that can be played. Where a equals b the chip is used alone, without a neighbour.
    struct Case {
        std::vector<std::string> rows;
        IPoint a, b;
    };
    const Case cases[] = {
        {{"131313", "242424", "313131", "424242", "1B1313", "242424"}, {1, 1}, {1, 1}},
        {{"131313", "242424", "313131", "424242", "13$313", "242424"}, {2, 1}, {2, 1}},
        {{"131313", "242424", "313131", "424242", "131L13", "242424"}, {3, 1}, {4, 1}},
    };
    for (const Case& c : cases) {
        game.Lay(c.rows);
        Match3Field::Swap swap;
        ASSERT_TRUE(field.PlayerSwap(swap));
        EXPECT_EQ(swap.a, c.a) << c.rows[4];
        EXPECT_EQ(swap.b, c.b) << c.rows[4];
    }
    // The board of the last case is still laid, with the splash at (3, 1). Its pointer is kept so
    // that the end can tell whether the same chip merely moved to (4, 1) or was used up.
    Chip* splash = field.GetCell(3, 1)->chip;
    field.SwapChips(IPoint(3, 1), IPoint(4, 1));
    ASSERT_GE(game.Settle(), 0);
    EXPECT_NE(field.GetCell(4, 1)->chip, splash) << "the swapped splash stays where it went";
}

TEST_F(OpenBoard, APendingKillOnASwappingChipLetsTheBoardSettle)
{
    game.Lay(kChequer);
    field.SwapChips(IPoint(0, 0), IPoint(1, 0));
    // One frame puts the swap under way, so the kill added next hits a chip that is still moving.
    game.Step();
    field.pendingKills.push_back(Match3Field::PendingKill{IPoint(1, 0), 0.0f});
    game.Step();
    // The swap has to leave the list although one of its chips was killed. An entry left waiting
    // for that chip would keep the board from coming to rest.
    EXPECT_TRUE(field.swaps.empty());
    EXPECT_GE(game.Settle(), 0);
}

TEST_F(OpenBoard, ACoinGoesWithOneClickWhateverIsSelected)
{
    game.Lay({"121212", "212121", "121212", "212121", "121212", "$12121"});
    EXPECT_TRUE(game.Click(0, 0));
    EXPECT_EQ(game.statistic->Count("stat:coin"), 1);
    ASSERT_GE(game.Settle(), 0);
    game.Lay({"121212", "212121", "121212", "212121", "121212", "$12121"});
    // The cell selected first is not a neighbour of the coin, so the second click can't be a swap.
    // It takes the coin and also drops the selection, which (-1, -1) stands for. The coin count
    // runs on from the first half, hence 2.
    EXPECT_TRUE(game.Click(3, 3));
    EXPECT_TRUE(game.Click(0, 0));
    EXPECT_EQ(game.statistic->Count("stat:coin"), 2);
    EXPECT_EQ(field.selectedCell, IPoint(-1, -1));
}

// ---- lines, groups, bonus chips and combos -------------------------------------------------------

TEST_F(OpenBoard, GroupsLeaveBombsBySizeAndBySwap)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        IPoint swapped;  // (−1, −1): formed in a cascade
        int size;
        // The bomb appears in the swapped cell if there is one. Otherwise it takes the middle of a
        // straight line, (2, 0) for columns 0 to 4, or the cell where two lines cross: the corner
        // of the L, the foot of the T, the centre of the cross. The block of two parallel lines
        // uses (0, 0).
        IPoint bonusCell;
        // Five chips give level 1 and six give level 2, and a group made by a swap gets one level
        // more: the six chips swapped at (2, 1) give 3. Four chips leave no bomb, which is level
        // 0.
        int level;
    } cases[] = {
        {"four", {"121212", "212121", "121212", "212121", "121212", "333321"}, {-1, -1}, 4, {-1, -1}, 0},
        {"five", {"121212", "212121", "121212", "212121", "121212", "333331"}, {-1, -1}, 5, {2, 0}, 1},
        {"five by swap", {"121212", "212121", "121212", "212121", "121212", "333331"}, {4, 0}, 5, {4, 0}, 2},
        {"L", {"121212", "212121", "121212", "312121", "321212", "333121"}, {-1, -1}, 5, {0, 0}, 1},
        {"T", {"121212", "212121", "121212", "232121", "232212", "333121"}, {-1, -1}, 5, {1, 0}, 1},
        {"cross", {"121212", "212121", "131212", "333121", "131212", "212121"}, {-1, -1}, 5, {1, 2}, 1},
        {"two lines", {"121212", "212121", "121212", "212121", "333212", "333121"}, {-1, -1}, 6, {0, 0}, 2},
        {"two lines by swap", {"121212", "212121", "121212", "212121", "333212", "333121"}, {2, 1}, 6, {2, 1}, 3},
    };
    for (const Case& c : cases) {
        // All cases share one game, so the messages and pending bonuses of the case before are
        // dropped once the new board is laid.
        game.Lay(c.rows);
        game.screen->received.clear();
        field.pendingBonuses.clear();
        // RemoveMatches is called directly, with no swap before it, so the mark that a player's
        // swap would leave on the chip is set by hand.
        if (c.swapped.x >= 0)
            field.GetCell(c.swapped)->chip->matchedBySwap = true;
        // The two touching lines of six chips count as one group, like the crossing ones, so every
        // case returns 1.
        EXPECT_EQ(field.RemoveMatches(), 1) << c.name;
        // Matched chips stay in their cells while they die, so the size of the group can be read
        // off the board, but only before Settle lets them go and refills the cells.
        int dying = 0;
        for (int column = 0; column < 6; ++column)
            for (int row = 0; row < 6; ++row)
                dying += field.GetCell(column, row)->chip->state == Chip::StateDying;
        EXPECT_EQ(dying, c.size) << c.name;
        if (c.level == 0) {
            EXPECT_TRUE(field.pendingBonuses.empty()) << c.name;
            EXPECT_EQ(game.screen->Names(), std::vector<std::string>{"match 3_1"}) << c.name;
        } else {
            ASSERT_EQ(field.pendingBonuses.size(), 1u) << c.name;
            EXPECT_EQ(field.pendingBonuses[0].cell, c.bonusCell) << c.name;
            EXPECT_EQ(field.pendingBonuses[0].level, c.level) << c.name;
        }
        ASSERT_GE(game.Settle(), 0) << c.name;
        // The pending bonus has become a real chip by now. Exactly one bomb of the expected level
        // also shows that the refill did not use it up or add another.
        int bombs = 0;
        for (int column = 0; column < 6; ++column)
            for (int row = 0; row < 6; ++row)
                bombs += field.GetCell(column, row)->chip->GetBombLevel() == c.level;
        if (c.level > 0) {
            EXPECT_EQ(bombs, 1) << c.name;
        }
    }
}

TEST_F(OpenBoard, EachComboLevelShowsOncePerCascade)
{
    // great 3, fantastic 4, outstanding 5, incredible 7.
    game.Lay(kChequer);
    std::vector<std::string> shown;
    // No frame runs between the calls, so the eight groups belong to one cascade. The same three
    // cells can serve each time, because what matters here is the number of groups and not the
    // chips.
    for (int group = 1; group <= 8; ++group) {
        field.matchGroup = {IPoint(0, 0), IPoint(1, 0), IPoint(2, 0)};
        field.ProcessMatches();
    }
    // Match samples climb with the group number and stay at 5 from the fifth group on. Group 6
    // reaches no new combo level, so two match samples stand side by side before the seventh group
    // brings Combo4Sample. Group 8 adds no combo either.
    std::vector<std::string> samples;
    for (const std::string& s : game.sounds.played)
        if (s.find("Combo") == 0 || s.find("chip_match") == 0)
            samples.push_back(s);
    EXPECT_EQ(samples, (std::vector<std::string>{"chip_match1", "chip_match2", "chip_match3", "Combo1Sample",
                                                 "chip_match4", "Combo2Sample", "chip_match5", "Combo3Sample",
                                                 "chip_match5", "chip_match5", "Combo4Sample", "chip_match5"}));
    EXPECT_EQ(game.screen->Count("VeryGood"), 4);
    EXPECT_EQ(game.statistic->Count("stat:Incredible"), 1);
    // A new cascade starts with the player's first click.
    game.Settle();
    EXPECT_EQ(field.comboCount, 0);
}

TEST_F(Turn, LinesWhileAppearingAreReplacedSilentlyAndANewLevelHasAMove)
{
    for (unsigned seed : {3u, 4u, 5u}) {
        m3test::HeadlessGame game(kOpenLevel, seed);
        ASSERT_TRUE(game.Start());
        EXPECT_FALSE(game.field->HasLineOfThree()) << seed;
        EXPECT_TRUE(game.field->HasPossibleMove()) << seed;
    }
    m3test::HeadlessGame game(kOpenLevel, 3);
    Match3Field& field = *game.field;
    // The level is loaded directly instead of through Start, which would bring the board on into
    // play. State 1 is the one in which the chips are still appearing.
    ASSERT_TRUE(field.LoadNewLevel(0, false));
    ASSERT_EQ(field.state, 1);
    game.Lay({"111111", "222222", "333333", "444444", "555555", "111111"});
    // The laid chips are set back to new ones, so that RemoveMatches meets six full lines among
    // chips that are only appearing.
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 6; ++row)
            field.GetCell(column, row)->chip->state = Chip::StateNew;
    ASSERT_TRUE(field.HasLineOfThree());
    const std::size_t before = game.sounds.played.size();
    game.screen->received.clear();
    EXPECT_GE(field.RemoveMatches(), 2);
    EXPECT_FALSE(field.HasLineOfThree());
    EXPECT_EQ(game.sounds.played.size(), before);
    // In play a group of five already leaves a bomb. Here even lines of six leave none, and no
    // message or sound either.
    EXPECT_TRUE(field.pendingBonuses.empty());
    EXPECT_TRUE(game.screen->received.empty());
}

// ---- falling and refill ------------------------------------------------------------------------

TEST_F(Turn, AFallTakesOneCallPerCellAndLaterChipsFallSlower)
{
    m3test::HeadlessGame game("<Level id='column' time='60'><Line>A</Line><Line>a</Line>"
                              "<Line>a</Line><Line>a</Line></Level>");
    Match3Field& field = *game.field;
    ASSERT_TRUE(game.Start());
    // One chip on top of three empty cells; the chips entering above it are
    // not advanced.
    for (int row = 0; row < 3; ++row) {
        Cell* cell = field.GetCell(0, row);
        // The empty chip is a single object that belongs to the field and is shared by all empty
        // cells, so it must never be deleted. Each deleted chip is replaced by it at once, which
        // leaves no cell with a dangling pointer.
        ASSERT_NE(cell->chip, field.emptyChip);
        delete cell->chip;
        cell->chip = field.emptyChip;
    }
    Chip* chip = field.GetCell(0, 3)->chip;
    // Each call moves the chip by one cell, from row 3 to 2, 1 and 0. The flag stays false even
    // when row 0 is reached: only the next call, which finds nowhere left to fall, reports the
    // landing.
    for (int call = 1; call <= 3; ++call) {
        bool landed = false;
        field.DropChips(landed);
        EXPECT_EQ(field.GetCell(0, 3 - call)->chip, chip) << call;
        EXPECT_FALSE(landed);
        // The fall ends; a chip above an empty cell goes on without a bounce.
        while (!chip->HasLanded())
            chip->Update(m3test::HeadlessGame::kFrame, true);
    }
    bool landed = false;
    field.DropChips(landed);
    EXPECT_TRUE(landed);
    EXPECT_EQ(chip->state, Chip::StateBouncing);
    EXPECT_EQ(game.sounds.Count("Item_Fall"), 1);
}

TEST_F(Turn, TheSecondChipOfAColumnAndNewChipsFallInOrder)
{
    m3test::HeadlessGame game("<Level id='column' time='60'><Line>A</Line><Line>a</Line>"
                              "<Line>a</Line><Line>a</Line></Level>");
    Match3Field& field = *game.field;
    ASSERT_TRUE(game.Start());
    // Emptying rows 0 and 2 leaves a gap under each of the two remaining chips, so one call moves
    // both: the lower to row 0, the upper to row 2.
    for (int row : {0, 2}) {
        Cell* cell = field.GetCell(0, row);
        ASSERT_NE(cell->chip, field.emptyChip);
        delete cell->chip;
        cell->chip = field.emptyChip;
    }
    Chip* lower = field.GetCell(0, 1)->chip;
    Chip* upper = field.GetCell(0, 3)->chip;
    bool landed = false;
    field.DropChips(landed);
    const ChipSettings& s = Chip::Settings();
    // Speeds are handed out from the bottom up, each chip slower than the one before by
    // deltaSpeed: the full speed, then one step less, then two steps less for the chip entering at
    // the top.
    EXPECT_FLOAT_EQ(lower->speed, s.speed);
    EXPECT_FLOAT_EQ(upper->speed, s.speed - s.deltaSpeed);
    // The born top cell takes a new chip that enters third.
    Chip* entering = field.GetCell(0, 3)->chip;
    ASSERT_NE(entering, field.emptyChip);
    EXPECT_EQ(entering->state, Chip::StateFallingIn);
    EXPECT_FLOAT_EQ(entering->speed, s.speed - 2 * s.deltaSpeed);
}

TEST_F(Turn, HolesUnderObstaclesFillDiagonallyFromTheNearSide)
{
    // Two columns under holes in the top row: column 1 (left of the middle)
    // and column 4 (right of it); chips can come from both sides.
    m3test::HeadlessGame game("<Level id='holes' time='60'>"
                              "<Line>A0AA0A</Line><Line>aaaaaa</Line><Line>aaaaaa</Line></Level>");
    Match3Field& field = *game.field;
    ASSERT_TRUE(game.Start());
    // The cell above each gap is a hole in the level, so nothing can drop straight in and the chip
    // has to come from the side.
    for (int column : {1, 4}) {
        Cell* cell = field.GetCell(column, 1);
        ASSERT_NE(cell->chip, field.emptyChip);
        delete cell->chip;
        cell->chip = field.emptyChip;
    }
    // Both upper neighbours of each gap hold a chip: columns 0 and 2 for the left gap, 3 and 5 for
    // the right one. The chips expected to move are those on the outer side, nearer to the board's
    // edge.
    Chip* left1 = field.GetCell(0, 2)->chip;
    Chip* right4 = field.GetCell(5, 2)->chip;
    bool landed = false;
    std::fill(std::begin(field.fallReach), std::end(field.fallReach), 2);
    field.DropChips(landed);
    EXPECT_EQ(field.GetCell(1, 1)->chip, left1);
    EXPECT_EQ(field.GetCell(4, 1)->chip, right4);
    EXPECT_EQ(left1->state, Chip::StateFallingDiagonally);
}

// ---- moves and the reshuffle -------------------------------------------------------------------

TEST_F(OpenBoard, BonusChipsCountAsMovesAboveTheBottomRow)
{
    game.Lay(kStill);
    EXPECT_FALSE(field.HasPossibleMove());
    game.Lay({"......", "......", "......", "......", "......", "B....."});
    EXPECT_FALSE(field.HasPossibleMove());
    game.Lay(kStill);
    game.Lay({"......", "......", "......", "......", "L.....", "......"});
    EXPECT_TRUE(field.HasPossibleMove());
    // A bonus chip is hinted by naming its own cell twice. This differs from PlayerSwap, which
    // gives a splash a neighbour to swap with.
    EXPECT_EQ(field.hintCells[0], IPoint(0, 1));
    EXPECT_EQ(field.hintCells[1], IPoint(0, 1));
    // During this tutorial step the search reports a move even on the still board, which had none
    // at the start of the test.
    field.tutorialStep = "FirstMatch32";
    game.Lay(kStill);
    EXPECT_TRUE(field.HasPossibleMove());
}

TEST_F(OpenBoard, AMovelessBoardIsReshuffledIntoOneWithAMoveAndNoLine)
{
    game.Lay(kStill);
    // The flag is set by hand, since a frame starts the reshuffle from it.
    field.hasMove = false;
    game.Step();
    EXPECT_EQ(field.state, 3);
    EXPECT_EQ(game.sounds.Count("Match3NoMovesEffect"), 1);
    // All 6 x 6 old chips have been moved to this list, because the cells already hold the new
    // deal.
    EXPECT_EQ(field.dyingChips.size(), 36u);
    // The new chips wait hidden while the old ones fly to them.
    EXPECT_FLOAT_EQ(field.GetCell(2, 2)->chip->delay, 5.5f);
    for (int i = 0; i < 600 && field.state == 3; ++i)
        game.Step();
    EXPECT_EQ(field.state, 2);
    ASSERT_GE(game.Settle(), 0);
    EXPECT_EQ(game.sounds.Count("Match3NoMovesEffect"), 1);
    EXPECT_FALSE(field.HasLineOfThree());
    EXPECT_TRUE(field.HasPossibleMove());
}

TEST_F(Turn, LeavingChipsFlyToNearCellsAndADealWithoutAMoveStopsAtItsBound)
{
    // Three chips in a row with a wide gap: no deal ever has a move. The
    // chips at 0 and 1 trade places; the one at 9 finds no near chip and,
    // after a hundred misses, takes the last pick: its own.
    m3test::HeadlessGame game("<Level id='row' time='60'><Line>AA0000000A</Line></Level>");
    Match3Field& field = *game.field;
    ASSERT_TRUE(game.Start());
    // Effects left from the start of the level would shift the indices below, so the list is
    // emptied and holds just the flights of this reshuffle.
    field.effects.Clear();
    field.Reshuffle();
    EXPECT_NE(log.Text().find("the reshuffle found no deal"), std::string::npos);
    const std::vector<BaseMatch3Effect*>& flights = field.effects.Effects();
    ASSERT_EQ(flights.size(), 3u);
    const int w = Match3Field::GetCellWidth();
    // The index is the order of the old chips, in columns 0, 1 and 9, and the value is the column
    // each one flies to. The first chip goes to column 1, so its target x is one cell width minus
    // 22.
    const int expected[3] = {1, 0, 9};
    for (int i = 0; i < 3; ++i) {
        const auto* flight = dynamic_cast<const ReshuffleEffect*>(flights[static_cast<std::size_t>(i)]);
        ASSERT_NE(flight, nullptr);
        EXPECT_EQ(flight->target, IPoint(expected[i] * w - 22, -22)) << i;
        // The flight also has to carry the new chip of the cell it ends in, not of the cell it
        // left.
        EXPECT_EQ(flight->newChip, field.GetCell(expected[i], 0)->chip) << i;
    }
}

// ---- the board's states ------------------------------------------------------------------------

TEST_F(OpenBoard, TheFirstFramesInPlayReportVegetablesAndStartTheGame)
{
    // The test takes no step of its own: the messages come from the start made in the fixture.
    EXPECT_EQ(game.screen->Count("FieldStartGame"), 1);
    EXPECT_GE(field.vegetableTimer, 10000.0f);
}

TEST_F(Turn, ATimeOutEndsAtOnceAndAMetGoalWaitsForItsEffect)
{
    struct Case {
        bool timeOut;
        const char* last;
        bool levelComplete;
    } cases[] = {{true, "TimeOutPush", true}, {false, "Show statistic", false}};
    for (const Case& c : cases) {
        m3test::HeadlessGame one(kOpenLevel, 5);
        ASSERT_TRUE(one.Start());
        // The message manager is global and outlives each game, so its queue is cleared before the
        // level ends. Otherwise pushes from elsewhere would be counted below.
        Core::messageManager.ClearAll();
        one.field->StartLevelEndEffect(c.timeOut);
        EXPECT_EQ(one.field->state, 4);
        float previous = one.field->speedFactor;
        // The speed factor may only rise in state 4, and never above 1.3. The loop has a bound, so
        // a board stuck in this state fails the check after it instead of hanging the test.
        for (int i = 0; i < 100 && one.field->state == 4; ++i) {
            one.Step();
            EXPECT_GE(one.field->speedFactor, previous);
            EXPECT_LE(one.field->speedFactor, 1.3f);
            previous = one.field->speedFactor;
        }
        EXPECT_EQ(one.field->state, 5);
        EXPECT_EQ(one.statistic->Count("calc stat"), 1);
        EXPECT_EQ(one.screen->Count("end level"), 1);
        EXPECT_EQ(one.screen->Count("EndFarmerAnim"), c.timeOut ? 0 : 1);
        for (int i = 0; i < 1200 && one.field->state == 5; ++i)
            one.Step();
        EXPECT_EQ(one.field->state, 6);
        int pushes = 0;
        // The push for a time out goes to the global queue, while a met goal tells the screen
        // directly, so the two endings are looked for in different places.
        for (const Message& m : Core::messageManager.queued())
            pushes += m.getPublisher() == "TimeOutPush";
        EXPECT_EQ(pushes, c.timeOut ? 1 : 0);
        if (!c.timeOut) {
            EXPECT_EQ(one.screen->Count("Show statistic"), 1);
        }
        // The default handed in is the opposite of the expected value, so a variable that was
        // never set fails the check instead of passing by chance.
        EXPECT_EQ(gameInfo.getLocalBool("LevelComplete", !c.levelComplete), c.levelComplete);
        Core::messageManager.ClearAll();
    }
}

TEST_F(Turn, OneExplosionInAWindowMakesNoBoomAndTwoMakeOne)
{
    // The effect's settings are written before either game is built, so both counts run with the
    // same ones.
    filestest::WriteFile("Binuses_GUI.xml", "<BonusesSettings><Bonuses><BoomEffect/></Bonuses></BonusesSettings>");
    for (int count : {1, 2}) {
        m3test::HeadlessGame game(kOpenLevel, 9);
        ASSERT_TRUE(game.Start());
        game.field->effects.Clear();
        game.field->explosionCount = count;
        game.field->explosionTimer = 10.0f;
        // The update adds no time: the timer value set above is enough to close the window. The
        // count goes back to 0 whether or not a boom was made.
        game.field->Update(0.0f);
        EXPECT_EQ(game.field->effects.Size(), count == 2 ? 1u : 0u) << count;
        EXPECT_EQ(game.field->explosionCount, 0);
    }
}

// ---- a whole level -----------------------------------------------------------------------------

// Plays the golden level by hints until its goal is met and the level has
// ended; the board's letters at the end.
std::string PlayByHints(unsigned seed, int& moves)
{
    // The three letters g mark the golden cells, at (2, 3), (3, 2) and (1, 0).
    m3test::HeadlessGame game("<Level id='gold' time='600'>"
                              "<Line>AAAAAA</Line><Line>aaaaaa</Line><Line>aagaaa</Line>"
                              "<Line>aaagaa</Line><Line>aaaaaa</Line><Line>agaaaa</Line></Level>",
                              seed);
    Match3Field& field = *game.field;
    if (!game.Start())
        return "no start";
    moves = 0;
    for (int turn = 0; field.state == 2 && turn < 400; ++turn) {
        // The goal and the hints are read only from a board at rest, since falling chips could
        // still change both.
        if (game.Settle() < 0)
            return "never settled";
        if (field.IsGoldenCleared()) {
            field.StartLevelEndEffect(false);
            break;
        }
        // This call also fills the hint cells, so they may be used only after it returned true.
        // Without a move, one frame lets the board begin its reshuffle, and the Settle of the next
        // turn waits for it.
        if (!field.HasPossibleMove()) {
            game.Step();
            continue;
        }
        field.SwapChips(field.hintCells[0], field.hintCells[1]);
        ++moves;
    }
    // The end of the level takes many frames to go through its states up to 6, and the board is
    // dumped only there.
    for (int i = 0; i < 3000 && field.state != 6; ++i)
        game.Step();
    if (field.state != 6)
        return "not finished";
    return game.Dump();
}

TEST_F(Turn, ASeededGamePlayedByHintsReachesItsEndTheSameWayEachTime)
{
    int moves = 0;
    const std::string first = PlayByHints(11, moves);
    EXPECT_GT(moves, 0);
    // The limit lies below the 400 turns allowed in PlayByHints, so a game that merely ran out of
    // turns does not pass as a finished one.
    EXPECT_LT(moves, 300);
    // The failure texts of PlayByHints have no line break, whereas a dumped board has, so this
    // tells a real end from a failure. Without it, two runs failing alike would compare equal.
    ASSERT_NE(first.find('\n'), std::string::npos) << first;
    int again = 0;
    // The second game runs in the same process, so it would also differ if the first had left
    // something behind in global state that affects play.
    EXPECT_EQ(PlayByHints(11, again), first);
    EXPECT_EQ(again, moves);
}

} // namespace
