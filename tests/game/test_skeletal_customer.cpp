// The customer's figure on a fake owner: weighted animations, visit
// preparation, the action queue, its messages, the waggon's wheels and the
// lorry's sounds.
#include "customers/CustomerTable.h"
#include "customers/CustomersWidget.h"
#include "base/GameSounds.h"
#include "customers/SkeletalAnimation.h"
#include "customers/SkeletalCustomer.h"
#include "TestText.h"
#include "ContentFolder.h"

#include "../core/FilesTestUtil.h"

#include "core/Message.h"
#include "core/Random.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using ParsedXml = testsupport::ParsedXml;

// The path is joined at compile time from adjacent literals, so HM_SOURCE_DIR has to be defined as
// a string literal.
const std::string kWalker = HM_SOURCE_DIR "/tests/data/customers/walker.xml";

// The scale argument is the complete attribute text and not just its value, so an empty string
// leaves the attribute out. The extra text lands inside States and can add further State elements.
// In WEIGHTS, "b" has no probability and counts as 1, against the 3 of "a".
std::string CustomerXml(const std::string& path, const std::string& extra = "",
                        const std::string& scale = R"(walk_home_scale="1.5")")
{
    return R"(<Customer customerName="av1Walker" )" + scale + R"( finish_get_offset="200">
      <shiftToTake x="3" y="4"/>
      <SkeletalAnimation path=")" + path + R"("/>
      <States>
        <State name="STATE_GOIN"><anim name="walk"/></State>
        <State name="STATE_STAND"><anim name="stand"/></State>
        <State name="STATE_STAND_BUSKET"><anim name="happy"/></State>
        <State name="STATE_TOUCH_VEGETABLE"><anim name="takeStart"/></State>
        <State name="STATE_GO_OUT"><anim name="walk"/></State>
        <State name="WEIGHTS"><anim name="a" probability="3"/><anim name="b"/><anim name="zero" probability="0"/>
          <anim name="minus" probability="-4"/></State>
        <State name="ALL_ZERO"><anim name="first" probability="0"/><anim name="second" probability="0"/></State>
        )" + extra + R"(
      </States>
      <Actions><Action name="takeVegetable"><anim name="takeStart"/></Action></Actions>
    </Customer>)";
}

// Three places, all for fruit 3: vegetables with vegId 3 fit, and the basket is full after three
// of them.
const char* const kBasket = R"(<CustomerBusket name="1">
    <fly_point x="4" y="6"/>
    <PosInBusket id="0"><fruit id="3" x="1" y="2" angle="0"/></PosInBusket>
    <PosInBusket id="1"><fruit id="3" x="11" y="12" angle="0"/></PosInBusket>
    <PosInBusket id="2"><fruit id="3" x="21" y="22" angle="0"/></PosInBusket>
  </CustomerBusket>)";

// The fake registers itself as the game's sounds for as long as it lives and records what it is
// asked to play or fade. Code under test reaches it through that registration and needs no pointer
// from the fixture.
class Sounds : public GameSounds
{
public:
    Sounds() { SetGameSounds(this); }
    // The registration is taken back, so no pointer to a destroyed fake stays behind for the next
    // test.
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        played.push_back(name + (loop ? " loop" : ""));
        // A fixed id lets a test see that a later fade is aimed at the sample started here.
        return 7;
    }
    bool IsSamplePlaying(int) override { return true; }
    void FadeSampleTo(int id, float time, float volume) override
    {
        // std::to_string writes floats with six decimals, so a fade of 0.5 s to silence is
        // recorded as "7 0.500000 0.000000".
        fades.push_back(std::to_string(id) + " " + std::to_string(time) + " " + std::to_string(volume));
    }
    std::vector<std::string> played;
    std::vector<std::string> fades;
};

// A texture with sizes but no picture loaded, which is enough for the wheel's turning. Width 0
// plays the part of a missing picture.
struct Wheel : Render::Texture
{
    explicit Wheel(int w)
    {
        imageWidth = textureWidth = w;
        imageHeight = textureHeight = w;
    }
};

