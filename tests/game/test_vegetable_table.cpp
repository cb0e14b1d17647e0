// The customers' table: piles built for the chip set, vegetables flying in
// (or on bees), overflowing, being picked, taken and handed over, the busy
// hold; the customers' piles; the money jar and its coins.
#include "customers/CustomerTable.h"
#include "base/GameInfo.h"
#include "match3/Match3FlyEffects.h"

#include "GameTestSupport.h"
#include "Match3TestSupport.h"
#include "VegetableTestSupport.h"

#include "core/Message.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>

namespace {

using vegtest::Kind;
using vegtest::TableFile;

// The simulated step used by both Run helpers and most single updates; tests that need finer
// timing step by 0.01 s instead.
const float kFrame = 1.0f / 60.0f;

// Restarts the search one character past each match, so overlapping matches count too: "aa" in
// "aaa" gives 2. The part must not be empty, because an empty string is found at every position.
int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Members are built in the order declared, before the constructor body, and destroyed after the
// destructor body. The scratch folder therefore exists for every file a test writes and while the
// settings are released at the end.
struct Table : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    vegtest::TableShelf shelf;
    m3test::RecordingSounds sounds;

    Table()
    {
        // A fixed seed makes the random draws repeat from run to run, so the range checks below
        // see the same values each time.
        SeedRandom(49);
        gameInfo.setActivePlayer("");
        gameInfo.setLocalString("curChipSet", "1,2");
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.SetBonusLevel(false);
        vegtest::WriteBees();
        // Drops settings that an earlier test may have held. One test below calls Hold and leaves
        // the release to the fixture, which is why this is done at both ends.
        VegetableSettings::Release();
    }
    ~Table() override { VegetableSettings::Release(); }

    // A table of the given kinds and chip set, piles set up.
    std::unique_ptr<VegetableContainer> Make(const std::string& kinds, const std::string& chipSet = "1,2",
                                             const std::string& flight = vegtest::kFlight)
    {
        // The file and the chip set must both be in place before the container is built and its
        // piles are set up. A second Make in one test overwrites them, so an older table would
        // meet the new file if it loaded again.
        filestest::WriteFile("VegetablesOnTable.xml", TableFile(kinds, flight));
        gameInfo.setLocalString("curChipSet", chipSet);
        auto table = std::make_unique<VegetableContainer>();
        table->SetupPiles();
        return table;
    }
    static void Run(VegetableContainer& table, float seconds)
    {
        // The time is rounded up to whole frames and float rounding can add one more, so a run may
        // overshoot by about a frame. Checks around a time limit need more margin than that.
        for (float t = 0.0f; t < seconds; t += kFrame)
            table.UpdatePiles(kFrame);
    }
    // Flies `n` vegetables into pile 0 from straight above its slots and
    // lets them land.
    static void Fill(VegetableContainer& table, int id, int n)
    {
        // A start x of -1 makes the vegetable lie in its slot without a flight.
        for (int i = 0; i < n; ++i)
            table.FlyVegetableToPile(id, IPoint(-1, 0));
        // After this one update the new vegetables are Lying and can be picked and bound; before
        // it they have merely arrived.
        table.UpdatePiles(kFrame);
    }
};

// ---- piles ----------------------------------------------------------------------------------------------

TEST_F(Table, AChipSetBuildsOnePilePerChipInOrder)
{
    // One chip set text and the pile ids expected from it, in pile order.
    struct Case {
        const char* chipSet;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"2,5", {2, 5}},
        {"3", {3}},
        {"", {1, 2, 3, 4, 5}},     // none chosen: the default set
        {"x,,", {1, 2, 3, 4, 5}},  // nothing usable in it
    };
    for (const Case& c : cases) {
        // The file defines kinds 2 and 5 alone, yet ids 1, 3 and 4 are expected to get piles as
        // well: the piles come from the chip set, not from the file.
        auto table = Make(Kind(2, "0,20") + Kind(5, "0"), c.chipSet);
        ASSERT_EQ(table->PileCount(), int(c.ids.size())) << c.chipSet;
        for (int i = 0; i < table->PileCount(); ++i) {
            EXPECT_EQ(table->Pile(i).GetId(), c.ids[std::size_t(i)]) << c.chipSet;
            // The first pile stands at (100, 500) and each next one 100 lower, so the pile with
            // index 2 is at (100, 300).
            EXPECT_EQ(table->GetPosKucha(i), IPoint(100, 500 - 100 * i)) << c.chipSet;
        }
    }
    auto table = Make(Kind(2, "0,20") + Kind(5, "0"), "2,5,7");
    EXPECT_EQ(table->Pile(0).slots.size(), 2u);
    EXPECT_EQ(table->Pile(1).slots.size(), 1u);
    EXPECT_EQ(table->Pile(2).slots.size(), 0u);   // no "Vegetable" for 7
}

