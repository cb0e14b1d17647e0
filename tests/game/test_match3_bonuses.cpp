// Killing chips and the bonuses on a headless board: coins, covers, golden
// and silver cells, bombs counting toward the splash, collector vegetables,
// the splash's bees, bomb blasts and their wave, the train-box hint, the
// tutorial's checks and the developer's keys.
#include "Match3Harness.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "match3/Match3Tutorial.h"

#include "app/Input.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/GuiBindings.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Six by six plain cells, new chips enter through the top row.
const char* const kPlainLevel = "<Level id='plain' time='60'>"
                                "<Line>AAAAAA</Line><Line>aaaaaa</Line><Line>aaaaaa</Line>"
                                "<Line>aaaaaa</Line><Line>aaaaaa</Line><Line>aaaaaa</Line>"
                                "</Level>";
// The same with a bottom row of golden (0), silver (1), golden under a box
// (2), boxed (3), aced (4) and golden under an ace (5).
const char* const kCoveredLevel = "<Level id='covered' time='60'>"
                                  "<Line>AAAAAA</Line><Line>aaaaaa</Line><Line>aaaaaa</Line>"
                                  "<Line>aaaaaa</Line><Line>aaaaaa</Line><Line>gsytfh</Line>"
                                  "</Level>";

// Two colours in a chequer: no line anywhere. Colour 1 lies where column +
// row is odd.
const std::vector<std::string> kChequer{"121212", "212121", "121212", "212121", "121212", "212121"};

// Builds the effect settings as text. The bees' random part goes into both BeesEffect and
// BeesEffectHide, so one argument changes the two together, and extra is set in as further entries
// just before Bonuses closes. The name, the offset (2, 3) and the time 0.1 of HideSpark are looked
// up or run down by tests below, so change them together.
std::string BonusFile(const std::string& beesTimeR = "0.5", const std::string& extra = "")
{
    return "<BonusesSettings><Bonuses>"
           "<HidePieceEffect><EffectsUp><effect name='HideSpark' time='0.1' x='2' y='3'/></EffectsUp>"
           "</HidePieceEffect>"
           "<HidePieceEffectForBomb/><BreakBoxEffect/><BreakAceEffect/><GoldenPiece timeScale='2'/>"
           "<BeesEffect effectTime='1' effectTimeR='" +
           beesTimeR + "'/><BeesEffectHide effectTime='1' effectTimeR='" + beesTimeR +
           "'/>"
           "<Spade/><Bomb/><Dinamit/><BoomEffect/>" +
           extra + "</Bonuses></BonusesSettings>";
}

// Picks the running effects of one class by dynamic_cast, so classes derived from E are found too.
// The order of the field's list is kept. The pointers are borrowed from that list and must not be
// used once the field has cleared or removed the effects.
template <class E> std::vector<E*> EffectsOf(const Match3Field& field)
{
    std::vector<E*> found;
    for (BaseMatch3Effect* effect : field.effects.Effects())
        if (auto* e = dynamic_cast<E*>(effect))
            found.push_back(e);
    return found;
}

// What the tests stand on before a game exists: settings, folder, log, tutorial and a Lua state
// with stub functions. The members are made before the constructor's body runs, so the folder and
// the captures are in place when the settings file is written.
struct Bonuses : ::testing::Test {
    m3test::FreshSettings fresh;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    m3test::RecordingTutorial tutorial;
    lua_State* L = nullptr;

    Bonuses()
    {
        // The default settings. A test that needs others writes the file again before it calls
        // Open, as the settings-fault test does.
        filestest::WriteFile("Binuses_GUI.xml", BonusFile());
        L = Core::OpenLuaState();
        Core::RegisterMessageScriptClasses(L);
        // Each stub adds one tagged text to the same table, so a test sees which functions were
        // called and also in what order they came, across all four of them.
        RunLuaString("calls = {}\n"
                     "function CustomersMatch3Logic(m) calls[#calls + 1] = 'logic ' .. m:getPublisher() end\n"
                     "function Match3TrainBox(name) calls[#calls + 1] = 'train ' .. name end\n"
                     "function PlayNextMatch3Track(key) calls[#calls + 1] = 'track ' .. key end\n"
                     "function ReloadSoundGroup(name) calls[#calls + 1] = 'sounds ' .. name end\n");
        gameInfo.setHintsEnabled(true);
    }
    ~Bonuses() override
    {
        // A derived fixture's members are gone by now, so a game it owned has ended while the Lua
        // state was still open. The developer mode and the pointer state live outside the fixture
        // and would leak into the next test if they were left set.
        Core::CloseLuaState();
        gameInfoInstance->setGlobalBool("DevMode", false);
        Core::InputState::Clear();
    }

    // The script calls so far, in order, one text.
    std::string Calls()
    {
        // The joined text travels through the Lua global "result". An empty table gives an empty
        // text, which is how tests check that no script was called.
        RunLuaString("result = table.concat(calls, '; ')");
        lua_getglobal(L, "result");
        const char* text = lua_tostring(L, -1);
        // Copied before the pop: Lua may free the string once it has left the stack.
        std::string value = text ? text : "";
        lua_pop(L, 1);
        return value;
    }
};

// A game on a level, in play, with the chequer laid.
struct Kills : Bonuses {
    std::unique_ptr<m3test::HeadlessGame> game;
    // Borrowed from game and valid only as long as that game lives. Open sets it anew each time.
    Match3Field* field = nullptr;

    // Starts a game on the level and then wipes what the start left behind: effects, recorded
    // messages, asked windows, shown hints and script calls. The counts in a test therefore begin
    // at zero. Cell kinds are those of the level, while the chips are laid over by the chequer, so
    // the seed does not decide the colours a test sees.
    void Open(const char* level, unsigned seed = 3)
    {
        // The old game goes first: its end deletes every layer, the new
        // game's too if that were made before.
        game.reset();
        game.reset(new m3test::HeadlessGame(level, seed));
        ASSERT_TRUE(game->Start());
        field = game->field.get();
        game->Lay(kChequer);
        field->effects.Clear();
        game->screen->received.clear();
        game->statistic->received.clear();
        tutorial.windowsAsked.clear();
        gameInfo.setHintsEnabled(true);
        gameInfo.ClearShowedHints();
        RunLuaString("calls = {}");
    }
    ~Kills() override { game.reset(); }

