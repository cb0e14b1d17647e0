// The hub's quest panel. For now it keeps the name of the quest it was
// loaded for and the quest paper; other queries are answered with an empty
// message.
#pragma once

#include "core/Message.h"

#include <memory>
#include <string>

class QuestPaper;

namespace GUI {
class Widget;
}

class ShopQuestController
{
public:
    ShopQuestController();
    ~ShopQuestController();
    ShopQuestController(const ShopQuestController&) = delete;
    ShopQuestController& operator=(const ShopQuestController&) = delete;

    void LoadSettings(const std::string& quest, GUI::Widget* parent);
    void AcceptMessage(const Message& message);
    Message QueryState(const Message& query);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    // The quest paper, made (reading its settings) when a quest first needs
    // it.
    QuestPaper& Paper();
    bool HasPaper() const { return paper != nullptr; }

    std::string questName;

private:
    std::unique_ptr<QuestPaper> paper;
};