TEST_F(Table, TheFirstKindOfAnIdWinsAndScatterMovesSlotsByWholePixels)
{
    // The first kind has two slots and the second, with the same id, has three. A count of 2 below
    // rules out both the later kind winning (3) and the two being merged (5).
    filestest::WriteFile("VegetablesOnTable.xml",
                         TableFile("<Vegetable id='1' minAngle='0' maxAngle='0' scale_min='1' scale_max='1'>"
                                   "<Pos x='0' y='0'/><Pos x='10' y='0'/><Scatter x='3' y='1'/></Vegetable>" +
                                   Kind(1, "0,10,20")));
    gameInfo.setLocalString("curChipSet", "1");
    VegetableContainer table;
    table.SetupPiles();
    ASSERT_EQ(table.Pile(0).slots.size(), 2u);
    for (const auto& slot : table.Pile(0).slots) {
        // The unscattered x is the pile's 100 plus the Pos x of 0 or 10. The slot's own index
        // picks the base, so the check does not depend on the order of the list.
        const float base = slot->GetSlotIndex() == 0 ? 100.0f : 110.0f;
        EXPECT_LE(std::fabs(slot->slot.x - base), 3.0f);
        EXPECT_LE(std::fabs(slot->slot.y - 500.0f), 1.0f);
        // Equality with the floor holds for whole numbers alone, which shows that the scatter
        // added no fraction of a pixel.
        EXPECT_EQ(slot->slot.x, std::floor(slot->slot.x));
    }
}

TEST_F(Table, AFullPileSendsACopyThatVanishesOnLanding)
{
    auto table = Make(Kind(1, "-10,10"), "1");
    Fill(*table, 1, 2);
    VegetablePile& pile = table->Pile(0);
    ASSERT_EQ(pile.CountFreeSlots(), 0);
    table->FlyVegetableToPile(1, IPoint(300, 300));
    ASSERT_EQ(pile.overflow.size(), 1u);
    EXPECT_TRUE(pile.overflow[0]->overflow);
    // The copy borrows the slot of the first occupied vegetable as its target, although that slot
    // is already taken.
    EXPECT_EQ(pile.overflow[0]->slot, pile.occupied.front()->slot);
    Run(*table, 3.0f);
    EXPECT_TRUE(pile.overflow.empty());
    // The landed copy must leave both the available count and the occupied list as they were with
    // two vegetables.
    EXPECT_EQ(pile.CountAvailable(), 2);
    EXPECT_EQ(pile.occupied.size(), 2u);

    // A copy that would lie at once (start x -1), by air or by bees, never
    // joins the list.
    table->FlyVegetableToPile(1, IPoint(-1, 0));
    EXPECT_TRUE(pile.overflow.empty());

    // Without slots there is nothing to copy.
    auto empty = Make(Kind(1, "0"), "3");
    // Chip 3 gets a pile but the file has no kind for it, so the pile has no slots and no occupied
    // vegetable whose slot could be borrowed.
    empty->FlyVegetableToPile(3, IPoint(300, 300));
    EXPECT_TRUE(empty->Pile(0).overflow.empty());
}

TEST_F(Table, APileOnItsRightSideTakesOnlyLeftHandSlots)
{
    // Slots at pile x - 20, + 20 and + 40.
    auto table = Make(Kind(1, "-20,20,40"), "1");
    VegetablePile& pile = table->Pile(0);
    // The side is set by hand here; in play it changes when a vegetable is picked, as the pick
    // test shows.
    pile.side = 1;
    table->FlyVegetableToPile(1, IPoint(-1, 0));
    ASSERT_EQ(pile.occupied.size(), 1u);
    // The pile's x of 100 with the offset -20 gives 80, the one slot left of the pile's centre.
    EXPECT_EQ(pile.occupied[0]->GetSlotX(), 80);
    table->FlyVegetableToPile(1, IPoint(-1, 0));   // only right-hand slots left: dropped
    EXPECT_EQ(pile.occupied.size(), 1u);
    EXPECT_EQ(pile.CountFreeSlots(), 2);
    // With the side switched, the two right-hand slots at 120 and 140 become usable and the same
    // call succeeds.
    pile.side = -1;
    table->FlyVegetableToPile(1, IPoint(-1, 0));
    EXPECT_EQ(pile.occupied.size(), 2u);
}

TEST_F(Table, TheOccupiedListKeepsFartherVegetablesFirst)
{
    filestest::WriteFile("VegetablesOnTable.xml",
                         TableFile("<Vegetable id='1' minAngle='0' maxAngle='0' scale_min='1' scale_max='1'>"
                                   "<Pos x='0' y='0'/><Pos x='10' y='20'/><Pos x='20' y='0'/><Pos x='30' y='10'/>"
                                   "<Scatter x='0' y='0'/></Vegetable>"));
    gameInfo.setLocalString("curChipSet", "1");
    VegetableContainer table;
    table.SetupPiles();
    // Both ways of arriving must insert at the same place in the list, so the same four slots are
    // filled once by air and once by bees.
    for (bool bees : {false, true}) {
        // Rebuilding empties the pile for each round. Otherwise the second round would meet four
        // taken slots and send no vegetable into the list.
        table.SetupPiles();
        for (int i = 0; i < 4; ++i) {
            if (bees)
                table.BringVegetableByBees(1, IPoint(0, 0));
            else
                table.FlyVegetableToPile(1, IPoint(0, 0));
        }
        std::vector<int> order;
        for (const VegetableItem* item : table.Pile(0).occupied)
            order.push_back(item->GetSlotIndex());
        // Farther means a larger y. The slots have y offsets 0, 20, 0 and 10, so slot 1 comes
        // first and slot 3 second; slots 0 and 2 tie at 0 and stay in the order 0, 2.
        EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2})) << bees;
    }
}

