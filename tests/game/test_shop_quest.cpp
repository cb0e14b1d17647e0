// The hub's quest panel and its items: the row and its layout, the flight
// into it, carrying and putting back, uses, aura items and their steps, the
// panel's states, the hint position, the settings file, and saving and
// resuming the row with the paper's tasks. A recording ranch and hub stand
// in layers "Garden" and "Shop"; frames are fixed, the generator seeded.
#include "hub/ShopQuestController.h"
#include "hub/ShopQuestItems.h"
#include "ispy/QuestBanka.h"
#include "quests/QuestPaper.h"

#include "GameTestSupport.h"
#include "ISpyTestSupport.h"
#include "TestText.h"

#include "app/Input.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Strings;

// Run turns seconds into this step, so 0.3 s is 18 frames and 3 s is 180. Checks such as "14
// frames still hiding, 16 hidden" depend on it.
const float kFrame = 1.0f / 60.0f;

// Records what it hears as "name data" (with the script message's keys) and
// answers the hint and cursor questions from its fields.
class RecordingWidget : public GUI::Widget
{
public:
    explicit RecordingWidget(const std::string& name) : GUI::Widget(name) {}
    // Keys are read from a copy of the message, because the reference taken from getVariables() is
    // not const. The keys are appended for three publishers; for other messages only the name and
    // data are kept.
    void AcceptMessage(const Message& m) override
    {
        // The space is added even when the data is empty. That is why expected lines read
        // "FromQuestMode " with a trailing space, and "Sent Message To Script  B>Aura no" with two
        // spaces before the keys.
        std::string line = m.getPublisher() + " " + m.getData();
        Message copy = m;
        VariableSet& v = copy.getVariables();
        if (m.is("Sent Message To Script"))
            line += " " + v.getString("itemName") + ">" + v.getString("auraName") +
                    (v.getBool("AcceptChoose") ? " yes" : " no");
        if (m.is("Set Status To Item"))
            line += " " + v.getString("name") + "=" + v.getString("status");
        if (m.is("OnEndFlyFindedQuestItem")) {
            const IPoint p = v.getPoint("pos");
            line += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        heard.push_back(line);
    }
    // Replies depend on the fields at the moment of the question, so a test can change cursor or
    // hint between two presses. Other questions get an empty Message.
    Message QueryState(const Message& q) override
    {
        if (q.is("QuestCursorState"))
            return Message("QuestCursorState", cursor);
        if (q.is("Get Hint Parameters"))
            return hint;
        return Message();
    }
    // Hands over the lines heard so far and leaves the list empty, so the next call returns only
    // what came in between. Calling it just before an action drops earlier noise, such as messages
    // from items flying in.
    Strings Take()
    {
        Strings out;
        out.swap(heard);
        return out;
    }
    Strings heard;
    std::string cursor = "CursorEnable";
    Message hint;
};

// The Items line fixes the numbers used throughout: place i, counted from 1, is at x = 100 + i *
// 80 and y = 40. The first item rests at 180, the second at 260 and the third at 340.
const char* const kSettings =
    "<ShopQuest><QuestInterface><downPanel textureId='Down' shiftY='-20' x='0' y='0'/>"
    "<fencePanel textureId='Fence' textureShade='Shade' shiftY='-80' x='0' y='0'/>"
    "<leftZaglushka textureId='Cap' shiftY='0' x='-128' y='0'/>"
    "<rightZaglushka textureId='Cap' shiftY='0' x='1024' y='0'/></QuestInterface>"
    "<Settings><Items x='100' y='40' sub='80'/></Settings></ShopQuest>";

// Each test builds its own ShopQuestController as a local, so the panel is gone before the
// destructor here removes the layers and resets the global state that the constructor prepared.
class ShopQuest : public ::testing::Test
{
protected:
    ShopQuest()
    {
        // The flight of a found item has a random part. A fixed seed makes each run draw the same
        // numbers.
        SeedRandom(88);
        Core::InputState::Clear();
        gameInfo.setActivePlayer("shop quest test");
        // The saved quest is global. One left from elsewhere could be resumed by LoadSettings and
        // fill a row that the tests expect to be empty.
        gameInfo.SetSavedQuest(nullptr);
        filestest::WriteFile(folder.path / "QuestPaperSettings.xml",
                             "<Paper><Settings textureId='Paper' font='arial' x='8' y='8' angle='0' scale='1' "
                             "tx='0' ty='0' yBetween='30' countTasks='4'/></Paper>");
        filestest::WriteFile(folder.path / ShopQuestController::kSettingsFile, kSettings);
        for (const char* name : {"A", "B", "C", "Aura", "Aura2", "Magnit"})
            shelf.Add(name, ispytest::MaskPicture(40, 30));
        ranch = Add("Garden");
        hub = Add("Shop");
    }
    // The body runs before the members are destroyed, so the layers and their widgets go while the
    // pictures and sounds still exist.
    ~ShopQuest() override
    {
        Core::guiManager().DeleteAllLayers();
        Core::InputState::Clear();
        GlintNames.clear();
        gameInfo.SetSavedQuest(nullptr);
    }
    // The layer gets the widget's name, because the panel's messages reach the recorder by that
    // name. The returned pointer is borrowed: it dangles once DeleteAllLayers has run.
    RecordingWidget* Add(const std::string& name)
    {
        auto* widget = new RecordingWidget(name);
        auto* layer = new Layer(name);
        layer->AddWidget(widget);
        Core::guiManager().AddLayer(layer);
        return widget;
    }
    // "Find Item" of a plain item, or of an aura item with `actions` as
    // (group, nameWaitItem, nextName, countClick) rows.
    struct Step {
        int group;
        const char* wait;
        const char* next;
        int countClick;
        // Null is sent as an empty effect name, which leaves the item without an effect after the
        // step.
        const char* effect;
    };
    // An empty action list makes a plain item, any other list an aura item. Plain items all use
    // picture "A" whatever their name is, so tests must tell them apart by name.
    static Message Find(const std::string& name, int clicks = 1, const std::vector<Step>& actions = {},
                        const IPoint& at = IPoint(500, 400))
    {
        Message m("Find Item");
        VariableSet& v = m.getVariables();
        v.setString("type", actions.empty() ? "QuestItemFind" : "FindQuestItemWithAura");
        v.setString("name", name);
        v.setString("nameTex", actions.empty() ? "A" : "Aura");
        v.setString("effectName", "");
        v.setFloat("size", 0.8f);
        v.setFloat("angle", 15.0f);
        v.setPoint("posCenter", at);
        v.setInt("CountClicks", clicks);
        // Counts the steps already written in each group, to number the keys from 0 within the
        // group. Rows of groups 0, 0 and 1 give Action0nameWaitItem0, Action0nameWaitItem1 and
        // Action1nameWaitItem0. Groups must lie in 0 to 7, as the vector is indexed without a
        // check.
        std::vector<int> counts(8, 0);
        for (const Step& s : actions) {
            const std::string a = "Action" + std::to_string(s.group);
            const std::string j = std::to_string(counts[s.group]++);
            v.setString(a + "nameWaitItem" + j, s.wait);
            v.setString(a + "nextName" + j, s.next);
            v.setString(a + "nextTex" + j, "Aura2");
            v.setString(a + "effectName" + j, s.effect ? s.effect : "");
            v.setInt(a + "countClick" + j, s.countClick);
        }
        return m;
    }
    // Whole frames for the seconds, rounded.
    void Run(ShopQuestController& panel, float seconds)
    {
        // Adding a half before the cut keeps a product such as 17.99 from losing a frame. 0.27 s
        // gives 16.2 + 0.5, cut to 16 frames, one more than the 15 of a 0.25 s slide.
        Frames(panel, int(seconds * 60.0f + 0.5f));
    }
    void Frames(ShopQuestController& panel, int count)
    {
        for (int i = 0; i < count; ++i)
            panel.Update(kFrame);
    }
    // Loads the quest and lets found items settle in the row.
    void Start(ShopQuestController& panel, const std::string& quest = "Q")
    {
        // Loading comes first because it empties the row; items sent before it would be lost.
        panel.LoadSettings(quest, nullptr);
        panel.AcceptMessage(Message("In"));
    }
    // 180 frames cover the pulse and the flight, which together end by frame 148, and leave time
    // for the row to close up or a used item to go.
    void Settle(ShopQuestController& panel) { Run(panel, 3.0f); }
    static Strings Names(const ShopQuestController& panel)
    {
        Strings names;
        for (ShopQuestItem* item : panel.Items())
            names.push_back(item->GetName());
        return names;
    }
    static std::vector<int> Xs(const ShopQuestController& panel)
    {
        std::vector<int> xs;
        for (ShopQuestItem* item : panel.Items())
            xs.push_back(item->GetPosition().x);
        return xs;
    }
    // Sets the shared mouse position as well as sending the move, so code that reads either one
    // sees the same point.
    void Mouse(ShopQuestController& panel, const IPoint& p)
    {
        Core::InputState::mousePos = p;
        panel.MouseMove(p);
    }
    // The name comes back in the answer's data, and is empty when nothing is carried.
    std::string Held(ShopQuestController& panel)
    {
        Message q("Quest Command");
        q.getVariables().setString("Quest Message", "Get Active Item");
        return panel.QueryState(q).getData();
    }
    // Picks the named item up from the row.
    void Take(ShopQuestController& panel, const std::string& name)
    {
        for (ShopQuestItem* item : panel.Items())
            if (item->GetName() == name) {
                Mouse(panel, item->GetPosition());
                ASSERT_TRUE(panel.MouseDown(item->GetPosition()));
                ASSERT_TRUE(item->IsTaken());
                return;
            }
        FAIL() << name;
    }
    // Returns null for a name not in the row, and callers use the result unchecked. A vanishing
    // item is still found until an update removes it. An aura item changes its name with each
    // step, so the old name stops working.
    ShopQuestItem* Item(ShopQuestController& panel, const std::string& name)
    {
        for (ShopQuestItem* item : panel.Items())
            if (item->GetName() == name)
                return item;
        return nullptr;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    ispytest::RecordingSounds sounds;
    RecordingWidget* ranch = nullptr; // owned by its layer
    // Hears what is sent to "Shop". Like ranch it belongs to its layer, and must not be used after
    // DeleteAllLayers.
    RecordingWidget* hub = nullptr;
};

} // namespace

// ---- the row -------------------------------------------------------------------------------------------

TEST_F(ShopQuest, TheRowLaysItemsOutAndCloseUpWhenOneGoes)
{
    ShopQuestController panel;
    Start(panel);
    EXPECT_EQ(panel.rowX, 100);
    EXPECT_EQ(panel.rowY, 40);
    EXPECT_EQ(panel.rowStep, 80);
    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("B"));
    Settle(panel);
    // 100 + 1 * 80 and 100 + 2 * 80.
    EXPECT_EQ(Xs(panel), (std::vector<int>{180, 260}));
    // The third item starts at rowX + (n - 1) * rowStep and moves to its
    // place on the next update.
    panel.AcceptMessage(Find("C", 1, {}, IPoint(300, 500)));
    ShopQuestItem* third = Item(panel, "C");
    // Here n counts the items already in the row, which is 2: 100 + (2 - 1) * 80 = 180. For one
    // frame the new item shares that place with A, until the update moves it to 100 + 3 * 80 =
    // 340.
    EXPECT_EQ(third->GetPosition(), IPoint(180, 40));
    EXPECT_EQ(third->scenePos, IPoint(300, 500));
    EXPECT_EQ(third->state, ShopQuestItem::Appearing);
    EXPECT_TRUE(panel.QueryState(Message("Is Item In Inventar", "C")).is("Item In Inventar"))
        << "an item still on its way counts as in the row";
    panel.Update(kFrame);
    EXPECT_EQ(third->GetPosition(), IPoint(340, 40));
    Settle(panel);
    EXPECT_TRUE(third->IsInPanel());

