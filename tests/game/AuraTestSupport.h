/*
 * Sets up and tears down the global state that quest item tests share: input, layers, the effect
 * library, the Lua state and the saved quest. The hub widgets answer queries from plain public
 * fields, so a test steers an item by writing those fields before it acts. Load writes a quest
 * file, has the controller load it, hooks the item called Door and then empties the logs, so what
 * a test reads afterwards comes from its own actions. Script and DoorHeard hand over their log and
 * empty it in the same step.
 */
#pragma once
// A fixture for the quest items that are used on: a hub that answers what
// the cursor holds, which picture shows it and what the panel carries; a
// ranch recorder; recorded sounds; a Lua script that writes down the
// "PersMessage" notices ("Pers item aura acceptChoose;") and the calls of
// "QCall" ("call name;"); and a recording "Door" that receives commands.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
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

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace auratest {

typedef std::vector<std::string> Strings;

// Each query is answered from the fields as they stand at that moment, so a test may change them
// between two actions without loading anything again.
class AuraHub : public GUI::Widget
{
public:
    explicit AuraHub(const std::string& name) : GUI::Widget(name) {}
    void AcceptMessage(const Message& m) override
    {
        // The line is the publisher, the data if there is some, then "to" before "from" whatever
        // order they were set in: to=Door and from=Key end the line in " Door Key".
        std::string line = m.getPublisher();
        if (!m.getData().empty())
            line += " " + m.getData();
        VariableSet values = m.getVariables();
        for (const char* name : {"to", "from"})
            if (values.findName(name))
                line += " " + values.getString(name);
        heard.push_back(line);
    }
    Message QueryState(const Message& q) override
    {
        // An empty message is the answer for an empty cursor; otherwise the data carries the held
        // item's name.
        if (q.is("Quest Command"))
            return held.empty() ? Message() : Message("Have Active Item", held);
        if (q.is("GetItemTextureId"))
            return Message("RezMes", cursorTexture);
        if (q.is("Is Item In Inventar"))
            return Message(inventory.count(q.getData()) ? "Item In Inventar" : "Item Not In Inventar");
        return Message();
    }
    Strings heard;
    std::string held;
    std::string cursorTexture;
    std::set<std::string> inventory;
};

// Registers itself as the global sound object while it lives. The destructor sets null rather than
// the object that was there before, so two of these must not overlap.
class RecordedSounds : public GameSounds
{
public:
    RecordedSounds() { SetGameSounds(this); }
    ~RecordedSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        // The number returned is the count of samples so far, so the first call gives 1 and none
        // gives 0.
        return static_cast<int>(played.size());
    }
    Strings played;
};

// A picture of the size, not uploaded, whose left (or right) half is clear
// in its hit mask.
inline std::unique_ptr<Render::Texture> HalfClear(int w, int h, bool leftClear)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    // One bit per pixel with each row padded to whole bytes: a width of 20 takes (20 + 7) / 8 = 3
    // bytes.
    const int row = (w + 7) / 8;
    t->hitMaskEnabled = 1;
    // Starts all clear, and the loop sets the other half, lowest bit first. With w = 40 and
    // leftClear, x = 20 is the first set pixel of a row: byte 2, bit 4.
    t->hitMask.assign(std::size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x < w / 2) != leftClear)
                t->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

inline std::unique_ptr<Render::Texture> Opaque(int w, int h)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    return t;
}