TEST_F(Table, PicksChooseASideAndNeverGiveAFlyingVegetable)
{
    auto table = Make(Kind(1, "-20,-10,10,20,30"), "1");
    VegetablePile& pile = table->Pile(0);
    Fill(*table, 1, 3);   // -20, -10 and +10: two left, one right
    EXPECT_EQ(pile.side, 0);
    // Picking from a pile with no side yet fixes the side: with two vegetables on the left and one
    // on the right it becomes -1.
    VegetableItem* first = pile.PickVegetable(false);
    EXPECT_EQ(pile.side, -1);
    ASSERT_NE(first, nullptr);
    // The left-hand slots are at 80 and 90, and the one nearer the centre is given.
    EXPECT_EQ(first->GetSlotX(), 90);   // the largest x on the left side
    // Strict: the first vegetable of the other side met from the end wins.
    EXPECT_EQ(pile.PickVegetable(true)->GetSlotX(), 110);

    // A vegetable still flying counts as available but is never given.
    table->FlyVegetableToPile(1, IPoint(0, 0));
    // Three lying vegetables and the one just sent make four. Its start x is 0 rather than -1, so
    // it really is in flight.
    EXPECT_EQ(pile.CountAvailable(), 4);
    pile.Unbind("nobody");
    // Binding each lying vegetable leaves the flying one as the sole candidate, so both picks must
    // return null although one vegetable still counts as available.
    for (VegetableItem* item : pile.occupied)
        if (item->GetState() == VegetableItem::Lying)
            item->Bind("c", false);
    EXPECT_EQ(pile.PickVegetable(false), nullptr);
    EXPECT_EQ(pile.PickVegetable(true), nullptr);
    EXPECT_EQ(pile.CountAvailable(), 1);
}

TEST_F(Table, GivingHonoursBusyPilesUnlessTheLevelIsFinishing)
{
    auto table = Make(Kind(1, "0,10,20") + Kind(2, "0,10"));
    Fill(*table, 1, 3);
    Fill(*table, 2, 2);
    // The fullest pile is asked first.
    VegetableItem* item = table->GetVegetable(-1, -1);
    ASSERT_NE(item, nullptr);
    // Pile 0 holds three vegetables and pile 1 two, so asking with -1 leads to pile 0.
    EXPECT_EQ(item->GetPileIndex(), 0);
    EXPECT_EQ(table->GetVegetable(-1, 0), nullptr);   // no pile asked about

    // One bound vegetable in each pile leaves 2 and 1 available, which explains the total of 3
    // below.
    for (int n : {0, 1})
        table->Pile(n).occupied.front()->Bind("c" + std::to_string(n), false);
    // The busy state is worked out during an update, not by Bind itself, so the checks need this
    // step first.
    table->UpdatePiles(kFrame);
    ASSERT_TRUE(table->Pile(0).IsBusy() && table->Pile(1).IsBusy());
    EXPECT_EQ(table->GetVegetable(-1, -1), nullptr);
    EXPECT_EQ(table->GetVegetable(0, -1), nullptr);
    EXPECT_EQ(table->MaxAvailable(), 0);
    EXPECT_EQ(table->CountFreePiles(), 0);
    // The total counts vegetables in busy piles too, while MaxAvailable skips those piles and
    // gives 0 for the same table.
    EXPECT_EQ(table->TotalAvailable(), 3);
    table->AcceptMessage(Message("SetFinishMode"));
    EXPECT_NE(table->GetVegetable(0, -1), nullptr);
    // In finish mode busy piles count again, so the maximum is the two vegetables left in pile 0.
    EXPECT_EQ(table->MaxAvailable(), 2);
    EXPECT_EQ(table->GetVegetable(-1, -1), nullptr);   // "the fullest free pile" still skips busy ones
}

TEST_F(Table, APileStaysBusyThreeSecondsAfterItsLastBoundVegetable)
{
    auto table = Make(Kind(1, "0,10"), "1");
    Fill(*table, 1, 2);
    VegetablePile& pile = table->Pile(0);
    pile.occupied[0]->Bind("c", false);
    // The pile has to be updated while the vegetable is bound; this is what starts the hold that
    // outlasts UnbindAll.
    table->UpdatePiles(kFrame);
    EXPECT_TRUE(pile.IsBusy());
    table->UnbindAll("c");
    // The two runs straddle the three seconds: 2.9 s stays below the limit even with a frame of
    // overshoot, and the further 0.2 s goes past it.
    Run(*table, 2.9f);
    EXPECT_TRUE(pile.IsBusy());
    Run(*table, 0.2f);
    EXPECT_FALSE(pile.IsBusy());
}