    // The first one used up: the others slide to 180 and 260.
    Mouse(panel, IPoint(600, 300));
    panel.AcceptMessage(Message("ItemUsed", "A"));
    EXPECT_EQ(Item(panel, "A")->state, ShopQuestItem::Vanishing);
    EXPECT_EQ(Item(panel, "A")->usePos, IPoint(600, 300));
    Settle(panel);
    EXPECT_EQ(Names(panel), (Strings{"B", "C"}));
    EXPECT_EQ(Xs(panel), (std::vector<int>{180, 260}));
    EXPECT_TRUE(panel.QueryState(Message("Is Item In Inventar", "A")).is("Item Is Not In Inventar"));

    // The row is empty at once, without an update in between.
    panel.AcceptMessage(Message("ClearQuest"));
    EXPECT_TRUE(panel.Items().empty());
}

TEST_F(ShopQuest, AnItemPulsesFliesAndRestsAndItsFlightStaysOnScreen)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A"));
    ShopQuestItem* item = panel.Items()[0];
    // 59 frames are about 0.98 s and 61 are about 1.02 s, so the one-second pulse is bracketed
    // with a frame to spare on either side for rounding in the summed time.
    Frames(panel, 59);
    EXPECT_EQ(item->state, ShopQuestItem::Appearing);
    Frames(panel, 2);
    EXPECT_EQ(item->state, ShopQuestItem::Flying);
    // Key 1 is the middle of the curve and key 2 its end.
    ASSERT_EQ(item->pathSpline.keys.size(), 3u);
    EXPECT_EQ(item->pathSpline.keys[2].value, FPoint(180.0f, 40.0f)) << "the flight ends at the row place";
    // Still flying at frame 145 and at rest by frame 148, counted from the find.
    Frames(panel, 84);
    EXPECT_EQ(item->state, ShopQuestItem::Flying);
    Frames(panel, 3);
    EXPECT_EQ(item->state, ShopQuestItem::InPanel);

    // The middle of the flight: at least 35 from the sides, not above
    // height - 35, no lower limit.
    const float width = float(renderDevice.GetScreenWidth());
    const float height = float(renderDevice.GetScreenHeight());
    // One point on the bottom edge, one on the right edge and one far above the screen, so that
    // the middle of the flight is pushed against its limits.
    for (const IPoint found : {IPoint(0, int(height)), IPoint(int(width), 300), IPoint(500, -600)}) {
        // The arguments stay the same, so the repeats differ only in the random numbers drawn for
        // the flight.
        for (int draw = 0; draw < 20; ++draw) {
            ShopQuestItem flying("A", 1.0f, 0.0f, IPoint(180, 40), found, "F", 1, "", &panel);
            // One long step carries the item past its one-second pulse, so the path exists right
            // after this call.
            flying.Update(1.01f);
            ASSERT_EQ(flying.state, ShopQuestItem::Flying);
            const FPoint mid = flying.pathSpline.keys[1].value;
            EXPECT_GE(mid.x, 35.0f);
            EXPECT_LE(mid.x, width - 35.0f);
            EXPECT_LE(mid.y, height - 35.0f);
            if (found.y < 0) {
                EXPECT_LT(mid.y, 0.0f) << "y has no lower limit";
            }
        }
    }
}

