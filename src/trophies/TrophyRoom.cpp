/*
 * Runs the trophy screen from messages, mouse events and a frame update. LoadSettings fills a map
 * of trophies by name and a separate list of names in file order, which decides what is drawn over
 * what. ShowNewTrophies then turns the player's progress into trophies placed at once and a queue
 * of new ones. Update starts the queued ones singly, waiting until the last has landed and the
 * bubble is idle. The shared mode decides whether the mouse may reach the trophies, and a negative
 * exit hint timer means that it is stopped.
 */
#include "trophies/TrophyRoom.h"

#include "app/Cursor.h"
#include "app/Input.h"
#include "base/ContentXml.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "controls/HandButton.h"
#include "controls/HintWindow.h"
#include "controls/WideScreen.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "gui/WidgetFactory.h"
#include "render/Font.h"
#include "trophies/TrophyList.h"
#include "trophies/TrophyXml.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <vector>

const char* const kTrophyRoomSettingsFile = "TrophyRoom_Settings.xml";

namespace {

const char* const kSoundsFile = "TrophyRoomSounds.txt";
const char* const kEffectsFile = "TrophyRoomEffects.pbi";
const char* const kExitHint = "TrophyRoomExit";
const char* const kFirstVisitHint = "FirstVisitTrophyRoom";

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }
// Read again at each call, so the switch made by key 107 in DevKey takes effect without a reload.
bool TrophyDevMode() { return gameInfo.getLocalBool("TrophyDevMode", false); }

// A trophy not won counts as being at its place; without that test Update would hold the room in
// mode 2 as long as one trophy was missing.
bool AwayFromShelf(const TrophyLayer& trophy)
{
    return trophy.state != TrophyState::NotWon && trophy.state != TrophyState::OnShelf;
}

// The border's picture list from the TinyXML element, through a RapidXML
// copy of its text (the list reads RapidXML nodes and keeps nothing of them).
BackgroundLayers* MakeBorder(const TiXmlElement* element)
{
    TiXmlPrinter printer;
    element->Accept(&printer);
    // RapidXML parses in place: it needs a writable, zero-terminated buffer, and its nodes point
    // into that buffer. The text must therefore outlive the document, which is why it is declared
    // first.
    std::vector<char> text(printer.CStr(), printer.CStr() + printer.Size());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        // LoadSettings reports this null with the same log line as an absent border element.
        return nullptr;
    }
    return new BackgroundLayers(document.first_node());
}

} // namespace

TrophyRoom::TrophyRoom(const std::string& name) : GUI::Widget(name), roomEffects(new EffectsContainer())
{
    // The order is tied to the places array in DrawFrame, which uses the same index.
    const char* const frameNames[4] = {"#LeftPanel", "#RightPanel", "#TopPanel", "#BottomPanel"};
    for (int i = 0; i < 4; ++i)
        framePictures[i] = Core::resourceManager.GetTexture(frameNames[i]);
    sounds.Load(kSoundsFile);
}

// The destructor is defined here because the header only forward-declares the types held by
// unique_ptr, and they must be complete where they are deleted.
TrophyRoom::~TrophyRoom()
{
    list.reset();
    backButton.reset();
    border.reset();
    backToolTip.reset();
    if (roomEffects)
        roomEffects->KillAll();
}

// The pointer leads into a map node: adding other trophies leaves it valid, but the clear in
// LoadSettings ends it. Names are therefore stored in the queue and in current, and looked up
// again when needed.
TrophyLayer* TrophyRoom::Find(const std::string& name)
{
    auto found = trophies.find(name);
    return found == trophies.end() ? nullptr : &found->second;
}

void TrophyRoom::StartAppear(const std::string& name)
{
    if (TrophyLayer* trophy = Find(name))
        trophy->StartAppear();
}

// Update asks this before it ends mode 1 and before it starts the next trophy, so a false answer
// for a lost name would block the queue for good.
bool TrophyRoom::CurrentOnShelf()
{
    TrophyLayer* trophy = Find(current);
    // A trophy the settings no longer have counts as landed.
    return !trophy || trophy->IsOnShelf();
}

