// Cells and chips of the match-3 board on their own: level letters, hits,
// the born mark, chip events, falls and their landing bounce, swaps, and the
// chips' misuse reports.
#include "Match3TestSupport.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives single cells and chips by hand, without a field, through their letters, messages,
// numbered events and timed updates. A cell is given its kind by a letter and then changes through
// messages, while a chip is started by a move or an event and carried on by Update until its state
// changes. The fixture fixes the cell size, speeds and bounce tables in settings that cells and
// chips share, so the times and positions expected below can be worked out from them. A move
// finishes in a landed state, and it takes a further event to start the bounce or send the chip
// on.
struct Pieces : ::testing::Test {
    m3test::FreshSettings fresh;
    m3test::RecordingSounds sounds;
    filestest::LogCapture log;

    void SetUp() override
    {
        Match3Field::SetCellSize(45, 45);
        ChipSettings& s = Chip::Settings();
        // With no acceleration a fall is linear: 2 cells per second is 0.5 seconds a cell, less
        // 0.5 cells per second for each place further back in the pass.
        s.speed = 2.0f;
        s.deltaSpeed = 0.5f;
        s.acceleration = 0.0f;
        s.moveCellTime = 0.5f;
        s.rebornTime = 0.25f;
        // The index is the number of cells fallen straight down. Entry 0 serves a chip that has
        // not fallen straight, and the last entry anything longer than three cells. The values all
        // differ, so a test can tell which entry was used.
        s.bounceTimes = {0.01f, 0.1f, 0.2f, 0.3f};
        s.bounceHeights = {0.02f, 1.0f, 2.0f, 3.0f};
    }

    // Runs updates of dt until the chip leaves its state (at most 100).
    static void RunWhile(Chip& chip, int state, float dt)
    {
        for (int i = 0; i < 100 && chip.state == state; ++i)
            chip.Update(dt, false);
    }
};

// ---- cells ----------------------------------------------------------------------

TEST_F(Pieces, LettersGiveKindsAndKindsGiveTheirLettersBack)
{
    struct Row {
        char letter;
        int kind;
        bool box, ace, covered, mustClear, golden;
    };
    // A capital letter gives the same kind as the small one, and writing the kind back yields the
    // small letter. Kind 300 ('p') reports a box but no ace, although an ace lies beneath: it
    // appears once the box is broken, as kind 31.
    const Row rows[] = {
        {'0', -1, false, false, false, false, false}, {'a', 0, false, false, false, false, false},
        {'g', 1, false, false, false, true, true},    {'s', 2, false, false, false, true, false},
        {'t', 10, true, false, true, false, false},   {'f', 11, false, true, true, false, false},
        {'y', 20, true, false, true, true, true},     {'h', 21, false, true, true, true, true},
        {'u', 30, true, false, true, true, false},    {'j', 31, false, true, true, true, false},
        {'i', 100, true, false, true, false, false},  {'o', 200, true, false, true, true, true},
        {'p', 300, true, false, true, true, false},
    };
    for (const Row& r : rows) {
        // For '0' both rounds use the same character, as toupper leaves digits alone.
        for (char letter : {r.letter, static_cast<char>(std::toupper(r.letter))}) {
            Cell cell(IPoint(0, 0));
            cell.SetKindFromLetter(letter);
            SCOPED_TRACE(std::string(1, letter));
            EXPECT_EQ(cell.GetKind(), r.kind);
            EXPECT_EQ(cell.GetKindLetter(), r.letter);
            EXPECT_EQ(cell.Exists(), r.kind != -1);
            EXPECT_EQ(cell.HasBox(), r.box);
            EXPECT_EQ(cell.HasAce(), r.ace);
            EXPECT_EQ(cell.IsCovered(), r.covered);
            EXPECT_EQ(cell.MustBeCleared(), r.mustClear);
            EXPECT_EQ(cell.IsGolden(), r.golden);
            EXPECT_EQ(cell.state, Cell::Waiting);
            // Which of the three box pictures a cell gets is not fixed by its letter, so any of
            // the numbers is accepted.
            if (r.box) {
                EXPECT_TRUE(cell.GetBoxNumber() == "1" || cell.GetBoxNumber() == "2" ||
                            cell.GetBoxNumber() == "3");
            }
        }
    }
    // An unknown letter keeps the kind; a kind without letter writes '0'.
    Cell cell(IPoint(0, 0));
    cell.SetKindFromLetter('h');
    cell.SetKindFromLetter('x');
    EXPECT_EQ(cell.GetKind(), 21);
    EXPECT_EQ(cell.coverTexture, nullptr);
    cell.kind = 7;
    // Read back, '0' is a hole, so a cell saved with a kind that has no letter would be gone from
    // the rebuilt level.
    EXPECT_EQ(cell.GetKindLetter(), '0');
}

