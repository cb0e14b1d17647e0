// What persons say and decide: the talk queue with its text bubble and
// thought cloud, phrases and dialogue lines, the behaviour choice with its
// script callbacks, the messages every person understands, and the script
// methods driven from Lua.
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/PeopleParent.h"
#include "people/DialogController.h"
#include "base/GameGlobals.h"
#include "base/SoundCueTable.h"
#include "TestPerson.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <luabind/luabind.hpp>

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using persontest::TestPerson;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error, so a missing script shows up later, when its functions are not found.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Registers itself as the receiver of sound cues for as long as it lives. The destructor puts back
// null, so that no cue reaches a destroyed recorder after the test.
struct SoundRecord : CueSounds {
    SoundRecord() { SetCueSounds(this); }
    ~SoundRecord() override { SetCueSounds(nullptr); }
    int PlaySample(const std::string& name) override
    {
        played.push_back(name);
        return 1;
    }
    void SetPan(int, float p) override { pan = p; }
    std::vector<std::string> played;
    // The start value lies far outside the pans expected here, so a pan that was never set cannot
    // pass for a real one.
    float pan = -9.0f;
};

// Keeps the publisher name of each message in order of arrival, which is enough to check which
// messages were passed on and in what sequence.
struct RecordingWidget : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message& message) override { received.push_back(message.getPublisher()); }
    std::vector<std::string> received;
};

// A ranch object that records what it is told.
struct RecordingObject : GardenObject {
    explicit RecordingObject(const std::string& objectName) : GardenObject(objectName) {}
    void AcceptMessage(const Message& message) override { received.push_back(message); }
    // Whole messages are stored, not just names, because the tests read variables such as "mirror"
    // from them afterwards.
    std::vector<Message> received;
};

// The persons' texts of the content folder, loaded once.
void LoadPersonTexts()
{
    // The static makes the load happen once per process, and its result is remembered, so a failed
    // load fails each test that calls this. ASSERT needs a function returning void, which is why
    // the check sits here and not in the fixture's constructor.
    static const bool loaded =
        Core::GetTextTable().LoadTextsXml(std::string(HM_SOURCE_DIR) + "/content/text/PersonTexts.xml");
    ASSERT_TRUE(loaded);
}

// Puts a person with known global settings at a known place, with log, error boxes and sounds
// recorded. Tests queue items or actions, advance time with Run or Step and then read the person's
// state. The mode flag and the GUI layers are global, so the destructor resets them for the next
// test.
class PersonTalk : public ::testing::Test
{
protected:
    PersonTalk()
    {
        PersParent::mapsLoaded = true;
        // A fixed seed makes the weighted draws the same on each run.
        SeedRandom(11);
        gameInfo.SetTextSpeed(1.0f);
        gameInfo.SetScreenSaverMode(false);
        LoadPersonTexts();
        // The base handler answers; the test person records first.
        person.onMessage = [this](const Message& m) { person.PeopleParent::AcceptMessage(m); };
        // This spot is clear of the screen edges, so the edge rules for the bubble do not come
        // into play unless a test moves the person. The expected pan is also worked out from x =
        // 400.
        person.x = 400.0f;
        person.y = 300.0f;
    }
    ~PersonTalk() override
    {
        gameInfo.SetScreenSaverMode(false);
        Core::guiManager().DeleteAllLayers();
    }
    void Run(float seconds, float dt = 0.05f)
    {
        // The small tolerance absorbs float rounding in the sum. Run(0.3f) takes six steps of
        // 0.05, where a sum just below 0.3 would otherwise add a seventh. A time that is no
        // multiple of dt is rounded up to a whole step.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            person.Step(dt);
    }
    // Recording widgets "Garden" and "Shop" in layers of those names.
    void AddScene()
    {
        // The tests keep the widget pointers just to read what was received; the layers are
        // cleared through the GUI manager in the destructor. Without this call the two names lead
        // to no widget, which some tests rely on.
        auto* gardenLayer = new Layer("Garden");
        garden = new RecordingWidget("Garden");
        gardenLayer->AddWidget(garden);
        auto* shopLayer = new Layer("Shop");
        shop = new RecordingWidget("Shop");
        shopLayer->AddWidget(shop);
        Core::guiManager().AddLayer(gardenLayer);
        Core::guiManager().AddLayer(shopLayer);
    }

    // The recorders are declared before the person, so they are built earlier and destroyed later,
    // and anything it reports at either end is still caught.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    SoundRecord sounds;
    TestPerson person;
    RecordingWidget* garden = nullptr;
    RecordingWidget* shop = nullptr;
};

// ---- the talk queue and the bubble -------------------------------------------------------

TEST_F(PersonTalk, TextItemsLastTheirReadingTimeAndUnknownIdsQueueNothing)
{
    // Each pair holds a text id and the seconds its queue item must last at text speed 1.
    const std::pair<const char*, float> cases[] = {{"PersonTalk10", 2.0f}, {"PersonTalk30", 3.0f}, {"PersonTalk60", 5.4f}};
    for (const auto& c : cases)
        person.AddTalkText(c.first);
    person.AddTalkTextByTime("PersonTalk10", 7.5f);
    person.AddTalkText("NoSuchPersonText");
    person.AddTalkTextByTime("NoSuchPersonText", 1.0f);
    // Six calls leave four items: the three timed by their text and the one with a given time. The
    // two unknown ids add a log line each and no item.
    ASSERT_EQ(person.talkQueue.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(person.talkQueue[i].kind, TalkItem::Text);
        EXPECT_NEAR(person.talkQueue[i].time, cases[i].second, 1e-4f) << cases[i].first;
    }
    EXPECT_FLOAT_EQ(person.talkQueue[3].time, 7.5f);
    EXPECT_EQ(testsupport::Count(log.Text(), "try AddTalkText, but such text dosn't exist: NoSuchPersonText"), 2);

    // Null is accepted here and still queues an item, of kind Empty, unlike an unknown text id.
    person.AddTextToTalkQueue(nullptr);
    person.AddPictureToTalkQueue(2.0f, nullptr);
    EXPECT_EQ(person.talkQueue[4].kind, TalkItem::Empty);
    EXPECT_EQ(person.talkQueue[5].kind, TalkItem::Empty);
}

