// The aura quest items (use steps in front order and in any order, the
// moving kinds), with a hub that answers what the cursor holds, a Lua
// script that writes down its notices, recorded sounds and a recording
// item that receives the steps' commands.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "people/Tom.h"
#include "quests/QuestController.h"
#include "quests/QuestItemAura.h"

#include "AuraTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

using auratest::AuraTest;
using auratest::Strings;

// Two steps: one for the key (or the horseshoe), a click step; each sends
// a command to the door.
const char* const kTwoSteps =
    "<OnUseMessages>"
    "<message from='Key' from2='Horseshoe' message='open'><message to='Door' message='SHOW' x='7'/>"
    "<effect name='Sparks' pause='0.5' x='3' y='4'/></message>"
    "<message byClick='true' from='Ignored'><message to='Door' message='HIDE'/></message>"
    "</OnUseMessages>";

// Releasing the mouse only asks the farmer to come; the step is carried out when he arrives, so
// both steps are still queued afterwards. With a click step in front, a held item is wrong even if
// it fits the second step.
TEST_F(AuraTest, AReleaseSendsTheFarmerOnlyForTheFrontStepsItemsAndReportsTheRest)
{
    struct Case {
        const char* what;
        std::string held;
        bool clickStepFirst;
        Strings hub;
        Strings sounds;
        std::string script;
    };
    const std::string clickFirst = "<OnUseMessages><message byClick='true'/>"
                                   "<message from='Key' message='open'/></OnUseMessages>";
    const Case cases[] = {
        {"the step's item", "Key", false, {"GoToUseItem Aura Key"}, {"CklickQuestTrue"}, ""},
        {"its second item", "Horseshoe", false, {"GoToUseItem Aura Horseshoe"}, {"CklickQuestTrue"}, ""},
        {"another item", "Saw", false, {}, {"quest_item_wrong"}, "Pers Saw Aura false;"},
        {"an empty cursor", "", false, {}, {"quest_item_wrong"}, "Pers  Aura false;"},
        {"a click step, empty cursor", "", true, {"GoToFindItem Aura"}, {}, ""},
        {"a click step, an item held", "Key", true, {}, {"quest_item_wrong"}, "Pers Key Aura false;"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case is compared with recorders that hold its own entries alone, so Load has to
        // start them afresh along with the controller.
        QuestController& c = Load(Item("QuestItemAura", "Aura", "", k.clickStepFirst ? clickFirst : kTwoSteps));
        QuestItemAura& aura = static_cast<QuestItemAura&>(*c.Item(0));
        hub->held = k.held;
        Release(aura);
        EXPECT_EQ(hub->heard, k.hub);
        EXPECT_EQ(sounds.played, k.sounds);
        EXPECT_EQ(Script(), k.script);
        // clickHandled is true exactly when the farmer was sent, so a wrong item or an empty
        // cursor leaves it false.
        EXPECT_EQ(aura.clickHandled, !k.hub.empty());
        EXPECT_EQ(aura.useMessages.size(), 2u);
    }

    // Nothing in edit mode or before the object is shown.
    QuestController& c = Load(Item("QuestItemAura", "Aura", "", kTwoSteps));
    QuestItemAura& aura = static_cast<QuestItemAura&>(*c.Item(0));
    hub->held = "Key";
    // Each obstacle is tried alone: locked goes back to 1 before showProgress is lowered. Not even
    // the wrong-item sound may be heard.
    aura.locked = 0;
    Release(aura);
    aura.locked = 1;
    aura.showProgress = 0.5f;
    Release(aura);
    EXPECT_TRUE(hub->heard.empty());
    EXPECT_TRUE(sounds.played.empty());
}

// The recorder lists a coordinate only if the command carried one. An x of -1000 counts as not
// given, so B comes without x, while 0 is a real position. Text that is no number reads as 0, and
// the same goes for the pause of an effect.
TEST_F(AuraTest, TheStepsCommandsKeepTheirCoordinatesAsDeclared)
{
    const std::string steps = "<OnUseMessages><message from='Key' message='open'>"
                              "<message to='Door' message='A'/><message to='Door' message='B' x='-1000'/>"
                              "<message to='Door' message='C' x='0'/><message to='Door' message='D' x='x' y='12'/>"
                              "<message to='Door' message='E' inMousePos='true'/>"
                              "<effect name='Sparks' pause='x'/><effect name='Smoke' pause='1.5' x='3' y='4'/>"
                              "</message></OnUseMessages>";
    QuestController& c = Load(Item("QuestItemAura", "Aura", "", steps) + Door());
    Message run("Script Quest Command");
    run.getVariables().setString("from", "Key");
    run.getVariables().setString("message", "open");
    c.FindItem("Aura")->AcceptMessage(run);
    EXPECT_EQ(DoorHeard(), (Strings{"A", "B", "C x0", "D x0 y12", "E mouse"}));
    ASSERT_EQ(c.effects.queued.size(), 2u);
    EXPECT_EQ(c.effects.queued[0].name, "Sparks");
    EXPECT_FLOAT_EQ(c.effects.queued[0].pause, 0.0f);
    EXPECT_EQ(c.effects.queued[1].name, "Smoke");
    EXPECT_EQ(c.effects.queued[1].x, 3);
    EXPECT_EQ(c.effects.queued[1].y, 4);
    EXPECT_FLOAT_EQ(c.effects.queued[1].pause, 1.5f);
}

// There are two ways to carry out a step. A script command runs it silently: no sound, no notice
// and no status change. An arrival of the farmer plays the sound, reports to the script, marks the
// item used and, with the last step, marks the object useall.
TEST_F(AuraTest, TheLastStepMarksTheObjectUsedUpOnlyWhenTheFarmerCarriedItOut)
{
    const std::string steps = "<OnUseMessages><message from='Key' message='open'/>"
                              "<message from='Saw' message='cut'/></OnUseMessages>";
    for (const bool byScript : {true, false}) {
        SCOPED_TRACE(byScript ? "by script" : "by use");
        QuestController& c = Load(Item("QuestItemAura", "Aura", "", steps));
        QuestItem& aura = *c.Item(0);
        // The items are registered as found first, so that a change to used can be seen, and so
        // can its absence in the script pass.
        c.RegisterItemStatus("Key", "find item", "find");
        c.RegisterItemStatus("Saw", "find item", "find");
        EXPECT_EQ(c.itemStatus["Aura"].status, "show");
        // The second step's item does nothing while the first is open.
        aura.AcceptMessage(ScriptCommand("Saw", "cut"));
        aura.AcceptMessage(ScriptCommand("Key", "wrong name"));
        EXPECT_EQ(static_cast<QuestItemAura&>(aura).useMessages.size(), 2u);
        if (byScript) {
            aura.AcceptMessage(ScriptCommand("Key", "open"));
            aura.AcceptMessage(ScriptCommand("Saw", "cut"));
            EXPECT_EQ(c.itemStatus["Aura"].status, "show");
            EXPECT_EQ(c.itemStatus["Saw"].status, "find");
            EXPECT_TRUE(sounds.played.empty());
            EXPECT_EQ(Script(), "");
        } else {
            aura.AcceptMessage(Use("Aura", "Key"));
            EXPECT_EQ(c.itemStatus["Aura"].status, "show");
            aura.AcceptMessage(Use("Aura", "Saw"));
            EXPECT_EQ(c.itemStatus["Aura"].status, "useall");
            EXPECT_EQ(c.itemStatus["Saw"].status, "used");
            EXPECT_EQ(sounds.played, (Strings{"quest_item_aura", "quest_item_aura"}));
            EXPECT_EQ(Script(), "Pers Key Aura true;Pers Saw Aura true;");
        }
        EXPECT_TRUE(static_cast<QuestItemAura&>(aura).useMessages.empty());
        // With no step left a later arrival touches no step; the script
        // still hears of it.
        sounds.played.clear();
        aura.AcceptMessage(Use("Aura", "Key"));
        aura.AcceptMessage(Message("Find Quest Item"));
        // Script returns the notices gathered since its last call, so the earlier ones do not
        // appear again. The gap of two spaces stands for an arrival without an item.
        EXPECT_EQ(Script(), "Pers Key Aura true;Pers  Aura true;");
        // In the script pass the status was still show after the last step. It turns to useall
        // only with these later arrivals, which find the queue empty.
        EXPECT_EQ(c.itemStatus["Aura"].status, "useall");
    }
}

// Only a click step in front gives a finger, or the cursor the element declares. An item step
// gives none and puts its item into the hint, unless IgnoreHint is set. Tom is named in the hint
// although he is not in the inventory.
TEST_F(AuraTest, TheCursorAndTheHintFollowTheFrontStep)
{
    const std::string click = "<OnUseMessages><message byClick='true'/></OnUseMessages>";
    const std::string key = "<OnUseMessages><message from='Key' message='m'/></OnUseMessages>";
    const std::string tom = "<OnUseMessages><message from='Tom' message='m'/></OnUseMessages>";
    struct Case {
        const char* what;
        std::string extra, steps;
        std::string cursor, first;
        bool byClick;
    };
    // The inventory is set once before the loop, so it has to survive the Load in each case.
    hub->inventory = {"Key"};
    const Case cases[] = {
        {"a click step", "", click, "cursor_finger", "", true},
        {"a declared cursor", "cursor_type='cursor_gear'", click, "cursor_gear", "", true},
        {"an item in the panel", "", key, "none", "Key", false},
        {"the boy", "", tom, "none", "Tom", false},
        {"no step", "", "", "none", "", false},
        {"hint ignored", "IgnoreHint='true'", key, "none", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QuestController& c = Load(Item("QuestItemAura", "Aura", k.extra, k.steps));
        QuestItem& aura = *c.Item(0);
        EXPECT_EQ(aura.GetCursorType(), k.cursor);
        Message hint = aura.QueryState(Message("Get Hint Parametres"));
        EXPECT_EQ(hint.getPublisher(), "name");
        EXPECT_EQ(hint.getData(), "Aura");
        EXPECT_EQ(hint.getVariables().getString("FirstItem"), k.first);
        EXPECT_EQ(hint.getVariables().getBool("byClick"), k.byClick);
    }
}

// The file stores how many steps are left, and loading drops from the front until that many
// remain: with three declared and a count of 1, A and B go and C stays. A count above three drops
// nothing. Zero, a negative number and text that is no number empty the queue; without the
// attribute it is left alone.
TEST_F(AuraTest, TheSavedCountTrimsTheQueueFromTheFront)
{
    const std::string steps = "<OnUseMessages><message from='A' message='m'/><message from='B' message='m'/>"
                              "<message from='C' message='m'/></OnUseMessages>";
    QuestController& c = Load(Item("QuestItemAura", "Aura", "", steps));
    TiXmlElement saved("QuestElement");
    c.Item(0)->SaveState(&saved);
    EXPECT_STREQ(saved.Attribute("countUseMessagesLeft"), "3");
    struct Case {
        const char* count;
        Strings left;
    };
    for (const Case& k : {Case{"1", {"C"}}, Case{"3", {"A", "B", "C"}}, Case{"7", {"A", "B", "C"}},
                          Case{"0", {}}, Case{"-5", {}}, Case{"x", {}},
                          Case{nullptr, {"A", "B", "C"}}}) {
        SCOPED_TRACE(k.count ? k.count : "absent");
        QuestController& fresh = Load(Item("QuestItemAura", "Aura", "", steps));
        TiXmlElement element("QuestElement");
        element.SetAttribute("showState", "SHOW");
        if (k.count)
            element.SetAttribute("countUseMessagesLeft", k.count);
        auto& aura = static_cast<QuestItemAura&>(*fresh.Item(0));
        aura.LoadState(&element);
        Strings left;
        for (const UseMessage& m : aura.useMessages)
            left.push_back(m.from);
        EXPECT_EQ(left, k.left);
    }
}

TEST_F(AuraTest, AHeldPictureOverTheObjectCountsOnlyOnOpaquePixelsOfBoth)
{
    // The object: 40 × 20 at (100, 50) whose left half is clear; the cursor
    // picture 20 × 20, likewise opaque only in its right half.
    shelf.Add("Box", auratest::HalfClear(40, 20, true));
    shelf.Add("Cursor", auratest::HalfClear(20, 20, true));
    QuestController& c = Load(Item("QuestItemAura", "Aura", "", kTwoSteps));
    auto& aura = static_cast<QuestItemAura&>(*c.Item(0));
    hub->cursorTexture = "Cursor";
    // At mouse x 111 the cursor's opaque half covers 111 to 120 and meets the object's first
    // opaque column, 120; at 110 it ends at 119 and misses by one. In height the object starts at
    // 50, which a 20 pixel picture around mouse y 20 does not reach.
    struct Case {
        const char* what;
        IPoint mouse;
        bool over;
    };
    // The cursor's opaque half spans mouse x .. x + 9; the object's opaque
    // half spans 120 .. 139.
    for (const Case& k : {Case{"opaque on opaque", IPoint(125, 60), true}, Case{"just reaching", IPoint(111, 60), true},
                          Case{"only over the clear half", IPoint(110, 60), false},
                          Case{"below", IPoint(125, 20), false}, Case{"far away", IPoint(900, 700), false}}) {
        SCOPED_TRACE(k.what);
        Core::InputState::mousePos = k.mouse;
        EXPECT_EQ(aura.IsActiveItemOver("Key"), k.over);
    }
    // No cursor picture: not over.
    hub->cursorTexture = "";
    Core::InputState::mousePos = IPoint(125, 60);
    EXPECT_FALSE(aura.IsActiveItemOver("Key"));
}

// No character is handed to the object; it finds them through PersName, so the locals have to live
// until the loop ends. The offset depends on class and character: the dog at (300, 200) gives
// (248, 190) for one class and (169, 72) for the other, while Tom and Linda both give 46 to the
// left. Cat matches none of them, so the place from the element stays.
TEST_F(AuraTest, MovingAurasStandBesideTheirCharacter)
{
    struct Case {
        const char* type;
        const char* pers;
        IPoint at;
    };
    Dog dog;
    dog.x = 300;
    dog.y = 200;
    Tom tom;
    tom.x = 500;
    tom.y = 400;
    Linda linda;
    linda.x = 50;
    linda.y = 60;
    const Case cases[] = {
        {"MovingQuestItemAura", "Dog", IPoint(248, 190)},
        {"MovingQuestItemRandomAura", "Dog", IPoint(169, 72)},
        {"MovingQuestItemAura", "Tom", IPoint(454, 400)},
        {"MovingQuestItemRandomAura", "Linda", IPoint(4, 60)},
        {"MovingQuestItemAura", "Cat", IPoint(100, 50)},
        // The farmer is not on this ranch: the object keeps its place.
        {"MovingQuestItemAura", "Fermer", IPoint(100, 50)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " " + k.pers);
        QuestController& c = Load(Item(k.type, "Aura", std::string("PersName='") + k.pers + "'"));
        QuestItem& aura = *c.Item(0);
        aura.Update(0.02f);
        EXPECT_EQ(IPoint(static_cast<int>(aura.x), static_cast<int>(aura.y)), k.at);
    }
}

// ---- any order ------------------------------------------------------------------------------------

const char* const kRandomSteps = "<OnUseMessages>"
                                 "<message from='A' message='m'><message to='Door' message='A1'/></message>"
                                 "<message from='B' message='m'><message to='Door' message='B1'/></message>"
                                 "<message byClick='true'><message to='Door' message='Click'/></message>"
                                 "</OnUseMessages>";
// Actions for the moment the last step is gone: first the command to the door, then the script
// call.
const char* const kOnUseAll = "<OnUseAll><message to='Door' message='All'/>"
                              "<scriptMessage scriptName='QCall' message='AllUsed'/></OnUseAll>";

// Unlike the aura in front order, this one accepts an item whose step stands behind others. An
// item step stays queued until the farmer arrives, so three are left, while a click step needs no
// walk and is gone at once, leaving two.
TEST_F(AuraTest, ARandomAuraTakesAnyOpenStepAndAClickAtOnce)
{
    struct Case {
        const char* what;
        std::string held;
        Strings hub;
        Strings door;
        std::string script;
        std::size_t left;
    };
    const Case cases[] = {
        {"B behind A", "B", {"GoToUseItem Aura B"}, {}, "", 3},
        {"A", "A", {"GoToUseItem Aura A"}, {}, "", 3},
        // No item step fits: the click step behind them is carried out and
        // the item is not reported.
        {"another item", "Saw", {}, {"Click"}, "Pers  Aura true;", 2},
        {"an empty cursor", "", {}, {"Click"}, "Pers  Aura true;", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "", std::string(kRandomSteps) + kOnUseAll) + Door());
        auto& aura = static_cast<QuestItemRandomAura&>(*c.FindItem("Aura"));
        hub->held = k.held;
        Release(aura);
        EXPECT_EQ(hub->heard, k.hub);
        EXPECT_EQ(DoorHeard(), k.door);
        EXPECT_EQ(Script(), k.script);
        EXPECT_EQ(aura.useMessages.size(), k.left);
    }
    // Only item steps left and the wrong item held: reported.
    QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "",
                                   "<OnUseMessages><message from='A' message='m'/></OnUseMessages>"));
    hub->held = "Saw";
    Release(*c.Item(0));
    EXPECT_EQ(sounds.played, (Strings{"quest_item_wrong"}));
    EXPECT_EQ(Script(), "Pers Saw Aura false;");
}

