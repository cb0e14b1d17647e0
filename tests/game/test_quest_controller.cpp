// The quest controller and the quest item: loading a quest, the items'
// order, fades and notifications, the status table, the commands and
// queries, the quest cursor and tool-tips, the hit test and the hint point,
// with a recording hub, a Lua state and recording item kinds.
#include "base/GameInfo.h"
#include "controls/HintWindow.h"
#include "controls/MyCursor.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "QuestTestSupport.h"

#include "app/Input.h"
#include "core/LuaBridge.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using questtest::Journal;
using questtest::RecordingItem;
typedef std::vector<std::string> Strings;

// Plays the quest controller's partner in the GUI: it keeps what it is sent in `heard`, as text in
// order of arrival, and answers two queries from flags that a test sets. The layer and widget are
// both named "Shop".
class Hub : public GUI::Widget
{
public:
    Hub() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& m) override
    {
        // Publisher and data are joined by one space, so "Add Task" with the data "T1" is kept as
        // "Add Task T1". Without data the publisher stands alone with no trailing space, and the
        // expected lists rely on that.
        heard.push_back(m.getPublisher() + (m.getData().empty() ? "" : " " + m.getData()));
        // The text in `heard` drops the variables, so the whole message is kept too. The letter
        // test reads "Letter Name" from it.
        last = m;
    }
    Message QueryState(const Message& q) override
    {
        if (q.is("IsHintUnderMouse"))
            return Message(hintUnderMouse ? "Yes" : "No");
        // An empty message means that no panel item is held. A message with a publisher means that
        // one is.
        if (q.is("Quest Command"))
            return activeItem ? Message("Have Active Item") : Message();
        return Message();
    }
    Strings heard;
    Message last;
    bool hintUnderMouse = false;
    bool activeItem = false;
};

// A picture of w × h without pixels; clear where `clear` says so.
std::unique_ptr<Render::Texture> Picture(int w, int h, bool (*clear)(int, int) = nullptr)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    if (clear) {
        // Mask rows are padded to whole bytes: a width of 30 takes (30 + 7) / 8 = 4 bytes, a width
        // of 40 takes 5.
        const int row = (w + 7) / 8;
        t->hitMaskEnabled = 1;
        t->hitMask.assign(std::size_t(row * h), 0);
        // A set bit is an opaque pixel, lowest bit first. At width 30 the pixel (17, 2) is bit 17
        // % 8 = 1 of byte 2 * 4 + 17 / 8 = 10.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!clear(x, y))
                    t->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
    }
    return t;
}

using questtest::ItemXml;

std::string Text(Message m, const char* name) { return m.getVariables().getString(name); }
IPoint Point(Message m, const char* name) { return m.getVariables().getPoint(name); }

// The texts go into single-quoted attributes unescaped, so they must hold no quote or markup
// characters. The default script name is the Lua function that the fixture defines, so what the
// controller tells it can be read with Script().
std::string Quest(const std::string& name, const std::string& body, const std::string& script = "QTest")
{
    return "<Quest name='" + name + "' scriptName='" + script + "'>" + body + "</Quest>";
}

