// The findable quest items (the click, the find, the aura kind's options,
// the bench) and the saved quest (the controller's writer and reader, and
// the persons walking back), with a recording hub and ranch and a Lua state.
#include "base/GameInfo.h"
#include "fauna/Dog.h"
#include "people/Linda.h"
#include "people/Tom.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "QuestTestSupport.h"

#include "app/Input.h"
#include "core/LuaBridge.h"
#include "core/ScriptApi.h"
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
#include <tinyxml.h>

#include <memory>

namespace {

typedef std::vector<std::string> Strings;

// Stands in for a game screen's widget and keeps what it is sent in two forms: heard holds short
// texts that a test can compare as a list, and messages holds whole copies for looking into the
// variables. Both grow in step, so the same index means the same message.
class Recorder : public GUI::Widget
{
public:
    explicit Recorder(const std::string& name) : GUI::Widget(name) {}
    void AcceptMessage(const Message& m) override
    {
        // The data is joined with a space only when there is some, so a message "GoToFindItem"
        // with data "Key" reads "GoToFindItem Key", while "Find Item" without data reads just
        // "Find Item" and carries no trailing space into the comparisons.
        heard.push_back(m.getPublisher() + (m.getData().empty() ? "" : " " + m.getData()));
        messages.push_back(m);
    }
    Message QueryState(const Message& q) override
    {
        // A test sets activeItem to make this widget answer as if the player held something. Any
        // other query, or this one with activeItem false, gets an empty message.
        if (q.is("Quest Command") && activeItem)
            return Message("Have Active Item");
        return Message();
    }
    // Searches from the newest message back, so an earlier one of the same name does not hide the
    // latest. The pointer leads into the messages vector and may dangle once another message
    // arrives, so callers copy the message before they go on. Returns null when none matches.
    const Message* Last(const std::string& name) const
    {
        for (auto m = messages.rbegin(); m != messages.rend(); ++m)
            if (m->is(name))
                return &*m;
        return nullptr;
    }
    Strings heard;
    std::vector<Message> messages;
    bool activeItem = false;
};

// Sets the sizes and no pixels: image and texture sizes are equal, so the picture fills its whole
// texture.
std::unique_ptr<Render::Texture> Solid(int w, int h)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    return t;
}

// An item element with the picture "Box" unless it names another.
std::string Item(const std::string& type, const std::string& name, const std::string& extra = "",
                 const std::string& children = "")
{
    // The space put before extra lets the search match texID as the very first attribute too, and
    // the space in the pattern keeps it from matching the tail of a longer attribute name. Without
    // the check, an item naming its own picture would get texID twice.
    const bool named = (" " + extra).find(" texID=") != std::string::npos;
    return questtest::ItemXml(type, name, named ? extra : extra + " texID='Box'", children);
}