TEST_F(PersonTalk, TheBubbleOpensShowsAndIsGoneWhenItsItemEnds)
{
    AddScene();
    // The long wait keeps an action running, so the steps below do not run out of actions and
    // start a behaviour choice in the middle of the timing.
    person.Wait(100.0f);
    person.AddTalkText("PersonTalk30");
    person.Step(0.05f);
    // The bubble states as this test walks through them: 2 while opening, 0 when open, 3 while
    // closing and 1 when gone.
    EXPECT_EQ(person.textBubbleState, 2);
    // The item lasts 3.0 s, and the show time is half a second less, matching a quarter second
    // each for opening and closing.
    EXPECT_FLOAT_EQ(person.bubbleShowTime, 2.5f);
    EXPECT_EQ(garden->received, (std::vector<std::string>{"UpdateDialogState"}));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"TalkPeople"}));
    // The pan follows the person's x: 400 is 112 left of 512, which gives -0.21875, and scaled by
    // 0.7 about -0.153. Negative means left.
    EXPECT_NEAR(sounds.pan, (400.0f - 512.0f) / 512.0f * 0.7f, 1e-5f);
    Run(0.3f);
    EXPECT_EQ(person.textBubbleState, 0) << "open after 0.25 s";
    // Together with the earlier steps this makes 2.9 s of the 3.0 s item, so the bubble is already
    // closing. The next 0.3 s pass the end and empty the queue.
    Run(2.55f);
    EXPECT_EQ(person.textBubbleState, 3);
    Run(0.3f);
    EXPECT_EQ(person.textBubbleState, 1);
    EXPECT_TRUE(person.talkQueue.empty());

    // State 9 holds the queue; an invisible person is silent.
    person.dialogState = 9;
    person.alpha = 0.0f;
    person.AddTalkText("PersonTalk10");
    Run(0.5f);
    EXPECT_FALSE(person.talkQueue.front().started);
    person.dialogState = 0;
    Run(0.1f);
    EXPECT_EQ(person.textBubbleState, 2);
    // The count is still the one from the first bubble: at alpha 0 the bubble opens but no second
    // sound is played.
    EXPECT_EQ(sounds.played.size(), 1u);
}

// What a person says waits for no one: while a dialogue shows, a tutorial
// window is up or the hub lays a plate over the ranch, nothing new opens,
// and an open bubble or cloud closes.
TEST_F(PersonTalk, ChatterHoldsBackUnderADialogueATutorialWindowOrAPlate)
{
    AddScene();
    filestest::ScratchFolder folder;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when LoadDialogs reads it.
    std::ofstream("dialogues.xml") << "<D><Dialogs Name='Talk'><Phrase nameWindow='Nowhere' textId='PersonTalk10'/>"
                                      "</Dialogs></D>";
    DialogController dialogue;
    dialogue.LoadDialogs(nullptr, "dialogues.xml");
    bool plate = false;
    // The callback holds a reference to the local flag, so the plate can be switched by assigning
    // to it. It must be taken out again before the flag goes out of scope.
    PeopleParent::plateShown = [&plate] { return plate; };
    // Each entry switches one kind of hold on or off, so the loop can put all three through the
    // same steps.
    const std::pair<const char*, std::function<void(bool)>> holds[] = {
        {"dialogue",
         [&](bool on) {
             if (on) {
                 dialogue.StartDialog("Talk", "", 100);
             } else {
                 dialogue.CloseDialog();
                 // Closing starts a fade, and the dialogue counts as shown until that has run, so
                 // time is advanced past it before the hold is taken as lifted.
                 dialogue.Update(1.5f); // faded out
             }
         }},
        {"tutorial window", [](bool on) { TrainWindowShown = on; }},
        {"plate", [&](bool on) { plate = on; }},
    };
    for (const auto& [what, hold] : holds) {
        // First half: bubble and cloud start closed and the hold is on, so asking for either must
        // leave both at 1.
        person.textBubbleState = 1;
        person.cloudState = 1;
        hold(true);
        person.ShowText(Core::GetTextTable().GetText("PersonTalk10"), 2.0f);
        person.ShowDreamCloud(nullptr, 2.0f);
        EXPECT_EQ(person.textBubbleState, 1) << what;
        EXPECT_EQ(person.cloudState, 1) << what;

        hold(false);
        // Second half: with the hold lifted both open, and half a second is enough to reach state
        // 0. The hold then returns, and another half second must bring them back to 1 although
        // their 2 s are not over.
        person.ShowText(Core::GetTextTable().GetText("PersonTalk10"), 2.0f);
        person.ShowDreamCloud(nullptr, 2.0f);
        Run(0.5f);
        ASSERT_EQ(person.textBubbleState, 0) << what;
        ASSERT_EQ(person.cloudState, 0) << what;
        hold(true);
        Run(0.5f);
        EXPECT_EQ(person.textBubbleState, 1) << what << ": the open bubble stays";
        EXPECT_EQ(person.cloudState, 1) << what << ": the open cloud stays";
        hold(false);
    }
    // The callback refers to a local of this test and would dangle if it stayed registered.
    PeopleParent::plateShown = nullptr;
}