TEST_F(Table, TakingFadesHidesOrHandsOver)
{
    auto table = Make(Kind(1, "0,10,20"), "1");
    Fill(*table, 1, 3);
    VegetablePile& pile = table->Pile(0);

    // 0 seconds: hidden at once, yet the slot keeps its vegetable.
    table->TakeVegetable(0, "c", 0, 0.0f);
    EXPECT_EQ(pile.slots[0]->GetState(), VegetableItem::Empty);
    EXPECT_EQ(pile.CountAvailable(), 3);
    EXPECT_EQ(pile.CountFreeSlots(), 0);

    // A fade frees the slot when it ends.
    table->TakeVegetable(0, "c", 1, 0.5f);
    // The vegetable stops being available as soon as its fade starts; its slot is freed only after
    // the 0.5 s.
    EXPECT_EQ(pile.CountAvailable(), 2);
    Run(*table, 0.6f);
    EXPECT_EQ(pile.CountFreeSlots(), 1);
    EXPECT_EQ(pile.occupied.size(), 2u);

    // To the hand, drifting left: it ends left of the point, the slot back.
    pile.slots[2]->Bind("c", false);
    // Kept because the hand-over replaces the slot point with the hand's point while the vegetable
    // moves, as the next check shows.
    const FPoint home = pile.slots[2]->slot;
    table->TakeVegetablesToHand(0, "c", IPoint(400, 400), 1.0f, 50.0f);
    EXPECT_EQ(pile.slots[2]->GetSlotPoint(), IPoint(400, 400));
    // Half of the one second: the vegetable must lie strictly between its home x of 120 and the
    // hand at 400.
    table->UpdatePiles(0.5f);
    EXPECT_LT(pile.slots[2]->position.x, 400.0f);
    EXPECT_GT(pile.slots[2]->position.x, home.x);
    // Brings the total to 1.1 s, past the end of the move. The slot must then be back at home, or
    // the next vegetable would land at the old hand point.
    table->UpdatePiles(0.6f);
    EXPECT_EQ(pile.slots[2]->GetState(), VegetableItem::Empty);
    EXPECT_EQ(pile.slots[2]->slot, home);
    EXPECT_FALSE(pile.slots[2]->HasVegetable());

    // No duration: handed over at the first update.
    Fill(*table, 1, 1);
    pile.occupied.back()->Bind("d", false);
    table->TakeVegetablesToHand(0, "d", IPoint(0, 0), 0.0f, 0.0f);
    // Even an update of zero seconds completes it. One entry stays in the list, the vegetable
    // hidden without a fade at the top of this test.
    table->UpdatePiles(0.0f);
    EXPECT_EQ(pile.occupied.size(), 1u);
}

TEST_F(Table, BadPileIndexesAndIdsAreReportedAndChangeNothing)
{
    auto table = Make(Kind(1, "0"));
    EXPECT_EQ(table->GetVegetable(4, 5), nullptr);
    // -1 has a meaning of its own, the fullest pile, so a different negative number is needed to
    // test a bad index.
    EXPECT_EQ(table->GetVegetable(-3, -1), nullptr);
    EXPECT_EQ(table->GetPosKucha(4), IPoint(0, 0));
    EXPECT_EQ(table->CountAvailable(7), 0);
    table->TakeVegetable(4, "c", 0, 1.0f);
    table->TakeVegetablesToHand(-2, "c", IPoint(0, 0), 1.0f, 0.0f);
    table->FlyVegetableToPile(9, IPoint(0, 0));
    // This must come before the Fill below, since the message for an empty pile differs from the
    // one for a missing slot.
    table->Pile(0).TakeVegetable("c", 0, 1.0f);   // empty pile
    Fill(*table, 1, 1);
    table->Pile(0).TakeVegetable("Anna", 5, 1.0f);   // no such slot
    const std::string text = log.Text();
    EXPECT_EQ(CountOf(text, "try to GetVegetable y kuchi N 4"), 1);
    EXPECT_EQ(CountOf(text, "try to GetVegetable y kuchi N -3"), 1);
    EXPECT_EQ(CountOf(text, "try to GetPosKucha y kuchi N 4"), 1);
    // The three remaining calls with bad pile numbers, 7, 4 and -2, account for the three matches.
    EXPECT_EQ(CountOf(text, "try to SetBusyKucha y kuchi N "), 3);
    EXPECT_EQ(CountOf(text, "No such id in kucha as 9"), 1);
    EXPECT_EQ(CountOf(text, "Try to TakeVegetable in empty kucha 1"), 1);
    EXPECT_EQ(CountOf(text, "Not bind customer try to TakeVegetable. Customer name is: Anna"), 1);
    EXPECT_NE(text.find("CustomerTable"), std::string::npos);
}

TEST_F(Table, AMissingTableFileKeepsTheLayout)
{
    auto table = Make(Kind(1, "0,10"), "1");
    table->SetKuchaOnFinish(0);
    table->AcceptMessage(Message("SetFinishMode"));
    std::remove("VegetablesOnTable.xml");
    // Loading again clears the finish mode and the finished pile marks even though the file is
    // gone.
    table->AcceptMessage(Message("LoadSettings"));
    EXPECT_NE(log.Text().find("File VegetablesOnTable.xml not found!"), std::string::npos);
    EXPECT_FALSE(table->IsFinishMode());
    EXPECT_FALSE(table->IsKuchaOnFinish(0));
    // The piles are rebuilt from the layout read earlier, so slots and position match the first
    // load.
    table->SetupPiles();
    EXPECT_EQ(table->Pile(0).slots.size(), 2u);
    EXPECT_EQ(table->GetPosKucha(0), IPoint(100, 500));
}