void TrophyRoom::LoadSettings(const std::string& file)
{
    order.clear();
    TiXmlDocument doc;
    if (!LoadContentXml(file, doc))
        return;
    trophies.clear();
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* e = TrophyChild(TrophyChild(root, "Trophyes"), "Trophy"); e; e = e->NextSiblingElement("Trophy")) {
        const char* name = e->Attribute("name");
        if (!name) {
            appLog.LogError(file + ": a \"Trophy\" without a name is skipped");
            continue;
        }
        if (trophies.count(name) != 0) {
            appLog.LogError(file + ": the trophy \"" + name + "\" is listed twice; the later one is kept");
            // The name moves to its later place, so the list A, B, A gives the order B, A. One
            // erase is enough because this step keeps each name in the order at most once.
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == name) {
                    order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        order.push_back(name);
        TrophyLayer& trophy = trophies[name];
        // For a repeated name the map returns the entry already loaded, so it is set back to
        // defaults first and nothing of the earlier element remains.
        trophy = TrophyLayer();
        trophy.LoadTrophy(e);
    }
    // The developer's choice survives a reload when its name is still listed; once cleared, key
    // 114 or 116 starts from the first trophy again.
    if (trophies.count(devTrophy) == 0)
        devTrophy.clear();

    const TiXmlElement* interface = TrophyChild(root, "Interface");
    const TiXmlElement* borderElement = TrophyChild(interface, "BorderWithButton");
    border.reset(borderElement ? MakeBorder(borderElement) : nullptr);
    if (!border)
        appLog.LogError(file + ": no \"Interface\"/\"BorderWithButton\"; the room has no border");
    panel.Load(TrophyChild(interface, "TrophyPanel"), this);
    // The tool-tip is made by "FirstStartLayer" and not here, so it may be null when the settings
    // are loaded on their own.
    if (backToolTip)
        backToolTip->SetPosition(TrophyPoint(TrophyChild(interface, "BackToolTip")));
    const TiXmlElement* back = TrophyChild(interface, "HandButtonBack");
    const TiXmlElement* textures = TrophyChild(back, "textures");
    if (back && textures) {
        const IPoint at = TrophyPoint(TrophyChild(back, "position"));
        auto texture = [textures](const char* which) {
            const std::string id = TrophyText(textures, which);
            return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
        };
        backButton.reset(new HandButtonWithBlick("TrophyRoomBack", this, at.x, at.y, texture("normal"),
                                                 texture("active"), texture("pressed")));
    } else {
        appLog.LogError(file + ": no \"Interface\"/\"HandButtonBack\" with \"textures\"; the room has no back button");
        backButton.reset();
    }
    backItems.Load(TrophyChild(root, "BackGround"));
    farmer.LoadSkeleton(TrophyChild(root, "Fermer"));
    // A reload puts a new hidden list in place of the old one, so row states not yet written to
    // the progress are lost.
    list.reset(new TrophyList());
    bubble.Load(TrophyChild(root, "Bubble"), &farmer);
}

