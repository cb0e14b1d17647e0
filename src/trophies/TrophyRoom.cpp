#include "trophies/TrophyRoom.h"

#include "base/ContentXml.h"
#include "base/GameInfo.h"
#include "app/Input.h"
#include "base/LuaCalls.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "gui/WidgetFactory.h"
#include "trophies/TrophyList.h"

#include <tinyxml.h>

const char* const kTrophyRoomSettingsFile = "TrophyRoom_Settings.xml";

namespace {

bool DevMode() { return gameInfo.getGlobalBool("DevMode", false); }

} // namespace

TrophyRoom::TrophyRoom(const std::string& name) : GUI::Widget(name) {}

TrophyRoom::~TrophyRoom() = default;

TrophyLayer* TrophyRoom::Find(const std::string& name)
{
    auto found = trophies.find(name);
    return found == trophies.end() ? nullptr : &found->second;
}

TrophyLayer& TrophyRoom::Trophy(const std::string& name) { return trophies[name]; }

void TrophyRoom::LoadSettings(const std::string& file)
{
    order.clear();
    TiXmlDocument doc;
    if (!LoadContentXml(file, doc))
        return;
    trophies.clear();
    const TiXmlElement* group = doc.RootElement()->FirstChildElement("Trophyes");
    for (const TiXmlElement* e = group ? group->FirstChildElement("Trophy") : nullptr; e;
         e = e->NextSiblingElement("Trophy")) {
        const char* name = e->Attribute("name");
        if (!name) {
            appLog.LogError(file + ": a \"Trophy\" without a name is skipped");
            continue;
        }
        if (trophies.count(name) != 0) {
            appLog.LogError(file + ": the trophy \"" + name + "\" is listed twice; the later one is kept");
            for (std::size_t i = 0; i < order.size(); ++i)
                if (order[i] == name) {
                    order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        order.push_back(name);
        TrophyLayer& trophy = trophies[name];
        trophy = TrophyLayer();
        trophy.LoadTrophy(e);
    }
    list.reset(new TrophyList());
}

void TrophyRoom::ShowNewTrophies()
{
    queue.clear();
    for (auto& entry : trophies) {
        entry.second.ResetToNotWon();
        entry.second.HideToolTip();
    }
    const std::string progress = gameInfo.GetTrophyProgress();
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] != '1' && progress[i] != '2')
            continue;
        const std::string name = CallLuaStringFunctionWithInt("GetNameTrophyById", static_cast<int>(i));
        if (name.empty())
            continue;
        if (progress[i] == '1') {
            queue.push_back(name);
            gameInfo.SetTrophyProgress(name);
        } else {
            Trophy(name).SetPlaced();
        }
    }
    mode = 0;
    current.clear();
    if (!queue.empty()) {
        mode = 1;
        StartNext();
    }
}

void TrophyRoom::StartNext()
{
    current = queue.front();
    queue.pop_front();
    gameInfo.setLocalString("CurShownTrophy", current);
    Trophy(current).StartAppear();
}

void TrophyRoom::Update(float dt)
{
    const bool currentLanded = !current.empty() && Trophy(current).IsOnShelf();
    if (mode == 1 && (current.empty() || currentLanded) && queue.empty())
        mode = 0;
    if (!queue.empty() && (current.empty() || currentLanded)) {
        mode = 1;
        StartNext();
        AcceptMessage(Message("HideAllTooltip"));
    }
    if (mode != 1) {
        mode = 0;
        for (auto& entry : trophies)
            if (entry.second.state != TrophyState::NotWon && entry.second.state != TrophyState::OnShelf)
                mode = 2;
    }
    for (auto& entry : trophies)
        entry.second.Update(dt);
}

void TrophyRoom::Draw()
{
    for (const std::string& name : order) {
        TrophyLayer& trophy = Trophy(name);
        if (!trophy.IsDrawnAbovePanel())
            trophy.Draw();
    }
    if (list)
        list->Draw();
    for (const std::string& name : order)
        Trophy(name).DrawToolTip();
    for (const std::string& name : order) {
        TrophyLayer& trophy = Trophy(name);
        if (trophy.IsDrawnAbovePanel())
            trophy.Draw();
    }
}

bool TrophyRoom::MouseDown(const IPoint& point)
{
    if (mode == 2) {
        // Without the panel a click anywhere sends the trophy in the middle
        // back to its shelf.
        AcceptMessage(Message("FlyDown"));
        return true;
    }
    if (mode == 1)
        return false;
    for (auto& entry : trophies) {
        if (entry.second.Click(point)) {
            mode = 2;
            MouseMove(IPoint(-1, -1));
            return true;
        }
    }
    return false;
}

void TrophyRoom::MouseUp(const IPoint&) {}

void TrophyRoom::MouseMove(const IPoint& point)
{
    if (list)
        list->HoverRows(point);
    if (mode != 0)
        return;
    bool taken = false;
    for (auto name = order.rbegin(); name != order.rend(); ++name) {
        TrophyLayer& trophy = Trophy(*name);
        const bool topmost = !taken;
        if (trophy.HitTest(point) || trophy.HitTestPlace(point))
            taken = true;
        trophy.Hover(point, topmost, true);
    }
}

void TrophyRoom::MouseWheel(int steps)
{
    if (list)
        list->CycleHovered(steps > 0);
}

void TrophyRoom::AcceptMessage(const Message& message)
{
    if (message.is("Start Trophy Room")) {
        ShowNewTrophies();
    } else if (message.is("HideAllTooltip")) {
        for (auto& entry : trophies)
            entry.second.HideToolTip();
    } else if (message.is("FirstStartLayer")) {
        LoadSettings();
    } else if (message.is("KeyPress") && DevMode()) {
        int key = 0;
        Core::ScanInt(message.getData().c_str(), key);
        if (key == -112 && list) {
            if (list->IsShown()) {
                list->WriteProgress();
                list->Hide();
            } else {
                list->Show();
            }
        } else if (key == -27) {
            Core::messageManager.putMessage(Message("ExitTrophyRoom", "press"));
        }
    }
    if (message.is("FlyDown") && mode == 2) {
        const IPoint mouse = Core::InputState::GetMousePos();
        for (auto& entry : trophies)
            if (entry.second.state != TrophyState::NotWon && entry.second.state != TrophyState::OnShelf)
                entry.second.Click(mouse);
    }
}

GUI::Widget* CreateTrophyRoom(TiXmlElement* element) { return new TrophyRoom(GUI::WidgetNameOf(element)); }