    Chip* ChipAt(int column, int row) { return field->GetCell(column, row)->chip; }
    // Developer keys act on the cell under the pointer, so the pointer is put on the hover cell
    // first; a test sets hover before pressing. The key travels as its decimal code in text: 't'
    // is sent as "116".
    void Press(int key)
    {
        Core::InputState::mousePos = game->At(hover.x, hover.y);
        field->AcceptMessage(Message("KeyPress", std::to_string(key)));
    }
    IPoint hover;
};

// ---- killing one chip ----------------------------------------------------------------------------

TEST_F(Kills, AClickedCoinSparesItsCellAndAForcedOneHitsIt)
{
    Open(kCoveredLevel);
    // Counted are the golden cell, the silver one, the golden one under the box and the golden one
    // under the ace. The boxed and the aced cell with nothing golden below are not in the count.
    ASSERT_EQ(field->cellsToClear, 4);
    // Lay lists the rows from the top down, so the last text is row 0 and its first letter is cell
    // (0, 0), the golden one.
    game->Lay({"......", "......", "......", "......", "......", "$....."});
    EXPECT_TRUE(game->Click(0, 0));
    EXPECT_EQ(ChipAt(0, 0)->state, Chip::StateDying);
    EXPECT_EQ(field->GetCell(0, 0)->GetKind(), 1);
    EXPECT_EQ(field->cellsToClear, 4);
    EXPECT_EQ(game->statistic->Count("stat:coin"), 1);

    // The second argument forces the hit through to the cell although the chip is already dying:
    // the kind goes from 1 to 0 and the count from 4 to 3.
    field->KillChip(IPoint(0, 0), true, 0.0f);
    EXPECT_EQ(field->GetCell(0, 0)->GetKind(), 0);
    EXPECT_EQ(field->cellsToClear, 3);
    EXPECT_EQ(game->statistic->Count("stat:cell1"), 1);
    // A dying chip is not reported a second time.
    EXPECT_EQ(game->statistic->Count("stat:chip die"), 1);
}

// Hits four covered cells once each. The cover goes and what lies below it stays: a golden cell
// under a box or an ace is left as kind 1, a plain one as kind 0. Since no golden layer is lost,
// the count stays at 4 through all the cases.
TEST_F(Kills, ACoveredChipSurvivesAndOnlyItsCoverTakesTheHit)
{
    Open(kCoveredLevel);
    struct Case {
        int column;
        int kindAfter;
        const char* stat;
        const char* sample;
        int toClear;
    } cases[] = {
        {3, 0, "stat:box", "box_explosion", 4},
        {2, 1, "stat:box", "box_explosion", 4},
        {4, 0, "stat:ace", "ice_explosion", 4},
        {5, 1, "stat:ace", "ice_explosion", 4},
    };
    for (const Case& c : cases) {
        Chip* chip = ChipAt(c.column, 0);
        ASSERT_NE(chip, field->emptyChip);
        // Set to false by hand so that a true value afterwards can come only from this hit. The
        // cover no longer holds the chip, so the board has to look for matches again.
        field->recheckMatches = false;
        game->statistic->received.clear();
        field->effects.Clear();
        field->KillChip(IPoint(c.column, 0), false, 0.0f);
        EXPECT_EQ(chip->state, Chip::StateIdle) << c.column;
        EXPECT_TRUE(field->recheckMatches) << c.column;
        EXPECT_EQ(field->GetCell(c.column, 0)->GetKind(), c.kindAfter) << c.column;
        EXPECT_EQ(game->statistic->Names(), std::vector<std::string>{c.stat}) << c.column;
        // The list of sounds is not cleared between the cases, so only the latest one is compared.
        EXPECT_EQ(game->sounds.played.back(), c.sample) << c.column;
        ASSERT_EQ(field->effects.Size(), 1u) << c.column;
        EXPECT_EQ(field->effects.Effects()[0]->GetLayer(), 2);
        EXPECT_EQ(field->cellsToClear, c.toClear) << c.column;
    }
    // A box hit asks the tutorial to show an ace while there is one.
    EXPECT_EQ(tutorial.windowsAsked.size(), 2u);
}

TEST_F(Kills, GoldenAndSilverCellsClearWithTheirPiecesAndSilverTakesTwoHits)
{
    Open(kCoveredLevel);
    const IPoint origin = field->drawOrigin;
    // The chip's own delay is the one given to KillChip plus 0.2, here 0.5 + 0.2 = 0.7.
    field->KillChip(IPoint(0, 0), false, 0.5f);
    EXPECT_FLOAT_EQ(ChipAt(0, 0)->delay, 0.7f);
    ASSERT_EQ(game->screen->Count("KillGoldenCell"), 1);
    Message golden = game->screen->received.back();
    EXPECT_EQ(golden.getVariables().getPoint("pos"), origin);
    // The golden cell shows no hide effect, only the golden piece's.
    EXPECT_TRUE(EffectsOf<HidePieceEffect>(*field).empty());
    ASSERT_EQ(EffectsOf<HideRectangle>(*field).size(), 1u);
    EXPECT_EQ(EffectsOf<HideRectangle>(*field)[0]->GetLayer(), 1);
    // The corner of the cell, half a cell of 45 away from its middle at (0, 0): -22.5 with the
    // fraction dropped is -22.
    EXPECT_EQ(EffectsOf<HideRectangle>(*field)[0]->position, IPoint(-22, -22));
    EXPECT_EQ(field->cellsToClear, 3);

    // Silver is kind 2. The first hit makes it golden and leaves the count at 3, as the cell still
    // has to be cleared; the second takes it to 0 and the count to 2.
    field->KillChip(IPoint(1, 0), false, 0.0f);
    EXPECT_EQ(field->GetCell(1, 0)->GetKind(), 1);
    EXPECT_EQ(field->cellsToClear, 3);
    field->KillChip(IPoint(1, 0), false, 0.0f);
    EXPECT_EQ(field->GetCell(1, 0)->GetKind(), 0);
    EXPECT_EQ(field->cellsToClear, 2);
    EXPECT_EQ(game->statistic->Count("stat:cell2"), 1);
    // One from the golden cell at the start and one from the second hit on the silver cell, which
    // was golden by then.
    EXPECT_EQ(game->statistic->Count("stat:cell1"), 2);

    // A plain cell: the chip vanishes with the hide effect of its entry,
    // which keeps its own copy of the timed effects.
    field->effects.Clear();
    field->KillChip(IPoint(3, 3), false, 0.0f);
    const std::vector<HidePieceEffect*> hidden = EffectsOf<HidePieceEffect>(*field);
    ASSERT_EQ(hidden.size(), 1u);
    // Column and row 3 lie at 3 * 45 = 135. Half a cell less is 112.5, and without the fraction
    // 112.
    EXPECT_EQ(hidden[0]->position, IPoint(112, 112));
    ASSERT_EQ(hidden[0]->effectsUp.size(), 1u);
    EXPECT_EQ(hidden[0]->effectsUp[0].name, "HideSpark");
    EXPECT_EQ(hidden[0]->effectsUp[0].offset, IPoint(2, 3));
}

