// The quest items of the hub's quest panel. For now it only keeps the name of
// the quest it was loaded for and answers every query with an empty message.
#pragma once

#include "core/Message.h"

#include <string>

namespace GUI {
class Widget;
}

class ShopQuestController
{
public:
    void LoadSettings(const std::string& quest, GUI::Widget* parent);
    void AcceptMessage(const Message& message);
    Message QueryState(const Message& query);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    std::string questName;
};