TEST_F(PersonTalk, TheBubbleSideFollowsTheScreenEdgesAndTheDialogue)
{
    struct Case {
        float x, y;
        int dialogSide;
        bool right, above;
    };
    // Near the right edge (x 980) the bubble moves to the left, and low on the screen (y 620) it
    // goes below. Dialogue side 1 asks for the left, but at x 30 there is no room there, so the
    // last case expects it on the right and below.
    const Case cases[] = {
        {500.0f, 300.0f, 0, true, true},  {980.0f, 300.0f, 0, false, true}, {30.0f, 300.0f, 0, true, true},
        {500.0f, 620.0f, 0, true, false}, {500.0f, 300.0f, 1, false, true}, {30.0f, 300.0f, 1, true, false},
    };
    for (const Case& c : cases) {
        person.x = c.x;
        person.y = c.y;
        person.dialogSide = c.dialogSide;
        // Marking the bubble as gone makes each ShowText a new opening, so the side is chosen
        // afresh for the case's position.
        person.textBubbleState = 1;
        person.ShowText(Core::GetTextTable().GetText("PersonTalk60"), 2.0f);
        EXPECT_EQ(person.bubbleOnRight, c.right) << c.x << " " << c.y << " side " << c.dialogSide;
        EXPECT_EQ(person.bubbleAbove, c.above) << c.x << " " << c.y << " side " << c.dialogSide;
    }
    // The offsets: Linda unmirrored, mirrored, and Tom.
    EXPECT_EQ(person.bubbleOffset, IPoint(20, 85));
    person.mirrored = true;
    // A null text is enough here, since the offset depends on the person and the mirroring and not
    // on the words.
    person.ShowText(nullptr, 1.0f);
    EXPECT_EQ(person.bubbleOffset, IPoint(25, 85));
    TestPerson tom("Tom");
    tom.ShowText(nullptr, 1.0f);
    EXPECT_EQ(tom.bubbleOffset, IPoint(25, 65));

    // No bubble while the no-talk time runs.
    person.textBubbleState = 1;
    // The state must stay at 1: while this time is above zero, ShowText opens nothing.
    person.notShowPhraseTime = 1.0f;
    person.ShowText(nullptr, 1.0f);
    EXPECT_EQ(person.textBubbleState, 1);
}

TEST_F(PersonTalk, ClearTalkActionKeepsTheFirstTextAndEndsItInTime)
{
    person.Wait(100.0f);
    person.AddTalkText("PersonTalk60");
    person.AddTalkText("PersonTalk30");
    person.AddTalkText("PersonTalk10");
    // 2.4 s of the 5.4 s text pass, which leaves 3.0 s. The tolerance of 0.06 allows for about one
    // step of 0.05.
    Run(2.4f);
    ASSERT_EQ(person.textBubbleState, 0);
    ASSERT_NEAR(person.talkQueue.front().time, 3.0f, 0.06f);
    person.AddPictureToTalkQueue(2.0f, nullptr);
    // The cloud is set to open by hand, so that the clearing has something to close. It must go to
    // 3, closing, and not vanish at once.
    person.cloudState = 0;
    // The argument is the time left to the text being shown: 3.0 s are cut to 1.0 s, while the two
    // waiting texts and the picture are dropped.
    person.ClearTalkAction(1.0f);
    EXPECT_EQ(person.talkQueue.size(), 1u);
    EXPECT_FLOAT_EQ(person.talkQueue.front().time, 1.0f);
    EXPECT_TRUE(person.talkBusy);
    EXPECT_EQ(person.cloudState, 3);
    // After 0.9 s of the remaining second the bubble is closing. Another 0.15 s go past the end,
    // which empties the queue and clears talkBusy.
    Run(0.9f);
    EXPECT_EQ(person.textBubbleState, 3);
    Run(0.15f);
    EXPECT_TRUE(person.talkQueue.empty());
    EXPECT_EQ(person.textBubbleState, 1);
    EXPECT_FALSE(person.talkBusy);
}

TEST_F(PersonTalk, TextsForTheFirstActionComeAtMostEveryTwoSeconds)
{
    person.phrasePacks["Pack"] = {"PersonTalk10", "PersonTalk30"};
    // An empty phrase is enough, because the name alone decides that an "ActiveTalkText" message
    // is queued.
    person.activePhrases["Active"] = {};
    person.Wait(100.0f);
    person.AddTextToFirstAction("PersonTalk10");
    // This text comes straight after the first, so it is dropped and the action keeps one message.
    person.AddTextToFirstAction("PersonTalk30");
    ASSERT_EQ(person.actions.front().timedMessages.size(), 1u);
    EXPECT_EQ(person.actions.front().timedMessages[0].message.data, "PersonTalk10");
    // Setting the counter stands in for two seconds passing. Without it the next text would be
    // refused like the second one above.
    person.timeSinceText = 2.0f;
    // A pack name stands for all of its texts, so this one call adds two messages.
    person.AddTextToFirstAction("Pack");
    person.timeSinceText = 2.0f;
    person.AddTextToFirstAction("Active");
    const auto& timed = person.actions.front().timedMessages;
    ASSERT_EQ(timed.size(), 4u);
    EXPECT_EQ(timed[1].message.data, "PersonTalk10");
    EXPECT_EQ(timed[2].message.data, "PersonTalk30");
    EXPECT_EQ(timed[3].message.publisher, "ActiveTalkText");

    // By time: a message with the time, or the pack's lines.
    person.AddTalkActionByTime("PersonTalk60", 2.5f);
    person.AddTalkActionByTime("Pack", 2.5f);
    const auto& last = person.actions.back().timedMessages;
    EXPECT_EQ(last[4].message.publisher, "TalkTextByTime");
    Message byTime = last[4].message;
    EXPECT_FLOAT_EQ(byTime.getVariables().getFloat("time"), 2.5f);
    EXPECT_EQ(last[5].message.publisher, "TalkText");
    EXPECT_EQ(last.size(), 7u);
}

TEST_F(PersonTalk, PhraseWeightsDropWhenChosenAndRecoverWhenPassed)
{
    PhraseSet set;
    SetPhrase high;
    high.textId = "High";
    high.probability = high.maxProbability = 3.0f;
    SetPhrase low = high;
    low.textId = "Low";
    low.probability = low.maxProbability = 0.5f;
    SetPhrase never = high;
    never.textId = "Never";
    // The condition asks for level 2, and the level is 0 without a ranch, so this phrase may never
    // be drawn.
    never.conditions.push_back(PurchaseCondition{3, true, 2}); // no ranch: level 0
    set.phrases = {low, never, high};
    // Draws until each has been chosen once.
    bool sawHigh = false, sawLow = false;
    // The loop ends once both phrases have been seen, and 40 draws bound it. Just the first choice
    // of each is checked, because the weights move with each draw.
    for (int i = 0; i < 40 && !(sawHigh && sawLow); ++i) {
        const float lowBefore = set.phrases[0].probability;
        std::string id;
        ASSERT_TRUE(person.ChoosePhrase(set, id));
        ASSERT_NE(id, "Never");
        if (id == "High" && !sawHigh) {
            sawHigh = true;
            // High still has its full 3.0 at its first choice, so being chosen takes it to a
            // tenth, 0.3. Low was passed over in that draw and gains 0.05, but not beyond its
            // maximum of 0.5.
            EXPECT_NEAR(set.phrases[2].probability, 0.3f, 1e-5f);
            EXPECT_NEAR(set.phrases[0].probability, std::min(0.5f, lowBefore + 0.05f), 1e-5f);
        } else if (id == "Low" && !sawLow) {
            sawLow = true;
            EXPECT_FLOAT_EQ(set.phrases[0].probability, 0.5f);
        }
    }
    EXPECT_TRUE(sawHigh && sawLow);
    PhraseSet none;
    none.phrases = {never};
    std::string id = "x";
    // With no phrase whose conditions hold, the call returns false and also clears the id, so an
    // old value cannot be taken for a choice.
    EXPECT_FALSE(person.ChoosePhrase(none, id));
    EXPECT_TRUE(id.empty());
}