// Sets up all that a quest touches: a layer with the hub, two pictures, an effect library and a
// Lua state. Much of this is global, so the destructor has to put it back for the next test. A
// test calls Load(), acts on the controller, then compares the item journal, the hub's list, the
// script's log or the captured log.
class QuestControl : public ::testing::Test
{
protected:
    QuestControl()
    {
        Core::InputState::Clear();
        // Layer and hub are handed to the GUI manager and go with DeleteAllLayers(). The fixture
        // keeps a plain pointer to the hub and must not delete it.
        auto* layer = new Layer("Shop");
        hub = new Hub();
        layer->AddWidget(hub);
        Core::guiManager().AddLayer(layer);
        shelf.Add("Box", Picture(40, 20));
        // The clear part of "Ring" is x and y from 12 to 18, a square of 7 pixels that holds the
        // picture's centre (15, 15).
        shelf.Add("Ring", Picture(30, 30, [](int x, int y) { return std::abs(x - 15) < 4 && std::abs(y - 15) < 4; }));
        // The file must exist before LoadEffectLibrary() reads it. "Quest_Not_Found" serves the
        // ten-second test and "Sparks" the "Play Effect" test.
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Quest_Not_Found\"/>"
                                                     "<Effect name=\"Sparks\"/></Effects>");
        LoadEffectLibrary("fx.xml", "Common");
        L = Core::OpenLuaState();
        Core::RegisterMessageScriptClasses(L);
        // QTest adds one entry per call, ended by ';', to the global QLog: the publisher, then the
        // item name for "OnShowQuestItem" or the FoundItem flag for "PersMessage". Showing item A
        // thus gives "OnShowQuestItem A;". Global takes no message and leaves a fixed word, which
        // tells a direct call from one that went through QTest.
        RunLuaString("QLog = '' function QTest(m) local v = m:getVariables() "
                     "QLog = QLog .. m:getPublisher() "
                     "if m:getPublisher() == 'OnShowQuestItem' then QLog = QLog .. ' ' .. v:getString('name') end "
                     "if m:getPublisher() == 'PersMessage' then QLog = QLog .. ' ' .. tostring(v:getBool('FoundItem')) end "
                     "QLog = QLog .. ';' end "
                     "function Other(m) QLog = QLog .. 'other;' end "
                     "function Global() QLog = QLog .. 'global;' end");
        Journal().clear();
    }
    ~QuestControl() override
    {
        // The controller has to be destroyed by hand here. As a member it would outlive this body,
        // and its items would be deleted after the Lua state, the layers and the effects had gone.
        controller.reset();
        Core::CloseLuaState();
        Core::guiManager().DeleteAllLayers();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        // gameInfo is global, so a test that turned developer mode on would change how key presses
        // work in the tests after it.
        gameInfo.globals.erase("DevMode");
        Core::InputState::Clear();
        Journal().clear();
    }

    // Writes the quest file and loads the named quest, creating the controller on the first call
    // and reusing it afterwards. The hub's list and the journal are emptied at the end, so a test
    // sees just what follows the load. The script's log is not emptied: notices sent during
    // loading can still be read with Script().
    QuestController& Load(const std::string& quests, const std::string& name)
    {
        questtest::WriteQuestFile(quests);
        if (!controller)
            controller.reset(new QuestController());
        controller->LoadQuest(name);
        // The hub is null in the test that removes all layers.
        if (hub)
            hub->heard.clear();
        Journal().clear();
        return *controller;
    }
    // The cast is unchecked. It holds for items of the type "FindQuestItem", which the `recording`
    // member turns into RecordingItem. Don't use it on other kinds.
    RecordingItem& At(int i) { return *static_cast<RecordingItem*>(controller->Item(i)); }

    // Picks the journal lines that start with the prefix, in their order. A narrower prefix such
    // as "Quest Down" leaves out the other events of the same items.
    static Strings Lines(const std::string& prefix = "Quest ")
    {
        Strings lines;
        for (const std::string& line : Journal())
            if (line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(line);
        return lines;
    }
    // What the quest's script was given since the last call.
    std::string Script()
    {
        // The text is copied before the pop, because Lua may free a string once it has left the
        // stack. A QLog that is not a string reads as "".
        lua_getglobal(L, "QLog");
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        // Emptying the log makes each call return just the entries since the one before. Some
        // tests call Script() for this effect alone and drop the result.
        RunLuaString("QLog = ''");
        return text;
    }
    // Counts occurrences that don't overlap, over everything logged since the fixture was built.
    // The piece must not be empty, as the search would then never move on.
    int LogCount(const std::string& piece) const
    {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
            ++n;
        return n;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < controller->ItemCount(); ++i)
            names.push_back(controller->Item(i)->name);
        return names;
    }

    // Members are built in this order, before the constructor's body runs, so the scratch folder
    // is there when the body writes the effect file into it.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    // Makes "FindQuestItem" elements come out as recording items, which write to the journal and
    // let a test set their answers.
    questtest::RecordingItemType recording{"FindQuestItem"};
    Hub* hub = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<QuestController> controller;
};

// ---- loading ---------------------------------------------------------------------------------------------

TEST_F(QuestControl, LoadingPicksTheFirstQuestOfTheNameSendsItsTasksAndOrdersItsItems)
{
    // The sort keys are Top 5, EqualA 40 + 10 = 50, EqualB 30 + 20 = 50 and Low 90. The document
    // has Low first and Top last, so the expected order can't come from the document alone. Odd,
    // the element without a type and the two birds must yield no item.
    const std::string first =
        Quest("Q",
              "<PaperStartIds><string id='T1'/><string/><string id='T2'/></PaperStartIds>" +
                  ItemXml("FindQuestItem", "Low", "y='90'") + ItemXml("FindQuestItem", "EqualA", "y='40' yBound='10'") +
                  ItemXml("Mystery", "Odd") + "<Items name='NoType'/>" + ItemXml("FindQuestItem", "EqualB", "y='30' yBound='20'") +
                  ItemXml("QuestItemBird", "Bird1") + ItemXml("QuestItemBird", "Bird2") + ItemXml("StaticQuestItem", "Top", "y='5'"),
              "First");
    // A quest without a name stands before the wanted one and a second "Q" after it. The script
    // name "First" shows which was picked.
    questtest::WriteQuestFile("<Quest scriptName='Nameless'/>" + first + Quest("Q", ItemXml("FindQuestItem", "X"), "Second"));
    controller.reset(new QuestController());
    hub->heard.clear();
    // A kind that makes no item yet.
    const QuestItemCreator birds = QuestController::SetItemCreator("QuestItemBird", nullptr);
    // LoadQuest() is called directly because Load() would empty the hub's list, which is what this
    // test compares.
    controller->LoadQuest("Q");
    // The creators are shared by all controllers, so the one that was replaced must go back or
    // later tests would get no birds.
    QuestController::SetItemCreator("QuestItemBird", birds);
    EXPECT_EQ(controller->questName, "Q");
    EXPECT_EQ(controller->scriptName, "First");
    // A task without an id sends nothing.
    EXPECT_EQ(hub->heard, (Strings{"CursorEnable", "Clear Quest Paper", "Add Task T1", "Add Task T2"}));
    // Equal keys (y + depth offset) keep the document's order.
    EXPECT_EQ(Names(), (Strings{"Top", "EqualA", "EqualB", "Low"}));
    EXPECT_EQ(LogCount("Неверный тип элемента квеста : Mystery"), 1);
    EXPECT_EQ(LogCount("has no type or no name"), 1);
    // A kind not made here yet: one line for its two items.
    EXPECT_EQ(LogCount("the type QuestItemBird"), 1);
    EXPECT_FALSE(controller->considerMouse);

    // A quest without tasks only clears the paper.
    Load(Quest("Plain", ItemXml("FindQuestItem", "A")), "Plain");
    // Loaded a second time because Load() has thrown away what the hub heard the first time. The
    // list also shows that reloading the same quest sends each message once.
    controller->LoadQuest("Plain");
    EXPECT_EQ(hub->heard, (Strings{"CursorEnable", "Clear Quest Paper"}));
}