// Sets up the surroundings a quest controller works in: two screens that record, one picture, one
// effect and a Lua state with logging functions. Much of this is global, so the constructor and
// destructor both reset the shared parts and no test sees the saved quest or flags of the one
// before.
class QuestFind : public ::testing::Test
{
protected:
    QuestFind()
    {
        Core::InputState::Clear();
        // Each layer and its widget share a name, "Shop" for hub and "Garden" for ranch. The two
        // members are plain pointers for the tests to read; DeleteAllLayers in the destructor ends
        // the layers, so neither may be used after it.
        for (const char* name : {"Shop", "Garden"}) {
            auto* layer = new Layer(name);
            auto* widget = new Recorder(name);
            layer->AddWidget(widget);
            Core::guiManager().AddLayer(layer);
            (std::string(name) == "Shop" ? hub : ranch) = widget;
        }
        shelf.Add("Box", Solid(40, 20));
        // The library needs to hold just this one effect: it is the not-found hint that the
        // restore test expects to see started.
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Quest_Not_Found\"/>"
                                                     "</Effects>");
        LoadEffectLibrary("fx.xml", "Common");
        // The state has to be open before the classes are registered, and the classes registered
        // before any script function receives a message or a variable set.
        L = Core::OpenLuaState();
        Core::RegisterMessageScriptClasses(L);
        Core::RegisterValueScriptClasses(L);
        // The script side writes all it hears into the global QLog, each entry ending in ";".
        // QTest is the function the quest files name as scriptName, so a find of Key adds
        // "PersMessage Key true;". SayGoToPointToPers adds the optional parts only when the
        // variable exists, which lets a test tell a missing value from a false or empty one.
        RunLuaString("QLog = '' function QTest(m) local v = m:getVariables() "
                     "QLog = QLog .. m:getPublisher() "
                     "if m:getPublisher() == 'PersMessage' then QLog = QLog .. ' ' .. v:getString('itemName') .. ' ' "
                     "  .. tostring(v:getBool('FoundItem')) end "
                     "QLog = QLog .. ';' end "
                     "function AfterQuestISpyFunc() QLog = QLog .. 'after;' end "
                     "function SayGoToPointToPers(v) local p = v:getPoint('pos') "
                     "  QLog = QLog .. v:getString('persName') .. ' ' .. p.x .. ',' .. p.y .. ' ' "
                     "  .. v:getString('questName') "
                     "  if v:findName('SavedAnim') then QLog = QLog .. ' ' .. v:getString('SavedAnim') .. '/' "
                     "    .. v:getString('CurAnim') end "
                     "  if v:findName('Active') then QLog = QLog .. ' ' .. tostring(v:getBool('Active')) end "
                     "  QLog = QLog .. ';' end");
        gameInfo.SetSavedQuest(nullptr);
        gameInfo.setLocalBool("RunAfterQuestISpyFunc", false);
    }
    ~QuestFind() override
    {
        // The controller goes first, while the Lua state, layers and effects it has worked with
        // still exist. Left to the member's own destruction, it would end after all of them were
        // gone.
        controller.reset();
        gameInfo.SetSavedQuest(nullptr);
        gameInfo.setLocalBool("RunAfterQuestISpyFunc", false);
        Core::CloseLuaState();
        Core::guiManager().DeleteAllLayers();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        gameInfo.globals.erase("DevMode");
        Core::InputState::Clear();
    }

    // Writes the quest file and loads it. The controller is made on the first call and kept, so a
    // second Load in a test goes into the same object and earlier references to it stay valid,
    // though pointers to its items do not. The hub's records and the script log are emptied
    // afterwards; the ranch's are kept, because the bench test reads what arrived during loading.
    QuestController& Load(const std::string& items, const std::string& name = "Q")
    {
        questtest::WriteQuestFile("<Quest name='" + name + "' scriptName='QTest'>" + items + "</Quest>");
        if (!controller)
            controller.reset(new QuestController());
        controller->LoadQuest(name);
        hub->heard.clear();
        hub->messages.clear();
        Script();
        return *controller;
    }
    // Returns what the script logged since the last call and empties the log, so each check sees
    // only new entries. The text is copied before lua_pop, as the pointer from lua_tostring is
    // good only while the value stays on the stack.
    std::string Script()
    {
        lua_getglobal(L, "QLog");
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        RunLuaString("QLog = ''");
        return text;
    }
    // A press over the item's picture, after the mouse moved there.
    bool Click(QuestItem& item)
    {
        // Five pixels in from the item's position falls well inside the 40 by 20 picture. The
        // return value tells whether the item took the press.
        const IPoint at(static_cast<int>(item.x) + 5, static_cast<int>(item.y) + 5);
        item.MouseMove(at);
        return item.MouseDown(at);
    }
    std::string Saved()
    {
        // Stream printing leaves out indentation and line breaks, so the whole element can be
        // compared with one string. With no saved quest the result is empty.
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        if (const TiXmlElement* saved = gameInfo.GetSavedQuest())
            saved->Accept(&printer);
        return printer.CStr();
    }

    // Members are built in this order before the constructor's body runs, so the folder and the
    // picture shelf are ready when it writes files and adds pictures. They are destroyed in
    // reverse, which leaves the scratch folder until last.
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    Recorder* hub = nullptr;
    Recorder* ranch = nullptr;
    lua_State* L = nullptr;
    std::unique_ptr<QuestController> controller;
};

