// The customers widget: settings and pools, normal and collector arrivals,
// the board's messages, bubbles, the eye fade, saving and restoring.
#include "CustomersTestSupport.h"

#include "GameTestSupport.h"

#include "core/LuaBridge.h"
#include "gui/GuiBindings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <set>

using custtest::Customers;

namespace {

// The indexes into the widget's customers that may still be drawn; an index on screen is moved to
// the pool's taken set.
std::set<int> Available(const CustomerPool& pool)
{
    return pool.available;
}

} // namespace

TEST_F(Customers, SettingsFillThePoolsByFlag)
{
    widget.Init();
    ASSERT_EQ(widget.customers.size(), 5u);
    // A customer can be in several pools at once. The three special pools hold one each here,
    // while the enabled pool holds the five together, which makes it the fallback when a special
    // pool is empty.
    EXPECT_EQ(Available(widget.basketPool), (std::set<int>{0}));
    EXPECT_EQ(Available(widget.backpackPool), (std::set<int>{1}));
    EXPECT_EQ(Available(widget.startPool), (std::set<int>{2}));
    EXPECT_EQ(Available(widget.enabledPool), (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(widget.firstCustomer, IPoint(900, 20));
    EXPECT_EQ(widget.customers[0]->bubblePosition, IPoint(10, 200));
    EXPECT_TRUE(widget.normalMode);
    // The timer starts at a random negative value and counts up towards zero, so this is a wait of
    // 10 to 20 seconds.
    EXPECT_GE(widget.bubbleTimer, -20.0f);
    EXPECT_LT(widget.bubbleTimer, -10.0f);
}

TEST_F(Customers, MissingFilesAreReportedAndNobodyComes)
{
    // Written before Init, which reads the file. The unknown basket and the missing first position
    // are logged, but the customer is still created.
    filestest::WriteFile("CustomersSettings.xml",
                         "<Root><Customer customerName='x' busketName='nope' enable='true'/></Root>");
    widget.Init();
    EXPECT_EQ(LogCount("No such busket as : nope"), 1);
    EXPECT_EQ(LogCount("firstCustomer"), 1);
    ASSERT_EQ(widget.customers.size(), 1u);

    std::remove("CustomersSettings.xml");
    CustomersWidget empty;
    empty.Init();
    EXPECT_EQ(LogCount("File CustomersSettings.xml not found!"), 1);
    EXPECT_TRUE(empty.customers.empty());
    empty.StartLevel(100.0f, false);
    // A vegetable on the table would normally bring someone, so this shows that it is the empty
    // pools that keep the screen empty.
    empty.table->FlyVegetableToPile(1, IPoint(-1, 0));
    for (int i = 0; i < 20; ++i)
        empty.UpdateQueue();
    EXPECT_TRUE(empty.OnScreen().empty());
    empty.StartLevel(100.0f, true);
    EXPECT_EQ(empty.customersLeft, 0);
}

TEST_F(Customers, ChipNamesGiveKindsAndTheQueryAnswers)
{
    // The number is what follows the four letters of "chip". A name that is too short or has no
    // number there gives 0 rather than an error.
    struct Case {
        const char* name;
        int kind;
    } cases[] = {{"chip3", 3}, {"chip12", 12}, {"chip", 0}, {"ch", 0}, {"chipX", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ChipKindOfName(c.name), c.kind) << c.name;

    widget.Init();
    widget.StartLevel(100.0f, true);
    widget.UpdateQueue(); // "basket" wants 2 of kind 1
    Message answer;
    // The reply comes back in the publisher of the second argument, as the text Yes or No.
    widget.IsSomeBodyWantsThisVegetable(Message("IsSomeBodyWantsThisVegetable", "chip1"), answer);
    EXPECT_EQ(answer.getPublisher(), "Yes");
    widget.IsSomeBodyWantsThisVegetable(Message("IsSomeBodyWantsThisVegetable", "chip2"), answer);
    EXPECT_EQ(answer.getPublisher(), "No");
    widget.IsSomeBodyWantsThisVegetable(Message("IsSomeBodyWantsThisVegetable", "c"), answer);
    EXPECT_EQ(answer.getPublisher(), "No");
    // The same answer object still says No from the call before, so the empty publisher shows that
    // it is cleared even for a message the query does not handle.
    widget.IsSomeBodyWantsThisVegetable(Message("Other", "chip1"), answer);
    EXPECT_EQ(answer.getPublisher(), "");
    widget.OnScreen()[0]->count = 0; // wants nothing more
    widget.IsSomeBodyWantsThisVegetable(Message("IsSomeBodyWantsThisVegetable", "chip1"), answer);
    EXPECT_EQ(answer.getPublisher(), "No");
}

TEST_F(Customers, NormalArrivalsFollowTheTable)
{
    widget.Init();
    widget.StartLevel(100.0f, false);
    EXPECT_EQ(widget.customersLeft, 1000);
    // An empty table brings nobody before the first customer.
    for (int i = 0; i < 10; ++i)
        widget.UpdateQueue();
    EXPECT_TRUE(widget.OnScreen().empty());
    EXPECT_EQ(widget.customersLeft, 1000);

    Fill(0, 2); // a small pile: the enabled pool
    // The result is the number of seconds to wait before the next call: 3 to 5 after an arrival
    // here, and 1 when nobody could come and it is to be tried again.
    const float d = widget.UpdateQueue();
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    EXPECT_GE(d, 3.0f);
    EXPECT_LT(d, 5.0f);
    const Customer* first = widget.OnScreen()[0];
    EXPECT_GE(first->GetCount(), 10);
    EXPECT_LE(first->GetCount(), 14);
    EXPECT_GE(first->GetKind(), 1);
    EXPECT_LE(first->GetKind(), 5);
    EXPECT_EQ(int(first->GetSpot().y), 20);
    // Spots lie in steps of 100 to the left of the first customer's x of 900, for example 900, 800
    // or 700.
    EXPECT_EQ((900 - int(first->GetSpot().x)) % 100, 0);
    EXPECT_EQ(widget.customersLeft, 999);
    ASSERT_EQ(ScriptCount("OnCreateCustomer"), 1);
    Message created = script.back();
    EXPECT_TRUE(created.getVariables().getBool("first"));
    EXPECT_EQ(created.getVariables().getInt("count_stay"), 2);
    EXPECT_EQ(screen->Count("CustomerIn"), 1);
    // Its index is taken in every pool while it is on screen.
    EXPECT_EQ(widget.enabledPool.available.count(first->GetIndex()), 0u);

    // Once someone came, an empty table brings the start-animation pool.
    widget.table->SetupPiles();
    widget.UpdateQueue();
    ASSERT_EQ(widget.OnScreen().size(), 2u);
    // Either position will do. The first customer came from the enabled pool and may have been the
    // starter itself; its index is then taken in each pool, and the second one has to come from
    // elsewhere.
    EXPECT_EQ(widget.OnScreen()[1]->GetName() == "starter" || widget.OnScreen()[0]->GetName() == "starter", true);
    EXPECT_FALSE(script.back().getVariables().getBool("first"));

    // A third comes only while two piles are free; a fourth never.
    EXPECT_EQ(widget.UpdateQueue(), 1.0f);
    EXPECT_EQ(widget.OnScreen().size(), 2u);
    Fill(1, 1);
    Fill(2, 1);
    widget.UpdateQueue();
    EXPECT_EQ(widget.OnScreen().size(), 3u);
    Fill(3, 1);
    Fill(4, 1);
    EXPECT_EQ(widget.UpdateQueue(), 1.0f);
    EXPECT_EQ(widget.OnScreen().size(), 3u);
}

TEST_F(Customers, FirstHintMakesEveryArrivalWaitFiveSeconds)
{
    // The hint is cleared in the global gameInfo before the level starts, and the wait is then
    // exactly five seconds instead of a random 3 to 5.
    gameInfo.HintClear("FirstMatch33");
    widget.Init();
    widget.StartLevel(100.0f, false);
    Fill(0, 2);
    EXPECT_EQ(widget.UpdateQueue(), 5.0f);
    EXPECT_EQ(widget.OnScreen().size(), 1u);
    // The hold answers with the same one second as any other call that brings nobody.
    widget.tutorialHold = true;
    EXPECT_EQ(widget.UpdateQueue(), 1.0f);
}

TEST_F(Customers, FullPilesSplitBetweenBasketAndBackpack)
{
    widget.Init();
    widget.StartLevel(100.0f, false);
    Fill(0, 5);
    int basket = 0, pack = 0;
    for (int i = 0; i < 400; ++i) {
        // ChooseCustomer only picks and takes nothing out of the pools, so it can be asked 400
        // times. With an even split each side expects 200 with a deviation of about 10, so the
        // bound of 150 is far from chance.
        const int index = widget.ChooseCustomer();
        basket += index == 0;
        pack += index == 1;
    }
    EXPECT_EQ(basket + pack, 400);
    EXPECT_GT(basket, 150);
    EXPECT_GT(pack, 150);
    // Without either the enabled pool answers.
    widget.TakeFromPools(0);
    widget.TakeFromPools(1);
    const int index = widget.ChooseCustomer();
    EXPECT_TRUE(index >= 2 && index <= 4) << index;
}

TEST_F(Customers, CollectorLevelComesInOrderAndEndsOnce)
{
    widget.Init();
    widget.StartLevel(100.0f, true);
    EXPECT_FALSE(widget.normalMode);
    EXPECT_EQ(widget.customersLeft, 3);
    ASSERT_EQ(statistic->Count("Set countVegetables"), 1);
    // The sum of what the three customers want: 2 for "basket", 2 for "pack" and 1 for "plain".
    EXPECT_EQ(statistic->received.back().getData(), "5");

    std::vector<std::string> arrived;
    for (int i = 0; i < 3; ++i) {
        // In a collector level the wait between arrivals is 1 to 2 seconds, and the order is that
        // of the level's list and not a draw.
        const float d = widget.UpdateQueue();
        EXPECT_GE(d, 1.0f);
        EXPECT_LT(d, 2.0f);
        arrived.push_back(script.back().getData());
        EXPECT_EQ(script.back().getVariables().getBool("first"), i == 0);
    }
    EXPECT_EQ(arrived, (std::vector<std::string>{"basket", "pack", "plain"}));
    EXPECT_EQ(widget.UpdateQueue(), 1.0f); // the list is done
    const Customer* basket = widget.FindCustomer("basket");
    EXPECT_EQ(basket->GetSpot().x, 700.0f);
    EXPECT_EQ(basket->GetFigure()->GetCounter()->GetCount(), 2);

    // Tells the widget that one vegetable of this kind was matched on the board at the given
    // point; who gets it is up to the widget.
    auto match = [this](const char* chip) {
        Message m("MatchCollectorVegetable");
        m.getVariables().setString("nameAnim", chip);
        m.getVariables().setPoint("pos", IPoint(400, 400));
        widget.AcceptMessage(m);
    };
    match("chip4"); // nobody wants it
    match("chip1");
    match("chip1");
    // The third one is more than the customer asked for. Its count must stop at zero and not go
    // negative, and the counter it carries has to show the same number.
    match("chip1"); // basket has all it wanted
    EXPECT_EQ(widget.FindCustomer("basket")->GetCount(), 0);
    EXPECT_EQ(widget.FindCustomer("basket")->GetFigure()->GetCounter()->GetCount(), 0);
    EXPECT_EQ(screen->Count("last customers served"), 0);
    match("chip2");
    match("chip2");
    match("chip3");
    match("chip3");
    // The message is sent once, when the last wish is filled. The second "chip3" comes after that
    // and must not send it again.
    EXPECT_EQ(screen->Count("last customers served"), 1);
    EXPECT_EQ(widget.customersServed, 3);
}

TEST_F(Customers, CollectorEntriesThatBringNobodyStillCount)
{
    gameInfo.setLocalInt("CurCollectorLevel", 2);
    widget.Init();
    widget.StartLevel(100.0f, true);
    widget.UpdateQueue(); // "ghost" is not a customer
    EXPECT_EQ(LogCount("Customer with name 'ghost' doesn't exist!!"), 1);
    EXPECT_TRUE(widget.OnScreen().empty());
    EXPECT_EQ(widget.customersLeft, 2);
    // An entry that cannot appear is counted as served at once. Otherwise the served number could
    // never reach the level's three and the level would not end.
    EXPECT_EQ(widget.customersServed, 1);
    widget.UpdateQueue(); // "plain"
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    // "plain" again while it still stands: the arrival waits.
    widget.UpdateQueue();
    EXPECT_EQ(widget.OnScreen().size(), 1u);
    EXPECT_EQ(widget.customersLeft, 1);

    // A level that is not in the list places nobody and reads nothing.
    gameInfo.setLocalInt("CurCollectorLevel", 9);
    widget.StartLevel(100.0f, true);
    EXPECT_EQ(widget.customersLeft, 0);
    // Asking for an entry of a level that is not there gives null and a log line.
    EXPECT_EQ(widget.GetNextCustomer(9, 1), nullptr);
    EXPECT_GE(LogCount("Customers:GetNextCustomer:customerXml = NULL"), 1);
}

TEST_F(Customers, BubblesShowOneAtATimeAndReportTheirEnd)
{
    widget.Init();
    widget.StartLevel(100.0f, true);
    widget.UpdateQueue();
    Customer* basket = widget.OnScreen()[0];
    // Set by hand, as there is no bubble settings file in this test.
    basket->GetBubble().speed = 2.0f;

    // With "any" the widget chooses among those on screen, and "basket" is the only one.
    Message say("SetCustumerBubble", "any");
    say.getVariables().setString("text_id", "Hello");
    widget.AcceptMessage(say);
    EXPECT_EQ(basket->GetBubble().state, CustomerBubble::Appearing);
    EXPECT_EQ(basket->GetBubble().textId, "Hello");
    EXPECT_EQ(basket->GetBubble().customerName, "basket");
    // Showing a bubble also restarts the timer, so the script is not asked for another one
    // straight away.
    EXPECT_LT(widget.bubbleTimer, -10.0f);
    // While it shows, another is dropped.
    Message other("SetCustumerBubble", "basket");
    other.getVariables().setString("text_id", "Other");
    widget.AcceptMessage(other);
    EXPECT_EQ(basket->GetBubble().textId, "Hello");

    // Appearing lasts 1 / speed of the bubble's time, which runs at half
    // speed while the figure walks in.
    widget.Update(0.0f);
    ASSERT_TRUE(basket->GetFigure()->IsWalking());
    basket->GetBubble().Update(0.0f);
    // Five steps of 0.1 at half speed are 0.25 seconds of bubble time; times the speed of 2 this
    // makes t = 0.5, half of the appearing.
    for (int i = 0; i < 5; ++i)
        basket->Update(0.1f); // 0.25 s of bubble time
    EXPECT_EQ(basket->GetBubble().state, CustomerBubble::Appearing);
    EXPECT_NEAR(basket->GetBubble().t, 0.5f, 1e-4f);

    widget.AcceptMessage(Message("CloseBuble"));
    EXPECT_EQ(basket->GetBubble().state, CustomerBubble::Hiding);
    // A bubble that is hiding already counts as idle, before it is fully gone.
    EXPECT_TRUE(basket->IsBubbleIdle());
    // 0.6 times the speed of 2 is 1.2, past the end of the hiding. The script is told which text
    // ended and at whom, and only then is the text id cleared.
    basket->GetBubble().Update(0.6f);
    EXPECT_EQ(ScriptCount("OnHideBubble"), 1);
    EXPECT_EQ(script.back().getData(), "Hello");
    EXPECT_EQ(script.back().getVariables().getString("customer"), "basket");
    EXPECT_TRUE(basket->GetBubble().textId.empty());
    // "CloseBuble" with nothing shown changes nothing.
    widget.AcceptMessage(Message("CloseBuble"));
    EXPECT_EQ(basket->GetBubble().state, CustomerBubble::Hidden);

    // The waggon shows nothing and leaves the timer.
    widget.AcceptMessage(Message("SetCustumerBubble", "waggon"));
    widget.onScreen = {widget.FindCustomer("waggon")};
    // A value that a restart would never give, so that an unchanged timer can be told from a
    // restarted one.
    widget.bubbleTimer = -3.0f;
    widget.AcceptMessage(say);
    EXPECT_EQ(widget.FindCustomer("waggon")->GetBubble().state, CustomerBubble::Hidden);
    EXPECT_EQ(widget.bubbleTimer, -3.0f);
}

TEST_F(Customers, ShownBubbleHidesAfterItsTimeAndOnFinish)
{
    widget.Init();
    CustomerBubble& bubble = widget.customers[0]->GetBubble();
    bubble.speed = 1.0f;
    bubble.Set(Message("SetCustumerBubble", "basket"));
    bubble.showTime = 2.0f;
    // At speed 1 appearing takes one second, so 1.05 ends it. The show time of 2 is then tested
    // from both sides: 1.0 more still shows the bubble, and another 1.1 starts the hiding.
    bubble.Update(1.05f);
    EXPECT_EQ(bubble.state, CustomerBubble::Shown);
    bubble.Update(1.0f);
    EXPECT_EQ(bubble.state, CustomerBubble::Shown);
    bubble.Update(1.1f);
    EXPECT_EQ(bubble.state, CustomerBubble::Hiding);
    bubble.Set(Message("Hide")); // no effect while hiding
    EXPECT_EQ(bubble.state, CustomerBubble::Hiding);

    Customer& customer = *widget.customers[1];
    customer.GetBubble().Set(Message("SetCustumerBubble", "pack"));
    // Finish sets the state to 4, which IsFinished recognises, and it does so at once even though
    // a bubble was just started.
    customer.AcceptMessage(Message("Finish"));
    EXPECT_EQ(customer.state, 4);
    EXPECT_TRUE(customer.IsFinished());
}

TEST_F(Customers, BubbleWithoutSettingsRunsUnseen)
{
    widget.Init(); // no "Match3Bubble_Settings.xml" here
    EXPECT_GE(LogCount("Match3Bubble_Settings.xml"), 1);
    CustomerBubble& bubble = widget.customers[0]->GetBubble();
    bubble.Set(Message("SetCustumerBubble", "basket"));
    // Without settings there is no size curve, so the scale stays zero. The states still run
    // through appearing, showing and hiding, and the script still gets its OnHideBubble, so
    // whatever waits for the end of the bubble is not stuck.
    bubble.Update(0.5f);
    EXPECT_EQ(bubble.scale, 0.0f);
    bubble.Draw(); // nothing to draw with
    bubble.Update(2.0f);
    bubble.Update(100.0f);
    bubble.Update(2.0f);
    EXPECT_EQ(bubble.state, CustomerBubble::Hidden);
    EXPECT_EQ(ScriptCount("OnHideBubble"), 1);

    filestest::WriteFile("Match3Bubble_Settings.xml",
                         "<B><Bubble move_scale='2'><spline_size value='0'/><spline_size value='2'/>"
                         "<frame_inner top='1' bottom='2' right='3' left='4'/></Bubble></B>");
    CustomerBubble loaded;
    loaded.LoadSettings();
    EXPECT_EQ(loaded.speed, 2.0f);
    EXPECT_EQ(loaded.sizeCurve.keyCount(), 2u);
    // One sum checks the four insets: 1 + 2 * 10 + 3 * 100 + 4 * 1000 = 4321. Two values swapped
    // would change it.
    EXPECT_EQ(loaded.insetTop + loaded.insetBottom * 10 + loaded.insetRight * 100 + loaded.insetLeft * 1000, 4321);
    EXPECT_EQ(loaded.textId, "WelcomeText");
}

TEST_F(Customers, EyeButtonFadesTheGroupInTwoThirdsOfASecond)
{
    widget.Init();
    widget.AcceptMessage(Message("EyeButtonPressed"));
    // Two thirds of a second is about 0.667, so the group is still partly visible at 0.6 and gone
    // at 0.68. The ends are compared exactly because the value is clamped to 0 and 1.
    Run(0.6f);
    EXPECT_GT(widget.tableVisibility, 0.0f);
    Run(0.08f);
    EXPECT_EQ(widget.tableVisibility, 0.0f);
    widget.AcceptMessage(Message("EyeButtonUnpressed"));
    Run(0.68f);
    EXPECT_EQ(widget.tableVisibility, 1.0f);
}

TEST_F(Customers, BubbleTimerAsksTheScriptForABubble)
{
    widget.Init();
    // Just below zero, so that an update of 0.02 carries the timer over it. The script is then
    // asked once, and the new wait is 20 to 30 seconds, longer than the first one set by Init.
    widget.bubbleTimer = -0.01f;
    widget.Update(0.02f);
    ASSERT_EQ(ScriptCount("OnFinishBubbleTimer"), 1);
    EXPECT_EQ(script.back().getData(), "any");
    EXPECT_GE(widget.bubbleTimer, -30.0f);
    EXPECT_LT(widget.bubbleTimer, -20.0f);
}

TEST_F(Customers, SavedPairRestoresAtItsPlacesAndTheLevelStillEnds)
{
    widget.Init();
    widget.StartLevel(100.0f, true);
    widget.UpdateQueue();
    widget.UpdateQueue();
    Customer* basket = widget.FindCustomer("basket");
    Message m("MatchCollectorVegetable");
    m.getVariables().setString("nameAnim", "chip1");
    // One of the two wanted vegetables is delivered before saving, so the saved count has to be
    // what is still wanted and not the original number.
    widget.AcceptMessage(m);
    TiXmlElement saved("SavedLevel");
    widget.SaveCustomers(&saved);
    const TiXmlElement* element = saved.FirstChildElement("Customers");
    ASSERT_NE(element, nullptr);
    // Two of the three have arrived, so one arrival is left to come after loading.
    EXPECT_STREQ(element->Attribute("maxCountCustomers"), "1");
    std::vector<std::string> rows;
    for (const TiXmlElement* c = element->FirstChildElement("Customer"); c; c = c->NextSiblingElement("Customer"))
        rows.push_back(std::string(c->Attribute("Name")) + " " + c->Attribute("CountVeg"));
    EXPECT_EQ(rows, (std::vector<std::string>{"basket 1", "pack 2"}));
    (void)basket;

    CustomersWidget resumed;
    // Set before Init so that messages of the second widget also end up in the fixture's script
    // list.
    resumed.script = [this](const Message& msg) { script.push_back(msg); };
    resumed.Init();
    resumed.StartLevel(100.0f, true);
    // The level has to be started first: loading lays the saved customers over it and replaces its
    // three arrivals by the saved one.
    resumed.LoadLevelCustomers(element);
    resumed.Update(0.0f);
    ASSERT_EQ(resumed.OnScreen().size(), 2u);
    const Customer* again = resumed.FindCustomer("basket");
    EXPECT_EQ(again->GetCount(), 1);
    // A restored customer stands on its spot straight away instead of walking in, and its counter
    // shows what is still wanted.
    EXPECT_EQ(again->GetFigure()->GetPosition().x, 700.0f);
    EXPECT_EQ(again->GetFigure()->GetCounter()->GetCount(), 1);
    EXPECT_EQ(resumed.FindCustomer("pack")->GetFigure()->GetPosition().x, 500.0f);
    EXPECT_EQ(resumed.customersLeft, 1);
    EXPECT_EQ(resumed.customersServed, 0);
    resumed.UpdateQueue(); // id 1 comes next
    EXPECT_EQ(resumed.OnScreen().size(), 3u);
    // What is left after the restore is 1 for "basket", 2 for "pack" and 1 for "plain", so these
    // four vegetables end the level. This fails if the restored customers are not counted towards
    // the three.
    for (const char* chip : {"chip1", "chip2", "chip2", "chip3"}) {
        Message v("MatchCollectorVegetable");
        v.getVariables().setString("nameAnim", chip);
        resumed.AcceptMessage(v);
    }
    EXPECT_EQ(screen->Count("last customers served"), 1);
    resumed.Destroy();
}

TEST_F(Customers, BadSavedCustomersAreReportedAndSkipped)
{
    widget.Init();
    widget.StartLevel(100.0f, true);
    TiXmlElement saved("Customers");
    // More than the level has; the value is cut down to its three customers.
    saved.SetAttribute("maxCountCustomers", "99");
    auto add = [&saved](const char* name, const char* count) {
        TiXmlElement c("Customer");
        c.SetAttribute("Name", name);
        c.SetAttribute("CountVeg", count);
        // TinyXML adds a copy of the element, so the local one may go out of scope.
        saved.InsertEndChild(c);
    };
    add("basket", "0");   // must be deleted
    add("nobody", "2");   // unknown
    add("waggon", "2");   // not in this level
    add("plain", "1");
    add("plain", "1");    // twice
    widget.LoadLevelCustomers(&saved);
    EXPECT_EQ(LogCount("Wrong Save Customer : This customer must be deleted!!"), 1);
    EXPECT_EQ(LogCount("Customer with name 'nobody' doesn't exist!!"), 1);
    EXPECT_EQ(LogCount("Wrong Algo of dec(_maxCountCustomers)"), 1);
    // Only the first "plain" gets through. A bad row is skipped by itself and does not stop the
    // rows after it.
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    EXPECT_EQ(widget.customersLeft, 3); // clamped to the level's three
    EXPECT_EQ(widget.customersServed, 0);

    // Nobody left and nobody restored: the level is over.
    CustomersWidget done;
    done.Init();
    done.StartLevel(100.0f, true);
    TiXmlElement none("Customers");
    none.SetAttribute("maxCountCustomers", "0");
    // With nobody on screen and nobody to come, no later match could end the level, so loading has
    // to count the three as served and send the message itself.
    done.LoadLevelCustomers(&none);
    EXPECT_EQ(done.customersServed, 3);
    EXPECT_EQ(screen->Count("last customers served"), 1);
    done.Destroy();
}

TEST_F(Customers, FinishModeFollowsTheLargestPile)
{
    widget.Init();
    widget.StartLevel(100.0f, false);
    Fill(2, 3);
    widget.SetFinishMode();
    // A largest pile of 3 gives mode 2, in which nobody is sent to the table. A largest pile of 5,
    // further down, gives mode 1, the final run of the basket customers.
    EXPECT_EQ(widget.finishMode, 2);
    EXPECT_EQ(widget.finishPileCursor, 4);
    EXPECT_EQ(widget.UpdateQueue(), 1.0f);
    widget.ResetArrivals();
    EXPECT_EQ(widget.finishMode, 0);
    EXPECT_EQ(widget.finishPileCursor, 0);

    widget.StartLevel(100.0f, false);
    Fill(4, 5);
    Fill(2, 4);
    widget.SetFinishMode();
    EXPECT_EQ(widget.finishMode, 1);
    EXPECT_TRUE(widget.table->IsFinishMode());
    // The basket customer runs for pile 4; the cursor then moves past it to
    // pile 3, which is empty: nobody more comes.
    widget.UpdateQueue();
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    EXPECT_EQ(widget.OnScreen()[0]->GetName(), "basket");
    EXPECT_EQ(widget.OnScreen()[0]->GetFigure()->finishPile, 4);
    EXPECT_EQ(widget.OnScreen()[0]->GetFigure()->finishRun, 1);
    EXPECT_TRUE(widget.IsFinishSequenceOver()); // no basket customer left
    // The only basket customer is given back by hand, so that the next call is not stopped by the
    // empty pool and gets as far as looking at pile 3.
    widget.ReturnToPools(0);
    widget.UpdateQueue();
    EXPECT_EQ(widget.finishPileCursor, 3);
    EXPECT_EQ(widget.OnScreen().size(), 1u);

    // A cursor past the table stands on a free empty pile.
    widget.finishPileCursor = 7;
    // The piles go from 0 to 4, so a cursor of 7 names none. It has to be handled like an empty
    // pile, with nobody coming and nothing logged.
    widget.UpdateQueue();
    EXPECT_EQ(widget.OnScreen().size(), 1u);
    EXPECT_EQ(LogCount("kuchi N 7"), 0);
}

TEST_F(Customers, DeveloperReloadKeepsOldRecordsUntilDestroy)
{
    widget.Init();
    widget.StartLevel(100.0f, false);
    Fill(0, 2);
    widget.UpdateQueue();
    ASSERT_EQ(widget.OnScreen().size(), 1u);
    Run(0.1f); // the customer's plan reserves a vegetable
    // Two were filled and the customer has reserved one for its plan, so one is still available to
    // others.
    EXPECT_EQ(widget.table->CountAvailable(0), 1);
    gameInfo.setGlobalBool("DevMode", true);
    widget.AcceptMessage(Message("KeyPress", "114"));
    gameInfo.setGlobalBool("DevMode", false);
    EXPECT_TRUE(widget.OnScreen().empty());
    // The reload adds five new records after the five old ones instead of replacing them, so a
    // pointer to an old customer stays valid. The pools must cover the ten in all.
    EXPECT_EQ(widget.customers.size(), 10u);
    EXPECT_EQ(widget.enabledPool.available.size() + widget.enabledPool.taken.size(), 10u);
    EXPECT_EQ(widget.table->CountAvailable(0), 2); // its reservation is gone
    // A second of updates after the reload, to catch anything that still works with the customer
    // that was taken off the screen.
    Run(1.0f);
}

TEST_F(Customers, ThePriceComesFromTheScript)
{
    gametest::ErrorBoxCapture boxes;
    // Init asks the script for the price. Having no Lua state is not treated as a script error: it
    // is logged and the price is 0, but no error box is shown.
    widget.Init(); // no script state: logged, price 0
    EXPECT_EQ(widget.customers[0]->price, 0.0f);
    EXPECT_GE(LogCount("getCustomerPrice"), 1);
    EXPECT_TRUE(boxes.boxes.empty());
    widget.Destroy();

    lua_State* L = Core::OpenLuaState();
    // Makes VariableSet known to Lua; the function below builds its result with it.
    Core::RegisterMessageScriptClasses(L);
    RunLuaString("match3GlobalTable = { getCustomerPrice = function(count)\n"
                 "  local v = VariableSet() v:setFloat('chipsPrice', 7.5 + count) return v end }");
    CustomersWidget priced;
    priced.Init();
    // The function returns 7.5 plus its argument, so a price of 7.5 shows that this customer was
    // asked for with a count of 0.
    EXPECT_EQ(priced.customers[0]->price, 7.5f);
    priced.Destroy();

    // A plain number instead of a VariableSet has no chipsPrice to read. The price falls back to
    // 0, again without an error box.
    RunLuaString("match3GlobalTable.getCustomerPrice = function() return 3 end");
    CustomersWidget plain;
    plain.Init();
    EXPECT_EQ(plain.customers[0]->price, 0.0f);
    EXPECT_TRUE(boxes.boxes.empty());
    plain.Destroy();

    // An error raised in the script does open a box, one for each of the five customers, and Init
    // still goes on to the end with a price of 0.
    RunLuaString("match3GlobalTable.getCustomerPrice = function() error('no prices today') end");
    CustomersWidget failing;
    failing.Init();
    EXPECT_EQ(failing.customers[0]->price, 0.0f);
    ASSERT_EQ(boxes.boxes.size(), 5u); // one for each customer
    EXPECT_EQ(boxes.boxes[0].caption, "LUA Error calling [match3:getCustomerPrice(count)]");
    EXPECT_NE(boxes.boxes[0].text.find("no prices today"), std::string::npos) << boxes.boxes[0].text;
    failing.Destroy();
    // Closed only after each widget that used the script has been destroyed.
    Core::CloseLuaState();
}