TEST_F(Pieces, HitsBreakCoversStepByStep)
{
    Cell cell(IPoint(0, 0));
    cell.SetKindFromLetter('p');
    std::vector<int> kinds;
    // 'p' is a box over an ace over a cell that needs two hits: 300 becomes 31, then 2, 1 and 0.
    // The fifth hit finds nothing left to break, returns false and leaves the kind at 0.
    for (int hit = 0; hit < 5; ++hit) {
        const bool handled = cell.AcceptMessage("die");
        EXPECT_EQ(handled, hit < 4) << "hit " << hit;
        kinds.push_back(cell.GetKind());
    }
    EXPECT_EQ(kinds, (std::vector<int>{31, 2, 1, 0, 0}));
    EXPECT_EQ(cell.baseTexture, nullptr);

    Cell box(IPoint(0, 0));
    box.SetKindFromLetter('t');
    EXPECT_TRUE(box.AcceptMessage("die"));
    EXPECT_EQ(box.GetKind(), 0);
    EXPECT_EQ(box.state, Cell::Changing);
    EXPECT_FALSE(box.IsCovered());

    // The change ends after the change time and the cell is shown again.
    Cell::Settings().changeTime = 0.3f;
    // The two updates add up to 0.2 and then 0.4 seconds, one on each side of the change time of
    // 0.3. The kind has already been 0 since the hit; the state alone lags behind.
    box.Update(0.2f);
    EXPECT_EQ(box.state, Cell::Changing);
    box.Update(0.2f);
    EXPECT_EQ(box.state, Cell::Shown);
}

TEST_F(Pieces, TheBornMarkIsReadOnlyWhileTheCellWaits)
{
    Cell cell(IPoint(0, 0));
    cell.SetKindFromLetter('G');
    EXPECT_TRUE(cell.IsBorn());
    EXPECT_TRUE(cell.AcceptMessage("begin level"));
    // A single long update has to carry the cell through its delay and its appearance to Shown,
    // where "begin level" no longer applies and is turned down.
    cell.Update(100.0f);
    EXPECT_EQ(cell.state, Cell::Shown);
    EXPECT_FALSE(cell.AcceptMessage("begin level"));
    // Shown: a lower-case letter keeps the mark.
    cell.SetKindFromLetter('g');
    EXPECT_TRUE(cell.IsBorn());
    // "start" makes it wait, and the next letter decides again.
    EXPECT_TRUE(cell.AcceptMessage("start"));
    cell.SetKindFromLetter('g');
    EXPECT_FALSE(cell.IsBorn());
}

TEST_F(Pieces, AChipUnderAnAceMatchesButCannotBeSwappedAndUnderABoxNeither)
{
    // The chip lives on the stack and outlasts the three cells that point to it in turn, so a cell
    // must not delete its chip.
    Chip chip(3);
    struct Row {
        char letter;
        int colour;
        bool swap;
    };
    for (const Row& r : {Row{'a', 3, true}, Row{'f', 3, false}, Row{'t', 0, false}}) {
        Cell cell(IPoint(0, 0));
        cell.SetKindFromLetter(r.letter);
        cell.chip = &chip;
        EXPECT_EQ(cell.GetMatchColour(), r.colour) << r.letter;
        EXPECT_EQ(cell.CanSwap(), r.swap) << r.letter;
        // A chip falls only through shown, uncovered cells.
        EXPECT_FALSE(cell.CanChipFall());
        // The cell was waiting until now, which alone rules out a fall. Once it is shown the cover
        // decides, so the answer equals the one for swapping: yes for 'a', no under the ace or the
        // box.
        cell.state = Cell::Shown;
        EXPECT_EQ(cell.CanChipFall(), r.swap) << r.letter;
    }
}