// ---- the click ----------------------------------------------------------------------------------------

TEST_F(QuestFind, AClickSendsTheFarmerOnceAndOnlyInPlayWithEmptyHands)
{
    QuestController& c = Load(Item("FindQuestItem", "Key"));
    QuestItem& key = *c.Item(0);
    EXPECT_EQ(key.GetCursorType(), "cursor_take");
    EXPECT_EQ(c.itemStatus["Key"].status, "not found");
    EXPECT_EQ(c.itemStatus["Key"].kind, "find item");

    struct Case {
        const char* what;
        bool holding;
        int locked;
    };
    // Each case breaks one condition and keeps the other: an item in hand with locked at 1, then
    // empty hands with locked at 0, which is edit mode. A refused press must leave no trace,
    // neither a message nor a changed cursor, or the later good click would start from a wrong
    // state.
    for (const Case& k : {Case{"holding an item", true, 1}, Case{"edit mode", false, 0}}) {
        SCOPED_TRACE(k.what);
        hub->activeItem = k.holding;
        key.locked = k.locked;
        EXPECT_FALSE(Click(key));
        EXPECT_TRUE(hub->heard.empty());
        EXPECT_TRUE(key.cursorType.empty());
    }
    hub->activeItem = false;
    key.locked = 1;
    EXPECT_TRUE(Click(key));
    EXPECT_EQ(hub->heard, (Strings{"GoToFindItem Key"}));
    EXPECT_EQ(key.GetCursorType(), "AlreadyTakeItem");
    EXPECT_FALSE(key.IsShown());
    EXPECT_FALSE(Click(key)); // no longer hit
    EXPECT_EQ(hub->heard.size(), 1u);
}

// ---- the find -----------------------------------------------------------------------------------------