TEST_F(ShopQuest, AMagnetTellsTheRanchOnceWhereItsPlaceIs)
{
    ShopQuestController panel;
    Start(panel);
    // A goes first so that the magnet is created with one item already in the row, which gives the
    // n of 1 in the sum below.
    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("Magnit"));
    Settle(panel);
    Strings flights;
    // rfind with start 0 can match only at the beginning of the line, so this tests for a prefix.
    for (const std::string& line : ranch->heard)
        if (line.rfind("OnEndFlyFindedQuestItem", 0) == 0)
            flights.push_back(line);
    // Created at 100 + (1 - 1) * 80 = 100, plus (42, 36).
    EXPECT_EQ(flights, Strings{"OnEndFlyFindedQuestItem Magnit 142,76"});
}

// ---- the mouse -----------------------------------------------------------------------------------------

TEST_F(ShopQuest, ACarriedItemIsPutBackByAPressOverTheRowOrARightClick)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("B"));
    Settle(panel);
    sounds.played.clear();
    Take(panel, "A");
    EXPECT_EQ(sounds.played, Strings{"quest_item_take"});
    EXPECT_EQ(Held(panel), "A");
    // MouseDown gets just a point. The panel learns which button is down from the shared input
    // state, so the flag is set around the call and cleared again, or later presses would count as
    // right clicks.
    Core::InputState::rightDown = true;
    panel.MouseDown(IPoint(600, 500));
    Core::InputState::rightDown = false;
    EXPECT_EQ(Held(panel), "");

    struct Case {
        IPoint press;
        bool right;
        bool putBack;
        // What MouseDown returns. It does not follow putBack: a left press over the strip puts the
        // item back and still returns false, while the right click returns true.
        bool consumed;
    };
    const Case cases[] = {
        {IPoint(500, 30), false, true, false},  // inside the row's strip, over no item
        {IPoint(230, 30), false, false, false}, // on the strip's edge
        {IPoint(500, 60), false, false, false},
        {IPoint(260, 40), false, false, false}, // over B, a free item
        {IPoint(600, 500), true, true, true},   // right button anywhere
        {IPoint(600, 500), false, false, false},
    };
    for (const Case& c : cases) {
        // Needs A resting in the row, which is why the end of the loop puts it back by a right
        // click in those cases where the press did not.
        Take(panel, "A");
        Mouse(panel, c.press);
        Core::InputState::rightDown = c.right;
        EXPECT_EQ(panel.MouseDown(c.press), c.consumed) << c.press.x << "," << c.press.y;
        Core::InputState::rightDown = false;
        EXPECT_EQ(Item(panel, "A")->IsInPanel(), c.putBack) << c.press.x << "," << c.press.y;
        if (!c.putBack) {
            Core::InputState::rightDown = true;
            panel.MouseDown(c.press);
            Core::InputState::rightDown = false;
        }
    }
}