// ---- chips ------------------------------------------------------------------------

TEST_F(Pieces, ChipEvents)
{
    struct Row {
        int from;
        int event;
        int to;
    };
    // Event 5 depends on the state it meets: a new chip becomes idle, a landed one bounces, a
    // dying one goes on dying. Events 9 and 11 leave an idle chip as it is.
    const Row rows[] = {
        {Chip::StateIdle, 0, Chip::StateAppearing},      {Chip::StateIdle, 1, Chip::StateDying},
        {Chip::StateIdle, 2, Chip::StateDying},          {Chip::StateIdle, 3, Chip::StateReborn},
        {Chip::StateDying, 5, Chip::StateDying},         {Chip::StateDying, 6, Chip::StateDying},
        {Chip::StateNew, 5, Chip::StateIdle},            {Chip::StateSwapFinished, 6, Chip::StateIdle},
        {Chip::StateLanded, 5, Chip::StateBouncing},     {Chip::StateIdle, 7, Chip::StateMarkedToExplode},
        {Chip::StateIdle, 8, Chip::StateSpentSplash},    {Chip::StateIdle, 9, Chip::StateIdle},
        {Chip::StateIdle, 10, Chip::StateEndLevelDeath}, {Chip::StateIdle, 11, Chip::StateIdle},
        {Chip::StateIdle, 12, Chip::StateReset},
    };
    for (const Row& r : rows) {
        // A fresh chip for each row, so that nothing an earlier event set can influence the next
        // transition.
        Chip chip(2);
        chip.state = r.from;
        chip.time = 0.7f;
        chip.ChangeState(r.event);
        EXPECT_EQ(chip.state, r.to) << "state " << r.from << " event " << r.event;
    }

    // Event 1 and 2 start the death; 2 makes it dead at the next update.
    Chip dying(2);
    dying.time = 0.4f;
    dying.ChangeState(2);
    EXPECT_EQ(dying.time, 0.0f);
    dying.Update(0.01f, false);
    EXPECT_TRUE(dying.IsDead());
    // A reset chip is idle at the next update.
    Chip reset(2);
    reset.ChangeState(12);
    reset.Update(0.01f, false);
    EXPECT_EQ(reset.state, Chip::StateIdle);
    // Event 1 on the empty chip: still empty, its time reset, and reported.
    Chip empty(0);
    empty.time = 3.0f;
    empty.ChangeState(1);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.time, 0.0f);
    EXPECT_NE(log.Text().find("Change state EMPTY chip\n\nChip, line"), std::string::npos);
}