TEST_F(QuestFind, TheFindHandsTheItemToTheHubTellsTheScriptAndRunsItsCommandsOnce)
{
    // Has to stand before Load: it makes the quest build recording items for this type, and the
    // cast of the door to RecordingItem below relies on that.
    questtest::RecordingItemType recording("StaticQuestItem");
    const std::string commands = "<OnFoundMessages><message to='Door' message='SHOW' x='7'/>"
                                 "<message to='Door' message='HIDE' inMousePos='true'/></OnFoundMessages>";
    QuestController& c = Load(Item("FindQuestItem", "Key", "CountClicks='3' effectName='Glow' angle='15'", commands) +
                              Item("StaticQuestItem", "Door", "state='HIDE' x='300'"));
    QuestItem* key = c.FindItem("Key");
    auto* door = static_cast<questtest::RecordingItem*>(c.FindItem("Door"));
    std::vector<Message> orders;
    door->onMessage = [&orders](const Message& m) { orders.push_back(m); };
    // Gives the door a status entry of its own, starting as "hidden", so that the change to "hide"
    // at the end can only come from the HIDE command.
    c.RegisterItemStatus("Door", "find item", "hidden");

    key->AcceptMessage(Message("OnFindQuestItem", "Other")); // another item's name
    EXPECT_TRUE(hub->heard.empty());
    EXPECT_FALSE(key->IsTaken());

    // Set by hand so that the find's reset of the flag shows; left at its starting value, the
    // later check could pass without any reset.
    key->clickHandled = true;
    key->AcceptMessage(Message("Find Quest Item"));
    ASSERT_EQ(hub->heard, (Strings{"Find Item"}));
    Message found = hub->messages[0];
    VariableSet& v = found.getVariables();
    EXPECT_EQ(v.getString("type"), "QuestItemFind");
    EXPECT_EQ(v.getString("name"), "Key");
    EXPECT_EQ(v.getString("nameTex"), "Box");
    EXPECT_FLOAT_EQ(v.getFloat("size"), 1.0f);
    EXPECT_FLOAT_EQ(v.getFloat("angle"), 15.0f);
    EXPECT_EQ(v.getPoint("posCenter"), IPoint(120, 60));
    EXPECT_EQ(v.getInt("CountClicks"), 3);
    EXPECT_EQ(v.getString("effectName"), "Glow");
    EXPECT_TRUE(key->IsTaken());
    EXPECT_FALSE(key->clickHandled);
    EXPECT_EQ(c.itemStatus["Key"].status, "find");
    EXPECT_EQ(Script(), "PersMessage Key true;");
    // The two commands reached the door in order, with the values given.
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_TRUE(orders[0].is("SHOW"));
    EXPECT_EQ(orders[0].getVariables().getInt("x"), 7);
    // An attribute absent from the command is absent from the message's variables too, and is not
    // sent as zero or false. The first command therefore has x and no y or inMousePos, the second
    // has inMousePos and no x.
    EXPECT_FALSE(orders[0].getVariables().findName("y"));
    EXPECT_FALSE(orders[0].getVariables().findName("inMousePos"));
    EXPECT_TRUE(orders[1].is("HIDE"));
    EXPECT_TRUE(orders[1].getVariables().getBool("inMousePos"));
    EXPECT_FALSE(orders[1].getVariables().findName("x"));
    EXPECT_EQ(door->showState, "HIDE");
    EXPECT_EQ(c.itemStatus["Door"].status, "hide");

    // A second find tells the hub and the script again, the commands stay run.
    key->AcceptMessage(Message("OnFindQuestItem", "Key"));
    EXPECT_EQ(hub->heard.size(), 2u);
    EXPECT_EQ(Script(), "PersMessage Key true;");
    EXPECT_EQ(orders.size(), 2u);

    // The taken item leaves in the next update.
    c.Update(0.016f);
    // The item is looked up by name again, because the pointer key must not be used once the
    // controller has dropped the item.
    EXPECT_EQ(c.FindItem("Key"), nullptr);
}

// The nested options reach the hub as flat names: "Action", the action's index, the field, then
// the option's index within that action. The Fire option is the second one in the second action,
// so its name arrives as Action1nameWaitItem1. Every nextName is also registered with the
// controller as a hidden item of kind "aura" at loading.
TEST_F(QuestFind, TheAuraKindCarriesItsOptionsAndIsFoundOnlyByFindQuestItem)
{
    const std::string options = "<ChangeOptions>"
                                "<Action><options nameWaitItem='Saw' nextName='Log' nextTex='LogTex'/></Action>"
                                "<Action><options nameWaitItem='Axe' nextName='Wood' nextTex='WoodTex' "
                                "nextEffect='Chips' CountClick='2'/>"
                                "<options nameWaitItem='Fire' nextName='Ash' nextTex='AshTex'/></Action>"
                                "</ChangeOptions>";
    QuestController& c = Load(Item("FindQuestItemWithAura", "Tree", "", options));
    QuestItem& tree = *c.Item(0);
    EXPECT_EQ(tree.GetTypeName(), "FindQuestItemWithAura");
    for (const char* next : {"Log", "Wood", "Ash"}) {
        EXPECT_EQ(c.itemStatus[next].kind, "aura") << next;
        EXPECT_EQ(c.itemStatus[next].status, "hide") << next;
    }
    // The name is the item's own, so a plain findable item would count as found here. This kind
    // ignores the message and answers "Find Quest Item" alone.
    tree.AcceptMessage(Message("OnFindQuestItem", "Tree"));
    EXPECT_FALSE(tree.IsTaken());

    tree.AcceptMessage(Message("Find Quest Item"));
    ASSERT_NE(hub->Last("Find Item"), nullptr);
    Message found = *hub->Last("Find Item");
    VariableSet& v = found.getVariables();
    struct Key {
        const char* name;
        const char* text;
    };
    for (const Key& k : {Key{"Action0nameWaitItem0", "Saw"}, Key{"Action0nextName0", "Log"},
                         Key{"Action0nextTex0", "LogTex"}, Key{"Action0effectName0", ""},
                         Key{"Action1nameWaitItem0", "Axe"}, Key{"Action1effectName0", "Chips"},
                         Key{"Action1nameWaitItem1", "Fire"}, Key{"Action1nextName1", "Ash"}})
        EXPECT_EQ(v.getString(k.name), k.text) << k.name;
    // Without a CountClick attribute the count is sent as -1, and without nextEffect the effect
    // name reads as empty. Past the last option or action no variable exists at all, so a reader
    // can tell where the list ends.
    EXPECT_EQ(v.getInt("Action0countClick0"), -1);
    EXPECT_EQ(v.getInt("Action1countClick0"), 2);
    EXPECT_FALSE(v.findName("Action0nameWaitItem1"));
    EXPECT_FALSE(v.findName("Action2nameWaitItem0"));
}