TEST_F(QuestControl, UnknownQuestsAndBadFilesLeaveNoItemsAndSendNoPaperMessages)
{
    struct Case {
        const char* text;     // null: no file
        const char* reported; // the one report; "" none
    };
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep = "<a>" + deep + "</a>";
    // The spaces alone reach the size limit, so the tags around them push the text past it.
    const std::string big = "<Quests>" + std::string(QuestController::kMaxSettingsSize, ' ') + "</Quests>";
    // The entries match `reports` index by index: a file without the quest, broken XML, a blank
    // file, 100 nested elements, and one that is too big.
    const std::string texts[] = {"<Quests><Quest name='Other' scriptName='S'/></Quests>", "<Quests><Quest", " ",
                                 deep, big};
    const char* const reports[] = {"No such quest as: Q", "Error while parsing", "has no root element",
                                   "too large or too deep", "too large or too deep"};
    // The index -1 is the case without a file. It has no entry in either array, hence the checks
    // for i >= 0, and no log text is expected of it here.
    for (int i = -1; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::filesystem::remove(folder.path / "Quest_Settings.xml");
        if (i >= 0)
            filestest::WriteFile(folder.path / "Quest_Settings.xml", texts[i]);
        // reset() gets a finished new controller and then destroys the old one. The hub's list is
        // emptied after that, so messages from either step can't reach the comparison.
        controller.reset(new QuestController());
        hub->heard.clear();
        // The log keeps growing through the loop and the last two cases report the same text, so
        // the difference is compared and not the total.
        const int before = i >= 0 ? LogCount(reports[i]) : 0;
        controller->LoadQuest("Q");
        EXPECT_EQ(controller->ItemCount(), 0);
        // The cursor is enabled even when the load fails, but "Clear Quest Paper" is not sent, so
        // the paper keeps its tasks.
        EXPECT_EQ(hub->heard, Strings{"CursorEnable"});
        if (i >= 0) {
            EXPECT_EQ(LogCount(reports[i]) - before, 1);
        }
    }
}

TEST_F(QuestControl, AClearOrLoadAskedForDuringAWalkOverTheItemsWaitsForItsEnd)
{
    QuestController& c =
        Load(Quest("Q", ItemXml("FindQuestItem", "A") + ItemXml("FindQuestItem", "B", "y='60'")), "Q");
    // A clears the quest while the controller is still passing "Finish" along. Deleting at once
    // would take B away before its turn and leave the walk on freed items.
    At(0).onMessage = [&](const Message& m) {
        if (m.is("Finish"))
            c.ClearQuest();
    };
    c.AcceptMessage(Message("Finish"));
    // Both messages come before both deletions. By the time AcceptMessage() returns, the delayed
    // clearing is done and the item count is 0.
    EXPECT_EQ(Lines(), (Strings{"Quest Message A Finish", "Quest Message B Finish", "Quest Delete A",
                                "Quest Delete B"}));
    EXPECT_EQ(c.ItemCount(), 0);
}

// ---- time ---------------------------------------------------------------------------------------------------

TEST_F(QuestControl, TakenItemsGoBeforeTheUpdateAndEffectsStartAfterTheirPause)
{
    QuestController& c =
        Load(Quest("Q", ItemXml("FindQuestItem", "A") + ItemXml("FindQuestItem", "B", "y='60'")), "Q");
    At(0).taken = true;
    Journal().clear();
    c.Update(0.1f);
    // There is no "Quest Update A" line: a taken item is deleted before the updates and gets no
    // last one.
    EXPECT_EQ(Journal(), (Strings{"Quest Delete A", "Quest Update B"}));

    struct Case {
        float pause;
        std::vector<float> steps;
        int startsAfter; // the step after which the effect runs
    };
    // The pause must be passed, not just reached. With 0 a step of 0.0 starts nothing and the step
    // of 0.016 does. With 2 the steps 1 + 1 only reach it and the extra 0.001 starts the effect. A
    // pause of NaN counts as no wait, where a plain comparison could keep the effect queued for
    // good.
    const Case cases[] = {{0.0f, {0.0f, 0.016f}, 2}, {2.0f, {1.0f, 1.0f, 0.001f}, 3}, {NAN, {0.016f}, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pause);
        // Effects of the earlier cases are still in the container, so its growth is checked and
        // not its size.
        const std::size_t running = c.effects.container.Size();
        Message play("Play Effect");
        play.getVariables().setString("nameEff", "Sparks");
        play.getVariables().setPoint("posEff", IPoint(30, 40));
        play.getVariables().setFloat("pauseEff", k.pause);
        c.AcceptMessage(play);
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            c.Update(k.steps[i]);
            // The effect sits in the queue until the step numbered startsAfter, which counts from
            // 1 while i counts from 0.
            EXPECT_EQ(c.effects.queued.size(), i + 1 >= std::size_t(k.startsAfter) ? 0u : 1u) << i;
        }
        EXPECT_EQ(c.effects.container.Size(), running + 1);
    }
}

