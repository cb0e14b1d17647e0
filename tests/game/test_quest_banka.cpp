// The hint jar: its states and their times, the click that sends the
// butterfly to the screen's hint, the messages kept for the hint, the lid,
// and the butterfly's route.
#include "ispy/QuestBanka.h"

#include "base/GameGlobals.h"
#include "ISpyTestSupport.h"

#include "app/Input.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ispytest;

namespace {

// Tests step the jar by hand with this frame length, so a measured time can be off by a frame or
// so; the tolerances below are multiples of it.
const float kFrame = 1.0f / 60.0f;
const IPoint kJar(QuestBanka::kJarX, QuestBanka::kJarY);

// The hub widget: records its messages and answers the hint query.
class HubScreen : public GUI::Widget
{
public:
    // The jar is never handed this widget, so what it asks and sends must travel through the GUI
    // manager, where the fixture registers the "Shop" layer.
    HubScreen() : GUI::Widget("Shop") {}
    // Publisher and data are joined with one space, so a message without data is recorded with a
    // trailing space, as in "HideTrainWindow ".
    void AcceptMessage(const Message& m) override { heard.push_back(m.getPublisher() + " " + m.getData()); }
    Message QueryState(const Message& q) override
    {
        asked.push_back(q.getPublisher());
        Message answer(hint ? "NotEmpty" : "Empty");
        answer.getVariables().setFPoint("point", FPoint(1000.0f, 300.0f));
        return answer;
    }
    bool hint = true;
    std::vector<std::string> heard;
    std::vector<std::string> asked;
};

// Builds a positive answer for tests that replace askScreen. Those tests bypass
// HubScreen::QueryState, so nothing is added to hub->asked.
Message Hint(float x, float y)
{
    Message m("NotEmpty");
    m.getVariables().setFPoint("point", FPoint(x, y));
    return m;
}

class HintJar : public SceneTest
{
protected:
    HintJar()
    {
        // The raw pointer is kept only for inspection, because the layer owns the widget.
        // CurrentTrainStep is a global, so it is cleared here and again in the destructor; a step
        // left over from one test would otherwise make a later quest-mode click send an extra
        // message.
        hub = new HubScreen();
        auto* layer = new Layer("Shop");
        layer->AddWidget(hub);
        Core::guiManager().AddLayer(layer);
        CurrentTrainStep.clear();
    }
    ~HintJar() override { CurrentTrainStep.clear(); }

    // The move has to come first: MouseDown relies on the hover state left by the last MouseMove,
    // not on the point it is given. The result is true only when the butterfly was sent off.
    bool Click(QuestBanka& jar)
    {
        jar.MouseMove(kJar);
        return jar.MouseDown(kJar);
    }
    // Runs frames while the jar is in the state; the seconds it took.
    float TimeIn(QuestBanka& jar, int state, float limit = 60.0f)
    {
        // Returns 0 at once if the jar is not in the given state. A jar that never leaves the
        // state ends the loop at the limit, so a stuck state shows up as a wrong time and not as a
        // hang.
        float t = 0.0f;
        while (jar.jarState == state && t < limit) {
            jar.Update(kFrame);
            t += kFrame;
        }
        return t;
    }
    HubScreen* hub = nullptr; // owned by its layer
};

} // namespace

TEST_F(HintJar, AFlightRunsLaunchFlyRechargeRefillAndIsReadyAgain)
{
    QuestBanka jar;
    jar.SetMode("quest", "");
    EXPECT_EQ(jar.jarState, QuestBanka::Ready);
    EXPECT_EQ(jar.butterfly.state, QuestButterfly::Hover);
    EXPECT_EQ(jar.lid.state, QuestBankaCover::Charged);
    // The quest mode asks the hub by default.
    ASSERT_TRUE(Click(jar));
    EXPECT_EQ(hub->asked, std::vector<std::string>{"GetHintPosition"});
    EXPECT_EQ(sounds.played, std::vector<std::string>{"HintButterflyClick"});
    // A hint at (1000, 300) on the screen is (58, 275) in the butterfly's frame.
    EXPECT_EQ(jar.butterfly.hintPoint, Vector3(58.0f, 275.0f, 0.0f));
    // No Update has run yet, so the click itself must start both the butterfly and the lid.
    EXPECT_EQ(jar.butterfly.state, QuestButterfly::Leave);
    EXPECT_EQ(jar.lid.state, QuestBankaCover::FlyingOff);
    EXPECT_EQ(jar.lid.endPoint, FPoint(-110.0f, -39.0f));
    // A successful click drops the hover, which is why Click moves the mouse again each time.
    EXPECT_FALSE(jar.IsMouseOver());

    struct Stage {
        int state;
        float seconds;
    };
    // Each TimeIn call starts where the previous one stopped, so the stages must be listed in the
    // order the jar passes through them. Together they last 1 + 8 + 30 + 1 = 40 seconds.
    for (const Stage& stage : {Stage{QuestBanka::Launching, 1.0f}, Stage{QuestBanka::Flying, 8.0f},
                               Stage{QuestBanka::Recharging, 30.0f}, Stage{QuestBanka::Refilled, 1.0f}}) {
        // Launching takes 1 s and leaving 1.25 s, so about a quarter of a second of Leave is left
        // when Flying begins.
        if (stage.state == QuestBanka::Flying) {
            // The butterfly is still leaving the jar (1.25 s).
            EXPECT_EQ(jar.butterfly.state, QuestButterfly::Leave);
        }
        EXPECT_NEAR(TimeIn(jar, stage.state), stage.seconds, 2 * kFrame) << stage.state;
    }
    EXPECT_EQ(jar.jarState, QuestBanka::Ready);
    // The whole list is compared, so a sound that is repeated, missing or out of order fails here.
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"HintButterflyClick", "HintButterflyFly",
                                                       "HintButterflyStand", "HintButterflyReady"}));
    // Either idle state is accepted, since the butterfly may already have gone from hovering to
    // hopping.
    EXPECT_EQ(jar.butterfly.state == QuestButterfly::Hover || jar.butterfly.state == QuestButterfly::Hop, true);
    EXPECT_EQ(jar.lid.state, QuestBankaCover::Flash);
}

