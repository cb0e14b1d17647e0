#pragma once
// The panel behind the in-game menu (layer type "MenuInGamePanel"): a plain
// picture panel with one developer aid. In developer mode the typed key k
// runs the character, dialogue, quest and match-3 scripts again, so they
// can be changed without restarting the game.

#include "gui/Panel.h"

#include <string>
#include <vector>

class MenuInGamePanel : public GUI::Panel
{
public:
    MenuInGamePanel(const std::string& name, TiXmlElement* element);

    void Draw() override;
    void AcceptMessage(const Message& message) override;

    // The scripts the reload key runs, in their order.
    static const std::vector<std::string>& ReloadedScripts();
};

GUI::Widget* CreateMenuInGamePanel(TiXmlElement* element);
