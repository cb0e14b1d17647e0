// The quest file from outside: the input's first line (up to 40 bytes) is a
// quest name, the rest is written as Quest_Settings.xml. Text after a line
// "<!--saved-->" is a saved quest the named quest is restored from, and text
// after "<!--panel-->" is written as QuestEditorContent.xml. The quest
// "Iter1History2" and the named one are loaded in turn with a hub and a Lua
// script that record what they get, updated 30 times, given every message
// and query the quest controller knows (and the uses, finds and script
// commands of its items, by every item's name), moved over and pressed on a
// grid, pressed with the right button in edit mode, and cleared. No item may
// end at a position that is not a number.
#include "base/GameInfo.h"
#include "controls/MyCursor.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/Texture.h"

#include "../game/ControlsTestSupport.h"

#include <tinyxml.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Stands in for the "Shop" widget on the "Shop" layer. Its answers depend on a running count of
// queries, so one question gets different replies within a run and the asking code goes down
// several branches.
class Hub : public GUI::Widget
{
public:
    Hub() : GUI::Widget("Shop") {}
    void AcceptMessage(const Message& m) override { heard += m.getPublisher().size(); }
    Message QueryState(const Message& q) override
    {
        // Raised before the tests, so the first query counts as 1. Query 3 falls through to "Have
        // Active Item" with "K", query 6 with "A", and queries 1 and 2 get an empty message.
        ++asked;
        if (q.is("IsHintUnderMouse"))
            return Message(asked % 5 == 0 ? "Yes" : "No");
        // Odd counts name "Box", which World puts on the picture shelf; even counts give an empty
        // texture name.
        if (q.is("GetItemTextureId"))
            return Message("RezMes", asked % 2 ? "Box" : "");
        if (q.is("Is Item In Inventar"))
            return Message(asked % 2 ? "Item In Inventar" : "No");
        return asked % 3 == 0 ? Message("Have Active Item", asked % 2 ? "K" : "A") : Message();
    }
    std::size_t heard = 0;
    int asked = 0;
};

// Installed as the error box hook, it drops both texts, so a reported error does not hold up the
// run.
void NoBox(const std::string&, const std::string&) {}

// Makes a texture with a hit mask but no pixels. The mask is a checkerboard of 4 by 4 blocks, so
// pointer tests over an item find both hits and misses.
std::unique_ptr<Render::Texture> Picture(int w, int h)
{
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->imageWidth = t->textureWidth = w;
    t->imageHeight = t->textureHeight = h;
    // One bit per pixel, each row rounded up to whole bytes: a width of 20 gives (20 + 7) / 8 = 3
    // bytes. The lowest bit is the leftmost pixel, so pixel (5, 4) sets bit 5 of byte 12.
    const int row = (w + 7) / 8;
    t->hitMaskEnabled = 1;
    t->hitMask.assign(std::size_t(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 4 + y / 4) % 2 == 0)
                t->hitMask[std::size_t(y * row + x / 8)] |= uint8_t(1u << (x % 8));
    return t;
}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        // The process id keeps fuzzers running side by side out of each other's files. The path is
        // absolute, so it can be entered again from wherever the process stands.
        folder = base + "/hm_fuzz_quest_settings_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // Written by a relative name, so the folder must be entered first. The temporary stream
        // closes at the end of the statement, before LoadEffectLibrary opens the file.
        std::ofstream("fx.xml") << "<Effects version=\"1\"><Effect name=\"Quest_Not_Found\"/>"
                                   "<Effect name=\"Sparks\"/></Effects>";
        LoadEffectLibrary("fx.xml", "Common");
        shelf.Add("Box", Picture(40, 20));
        shelf.Add("Big", Picture(256, 256));
        shelf.Add("Butterfly1Right", Picture(20, 20));
        Core::OpenLuaState();
        // G is the function name that Drive's command to "script" carries, and Q is the quest name
        // used when the input gives none.
        RunLuaString("Calls = 0 function Iter1Quest(m) Calls = Calls + 1 end "
                     "function Q(m) Calls = Calls + 1 end function G() Calls = Calls + 1 end");
        auto* layer = new Layer("Shop");
        layer->AddWidget(new Hub());
        Core::guiManager().AddLayer(layer);
    }
    controlstest::PictureShelf shelf;
    MyCursor cursor;
    std::filesystem::path folder;
};

Message With(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    Message m(name);
    for (const auto& t : texts)
        m.getVariables().setString(t.first, t.second);
    return m;
}

// Aborts on NaN only; an infinite coordinate passes.
void CheckPositions(QuestController& c)
{
    for (int i = 0; i < c.ItemCount(); ++i) {
        const QuestItem* item = c.Item(i);
        if (std::isnan(item->x) || std::isnan(item->y))
            std::abort();
    }
}