// ---- flights --------------------------------------------------------------------------------------------

TEST_F(Table, AFlightRisesThenHopsAtMost119PixelsAboveItsPath)
{
    auto table = Make(Kind(1, "0"), "1");
    VegetableItem& item = *table->Pile(0).slots[0];
    table->FlyVegetableToPile(1, IPoint(-100, 500));   // 200 px left of the slot
    ASSERT_EQ(item.GetState(), VegetableItem::Flying);
    float lastY = item.position.y, highest = 0.0f;
    bool rising = true;
    // The limit of 600 frames, ten seconds, turns a flight that does not end into a failed state
    // check instead of an endless loop.
    for (int i = 0; i < 600 && item.GetState() == VegetableItem::Flying; ++i) {
        table->UpdatePiles(kFrame);
        // A flight has two phases. While the rise speed is positive the vegetable climbs straight
        // up with its x fixed; after that it travels to the slot along an arc.
        if (rising && item.riseSpeed > 0.0f) {
            EXPECT_GT(item.position.y, lastY);
            EXPECT_FLOAT_EQ(item.position.x, -100.0f);
        } else if (item.GetState() == VegetableItem::Flying) {
            rising = false;
            // Recomputes the height on the straight line from start to slot with the flight's own
            // easing, so that the difference from the real height is the hop alone.
            const float e = ease(item.progress, 0.5f, 0.05f);
            const float straight = item.start.y + (item.slot.y - item.start.y) * e;
            highest = std::max(highest, item.position.y - straight);
        }
        lastY = item.position.y;
    }
    EXPECT_LE(highest, 119.0f + 1e-3f);
    // The lower limit shows that the hop took place and that the frames came close to its top;
    // without it a flat flight would pass.
    EXPECT_GT(highest, 110.0f);
    EXPECT_EQ(item.GetState(), VegetableItem::Landing);
    Run(*table, 0.3f);
    EXPECT_EQ(item.GetState(), VegetableItem::Lying);
}

TEST_F(Table, BeesCarryAVegetableThenItDropsStraightInAQuarterSecond)
{
    auto table = Make(Kind(1, "0"), "1");
    VegetableItem& item = *table->Pile(0).slots[0];
    table->BringVegetableByBees(1, IPoint(300, 200));
    ASSERT_EQ(item.GetState(), VegetableItem::OnBees);
    ASSERT_NE(item.bees, nullptr);
    EXPECT_TRUE(item.bees->golden);
    // The target lies 2 above the point passed in: (300, 200) becomes (300, 202).
    EXPECT_EQ(item.bees->target, IPoint(300, 202));
    const float above = item.start.y - item.slot.y;
    EXPECT_GE(above, 40.0f);
    EXPECT_LE(above, 59.0f);
    // The other end of the bees' path is the drop point above the slot, cut to whole pixels.
    EXPECT_EQ(item.bees->source, IPoint(int(item.slot.x), int(item.start.y)));
    // Copied now because the bees are gone once they have delivered, and the expected time below
    // still needs the delay.
    const float delay = item.bees->delay;
    EXPECT_GE(delay, 0.2f);
    EXPECT_LE(delay, 0.5f);
    int frames = 0;
    while (item.GetState() == VegetableItem::OnBees && frames < 1000) {
        table->UpdatePiles(0.01f);
        ++frames;
    }
    // The carrying takes 2 s plus the random delay; the tolerance is two steps of 0.01 s.
    EXPECT_NEAR(frames * 0.01f, 2.0f + delay, 0.02f);
    EXPECT_EQ(item.bees, nullptr);
    EXPECT_EQ(item.position, item.start);
    // 24 steps make 0.24 s, just short of the quarter second. Two more follow instead of one,
    // because rounding may leave 25 summed steps slightly under 0.25.
    for (int i = 0; i < 24; ++i) {
        table->UpdatePiles(0.01f);
        EXPECT_EQ(item.position.x, item.slot.x);   // straight down
    }
    EXPECT_EQ(item.GetState(), VegetableItem::Flying);
    table->UpdatePiles(0.01f);
    table->UpdatePiles(0.01f);
    EXPECT_EQ(item.GetState(), VegetableItem::Landing);
}