TEST_F(HintJar, ClicksThatSendNothing)
{
    QuestBanka jar;
    jar.SetMode("ispy", "");
    // No hint: the click sounds, the jar stays ready.
    jar.askScreen = [](const Message&) { return Message("Empty"); };
    EXPECT_FALSE(Click(jar));
    EXPECT_EQ(jar.jarState, QuestBanka::Ready);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"HintButterflyClick"});
    // A hint without a usable point: logged, nothing flies.
    for (Message answer : {Message("NotEmpty"), Hint(std::numeric_limits<float>::quiet_NaN(), 3.0f),
                           Hint(std::numeric_limits<float>::infinity(), 3.0f)}) {
        // The answers tried are one with no point at all, one with a NaN x and one with an
        // infinite x. In the last two y is a plain 3, so a single bad coordinate is enough to
        // refuse the hint.
        jar.askScreen = [answer](const Message&) { return answer; };
        EXPECT_FALSE(Click(jar));
        EXPECT_EQ(jar.jarState, QuestBanka::Ready);
    }
    EXPECT_NE(log.Text().find("without a point"), std::string::npos);
    // Not over the jar.
    jar.askScreen = [](const Message&) { return Hint(10.0f, 10.0f); };
    jar.MouseMove(IPoint(kJar.x + 40, kJar.y));
    EXPECT_FALSE(jar.IsMouseOver());
    // The press is on the jar's own point and is still refused, because the last move was 40
    // pixels to the side.
    EXPECT_FALSE(jar.MouseDown(kJar));
    // While recharging: nothing changes.
    ASSERT_TRUE(Click(jar));
    TimeIn(jar, QuestBanka::Launching);
    TimeIn(jar, QuestBanka::Flying);
    ASSERT_EQ(jar.jarState, QuestBanka::Recharging);
    // No frame runs between this copy and the comparison, so the timer can be compared exactly; a
    // click that restarted the recharge would change it.
    const float timer = jar.timer;
    EXPECT_FALSE(Click(jar));
    EXPECT_EQ(jar.jarState, QuestBanka::Recharging);
    EXPECT_EQ(jar.timer, timer);
}

TEST_F(HintJar, AfterFlightMessagesGoToTheHubAtTheHintInQuestModeOnly)
{
    for (const char* mode : {"quest", "ispy", "ranch_ispy"}) {
        // The hub outlives the three jars, so what it heard in the previous mode must be dropped.
        hub->heard.clear();
        QuestBanka jar;
        jar.SetMode(mode, "");
        jar.askScreen = [](const Message&) { return Hint(500.0f, 400.0f); };
        ASSERT_TRUE(Click(jar)) << mode;
        Message add("Add After Fly Message", "Tomato");
        add.getVariables().setString("message", "glow");
        jar.AcceptMessage(add);
        // This one has no "message" variable and is still queued.
        jar.AcceptMessage(Message("Add After Fly Message", "Pumpkin"));
        ASSERT_EQ(jar.afterFlight.size(), 2u);
        EXPECT_EQ(jar.afterFlight[0], std::make_pair(std::string("Tomato"), std::string("glow")));
        // The second condition ends the loop if AtHint is never seen; without it a broken route
        // would spin forever.
        while (jar.butterfly.state != QuestButterfly::AtHint && jar.jarState != QuestBanka::Recharging)
            jar.Update(kFrame);
        // The delivery is checked after one more frame with the butterfly already at the hint.
        jar.Update(kFrame);
        const bool quest = std::string(mode) == "quest";
        if (quest) {
            // Messages arrive in the order they were added. The "glow" text does not show because
            // HubScreen records only publisher and data.
            EXPECT_EQ(hub->heard, (std::vector<std::string>{"Start Quest Item Glow Tomato",
                                                            "Start Quest Item Glow Pumpkin"}));
            EXPECT_TRUE(jar.afterFlight.empty());
        } else {
            EXPECT_TRUE(hub->heard.empty()) << mode;
            EXPECT_EQ(jar.afterFlight.size(), 2u) << mode;
        }
        TimeIn(jar, QuestBanka::Flying);
        // Whatever the mode, nothing queued may survive the end of Flying, or it would be carried
        // into the next flight.
        EXPECT_TRUE(jar.afterFlight.empty()) << mode;
    }
    QuestBanka jar;
    jar.AcceptMessage(Message("Add After Fly Message", "Corn"));
    jar.OnClick(Message("Clear Messages"));
    EXPECT_TRUE(jar.afterFlight.empty());
}

