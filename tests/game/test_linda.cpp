// Linda: her box for the mouse, her clicks in and out of quests and
// dialogues, the click timer, her talk poses, her leaving and coming back,
// the end of what she does, and her element of the ranch file. Her script
// functions note what they are called with.
#include "people/Linda.h"

#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// One list serves both Note, a plain function that Lua calls without any fixture at hand, and
// NotedLinda. It outlives each test, so the fixture's constructor clears it.
Strings& Notes()
{
    static Strings notes;
    return notes;
}

int Note(lua_State* L)
{
    // For a value that is neither a string nor a number lua_tostring gives null, which must not
    // reach std::string; a number arrives as its text.
    const char* text = lua_tostring(L, 1);
    Notes().push_back(text ? text : "(none)");
    return 0;
}

// Linda with every message she is sent noted before she handles it.
class NotedLinda : public Linda
{
public:
    void AcceptMessage(const Message& message) override
    {
        // The note is made before the call to the base, so it stands ahead of whatever handling
        // the message adds. The data follows after a space and is left out when empty, as in "To
        // ClickInDialog Linda" and "To SkipCurrentPhrase".
        Notes().push_back("To " + message.getPublisher() + (message.getData().empty() ? "" : " " + message.getData()));
        Linda::AcceptMessage(message);
    }
};

class LindaTest : public ::testing::Test
{
protected:
    LindaTest()
    {
        PersParent::mapsLoaded = true;
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        lua_register(L, "Note", &Note);
        // These functions report what she passes to them. Linda_AcceptMessage does nothing, so
        // messages show up only through NotedLinda, and the idle pose is a fixed name to which her
        // direction is appended.
        RunLuaString("function LindaOnClick(m) Note('OnClick ' .. m:getVariables():getFloat('TimeFromLastClick')) end\n"
                     "function ClickInQuest(v) Note('Quest ' .. v:getFloat('TimeFromLastClick') .. ' ' ..\n"
                     "  v:getString('namePers') .. ' [' .. v:getString('nameItem') .. ']') end\n"
                     "function Linda_AcceptMessage(m) end\n"
                     "function Linda_FinishDialog() Note('FinishDialog') end\n"
                     "function LindaGetNameIdleAnim(t) return 'Linda_Ochki' end\n");
        Notes().clear();
        linda.x = 100.0f;
        linda.y = 200.0f;
        linda.direction = 3;
    }
    // This body runs before the members are destroyed, so the script state is already closed when
    // linda goes.
    ~LindaTest() override { Core::CloseLuaState(); }

    // Points her mouse at the point and clicks; whether she took it.
    bool Click(const IPoint& point)
    {
        // The move must come first, since it is what sets underMouse.
        linda.MouseMove(point);
        return linda.MouseDown(point);
    }
    // The ending 3 matches the direction set in the constructor; in another direction she would
    // look for other names.
    void GiveAnimations(const Strings& bases)
    {
        for (const std::string& base : bases)
            linda.animations[base + "3"] = std::make_shared<Render::StreamingAnimation>();
    }
    // Counts every place where the piece starts, overlapping ones included, because the search
    // goes on one character further.
    int Count(const std::string& piece) const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }
    // A waiting text is what makes StartStandAnim choose talk poses; with an empty queue it asks
    // the script.
    void QueueText()
    {
        TalkItem item;
        item.time = 5.0f;
        linda.talkQueue.push_back(item);
    }

    // Declared before linda, the log and the box capture exist before she is constructed and until
    // after she is destroyed.
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    NotedLinda linda;
};

