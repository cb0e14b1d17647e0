/*
 * Draws the panel between a matrix push and pop, and listens for one typed key that runs a fixed
 * list of Lua scripts again. AcceptMessage hands a message to the widget base first, then drops
 * whatever is not a KeyPress in developer mode. The script list is a function-local static, built
 * on first use and shared by reference.
 */
#include "controls/MenuInGamePanel.h"

#include "core/GameInfo.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"

#include <cstdio>

namespace {

// The typed k.
const int kReloadKey = 107;

} // namespace

MenuInGamePanel::MenuInGamePanel(const std::string& name, TiXmlElement* element) : GUI::Panel(name, element)
{
}

const std::vector<std::string>& MenuInGamePanel::ReloadedScripts()
{
    static const std::vector<std::string> scripts = {
        "LP_Logic.lua",           "Person_Logic.lua",      "gui.lua",           "history.lua",
        "Vurir.lua",              "Tom.lua",               "Linda.lua",         "Tom_ActiveTalk.lua",
        "Vurir_ActiveTalk.lua",   "Linda_ActiveTalk.lua",  "TalkAbsent.lua",    "TalkAppear.lua",
        "TalkGood.lua",           "Dialog_Logic.lua",      "Quests.lua",        "RanchISpy_Logic.lua",
        "match3.lua"};
    return scripts;
}

void MenuInGamePanel::Draw()
{
    GUI::Services& s = GUI::services();
    s.PushMatrix();
    GUI::Panel::Draw();
    s.PopMatrix();
}

void MenuInGamePanel::AcceptMessage(const Message& message)
{
    GUI::Widget::AcceptMessage(message);
    if (message.is("Reset"))
        return;
    // The null test has to stand before getGlobalBool, which is called through that pointer.
    if (!message.is("KeyPress") || !gameInfoInstance || !gameInfoInstance->getGlobalBool("DevMode", false))
        return;
    int key = 0;
    // Data without a leading number becomes key 0, which fails the comparison below.
    if (std::sscanf(message.getData().c_str(), "%d", &key) != 1)
        key = 0;
    if (key != kReloadKey)
        return;
    // A script that fails is reported by the runner; the next still runs.
    for (const std::string& script : ReloadedScripts())
        GUI::services().RunLuaFile(script);
}

GUI::Widget* CreateMenuInGamePanel(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<MenuInGamePanel>(element);
}