TEST_F(ShopQuest, APressWhileCarryingGoesOnlyToTheCarriedItemAndCursorDisableStopsPresses)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("B"));
    Settle(panel);
    Take(panel, "A");
    // A press on B and one on the jar: only A hears them.
    Mouse(panel, IPoint(260, 40));
    EXPECT_FALSE(panel.MouseDown(IPoint(260, 40)));
    EXPECT_FALSE(Item(panel, "B")->IsTaken());
    const IPoint jar(QuestBanka::kJarX, QuestBanka::kJarY);
    Mouse(panel, jar);
    EXPECT_FALSE(panel.MouseDown(jar));
    // The cursor was over the jar, so a press that reached it would show here or in the jar's
    // state.
    EXPECT_EQ(panel.hintUsed, 0);
    EXPECT_EQ(panel.Jar().jarState, QuestBanka::Ready);

    // A goes back to the row first; while it is carried, B would not hear the press further down
    // and the check of CursorDisable would prove nothing.
    Core::InputState::rightDown = true;
    panel.MouseDown(jar);
    Core::InputState::rightDown = false;

    // Disabled: presses and releases go nowhere, moves and hover still work.
    panel.AcceptMessage(Message("CursorDisable"));
    Mouse(panel, IPoint(260, 40));
    EXPECT_FALSE(panel.MouseDown(IPoint(260, 40)));
    EXPECT_FALSE(Item(panel, "B")->IsTaken());
    // 12 frames are enough for the hover of B to grow to its full 1.
    Run(panel, 0.2f);
    EXPECT_FLOAT_EQ(Item(panel, "B")->hover, 1.0f);
    EXPECT_EQ(Item(panel, "B")->mousePos, IPoint(260, 40));
    panel.AcceptMessage(Message("CursorEnable"));
    EXPECT_TRUE(panel.MouseDown(IPoint(260, 40)));
    EXPECT_TRUE(Item(panel, "B")->IsTaken());
}

TEST_F(ShopQuest, TheJarCountsHintsUnlessTheRanchDisablesTheCursor)
{
    ShopQuestController panel;
    Start(panel);
    const IPoint jar(QuestBanka::kJarX, QuestBanka::kJarY);
    // The panel asks the ranch about the cursor at the press. This is apart from the panel's own
    // CursorDisable message, which is not sent here.
    ranch->cursor = "CursorDisable";
    Mouse(panel, jar);
    EXPECT_FALSE(panel.MouseDown(jar));
    EXPECT_EQ(panel.hintClicks, 0);
    ranch->cursor = "CursorEnable";
    panel.MouseDown(jar);
    EXPECT_EQ(panel.hintClicks, 1) << "a press over the jar counts";
}