TEST_F(Table, FlightsWithoutUsableSettingsLieInTheirSlotAtOnce)
{
    struct Case {
        const char* flight;
        const char* logged;
    };
    // The first case has no flight element at all; the second has one whose time scale is
    // negative.
    const Case cases[] = {
        {"", "FlyVegetable"},
        {"<FlyVegetable dy='100' d2y='-400' timeScaleFly='-1'/>", "timeScaleFly"},
    };
    for (const Case& c : cases) {
        auto table = Make(Kind(1, "0,10,20"), "1", c.flight);
        for (int i = 0; i < 3; ++i)
            table->FlyVegetableToPile(1, IPoint(300, 300));
        // The vegetables are Landed before any update, so no flight was started; the update after
        // this makes them pickable.
        for (const auto& slot : table->Pile(0).slots)
            EXPECT_EQ(slot->GetState(), VegetableItem::Landed) << c.flight;
        table->UpdatePiles(kFrame);
        EXPECT_EQ(table->Pile(0).PickVegetable(false) != nullptr, true);
        // Three flights meet the same bad setting, yet it is reported once.
        EXPECT_EQ(CountOf(log.Text(), c.logged), 1) << c.flight;
    }
    // A rise that never slows down is skipped: the flight goes straight on.
    auto table = Make(Kind(1, "0"), "1", "<FlyVegetable dy='100' d2y='0' timeScaleFly='1'/>");
    table->FlyVegetableToPile(1, IPoint(300, 300));
    // With d2y at 0 the climb would have no end, so the rise speed is zero from the start and the
    // flight goes directly into its second phase.
    EXPECT_EQ(table->Pile(0).slots[0]->riseSpeed, 0.0f);
    Run(*table, 2.0f);
    EXPECT_EQ(table->Pile(0).slots[0]->GetState(), VegetableItem::Lying);
}

TEST_F(Table, WithoutBeesSettingsTheVegetableDropsAsAfterTheBees)
{
    // Replaces the file written by the fixture with one that has no bees' settings.
    filestest::WriteFile("Binuses_GUI.xml", "<Root><Bonuses/></Root>");
    auto table = Make(Kind(1, "0,10"), "1");
    table->BringVegetableByBees(1, IPoint(300, 200));
    table->BringVegetableByBees(1, IPoint(300, 200));
    const VegetableItem& item = *table->Pile(0).slots[0];
    EXPECT_EQ(item.GetState(), VegetableItem::Flying);
    // A progress speed of 4 per second covers the whole drop in 1 / 4 = 0.25 s, the same quarter
    // second as after the bees.
    EXPECT_FLOAT_EQ(item.progressSpeed, 4.0f);
    EXPECT_EQ(CountOf(log.Text(), "BeesEffect"), 1);
    Run(*table, 0.6f);
    EXPECT_EQ(item.GetState(), VegetableItem::Lying);
}

TEST_F(Table, HeldSettingsGiveTheSameFlightsAsReadingTheFiles)
{
    auto table = Make(Kind(1, "0"), "1");
    SeedRandom(5);
    table->FlyVegetableToPile(1, IPoint(0, 0));
    const float speed = table->Pile(0).slots[0]->progressSpeed;
    VegetableSettings::Hold();
    table->SetupPiles();
    // The seed is set again after SetupPiles, so random draws made while building the piles cannot
    // shift those of the flight. Both flights then start from the same sequence and their speeds
    // can be compared.
    SeedRandom(5);
    table->FlyVegetableToPile(1, IPoint(0, 0));
    EXPECT_FLOAT_EQ(table->Pile(0).slots[0]->progressSpeed, speed);
    table->SetupPiles();
    table->BringVegetableByBees(1, IPoint(0, 0));
    // The held settings must cover the bees as well as the flights, or no bees would be attached
    // here.
    EXPECT_NE(table->Pile(0).slots[0]->bees, nullptr);
}

// ---- a customer's pile -------------------------------------------------------------------------------------

TEST_F(Table, ACustomerPileReadsItsCustomersSettingsAndMovesSlower)
{
    filestest::WriteFile("VegetablesOnTable.xml", TableFile(""));
    // The two customers have one and two slots, so the slot count shows whose settings were read.
    // The kind has id 0 in the file, while the pile takes its id from the message's vegId.
    filestest::WriteFile("CustomerVegetable.xml",
                         "<R><Settings customerId='7'><PosFirstKuchi x='1' y='2'/>" + Kind(0, "0") +
                             "</Settings><Settings customerId='8'><PosFirstKuchi x='50' y='60'/>" +
                             Kind(0, "0,10") + "</Settings></R>");
    CustomerPile pile;
    Message load("LoadSettings");
    load.getVariables().setString("customerId", "8");
    load.getVariables().setInt("vegId", 3);
    pile.AcceptMessage(load);
    EXPECT_EQ(pile.position, IPoint(50, 60));
    ASSERT_EQ(pile.pile->slots.size(), 2u);
    EXPECT_EQ(pile.pile->GetId(), 3);
    // The board's drop (progress speed 4) takes 0.375 s here.
    pile.AddBeeVegetable(3, IPoint(0, 0));
    // Swapped between the two calls: the second vegetable, in slot 1, finds no bees' settings and
    // begins to drop at once, which lets its time be measured without the bees' flight.
    filestest::WriteFile("Binuses_GUI.xml", "<Root/>");
    pile.AddBeeVegetable(3, IPoint(0, 0));
    const VegetableItem& item = *pile.pile->slots[1];
    // 36 steps make 0.36 s, below 0.375 s, and the two extra steps make 0.38 s, beyond it. At the
    // table's speed of 4 the vegetable would have landed by 0.25 s.
    for (int i = 0; i < 36; ++i)
        pile.Update(0.01f);
    EXPECT_EQ(item.GetState(), VegetableItem::Flying);
    pile.Update(0.01f);
    pile.Update(0.01f);
    EXPECT_EQ(item.GetState(), VegetableItem::Landing);

    CustomerPile stranger;
    // A customer without a section of its own gets a pile with no slots.
    stranger.Load("9", 1);
    EXPECT_TRUE(stranger.pile->slots.empty());
    std::remove("CustomerVegetable.xml");
    stranger.Load("8", 1);
    EXPECT_NE(log.Text().find("File CustomerVegetable.xml not found!"), std::string::npos);
}