// With her at (100, 200) the box takes x from 70 to 129 and y from 200 to 271: 60 wide, 72 high,
// far edges left out. The last two cases both point at her own position; at y 731 she is hit, from
// 732 she is not.
TEST_F(LindaTest, HerBoxForTheMouse)
{
    const struct Case {
        float y;
        IPoint point;
        bool over;
    } cases[] = {
        {200.0f, IPoint(70, 200), true},   {200.0f, IPoint(69, 200), false}, {200.0f, IPoint(129, 271), true},
        {200.0f, IPoint(130, 200), false}, {200.0f, IPoint(100, 272), false}, {200.0f, IPoint(100, 199), false},
        {731.0f, IPoint(100, 731), true},  {732.0f, IPoint(100, 732), false},
    };
    for (const Case& k : cases) {
        linda.y = k.y;
        linda.MouseMove(k.point);
        EXPECT_EQ(linda.underMouse, k.over) << k.point.x << "," << k.point.y;
        EXPECT_EQ(linda.mouseOver, k.over) << k.point.x << "," << k.point.y;
    }
    EXPECT_EQ(&linda, lindaInstance);
}

TEST_F(LindaTest, ClicksBesideHerSkipHerPhraseAndOnHerTellTheTimeSinceTheLast)
{
    EXPECT_FALSE(Click(IPoint(300, 300)));
    EXPECT_EQ(Notes(), (Strings{"To SkipCurrentPhrase"}));

    Notes().clear();
    // The wait far outlasts the 2.5 seconds of updates below, so she has an action throughout.
    linda.Wait(1000.0f);
    EXPECT_TRUE(Click(IPoint(100, 210)));
    for (int frame = 0; frame < 150; ++frame)
        linda.Update(1.0f / 60.0f);
    EXPECT_TRUE(Click(IPoint(100, 210)));
    EXPECT_TRUE(Click(IPoint(100, 210)));
    ASSERT_EQ(Notes().size(), 3u);
    // The timer still has its starting value of 10000: the click beside her did not reset it.
    // After 150 frames of 1/60 it is about 2.5, and just the start is compared because the summed
    // steps may not print exactly.
    EXPECT_EQ(Notes()[0], "OnClick 10000");
    EXPECT_EQ(Notes()[1].substr(0, 10), "OnClick 2.");
    EXPECT_EQ(Notes()[2], "OnClick 0");

    // In a dialogue the click is the dialogue's.
    Notes().clear();
    linda.dialogSide = 1;
    EXPECT_FALSE(Click(IPoint(100, 210)));
    EXPECT_EQ(Notes(), (Strings{"To ClickInDialog Linda"}));
}

// In state 7 the click calls ClickInQuest and MouseDown still returns false. The time reported is
// 10000, so the click while walking neither reached the script nor reset the timer.
TEST_F(LindaTest, QuestClicksGoToTheQuestUnlessSheWalks)
{
    linda.dialogState = 7;
    linda.walking = true;
    EXPECT_FALSE(Click(IPoint(100, 210)));
    EXPECT_EQ(Notes(), Strings{});
    linda.walking = false;
    EXPECT_FALSE(Click(IPoint(100, 210)));
    EXPECT_EQ(Notes(), (Strings{"Quest 10000 Linda []"}));
    EXPECT_EQ(linda.timeSincePhrase, 0.0f);
    // Searching hidden objects, she takes no click.
    Notes().clear();
    linda.dialogState = 8;
    EXPECT_FALSE(Click(IPoint(100, 210)));
    EXPECT_EQ(Notes(), Strings{});
}

TEST_F(LindaTest, HerMessages)
{
    linda.AcceptMessage(Message("TalkText", "Empty"));
    EXPECT_TRUE(linda.talkQueue.empty());
    // The rows run in order on one Linda, so "Other" meets the 7 that "Quest" set and must still
    // read 7 afterwards.
    const struct {
        const char* data;
        int number;
    } behaviours[] = {{"Talk", 6}, {"Quest", 7}, {"Other", 7}, {"Dialog", 8}, {"None", 0}};
    for (const auto& b : behaviours) {
        linda.AcceptMessage(Message("SetBehaviour", b.data));
        EXPECT_EQ(linda.behaviourNumber, b.number) << b.data;
    }
    TiXmlElement element("Object");
    linda.SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "Linda");
}