TEST_F(QuestControl, EveryTenSecondsTheFirstShownFindableItemGetsTheNotFoundEffect)
{
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "Hidden", "state='HIDE'") +
                                            ItemXml("FindQuestItem", "Star", "y='60'", "<StarPos x='7' y='8'/>")),
                              "Q");
    // Both items get the findable type, so what rules out the first is its hidden state alone. The
    // type name also comes back as the publisher of the hint.
    At(0).typeName = At(1).typeName = "QuestItemFind";
    const Message hint = c.QueryState(Message("Get Hint Parameters"));
    EXPECT_EQ(hint.getPublisher(), "QuestItemFind");
    EXPECT_EQ(Text(hint, "name"), "Star");
    // StarPos overrides the point worked out from the item. Without it an item that has no picture
    // would give its own position, here (100, 60).
    EXPECT_EQ(c.FindItem("Star")->GetHintPoint(), IPoint(7, 8));
    // Ten steps of 1 s are exactly 10 s, which is not enough yet. The limit has to be passed.
    for (int i = 0; i < 10; ++i)
        c.Update(1.0f);
    EXPECT_EQ(c.effects.container.Size(), 0u);
    c.Update(0.5f); // past 10 s: the effect starts in this update
    EXPECT_EQ(c.effects.container.Size(), 1u);
    EXPECT_TRUE(c.effects.queued.empty());
    // The timer restarts from 0 and does not carry over the 0.5 s by which it overshot.
    EXPECT_FLOAT_EQ(c.hintTimer, 0.0f);
}

TEST_F(QuestControl, HintsOfAuraItemsFollowTheirAnswer)
{
    struct Case {
        const char* first;
        bool byClick;
        const char* quest;
        const char* answer;
        int y;
    };
    // An aura's hint counts when the item names a FirstItem or sets byClick. With neither, the
    // controller's answer is empty. In the quest "Iter3History1" the point lies 100 lower: 60 +
    // 100 = 160.
    const Case cases[] = {{"", false, "Q", "", 0},
                          {"Key", false, "Q", "QuestItemAura", 60},
                          {"", true, "Q", "QuestItemAura", 60},
                          {"Key", false, "Iter3History1", "QuestItemAura", 160}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        QuestController& c = Load(Quest(k.quest, ItemXml("FindQuestItem", "Bush", "texID='Box'")), k.quest);
        RecordingItem& bush = At(0);
        bush.typeName = "QuestItemAura";
        // A recording item hands this message back when the controller asks it for its hint, so
        // each case decides what the aura says.
        bush.hintAnswer = Message("Hint");
        bush.hintAnswer.getVariables().setString("FirstItem", k.first);
        bush.hintAnswer.getVariables().setBool("byClick", k.byClick);
        const Message answer = c.QueryState(Message("Get Hint Parameters"));
        EXPECT_EQ(answer.getPublisher(), k.answer);
        if (*k.answer) {
            // Half of 40 × 20 from (100, 50).
            EXPECT_EQ(Point(answer, "point"), IPoint(120, k.y));
        }
    }
}

// ---- messages and queries ----------------------------------------------------------------------------------

TEST_F(QuestControl, CommandsReachTheItemsOfTheirNameWithTheGivenValuesOnly)
{
    // Two items share a name on purpose: a command goes to every item of that name, not just to
    // the first match.
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "Twin") + ItemXml("FindQuestItem", "Twin", "y='60'") +
                                             ItemXml("FindQuestItem", "Other", "y='70'")),
                              "Q");
    struct Case {
        int x, y;
        int inMouse; // -1 not given
        Strings names;
    };
    // A coordinate of -1000 means "not given" and must not reach the item as a value. In the first
    // case x is dropped and y = 5 stays. For inMousePos the variable is left out altogether, and
    // `false` is dropped like a missing one.
    const Case cases[] = {{-1000, 5, 0, {"y"}}, {3, -1000, 1, {"inMousePos", "x"}}, {-1000, -1000, -1, {}}};
    for (const Case& k : cases) {
        Journal().clear();
        Message command("Quest Command");
        command.getVariables().setString("to", "Twin");
        command.getVariables().setString("message", "Jump");
        command.getVariables().setInt("x", k.x);
        command.getVariables().setInt("y", k.y);
        if (k.inMouse >= 0)
            command.getVariables().setBool("inMousePos", k.inMouse == 1);
        c.AcceptMessage(command);
        EXPECT_EQ(Lines(), (Strings{"Quest Message Twin Jump", "Quest Message Twin Jump"}));
        Strings names;
        for (const auto& v : At(1).last.getVariables().values())
            names.push_back(v.first);
        EXPECT_EQ(names, k.names);
    }
    // These messages are addressed by "to" as well: the two twins hear them and Other does not.
    for (const char* name : {"Script Quest Command", "Find Quest Item", "Use Quest Item"}) {
        Journal().clear();
        Message m(name);
        m.getVariables().setString("to", "Twin");
        c.AcceptMessage(m);
        EXPECT_EQ(Lines().size(), 2u) << name;
    }
    // Anything else goes to every item; a key press too outside developer mode.
    Journal().clear();
    // Outside developer mode the key is an ordinary message: all three items get it and `locked`
    // keeps its value 1.
    c.AcceptMessage(Message("KeyPress", "-117"));
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(At(0).locked, 1);
    gameInfo.setGlobalBool("DevMode", true);
    c.AcceptMessage(Message("KeyPress", "-117"));
    EXPECT_EQ(At(0).locked, 0);
    Journal().clear();
    // In developer mode a key press is no longer passed on to the items, even one that doesn't
    // switch edit mode.
    c.AcceptMessage(Message("KeyPress", "-40"));
    EXPECT_TRUE(Lines().empty());
}