// The use-all actions wait for the last open step, whichever it is. B and A leave the object at
// show, and the click that comes last triggers them.
TEST_F(AuraTest, TheLastRandomStepRunsTheUseAllActionsOnceInOrder)
{
    QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "", std::string(kRandomSteps) + kOnUseAll) + Door());
    auto& aura = static_cast<QuestItemRandomAura&>(*c.FindItem("Aura"));
    c.RegisterItemStatus("B", "find item", "find");
    aura.AcceptMessage(Use("Aura", "B"));
    EXPECT_EQ(c.itemStatus["B"].status, "used");
    aura.AcceptMessage(Use("Aura", "A"));
    EXPECT_EQ(DoorHeard(), (Strings{"B1", "A1"}));
    EXPECT_EQ(c.itemStatus["Aura"].status, "show");
    // Called for its side effect: it empties the collected notices so that the next check sees the
    // click alone.
    Script();
    // The click step last: the notice, its command, the use-all command,
    // the script call, the status.
    hub->held = "";
    Release(aura);
    EXPECT_EQ(DoorHeard(), (Strings{"Click", "All"}));
    EXPECT_EQ(Script(), "Pers  Aura true;call AllUsed;");
    EXPECT_EQ(c.itemStatus["Aura"].status, "useall");
    // Later arrivals report and mark the item but run nothing again.
    aura.AcceptMessage(Use("Aura", "A"));
    aura.AcceptMessage(Message("Find Quest Item"));
    // A script command leaves no notice, so the expected text below holds just the two arrivals.
    aura.AcceptMessage(ScriptCommand("A", "m"));
    EXPECT_EQ(DoorHeard(), Strings{});
    EXPECT_EQ(Script(), "Pers A Aura true;Pers  Aura true;");
}