// The test predicts each choice. It seeds, makes the draw itself, seeds again with the same number
// and lets StartStandAnim draw. This holds as long as that draw is the first one StartStandAnim
// makes. Of the values 0 to 5 only 5 leaves the pose, which gives 5/6 kept.
TEST_F(LindaTest, AHeldTalkPoseIsKeptFiveTimesInSix)
{
    GiveAnimations({"Linda_TalkTwo", "Linda_ToTalkTwo"});
    QueueText();
    int kept = 0;
    for (unsigned k = 1; k <= 600; ++k) {
        // Seeds spread over the whole range, so that their first draws are.
        const unsigned seed = k * 2654435761u;
        SeedRandom(seed);
        const bool leave = RandomInt(0, 6) > 4;
        SeedRandom(seed);
        linda.currentAnim = "Linda_TalkTwo3";
        linda.reversed = false;
        linda.StartStandAnim(0.0f);
        // Leaving a pose plays its transition backwards, so the ToTalk animation comes with
        // reversed set.
        EXPECT_EQ(linda.currentAnim, leave ? "Linda_ToTalkTwo3" : "Linda_TalkTwo3");
        EXPECT_EQ(linda.reversed, leave);
        kept += leave ? 0 : 1;
    }
    // The counter follows the predicted draws, and the checks in the loop tie her to them. About
    // 500 of 600 are expected, give or take 30.
    EXPECT_NEAR(kept / 600.0, 5.0 / 6.0, 0.05);
}

TEST_F(LindaTest, NewTalkPosesNeverRepeatAndEndBackwards)
{
    GiveAnimations({"Linda_Stand", "Linda_ToTalkOne", "Linda_ToTalkTwo", "Linda_ToTalkThree", "Linda_TalkOne"});
    QueueText();
    SeedRandom(5);
    std::string last;
    for (int i = 0; i < 60; ++i) {
        // Each round starts again from the stand pose, so each one picks a new transition, and the
        // pick must differ from the one before.
        linda.currentAnim = "Linda_Stand3";
        linda.StartStandAnim(0.0f);
        EXPECT_EQ(linda.currentAnim.compare(0, 12, "Linda_ToTalk"), 0) << linda.currentAnim;
        EXPECT_NE(linda.currentAnim, last);
        EXPECT_FALSE(linda.reversed);
        last = linda.currentAnim;
    }
    // A transition played forwards leads into its pose; backwards, to a new one.
    linda.currentAnim = "Linda_ToTalkOne3";
    linda.reversed = false;
    linda.StartStandAnim(0.0f);
    EXPECT_EQ(linda.currentAnim, "Linda_TalkOne3");
    // This makes the first pose the last one used, so the next pick cannot be Linda_ToTalkOne.
    linda.lastTalkPose = 0;
    linda.currentAnim = "Linda_ToTalkOne3";
    linda.reversed = true;
    linda.StartStandAnim(0.0f);
    EXPECT_NE(linda.currentAnim, "Linda_ToTalkOne3");
    EXPECT_FALSE(linda.reversed);
    // With nothing to say the script names her pose.
    linda.talkQueue.clear();
    linda.animations["Linda_Ochki3"] = std::make_shared<Render::StreamingAnimation>();
    linda.StartStandAnim(0.0f);
    EXPECT_EQ(linda.currentAnim, "Linda_Ochki3");
}

TEST_F(LindaTest, DeactivatedSheWalksOffIgnoresClicksAndTellsTheRanchOnceGone)
{
    // Switching her off queues one walk to a fixed point, with the message for the ranch attached
    // to its end. The message is therefore sent when the walk is over, not when it begins.
    linda.SetActiveLinda(false);
    EXPECT_EQ(linda.dialogState, 6);
    EXPECT_FALSE(linda.IsLindaActive());
    ASSERT_EQ(linda.actions.size(), 1u);
    EXPECT_EQ(linda.actions[0].type, 2);
    EXPECT_EQ(linda.actions[0].target, IPoint(1080, -20));
    ASSERT_EQ(linda.actions[0].endMessages.size(), 1u);
    EXPECT_TRUE(linda.actions[0].endMessages[0].message.is("NotActiveLinda"));

    Notes().clear();
    // Unlike a click beside her while she is active, this one sends no SkipCurrentPhrase.
    EXPECT_FALSE(Click(IPoint(100, 210)));
    EXPECT_FALSE(linda.underMouse);
    // While she is leaving, the walk cannot be cut short; otherwise its end message could be lost
    // or come early.
    linda.FastFinishCurrentBehaviuor(true);
    EXPECT_EQ(linda.actions.size(), 1u);
    EXPECT_EQ(Notes(), Strings{});

    // Already where she goes: no walk; the ranch hears once that she left.
    linda.x = 1080.0f;
    linda.y = -20.0f;
    for (int frame = 0; frame < 5; ++frame)
        linda.Update(1.0f / 60.0f);
    EXPECT_EQ(Notes(), (Strings{"To NotActiveLinda"}));

    // Coming back clears the state and the queue but does not move her: she stays where she walked
    // off.
    linda.SetActiveLinda(true);
    EXPECT_EQ(linda.dialogState, 0);
    EXPECT_TRUE(linda.IsLindaActive());
    EXPECT_EQ(linda.x, 1080.0f);
    EXPECT_TRUE(linda.actions.empty());
}