TEST_F(Kills, ABombAtRestCountsTowardTheSplashAndAMovingOneNeitherCountsNorExplodes)
{
    Open(kPlainLevel);
    // With empty patterns a bomb strikes no neighbours. Otherwise the blasts would kill other
    // chips and disturb the counts of dead chips and explosions below.
    for (ExplosionPattern& pattern : field->explosionPatterns)
        pattern.clear();
    ASSERT_EQ(field->bombsBeforeLightning, 4);

    ChipAt(2, 3)->setColor(Chip::TypeBomb1);
    // The motion class decides here, not the bomb's type: with class 0 the bomb dies like a plain
    // chip. It is reported as "chip die" but not as "bomb1", and neither explosion counter moves.
    ChipAt(2, 3)->ChangeState(3);  // reborn: not moving
    ASSERT_EQ(ChipAt(2, 3)->GetMotionClass(), 0);
    field->KillChip(IPoint(2, 3), false, 0.0f);
    EXPECT_EQ(field->bombExplosions, 0);
    EXPECT_EQ(field->explosionCount, 0);
    EXPECT_EQ(game->statistic->Count("stat:bomb1"), 0);
    EXPECT_EQ(game->statistic->Count("stat:chip die"), 1);

    std::vector<int> requests;
    // Eight bombs in cells not used yet: columns 0 to 5 of row 1, then columns 0 and 1 of row 2.
    // For i = 7 the cell is (7 % 6, 1 + 7 / 6) = (1, 2).
    for (int i = 0; i < 8; ++i) {
        const IPoint at(i % 6, 1 + i / 6);
        ChipAt(at.x, at.y)->setColor(Chip::TypeBomb2);
        field->KillChip(at, false, 0.0f);
        if (field->splashRequested)
            requests.push_back(i + 1);
        // Cleared after each bomb so that the list holds the numbers of the bombs that made a new
        // request. With four bombs to a splash these are the fourth and the eighth, while
        // explosionCount runs on to 8.
        field->splashRequested = false;
    }
    EXPECT_EQ(requests, (std::vector<int>{4, 8}));
    EXPECT_EQ(field->explosionCount, 8);
    EXPECT_EQ(game->screen->Count("VeryGood"), 8);
    EXPECT_EQ(game->sounds.Count("bomb_explosion"), 8);
    EXPECT_EQ(Calls(), "logic Start_Bomb; logic Start_Bomb; logic Start_Bomb; logic Start_Bomb; "
                       "logic Start_Bomb; logic Start_Bomb; logic Start_Bomb; logic Start_Bomb");
}

// Runs the same kill with both answers. "No" gives the hide effect and no collector count, "Yes"
// gives the count and no hide effect. The screen gets the vegetable's message either way.
TEST_F(Kills, OnACollectorLevelAVegetableNobodyWantsVanishesButIsStillSent)
{
    Open(kPlainLevel);
    // Zero switches the field to the collector rules, without a level of that kind having to be
    // loaded.
    field->normalMode = 0;
    for (const char* answer : {"No", "Yes"}) {
        field->effects.Clear();
        game->screen->received.clear();
        game->statistic->received.clear();
        game->screen->answers["IsSomeBodyWantsThisVegetable"] = Message(answer);
        field->KillChip(IPoint(2, 2), false, 0.0f);
        const bool unwanted = std::string(answer) == "No";
        EXPECT_EQ(EffectsOf<HidePieceEffect>(*field).size(), unwanted ? 1u : 0u) << answer;
        EXPECT_EQ(game->statistic->Count("collector chip die"), unwanted ? 0 : 1) << answer;
        ASSERT_EQ(game->screen->Names(), std::vector<std::string>{"MatchCollectorVegetable"}) << answer;
        // The middle of cell (2, 2): 2 * 45 = 90 on each axis, counted from the board's origin.
        EXPECT_EQ(game->screen->received[0].getVariables().getPoint("pos"), field->drawOrigin + IPoint(90, 90));
        // Makes the board ready for the second answer. The colour is laid again and the state put
        // back to idle by hand, because the chip was just killed and a dying chip is not reported
        // again.
        game->Lay(kChequer);
        ChipAt(2, 2)->state = Chip::StateIdle;
    }
    EXPECT_EQ(game->screen->queries.back().getPublisher(), "IsSomeBodyWantsThisVegetable");
}

// ---- bees --------------------------------------------------------------------------------------