TEST_F(QuestControl, ScriptLetterAndStatusMessages)
{
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", "state='HIDE'")), "Q");
    // Empties the script's log so that the comparison below starts from nothing.
    Script();
    Message sent("Sent Message To Script");
    sent.getVariables().setBool("FoundItem", true);
    c.AcceptMessage(sent);
    c.AcceptMessage(Message("OnEndFlyFindedQuestItem"));
    // With "script" as the receiver, the message text is the name of a global Lua function, which
    // is called directly and not through the quest's own script.
    Message script("Quest Command");
    script.getVariables().setString("to", "script");
    script.getVariables().setString("message", "Global");
    c.AcceptMessage(script);
    // The sent message arrives as "PersMessage", and the script reads FoundItem as false although
    // the sender had set it to true.
    EXPECT_EQ(Script(), "PersMessage false;OnEndFlyFindedQuestItem;global;");
    // An error box would otherwise pass unnoticed. Each one captured becomes a failure that shows
    // its text.
    for (const auto& box : boxes.boxes)
        ADD_FAILURE() << box.caption << ": " << box.text;

    // A command to "Shop Letter" goes on to the hub under the same publisher, with its message
    // text in the variable "Letter Name".
    Message letter("Quest Command");
    letter.getVariables().setString("to", "Shop Letter");
    letter.getVariables().setString("message", "Letter7");
    c.AcceptMessage(letter);
    EXPECT_EQ(hub->heard, Strings{"Quest Command"});
    EXPECT_EQ(Text(hub->last, "Letter Name"), "Letter7");

    // "useall" sticks on an aura, never on a findable item; unknown names
    // and other kinds stay as they are.
    c.RegisterItemStatus("Aura", "aura", "useall");
    c.RegisterItemStatus("Find", "find item", "useall");
    c.RegisterItemStatus("Misc", "thing", "x");
    for (const char* name : {"Aura", "Find", "Misc", "Nobody"}) {
        Message set("Set Status To Item");
        set.getVariables().setString("name", name);
        set.getVariables().setString("status", "found");
        c.AcceptMessage(set);
    }
    EXPECT_EQ(c.QueryState(Message("Get Item Status", "Aura")).getData(), "useall");
    EXPECT_EQ(c.QueryState(Message("Get Item Status", "Find")).getData(), "found");
    EXPECT_EQ(c.QueryState(Message("Get Item Status", "Misc")).getData(), "x");
    EXPECT_EQ(c.QueryState(Message("Get Item Status", "Find")).getPublisher(), "Status Item");
    // An unknown name gives an answer with an empty publisher, which is how a caller tells it from
    // an item whose status is merely empty.
    EXPECT_TRUE(c.QueryState(Message("Get Item Status", "Nobody")).getPublisher().empty());
    // "Nobody" was both set and queried by now, yet the log has just one line about it.
    EXPECT_EQ(LogCount("Нет такого предмета Nobody"), 1);
    // "SHOW" and "HIDE" set the item's status.
    c.RegisterItemStatus("A", "find item", "not found");
    c.Item(0)->AcceptMessage(Message("SHOW"));
    // The table holds the status in lower case, while the message that caused it is in capitals.
    EXPECT_EQ(c.itemStatus["A"].status, "show");
    c.Item(0)->AcceptMessage(Message("HIDE"));
    EXPECT_EQ(c.itemStatus["A"].status, "hide");
}

TEST_F(QuestControl, WithoutAHubMessagesAreSkippedAndQueriesEmptyWithOneLogLine)
{
    // Deleting the layers deletes the hub too, so the pointer must be set to null at once. Load()
    // checks it before use.
    Core::guiManager().DeleteAllLayers();
    hub = nullptr;
    QuestController& c = Load(Quest("Q", "<PaperStartIds><string id='T1'/></PaperStartIds>" +
                                             ItemXml("FindQuestItem", "A", "texID='Box' cursor_type='cursor_take'")),
                              "Q");
    c.considerMouse = true;
    MyCursor cursor;
    // The point lies on the 40 × 20 picture at (100, 50), so the take look (kind 1) is due. The
    // query for a held item finds nobody to ask and counts as "none held".
    c.UpdateCursor(IPoint(110, 55));
    EXPECT_EQ(cursor.GetCursorKind(), 1);
    EXPECT_FALSE(c.HasActiveItem());
    Message off("Quest Command");
    off.getVariables().setString("to", "Cursor");
    off.getVariables().setString("message", "disable");
    c.AcceptMessage(off);
    c.ClearQuest();
    // The task messages, the query, the disabling and the clearing each needed the hub, but its
    // absence is logged once, not once per message.
    EXPECT_EQ(LogCount("no hub"), 1);
}