TEST_F(PersonTalk, ActivePhrasesAndPurchaseTalksQueueTheirSteps)
{
    person.ReadCommonSettings(std::string(HM_SOURCE_DIR) + "/content/Linda_Settings.xml");
    // The phrase becomes two actions in order: a walk to (512, 500), then an animation played
    // twice that sends "RunHearts" half a second in.
    person.RunActiveTalk("LindaComeHere");
    ASSERT_EQ(person.actions.size(), 2u);
    EXPECT_EQ(person.actions[0].type, 2);
    EXPECT_EQ(person.actions[0].target, IPoint(512, 500));
    EXPECT_EQ(person.actions[1].type, 6);
    EXPECT_EQ(person.actions[1].count, 2);
    ASSERT_EQ(person.actions[1].timedMessages.size(), 1u);
    EXPECT_EQ(person.actions[1].timedMessages[0].message.publisher, "RunHearts");
    EXPECT_FLOAT_EQ(person.actions[1].timedMessages[0].delay, 0.5f);

    person.actions.clear();
    person.RunActiveTalk("NoSuchPhrase");
    EXPECT_TRUE(person.actions.empty());
    EXPECT_NE(log.Text().find("No such active phrase: NoSuchPhrase"), std::string::npos);

    // Unknown kind: reported, the half-second wait queued all the same.
    EXPECT_FALSE(person.RunTalkingAboutPurchase("nonsense"));
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_FLOAT_EQ(person.actions[0].time, 0.5f);
    EXPECT_EQ(person.actions[0].startMessages[0].message.data, "Talk");
    EXPECT_NE(log.Text().find("No such type talking: nonsense"), std::string::npos);
    // Without a ranch every purchase stands at level 0: the "Spring absent" talk holds.
    person.actions.clear();
    ASSERT_TRUE(person.RunTalkingAboutPurchase("purchaseAbsent"));
    // The half-second wait comes first here too, and the chosen talk's animation with its text
    // follows it as the second action.
    ASSERT_EQ(person.actions.size(), 2u);
    EXPECT_EQ(person.actions[1].name, "Linda_Stand0");
    EXPECT_EQ(person.actions[1].timedMessages[0].message.data, "LindaNoWater");
    EXPECT_FLOAT_EQ(person.purchaseTalks[1].weight, 0.2f);
    EXPECT_FALSE(person.RunTalkingAboutPurchase("purchaseAppear")); // the bench is not bought
}

TEST_F(PersonTalk, DialogueLinesCutTheQueueAndEndTheStep)
{
    person.Wait(10.0f);
    person.AddEndMessageToLastAction(Message("Later"));
    person.AddAnimByCountAction("Linda_Stand0", 1.0f, 3, false);
    // An endless action would never end by itself, so the cut has to clear this flag as well as
    // the time.
    person.actions.front().endless = true;
    person.AddTalkText("PersonTalk10");
    // Side 0 means the person is in no dialogue. The line is then reported, but the queue is cut
    // and the end message added all the same.
    person.dialogSide = 0;
    person.StartDialogTalkWithEnd("UnknownLine", true, false);
    EXPECT_NE(log.Text().find("Person StartDialogTalk, but not in dialog. Phrase: UnknownLine"), std::string::npos);
    // Only the current action stays, cut short; the line's end joins it.
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_FLOAT_EQ(person.actions[0].time, 0.0f);
    EXPECT_FLOAT_EQ(person.actions[0].animSpeed, 2.0f);
    EXPECT_FALSE(person.actions[0].endless);
    EXPECT_TRUE(person.talkQueue.empty());
    EXPECT_EQ(person.actions[0].endMessages.back().message.publisher, "FinishDialogAction");

    // The line's bubble closing in a dialogue ends the step.
    person.actions.clear();
    person.dialogSide = 2;
    person.WaitOtherPerson();
    person.AddEndMessageToLastAction(Message("FinishDialogAction"));
    // The bubble is set to open by hand, so that closing it is a real change.
    person.textBubbleState = 0;
    person.CloseTextBubble();
    // Closing only marks the step as due to end. The next Step ends the action and sends its end
    // message, which is why nothing is expected as received before it.
    EXPECT_TRUE(person.truncatePending);
    person.Step(0.01f);
    EXPECT_EQ(person.received.back(), "FinishDialogAction");

    // "d0" only ends the behaviour.
    person.actions.clear();
    person.StartDialogTalk("d0");
    EXPECT_TRUE(person.actions.empty());
    person.PrepareDialogLine();
    EXPECT_TRUE(person.textAfterAction);
    EXPECT_EQ(person.pushCounter, 1);
}