TEST_F(Kills, TheSplashIsTheFirstBeeTargetAndFarOrAlternateBeesStartBesideTheirTarget)
{
    Open(kPlainLevel);
    ChipAt(0, 0)->setColor(Chip::TypeSplash);
    field->StartBees(IPoint(0, 0), 1);

    const std::vector<BaseMatch3Effect*>& list = field->effects.Effects();
    // One hide effect for the splash itself and one bee for each of the 18 cells of colour 1, half
    // of the 36.
    ASSERT_EQ(list.size(), 19u);
    auto* hide = dynamic_cast<BeesEffectHide*>(list[0]);
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->position, IPoint(0, 0));
    // effectTime plus effectTimeR from the settings: 1 + 0.5.
    EXPECT_FLOAT_EQ(hide->duration, 1.5f);
    EXPECT_EQ(ChipAt(0, 0)->state, Chip::StateDying);
    EXPECT_FLOAT_EQ(ChipAt(0, 0)->delay, 2.3f);

    // Colour 1 lies where column + row is odd; targets go column by column.
    int index = 0;
    // Walks the cells in the order in which the field picks its targets. The index counts bees and
    // not cells, so cells of the other colour are passed over without raising it.
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 6; ++row) {
            if ((column + row) % 2 == 0)
                continue;
            // Entry 0 of the list is the splash's hide effect, so bee number index stands one
            // place further on.
            auto* bee = dynamic_cast<BeesEffect*>(list[static_cast<std::size_t>(index + 1)]);
            ASSERT_NE(bee, nullptr);
            EXPECT_EQ(bee->target, IPoint(column * 45, row * 45));
            EXPECT_EQ(bee->source, IPoint(0, 0));
            EXPECT_EQ(bee->halfBoard, IPoint(135, 135));
            // Bees with an odd index lose their place by the splash whatever their distance. The
            // first, third and fifth can keep it.
            const bool alternate = index % 2 == 1;
            // The distance is the sum of both axes. With column + row = 7 it is 315 and still
            // near; with 9 it is 405 and far. That leaves (4, 5) and (5, 4). The bee for (5, 4)
            // has index 17 and is alternate anyway, so (4, 5) with index 14 is the one case that
            // tests the distance by itself.
            const bool far = 45 * (column + row) > 320;
            EXPECT_EQ(bee->near, !alternate && !far) << column << "," << row;
            // A bee that loses its place by the splash starts a whole spread later.
            if (bee->near)
                EXPECT_LT(bee->delay, 0.5f) << column << "," << row;
            else
                EXPECT_GE(bee->delay, 0.5f) << column << "," << row;
            EXPECT_FLOAT_EQ(bee->duration, 1.0f);
            EXPECT_FLOAT_EQ(ChipAt(column, row)->delay, 2.3f);
            ++index;
        }
    // The 18 targets and the splash.
    EXPECT_EQ(game->statistic->Count("stat:chip die"), 19);
    EXPECT_EQ(game->sounds.Count("splash_explosion"), 1);
    EXPECT_EQ(Calls(), "logic Start_Bee");
    EXPECT_TRUE(gameInfo.HintWasShowed("TutorialMatch3Hive"));
}

// Sends bees at a row in which each cell has a different cover, then sends one by hand at the cell
// the splash passed over. Shows which covers stop a bee, which take a hit and which keep the chip
// out of sight.
TEST_F(Kills, BeesOnGoldenAndCoveredCells)
{
    Open(kCoveredLevel);
    // Colour 1 on every special cell of the bottom row; the splash above.
    game->Lay({"......", "......", "......", "......", "..L...", "111111"});
    // The splash stands in row 1, above the special cells, so that each cell of row 0 keeps a chip
    // of the wanted colour.
    field->StartBees(IPoint(2, 1), 1);
    // The plain golden cell gets no bee: the screen hears of it, the chip
    // leaves a little sooner and the cell is cleared.
    ASSERT_EQ(game->screen->Count("BeeKillGoldenCell"), 1);
    EXPECT_EQ(game->screen->received[0].getVariables().getPoint("pos"), field->drawOrigin);
    // The golden cell is served by the message to the screen, so no bee may fly to (0, 0) as well.
    for (BeesEffect* bee : EffectsOf<BeesEffect>(*field))
        EXPECT_NE(bee->target, IPoint(0, 0));
    EXPECT_FLOAT_EQ(ChipAt(0, 0)->delay, 2.25f);
    EXPECT_EQ(field->GetCell(0, 0)->GetKind(), 0);
    // Silver and the golden cell under an ace take one hit each; a box
    // hides its chip from the bees.
    EXPECT_EQ(field->GetCell(1, 0)->GetKind(), 1);
    // Kind 20 is golden under a box, unchanged since the level was loaded.
    EXPECT_EQ(field->GetCell(2, 0)->GetKind(), 20);
    EXPECT_EQ(field->GetCell(4, 0)->GetKind(), 0);
    EXPECT_EQ(field->GetCell(5, 0)->GetKind(), 1);
    EXPECT_EQ(ChipAt(5, 0)->state, Chip::StateIdle);
    EXPECT_EQ(game->statistic->Count("stat:ace"), 2);
    EXPECT_EQ(game->sounds.Count("ice_explosion"), 2);
    // Only the plain golden cell was cleared, 4 - 1. Silver is now golden, and the golden cells
    // under the box and the ace are still there.
    EXPECT_EQ(field->cellsToClear, 3);

    // A bee that reaches the golden cell under a box finds it covered.
    game->statistic->received.clear();
    // Straight to the cell that StartBees left out. The box takes the hit and the chip stays idle.
    // Kind 20 becomes 1, which still needs clearing, so the count stays at 3.
    field->KillChipsByBees(IPoint(2, 0), IPoint(2, 1), false);
    EXPECT_EQ(ChipAt(2, 0)->state, Chip::StateIdle);
    EXPECT_EQ(game->statistic->Names(), std::vector<std::string>{"stat:cell20"});
    EXPECT_EQ(field->GetCell(2, 0)->GetKind(), 1);
    EXPECT_EQ(field->cellsToClear, 3);
}

TEST_F(Kills, ASplashSwappedWithAChipOfNoColourSendsItsBeesToItselfOnly)
{
    Open(kCoveredLevel);
    game->Lay({"......", "......", "......", "......", "..L$..", "......"});
    // A golden cell whose chip is gone has colour 0 too.
    field->GetCell(0, 0)->chip->ChangeState(2);
    // Colour 0 means no colour here. Taken as a colour to look for, it would match the coin at (3,
    // 1) and the chip that is gone at (0, 0), and both cells would be hit.
    field->StartBees(IPoint(2, 1), 0);
    // Just the splash's own hide effect, no bee.
    EXPECT_EQ(field->effects.Size(), 1u);
    EXPECT_EQ(game->statistic->Count("stat:chip die"), 1);
    EXPECT_EQ(ChipAt(3, 1)->state, Chip::StateIdle);
    EXPECT_EQ(field->GetCell(0, 0)->GetKind(), 1);
    EXPECT_EQ(field->GetCell(3, 0)->GetKind(), 10);
    EXPECT_EQ(field->cellsToClear, 4);
}

// ---- bombs ----------------------------------------------------------------------------------------