// ---- money jar ----------------------------------------------------------------------------------------------

struct Jar : Table {
    std::unique_ptr<MoneyJar> Make(int coins)
    {
        filestest::WriteFile("VegetablesOnTable.xml", TableFile("", vegtest::kFlight, coins));
        auto jar = std::make_unique<MoneyJar>();
        // Puts the jar straight into its resting state, so that throws and rocking can be tested
        // without waiting for anything that comes before it.
        jar->state = MoneyJar::Still;
        return jar;
    }
    static void Run(MoneyJar& jar, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            jar.Update(kFrame);
    }
};

TEST_F(Jar, AFullJarThrowsOneOfItsLastCoinsAgainFromHigher)
{
    struct Case {
        int places;
        int again;   // the coin thrown once every place is taken
    };
    // The expected index fits the number of places minus 9, but not below 0: 12 gives 3, while 9
    // and 4 give 0.
    for (const Case& c : {Case{12, 3}, Case{9, 0}, Case{4, 0}}) {
        auto jar = Make(c.places);
        for (int i = 0; i < c.places; ++i)
            jar->Throw(IPoint(600, 400));
        // Marks the coins as landed by hand. The next throw then finds every place taken, without
        // any flight being simulated.
        for (const auto& coin : jar->coins)
            coin->state = CustomerMoney::InJar;
        jar->Throw(IPoint(600, 400));
        for (int i = 0; i < c.places; ++i)
            EXPECT_EQ(jar->coins[std::size_t(i)]->state,
                      i == c.again ? CustomerMoney::Flying : CustomerMoney::InJar)
                << c.places << " " << i;
        EXPECT_FLOAT_EQ(jar->coins[std::size_t(c.again)]->start.y, 110.0f) << c.places;
        EXPECT_FLOAT_EQ(jar->coins[std::size_t(c.again)]->start.x, 100.0f) << c.places;
    }
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played.front(), "CustomerMoney");

    auto none = Make(0);
    none->Throw(IPoint(1, 1));
    none->Throw(IPoint(1, 1));
    // Two throws into a jar without places leave one report, not two.
    EXPECT_EQ(CountOf(log.Text(), "no coin places"), 1);
}

TEST_F(Jar, TheJarRocksBeforeTheCoinLandsButNotBeforeTheFirstThrow)
{
    auto jar = Make(12);
    // Without a throw, time alone must not rock the jar, however long it waits.
    Run(*jar, 5.0f);
    EXPECT_EQ(jar->state, MoneyJar::Still);
    jar->Throw(IPoint(600, 400));
    // The coin flies for 1 / 0.7, about 1.429 s, and the rocking starts 0.35 s earlier, at about
    // 1.079 s. The runs below stop at roughly 1.05 s and 1.10 s, one on each side of it.
    EXPECT_NEAR(jar->idleThreshold, 1.0f / 0.7f - 0.35f, 1e-5f);
    Run(*jar, 1.05f);
    EXPECT_EQ(jar->state, MoneyJar::Still);
    Run(*jar, 0.05f);
    EXPECT_EQ(jar->state, MoneyJar::Wobbling);
    Run(*jar, 1.05f);
    EXPECT_EQ(jar->state, MoneyJar::Still);
    Run(*jar, 3.0f);   // only once per throw
    EXPECT_EQ(jar->state, MoneyJar::Still);
}

TEST_F(Jar, RotateRocksOnlyAStillJar)
{
    struct Case {
        const char* text;
        float factor;
    };
    // "out" alone gives the negative factor; an empty text rocks the jar as "in" does.
    for (const Case& c : {Case{"out", -4.0f}, Case{"in", 4.0f}, Case{"", 4.0f}}) {
        auto jar = Make(12);
        jar->AcceptMessage(Message("Rotate", c.text));
        ASSERT_EQ(jar->state, MoneyJar::Wobbling);
        jar->Update(0.1f);
        // After 0.1 s the sine's argument is 0.9 + 0.234 = 1.134, so the angle is about 3.62 for
        // "in" and -3.62 for "out".
        EXPECT_NEAR(jar->wobbleAngle, c.factor * std::sin(9.0f * 0.1f + 0.234f), 1e-4f) << c.text;
        // The pivot's x has the opposite sign to the angle, so the jar tips over a different edge
        // each way.
        EXPECT_EQ(jar->pivot.x, jar->wobbleAngle > 0.0f ? -20.0f : 20.0f);
    }
    auto jar = Make(12);
    jar->AcceptMessage(Message("Rotate", "out"));
    jar->Update(0.5f);
    jar->AcceptMessage(Message("Rotate", "in"));   // during a wobble: nothing
    // The direction is still that of "out" and the phase still 0.5, so the second message neither
    // turned nor restarted the wobble.
    EXPECT_FALSE(jar->direction);
    EXPECT_FLOAT_EQ(jar->phase, 0.5f);
    for (int state : {MoneyJar::Statistic, MoneyJar::Finished}) {
        jar->state = state;
        jar->AcceptMessage(Message("Rotate", "in"));
        EXPECT_EQ(jar->state, state);
    }
}