class AuraTest : public ::testing::Test
{
protected:
    AuraTest()
    {
        // The input state is global, so a test that ran before could otherwise leave its mouse
        // position behind.
        Core::InputState::Clear();
        for (const char* name : {"Shop", "Garden"}) {
            auto* layer = new Layer(name);
            GUI::Widget* widget = nullptr;
            if (std::string(name) == "Shop")
                widget = hub = new AuraHub(name);
            else
                widget = new AuraHub(name);
            // The raw pointers are handed on here: the widget to its layer, the layer to the GUI
            // manager, whose layers the destructor deletes.
            layer->AddWidget(widget);
            Core::guiManager().AddLayer(layer);
        }
        // Item names this picture for each element that brings none, so it has to be on the shelf
        // before a quest is loaded.
        shelf.Add("Box", Opaque(40, 20));
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Quest_Not_Found\"/><Effect name=\"Sparks\"/>"
                                                     "<Effect name=\"Smoke\"/>"
                                                     "</Effects>");
        LoadEffectLibrary("fx.xml", "Common");
        L = Core::OpenLuaState();
        Core::RegisterMessageScriptClasses(L);
        Core::RegisterValueScriptClasses(L);
        // QTest is the scriptName that Load writes into each quest. Both functions append to the
        // one global QLog, so notices and calls stay in the order they came.
        RunLuaString("QLog = '' function QTest(m) local v = m:getVariables() "
                     "if m:getPublisher() == 'PersMessage' then QLog = QLog .. 'Pers ' .. v:getString('itemName') "
                     "  .. ' ' .. v:getString('auraName') .. ' ' .. tostring(v:getBool('AcceptChoose')) .. ';' end "
                     "end "
                     "function QCall(m) QLog = QLog .. 'call ' .. m:getPublisher() .. ';' end");
        gameInfo.SetSavedQuest(nullptr);
    }
    ~AuraTest() override
    {
        // The controller goes first, while the Lua state, layers and effects still exist. Left to
        // the member destructors it would outlive them, since those run after this body.
        controller.reset();
        gameInfo.SetSavedQuest(nullptr);
        Core::CloseLuaState();
        Core::guiManager().DeleteAllLayers();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        gameInfo.globals.erase("DevMode");
        Core::InputState::Clear();
    }

    // May be called again within a test: the controller is made once and then loads the new quest,
    // and door is looked up anew.
    QuestController& Load(const std::string& items, const std::string& name = "Q")
    {
        questtest::WriteQuestFile("<Quest name='" + name + "' scriptName='QTest'>" + items + "</Quest>");
        if (!controller)
            controller.reset(new QuestController());
        controller->LoadQuest(name);
        // The cast is unchecked, so an item named Door must be a recording one. Door() makes it
        // with the same type name that recordingDoor is built with.
        door = static_cast<questtest::RecordingItem*>(controller->FindItem("Door"));
        if (door)
            door->onMessage = [this](const Message& m) {
                // Values are added only when the message has them: x=12, y=30 and inMousePos give
                // the publisher followed by " x12 y30 mouse".
                std::string line = m.getPublisher();
                VariableSet values = m.getVariables();
                if (values.findName("x"))
                    line += " x" + std::to_string(values.getInt("x"));
                if (values.findName("y"))
                    line += " y" + std::to_string(values.getInt("y"));
                if (values.findName("inMousePos"))
                    line += " mouse";
                doorHeard.push_back(line);
            };
        hub->heard.clear();
        doorHeard.clear();
        sounds.played.clear();
        // Called for its side effect, which is to empty QLog of what loading wrote.
        Script();
        return *controller;
    }
    std::string Script()
    {
        lua_getglobal(L, "QLog");
        // The text is copied before the pop, because Lua may free a string once it is off the
        // stack.
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        RunLuaString("QLog = ''");
        return text;
    }
    // An item element with the picture "Box" unless it names another.
    static std::string Item(const std::string& type, const std::string& name, const std::string& extra = "",
                            const std::string& children = "")
    {
        // The space put in front lets texID match as the first attribute, and the space in the
        // pattern keeps a longer name that ends in texID from matching. Adding the attribute twice
        // would make the XML invalid.
        const bool named = (" " + extra).find(" texID=") != std::string::npos;
        return questtest::ItemXml(type, name, named ? extra : extra + " texID='Box'", children);
    }
    // A hidden recording item far away that the commands go to.
    static std::string Door() { return questtest::ItemXml("StaticQuestItem", "Door", "x='900' y='700'"); }
    Strings DoorHeard()
    {
        Strings heard;
        heard.swap(doorHeard);
        return heard;
    }
    // The mouse moved onto the item and released there.
    void Release(QuestItem& item, const IPoint& offset = IPoint(5, 5))
    {
        // Fractions of the item's position are cut off before the offset is added.
        const IPoint at(static_cast<int>(item.x) + offset.x, static_cast<int>(item.y) + offset.y);
        // The global position is set as well as passed, so code that reads either one sees the
        // same point.
        Core::InputState::mousePos = at;
        item.MouseMove(at);
        item.MouseUp(at);
    }
    static Message ScriptCommand(const std::string& from, const std::string& message)
    {
        Message m("Script Quest Command");
        m.getVariables().setString("from", from);
        m.getVariables().setString("message", message);
        return m;
    }
    static Message Use(const std::string& to, const std::string& from)
    {
        Message m("Use Quest Item");
        m.getVariables().setString("to", to);
        m.getVariables().setString("from", from);
        return m;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    RecordedSounds sounds;
    questtest::RecordingItemType recordingDoor{"StaticQuestItem"};
    // Borrowed from the Shop layer, and no longer valid once the destructor has deleted the
    // layers.
    AuraHub* hub = nullptr;
    // Null until Load finds an item named Door, and null again after a Load whose quest has none.
    questtest::RecordingItem* door = nullptr;
    Strings doorHeard;
    lua_State* L = nullptr;
    std::unique_ptr<QuestController> controller;
};

} // namespace auratest