TEST_F(QuestFind, FindSelfFindsOnTheFirstFullAppearanceOnlyWhenDeclaredHidden)
{
    // Both items ask to find themselves and differ in their declared state. Shown stays unfound
    // even after five seconds of updates, as it never goes from hidden to shown.
    QuestController& c = Load(Item("FindQuestItem", "Shown", "FindSelf='true'") +
                              Item("FindQuestItem", "Hidden", "FindSelf='true' state='HIDE' x='300'"));
    c.Update(5.0f);
    EXPECT_TRUE(hub->heard.empty());
    c.FindItem("Hidden")->AcceptMessage(Message("SHOW"));
    // The showing itself sends the time lock at once; the find waits until the item has fully
    // appeared. The two updates add up to 1.1 seconds, enough for that.
    EXPECT_EQ(hub->heard, (Strings{"SetLockQuestTime 1"}));
    c.Update(0.5f);
    c.Update(0.6f);
    EXPECT_EQ(hub->heard, (Strings{"SetLockQuestTime 1", "Find Item"}));
    EXPECT_FALSE(c.FindItem("Shown")->IsTaken());
}

// ---- the bench ----------------------------------------------------------------------------------------

TEST_F(QuestFind, TheBenchTellsTheRanchItCameAndWentAndIsNeverFound)
{
    QuestController& d = Load(Item("QuestItemBench", "Bench"));
    // This message was sent while the quest was loading, and it is still here because Load empties
    // the hub's records and not the ranch's.
    EXPECT_EQ(ranch->heard, (Strings{"QuestAppearBench"}));
    QuestItem& bench = *d.Item(0);
    bench.AcceptMessage(Message("Find Quest Item"));
    EXPECT_FALSE(bench.IsTaken());
    EXPECT_TRUE(hub->heard.empty());
    bench.AcceptMessage(Message("HIDE"));
    EXPECT_EQ(bench.showState, "HIDE");
    EXPECT_EQ(ranch->heard, (Strings{"QuestAppearBench", "QuestBenchDisappear"}));
}

// ---- the saved quest ----------------------------------------------------------------------------------

// A script saves the quest when it hears of a find: by then the items the
// find's commands show are shown, and a restored quest has them.
TEST_F(QuestFind, TheFindsCommandsRunBeforeTheScriptHearsOfIt)
{
    questtest::RecordingItemType recording("StaticQuestItem");
    QuestController& c =
        Load(Item("FindQuestItem", "Key", "", "<OnFoundMessages><message to='Basket' message='SHOW'/></OnFoundMessages>") +
             Item("StaticQuestItem", "Basket", "state='HIDE' x='300'"));
    auto* basket = static_cast<questtest::RecordingItem*>(c.FindItem("Basket"));
    // The question mark tells a callback that never ran from one that ran and found an empty log.
    // The callback's own Script call empties the log, so the entry read after the find must have
    // been written after the basket's SHOW.
    std::string heardBefore = "?";
    basket->onMessage = [&](const Message& m) {
        if (m.is("SHOW"))
            heardBefore = Script();
    };
    c.FindItem("Key")->AcceptMessage(Message("Find Quest Item"));
    EXPECT_EQ(heardBefore, "") << "the script heard of the find before the basket was shown";
    EXPECT_EQ(Script(), "PersMessage Key true;");
    c.SaveQuest();
    EXPECT_NE(Saved().find("<QuestElement name=\"Basket\" showState=\"SHOW\""), std::string::npos) << Saved();
}