// The item is compared with both from and from2 of a step, so A fits the first and the third. Each
// of them plays its sound and sends its command, and the B step between them stays.
TEST_F(AuraTest, OneUseCarriesOutEveryStepOfThatItem)
{
    const std::string steps = "<OnUseMessages><message from='A' message='m'><message to='Door' message='One'/>"
                              "</message><message from='B' message='m'/><message from='C' from2='A' message='m'>"
                              "<message to='Door' message='Two'/></message></OnUseMessages>";
    QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "", steps) + Door());
    auto& aura = static_cast<QuestItemRandomAura&>(*c.FindItem("Aura"));
    aura.AcceptMessage(Use("Aura", "A"));
    EXPECT_EQ(DoorHeard(), (Strings{"One", "Two"}));
    EXPECT_EQ(sounds.played, (Strings{"quest_item_aura", "quest_item_aura"}));
    ASSERT_EQ(aura.useMessages.size(), 1u);
    EXPECT_EQ(aura.useMessages[0].from, "B");
}

// Open steps are saved as one child each, named by item or byClick. On loading, a child keeps the
// first declared step that fits and is still unclaimed; the rest are dropped. One B child
// therefore keeps the step with message m and not n, Saw keeps nothing, and the declared order
// holds even though the file lists B before the click.
TEST_F(AuraTest, ARandomAuraSavesItsOpenStepsByItemAndLoadsThemBack)
{
    const std::string steps = "<OnUseMessages><message from='A' message='m'/><message byClick='true'/>"
                              "<message from='B' message='m'/><message from='B' message='n'/></OnUseMessages>";
    QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "", steps + kOnUseAll) + Door());
    c.FindItem("Aura")->AcceptMessage(Use("Aura", "A"));
    TiXmlElement saved("QuestElement");
    c.FindItem("Aura")->SaveState(&saved);
    Strings types;
    for (const TiXmlElement* m = saved.FirstChildElement("message"); m; m = m->NextSiblingElement("message"))
        types.push_back(m->Attribute("type"));
    EXPECT_EQ(types, (Strings{"byClick", "B", "B"}));

    // Into a fresh object: two children, one fitting no step.
    QuestController& fresh = Load(Item("QuestItemRandomAura", "Aura", "", steps + kOnUseAll) + Door());
    auto& aura = static_cast<QuestItemRandomAura&>(*fresh.FindItem("Aura"));
    TiXmlDocument doc;
    doc.Parse("<QuestElement showState='SHOW'><message type='B'/><message type='Saw'/><message type='byClick'/>"
              "</QuestElement>");
    aura.LoadState(doc.RootElement());
    ASSERT_EQ(aura.useMessages.size(), 2u);
    EXPECT_TRUE(aura.useMessages[0].byClick);
    EXPECT_EQ(aura.useMessages[1].message, "m");

    // Saved with no step left: its use-all actions ran before the save.
    doc.Parse("<QuestElement showState='SHOW'/>");
    // Without message children no step is open, unlike a missing count in the other aura, which
    // leaves its queue whole. The use-all actions count as done, so a later arrival only reports.
    aura.LoadState(doc.RootElement());
    aura.AcceptMessage(Use("Aura", "A"));
    EXPECT_EQ(DoorHeard(), Strings{});
    EXPECT_EQ(Script(), "Pers A Aura true;");
}

// The earliest step with a carried item wins, and within a step from goes before from2: A2 and B
// give A2, A and A2 give A. With nothing carried the click step is offered. IgnoreHint is set in
// all four cases and does not hold the item back here.
TEST_F(AuraTest, ARandomAurasHintNamesTheFirstStepWhoseItemIsCarried)
{
    const std::string steps = "<OnUseMessages><message from='A' from2='A2' message='m'/>"
                              "<message from='B' message='m'/><message byClick='true'/></OnUseMessages>";
    struct Case {
        std::set<std::string> inventory;
        std::string first;
        bool byClick;
    };
    for (const Case& k : {Case{{"B"}, "B", false}, Case{{"A2", "B"}, "A2", false}, Case{{"A", "A2"}, "A", false},
                          Case{{}, "", true}}) {
        hub->inventory = k.inventory;
        QuestController& c = Load(Item("QuestItemRandomAura", "Aura", "IgnoreHint='true'", steps));
        Message hint = c.Item(0)->QueryState(Message("Get Hint Parametres"));
        EXPECT_EQ(hint.getVariables().getString("FirstItem"), k.first);
        EXPECT_EQ(hint.getVariables().getBool("byClick"), k.byClick);
    }
}

} // namespace