// Sorts the progress by its digits: '1' is a new trophy and joins the queue, '2' is placed at
// once, and other characters leave the trophy not won. With "0120", place 1 is queued, place 2 is
// put on its shelf, and places 0 and 3 stay not won.
void TrophyRoom::ShowNewTrophies()
{
    queue.clear();
    panel.HideNow();
    if (!gameInfo.HintWasShowed(kExitHint))
        exitHintTimer = 0.0f;
    // The layers live on between visits, so states and tool-tips from the last one are removed
    // before the progress is applied.
    for (auto& entry : trophies) {
        entry.second.ResetToNotWon();
        entry.second.HideToolTip();
    }
    if (backToolTip)
        backToolTip->HideNow();
    // A copy, so the SetTrophyProgress calls inside the loop cannot change the string being
    // walked.
    const std::string progress = gameInfo.GetTrophyProgress();
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] != '1' && progress[i] != '2')
            continue;
        const std::string name = CallLuaStringFunctionWithInt("GetNameTrophyById", static_cast<int>(i));
        if (name.empty())
            continue;
        TrophyLayer* trophy = Find(name);
        if (!trophy) {
            appLog.LogError("The trophy room has no trophy \"" + name + "\" (place " + std::to_string(i) +
                            " of the progress); skipped");
            continue;
        }
        if (progress[i] == '1') {
            queue.push_back(name);
            // Reached only when the name was found, so a trophy missing from the settings is not
            // reported as shown.
            gameInfo.SetTrophyProgress(name);
        } else {
            trophy->SetPlaced();
        }
    }
    mode = 0;
    current.clear();
    // The first new trophy starts here without waiting for the bubble; Update takes the rest. With
    // A and B queued, A starts now, B follows when A has landed and the bubble is idle, and mode 1
    // ends when B has landed too.
    if (!queue.empty()) {
        mode = 1;
        current = queue.front();
        gameInfo.setLocalString("CurShownTrophy", current);
        queue.pop_front();
        StartAppear(current);
        farmer.AcceptMessage(Message("SetAppearAnimation"));
        farmer.AcceptMessage(Message("TrophyAppear"));
        bubble.AcceptMessage(Message("NewTrophy"));
        // Undoes the start made above, so the exit hint does not count while trophies are
        // appearing.
        exitHintTimer = -1.0f;
    } else {
        if (!gameInfo.HintWasShowed(kExitHint) || !gameInfo.HintWasShowed(kFirstVisitHint))
            farmer.AcceptMessage(Message("SetAppearAnimation"));
        else
            farmer.AcceptMessage(Message("SetNewState"));
        // Sent here only when nothing is new; otherwise Update sends it after the last trophy has
        // landed.
        AcceptMessage(Message("CheckFirstVisit"));
    }
}

void TrophyRoom::Update(float dt)
{
    bubble.Update(dt);
    // The timer is -1 when stopped and 0 or more when running, and -0.1 separates the two. In
    // other modes it keeps its value and does not count.
    if (mode == 0 && exitHintTimer > -0.1f) {
        exitHintTimer += dt;
        if (exitHintTimer > 40.0f) {
            if (gameInfo.HintWasShowed(kExitHint)) {
                exitHintTimer = -1.0f;
            } else if (mode != 3) {
                AcceptMessage(Message("HideAllTooltip"));
                bubble.AcceptMessage(Message("ShowTutorialBack"));
                gameInfo.ShowHint(kExitHint);
                exitHintTimer = -1.0f;
            }
        }
    }
    sounds.Update(dt);
    // Only the room's animations follow the developer's time scale; the bubble, the hint timer and
    // the sounds above run on the unscaled time.
    const float step = dt * timeScale.GetScale();
    backItems.Update(step);
    farmer.Update(step);
    if (TrophyDevMode()) {
        if (TrophyLayer* trophy = Find(devTrophy))
            trophy->Update(step);
        // Leaves the queue, the mode and the other trophies as they stand until the developer view
        // is switched off.
        return;
    }
    if (backToolTip)
        backToolTip->Update(step);
    panel.Update(step);
    if (backButton)
        backButton->Update(step);
    // Needs an empty queue, while the next block needs a filled one, so the mode does not drop to
    // 0 between two new trophies. The bubble must be idle as well, because "CheckFirstVisit" does
    // nothing while it is busy.
    if (mode == 1 && CurrentOnShelf() && queue.empty() && bubble.IsIdle()) {
        mode = 0;
        AcceptMessage(Message("CheckFirstVisit"));
    }
    if (!queue.empty() && bubble.IsIdle() && CurrentOnShelf()) {
        farmer.AcceptMessage(Message("TrophyAppear"));
        mode = 1;
        current = queue.front();
        queue.pop_front();
        StartAppear(current);
        bubble.AcceptMessage(Message("NewTrophy"));
        exitHintTimer = -1.0f;
        AcceptMessage(Message("HideAllTooltip"));
    }
    // Outside mode 1 the mode is worked out again in each frame from the trophies' states, so a
    // trophy that is back on its shelf frees the room without a message. The trophies are updated
    // further down, so their change counts from the next frame.
    if (mode != 1) {
        mode = 0;
        for (auto& entry : trophies)
            if (AwayFromShelf(entry.second))
                mode = 2;
    }
    const IPoint mouse = Core::InputState::GetMousePos();
    bool over = false;
    for (auto& entry : trophies) {
        entry.second.Update(step);
        if (entry.second.IsOnShelf() && entry.second.HitTest(mouse))
            over = true;
    }
    if (over && !panel.IsShown())
        if (Core::Cursor* cursor = Core::GetCurrentCursor())
            if (!cursor->IsActive())
                cursor->ShowActive();
}