// Of the end messages, "Script Quest Command" and "FinishQuest" are delivered in queue order
// across both waits, and "Other" is dropped. The script's Linda_FinishDialog comes last, and the
// queue ends empty.
TEST_F(LindaTest, StoppedInAQuestSheDeliversItsCommandsFirst)
{
    linda.dialogState = 7;
    linda.Wait(10.0f);
    for (const char* name : {"Script Quest Command", "Other", "FinishQuest"})
        linda.AddEndMessageToLastAction(Message(name));
    // A message goes to the last action queued, so this second wait has to be added before its
    // message.
    linda.Wait(10.0f);
    linda.AddEndMessageToLastAction(Message("Script Quest Command", "second"));
    linda.dialogSide = 1;
    linda.FastFinishCurrentBehaviuor(false);
    EXPECT_EQ(Notes(), (Strings{"To Script Quest Command", "To FinishQuest", "To Script Quest Command second",
                                "FinishDialog"}));
    EXPECT_TRUE(linda.actions.empty());
}

TEST_F(LindaTest, TheRanchFileMakesHerWithHerSettings)
{
    filestest::ScratchFolder folder;
    filestest::WriteFile(folder.path / "Linda_Settings.xml",
                         "<LindaSettings><WalkAnimV><WalkAnimVOne v=\"70\"/><WalkAnimVOne v=\"0\"/></WalkAnimV>"
                         "</LindaSettings>");
    std::string text = "<Object name=\"Linda\" type=\"Linda\" x=\"5\" y=\"6\" yBound=\"0\"/>";
    rapidxml::xml_document<char> document;
    // With rapidxml the parser writes into the text and its nodes point there, so the string must
    // be changeable and outlive the document.
    document.parse<0>(&text[0]);
    std::unique_ptr<GardenObject> made(CreateLinda(document.first_node(), "Linda"));
    // This local hides the fixture's linda. Both exist at once, and lindaInstance points to the
    // one made last.
    Linda* linda = dynamic_cast<Linda*>(made.get());
    ASSERT_NE(linda, nullptr);
    EXPECT_EQ(lindaInstance, linda);
    EXPECT_EQ(linda->GetPersonName(), "Linda");
    EXPECT_EQ(linda->currentAnim, "Linda_Ochki0");
    EXPECT_EQ(linda->lastTalkPose, -1);
    EXPECT_EQ(linda->x, 5.0f);
    EXPECT_EQ(linda->walkAnimRates, (std::vector<float>{70.0f, 0.0f}));
    // A rate of 0 and a missing one walk at 1.0, each reported once.
    for (int direction : {1, 7, 4, 4})
        linda->SetMoveAnim(direction, 3.0f);
    // Four calls give two reports, so asking again for direction 4 adds none.
    EXPECT_EQ(Count("No walk rate above 0"), 2);
    linda->heldObject = "Box";
    linda->SetMoveAnim(0, 1.0f);
    EXPECT_EQ(Count("Linda hasn't object Box"), 1);
    // Destroying her clears lindaInstance; it does not go back to the fixture's Linda, who is
    // still alive.
    made.reset();
    EXPECT_EQ(lindaInstance, nullptr);
}

} // namespace