// Shows where the message for leaving the seat ends up. On the chair it joins the current action.
// Lying in the hammock, a second action is added that carries it; when already climbing out, it
// joins the current one. In the hammock with an unrelated animation it is sent at once, and with
// neither seat nothing is sent.
TEST_F(PersonTalk, StandingUpForALineLeavesChairAndHammock)
{
    struct Case {
        bool chair, hammock;
        const char* anim;
        std::size_t actions;
        const char* lastEnd; // on the last action, "" for none
        bool sentAtOnce;
    };
    const Case cases[] = {
        {true, false, "SitChair7", 1, "StandChair", false},
        {false, true, "Hammock5", 2, "StandGamak", false},
        {false, true, "FromHammock5", 1, "StandGamak", false},
        {false, true, "Neytral1", 1, "", true},
        {false, false, "Neytral1", 1, "", false},
    };
    for (const Case& c : cases) {
        person.actions.clear();
        person.received.clear();
        // Two waits are queued so that the test sees the current one cut to zero time and the
        // later one dropped.
        person.Wait(10.0f);
        person.Wait(3.0f);
        person.onChair = c.chair;
        person.inHammock = c.hammock;
        person.currentAnim = c.anim;
        person.StandUp();
        ASSERT_EQ(person.actions.size(), c.actions) << c.anim;
        EXPECT_FLOAT_EQ(person.actions[0].time, 0.0f);
        const auto& ends = person.actions.back().endMessages;
        EXPECT_EQ(ends.empty() ? std::string() : ends.back().message.publisher, c.lastEnd) << c.anim;
        const bool sent = std::find(person.received.begin(), person.received.end(), "StandGamak") != person.received.end();
        EXPECT_EQ(sent, c.sentAtOnce) << c.anim;
    }
    // Gone (state 6): nothing changes.
    person.dialogState = 6;
    person.Wait(4.0f);
    person.StandUp();
    // One action was left by the last case and one was just queued, and both are still there.
    EXPECT_EQ(person.actions.size(), 2u);

    // In quest mode the later actions' quest commands are sent before they go.
    person.dialogState = 7;
    person.onChair = person.inHammock = false;
    person.actions.clear();
    person.received.clear();
    person.Wait(1.0f);
    person.Wait(2.0f);
    // The command sits on the second wait, the one that is removed, so it would be lost if the
    // removal did not send it.
    person.AddEndMessageToLastAction(Message("Script Quest Command", "step"));
    person.InterruptForDialog();
    EXPECT_EQ(person.actions.size(), 1u);
    EXPECT_EQ(person.received, (std::vector<std::string>{"Script Quest Command"}));
}

// ---- behaviour choice ------------------------------------------------------------------