void TrophyRoom::DrawFrame()
{
    // Same order as frameNames in the constructor: left, right, top, bottom.
    const IPoint places[4] = {IPoint(0, 0), IPoint(996, 0), IPoint(28, 741), IPoint(28, 0)};
    for (int i = 0; i < 4; ++i)
        if (framePictures[i])
            framePictures[i]->Draw(places[i]);
}

void TrophyRoom::Draw()
{
    backItems.Draw();
    roomEffects->Draw();
    const IPoint mouse = Core::InputState::GetMousePos();
    if (TrophyDevMode()) {
        if (TrophyLayer* trophy = Find(devTrophy))
            trophy->Draw();
        SetCurrentFont("arial");
        PrintText(50, 50, std::to_string(mouse.x) + " " + std::to_string(mouse.y), 1.0f, 0, false);
        PrintText(100, 200, devTrophy, 1.0f, 0, false);
        return;
    }
    farmer.Draw();
    // Walks the file order and not the map, which is sorted by name; a later trophy covers an
    // earlier one, and MouseMove relies on this.
    for (const std::string& name : order) {
        TrophyLayer* trophy = Find(name);
        if (trophy && !trophy->IsDrawnAbovePanel())
            trophy->Draw();
    }
    if (list)
        list->Draw();
    // Drawn in a loop of their own after the shelf trophies, so that no neighbour on a shelf
    // covers a tool-tip.
    for (const std::string& name : order)
        if (TrophyLayer* trophy = Find(name))
            trophy->DrawToolTip();
    panel.Draw();
    // The second half of the trophies, split by IsDrawnAbovePanel: each trophy is drawn once,
    // either below the panel or over it.
    for (const std::string& name : order) {
        TrophyLayer* trophy = Find(name);
        if (trophy && trophy->IsDrawnAbovePanel())
            trophy->Draw();
    }
    DrawFrame();
    DrawSideBars();
    BeginWideScreenDraw();
    if (border)
        border->Draw();
    EndWideScreenDraw();
    if (backButton) {
        backButton->alpha = 1.0f;
        backButton->Draw(IPoint(0, 0), 1.0f);
    }
    if (DevMode()) {
        timeScale.Draw();
        SetCurrentFont("arial");
        PrintText(1010, 720, std::to_string(mouse.x), 1.0f, 1, false);
        PrintText(1010, 700, std::to_string(mouse.y), 1.0f, 1, false);
        PrintText(1010, 680, devTrophy, 1.0f, 1, false);
    }
    if (backToolTip)
        backToolTip->Draw();
    // Where the settings put it: under the lowest shelf, beside the
    // farmer's head, so that it covers no trophy.
    bubble.Draw(bubble.position);
}

