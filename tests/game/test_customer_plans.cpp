// The figures' take and pay plans on a real table: how far a basket
// customer reaches, the take counter, paying left of the pay x, the hand
// plan's detour, the level-end sweep and what comes after it.
#include "CustomersTestSupport.h"

#include "customers/SkeletalAnimation.h"

using custtest::Customers;

namespace {

// Looks for a message among the end messages of the queued actions. Nothing is executed, so a test
// can judge a plan right after it was made, but an old plan left in the queue would be found as
// well.
bool QueueCarries(const SkeletalCustomer& figure, const std::string& message)
{
    for (const CustomerAction& action : figure.GetQueue())
        for (const Message& m : action.endMessages)
            if (m.is(message))
                return true;
    return false;
}

} // namespace

// Starts each test in a normal level with Init done first. Customers are placed by hand instead of
// through UpdateQueue, so a test decides who stands where.
class Plans : public Customers
{
protected:
    void SetUp() override
    {
        widget.Init();
        widget.StartLevel(100.0f, false);
    }
    // The customer of the index on screen, its visit prepared.
    SkeletalCustomer& Arrive(int index, float x)
    {
        // This skips the pools: the index stays available there, and a test that calls Arrive
        // repeatedly has to clear onScreen itself. Setup places the figure at 900 and x is
        // overwritten afterwards, while y stays at 20.
        Customer& customer = *widget.customers[static_cast<std::size_t>(index)];
        customer.Setup(900.0f, 20.0f, 1, 10);
        widget.onScreen.push_back(&customer);
        SkeletalCustomer& figure = *customer.GetFigure();
        figure.position.x = x;
        return figure;
    }
};

TEST_F(Plans, BasketCustomerReachesThePilesLeftOfIt)
{
    // The cases bracket the reach. At x 440 a customer can still take from pile 0 but not from
    // pile 1, and at 380 not even from pile 0.
    struct Case {
        float x;
        int pile;
        bool takes;
    } cases[] = {{1100.0f, 4, true}, {440.0f, 0, true}, {440.0f, 1, false}, {380.0f, 0, false}};
    for (const Case& c : cases) {
        widget.StartLevel(100.0f, false);
        Fill(c.pile, 5);
        SkeletalCustomer& figure = Arrive(0, c.x);
        ASSERT_EQ(figure.basketKind, 0);
        figure.NextStep();
        // A plan that takes ends with the message for the next step, one that does not ends with
        // Finish, and exactly one of the two may be present.
        EXPECT_EQ(QueueCarries(figure, "NextStepMessage"), c.takes) << c.x << " " << c.pile;
        EXPECT_EQ(QueueCarries(figure, "Finish"), !c.takes) << c.x << " " << c.pile;
        widget.onScreen.clear();
    }
}

TEST_F(Plans, TheStepAfterWhichTheCounterIsFiveIsTheLast)
{
    Fill(0, 5);
    SkeletalCustomer& figure = Arrive(0, 700.0f);
    figure.takeCounter = 4; // two single takes
    figure.NextStep();
    EXPECT_TRUE(QueueCarries(figure, "NextStepMessage"));
    // Without this the NextStepMessage of the first plan would still be found by the check below.
    figure.Queue().clear();
    figure.takeCounter = 5;
    figure.NextStep();
    EXPECT_FALSE(QueueCarries(figure, "NextStepMessage"));
    EXPECT_TRUE(QueueCarries(figure, "Finish"));
}