class PersonBehaviour : public PersonTalk
{
protected:
    // The order matters: the script interfaces are registered before the person is handed to Lua,
    // since luabind needs the class to be known. The person is passed as a PeopleParent pointer,
    // so scripts see the methods bound for that class.
    PersonBehaviour()
    {
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        RegisterGameScriptApi(L);
        luabind::globals(L)["person"] = static_cast<PeopleParent*>(&person);
        RunLuaString(ReadFile(std::string(HM_TEST_DATA) + "/persons/callbacks.lua"));
    }
    // This body runs before the base class's members are destroyed, so Lua is closed while the
    // person its global points to still exists.
    ~PersonBehaviour() override { Core::CloseLuaState(); }
    // Asks the script for its list of callbacks called so far, as one string. The tests clear the
    // list by assigning an empty table to "called".
    std::string Called()
    {
        lua_State* L = Core::GetLuaState();
        lua_getglobal(L, "CalledList");
        lua_call(L, 0, 1);
        // The text is copied before the pop, because Lua may free the string once it is off the
        // stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

TEST_F(PersonBehaviour, EachDialogStateCallsItsScript)
{
    // The wait length differs between the callbacks, so it confirms from the queued action which
    // one ran. The last case has state 0 but a dialogue side, and the side wins over the state.
    struct Case {
        int state;
        int side;
        const char* called;
        float wait;
    };
    const Case cases[] = {
        {0, 0, "Linda_Logic", 5.0f},       {9, 0, "Linda_Logic", 5.0f},
        {7, 0, "Linda_Quest_Logic", 6.0f}, {8, 0, "Linda_ISpy_Logic", 7.0f},
        {3, 0, "Linda_RunRandomActionInMainMenu", 8.0f}, {0, 1, "Linda_Dialog_Action", -1.0f},
    };
    for (const Case& c : cases) {
        RunLuaString("called = {}");
        person.actions.clear();
        person.received.clear();
        person.dialogState = c.state;
        person.dialogSide = c.side;
        person.ChooseBehaviour();
        EXPECT_EQ(Called(), c.called) << c.state;
        ASSERT_EQ(person.actions.size(), 1u) << c.state;
        EXPECT_FLOAT_EQ(person.actions[0].time, c.wait) << c.state;
        // State 9 goes back to 0 within the one choice.
        EXPECT_EQ(person.dialogState, c.state == 9 ? 0 : c.state);
    }
    // Six choices leave three entries, below the five that PushRecentState keeps, so none has been
    // pushed out.
    EXPECT_EQ(person.recentStates.size(), 3u);
}

TEST_F(PersonBehaviour, ACallbackThatQueuesNothingGetsAOneSecondWaitReportedOnce)
{
    TestPerson tester("Tester");
    // The global is pointed at the tester, so that callbacks which use it act on this person and
    // not on the fixture's Linda.
    luabind::globals(Core::GetLuaState())["person"] = static_cast<PeopleParent*>(&tester);
    // States 0 and 8 come twice, yet their report must appear once. Each round still gets its
    // one-second wait, so the person does not go without an action.
    for (int state : {0, 0, 7, 8, 8}) {
        tester.actions.clear();
        tester.dialogState = state;
        tester.ChooseBehaviour();
        ASSERT_EQ(tester.actions.size(), 1u);
        EXPECT_FLOAT_EQ(tester.actions[0].time, 1.0f);
    }
    const std::string text = log.Text();
    EXPECT_EQ(testsupport::Count(text, "The behaviour Tester_Logic queued no action"), 1);
    EXPECT_EQ(testsupport::Count(text, "The behaviour Tester_Quest_Logic queued no action"), 1);
    EXPECT_EQ(testsupport::Count(text, "No script function Tester_ISpy_Logic"), 1);
}

TEST_F(PersonBehaviour, RandomActionsDrawByWeightAndTire)
{
    // A seed whose first draw lands in the third interval of 0.5, 0.5, 2.
    int seed = 1;
    for (;; ++seed) {
        SeedRandom(seed);
        // The weights add up to 3 and A and B fill the range from 0 to 1, so a scaled draw of 1 or
        // more picks C.
        if (static_cast<float>(RandomDraw()) / 32768.0f * 3.0f >= 1.0f)
            break;
    }
    // The search used up the draw it was testing. Seeding again makes RunRandomAction get that
    // same value first.
    SeedRandom(seed);
    person.stateWeights["A"] = StateWeight{0.5f, 1.0f, 0.5f};
    person.stateWeights["B"] = StateWeight{0.5f, 1.0f, 0.5f};
    person.stateWeights["C"] = StateWeight{2.0f, 2.0f, 0.5f};
    person.RunRandomAction(false);
    // The chosen C is multiplied by its 0.5 and falls from 2.0 to 1.0, while A and B, passed over,
    // each rise by 0.1 to 0.6.
    EXPECT_FLOAT_EQ(person.stateWeights["C"].weight, 1.0f);
    EXPECT_FLOAT_EQ(person.stateWeights["A"].weight, 0.6f);
    EXPECT_FLOAT_EQ(person.stateWeights["B"].weight, 0.6f);
    EXPECT_EQ(Called(), "Linda_RunRandomAction C");
    // In this state the same draw goes to a different callback, the one ending in "Molcha".
    person.dialogState = 5;
    person.RunRandomAction(false);
    EXPECT_NE(Called().find("Linda_RunRandomActionMolcha"), std::string::npos);

    person.stateWeights.clear();
    // With an empty table there is nothing to draw from, which is reported in the log.
    person.RunRandomAction(true);
    EXPECT_NE(log.Text().find("No eny random action"), std::string::npos);
}

TEST_F(PersonBehaviour, ScreensaverLindaWaitsAndOthersActThroughTheirCallback)
{
    gameInfo.SetScreenSaverMode(true);
    // In screensaver mode Linda gets one long wait and no script is called, as the empty list
    // shows.
    person.ChooseBehaviour();
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_FLOAT_EQ(person.actions[0].time, 100.0f);
    EXPECT_EQ(Called(), "");

    TestPerson tester("Tester");
    luabind::globals(Core::GetLuaState())["person"] = static_cast<PeopleParent*>(&tester);
    // With a single state in the table the draw has just one outcome, so the callback's arguments
    // are known without a chosen seed.
    tester.stateWeights["Sit"] = StateWeight{1.0f, 1.0f, 0.5f};
    tester.ChooseBehaviour();
    EXPECT_EQ(Called(), "Tester_RunRandomActionScreensaver Sit false");
    ASSERT_EQ(tester.actions.size(), 1u);
    EXPECT_FLOAT_EQ(tester.actions[0].time, 3.0f);
}

TEST_F(PersonBehaviour, StrongRainSendsThePersonHomeThenItWaits)
{
    filestest::ScratchFolder folder;
    fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
    Garden ranch("Garden");
    ranch.raining = true;
    ranch.rainStrength = 0.9f;
    // The place is what the first choice below walks to, as long as the rain is strong.
    person.SetPosInRain(IPoint(640, 700), 3);
    person.ChooseBehaviour();
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_EQ(person.actions[0].type, 2);
    EXPECT_EQ(person.actions[0].target, IPoint(640, 700));
    EXPECT_EQ(Called(), "");

    person.actions.clear();
    // Putting the person on the rain place by hand stands in for the finished walk. The next
    // choice must then be a 5 s wait and not another walk.
    person.x = 640.0f;
    person.y = 700.0f;
    person.ChooseBehaviour();
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_EQ(person.actions[0].type, 0);
    EXPECT_FLOAT_EQ(person.actions[0].time, 5.0f);

    // Light rain: the script decides again.
    ranch.rainStrength = 0.1f;
    person.actions.clear();
    person.ChooseBehaviour();
    EXPECT_EQ(Called(), "Linda_Logic");
}

TEST_F(PersonBehaviour, NewPurchasesAreTalkedAboutOnlyWhenThereAreAny)
{
    EXPECT_FALSE(person.RunNewAction());
    EXPECT_TRUE(person.actions.empty());
    // Each entry pairs a purchase kind with a flag. The callback is expected to be given the Bench
    // entry, whose flag is false.
    person.newPurchases = {{PersParent::GetPurchaseKind("Bench", false), false}, {0, true}};
    EXPECT_TRUE(person.RunNewAction());
    EXPECT_EQ(Called(), "TalkAfterPurchase Bench");
    ASSERT_EQ(person.actions.size(), 1u);
    EXPECT_EQ(person.actions[0].startMessages.back().message.publisher, "DeleteLastBuyingPurchase");
    // A single step starts the action, which sends its start message and so removes the bench.
    // Until then the purchase stays in the list.
    Run(0.05f);
    ASSERT_EQ(person.newPurchases.size(), 1u);
    EXPECT_TRUE(person.newPurchases[0].second);
    person.dialogState = 7;
    EXPECT_FALSE(person.RunNewAction());
    person.alpha = 0.0f;
    EXPECT_FALSE(person.RunNewAction());
}

TEST_F(PersonBehaviour, NearestOutPurchasePointAndRecentStates)
{
    // The person stands at (400, 300), so the second point, 20 and 10 away, beats the first at 300
    // and 200. The arrow stored with the chosen point is returned along with it.
    person.outPurchasePoints[4] = {OutPurchasePoint{IPoint(100, 100), 2}, OutPurchasePoint{IPoint(420, 310), 6}};
    const OutPurchasePoint p = person.FindNearestPoint(4);
    EXPECT_EQ(p.point, IPoint(420, 310));
    EXPECT_EQ(p.arrow, 6);
    // A kind with no points gives a zero point and arrow 0, not an error.
    const OutPurchasePoint none = person.FindNearestPoint(9);
    EXPECT_EQ(none.point, IPoint(0, 0));
    EXPECT_EQ(none.arrow, 0);
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
        person.PushRecentState(s);
    // Six names were pushed and five are kept, oldest first, so "a" has dropped out.
    EXPECT_EQ(person.recentStates, (std::vector<std::string>{"b", "c", "d", "e", "f"}));

    LittlePeople hand;
    EXPECT_FALSE(hand.IsBusy());
    hand.dialogState = 3;
    EXPECT_TRUE(hand.IsBusy());
    // The state is cleared again, so the behaviour number alone accounts for the second busy
    // answer.
    hand.dialogState = 0;
    hand.behaviourNumber = 12;
    EXPECT_TRUE(hand.IsBusy());
}

// ---- messages ----------------------------------------------------------------------------

class PersonMessages : public PersonTalk
{
protected:
    // The objects are members of this class and are already built when the body runs, so their
    // addresses can be stored. "Ghost" has an entry but a null object, for the tests of a name
    // without anything on the ranch.
    PersonMessages()
    {
        person.usableObjects["Leyka"] = UsableObject{IPoint(300, 400), 2, &can, false, {}, {}, {}, {}, {}};
        person.usableObjects["Vedro"] = UsableObject{IPoint(500, 200), 6, &bucket, false, {}, {}, {}, {}, {}};
        person.usableObjects["Ghost"] = UsableObject{IPoint(10, 10), 1, nullptr, false, {}, {}, {}, {}, {}};
    }
    RecordingObject can{"Leyka"};
    RecordingObject bucket{"Vedro"};
};

TEST_F(PersonMessages, DropObjectPutsItAtTheFeetOrWhereTold)
{
    person.AcceptMessage(Message("DropObject")); // hands free: nothing
    EXPECT_TRUE(can.received.empty());

    person.heldObject = "Leyka";
    person.x = 300.0f;
    person.y = 400.0f;
    person.direction = 2;
    Message drop("DropObject", "Leyka");
    // The place with x at -500 is not used, nor is the arrow sent with it. The object goes by the
    // person's own position and direction: 300 - 110 = 190 and 400 - 95 = 305, with direction 2.
    drop.getVariables().setPoint("pos", IPoint(-500, 0));
    drop.getVariables().setInt("arrow", 1);
    person.AcceptMessage(drop);
    EXPECT_EQ(can.x, 190.0f);
    EXPECT_EQ(can.y, 305.0f);
    EXPECT_EQ(person.usableObjects["Leyka"].place, IPoint(300, 400));
    EXPECT_EQ(person.usableObjects["Leyka"].direction, 2);
    ASSERT_EQ(can.received.size(), 1u);
    EXPECT_EQ(can.received[0].publisher, "SetProject");
    EXPECT_TRUE(person.heldObject.empty());

    // Told where, facing 6 (mirrored); values of the wrong kind read as 0.
    person.heldObject = "Vedro";
    Message told("DropObject");
    told.getVariables().setPoint("pos", IPoint(600, 250));
    told.getVariables().setInt("arrow", 6);
    // "pos" and "posObj" are separate: the second says where the object itself is put, so the
    // bucket's x becomes 480 and not 600.
    told.getVariables().setPoint("posObj", IPoint(480, 155));
    person.AcceptMessage(told);
    EXPECT_EQ(bucket.x, 480.0f);
    Message project = bucket.received.back();
    EXPECT_TRUE(project.getVariables().getBool("mirror"));
    person.heldObject = "Vedro";
    Message odd("DropObject");
    odd.getVariables().setString("pos", "far");
    odd.getVariables().setFloat("arrow", 2.0f);
    person.AcceptMessage(odd);
    EXPECT_EQ(person.usableObjects["Vedro"].place, IPoint(0, 0));
    EXPECT_EQ(person.usableObjects["Vedro"].direction, 0);
}

TEST_F(PersonMessages, TakingASecondObjectPutsTheFirstBack)
{
    // The person stands away from the can's stored place, which shows below which of the two
    // positions is used to put it back.
    person.x = 203.0f;
    person.y = 455.0f;
    person.AcceptMessage(Message("TakeObject", "Leyka"));
    EXPECT_EQ(person.heldObject, "Leyka");
    // A held object is moved out of view to the left; it stays in the table and keeps its stored
    // place.
    EXPECT_EQ(can.x, -500.0f);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"DropObjectInStore"}));
    person.AcceptMessage(Message("TakeObject", "Vedro"));
    EXPECT_NE(log.Text().find("Linda already has this object in hand: Leyka"), std::string::npos);
    EXPECT_EQ(person.heldObject, "Vedro");
    // The can returns to its stored place (300, 400), which gives 190 and 305. Worked out from the
    // person's feet, x would have been 93.
    EXPECT_EQ(can.x, 190.0f);
    EXPECT_EQ(can.y, 305.0f);
    EXPECT_EQ(bucket.x, -500.0f);
    // Unknown names are reported and move nothing.
    person.AcceptMessage(Message("TakeObject", "Nothing"));
    EXPECT_EQ(person.heldObject, "Vedro");
    person.AcceptMessage(Message("AddWalkToObjectAction", "Nothing"));
    EXPECT_TRUE(person.actions.empty());
    // A known name without a ranch object still counts as held. The log reports the lack, and the
    // null pointer is not followed.
    person.AcceptMessage(Message("TakeObject", "Ghost"));
    EXPECT_EQ(person.heldObject, "Ghost");
    EXPECT_NE(log.Text().find("TakeObject: no ranch object for Ghost"), std::string::npos);
}