// ---- the cursor and the mouse ------------------------------------------------------------------------------

TEST_F(QuestControl, TheQuestCursorFollowsTheItemsAndTheCommands)
{
    // Take lies at (100, 50) and Gear one pixel lower, so they overlap almost fully and Take comes
    // first in the order. Plain is far to the right at x = 400 and has no cursor type.
    QuestController& c = Load(
        Quest("Q", ItemXml("FindQuestItem", "Take", "texID='Box' cursor_type='cursor_take'", "<ToolTip x='1' y='2' textId=''/>") +
                       ItemXml("FindQuestItem", "Gear", "y='51' texID='Box' cursor_type='cursor_gear'",
                               "<ToolTip x='1' y='2' textId=''/>") +
                       ItemXml("FindQuestItem", "Plain", "x='400' texID='Box'")),
        "Q");
    MyCursor cursor;
    const IPoint over(110, 60); // on both first items
    // Before the quest takes the mouse the items get no moves.
    Journal().clear();
    c.MouseMove(over);
    EXPECT_TRUE(Lines().empty());

    c.AcceptMessage([] {
        Message m("Quest Command");
        m.getVariables().setString("to", "Cursor");
        m.getVariables().setString("message", "considerMouse");
        return m;
    }());
    EXPECT_TRUE(c.considerMouse);
    EXPECT_TRUE(c.MouseMove(over));
    EXPECT_EQ(cursor.GetCursorKind(), 1);
    // The tool-tips show from the second move on (the first marks the items
    // under the mouse), the first item's only.
    c.MouseMove(over);
    EXPECT_TRUE(c.FindItem("Take")->toolTip->shown);
    EXPECT_FALSE(c.FindItem("Gear")->toolTip->shown);
    // Holding an item of the panel the take look gives way to the gear.
    hub->activeItem = true;
    // The held item is asked for again on a move, so changing the hub's flag is enough to switch
    // the look from kind 1 to kind 3.
    c.MouseMove(over);
    EXPECT_EQ(cursor.GetCursorKind(), 3);
    hub->activeItem = false;
    hub->hintUnderMouse = true;
    // The point (1, 1) is on no item, so the look of kind 2 comes solely from the hub's answer
    // about a hint.
    c.MouseMove(IPoint(1, 1));
    EXPECT_EQ(cursor.GetCursorKind(), 2);
    hub->hintUnderMouse = false;
    c.Update(0.01f);
    c.MouseMove(IPoint(1, 1));
    EXPECT_EQ(cursor.GetCursorKind(), 0);
    EXPECT_FALSE(c.FindItem("Take")->toolTip->shown);
    // Plain has neither a cursor type nor a tool-tip, but its picture still counts as being under
    // the mouse.
    EXPECT_TRUE(c.IsMouseOverItem(IPoint(410, 60)));

    // "disable", then a move: the gear, no clicks reach the items.
    hub->heard.clear();
    c.AcceptMessage([] {
        Message m("Quest Command");
        m.getVariables().setString("to", "Cursor");
        m.getVariables().setString("message", "disable");
        return m;
    }());
    EXPECT_EQ(cursor.GetCursorKind(), 4);
    c.MouseMove(over);
    EXPECT_EQ(cursor.GetCursorKind(), 3);
    Journal().clear();
    // The point is on two items, yet the press is reported as not taken. Being disabled wins over
    // the hit.
    EXPECT_FALSE(c.MouseDown(over));
    c.MouseUp(over);
    EXPECT_TRUE(Lines("Quest Down").empty());
    EXPECT_TRUE(Lines("Quest Up").empty());
    EXPECT_EQ(c.QueryState(Message("QuestCursorState")).getData(), "CursorDisable");
    c.ClearQuest();
    EXPECT_EQ(c.QueryState(Message("QuestCursorState")).getData(), "CursorEnable");
    // The hub hears of the cursor once per change. The moves and clicks in between added nothing.
    EXPECT_EQ(hub->heard, (Strings{"CursorDisable", "CursorEnable"}));
}

TEST_F(QuestControl, PressesAndReleasesGoToTheItemsInOrderUntilOneTakesThem)
{
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", "texID='Box'", "<ToolTip x='0' y='0' textId=''/>") +
                                             ItemXml("FindQuestItem", "B", "y='60'") + ItemXml("FindQuestItem", "C", "y='70'")),
                              "Q");
    At(0).toolTip->shown = At(0).toolTip->updatedSinceShow = true;
    // Without the mouse a press only hides the tool-tips at once.
    EXPECT_FALSE(c.MouseDown(IPoint(0, 0)));
    EXPECT_FALSE(At(0).toolTip->shown);
    EXPECT_TRUE(Lines("Quest Down").empty());

    // After this call the items take part in mouse handling. The press before it reached none of
    // them.
    c.MovePersons();
    At(1).takes = true;
    Journal().clear();
    // B takes the press, so C, which comes after it, must not hear of it. The point doesn't
    // matter: A is asked too, though (0, 0) is not on its picture.
    EXPECT_TRUE(c.MouseDown(IPoint(0, 0)));
    EXPECT_EQ(Lines("Quest Down"), (Strings{"Quest Down A", "Quest Down B"}));
    // For the release it is the flag clickHandled of B that is set, and again the walk ends there
    // and C gets nothing.
    At(1).clickHandled = true;
    Journal().clear();
    c.MouseUp(IPoint(0, 0));
    EXPECT_EQ(Lines("Quest Up"), (Strings{"Quest Up A", "Quest Up B"}));
}