// ---- uses and aura items -------------------------------------------------------------------------------

TEST_F(ShopQuest, AnItemOfThreeUsesVanishesAtTheCursorOnTheThird)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A", 3));
    Settle(panel);
    Take(panel, "A");
    // Three uses count down to 2 and then 1 with the item still in hand. The next one finds the
    // last use and starts the vanishing.
    for (int use = 1; use <= 2; ++use) {
        panel.AcceptMessage(Message("ItemUsed", "A"));
        EXPECT_TRUE(Item(panel, "A")->IsTaken()) << use;
    }
    EXPECT_EQ(Item(panel, "A")->countClicks, 1);
    Mouse(panel, IPoint(700, 350));
    panel.AcceptMessage(Message("ItemUsed", "A"));
    EXPECT_EQ(Item(panel, "A")->state, ShopQuestItem::Vanishing);
    EXPECT_EQ(Item(panel, "A")->usePos, IPoint(700, 350));
    // 18 frames are enough for the item to vanish and be taken out of the row.
    Run(panel, 0.3f);
    EXPECT_TRUE(panel.Items().empty());
    panel.AcceptMessage(Message("ItemUsed", "A")); // no such item: nothing
}

TEST_F(ShopQuest, AnAuraItemTakesItsStepsInOrderAndRefusesOtherItemsOnce)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A", 1));
    panel.AcceptMessage(Find("B", 1));
    // Action0 holds two alternatives, A or C, and Action1 waits for B. Performing one alternative
    // finishes the whole group.
    panel.AcceptMessage(Find("Aura", 5, {{0, "A", "Aura1", -1, "Sparks"}, {0, "C", "AuraC", 2, nullptr},
                                         {1, "B", "Aura2", 2, nullptr}}));
    Settle(panel);
    auto* aura = dynamic_cast<ShopQuestItemAura*>(Item(panel, "Aura"));
    ASSERT_NE(aura, nullptr);
    ASSERT_EQ(aura->actions.size(), 2u);
    EXPECT_EQ(aura->actions[0].actionId, "Action0");
    EXPECT_EQ(aura->actions[0].actions.size(), 2u);
    // The first step waits for A or C, but only A is in the row.
    EXPECT_EQ(aura->GetWaitedItemInPanel(), "A");
    ranch->Take();
    sounds.played.clear();

    // Picks an item up, releases it over the aura item and returns what the ranch heard. The
    // aura's name is read anew on each call because it changes with each step, from Aura to Aura1
    // to Aura2.
    auto drop = [&](const std::string& name) {
        Take(panel, name);
        const IPoint at = Item(panel, aura->GetName())->GetPosition();
        Mouse(panel, at);
        panel.MouseUp(at);
        return ranch->Take();
    };
    // B first: refused once although the step has two actions.
    EXPECT_EQ(drop("B"), Strings{"Sent Message To Script  B>Aura no"});
    EXPECT_EQ(sounds.played, (Strings{"quest_item_take", "quest_item_wrong"}));
    // A refused item stays in hand, so B is put back before A can be picked up.
    Core::InputState::rightDown = true;
    panel.MouseDown(IPoint(0, 500));
    Core::InputState::rightDown = false;

    // A performs Action0: countClick -1 keeps 5 uses, the effect is set.
    sounds.played.clear();
    // The ranch hears the accepted choice under the aura's old name, then that the used item is
    // spent, then that the new name is shown.
    EXPECT_EQ(drop("A"), (Strings{"Sent Message To Script  A>Aura yes", "Set Status To Item  A=useall",
                                  "Set Status To Item  Aura1=show"}));
    EXPECT_EQ(sounds.played, (Strings{"quest_item_take", "quest_item_aura"}));
    EXPECT_EQ(aura->GetName(), "Aura1");
    EXPECT_EQ(aura->countClicks, 5);
    EXPECT_EQ(aura->effectItemName, "Sparks");
    EXPECT_EQ(Item(panel, "A")->state, ShopQuestItem::Vanishing) << "the carried item spent its use";
    // Action0 is gone together with its unused alternative for C, which leaves Action1.
    ASSERT_EQ(aura->actions.size(), 1u);

    // Then B is taken by Action1; its empty effect leaves the bare picture.
    EXPECT_EQ(drop("B"), (Strings{"Sent Message To Script  B>Aura1 yes", "Set Status To Item  B=useall",
                                  "Set Status To Item  Aura2=show"}));
    EXPECT_EQ(aura->GetName(), "Aura2");
    // A count other than -1 replaces the uses: 5 becomes 2.
    EXPECT_EQ(aura->countClicks, 2);
    EXPECT_EQ(aura->effectItemName, "");
    EXPECT_TRUE(aura->actions.empty());

    // No steps left: a drop is ignored.
    Settle(panel);
    panel.AcceptMessage(Find("C"));
    Settle(panel);
    // Not even a refusal is sent, unlike a drop on a plain item, which answers "no".
    EXPECT_EQ(drop("C"), Strings{});
}