// The order of the tests is the priority. The back button comes before the bubble and the mode, so
// it works even while a trophy appears. A busy bubble then stops the rest, and the panel is asked
// before the mode test because it must take clicks in mode 2.
bool TrophyRoom::MouseDown(const IPoint& point)
{
    backItems.MouseDown(point);
    if (backButton && backButton->MouseDown(point)) {
        bubble.AcceptMessage(Message("HideAllBubble"));
        return true;
    }
    if (bubble.MouseDown(point))
        return true;
    if (!bubble.IsIdle())
        return false;
    if (panel.MouseDown(point) || farmer.MouseDown(point))
        return true;
    if (mode == 1 || mode == 2)
        return false;
    for (auto& entry : trophies) {
        if (!entry.second.Click(point))
            continue;
        // Set at once, so a second press before the next Update cannot pick another trophy.
        mode = 2;
        // The panel collects texts, so those of the trophy shown before must go first.
        panel.ClearDescriptions();
        for (const TrophyDescText& text : entry.second.GetDescTexts())
            panel.AddDescription(text);
        panel.AcceptMessage(Message("PUSH"));
        panel.SetDelay(1.0f);
        if (!gameInfo.HintWasShowed(kExitHint))
            exitHintTimer = 0.0f;
        // Gives the controls a point off the room, as if the mouse had left. The mode is already
        // 2, so MouseMove stops before its trophy loop.
        MouseMove(IPoint(-1, -1));
        return true;
    }
    return false;
}

void TrophyRoom::MouseUp(const IPoint& point)
{
    if (backButton)
        backButton->MouseUp(point);
    if (backToolTip)
        backToolTip->Hide(0.0f);
    panel.MouseUp(point);
}

void TrophyRoom::MouseMove(const IPoint& point)
{
    if (list)
        list->HoverRows(point);
    panel.MouseMove(point);
    if (backButton) {
        backButton->MouseMove(point, nullptr);
        // Acts only when the button and the tool-tip disagree, so moves within the button do not
        // start the tool-tip again.
        if (backToolTip && backButton->hovered != backToolTip->shown) {
            if (backButton->hovered)
                backToolTip->Show(false);
            else
                backToolTip->Hide(0.0f);
        }
    }
    if (panel.IsShown())
        return;
    backItems.MouseMove(point);
    farmer.MouseMove(point);
    if (mode != 0)
        return;
    const bool idle = bubble.IsIdle();
    bool taken = false;
    // Goes backwards through the drawing order, so the trophy seen on top is asked first. If A and
    // B overlap and the order is A, B, then B gets topmost as true and A gets false.
    for (auto name = order.rbegin(); name != order.rend(); ++name) {
        TrophyLayer* trophy = Find(*name);
        if (!trophy)
            continue;
        // Taken before the hit test, so the trophy that claims the point still counts as topmost
        // itself. Hover is called for the others too, which lets them react to losing the mouse.
        const bool topmost = !taken;
        if (trophy->HitTest(point) || trophy->HitTestPlace(point))
            taken = true;
        trophy->Hover(point, topmost, idle);
    }
}

// Only the sign of steps counts: each call moves the hovered rows by one state, however far the
// wheel turned.
void TrophyRoom::MouseWheel(int steps)
{
    if (list)
        list->CycleHovered(steps > 0);
}