// ---- the item ---------------------------------------------------------------------------------------------

TEST_F(QuestControl, AnItemFadesInAfterItsPauseAndTellsTheScriptOnce)
{
    struct Case {
        const char* state;
        float pause, scale;
        int invisibleSteps; // 0.1 s steps after "SHOW" with the progress still 0
        int shownAfter;     // steps until fully shown
        const char* atStart;
    };
    // A pause of 2 s is 20 steps of 0.1 s, and a fade at the scale 0.5 takes 1 / 0.5 = 2 s,
    // another 20, which makes 40. Checking 19 invisible steps leaves room for rounding. Without a
    // pause and at the scale 1 the fade takes 10 steps. An item that starts as "SHOW" is complete
    // at once and the script has been told during the load.
    const Case cases[] = {{"HIDE", 2.0f, 0.5f, 19, 40, ""},
                          {"HIDE", 0.0f, 1.0f, 0, 10, ""},
                          {"SHOW", 0.0f, 1.0f, 0, 0, "OnShowQuestItem A;"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pause);
        Script();
        char timing[160];
        std::snprintf(timing, sizeof timing,
                      "<attributes appearencePause='%g' disappearencePause='0' appTimeScale='%g' disappTimeScale='2'/>",
                      k.pause, k.scale);
        QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", std::string("state='") + k.state + "'", timing)), "Q");
        QuestItem& a = *c.Item(0);
        EXPECT_EQ(Script(), k.atStart);
        a.AcceptMessage(Message("SHOW"));
        int steps = 0;
        // The limit of 100 steps ends the loop if the item never gets to full progress. The check
        // of the step count then fails instead of hanging the run.
        while (!a.IsShown() && steps < 100) {
            a.Update(0.1f);
            ++steps;
            if (steps <= k.invisibleSteps) {
                EXPECT_EQ(a.showProgress, 0.0f) << steps;
            }
        }
        // Sums of 0.1 are not exact in float, so the step count may be off by up to two.
        EXPECT_NEAR(steps, k.shownAfter, 2);
        EXPECT_EQ(Script(), *k.atStart ? "" : "OnShowQuestItem A;");
        // Hidden and shown again: no pause and no second notice.
        a.AcceptMessage(Message("HIDE"));
        // Hiding runs at the scale 2 and needs about 5 steps. The other steps show that the
        // progress stays at 0 and does not go below.
        for (int i = 0; i < 10; ++i)
            a.Update(0.1f);
        EXPECT_EQ(a.showProgress, 0.0f);
        a.AcceptMessage(Message("SHOW"));
        a.Update(0.1f);
        // One step is enough for this check. Had the pause of 2 s applied again, the progress
        // would still be 0.
        EXPECT_GT(a.showProgress, 0.0f);
        for (int i = 0; i < 30; ++i)
            a.Update(0.1f);
        EXPECT_TRUE(a.IsShown());
        EXPECT_EQ(Script(), "");
    }
}

TEST_F(QuestControl, TheItemReadsItsElement)
{
    QuestController& c = Load(
        Quest("Q", ItemXml("FindQuestItem", "A", "x='10' y='20' size='nan' r='300' g='-1' b='abc' IgnoreHint='true' drawSelf='0'",
                           "<ToolTip x='500' y='400' textId=''/>")),
        "Q");
    QuestItem& a = *c.Item(0);
    // A size of NaN becomes 0 and does not spread into the drawing and hit calculations. The
    // colours wrap to one byte: 300 - 256 = 44 and -1 gives 255. Text that is no number gives 0.
    EXPECT_EQ(a.scale, 0.0f);
    EXPECT_EQ(a.color.red, 44);
    EXPECT_EQ(a.color.green, 255);
    EXPECT_EQ(a.color.blue, 0);
    EXPECT_TRUE(a.ignoreHint);
    EXPECT_FALSE(a.drawSelf);
    EXPECT_EQ(a.GetCursorType(), "none");
    EXPECT_EQ(a.GetRect(), IRect(10, 20, 100, 100));
    ASSERT_TRUE(a.toolTip);
    EXPECT_EQ(a.toolTip->anchor, IPoint(500, 400));
    // No picture: never hit, no size.
    EXPECT_FALSE(a.HitTestPixel(IPoint(10, 20)));
    EXPECT_EQ(a.GetWidth(), 0);
}