TEST_F(ShopQuest, ReleasingOverAnItemRefusesAnotherCarriedItemButNotItself)
{
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("B"));
    Settle(panel);
    Take(panel, "A");
    ranch->Take();
    sounds.played.clear();
    // The carried item follows the cursor, but its release point in the row
    // is its own: nothing.
    const IPoint a = Item(panel, "A")->GetPosition();
    panel.MouseUp(a);
    EXPECT_EQ(ranch->Take(), Strings{});
    const IPoint b = Item(panel, "B")->GetPosition();
    Mouse(panel, b);
    panel.MouseUp(b);
    // A plain item takes nothing, so it refuses what is dropped on it. Its name stands where an
    // aura's would.
    EXPECT_EQ(ranch->Take(), Strings{"Sent Message To Script  A>B no"});
    EXPECT_EQ(sounds.played, Strings{"quest_item_wrong"});

    // The tutorial hands an item over: taken, and the same refusal rule.
    panel.AcceptMessage(Message("GetShopItemFromTrain", "B"));
    EXPECT_TRUE(Item(panel, "B")->IsTaken());
}

// ---- the panel ---------------------------------------------------------------------------------------------

TEST_F(ShopQuest, ThePanelSlidesAndTellsTheHubOnceWhenAFinishedQuestIsHidden)
{
    ShopQuestController panel;
    Start(panel);
    EXPECT_EQ(panel.panelState, ShopQuestController::Appearing);
    Run(panel, 0.27f);
    EXPECT_EQ(panel.panelState, ShopQuestController::Shown);

    panel.AcceptMessage(Message("OutNow"));
    // OutNow skips the slide but still needs one update to take effect.
    panel.Update(kFrame);
    EXPECT_EQ(panel.panelState, ShopQuestController::Hidden) << "hidden on the next update";

    panel.AcceptMessage(Message("In"));
    Run(panel, 0.3f);
    panel.AcceptMessage(Message("Out"));
    // 14 frames are about 0.233 s and 16 about 0.267 s, on either side of the 0.25 s slide.
    Frames(panel, 14);
    EXPECT_EQ(panel.panelState, ShopQuestController::Hiding);
    Frames(panel, 2);
    EXPECT_EQ(panel.panelState, ShopQuestController::Hidden) << "out in 0.25 s";
    EXPECT_EQ(hub->Take(), Strings{}) << "a plain hide tells the hub nothing";

    panel.AcceptMessage(Message("In"));
    panel.AcceptMessage(Message("Add Task", "T1"));
    Run(panel, 0.3f);
    gameInfo.setGlobalBool("IsSaveStat", false);
    // The tasks go at once, but the hub is told only after the panel has slid out, hence the run
    // before the next check.
    panel.FinishQuest();
    EXPECT_TRUE(panel.Paper().tasks.empty());
    Run(panel, 0.3f);
    EXPECT_EQ(hub->Take(), Strings{"FromQuestMode "});
    // Showing and hiding the panel again must not repeat the message, for the finished quest has
    // been reported.
    panel.AcceptMessage(Message("In"));
    Run(panel, 0.3f);
    panel.AcceptMessage(Message("Out"));
    Run(panel, 0.3f);
    EXPECT_EQ(hub->Take(), Strings{});
}

TEST_F(ShopQuest, TheHintPointComesFromTheRanchOrFromAnAuraItemAndItsWaitedItem)
{
    ShopQuestController panel;
    Start(panel);
    // Prepares the ranch's answer and then asks the panel. The jar's list is cleared first, so
    // that each check sees only what this question added.
    auto hint = [&](const std::string& name, const std::string& first) {
        ranch->hint = Message(name);
        ranch->hint.getVariables().setPoint("point", IPoint(321, 456));
        ranch->hint.getVariables().setString("FirstItem", first);
        panel.Jar().afterFlight.clear();
        return panel.QueryState(Message("GetHintPosition"));
    };
    typedef std::vector<std::pair<std::string, std::string>> After;
    Message answer = hint("QuestItemFind", "X");
    EXPECT_TRUE(answer.is("NotEmpty"));
    EXPECT_EQ(answer.getVariables().getFPoint("point"), FPoint(321.0f, 456.0f));
    EXPECT_TRUE(panel.Jar().afterFlight.empty());
    hint("QuestItemAura", "Tom");
    EXPECT_TRUE(panel.Jar().afterFlight.empty()) << "no glow message for Tom";
    hint("QuestItemAura", "Pump");
    EXPECT_EQ(panel.Jar().afterFlight, (After{{"Pump", ""}}));
    hint("QuestItemRandomAura", "Tom");
    EXPECT_EQ(panel.Jar().afterFlight, (After{{"Tom", ""}}));
    // When the ranch has nothing to point at, the panel looks for an aura item in its row. With
    // none there the answer is an empty message.
    EXPECT_TRUE(hint("Nothing", "").getPublisher().empty()) << "no aura in the row";

    panel.AcceptMessage(Find("A"));
    panel.AcceptMessage(Find("Aura", 1, {{0, "A", "Aura1", 1, nullptr}}));
    Settle(panel);
    answer = hint("Nothing", "");
    // A at 180, the aura at 260: halfway, 100 above the row.
    EXPECT_EQ(answer.getVariables().getFPoint("point"), FPoint(220.0f, 140.0f));
    // The aura item comes first and the item it waits for second. A is the one from the row that
    // matches its step.
    EXPECT_EQ(panel.Jar().afterFlight, (After{{"Aura", ""}, {"A", ""}}));

    // Leaves ranch and hub dangling, so neither may be used below this line.
    Core::guiManager().DeleteAllLayers();
    EXPECT_EQ(panel.GetHintPosition(), IPoint(0, 0)) << "no ranch";
}