TEST_F(Jar, ACoinFliesInAndRollsToItsRestingFrame)
{
    auto jar = Make(12);
    CustomerMoney& coin = *jar->coins[0];
    ASSERT_NE(coin.coin, nullptr);
    EXPECT_GE(coin.coin->GetCurrentFrame(), 18);
    EXPECT_LE(coin.coin->GetCurrentFrame(), 35);
    EXPECT_FLOAT_EQ(coin.Start(Vector3(100.0f, 100.0f, 0.0f)), 1.0f / 0.7f);
    EXPECT_EQ(coin.path.keyCount(), 5u);
    const Vector3 mouth = coin.path.path.keys[3].value;
    EXPECT_GE(mouth.x, -14.0f);
    EXPECT_LE(mouth.x, 12.0f);
    EXPECT_GT(mouth.y, 38.0f);
    EXPECT_LE(mouth.y, 45.0f);
    // 200 steps allow 2 s for a flight of about 1.43 s; the state check after the loop catches a
    // coin that is still in the air.
    for (int i = 0; i < 200 && coin.state == CustomerMoney::Flying; ++i)
        coin.Update(0.01f);
    ASSERT_EQ(coin.state, CustomerMoney::InJar);
    EXPECT_TRUE(coin.sparkleStarted);
    EXPECT_EQ(coin.position.x, coin.place.x);

    // A coin rolls one frame every 0.03 s to frame 24; one landing on 24
    // rests at once; the eighth coin and later keep what they landed with.
    struct Case {
        int index, landing;
        float t;
        int frame;
    };
    // Traced: 0.1 s is three full steps of 0.03 s, so 18 becomes 21; 0.07 s is two steps, and from
    // 30 the coin rolls back to 28. Index 7 is the eighth coin and stays at 18.
    const Case cases[] = {
        {0, 18, 0.0f, 18}, {0, 18, 0.031f, 19}, {0, 18, 0.1f, 21}, {0, 18, 0.19f, 24},
        {0, 30, 0.07f, 28}, {0, 24, 0.0f, 24}, {7, 18, 0.5f, 18},
    };
    for (const Case& c : cases) {
        CustomerMoney m(Vector3(0.0f, 0.0f, 0.0f), c.index);
        m.state = CustomerMoney::InJar;
        m.coin->SetFrame(c.landing);
        m.landingFrame = c.landing;
        // Six frames from 18 to 24 take 6 * 0.03 = 0.18 s, so the case with 0.19 s has already
        // come to rest.
        m.settleTime = std::abs(c.landing - 24) * 0.03f;
        m.t = c.t;
        // Zero seconds: the frame is worked out from the preset time without moving it on.
        m.Update(0.0f);
        EXPECT_EQ(m.coin->GetCurrentFrame(), c.frame) << c.index << " " << c.landing << " " << c.t;
    }
}

TEST_F(Jar, CoinsFadeAfterTheStatisticsAppear)
{
    for (bool relax : {true, false}) {
        gameInfo.setLocalBool("RelaxMode", relax);
        auto jar = Make(12);
        jar->AcceptMessage(Message("Show statistic"));
        EXPECT_EQ(jar->phase, relax ? -2.5f : -4.7f);
        // The starting phase and this time add up to 0.3 in both modes: -2.5 + 2.8 and -4.7 + 5.0.
        // Relax mode shortens the wait, not the fade.
        const float fadeStart = relax ? 2.8f : 5.0f;
        float t = 0.0f;
        for (; t < fadeStart - 0.02f; t += 0.01f)
            jar->Update(0.01f);
        EXPECT_LE(jar->phase, 0.6f) << relax;   // coins fully shown
        // Continues with the same t. Within about 0.14 s the phase must go from at most 0.6 to at
        // least 0.8, so during the fade it runs faster than one per second.
        for (; t < fadeStart + 0.12f; t += 0.01f)
            jar->Update(0.01f);
        EXPECT_GE(jar->phase, 0.8f) << relax;   // gone
        EXPECT_EQ(jar->state, MoneyJar::Statistic);
        Run(*jar, 0.2f);
        EXPECT_EQ(jar->state, MoneyJar::Finished);
    }
}

TEST_F(Jar, AMissingFileEmptiesTheJar)
{
    auto jar = Make(3);
    std::remove("VegetablesOnTable.xml");
    // Unlike the table, which keeps its old layout when the file is missing, the jar drops the
    // three coins it had.
    jar->LoadSettings();
    EXPECT_TRUE(jar->coins.empty());
    EXPECT_NE(log.Text().find("File VegetablesOnTable.xml not found!"), std::string::npos);
}

} // namespace