// Each walk goes to the front, so the later request comes first: Vedro, Ghost, then the waits of 3
// s and 4 s.
TEST_F(PersonMessages, AWalkToAnObjectGoesBeforeEverythingQueued)
{
    person.Wait(3.0f);
    person.Wait(4.0f);
    person.AcceptMessage(Message("AddWalkToObjectAction", "Ghost"));
    person.AcceptMessage(Message("AddWalkToObjectAction", "Vedro"));
    ASSERT_EQ(person.actions.size(), 4u);
    EXPECT_EQ(person.actions[0].type, 2);
    EXPECT_EQ(person.actions[0].target, IPoint(500, 200));
    EXPECT_TRUE(person.actions[0].endMessages.empty()); // the bucket is taken by animation
    // The walk to "Ghost" carries the message that takes the object on arrival, unlike the walk to
    // "Vedro".
    EXPECT_EQ(person.actions[1].endMessages[0].message.publisher, "TakeObject");
    EXPECT_FLOAT_EQ(person.actions[3].time, 4.0f);
}

TEST_F(PersonMessages, SkipCurrentPhraseOnlyAfterTheFirstSecond)
{
    person.Wait(100.0f);
    person.AddTalkText("PersonTalk60");
    Run(0.6f);
    // At 0.6 s the request is ignored: the 5.4 s text still has about 4.8 s left and the wait
    // about 99.4 s.
    person.AcceptMessage(Message("SkipCurrentPhrase"));
    EXPECT_GT(person.talkQueue.front().time, 4.0f);
    EXPECT_GT(person.actions.front().time, 90.0f);
    Run(0.6f);
    // Now 1.2 s have passed, so text and current action are both cut to zero. The next steps
    // remove the item and start closing the bubble.
    person.AcceptMessage(Message("SkipCurrentPhrase"));
    EXPECT_EQ(person.talkQueue.front().time, 0.0f);
    EXPECT_EQ(person.actions.front().time, 0.0f);
    EXPECT_FLOAT_EQ(person.actions.front().animSpeed, 2.0f);
    Run(0.1f);
    EXPECT_TRUE(person.talkQueue.empty());
    EXPECT_EQ(person.textBubbleState, 3);

    person.AddTalkText("PersonTalk10");
    person.newPurchases = {{1, false}};
    person.AcceptMessage(Message("Reset"));
    EXPECT_TRUE(person.talkQueue.empty());
    EXPECT_TRUE(person.newPurchases.empty());
    // Reset takes the bubble straight to gone from closing, without waiting for the animation.
    EXPECT_EQ(person.textBubbleState, 1);
}