TEST_F(HintJar, AScriptPressesTheJarWhereverTheMouseIs)
{
    QuestBanka jar;
    jar.SetMode("ranch_ispy", "");
    // Both the global mouse position and the jar's own hover are put far from the jar, so the
    // scripted press can depend on neither.
    Core::InputState::mousePos = IPoint(10, 700);
    jar.MouseMove(IPoint(10, 700));
    jar.OnClick(Message("ClickOnQuestButterfly"));
    EXPECT_EQ(jar.jarState, QuestBanka::Launching);
    EXPECT_EQ(hub->asked, std::vector<std::string>{"GetHintPosition"});
}

TEST_F(HintJar, TheTutorialStepIsClosedAndTheHintMarked)
{
    CurrentTrainStep = "TrainQuestDialog21";
    QuestBanka jar;
    jar.SetMode("quest", "");
    ASSERT_TRUE(Click(jar));
    EXPECT_EQ(hub->heard, std::vector<std::string>{"HideTrainWindow "});
    // Not in the other modes.
    hub->heard.clear();
    QuestBanka other;
    other.SetMode("ranch_ispy", "");
    ASSERT_TRUE(Click(other));
    EXPECT_TRUE(hub->heard.empty());
}

TEST_F(HintJar, TheFirstQuestFindsTheJarReadyAsItIs)
{
    QuestBanka jar;
    jar.askScreen = [](const Message&) { return Hint(500.0f, 400.0f); };
    ASSERT_TRUE(Click(jar));
    TimeIn(jar, QuestBanka::Launching);
    jar.AcceptMessage(Message("Add After Fly Message", "Corn"));
    // A non-empty second argument, given in mid-flight, makes the jar Ready but leaves the queue
    // alone. The next call, with an empty one, clears the queue, and its unknown mode name leaves
    // the mode at Quest.
    jar.SetMode("quest", "Iter1History2");
    EXPECT_EQ(jar.mode, QuestBanka::Quest);
    EXPECT_EQ(jar.jarState, QuestBanka::Ready);
    EXPECT_FLOAT_EQ(jar.duration, 0.2f);
    EXPECT_EQ(jar.afterFlight.size(), 1u); // kept: no reset
    jar.SetMode("nonsense", "");
    EXPECT_EQ(jar.mode, QuestBanka::Quest);
    EXPECT_TRUE(jar.afterFlight.empty());
}

TEST_F(HintJar, TheButterflyFliesItsRouteAndLeavesTheScreen)
{
    QuestBanka jar;
    jar.askScreen = [](const Message&) { return Hint(300.0f, 400.0f); };
    ASSERT_TRUE(Click(jar));
    std::vector<int> route{jar.butterfly.state};
    // 545 frames are about 9.08 s, just past 1 s of Launching and 8 s of Flying, so the run ends
    // early in Recharging.
    for (int i = 0; i < 9 * 60 + 5; ++i) {
        jar.Update(kFrame);
        // Only changes are recorded, so a state that lasts many frames appears once in the route.
        if (route.back() != jar.butterfly.state)
            route.push_back(jar.butterfly.state);
        ASSERT_TRUE(std::isfinite(jar.butterfly.x) && std::isfinite(jar.butterfly.y));
        ASSERT_GE(jar.butterfly.heading, 0.0f);
        ASSERT_LE(jar.butterfly.heading, 360.0f);
        if (jar.butterfly.state == QuestButterfly::AtHint) {
            // The butterfly's frame has its origin at (942, 25) on the screen, so the hint at
            // (300, 400) becomes (-642, 375). The looser bound on y leaves room for vertical
            // movement at the hint.
            EXPECT_NEAR(jar.butterfly.x, 300.0f - 942.0f, 0.5f);
            EXPECT_NEAR(jar.butterfly.y, 400.0f - 25.0f, 6.0f);
        }
    }
    EXPECT_EQ(route, (std::vector<int>{QuestButterfly::Leave, QuestButterfly::ToHint, QuestButterfly::AtHint,
                                       QuestButterfly::Rise, QuestButterfly::Away, QuestButterfly::Hidden}));
    EXPECT_EQ(jar.jarState, QuestBanka::Recharging);
}