// The figure works on a fake owner and widget that the tests change freely between calls, and its
// script messages are collected instead of run. Owner, widget and the XML are declared before the
// figure, so they are destroyed after it. A typical test calls Make, then SetBasketKind to begin a
// visit, then queues actions and updates.
class Figure : public ::testing::Test
{
protected:
    void Make(const std::string& name, const std::string& path = kWalker, const std::string& extra = "",
              const std::string& scale = R"(walk_home_scale="1.5")")
    {
        // The same seed for each Make keeps the random choices, walking speeds and pay positions
        // the same from run to run.
        SeedRandom(11);
        owner.name = name;
        owner.widget = &widget;
        owner.spot = FPoint(500.0f, 20.0f);
        customerXml.reset(new ParsedXml(CustomerXml(path, extra, scale)));
        // The receiver is set before Load, so a message sent while loading would be collected too.
        figure.script = [this](const Message& m) { script.push_back(m); };
        figure.Load(customerXml->Root(), basketXml.Root(), &owner);
    }
    // The script messages of the name (the plans add their own once the
    // queue runs empty).
    int Said(const std::string& name) const
    {
        int n = 0;
        for (const Message& m : script)
            n += m.is(name) ? 1 : 0;
        return n;
    }
    // Time passes in n separate steps of dt, since actions start, end and hand over from update to
    // update.
    void Updates(int n, float dt)
    {
        for (int i = 0; i < n; ++i)
            figure.Update(dt);
    }
    int Count(const std::string& text) const
    {
        const std::string log = capture.Text();
        int n = 0;
        // The search goes on one character after each hit, so overlapping hits would count as
        // well.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    filestest::LogCapture capture;
    Sounds sounds;
    CustomersWidget widget;
    Customer owner;
    ParsedXml basketXml{kBasket};
    std::unique_ptr<ParsedXml> customerXml;
    SkeletalCustomer figure;
    std::vector<Message> script;
};

TEST_F(Figure, WeightedChoiceFollowsTheWeights)
{
    Make("farmer");
    int a = 0, b = 0, other = 0;
    // The expected shares are 3 / (3 + 1) = 0.75 and 1 / 4 = 0.25. Over 4000 draws the standard
    // deviation is about 0.007, so the tolerance of 0.03 leaves more than four of them.
    for (int i = 0; i < 4000; ++i) {
        const std::string name = figure.GetRandomAnim("WEIGHTS");
        (name == "a" ? a : name == "b" ? b : other)++;
    }
    EXPECT_EQ(0, other); // weight 0 and a negative weight are never drawn
    EXPECT_NEAR(a / 4000.0, 0.75, 0.03);
    EXPECT_NEAR(b / 4000.0, 0.25, 0.03);

    // All weights 0: reported, the first answers.
    EXPECT_EQ("first", figure.GetRandomAnim("ALL_ZERO"));
    EXPECT_EQ(1, Count("Not found rand anim with state ALL_ZERO"));

    // A key without animations: both reports once per visit, an empty name.
    EXPECT_EQ("", figure.GetRandomAnim("NOPE"));
    EXPECT_EQ("", figure.GetRandomAnim("NOPE"));
    EXPECT_EQ(1, Count("state NOPEhave not any anim"));
    // SetBasketKind begins a new visit, which clears the memory of what was already reported. The
    // next request for the same key is therefore logged a second time.
    figure.SetBasketKind();
    figure.GetRandomAnim("NOPE");
    EXPECT_EQ(2, Count("state NOPEhave not any anim"));

    // The stand of a basket customer.
    figure.basketKind = 0;
    // With basketKind 0 a request for STATE_STAND is answered from STATE_STAND_BUSKET, whose
    // animation is "happy". Kind 1 gets the plain "stand".
    EXPECT_EQ("happy", figure.GetRandomAnim("STATE_STAND"));
    figure.basketKind = 1;
    EXPECT_EQ("stand", figure.GetRandomAnim("STATE_STAND"));
}

TEST_F(Figure, SettingsAreRead)
{
    Make("farmer", kWalker, "", "");
    // The empty scale text leaves walk_home_scale out: the lack is reported once and 1 is used
    // instead.
    EXPECT_EQ(1, Count("walk_home_scale"));
    EXPECT_FLOAT_EQ(1.0f, figure.walkHomeScale);
    EXPECT_EQ(200, figure.finishGetOffset);
    EXPECT_EQ(IPoint(3, 4), figure.takeShift);
    EXPECT_EQ(FPoint(4.0f, 6.0f), figure.flyPoint);
    EXPECT_EQ("av1Walker", figure.customerName);
    ASSERT_NE(nullptr, figure.GetSkeleton());
    // This name is not in the customer's settings; the figure knows it from the skeleton file.
    EXPECT_TRUE(figure.KnowsAnimation("hodbaBusket"));
    // Entries from Actions are kept in the same map as those from States, under the action's name.
    EXPECT_EQ(1u, figure.GetAnimations().at("takeVegetable").size());
}

TEST_F(Figure, BasketKindRules)
{
    // One row holds the switches of widget and owner with the expected outcome. Kind 0 is a
    // basket, 1 a backpack and 2 bare hands; finishRun is 1 only for a basket in finish-pile mode.
    struct Case
    {
        bool normal, basket, backpack, finishPile;
        int kind, finishRun;
    };
    const Case cases[] = {
        {false, true, true, false, 2, 0},  // collector mode: hands
        {true, true, false, false, 0, 0},  {true, false, true, false, 1, 0}, {true, false, false, false, 2, 0},
        {true, true, false, true, 0, 1},   // finish run with a basket
        {true, false, true, true, 1, 0},   // no basket: no finish run
    };
    Make("farmer");
    // One figure goes through the rows without a new Load, so SetBasketKind has to replace the
    // results of the row before, including state and queue.
    for (const Case& c : cases) {
        widget.normalMode = c.normal;
        owner.enableBasket = c.basket;
        owner.enableBackpack = c.backpack;
        widget.finishMode = c.finishPile ? 1 : 0;
        figure.SetBasketKind();
        EXPECT_EQ(c.kind, figure.basketKind) << c.normal << c.basket << c.backpack << c.finishPile;
        EXPECT_EQ(c.finishRun, figure.finishRun);
        EXPECT_EQ("STATE_WAIT", figure.GetState());
        EXPECT_TRUE(figure.GetQueue().empty());
        EXPECT_GE(figure.payX, 200.0f);
        EXPECT_LT(figure.payX, 400.0f);
        // find returns 0 only when the text stands at the very start, so this checks that the
        // visit id begins with the customer's name.
        EXPECT_EQ(0u, figure.GetVisitId().find("av1Walker_"));
    }
    // Both flags: either container, each about half the time.
    widget.finishMode = 0;
    owner.enableBasket = owner.enableBackpack = true;
    // Kind 1 adds one and kind 0 nothing, so the sum counts backpacks. For 200 even choices 100
    // are expected with a standard deviation of about 7, which puts the bounds 60 and 140 more
    // than five deviations away.
    int backpacks = 0;
    for (int i = 0; i < 200; ++i) {
        figure.SetBasketKind();
        backpacks += figure.basketKind;
    }
    EXPECT_GT(backpacks, 60);
    EXPECT_LT(backpacks, 140);

    // A table with three vegetables or fewer: hands.
    VegetableContainer table;
    // The container has just been built and nothing was put into it, so it falls under the limit
    // of three.
    owner.table = &table;
    figure.SetBasketKind();
    EXPECT_EQ(2, figure.basketKind);
    // The rule about small tables must not decide the next case, which needs a backpack customer.
    owner.table = nullptr;

    // Normal mode hides the carried things; a backpack customer keeps its pack.
    owner.enableBasket = false;
    figure.SetBasketKind();
    Bone* pack = figure.GetSkeleton()->FindBone("backpackback");
    Bone* veg = figure.GetSkeleton()->FindBone("vegetable");
    // Both bones are used through their pointers below, so the test stops here if the skeleton
    // lacks one.
    ASSERT_TRUE(pack && veg);
    EXPECT_TRUE(pack->GetTextureChanger().IsVisible());
    EXPECT_FALSE(veg->GetTextureChanger().IsVisible());
}

TEST_F(Figure, WaggonWheelsTurnWithTheRoad)
{
    // The skeleton path leads nowhere on purpose: the wheels turn by the figure's position and
    // need no bones.
    Make("waggon", "missing/nowhere.xml");
    Wheel wheel(60);
    figure.SetWheelTexture(&wheel);
    widget.normalMode = false;
    figure.SetBasketKind();
    EXPECT_FLOAT_EQ(-80.0f, figure.GetPosition().y);
    figure.SetPosition(figure.GetPosition() + FPoint(10.0f, 0.0f));
    figure.DrawLoad();
    // The move is taken as a chord of the wheel: 2 * asin(10 / 60) is about 19.19 degrees for 10
    // pixels and a wheel 60 wide. DrawLoad advances the angle, so the test draws after each move.
    EXPECT_NEAR(19.19f, figure.GetWheelAngle(), 0.01f);

    // A jump wider than the wheel: half a turn at most, never NaN.
    figure.SetPosition(figure.GetPosition() + FPoint(500.0f, 0.0f));
    figure.DrawLoad();
    // 500 / 60 lies outside the domain of asin. Held at 1 it gives 2 * 90 = 180 degrees, added to
    // the angle so far.
    EXPECT_NEAR(19.19f + 180.0f, figure.GetWheelAngle(), 0.01f);

    // No wheel picture: the angle stays.
    Wheel none(0);
    // A width of 0 would be the divisor in the turn, so the angle must be left as it is.
    figure.SetWheelTexture(&none);
    figure.SetPosition(figure.GetPosition() + FPoint(10.0f, 0.0f));
    figure.DrawLoad();
    EXPECT_NEAR(19.19f + 180.0f, figure.GetWheelAngle(), 0.01f);

    // Its walk targets lie 80 pixels lower.
    figure.AddWalkAction("walk", IPoint(100, 20), 1.0f);
    // The target was given as y 20 and is stored as 20 + 80 = 100.
    EXPECT_FLOAT_EQ(100.0f, figure.GetQueue().back().target.y);
}

TEST_F(Figure, WithoutSkeletonTheVisitStillRuns)
{
    Make("farmer", "missing/nowhere.xml");
    EXPECT_EQ(1, Count("File missing/nowhere.xml not found!"));
    figure.SetBasketKind();
    figure.SetState("STATE_GOIN");
    figure.AddWalkAction("", IPoint(300, 20), 1.0f);
    // The message joins the last queued action, here the walk, and goes out when that action ends.
    figure.AddMessageAction(Message("OnStartStand"));
    // The loop stops at the first script message. The limit of 400 steps, 20 seconds of game time,
    // makes a walk that does not end fail the checks below instead of hanging the test.
    for (int i = 0; i < 400 && script.empty(); ++i)
        figure.Update(0.05f);
    // When the message arrives the figure stands exactly on the target, so the walk's last step is
    // set and not merely approached.
    EXPECT_EQ(FPoint(300.0f, 20.0f), figure.GetPosition());
    ASSERT_EQ(1u, script.size());
    // The message was queued without a receiver; the figure fills in the owner's name.
    EXPECT_TRUE(script[0].is("OnStartStand", "farmer"));
    // Reported once for the visit, not in every frame.
    EXPECT_EQ(1, Count("state STATE_GOINhave not any anim"));
    EXPECT_EQ(1, Count("Try to set anim with empty name"));
    figure.AcceptMessage(Message("Finish"));
    EXPECT_EQ("STATE_FINISH", figure.GetState());
    // The Finish message changes the owner as well as the figure's own state.
    EXPECT_EQ(4, owner.state);
}

TEST_F(Figure, MessageOnAnEmptyQueueRidesAOneSecondStand)
{
    Make("farmer", "missing/nowhere.xml");
    figure.SetBasketKind();
    figure.AddMessageAction(Message("OnStartStand"));
    ASSERT_EQ(1u, figure.GetQueue().size());
    EXPECT_EQ(CustomerAction::Stand, figure.GetQueue().front().kind);
    EXPECT_FLOAT_EQ(1.0f, figure.GetQueue().front().time);
    // Nine steps make 0.9 s, just short of the stand's one second. The two after it pass the end
    // for certain, since ten float steps of 0.1 need not add up to exactly 1.
    Updates(9, 0.1f);
    EXPECT_TRUE(script.empty());
    Updates(2, 0.1f);
    ASSERT_EQ(1, Said("OnStartStand"));
    // The plans may have queued actions of their own by now. Clearing them puts the next stand at
    // the front, where its time runs from the first update.
    figure.Queue().clear();

    // In finish-pile mode a stand still runs down in real time.
    widget.finishMode = 1;
    figure.AddStandAction(1.0f, 1.0f);
    figure.AddMessageAction(Message("OnStartStand"));
    // The same step counts as before must give the same result, as finish-pile mode speeds up
    // walks and counted animations but not a stand.
    Updates(9, 0.1f);
    EXPECT_EQ(1, Said("OnStartStand"));
    Updates(2, 0.1f);
    EXPECT_EQ(2, Said("OnStartStand"));
}

TEST_F(Figure, CountedAnimationPlaysItsCountAndFinishPileDoublesIt)
{
    Make("farmer");
    figure.SetBasketKind();
    figure.AddAnimByCountAction("takeStart", 1.0f, 3);
    figure.AddMessageAction(Message("OnStartStand"));
    float t = 0.0f;
    std::vector<int> counts;
    while (script.empty() && t < 10.0f) {
        figure.Update(0.02f);
        t += 0.02f;
        // The front action's count is noted when it differs from the last one noted. It holds the
        // plays still to come, so three plays read 3, 2, 1. An empty queue has no front, hence the
        // check before it.
        if (!figure.GetQueue().empty() && (counts.empty() || counts.back() != figure.GetQueue().front().count))
            counts.push_back(figure.GetQueue().front().count);
    }
    EXPECT_EQ((std::vector<int>{3, 2, 1}), counts);
    // 0.3 + 3 * 0.6 = 2.1 seconds. The tolerance of 0.12 is six update steps of 0.02.
    EXPECT_NEAR(2.1f, t, 0.12f); // the 0.3 s start and three plays of 0.6 s
    const float normal = t;

    widget.finishMode = 1;
    script.clear();
    // Actions the plans added after the first run would otherwise play before the counted
    // animation and spoil the timing.
    figure.Queue().clear();
    figure.AddAnimByCountAction("takeStart", 1.0f, 3);
    figure.AddMessageAction(Message("OnStartStand"));
    for (t = 0.0f; script.empty() && t < 10.0f; t += 0.02f)
        figure.Update(0.02f);
    // About 2.1 / 2 = 1.05 seconds: the start as well as the plays must run at double speed to
    // come this close.
    EXPECT_NEAR(normal / 2.0f, t, 0.1f);

    figure.AddAnimByCountAction("", 1.0f, 1);
    EXPECT_EQ(1, Count("Try to AddAnimByCountAction with empty name"));
}

TEST_F(Figure, WalksLerpAndEndWhereTheyAim)
{
    Make("farmer");
    figure.SetBasketKind();
    figure.SetPosition(FPoint(500.0f, 20.0f));
    // The first walk aims at the x where the figure already stands, a distance of 0. It must end
    // without dividing by that distance, and the second walk then starts in the same update.
    figure.AddWalkAction("walk", IPoint(500, 20), 1.0f);
    figure.AddWalkAction("walk", IPoint(400, 20), 1.0f);
    figure.Update(0.0f); // no sideways move: ends at once, dt 0 included
    ASSERT_EQ(1u, figure.GetQueue().size());
    EXPECT_EQ(FPoint(500.0f, 20.0f), figure.GetPosition());
    // The reference is read only while this walk is still at the front. The rate is copied, and
    // the loop that ends the walk no longer uses the reference.
    const CustomerAction& walk = figure.GetQueue().front();
    EXPECT_TRUE(walk.started);
    // 60 to 119 pixels a second over 100 pixels.
    EXPECT_GE(walk.rate, 0.6f);
    // The rate is the share of the way covered per second: 60 / 100 = 0.6 up to 119 / 100 = 1.19.
    EXPECT_LT(walk.rate, 1.2f);
    EXPECT_TRUE(figure.IsWalking());
    const float rate = walk.rate;
    figure.Update(0.1f);
    EXPECT_NEAR(0.1f * rate, walk.time, 1e-5f);
    EXPECT_LT(figure.GetPosition().x, 500.0f);
    EXPECT_GT(figure.GetPosition().x, 400.0f);
    widget.finishMode = 1; // walks go twice as fast
    figure.Update(0.1f);
    // The walk's time is a share of the way too. After 0.1 s at normal and 0.1 s at double speed
    // it is (0.1 + 0.2) * rate.
    EXPECT_NEAR(0.3f * rate, walk.time, 1e-5f);
    // The exact comparison works because the end of a walk puts the figure on its target. A walk
    // that missed it would run out the 100 steps and fail below.
    for (int i = 0; i < 100 && figure.GetPosition().x != 400.0f; ++i)
        figure.Update(0.1f);
    EXPECT_EQ(FPoint(400.0f, 20.0f), figure.GetPosition());
    EXPECT_FALSE(std::isnan(figure.GetPosition().x));
}

TEST_F(Figure, CutQueueOffScreenDropsTheFinish)
{
    Make("farmer");
    figure.SetBasketKind();
    figure.SetPosition(FPoint(400.0f, 20.0f));
    // The target lies left of the screen. The Finish queued next belongs to this walk, and the
    // stand after it is a second action.
    figure.AddWalkAction("walk", IPoint(-50, 20), 1.0f);
    figure.AddMessageAction(Message("Finish"));
    figure.AddStandAction(2.0f, 1.0f);
    Updates(5, 0.1f);
    const FPoint here = figure.GetPosition();
    EXPECT_LT(here.x, 400.0f);
    figure.CutQueue();
    // Just the walk in progress is left: the stand is gone, and so is the Finish the walk carried,
    // which keeps the visit from ending.
    ASSERT_EQ(1u, figure.GetQueue().size());
    EXPECT_TRUE(figure.GetQueue().front().endMessages.empty());
    figure.Update(0.02f);
    // The cut walk no longer moves toward -50; the figure stays where it was when the queue was
    // cut.
    EXPECT_EQ(here, figure.GetPosition());
    EXPECT_EQ("STATE_WAIT", figure.GetState());

    // A counted animation left at the front plays once more.
    figure.Queue().clear();
    figure.AddAnimByCountAction("takeStart", 1.0f, 5);
    figure.AddStandAction(1.0f, 1.0f);
    figure.CutQueue();
    ASSERT_EQ(1u, figure.GetQueue().size());
    // The count drops from 5 to 1, so the animation ends after a full play instead of breaking off
    // in the middle.
    EXPECT_EQ(1, figure.GetQueue().front().count);
}

TEST_F(Figure, TakeVegetableFillsTheHandBones)
{
    Make("farmer");
    figure.SetBasketKind();
    Message take("TakeVegetable");
    take.getVariables().setInt("vegId", 3);
    take.getVariables().setInt("numKucha", 0);
    // The uniqId1 and size1 describe a second vegetable taken along with the first, which is why a
    // second hand bone appears below.
    take.getVariables().setInt("uniqId", 1);
    take.getVariables().setFloat("size", 0.7f);
    take.getVariables().setFloat("size1", 1.4f);
    take.getVariables().setInt("uniqId1", 2);
    figure.AcceptMessage(take);
    EXPECT_EQ(3, figure.vegetableInHand);
    EXPECT_EQ(1, figure.payState);
    SkeletalAnimation& s = *figure.GetSkeleton();
    EXPECT_TRUE(s.FindBone("vegetable")->GetTextureChanger().IsVisible());
    EXPECT_TRUE(s.FindBone("vegetable2")->GetTextureChanger().IsVisible());
    // The second vegetable is shown by "vegetable2"; "vegetable1" stays hidden.
    EXPECT_FALSE(s.FindBone("vegetable1")->GetTextureChanger().IsVisible());
    // The bone is switched to visible but starts fully transparent.
    EXPECT_FLOAT_EQ(0.0f, s.FindBone("vegetable")->GetAlpha());
    // The expected 2.0 equals size1 / size, 1.4 / 0.7.
    EXPECT_FLOAT_EQ(2.0f, s.FindBone("vegetable2")->GetTextureChanger().GetCurrentTexture()->scale);
    ASSERT_EQ(1u, script.size());
    EXPECT_TRUE(script[0].is("OnTakeVegetableInHand", "farmer"));
    // The outgoing variable is spelled "vegID" and the incoming one "vegId"; a receiver has to use
    // the matching spelling.
    EXPECT_EQ(3, script[0].getVariables().getInt("vegID"));
    EXPECT_FALSE(script[0].getVariables().getBool("all"));

    // A required variable missing: logged, nothing happens.
    Message partial("TakeVegetable");
    // vegId alone is not enough. The 3 already in the hand must stay, which shows that no part of
    // the incomplete message was applied.
    partial.getVariables().setInt("vegId", 5);
    figure.AcceptMessage(partial);
    EXPECT_EQ(3, figure.vegetableInHand);
    EXPECT_EQ(1, Count("lacks"));
    Message dead("chip dead");
    figure.AcceptMessage(dead);
    // The count includes the report for the message before, so "chip dead" without its variables
    // adds exactly one.
    EXPECT_EQ(2, Count("lacks"));
}

TEST_F(Figure, GetAllVegetablesIntoAFullBasketAddsOneForced)
{
    Make("farmer");
    figure.SetBasketKind();
    Message all("GetAllVegetables");
    all.getVariables().setInt("numKucha", 0);
    all.getVariables().setInt("vegId", 3);
    // Two are asked for each time and the basket has three places, so the three calls meet it
    // empty, with one place left, and full.
    all.getVariables().setInt("local_count", 2);
    figure.AcceptMessage(all);
    EXPECT_EQ(2u, figure.GetBasket().GetContents().size());
    EXPECT_EQ(1, figure.GetBasket().CountFreePlaces());
    figure.AcceptMessage(all); // one place left: min(1, 2)
    EXPECT_EQ(3u, figure.GetBasket().GetContents().size());
    EXPECT_EQ(0, figure.GetBasket().CountFreePlaces());
    figure.AcceptMessage(all); // full: exactly one, forced
    // The forced one goes beyond the three places, so the contents can outnumber the places, while
    // the free places stay at 0.
    EXPECT_EQ(4u, figure.GetBasket().GetContents().size());
    ASSERT_EQ(3u, script.size());
    // The flag tells the script that a whole lot was taken; for a single TakeVegetable it is
    // false.
    EXPECT_TRUE(script[0].getVariables().getBool("all"));
}

TEST_F(Figure, LorryFadesItsEngineAndClucksOncePerPass)
{
    Make("lorry");
    widget.normalMode = false;
    figure.SetBasketKind();
    // The start of the visit sets off the engine, as a loop.
    EXPECT_EQ((std::vector<std::string>{"match3_truck loop"}), sounds.played);
    figure.AddAnimByCountAction("11", 1.0f, 3);
    // At most one cluck from one pass of "11" through 0.75 to its next start.
    int clucks = 0, inPass = 0;
    float last = 0.0f;
    for (int i = 0; i < 200; ++i) {
        figure.Update(0.02f);
        const float progress = figure.GetSkeleton()->GetProgress();
        // Progress falls back only when a new play starts, so a drop begins a new count of clucks.
        if (progress < last)
            inPass = 0;
        last = progress;
        int now = 0;
        for (const std::string& s : sounds.played)
            now += s == "match3_cluckson";
        // The fake's list only grows, so the difference to the last total is what this update
        // added.
        inPass += now - clucks;
        clucks = now;
        EXPECT_LE(inPass, 1) << i;
    }
    // Three plays give at least three clucks. More are allowed, as the 4 seconds may outlast the
    // queued plays and other actions follow.
    EXPECT_GE(clucks, 3);
    figure.AcceptMessage(Message("Finish"));
    // The fade is aimed at id 7, the one handed out when the engine started, and brings it to
    // volume 0 in half a second.
    EXPECT_EQ((std::vector<std::string>{"7 0.500000 0.000000"}), sounds.fades);
    EXPECT_EQ("STATE_FINISH", figure.GetState());
    figure.Queue().clear();
    // The stand is added after Finish, so it can only leave the queue if a finished figure still
    // worked through it.
    figure.AddStandAction(1.0f, 1.0f);
    Updates(10, 0.1f); // a finished figure leaves its queue alone
    EXPECT_EQ(1u, figure.GetQueue().size());
}

TEST_F(Figure, ScreenToSkeletonInvertsTheDrawing)
{
    Make("farmer");
    figure.SetPosition(FPoint(321.0f, 45.0f));
    for (const FPoint p : {FPoint(0.0f, 0.0f), FPoint(17.0f, -30.0f), FPoint(-5.5f, 80.25f)}) {
        const FPoint back = figure.ScreenToSkeleton(figure.SkeletonToScreen(p));
        EXPECT_NEAR(p.x, back.x, 1e-3f);
        EXPECT_NEAR(p.y, back.y, 1e-3f);
    }
    // A point far off the screen stands for a bone that is not found, so a caller gets coordinates
    // in any case.
    EXPECT_EQ(FPoint(-2000.0f, -2000.0f), figure.GetBoneScreenPosition("nobone", FPoint(0.0f, 0.0f)));
    Bone* head = figure.GetSkeleton()->FindBone("head");
    const FPoint onScreen = figure.GetBoneScreenPosition("head", FPoint(2.0f, 3.0f));
    // Comparing in skeleton coordinates takes the figure's own placement out again and leaves the
    // bone's part, which LocalToSkeleton gives directly.
    const FPoint inSkeleton = figure.ScreenToSkeleton(onScreen);
    const FPoint expected = head->LocalToSkeleton(FPoint(2.0f, 3.0f));
    EXPECT_NEAR(expected.x, inSkeleton.x, 1e-3f);
    EXPECT_NEAR(expected.y, inSkeleton.y, 1e-3f);
}

// The figures of the game's customer list load and walk a visit with every
// bone, animation and key they name.
TEST(CustomerFigureContent, TheListedCustomersWalkWithoutReports)
{
    filestest::LogCapture capture;
    testsupport::ContentFolder contentFolder;
    // The file names below are relative, so the folder has to be entered before anything is read.
    ASSERT_TRUE(contentFolder.Enter());
    auto read = [](const char* name) {
        std::stringstream text;
        text << std::ifstream(name).rdbuf();
        return std::make_unique<ParsedXml>(text.str());
    };
    // The nodes of rapidxml point into the parsed text, so both documents must stay alive while
    // the loop hands their elements to figures.
    auto settings = read("CustomersSettings.xml");
    auto baskets = read("CustomerBuskets.xml");
    int customers = 0;
    for (auto* element = settings->Root()->first_node("Customer"); element;
         element = element->next_sibling("Customer")) {
        // first_attribute gives null for a missing attribute and its value is read at once, so the
        // listed customers must have busketName, customerName and both enable attributes.
        const std::string basketName = element->first_attribute("busketName")->value();
        rapidxml::xml_node<char>* basket = baskets->Root()->first_node("CustomerBusket");
        while (basket && basketName != basket->first_attribute("name")->value())
            basket = basket->next_sibling("CustomerBusket");
        // The search ends with null when no basket has the name, and the name is printed to show
        // which customer refers to it.
        ASSERT_NE(nullptr, basket) << basketName;
        CustomersWidget widget;
        Customer owner;
        owner.name = element->first_attribute("customerName")->value();
        owner.widget = &widget;
        // Once there, it waits: it still wants something at its spot.
        widget.normalMode = false;
        // The spot and the walk's target share x 600, so the figure has no reason to move on once
        // it has arrived.
        owner.spot = FPoint(600.0f, 20.0f);
        owner.count = 1;
        owner.enableBasket = std::string(element->first_attribute("enable_busket")->value()) == "true";
        owner.enableBackpack = std::string(element->first_attribute("enable_rucksack")->value()) == "true";
        SkeletalCustomer figure;
        // Messages are accepted and dropped: with no script to answer them, the figure must get
        // through the visit alone.
        figure.script = [](const Message&) {};
        figure.Load(element, basket, &owner);
        figure.SetBasketKind();
        figure.SetState("STATE_GOIN");
        figure.AddWalkAction("", IPoint(600, 20), 1.0f);
        figure.AddStandAction(1.0f, 1.0f);
        figure.AddAnimByCountAction(figure.GetRandomAnim("STATE_TOUCH_VEGETABLE"), 1.0f, 2);
        // 300 steps of 0.05 s are 15 seconds, enough for the queued actions to finish and for the
        // plans to take over.
        for (int i = 0; i < 300; ++i)
            figure.Update(0.05f);
        EXPECT_FLOAT_EQ(600.0f, figure.GetPosition().x) << owner.name;
        ++customers;
    }
    // The number guards against a loop that found no customers and so checked nothing. It has to
    // change along with the customer list.
    EXPECT_EQ(4, customers);
    // Reports about missing bones, animations or keys are found by this text in the log, which is
    // printed whole when one turns up.
    EXPECT_EQ(std::string::npos, capture.Text().find("Assertion failed")) << capture.Text();
    EXPECT_TRUE(contentFolder.Leave());
}

} // namespace