// ---- settings ---------------------------------------------------------------------------------------------

TEST_F(ShopQuest, SettingsGapsReadAsZeroAndAreToldOnceAndAMissingFileKeepsTheLayout)
{
    // The fixture's shelf has no pictures for the panel parts, so those whose texture is compared
    // are added here.
    shelf.Add("Fence", ispytest::MaskPicture(64, 8));
    shelf.Add("Cap", ispytest::MaskPicture(8, 8));
    ShopQuestController panel;
    panel.LoadSettings("Q", nullptr);
    EXPECT_EQ(panel.fencePanel.texture, shelf.Find("Fence"));
    EXPECT_FLOAT_EQ(panel.fencePanel.shiftY, -80.0f);
    // The settings have no key for this. The side caps carry the flag and the fence does not,
    // whatever the file says.
    EXPECT_FALSE(panel.fencePanel.wideScreenOnly);
    EXPECT_TRUE(panel.leftCap.wideScreenOnly);
    EXPECT_EQ(panel.rightCap.position, IPoint(1024, 0));
    EXPECT_EQ(log.Text().find("lacks"), std::string::npos);

    // Has no y, a sub that is no number, no downPanel and another root name. The file is still
    // read, and both bad numbers become 0.
    filestest::WriteFile(folder.path / ShopQuestController::kSettingsFile,
                         "<X><QuestInterface><fencePanel textureId='Fence' x='5'/></QuestInterface>"
                         "<Settings><Items x='7' sub='zwei'/></Settings></X>");
    // Loaded twice with the same gaps, to show that the second load does not repeat the log line.
    panel.LoadSettings("Q", nullptr);
    panel.LoadSettings("Q2", nullptr);
    EXPECT_EQ(panel.rowX, 7);
    EXPECT_EQ(panel.rowY, 0);
    EXPECT_EQ(panel.rowStep, 0);
    // A missing element clears the picture instead of keeping an earlier one.
    EXPECT_EQ(panel.downPanel.texture, nullptr);
    EXPECT_EQ(panel.fencePanel.position, IPoint(5, 0));
    EXPECT_EQ(testsupport::Count(log.Text(), "lacks or cannot read"), 1) << log.Text();
    EXPECT_NE(log.Text().find("Settings/Items@y, Settings/Items@sub"), std::string::npos) << log.Text();

    std::filesystem::remove(folder.path / ShopQuestController::kSettingsFile);
    // Puts something in the row, so that its emptying by the next load can be seen.
    panel.AcceptMessage(Find("A"));
    panel.LoadSettings("Q3", nullptr);
    // Without a file the row keeps the 7 from the last load, while the items and the quest name
    // are still replaced.
    EXPECT_EQ(panel.rowX, 7);
    EXPECT_TRUE(panel.Items().empty());
    EXPECT_EQ(panel.GetQuestName(), "Q3");
    EXPECT_NE(log.Text().find("File Shop_Quest_Settings.xml not found"), std::string::npos);
}

// ---- saving and resuming ---------------------------------------------------------------------------------