TEST_F(PersonMessages, RanchAndHubMessagesArePassedOnOrDroppedWithOneLine)
{
    // Sent twice before the scene exists, to show that the missing ranch is reported once and not
    // per message.
    person.AcceptMessage(Message("FinishQuest"));
    person.AcceptMessage(Message("FinishQuest"));
    person.AcceptMessage(Message("EndHistoryMode"));
    EXPECT_EQ(testsupport::Count(log.Text(), "no ranch scene for the message FinishQuest"), 1);
    EXPECT_EQ(testsupport::Count(log.Text(), "no widget Shop for the message EndHistoryMode"), 1);

    AddScene();
    const char* const ranchNames[] = {"Quest Command", "SetShowQuestHelp", "SetNotShowQuestHelp", "BenchStartAction",
                                      "Script Quest Command", "Find Quest Item", "Use Quest Item", "PlayBuildSound",
                                      "LightOnWindow", "LightOffWindow", "SetTalkActivePerson", "EndWaitPerson",
                                      "FinishQuest"};
    for (const char* n : ranchNames)
        person.AcceptMessage(Message(n));
    for (const char* n : {"StartEndGameDialog", "SetLockQuestTime", "EndHistoryMode", "SomethingElse"})
        person.AcceptMessage(Message(n));
    // The garden must have got its thirteen names in the order sent, and the shop its three.
    // "SomethingElse" appears in neither list, so an unknown message is not passed on.
    EXPECT_EQ(garden->received, std::vector<std::string>(std::begin(ranchNames), std::end(ranchNames)));
    EXPECT_EQ(shop->received, (std::vector<std::string>{"StartEndGameDialog", "SetLockQuestTime", "EndHistoryMode"}));
    // The light was switched on and then off by the messages above, so it ends up off.
    EXPECT_FALSE(person.windowLight);

    // The test animations: none, then round the map.
    person.AcceptMessage(Message("AddTestAnim"));
    EXPECT_TRUE(person.specialAnimName.empty());
    // "B" is added first but "A" is expected first, so the round goes by name and not by order of
    // adding, and starts again after the last.
    person.animations["B"] = nullptr;
    person.animations["A"] = nullptr;
    for (const char* expected : {"A", "B", "A"}) {
        person.AcceptMessage(Message("AddTestAnim"));
        EXPECT_EQ(person.specialAnimName, expected);
    }
}

// ---- the script methods ------------------------------------------------------------------

TEST_F(PersonBehaviour, AScriptDrivesAPersonThroughEveryMethod)
{
    RecordingObject can("Leyka");
    person.usableObjects["Leyka"] = UsableObject{IPoint(300, 400), 2, &can, false, {}, {}, {}, {}, {}};
    person.ReadCommonSettings(std::string(HM_SOURCE_DIR) + "/content/Linda_Settings.xml");
    RunLuaString(ReadFile(std::string(HM_TEST_DATA) + "/persons/all_methods.lua"));
    RunLuaString("DriveAllMethods()");
    lua_State* L = Core::GetLuaState();
    // Reads a global that the script has set, as a luabind object, so each check below can cast it
    // to the type it expects.
    auto global = [L](const char* name) { return luabind::object(luabind::globals(L)[name]); };
    EXPECT_EQ(luabind::object_cast<std::string>(global("state")), "Unknown");
    EXPECT_FALSE(luabind::object_cast<bool>(global("inMenu")));
    EXPECT_FALSE(luabind::object_cast<bool>(global("newAction")));
    EXPECT_TRUE(luabind::object_cast<bool>(global("talked")));
    EXPECT_EQ(person.homePlace, IPoint(640, 700));
    EXPECT_EQ(person.x, 300.0f);
    EXPECT_TRUE(person.heldObject.empty()) << "SetPosition put the basket away";
    // Stops the test if the script queued too little, so the indexing below stays within the list.
    ASSERT_GE(person.actions.size(), 10u);
    EXPECT_FLOAT_EQ(person.actions[0].time, 2.5f);
    EXPECT_EQ(person.actions[1].type, 1);
    EXPECT_TRUE(person.actions[2].endless);
    EXPECT_EQ(person.actions[3].name, "Linda_Stand0");
    // ClearTalkAction kept the first text; the text for the first action
    // cleared it again, to half a second.
    ASSERT_EQ(person.talkQueue.size(), 1u);
    EXPECT_FLOAT_EQ(person.talkQueue[0].time, 0.5f);
    EXPECT_NE(Called().find("Linda_RunRandomAction"), std::string::npos);
    EXPECT_EQ(log.Text().find("LUA:"), std::string::npos) << log.Text();
}

} // namespace