// Takes one quest through its whole life, from loading to ClearQuest, so the same controller can
// be driven again with another quest.
void Drive(QuestController& c, const std::string& quest, const std::string& saved)
{
    c.LoadQuest(quest);
    if (!saved.empty()) {
        TiXmlDocument doc;
        doc.Parse(saved.c_str());
        if (doc.RootElement()) {
            gameInfo.SetSavedQuest(doc.RootElement());
            c.RestoreSavedQuest();
            // The element belongs to doc, so gameInfo must let go of it before doc is destroyed at
            // the end of this block.
            gameInfo.SetSavedQuest(nullptr);
        }
    }
    c.MovePersons();
    // Steps 3, 10, 17 and 24 are long ones of 2.5 and the other 26 are 0.05, which adds up to 11.3
    // and mixes jumps in time with ordinary frames.
    for (int step = 0; step < 30; ++step)
        c.Update(step % 7 == 3 ? 2.5f : 0.05f);
    CheckPositions(c);

    // A copy, so the name stays usable whatever the messages do to the item. With no items, "X"
    // takes its place.
    const std::string first = c.ItemCount() > 0 ? c.Item(0)->name : "X";
    std::vector<Message> messages;
    messages.push_back(Message("OnEndFlyFindedQuestItem"));
    // The messages are only collected here and delivered further down, so this setting holds for
    // the whole list, not just the key presses.
    gameInfo.setGlobalBool("DevMode", true);
    for (const char* key : {"-117", "-115", "-40"})
        messages.push_back(Message("KeyPress", key));
    for (const char* command : {"disable", "enable", "dontconsiderMouse", "considerMouse", "other"})
        messages.push_back(With("Quest Command", {{"to", "Cursor"}, {"message", command}}));
    messages.push_back(With("Quest Command", {{"to", "script"}, {"message", "G"}}));
    messages.push_back(With("Quest Command", {{"to", "Shop Letter"}, {"message", "L"}}));
    messages.push_back(With("Quest Command", {{"to", "Quest Bird"}, {"message", "Fly"}}));
    // "SHOW" comes twice, so the item is also shown after having been hidden and clicked.
    for (const char* order : {"SHOW", "HIDE", "ClickUpHot", "SHOW"}) {
        Message m = With("Quest Command", {{"to", first.c_str()}, {"message", order}});
        m.getVariables().setInt("x", 300);
        m.getVariables().setInt("y", -1000);
        m.getVariables().setBool("inMousePos", true);
        messages.push_back(m);
    }
    Message effect("Play Effect");
    effect.getVariables().setString("nameEff", "Quest_Not_Found");
    effect.getVariables().setPoint("posEff", IPoint(5, 5));
    // The effect name is one that World's library holds, so the NaN pause comes with a known
    // effect. The bare "Play Effect" after it carries no variables.
    effect.getVariables().setFloat("pauseEff", NAN);
    messages.push_back(effect);
    messages.push_back(Message("Play Effect"));
    for (const char* name : {"Script Quest Command", "Find Quest Item", "Use Quest Item"})
        messages.push_back(With(name, {{"to", first.c_str()}}));
    // Every item's uses, finds, script commands and scare, a few of them.
    for (int i = 0; i < c.ItemCount() && i < 12; ++i) {
        const std::string to = c.Item(i)->name;
        // "K" and "A" are the names Hub reports as the active item, and the empty text stands for
        // no source. Each item adds 3 * 2 + 2 = 8 messages, so twelve items add at most 96.
        for (const char* from : {"K", "A", ""}) {
            messages.push_back(With("Use Quest Item", {{"to", to.c_str()}, {"from", from}}));
            messages.push_back(With("Script Quest Command", {{"to", to.c_str()}, {"from", from}, {"message", "m"}}));
        }
        messages.push_back(With("Find Quest Item", {{"to", to.c_str()}}));
        messages.push_back(With("Quest Command", {{"to", to.c_str()}, {"message", "Fly Out"}}));
    }
    messages.push_back(With("Sent Message To Script", {{"itemName", "a"}}));
    messages.push_back(With("Set Status To Item", {{"name", first.c_str()}, {"status", "useall"}}));
    messages.push_back(Message("ClickUpHot", first));
    messages.push_back(Message("Wave"));
    // The list is complete before the first delivery: later messages still go to the names
    // gathered above, whatever earlier ones have done to the items.
    for (const Message& m : messages) {
        c.AcceptMessage(m);
        c.Update(0.02f);
    }
    gameInfo.setGlobalBool("DevMode", false);
    // The same key as in the list, now with DevMode off.
    c.AcceptMessage(Message("KeyPress", "-117"));
    c.RegisterItemStatus(first, "aura", "useall");
    c.SetItemStatus(first, "x");
    for (const char* query : {"Get Hint Parameters", "Get Item Status", "QuestCursorState", "Other"}) {
        c.QueryState(Message(query, first));
        c.QueryState(Message(query, "Nobody"));
    }
    // Covers y from -50 to 764 and x from -50 to 1098, 23 by 29 points, starting beyond the top
    // left corner.
    for (int y = -50; y < 800; y += 37)
        for (int x = -50; x < 1100; x += 41) {
            // The shared mouse position is set along with the argument, so code reading either one
            // sees the same point.
            Core::InputState::mousePos = IPoint(x, y);
            c.MouseMove(IPoint(x, y));
            // Presses every third point of a row: in the first row the sums run -100, -59, -18,
            // and only -18 divides by 3. The release is 10 right and 5 down, which makes a short
            // drag.
            if ((x + y) % 3 == 0) {
                c.MouseDown(IPoint(x, y));
                c.MouseMove(IPoint(x + 10, y + 5));
                c.MouseUp(IPoint(x + 10, y + 5));
            }
        }
    // Edit mode: right presses open and close the value panels, a left
    // press picks a box, the wheel and the keys step it.
    gameInfo.setGlobalBool("DevMode", true);
    c.AcceptMessage(Message("KeyPress", "-117"));
    for (int i = 0; i < c.ItemCount() && i < 12; ++i) {
        QuestItem* item = c.Item(i);
        const IPoint at(GardenTrunc(item->x) + 5, GardenTrunc(item->y) + 5);
        Core::InputState::mousePos = at;
        item->MouseMove(at);
        // Held only around this press, so that the next press counts as a left one.
        Core::InputState::rightDown = true;
        item->MouseDown(at);
        Core::InputState::rightDown = false;
        // For an item at (200, 100) the right press lands on (205, 105) and the left one on (110,
        // 108).
        item->MouseMove(IPoint(at.x - 95, at.y + 3));
        item->MouseDown(IPoint(at.x - 95, at.y + 3));
        item->StepContentValue(1);
        item->AcceptMessage(Message("KeyPress", "-38"));
        item->AcceptMessage(Message("KeyPress", "-40"));
        item->Update(0.02f);
        item->StepContentValue(-1);
        item->Update(0.02f);
    }
    c.MouseWheel(-2);
    c.AcceptMessage(Message("KeyPress", "-117"));
    gameInfo.setGlobalBool("DevMode", false);
    c.MouseDoubleClick(IPoint(120, 60));
    c.MouseWheel(3);
    c.HideAllToolTips();
    c.HideAllToolTipsNow();
    for (int i = 0; i < c.ItemCount(); ++i)
        c.Item(i)->GetHintPoint();
    // One long step after the tooltips are hidden. The second check has to come before ClearQuest,
    // while the items it reads are still loaded.
    c.Update(11.0f);
    CheckPositions(c);
    c.ClearQuest();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the whole process, so the layer, Lua state and
    // pictures are set up once.
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    // A line break at position 40 still gives a name; a later one, or none, leaves the whole input
    // as the quest text under the name "Q". An input starting with a line break gives an empty
    // name.
    const std::string name = line == std::string::npos || line > 40 ? std::string("Q") : input.substr(0, line);
    std::string text = line == std::string::npos || line > 40 ? input : input.substr(line + 1);
    std::string panel, saved;
    // The panel part is cut off first, so a saved marker inside it stays panel text. For A, saved
    // marker, B, panel marker, C this gives text A, saved B and panel C. Both markers are 12
    // characters long.
    const std::size_t panelAt = text.find("<!--panel-->");
    if (panelAt != std::string::npos) {
        panel = text.substr(panelAt + 12);
        text.erase(panelAt);
    }
    const std::size_t savedAt = text.find("<!--saved-->");
    if (savedAt != std::string::npos) {
        saved = text.substr(savedAt + 12);
        text.erase(savedAt);
    }
    std::filesystem::current_path(world.folder);
    std::ofstream("Quest_Settings.xml", std::ios::binary | std::ios::trunc) << text;
    // Tests for the marker, not for text after it: a marker at the very end writes an empty file.
    // Without a marker, the file of an earlier input must go, or it would be read with this one.
    if (panelAt != std::string::npos)
        std::ofstream("QuestEditorContent.xml", std::ios::binary | std::ios::trunc) << panel;
    else
        std::filesystem::remove("QuestEditorContent.xml");

    QuestController controller;
    // Both quests go through one controller, so the named quest is loaded into one that has
    // already been used and cleared.
    Drive(controller, "Iter1History2", "");
    Drive(controller, name, saved);
    Core::effectObserver().Update(0.0f);
    return 0;
}