TEST_F(Kills, APetardBlastsItsEightNeighboursInPatternOrderWithTheirDelays)
{
    Open(kPlainLevel);
    // The fourth text from the top is row 2, so the petard stands at (2, 2) with all eight
    // neighbours on the board.
    game->Lay({"......", "......", "......", "..B...", "......", "......"});
    field->KillChip(IPoint(2, 2), false, 0.0f);

    // Offsets in the order in which the pattern is walked: columns from left to right, rows from
    // the bottom up in each, the middle left out. The sparks and the pending kills must both
    // follow it, as they are compared by index.
    const IPoint order[] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    ASSERT_EQ(field->delayedEffects.size(), 8u);
    ASSERT_EQ(field->pendingKills.size(), 8u);
    // The wave's delay grows with the distance in cells, from 0.03 at distance 0 to 0.33 at 1.5. A
    // side neighbour at distance 1 gets 0.03 + 0.667 * 0.3 = 0.23, a diagonal one at 1.414 about
    // 0.313.
    const float side = 0.03f + (1.0f / 1.5f) * (0.33f - 0.03f);
    const float diagonal = 0.03f + (std::sqrt(2.0f) / 1.5f) * (0.33f - 0.03f);
    for (std::size_t i = 0; i < 8; ++i) {
        const IPoint at = IPoint(2, 2) + order[i];
        const bool isSide = order[i].x == 0 || order[i].y == 0;
        const Match3Field::DelayedEffect& spark = field->delayedEffects[i];
        EXPECT_EQ(spark.name, "ChipBomb");
        EXPECT_FLOAT_EQ(spark.delay, isSide ? 0.0f : 0.1f) << i;
        EXPECT_EQ(IPoint(static_cast<int>(spark.x), static_cast<int>(spark.y)),
                  field->drawOrigin + IPoint(at.x * 45, at.y * 45));
        EXPECT_EQ(field->pendingKills[i].cell, at);
        EXPECT_NEAR(field->pendingKills[i].delay, isSide ? side : diagonal, 1e-5f) << i;
        // The chips leave later than their sparks appear: about 0.433 for the sides and 0.533 for
        // the diagonals, so the same 0.1 lies between the two groups as between their sparks.
        EXPECT_NEAR(ChipAt(at.x, at.y)->delay, (isSide ? 0.1 : 0.2) + 1.0 / 3.0, 1e-5) << i;
    }
    // The bomb's own and its eight neighbours'.
    EXPECT_EQ(EffectsOf<HidePieceEffect>(*field).size(), 9u);
    ASSERT_EQ(EffectsOf<SpadeEffect>(*field).size(), 1u);
    // Cell (2, 2) lies at 90; half a cell less is 67.5, cut to 67.
    EXPECT_EQ(EffectsOf<SpadeEffect>(*field)[0]->position, IPoint(67, 67));
    EXPECT_EQ(game->screen->Count("VeryGood"), 1);
    EXPECT_EQ(game->sounds.Count("petard_explosion"), 1);
    EXPECT_EQ(game->statistic->Count("stat:bomb1"), 1);
    EXPECT_EQ(game->statistic->Count("stat:chip die"), 9);
    EXPECT_TRUE(gameInfo.HintWasShowed("TutorialMatch3Petarda"));
}

// Two petards next to each other, of which only the left one is killed. The right one has to go
// off later, by the wave, and the boom shown for it must carry the number 2.
TEST_F(Kills, TwoBombsSideBySideChainIntoAStreakOfTwo)
{
    Open(kPlainLevel);
    game->Lay({"......", "......", "......", "..BB..", "......", "......"});
    field->KillChip(IPoint(2, 2), false, 0.0f);
    // The blast passes over the second bomb; the wave takes it.
    EXPECT_EQ(ChipAt(3, 2)->state, Chip::StateIdle);
    BoomEffect* boom = nullptr;
    // The wave needs some steps to arrive, and the exact number is left open. The loop ends with
    // the first boom; 200 steps are the limit, after which the null check reports that none came.
    for (int i = 0; i < 200 && !boom; ++i) {
        game->Step();
        const std::vector<BoomEffect*> booms = EffectsOf<BoomEffect>(*field);
        if (!booms.empty())
            boom = booms[0];
    }
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->count, 2);
    // The middle of the second bomb at (3, 2): 3 * 45 and 2 * 45.
    EXPECT_EQ(boom->position, IPoint(135, 90));
    EXPECT_EQ(game->sounds.Count("petard_explosion"), 2);
}

// Blasts one vegetable with a place answered by the screen and one without. The place is asked for
// first, and the question of who wants the vegetable follows only if no place came back.
TEST_F(Kills, TheCustomersPlaceForABlastedVegetableDecidesItsFlight)
{
    Open(kPlainLevel);
    field->normalMode = 0;
    Message place("customer pos");
    place.getVariables().setBool("return", false);
    place.getVariables().setPoint("lastPos", IPoint(10, 20));
    place.getVariables().setInt("placeId", 2);
    game->screen->answers["get customer pos"] = place;
    field->KillChipsByBomb(IPoint(1, 1), 0.1f);
    ASSERT_FALSE(game->screen->queries.empty());
    Message asked = game->screen->queries[0];
    EXPECT_EQ(asked.getPublisher(), "get customer pos");
    // The corner of cell (1, 1) and not its middle: 45 - 22 = 23.
    EXPECT_EQ(asked.getVariables().getPoint("startPos"), field->drawOrigin + IPoint(23, 23));
    EXPECT_EQ(asked.getVariables().getInt("color"), ChipAt(1, 1)->type);
    EXPECT_TRUE(asked.getVariables().getBool("collector"));
    // With a place the vegetable question is not asked.
    EXPECT_EQ(game->screen->queries.size(), 1u);
    EXPECT_EQ(game->screen->Names(), std::vector<std::string>{"MatchCollectorVegetable"});

    // Without an answer the blast asks who wants it.
    game->screen->answers.clear();
    game->screen->queries.clear();
    field->KillChipsByBomb(IPoint(3, 3), 0.1f);
    ASSERT_EQ(game->screen->queries.size(), 2u);
    EXPECT_EQ(game->screen->queries[1].getPublisher(), "IsSomeBodyWantsThisVegetable");
    // The statistic is not cleared between the two blasts, so this one count covers both.
    EXPECT_EQ(game->statistic->Count("collector chip die"), 1);
}

// ---- the train-box hint -------------------------------------------------------------------------