// Two items share the name Key, so saved entries are matched by name and then by order: the first
// saved Key goes to the first declared one, the second to the second. The third saved Key finds no
// partner and adds nothing, and Gone, which has no entry, is removed. That leaves four of the five
// declared items.
TEST_F(QuestFind, SaveAndRestoreKeepTheItemsStatesClicksAndOrder)
{
    const std::string items = Item("FindQuestItem", "Key", "CountClicks='3'") +
                              Item("FindQuestItem", "Key", "y='60'") + Item("QuestItemBench", "Bench", "y='70' CountClicks='4'") +
                              Item("QuestItemBench", "Seat", "y='80'") + Item("FindQuestItem", "Gone", "y='90'");
    QuestController& c = Load(items);
    // Five differs from the declared 3, so the value after the restore must come from the save.
    // The bench's 9 is not written out, which is why its declared 4 returns.
    static_cast<QuestItemFind*>(c.Item(0))->countClicks = 5;
    static_cast<QuestItemFind*>(c.Item(2))->countClicks = 9;
    c.Item(1)->showState = "HIDE";
    c.Item(3)->showState = "HIDE";
    c.Item(4)->taken = true; // found in this update: not saved
    c.SaveQuest();
    EXPECT_EQ(Saved(), "<SavedQuest><QuestElements>"
                       "<QuestElement name=\"Key\" showState=\"SHOW\" countClicks=\"5\" />"
                       "<QuestElement name=\"Key\" showState=\"HIDE\" countClicks=\"1\" />"
                       "<QuestElement name=\"Bench\" showState=\"SHOW\" />"
                       "<QuestElement name=\"Seat\" showState=\"HIDE\" />"
                       "</QuestElements><Pers /></SavedQuest>");

    // A name for the saved element (the hub writes it) and a third "Key".
    TiXmlElement saved(*gameInfo.GetSavedQuest());
    saved.SetAttribute("nameQuest", "Q");
    TiXmlElement third("QuestElement");
    third.SetAttribute("name", "Key");
    third.SetAttribute("showState", "HIDE");
    third.SetAttribute("countClicks", "x");
    saved.FirstChildElement("QuestElements")->InsertEndChild(third);
    gameInfo.SetSavedQuest(&saved);
    // Clears what the first load told the ranch, which Load itself leaves in place.
    ranch->heard.clear();
    Load(items);
    ASSERT_EQ(c.ItemCount(), 4);
    auto* first = static_cast<QuestItemFind*>(c.Item(0));
    auto* second = static_cast<QuestItemFind*>(c.Item(1));
    EXPECT_EQ(first->countClicks, 5);
    EXPECT_EQ(second->countClicks, 1);
    EXPECT_EQ(second->showState, "HIDE");
    EXPECT_EQ(second->showProgress, 0.0f) << "the restore ran the fades to their end";
    // The bench keeps its declared clicks; "HIDE" hides it and tells the ranch.
    EXPECT_EQ(static_cast<QuestItemFind*>(c.Item(2))->countClicks, 4);
    EXPECT_EQ(c.Item(2)->showState, "SHOW");
    EXPECT_EQ(c.Item(3)->showState, "HIDE");
    EXPECT_NE(std::find(ranch->heard.begin(), ranch->heard.end(), "QuestBenchDisappear"), ranch->heard.end());
    EXPECT_EQ(c.FindItem("Gone"), nullptr);
}