TEST_F(QuestControl, TheHitTestFollowsTheRotatedAndScaledPicture)
{
    // 40 × 20 at (100, 50): the centre is (120, 60).
    struct Case {
        const char* extra;
        IPoint point;
        bool hit;
    };
    // Turned by 90 degrees, the picture covers x 110 to 130 and y 40 to 80, so (120, 75) is now on
    // it and (135, 60) is not. At double size it reaches from x 80 to 160, so 155 hits. A size of
    // 0 leaves no area and must not hit even at the centre. Hidden and already taken items don't
    // hit either.
    const Case cases[] = {
        {"", IPoint(135, 60), true},
        {"", IPoint(120, 75), false},
        {"angle='90'", IPoint(120, 75), true},  // the rotated picture stands upright
        {"angle='90'", IPoint(135, 60), false},
        {"size='2'", IPoint(155, 60), true},
        {"size='0'", IPoint(120, 60), false},
        {"", IPoint(99, 60), false},  // outside the picture
        {"state='HIDE'", IPoint(120, 60), false},
        {"cursor_type='AlreadyTakeItem'", IPoint(120, 60), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.extra) + " " + std::to_string(k.point.x) + "," + std::to_string(k.point.y));
        QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", std::string("texID='Box' ") + k.extra)), "Q");
        EXPECT_EQ(c.Item(0)->HitTestPixel(k.point), k.hit);
    }
    // IsShown only at exactly 1.
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", "texID='Box'")), "Q");
    c.Item(0)->showProgress = 0.999f;
    EXPECT_FALSE(c.Item(0)->IsShown());
    c.Item(0)->showProgress = 1.0f;
    EXPECT_TRUE(c.Item(0)->IsShown());
}

TEST_F(QuestControl, TheHintPointIsTheCentreOrTheFirstOpaquePointAroundIt)
{
    // Box has no mask, so its centre (100 + 20, 50 + 10) will do. Ring has its centre at (115,
    // 75), which is clear, and the search that starts 15 to the left and 15 up finds the opaque
    // corner (100, 60).
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "Box", "texID='Box'") +
                                             ItemXml("FindQuestItem", "Ring", "texID='Ring' y='60'") +
                                             ItemXml("FindQuestItem", "None", "y='70'")),
                              "Q");
    EXPECT_EQ(c.FindItem("Box")->GetHintPoint(), IPoint(120, 60));
    // 30 × 30 with a clear centre square of 7: l = int(sqrt(900 + 60)) / 2 = 15;
    // the first opaque point from (-15, -15) on.
    EXPECT_EQ(c.FindItem("Ring")->GetHintPoint(), IPoint(100, 60));
    // Without a picture there is no centre to work out, so the item's own position is the answer.
    EXPECT_EQ(c.FindItem("None")->GetHintPoint(), IPoint(100, 70));
}

TEST_F(QuestControl, ShowMessagesPlaceTheItemAndEditModeDragsIt)
{
    QuestController& c = Load(Quest("Q", ItemXml("FindQuestItem", "A", "texID='Box' state='HIDE'",
                                                 "<attributes appearencePause='2' disappearencePause='0' "
                                                 "appTimeScale='1' disappTimeScale='1'/>")),
                              "Q");
    QuestItem& a = *c.Item(0);
    // The mouse position is shared state that SHOW reads when inMousePos is set, so it must be set
    // first. The result is 300 - 40 / 2 = 280 and 200 - 20 / 2 = 190, while InPoint would have
    // given values near (5, 6).
    Core::InputState::mousePos = IPoint(300, 200);
    Message show("SHOW");
    show.getVariables().setPoint("InPoint", IPoint(5, 6));
    show.getVariables().setBool("inMousePos", true);
    a.findSelf = true;
    a.AcceptMessage(show);
    // The mouse wins, the picture centred on it.
    EXPECT_EQ(IPoint(int(a.x), int(a.y)), IPoint(280, 190));
    EXPECT_EQ(hub->heard, Strings{"SetLockQuestTime 3"});

    a.AcceptMessage(Message("ClickUpHot", "B"));
    EXPECT_FALSE(a.mouseOver);

    // Drag by (10, 5): in play nothing moves, in edit mode the item does.
    a.showProgress = 1.0f;
    // `locked` is 1 in play and 0 in edit mode. The order matters for the end of the test: the
    // loop leaves edit mode on, which the key press then turns off.
    for (int mode : {1, 0}) {
        a.locked = mode;
        // SHOW has moved the item to (280, 190), so it is put back to (100, 50) for each mode,
        // where the point (110, 55) is on the picture.
        a.x = 100;
        a.y = 50;
        a.MouseMove(IPoint(110, 55));
        // The move before the press marks the item as being under the mouse. If that failed, the
        // drag below would prove nothing, so the test stops here.
        ASSERT_TRUE(a.mouseOver);
        EXPECT_TRUE(a.MouseDown(IPoint(110, 55)));
        a.MouseMove(IPoint(120, 60));
        a.MouseUp(IPoint(120, 60));
        EXPECT_EQ(IPoint(int(a.x), int(a.y)), mode == 0 ? IPoint(110, 55) : IPoint(100, 50)) << mode;
    }
    // F6 in developer mode leaves edit mode again.
    gameInfo.setGlobalBool("DevMode", true);
    a.AcceptMessage(Message("KeyPress", "-117"));
    EXPECT_EQ(a.locked, 1);
}

} // namespace