TEST_F(Kills, TheTrainBoxHintWaitsForGoldAndTimeAndIsIdleWhileTheReportCounts)
{
    Open(kCoveredLevel);  // three golden cells
    struct Case {
        float vegetableTimer, totalTime, idleTime;
        bool shown;
        const char* calls;
        float timerAfter;
        int golden;
    } cases[] = {
        {-2.0f, 200.0f, 0.0f, false, "", -2.0f, -1},
        {10000.0f, 151.0f, 0.0f, false, "train FirstMatch34", 10000.0f, 3},
        {10000.0f, 10.0f, 21.0f, false, "train FirstMatch34", 10000.0f, 3},
        {10000.0f, 10.0f, 5.0f, false, "", -4.0f, 3},
        {10000.0f, 151.0f, 0.0f, true, "", -4.0f, 3},
    };
    for (const Case& c : cases) {
        RunLuaString("calls = {}");
        gameInfo.ClearShowedHints();
        if (c.shown)
            gameInfo.ShowHint("FirstMatch34");
        field->vegetableTimer = c.vegetableTimer;
        field->totalTime = c.totalTime;
        field->idleTime = c.idleTime;
        // A mark no real count can equal. It stays in the first case, where the timer of -2 ends
        // the check before the golden cells are counted; in the others it becomes 3.
        field->goldenAtSchedule = -1;
        field->CheckTrainBox();
        EXPECT_EQ(Calls(), c.calls) << c.totalTime << " " << c.idleTime;
        EXPECT_FLOAT_EQ(field->vegetableTimer, c.timerAfter);
        EXPECT_EQ(field->goldenAtSchedule, c.golden);
        if (std::string(c.calls).empty())
            EXPECT_FLOAT_EQ(field->idleTime, c.idleTime);
        else
            EXPECT_FLOAT_EQ(field->idleTime, -1.0f);
    }
}

// ---- settings faults ----------------------------------------------------------------------------