TEST_F(ShopQuest, SavesReplaceTheirRowAndTasksAndAResumedQuestGetsThemBack)
{
    ShopQuestController panel;
    Start(panel, "Q");
    panel.AcceptMessage(Find("A", 2));
    panel.AcceptMessage(Find("Aura", 3, {{0, "A", "Aura1", -1, ""}, {1, "B", "Aura2", 4, "Fx"}}));
    panel.AcceptMessage(Message("Add Task", "T1"));
    panel.AcceptMessage(Message("Add Task", "T2"));
    Settle(panel);

    panel.SaveQuestProgress();
    EXPECT_EQ(gameInfo.GetSavedQuest(), nullptr) << "without the ranch's element nothing is saved";

    // Stands for the part the ranch saves first. The panel adds its row and tasks to this saved
    // quest and must leave QuestElements in place.
    TiXmlElement ranchPart("SavedQuest");
    ranchPart.LinkEndChild(new TiXmlElement("QuestElements"));
    gameInfo.SetSavedQuest(&ranchPart);
    panel.SaveQuestProgress();
    // Changes the tasks between the two saves. If the second save only added to the first, T1
    // would remain and the row would have four elements.
    panel.AcceptMessage(Message("Hide Task", "T1"));
    Run(panel, 3.0f);
    panel.SaveQuestProgress();

    const TiXmlElement* saved = gameInfo.GetSavedQuest();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(gameInfo.GetSavedQuestName(), "Q");
    EXPECT_NE(saved->FirstChildElement("QuestElements"), nullptr);
    std::vector<const TiXmlElement*> elems;
    for (const TiXmlElement* e = saved->FirstChildElement("ShopElem"); e; e = e->NextSiblingElement("ShopElem"))
        elems.push_back(e);
    ASSERT_EQ(elems.size(), 2u) << "the second save replaced the first one's row";
    Strings tasks;
    for (const TiXmlElement* t = saved->FirstChildElement("TaskString"); t; t = t->NextSiblingElement("TaskString"))
        tasks.push_back(t->Attribute("taskId"));
    EXPECT_EQ(tasks, Strings{"T2"});
    EXPECT_STREQ(elems[0]->Attribute("nameText"), "A");
    // The numbers are compared as text. Size and angle both come out eight characters long, so 15
    // has one decimal fewer than 0.8.
    EXPECT_STREQ(elems[0]->Attribute("size"), "0.800000");
    EXPECT_STREQ(elems[0]->Attribute("angle"), "15.00000");
    EXPECT_STREQ(elems[0]->Attribute("x"), "180");
    EXPECT_STREQ(elems[0]->Attribute("y"), "40");
    EXPECT_STREQ(elems[0]->Attribute("countClicks"), "2");
    EXPECT_STREQ(elems[0]->Attribute("type"), "ShopQuestItem");
    EXPECT_STREQ(elems[1]->Attribute("type"), "ShopQuestItemAura");
    // One action element is written per group, with its steps as actionElem children, so the
    // second one is Action1.
    const TiXmlElement* second = elems[1]->FirstChildElement("action")->NextSiblingElement("action");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Attribute("actionId"), "Action1");
    const TiXmlElement* step = second->FirstChildElement("actionElem");
    EXPECT_STREQ(step->Attribute("nameWaitItem"), "B");
    EXPECT_STREQ(step->Attribute("countClick"), "4");
    EXPECT_STREQ(step->Attribute("nextEffect"), "Fx");
    EXPECT_STREQ(step->Attribute("nextName"), "Aura2");
    EXPECT_STREQ(step->Attribute("nextTex"), "Aura2");

    // Resumed: the row rests in place with its steps, the paper holds the
    // saved tasks instead of the quest's first ones.
    ShopQuestController resumed;
    // Plays the part of a quest's first task, given before loading. The saved list must replace
    // it, not join it.
    resumed.AcceptMessage(Message("Add Task", "Start1"));
    resumed.LoadSettings("Q", nullptr);
    ASSERT_EQ(Names(resumed), (Strings{"A", "Aura"}));
    // A resumed item skips the pulse and the flight: it rests in the row without a single update.
    EXPECT_TRUE(resumed.Items()[0]->IsInPanel());
    EXPECT_EQ(resumed.Items()[0]->countClicks, 2);
    EXPECT_EQ(resumed.Items()[1]->GetPosition(), IPoint(260, 40));
    auto* aura = dynamic_cast<ShopQuestItemAura*>(resumed.Items()[1]);
    ASSERT_NE(aura, nullptr);
    ASSERT_EQ(aura->actions.size(), 2u);
    EXPECT_EQ(aura->actions[1].actions[0].countClick, 4);
    Message list = resumed.QueryState(Message("Get Task List"));
    // One task, so Start1 is gone and the hidden T1 has not come back.
    EXPECT_EQ(list.getVariables().getInt("taskCount"), 1);
    EXPECT_EQ(list.getVariables().getString("task1"), "T2");

    // Another quest's save is not this one's.
    ShopQuestController other;
    // The save still carries the name "Q", so loading under another name starts with an empty row.
    other.LoadSettings("Other", nullptr);
    EXPECT_TRUE(other.Items().empty());
}

TEST_F(ShopQuest, QueriesAnswerFromTheRow)
{
    // The query answers with the texture's path, not its id, so the picture needs a path to be
    // told apart.
    shelf.Find("A")->path = "textures/a.png";
    ShopQuestController panel;
    Start(panel);
    panel.AcceptMessage(Find("A"));
    Settle(panel);
    struct Case {
        const char* query;
        const char* data;
        const char* answer;
        const char* answerData;
    };
    const Case cases[] = {
        {"GetItemTextureId", "A", "RezMes", "textures/a.png"},
        {"GetItemTextureId", "Z", "", ""},
        {"GetPosShopQuestItemByName", "Z", "Empty", ""},
        {"IsHintUnderMouse", "", "No", ""},
        {"Is Item In Inventar", "Z", "Item Is Not In Inventar", ""},
        {"Unknown", "", "", ""},
    };
    for (const Case& c : cases) {
        const Message answer = panel.QueryState(Message(c.query, c.data));
        EXPECT_EQ(answer.getPublisher(), c.answer) << c.query << " " << c.data;
        EXPECT_EQ(answer.getData(), c.answerData) << c.query << " " << c.data;
    }
    Message pos = panel.QueryState(Message("GetPosShopQuestItemByName", "A"));
    EXPECT_EQ(pos.getPublisher(), "Exist");
    // The row place plus (42, 36), the same offset the magnet reports: 180 + 42 = 222 and 40 + 36
    // = 76.
    EXPECT_EQ(pos.getVariables().getPoint("pos"), IPoint(222, 76));
    EXPECT_EQ(Held(panel), "");
    // A "Quest Command" is told apart by its "Quest Message" key; an unknown one gets an empty
    // answer.
    Message other("Quest Command");
    other.getVariables().setString("Quest Message", "Other");
    EXPECT_EQ(panel.QueryState(other).getPublisher(), "");
}