void TrophyRoom::DevKey(int key)
{
    timeScale.OnKey(key);
    switch (key) {
    case 103:
        sounds.StopAll();
        sounds.Load(kSoundsFile);
        sounds.PlayAll();
        break;
    case 104:
        gameInfo.ClearShowedHints();
        exitHintTimer = 0.0f;
        break;
    case -112:
        if (list) {
            if (list->IsShown()) {
                // The edited states become the progress only here, when the key closes the list;
                // opening it reads the stored progress again.
                list->WriteProgress();
                list->Hide();
            } else {
                list->Show();
            }
        }
        break;
    case -27:
        Core::messageManager.putMessage(Message("ExitTrophyRoom", "press"));
        break;
    case 89:
    case 121:
        LoadSettings();
        // Must follow LoadSettings, which has replaced every trophy with a fresh one that does not
        // yet know the player's progress.
        ShowNewTrophies();
        if (Core::InputState::IsKeyDown(16)) {
            LoadEffectLibrary(kEffectsFile, "Common");
            // Marked as released, so that the next key press does not find it still held and load
            // the effects again.
            Core::InputState::SetKeyDown(16, false);
        }
        break;
    case 97:
        LoadSettings();
        LoadEffectLibrary(kEffectsFile, "Common");
        // Starts every trophy at the same time, past the queue; mode 2 blocks clicks on them, and
        // Update keeps it until they are all on their shelves.
        for (const std::string& name : order)
            StartAppear(name);
        mode = 2;
        break;
    case 107:
        gameInfo.setLocalBool("TrophyDevMode", !TrophyDevMode());
        break;
    case 113:
        Core::messageManager.putMessage(Message("MorphingEditorLayer", "push"));
        break;
    case 114:
    case 116:
        // Guards the begin() calls below, which must not be read on an empty map.
        if (trophies.empty())
            break;
        if (devTrophy.empty())
            devTrophy = trophies.begin()->first;
        if (key == 116) {
            // Steps through the map in name order and wraps: with A, B and C, the key goes from B
            // to C and from C back to A.
            auto next = trophies.upper_bound(devTrophy);
            devTrophy = next == trophies.end() ? trophies.begin()->first : next->first;
        }
        StartAppear(devTrophy);
        break;
    default:
        break;
    }
}

void TrophyRoom::AcceptMessage(const Message& message)
{
    if (message.is("Start Trophy Room")) {
        appLog.Write("TrophyRoom: the room opens", "Gray");
        ShowNewTrophies();
        // Drops a hover left from the last visit, when the mouse was on the button as the room
        // closed.
        if (backButton)
            backButton->MouseMove(IPoint(-10, -10), nullptr);
        sounds.PlayUnlinked();
    } else if (message.is("HideAllTooltip")) {
        for (auto& entry : trophies)
            entry.second.HideToolTip();
    } else if (message.is("OnHideTrophyBubble")) {
        if (!gameInfo.HintWasShowed(kExitHint))
            exitHintTimer = 0.0f;
    } else if (message.is("CheckFirstVisit")) {
        if (!gameInfo.HintWasShowed(kFirstVisitHint) && bubble.IsIdle()) {
            gameInfo.ShowHint(kFirstVisitHint);
            // Stopped before the monologue starts: an empty one reports its
            // end at once and starts the timer again.
            exitHintTimer = -1.0f;
            bubble.AcceptMessage(Message("FirstVisit"));
        }
    } else if (message.is("OnExitTrophy")) {
        mode = 3;
        sounds.StopAll();
    } else if (message.is("FirstStartLayer")) {
        // Made before LoadSettings, which sets its position only when it exists.
        backToolTip.reset(new HintWindow("BackToRanchText", IPoint(43, 70), IPoint(0, 0), 100, "#tooltipTexture", true));
        LoadSettings();
        // Clears the old fire first, so that a repeated message does not put a second one on top
        // of it.
        roomEffects->KillAll();
        if (ParticleEffect* fire = roomEffects->AddEffect("fire9")) {
            fire->SetPosition(FPoint(338.0f, 325.0f));
            fire->Reset();
        }
        bubble.LoadTextures();
    } else if (message.is("ActivatePanel")) {
        panel.AcceptMessage(message);
    } else if (message.is("KeyPress") && DevMode()) {
        farmer.AcceptMessage(message);
        int key = 0;
        Core::ScanInt(message.getData().c_str(), key);
        DevKey(key);
    }
    // Stands outside the chain above and passes the mouse point to the same Click that MouseDown
    // uses, but only for trophies away from their shelves.
    if (message.is("FlyDown") && mode == 2) {
        const IPoint mouse = Core::InputState::GetMousePos();
        for (auto& entry : trophies)
            if (AwayFromShelf(entry.second))
                entry.second.Click(mouse);
    }
    panel.AcceptMessage(message);
    backItems.AcceptMessage(message);
}

GUI::Widget* CreateTrophyRoom(TiXmlElement* element) { return new TrophyRoom(GUI::WidgetNameOf(element)); }