TEST_F(Pieces, AFallOfThreeCellsLandsWithTheThirdBounceAndADiagonalOneWithNone)
{
    Chip chip(1);
    chip.SetCell(IPoint(3, 5));
    // Each step is one cell: 0.5 seconds, or four updates of 0.125, a fraction that floats hold
    // exactly, so the landing does not hang on rounding. Moving on from the landed state without
    // event 5 in between lets the fall count grow to 3.
    for (int step = 0; step < 3; ++step) {
        chip.moveDown(false, 0);
        EXPECT_EQ(chip.state, Chip::StateFalling);
        RunWhile(chip, Chip::StateFalling, 0.125f);
        ASSERT_TRUE(chip.HasLanded());
    }
    EXPECT_EQ(chip.cell, IPoint(3, 2));
    EXPECT_EQ(chip.position, IPoint(135, 90));
    EXPECT_EQ(chip.GetMatchColour(), 1);
    // Event 5 ends the fall: it picks the bounce for the three cells counted, sets the count back
    // to 0 and leaves the fall with a single sound, not one per cell.
    chip.ChangeState(5);
    EXPECT_EQ(chip.state, Chip::StateBouncing);
    EXPECT_FLOAT_EQ(chip.bounceLength, 0.3f);
    EXPECT_EQ(chip.moveOffset, FPoint(0.0f, 3.0f));
    EXPECT_EQ(chip.fallCount, 0);
    EXPECT_EQ(sounds.Count("Item_Fall"), 1);
    // While it lands it does not match; event 9 releases it.
    EXPECT_EQ(chip.GetMatchColour(), 0);
    chip.ChangeState(9);
    EXPECT_EQ(chip.GetMatchColour(), 1);
    // The bounce ends in idle.
    RunWhile(chip, Chip::StateBouncing, 0.1f);
    EXPECT_EQ(chip.state, Chip::StateIdle);

    Chip diagonal(1);
    diagonal.SetCell(IPoint(3, 5));
    // The cell changes at once, from (3, 5) to (4, 4), while the position follows when the move is
    // done: 4 · 45 = 180 on both axes. A diagonal move is not counted as a fall, so the bounce
    // uses entry 0.
    diagonal.moveDiagonal(true, 0);
    EXPECT_EQ(diagonal.cell, IPoint(4, 4));
    EXPECT_EQ(diagonal.moveOffset, FPoint(45.0f, -45.0f));
    RunWhile(diagonal, Chip::StateFallingDiagonally, 0.125f);
    ASSERT_TRUE(diagonal.HasLanded());
    EXPECT_EQ(diagonal.position, IPoint(180, 180));
    diagonal.ChangeState(5);
    EXPECT_FLOAT_EQ(diagonal.bounceLength, 0.01f);
    EXPECT_FLOAT_EQ(diagonal.moveOffset.y, 0.02f);
}

TEST_F(Pieces, FallSpeedFollowsThePlaceInThePassAndLongFallsBounceAsTheLongestEntry)
{
    // Speed 2 cells per second less 0.5 per place: the third chip of a pass
    // (place 2) falls at 1 cell per second.
    Chip late(1);
    late.SetCell(IPoint(0, 11));
    // Passing true starts the chip in StateFallingIn, where false gives StateFalling. At 1 cell
    // per second 0.9 seconds is short of the cell and 1.1 is past it.
    late.moveDown(true, 2);
    EXPECT_EQ(late.state, Chip::StateFallingIn);
    EXPECT_FLOAT_EQ(late.speed, 1.0f);
    late.Update(0.9f, false);
    EXPECT_EQ(late.state, Chip::StateFallingIn);
    late.Update(0.2f, false);
    EXPECT_TRUE(late.HasLanded());

    // Five cells: longer than the table of three falls.
    Chip chip(1);
    chip.SetCell(IPoint(0, 6));
    for (int step = 0; step < 5; ++step) {
        chip.moveDown(false, 0);
        RunWhile(chip, Chip::StateFalling, 0.25f);
    }
    // The count of 5 is held to the last entry, 3; used as it is, it would read beyond the end of
    // the four-entry tables.
    chip.ChangeState(5);
    EXPECT_FLOAT_EQ(chip.bounceLength, 0.3f);
    EXPECT_EQ(chip.moveOffset, FPoint(0.0f, 3.0f));

    // A new fall from a bounce abandons the bounce.
    chip.time = 0.05f;
    chip.moveDown(false, 0);
    // Without the reset the new fall would begin with the 0.05 seconds of the bounce already on
    // its clock and land too early.
    EXPECT_EQ(chip.time, 0.0f);
    EXPECT_EQ(chip.state, Chip::StateFalling);
}