TEST_F(QuestFind, RestoreEdgeCases)
{
    const std::string items = Item("FindQuestItem", "Key") + Item("FindQuestItem", "Ring", "x='300'");
    struct Case {
        const char* what;
        const char* saved;
        Strings left;
    };
    // A declared item stays only if the saved list names it. So a save without a list leaves
    // nothing, an entry without a name is passed over while the next one still counts, and a
    // second list is not read.
    const Case cases[] = {
        {"no QuestElements", "<SavedQuest nameQuest='Q'/>", {}},
        {"an element without a name", "<SavedQuest nameQuest='Q'><QuestElements><QuestElement showState='SHOW'/>"
                                      "<QuestElement name='Ring' showState='SHOW'/></QuestElements></SavedQuest>",
         {"Ring"}},
        {"the first QuestElements only",
         "<SavedQuest nameQuest='Q'><QuestElements><QuestElement name='Key' showState='SHOW'/></QuestElements>"
         "<QuestElements><QuestElement name='Ring' showState='SHOW'/></QuestElements></SavedQuest>",
         {"Key"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TiXmlDocument doc;
        doc.Parse(k.saved);
        gameInfo.SetSavedQuest(doc.RootElement());
        QuestController& c = Load(items);
        Strings left;
        for (int i = 0; i < c.ItemCount(); ++i)
            left.push_back(c.Item(i)->name);
        EXPECT_EQ(left, k.left);
    }
    EXPECT_NE(log.Text().find("has no name; it is skipped"), std::string::npos);
}

TEST_F(QuestFind, RestoreRunsTheHintTheAfterSearchFunctionAndTheFloodStart)
{
    gameInfo.setLocalBool("RunAfterQuestISpyFunc", true);
    TiXmlDocument doc;
    doc.Parse("<SavedQuest nameQuest='Iter2History1'><QuestElements>"
              "<QuestElement name='Key' showState='SHOW'/><QuestElement name='Potop' showState='HIDE'/>"
              "</QuestElements></SavedQuest>");
    // The second round loads over a quest that the same controller already holds, to show that the
    // restore's side effects happen each time and not just on a fresh controller.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gameInfo.SetSavedQuest(doc.RootElement());
        ranch->messages.clear();
        // The file is written and loaded here by hand, since Load would throw away the script log,
        // and "after;" is written to it during LoadQuest.
        questtest::WriteQuestFile("<Quest name='Iter2History1' scriptName='QTest'>" + Item("FindQuestItem", "Key") +
                                  Item("StaticQuestItem", "Potop", "x='300'") + "</Quest>");
        if (!controller)
            controller.reset(new QuestController());
        controller->LoadQuest("Iter2History1");
        EXPECT_NE(Script().find("after;"), std::string::npos);
        // The not-found hint of the shown findable item started at once.
        EXPECT_TRUE(controller->effects.queued.empty());
        EXPECT_GE(controller->effects.container.Size(), 1u);
        const Message* start = ranch->Last("Script Quest Command");
        ASSERT_NE(start, nullptr);
        Message copy = *start;
        EXPECT_EQ(copy.getVariables().getString("from"), "Tom");
        EXPECT_EQ(copy.getVariables().getString("to"), "Potop");
        EXPECT_EQ(copy.getVariables().getString("message"), "Start");
    }
}

TEST_F(QuestFind, SavingTwiceReplacesTheControllersPartAndKeepsTheOthers)
{
    QuestController& c = Load(Item("FindQuestItem", "Key"));
    TiXmlDocument doc;
    doc.Parse("<SavedQuest nameQuest='Q'><ShopElem name='Saw'/><TaskString taskId='T1'/></SavedQuest>");
    gameInfo.SetSavedQuest(doc.RootElement());
    Tom tom;
    // Positions are saved as whole numbers with the fraction cut off: 12.7 becomes 12 and 30.2
    // becomes 30. Neither person is handed to the controller; their existing is enough for the
    // save to include them.
    tom.x = 12.7f;
    tom.y = 30.2f;
    Dog dog;
    dog.x = 5;
    dog.y = 6;
    dog.currentAnim = "Sit";
    // The second save must replace the QuestElements and Pers of the first and not append another
    // pair. ShopElem and TaskString belong to others and keep their place in front.
    c.SaveQuest();
    c.SaveQuest();
    EXPECT_EQ(Saved(), "<SavedQuest nameQuest=\"Q\"><ShopElem name=\"Saw\" /><TaskString taskId=\"T1\" />"
                       "<QuestElements><QuestElement name=\"Key\" showState=\"SHOW\" countClicks=\"1\" />"
                       "</QuestElements><Pers><Tom x=\"12\" y=\"30\" /><Dog x=\"5\" y=\"6\" Anim=\"Sit\" /></Pers>"
                       "</SavedQuest>");

    // No items while the quest is loaded: the element stays, its list empty.
    c.Item(0)->taken = true;
    // The update removes the taken item, so the next save has an empty list to write. That differs
    // from a cleared quest, where the whole saved element goes, the others' parts included.
    c.Update(0.016f);
    c.SaveQuest();
    EXPECT_NE(Saved().find("<QuestElements />"), std::string::npos);
    EXPECT_NE(Saved().find("<ShopElem"), std::string::npos);
    // With the quest cleared nothing is kept.
    c.ClearQuest();
    c.SaveQuest();
    EXPECT_EQ(gameInfo.GetSavedQuest(), nullptr);
}

TEST_F(QuestFind, MovePersonsWalksTheSavedPersonsBackAndEmptiesTheElement)
{
    QuestController& c = Load(Item("FindQuestItem", "Key"), "Walk");
    Dog dog;
    // Differs from the saved "Sit", so the log's "Sit/Run2" shows which is which: the saved
    // animation first, the dog's current one second.
    dog.currentAnim = "Run2";
    TiXmlDocument doc;
    doc.Parse("<SavedQuest nameQuest='Walk'><Pers><Fermer x='1' y='2'/><Linda x='3' y='4' Active='true'/>"
              "<Dog x='5' y='6' Anim='Sit'/></Pers><Pers><Tom x='9' y='9'/></Pers></SavedQuest>");
    // Set after Load, so loading restores nothing and the saved persons are still there for
    // MovePersons. Its nameQuest equals the name the quest was loaded under.
    gameInfo.SetSavedQuest(doc.RootElement());
    c.considerMouse = false;
    c.MovePersons();
    EXPECT_TRUE(c.considerMouse);
    // The persons come in the order saved, and Tom is missing because he stands in a second Pers
    // element, which is not read.
    EXPECT_EQ(Script(), "Fermer 1,2 Walk;Linda 3,4 Walk true;Dog 5,6 Walk Sit/Run2;") << log.Text();
    EXPECT_EQ(gameInfo.GetSavedQuest(), nullptr);

    // With no saved quest left, the call still turns the mouse back on and sends nobody walking.
    c.considerMouse = false;
    c.MovePersons();
    EXPECT_TRUE(c.considerMouse);
    EXPECT_EQ(Script(), "");
}

TEST_F(QuestFind, ARestoredQuestTakesTheSavedName)
{
    // Loaded as "Q1" over a saved "Other": from the restore on, the
    // controller is the saved quest, and the persons walk back for it.
    TiXmlDocument doc;
    doc.Parse("<SavedQuest nameQuest='Other'><QuestElements><QuestElement name='Key' showState='SHOW'/>"
              "</QuestElements><Pers><Fermer x='1' y='2'/></Pers></SavedQuest>");
    // Set before Load this time, so that loading runs the restore, which is where the controller
    // takes over the name "Other".
    gameInfo.SetSavedQuest(doc.RootElement());
    QuestController& c = Load(Item("FindQuestItem", "Key"), "Q1");
    ASSERT_EQ(c.ItemCount(), 1);
    c.MovePersons();
    EXPECT_EQ(Script(), "Fermer 1,2 Other;") << log.Text();
}

} // namespace