TEST_F(Kills, AMissingEntryOrTimeIsLoggedOnceAndItsEffectLeftOut)
{
    // Leaves out the hide entries altogether and gives BeesEffect no random time, which makes two
    // kinds of fault: a missing entry and a missing attribute. Written before Open so that the new
    // game works with it.
    filestest::WriteFile("Binuses_GUI.xml",
                         "<BonusesSettings><Bonuses><BeesEffect effectTime='1'/></Bonuses></BonusesSettings>");
    Open(kPlainLevel);
    field->KillChip(IPoint(1, 1), false, 0.0f);
    // The second kill meets the same missing entry again, so a count of 1 in the log shows that
    // the repeat is silent.
    field->KillChip(IPoint(2, 2), false, 0.0f);
    EXPECT_EQ(field->effects.Size(), 0u);
    EXPECT_EQ(ChipAt(2, 2)->state, Chip::StateDying);
    ChipAt(0, 0)->setColor(Chip::TypeSplash);
    field->StartBees(IPoint(0, 0), 1);
    // One more bee by hand, again with the missing attribute, to show that this fault is not
    // logged anew either.
    field->KillChipsByBees(IPoint(4, 4), IPoint(0, 0), false);
    const std::string text = log.Text();
    auto count = [&](const std::string& what) {
        int n = 0;
        // The search goes on one character after each find, so every occurrence is counted.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("no entry \"HidePieceEffect\""), 1);
    EXPECT_EQ(count("no entry \"BeesEffectHide\""), 1);
    EXPECT_EQ(count("\"BeesEffect\" has no attribute \"effectTimeR\""), 1);
    // The bees' times read 0 and their effects still come.
    const std::vector<BeesEffect*> bees = EffectsOf<BeesEffect>(*field);
    ASSERT_FALSE(bees.empty());
    EXPECT_FLOAT_EQ(bees[0]->delay, 0.0f);
}

// ---- messages and the tutorial ----------------------------------------------------------------

// The highlight expected for a cell: "box" stands for the box and its number.
std::string Highlight(const char* kind, const Cell* cell)
{
    return std::string(kind) == "box" ? "box" + cell->GetBoxNumber() : kind;
}

// Sets a few cells on a plain board, asks for a check by message and looks at which cell was
// chosen. The highlight and the first corner of the hint must both lie on that cell, so a change
// in the order of the scan shows up in either.
TEST_F(Kills, TutorialChecksFindTheCellNearestTheMiddleOfAnEdge)
{
    struct Case {
        const char* name;
        std::string cells;  // column, row and letter of each cell set
        const char* message;
        const char* step;
        IPoint target;
        const char* kind;
        bool glows;
    } cases[] = {
        // Equal distances: the first in the scan.
        {"tie", "11t 15t", "CheckBox", "TutorialMatch3Box", {1, 1}, "box", false},
        // (2, 3) lies within 2.1 of the left edge's middle: the nearer
        // (5, 3) in its row is not looked at, but a later row is.
        {"row skip", "23t 53t", "CheckBox", "TutorialMatch3Box", {2, 3}, "box", false},
        {"later row", "23t 53t 04t", "CheckBox", "TutorialMatch3Box", {0, 4}, "box", false},
        {"gold under box", "03y 31g", "CheckGolden", "TutorialMatch3Gold", {3, 1}, "gold", true},
        {"gold under ace", "20h 03y", "CheckGolden", "TutorialMatch3Gold", {2, 0}, "gold", true},
        {"ace", "03i 51f", "CheckAce", "TutorialMatch3Ace", {5, 1}, "ace", false},
    };
    for (const Case& c : cases) {
        // A new board for each case, as the cells set by the case before would otherwise take part
        // in the search.
        Open(kPlainLevel);
        tutorial.openableSteps = {c.step};
        // Each entry takes four characters with its space. "23t" is column 2, row 3, letter t; the
        // last entry has no space after it, so the test is on i + 2 alone.
        for (std::size_t i = 0; i + 2 < c.cells.size(); i += 4)
            field->GetCell(c.cells[i] - '0', c.cells[i + 1] - '0')->SetKindFromLetter(c.cells[i + 2]);
        // Set so that the false expected below is the work of the check.
        field->hasMove = true;
        field->AcceptMessage(Message(c.message));
        EXPECT_EQ(tutorial.windowsAsked, std::vector<std::string>{c.step}) << c.name;
        ASSERT_EQ(field->tutorialCells.highlights.size(), 1u) << c.name;
        EXPECT_EQ(field->tutorialCells.highlights[0]->kind, Highlight(c.kind, field->GetCell(c.target))) << c.name;
        const IPoint board(c.target.x * 45, c.target.y * 45);
        EXPECT_EQ(field->tutorialCells.highlights[0]->position, board - IPoint(22, 22)) << c.name;
        ASSERT_EQ(field->hint.corners.size(), 4u) << c.name;
        EXPECT_EQ(field->hint.corners[0], board - IPoint(22, 22)) << c.name;
        // The glow belongs to the gold checks. Boxes and aces get a highlight and no glow.
        EXPECT_EQ(field->tutorialGlowCells.size(), c.glows ? 1u : 0u) << c.name;
        EXPECT_FALSE(field->hasMove) << c.name;
    }
}

TEST_F(Kills, BombAndHiveChecksNameTheirStepAndTheCoverUnderTheChip)
{
    Open(kCoveredLevel);
    tutorial.openableSteps = {"TutorialMatch3Petarda", "TutorialMatch3Bomb", "TutorialMatch3Hive"};
    // The chips stand on covers of different kinds: petard on silver, the two larger bombs on the
    // boxed cells, the splash on golden under an ace. The kind of the highlight follows the cell,
    // not the chip.
    game->Lay({"......", "......", "......", "......", "......", ".BCD.L"});
    struct Case {
        const char* message;
        const char* data;
        const char* step;
        const char* kind;
    } cases[] = {
        {"CheckBomb", "1", "TutorialMatch3Petarda", "gold"},   // silver hit once below
        {"CheckBomb", "2", "TutorialMatch3Bomb", "box"},
        {"CheckBomb", "3", "TutorialMatch3Bomb", "box"},
        {"CheckHive", "", "TutorialMatch3Hive", "ace"},
    };
    // One hit makes the silver cell golden, so the first case expects "gold".
    field->GetCell(1, 0)->AcceptMessage("die");
    for (const Case& c : cases) {
        tutorial.windowsAsked.clear();
        // Takes away the highlight of the case before, so that exactly one is left to look at.
        field->tutorialCells.RemoveFinished();
        field->AcceptMessage(Message(c.message, c.data));
        EXPECT_EQ(tutorial.windowsAsked, std::vector<std::string>{c.step}) << c.data;
        ASSERT_EQ(field->tutorialCells.highlights.size(), 1u) << c.data;
        // Turns the highlight's corner back into a column. For column 2 the corner is 90 - 22 =
        // 68, and (68 + 22) / 45 = 2.
        const IPoint at((field->tutorialCells.highlights[0]->position.x + 22) / 45, 0);
        EXPECT_EQ(field->tutorialCells.highlights[0]->kind, Highlight(c.kind, field->GetCell(at))) << c.data;
    }
    // One from each case. They add up, since RemoveFinished does not touch them;
    // ClearTutorialCells at the end does.
    EXPECT_EQ(field->tutorialGlowCells.size(), 4u);
    // No bomb of a level that is not one: nothing is asked.
    tutorial.windowsAsked.clear();
    field->AcceptMessage(Message("CheckBomb", "0"));
    EXPECT_TRUE(tutorial.windowsAsked.empty());

    // A step the tutorial does not open changes nothing.
    tutorial.openableSteps.clear();
    field->hasMove = true;
    field->AcceptMessage(Message("CheckHive"));
    EXPECT_TRUE(field->hasMove);
    EXPECT_EQ(field->tutorialGlowCells.size(), 4u);

    field->AcceptMessage(Message("ClearTutorialCells"));
    EXPECT_TRUE(field->tutorialGlowCells.empty());
}

// Goes through the messages the board handles itself and then those it passes on. A key press
// belongs to the second group as long as developer mode is off.
TEST_F(Kills, MessagesTheBoardDoesNotHandleGoOnToTheTutorial)
{
    Open(kPlainLevel);
    BlickButtonName = "StartGame";
    field->AcceptMessage(Message("ClearTutorialCells"));
    EXPECT_EQ(BlickButtonName, "");

    field->AcceptMessage(Message("OnChangeStateTutotial", "FirstMatch32"));
    EXPECT_EQ(field->tutorialStep, "FirstMatch32");
    field->AcceptMessage(Message("EyeButtonPressed"));
    EXPECT_EQ(field->state, 7);
    EXPECT_TRUE(field->hidden);
    field->AcceptMessage(Message("EyeButtonUnpressed"));
    EXPECT_EQ(field->state, 2);
    EXPECT_TRUE(gameInfo.HintWasShowed("TutorialMatch3Eye"));

    tutorial.received.clear();
    // 98 is the code of 'b', a developer key. Without developer mode it reaches the tutorial like
    // an unknown message and no script is called.
    field->AcceptMessage(Message("KeyPress", "98"));
    field->AcceptMessage(Message("Something"));
    ASSERT_EQ(tutorial.received.size(), 2u);
    EXPECT_EQ(tutorial.received[0].getPublisher(), "KeyPress");
    EXPECT_EQ(Calls(), "");

    gameInfoInstance->setGlobalBool("DevMode", true);
    tutorial.received.clear();
    // In developer mode the board keeps the key from the tutorial. The text goes to the track
    // function unchanged, before it is read as a number, so even one that is no number arrives
    // there.
    field->AcceptMessage(Message("KeyPress", "not a key"));
    EXPECT_TRUE(tutorial.received.empty());
    EXPECT_EQ(Calls(), "track not a key");
    RunLuaString("calls = {}");
    field->AcceptMessage(Message("KeyPress", std::to_string(',')));
    // The code of the comma is 44. The track function is called for this key as well, ahead of the
    // key's own action.
    EXPECT_EQ(Calls(), "track 44; sounds MusicMatch3");
}

TEST_F(Kills, TheFirstMoveTutorialPointsBetweenTheHintCells)
{
    Open(kPlainLevel);
    field->AcceptMessage(Message("OnFirstMatch32"));
    EXPECT_EQ(field->hintCells[0], IPoint(1, 6));
    EXPECT_TRUE(field->hasMove);

    // A known move on the board; the step opens, the hint comes due at once.
    field->hintCells[0] = IPoint(1, 1);
    field->hintCells[1] = IPoint(2, 1);
    tutorial.openableSteps = {"TutorialMatch3First"};
    field->AcceptMessage(Message("StartTutorialFirst"));
    EXPECT_EQ(tutorial.windowsAsked, std::vector<std::string>{"TutorialMatch3First"});
    // Halfway between columns 1 and 2: (45 + 90) / 2 = 67.5, cut to 67, and then 22 further. Both
    // cells are in row 1, so y is 45 plus the same 22.
    EXPECT_FLOAT_EQ(field->hint.segmentEnd.x, 67.0f + 22.0f);
    EXPECT_FLOAT_EQ(field->hint.segmentEnd.y, 45.0f + 22.0f);
    EXPECT_FLOAT_EQ(field->hintTimer, field->noMatchTime);

    // Without a move nothing is asked.
    tutorial.windowsAsked.clear();
    // No swap makes a line here. Rows of 1 and 3 alternate with rows of 2 and 4, so the chip
    // missing between two equal ones is never right above or below the gap, and no column has two
    // equal chips within three cells.
    game->Lay({"131313", "242424", "313131", "424242", "131313", "242424"});
    field->hasMove = false;
    field->AcceptMessage(Message("StartTutorialFirst"));
    EXPECT_TRUE(tutorial.windowsAsked.empty());
}

// ---- developer keys ---------------------------------------------------------------------------------

TEST_F(Kills, DeveloperKeysChangeTheCellUnderThePointer)
{
    Open(kCoveredLevel);
    gameInfoInstance->setGlobalBool("DevMode", true);
    struct Case {
        char key;
        IPoint cell;
        int kindAfter;
        int toClear;
    } cases[] = {
        {'t', {3, 0}, 0, 3},   // a box becomes plain
        {'t', {3, 0}, 1, 4},   // plain becomes golden
        {'t', {3, 0}, 2, 4},   // golden becomes silver
        {'u', {3, 0}, 30, 4},  // silver gets a box
        {'u', {4, 0}, 100, 4}, // an ace gets a box over it
        {'u', {2, 0}, 1, 4},   // a boxed cell takes a hit
        {'y', {2, 2}, 11, 4},
        {'y', {4, 0}, 11, 4},  // a box over an ace takes a hit
    };
    for (const Case& c : cases) {
        hover = c.cell;
        Press(c.key);
        EXPECT_EQ(field->GetCell(c.cell)->GetKind(), c.kindAfter) << c.key << " " << c.cell.x;
        EXPECT_EQ(field->cellsToClear, c.toClear) << c.key << " " << c.cell.x;
    }
    // Off the board nothing changes.
    Core::InputState::mousePos = IPoint(-500, -500);
    // Sent directly, because Press would move the pointer back onto the hover cell.
    field->AcceptMessage(Message("KeyPress", std::to_string('t')));
    EXPECT_EQ(field->cellsToClear, 4);
}

TEST_F(Kills, DeveloperKeysChangeTheChipUnderThePointer)
{
    Open(kPlainLevel);
    gameInfoInstance->setGlobalBool("DevMode", true);
    hover = IPoint(2, 2);
    // The chequer has colour 2 where column + row is even, so 'c' is expected to step it to 3.
    ASSERT_EQ(ChipAt(2, 2)->type, 2);
    Press('c');
    EXPECT_EQ(ChipAt(2, 2)->type, 3);
    Press('v');
    EXPECT_TRUE(ChipAt(2, 2)->IsCoin());
    Press('v');
    EXPECT_FALSE(ChipAt(2, 2)->IsCoin());
    Press('g');
    EXPECT_TRUE(field->splashRequested);

    // 'b' reads the effect settings again while an effect built from them
    // runs, then turns the chip into the next bomb.
    field->KillChip(IPoint(4, 4), false, 0.0f);
    ASSERT_EQ(EffectsOf<HidePieceEffect>(*field).size(), 1u);
    filestest::WriteFile("Binuses_GUI.xml", BonusFile("0.5", "<Extra/>"));
    ChipAt(2, 2)->state = Chip::StateIdle;
    // The bombs go round: 1, 2, 3 and back to 1. The state is put back to idle after each press,
    // so that each reborn state comes from the press just made.
    for (int type : {Chip::TypeBomb1, Chip::TypeBomb2, Chip::TypeBomb3, Chip::TypeBomb1}) {
        Press('b');
        EXPECT_EQ(ChipAt(2, 2)->type, type);
        EXPECT_EQ(ChipAt(2, 2)->state, Chip::StateReborn);
        ChipAt(2, 2)->state = Chip::StateIdle;
    }
    EXPECT_NE(field->FindBonusEntry("Extra"), nullptr);
    EXPECT_EQ(EffectsOf<HidePieceEffect>(*field)[0]->effectsUp[0].name, "HideSpark");
    // Runs the old effect on after its settings were replaced. It holds its own copy of the timed
    // effects, so the reload must not have pulled them away.
    field->effects.Update(0.1f);

    // Without the file, nothing more happens.
    std::remove("Binuses_GUI.xml");
    // When the file cannot be read the key stops there: the chip stays as it was, and the settings
    // read before, with their Extra entry, remain in use.
    Press('b');
    EXPECT_EQ(ChipAt(2, 2)->type, Chip::TypeBomb1);
    EXPECT_EQ(ChipAt(2, 2)->state, Chip::StateIdle);
    EXPECT_NE(field->FindBonusEntry("Extra"), nullptr);
}

// Checks the order of a script reload and then the two hint keys. The layer function must come
// after both files, since it is to work with what they define.
TEST_F(Kills, DeveloperKeysReloadScriptsAndHints)
{
    Open(kPlainLevel);
    gameInfoInstance->setGlobalBool("DevMode", true);
    // Each file only leaves its name in the table, so the list of calls shows that it was run, and
    // when.
    filestest::WriteFile("match3.lua", "calls[#calls + 1] = 'match3.lua'");
    filestest::WriteFile("gui.lua", "calls[#calls + 1] = 'gui.lua'");
    RunLuaString("function SetMatch3Layer() calls[#calls + 1] = 'layer' end");
    field->AcceptMessage(Message("KeyPress", "-115"));
    EXPECT_EQ(Calls(), "track -115; match3.lua; gui.lua; layer");

    // The opposite of what 'h' is to bring about: hints off and one marked as shown.
    gameInfo.setHintsEnabled(false);
    gameInfo.ShowHint("TutorialMatch3Box");
    Press('h');
    EXPECT_TRUE(gameInfo.isHintsEnabled());
    EXPECT_FALSE(gameInfo.HintWasShowed("TutorialMatch3Box"));

    tutorial.received.clear();
    Press('j');
    // The tutorial gets "Show" in place of the key press, not in addition to it.
    ASSERT_EQ(tutorial.received.size(), 1u);
    EXPECT_TRUE(tutorial.received[0].is("Show"));
}

} // namespace