TEST_F(Plans, PaysOnTheFirstWalkLeftOfItsPayX)
{
    // Empties the piles, so that nothing but the payment is going on while the figure walks.
    widget.table->SetupPiles();
    SkeletalCustomer& figure = Arrive(3, 300.0f);
    figure.payX = 250.0f;
    figure.payState = 1;
    figure.Queue().clear();
    figure.AddWalkAction("walk", IPoint(100, 20), 1.0f);
    // The long stand keeps the queue from running dry after the walk, which would make the figure
    // plan again by itself.
    figure.AddStandAction(100.0f, 1.0f);
    int steps = 0;
    // The script must hear nothing as long as x is 250 or more. The loop ends right after the
    // update that crossed the line, so the payment has to happen in that same update. The step
    // limit only keeps a figure that never moves from hanging the test.
    while (figure.GetPosition().x >= 250.0f && steps++ < 1000) {
        EXPECT_EQ(ScriptCount("OnMoneyCustomer"), 0);
        figure.Update(0.02f);
    }
    EXPECT_EQ(ScriptCount("OnMoneyCustomer"), 1);
    EXPECT_EQ(figure.payState, 2);
    ASSERT_NE(figure.shoulderBone, nullptr);
    EXPECT_GE(figure.swingAmplitude, 80.0f);
    // Two more seconds let the arm swing finish. Only then does the money fly, payState returns to
    // 0 and moneySent is set.
    for (int i = 0; i < 100; ++i)
        figure.Update(0.02f);
    EXPECT_EQ(screen->Count("MoneyStartFlyInBanka"), 1);
    EXPECT_EQ(figure.payState, 0);
    EXPECT_TRUE(figure.moneySent);
    // A later take of the same visit pays the script only.
    figure.payState = 1;
    figure.Queue().clear();
    figure.AddWalkAction("walk", IPoint(50, 20), 1.0f);
    figure.AddStandAction(100.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
        figure.Update(0.02f);
    EXPECT_EQ(ScriptCount("OnMoneyCustomer"), 2);
    EXPECT_EQ(screen->Count("MoneyStartFlyInBanka"), 1);
}

TEST_F(Plans, HandPlanLooksFurtherRightOnlyBelowPileFour)
{
    int detours = 0;
    for (int round = 0; round < 12; ++round) {
        widget.StartLevel(100.0f, false);
        Fill(4, 3);
        SkeletalCustomer& figure = Arrive(3, 1100.0f);
        ASSERT_EQ(figure.basketKind, 2);
        // Setup may have left actions in the queue; only what PlanNext adds is to be judged.
        figure.Queue().clear();
        figure.PlanNext();
        EXPECT_FALSE(QueueCarries(figure, "OnStartStand"));
        EXPECT_TRUE(QueueCarries(figure, "TakeVegetable"));
        EXPECT_TRUE(QueueCarries(figure, "Finish"));
        widget.onScreen.clear();

        widget.StartLevel(100.0f, false);
        Fill(0, 3);
        SkeletalCustomer& other = Arrive(3, 1100.0f);
        other.Queue().clear();
        other.PlanNext();
        // For pile 0 the detour is a matter of chance, so it is counted over the rounds. At least
        // one and not all twelve must show it; pile 4 has nothing further right, so there it may
        // never occur.
        detours += QueueCarries(other, "OnStartStand") ? 1 : 0;
        widget.onScreen.clear();
    }
    EXPECT_GT(detours, 0);
    EXPECT_LT(detours, 12);
}

TEST_F(Plans, HandPlanWithoutVegetablesStandsAtAPileAndLeaves)
{
    // Nothing was filled, so the plan has no vegetable to aim for and still has to get the
    // customer out: at least a walk, then Finish, with no take.
    SkeletalCustomer& figure = Arrive(3, 1100.0f);
    figure.Queue().clear();
    figure.PlanNext();
    ASSERT_GE(figure.GetQueue().size(), 3u);
    EXPECT_EQ(figure.GetQueue().front().kind, int(CustomerAction::Walk));
    EXPECT_FALSE(QueueCarries(figure, "TakeVegetable"));
    EXPECT_TRUE(QueueCarries(figure, "Finish"));
}

TEST_F(Plans, LevelEndRunGrabsItsPileThenLooksFurtherLeft)
{
    Fill(4, 5);
    Fill(2, 4);
    Fill(1, 2);
    widget.SetFinishMode();
    ASSERT_EQ(widget.finishMode, 1);
    widget.UpdateQueue();
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    SkeletalCustomer& figure = *widget.OnScreen()[0]->GetFigure();
    // The grab point is 230 + 580 = 810. The figure comes from the right, so the run ends at the
    // first update that puts it left of 810, and the window down to 780 allows for the length of
    // one step.
    EXPECT_EQ(figure.finishGrabX, 230 + 580);
    // Limited to 200 frames, about 3.3 seconds, in case the run never ends.
    for (int i = 0; i < 200 && figure.finishRun == 1; ++i)
        figure.Update(1.0f / 60.0f);
    EXPECT_EQ(figure.finishRun, 2);
    EXPECT_LT(figure.GetPosition().x, 810.0f);
    EXPECT_GT(figure.GetPosition().x, 780.0f);
    EXPECT_TRUE(QueueCarries(figure, "GetAllVegetables"));
    EXPECT_TRUE(QueueCarries(figure, "ActionsAfterFinishGetAll"));

    // Finish pile 4 and the sequence over: pile 2, then 1, then 0 (3 is
    // never looked at).
    widget.finishPileCursor = 0;
    // Piles already in finishSet are passed over: with 2 marked the next is 1, with 2 and 1 marked
    // it is 0. With those three marked nothing is left, so finishPile stays 4 and finishRun stays
    // 2 instead of starting a new run.
    struct Case {
        std::vector<int> marked;
        int next;
    } cases[] = {{{}, 2}, {{2}, 1}, {{2, 1}, 0}, {{2, 1, 0}, 4}};
    for (const Case& c : cases) {
        widget.table->finishSet = std::set<int>(c.marked.begin(), c.marked.end());
        widget.table->finishSet.insert(4);
        // The call under test changes both fields, so each case has to set them again.
        figure.finishPile = 4;
        figure.finishRun = 2;
        figure.Queue().clear();
        figure.ActionsAfterFinishGetAll();
        EXPECT_EQ(figure.finishPile, c.next);
        EXPECT_EQ(figure.finishRun, c.next == 4 ? 2 : 1);
        EXPECT_TRUE(figure.GetQueue().empty());
    }
    // Not over, or the last pile: the customer leaves.
    widget.finishPileCursor = 3;
    // The sequence also counts as over when no basket customer is available. Resetting the pool
    // gives the one on screen back, so that the cursor alone decides.
    widget.basketPool.Reset();
    figure.finishPile = 4;
    figure.ActionsAfterFinishGetAll();
    EXPECT_TRUE(QueueCarries(figure, "Finish"));
    widget.finishPileCursor = 0;
    figure.Queue().clear();
    figure.finishPile = 1;
    figure.ActionsAfterFinishGetAll();
    EXPECT_TRUE(QueueCarries(figure, "Finish"));
}

TEST_F(Plans, CollectorCustomerWaitsAtItsSpotThenLeaves)
{
    widget.StartLevel(100.0f, true);
    widget.UpdateQueue();
    Customer& basket = *widget.OnScreen()[0];
    SkeletalCustomer& figure = *basket.GetFigure();
    // Comparing floats for equality works here because the walk ends exactly on its target. The
    // limit of 2000 frames covers the case that it never gets there.
    for (int i = 0; i < 2000 && figure.GetPosition().x != 700.0f; ++i)
        widget.Update(1.0f / 60.0f);
    ASSERT_EQ(figure.GetPosition().x, 700.0f);
    const int stands = ScriptCount("OnStartStand");
    EXPECT_GE(stands, 1);
    // Five more seconds: while the customer still wants vegetables its stand is renewed again and
    // again, and each one tells the script.
    for (int i = 0; i < 300; ++i)
        widget.Update(1.0f / 60.0f);
    EXPECT_GT(ScriptCount("OnStartStand"), stands);
    // A count of zero means it has what it wanted, and that is what sends it home. The reference
    // stays valid after it leaves the screen, since the record belongs to the widget's customer
    // list.
    basket.count = 0;
    for (int i = 0; i < 2000 && !widget.OnScreen().empty(); ++i)
        widget.Update(1.0f / 60.0f);
    EXPECT_TRUE(widget.OnScreen().empty());
    EXPECT_EQ(ScriptCount("OnGoHomeCustomer"), 1);
    EXPECT_EQ(ScriptCount("OnDeleteCustomer"), 1);
}

TEST_F(Plans, ClicksDuringTheCooldownChangeNothing)
{
    SkeletalCustomer& figure = Arrive(3, 600.0f);
    figure.Queue().clear();
    figure.AddStandAction(5.0f, 1.0f);
    figure.clickCooldown = 1.0f;
    EXPECT_FALSE(figure.OnClick(IPoint(-500, -500)));
    EXPECT_EQ(figure.GetQueue().size(), 1u);
    figure.clickCooldown = 0.0f;
    // The cooldown is over now, so it is the mode alone that refuses a click right on the figure.
    widget.normalMode = false;
    EXPECT_FALSE(figure.OnClick(IPoint(600, 60)));
    widget.normalMode = true;
    // A hands customer holding vegetable 15 skips the reaction but leaves.
    figure.vegetableInHand = 15;
    figure.Queue().clear();
    figure.AcceptMessage(Message("AddClickAction"));
    EXPECT_TRUE(QueueCarries(figure, "Finish"));
    // The plan starts with a stand and already carries Finish, so the customer goes home with the
    // vegetable instead of taking another.
    EXPECT_EQ(figure.GetQueue().front().kind, int(CustomerAction::Stand));
}