TEST_F(Pieces, SwapAndSwapBack)
{
    Chip chip(4);
    chip.SetCell(IPoint(2, 2));
    // The cell is the target from the first moment, with the old one kept in previousCell for the
    // way back, but the position stays at 2 · 45 = 90 until the swap time of 0.5 has passed.
    chip.StartSwap(IPoint(1, 0));
    EXPECT_EQ(chip.state, Chip::StateSwapping);
    EXPECT_EQ(chip.cell, IPoint(3, 2));
    EXPECT_EQ(chip.previousCell, IPoint(2, 2));
    EXPECT_EQ(chip.moveOffset, FPoint(45.0f, 0.0f));
    EXPECT_EQ(chip.position, IPoint(90, 90));
    chip.Update(0.3f, false);
    EXPECT_FALSE(chip.IsSwapDone(true));
    chip.Update(0.3f, false);
    EXPECT_TRUE(chip.IsSwapDone(true));
    EXPECT_EQ(chip.position, IPoint(135, 90));
    EXPECT_EQ(chip.GetMatchColour(), 4);

    // Event 4 sends the chip back by the reversed offset, and its cell is the old one again
    // straight away. IsSwapDone takes true for the way there and false for the way back.
    chip.ChangeState(4);
    EXPECT_EQ(chip.state, Chip::StateSwappingBack);
    EXPECT_EQ(chip.cell, IPoint(2, 2));
    EXPECT_EQ(chip.moveOffset, FPoint(-45.0f, 0.0f));
    EXPECT_EQ(chip.GetMotionClass(), 2);
    chip.Update(0.6f, false);
    EXPECT_TRUE(chip.IsSwapDone(false));
    EXPECT_EQ(chip.position, IPoint(90, 90));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"chip_swap", "swap_wrong"}));
}

TEST_F(Pieces, RebornBombsGoIdleAndOtherChipsLand)
{
    Chip bomb(101);
    Chip colour(5);
    // The rebirth takes 0.25 seconds, so the updates end at 0.2, still reborn, and at 0.3,
    // finished. The coloured chip stops in the landed state and still needs an event to become
    // idle; the bomb skips that step.
    for (Chip* chip : {&bomb, &colour}) {
        chip->ChangeState(3);
        chip->Update(0.2f, false);
        EXPECT_EQ(chip->state, Chip::StateReborn);
        chip->Update(0.1f, false);
    }
    EXPECT_EQ(bomb.state, Chip::StateIdle);
    EXPECT_EQ(colour.state, Chip::StateLanded);
}

TEST_F(Pieces, MatchColoursOfSpecialChips)
{
    struct Row {
        int type;
        int colour;
        int bombLevel;
    };
    // Bombs match no colour, and their level is counted from type 100: 100 gives 1 and 102 gives
    // 3. Type 108 does match, but by its own number and not as colour 8.
    for (const Row& r : {Row{108, 108, 0}, Row{100, 0, 1}, Row{102, 0, 3}, Row{200, 0, 0}, Row{7, 7, 0}}) {
        Chip chip(r.type);
        chip.state = Chip::StateIdle;
        EXPECT_EQ(chip.GetMatchColour(), r.colour) << r.type;
        EXPECT_EQ(chip.GetBombLevel(), r.bombLevel) << r.type;
        // Moving and dying chips never match.
        chip.state = Chip::StateFalling;
        EXPECT_EQ(chip.GetMatchColour(), 0);
    }
}

TEST_F(Pieces, MisuseIsReportedAndTheChipGoesOn)
{
    {
        // The order matters: setColor comes last because it turns the empty chip into one of type
        // 3, after which the two moves would no longer be misuse. The moves are still carried out,
        // as the cell going from (4, 4) to (4, 3) shows.
        Chip empty(0);
        empty.SetCell(IPoint(4, 4));
        empty.moveDown(false, 0);
        EXPECT_EQ(empty.cell, IPoint(4, 3));
        empty.moveDiagonal(false, 0);
        empty.setColor(3);
        EXPECT_EQ(empty.type, 3);
        Chip odd(150);
        EXPECT_EQ(odd.GetAnimation(), nullptr);
    }
    const std::string text = log.Text();
    for (const char* report : {"moveDown EMPTY chip", "moveDiagonal EMPTY chip", "Try setColor to empty chip",
                               "No such type of chip animation: 150"})
        EXPECT_NE(text.find(std::string("Assertion failed: ") + report + "\n\nChip, line"), std::string::npos)
            << report;
}

} // namespace
