#include "hub/ShopQuestController.h"

#include "quests/QuestPaper.h"

ShopQuestController::ShopQuestController() = default;
ShopQuestController::~ShopQuestController() = default;

QuestPaper& ShopQuestController::Paper()
{
    if (!paper)
        paper.reset(new QuestPaper());
    return *paper;
}

void ShopQuestController::LoadSettings(const std::string& quest, GUI::Widget*)
{
    questName = quest;
    if (paper)
        paper->LoadSettings();
    else
        Paper();
}

void ShopQuestController::AcceptMessage(const Message& message)
{
    if (message.is("Add Task") || message.is("Hide Task"))
        Paper().AcceptMessage(message);
    else if (message.is("Clear Quest Paper"))
        Paper().ClearAll();
}

Message ShopQuestController::QueryState(const Message& query)
{
    if (query.is("Get Task List"))
        return Paper().GetTaskList();
    return Message("");
}

void ShopQuestController::Update(float dt)
{
    if (paper)
        paper->Update(dt);
}

void ShopQuestController::Draw()
{
    if (paper)
        paper->Draw();
}

void ShopQuestController::MouseMove(const IPoint&) {}
bool ShopQuestController::MouseDown(const IPoint&)
{
    return false;
}
void ShopQuestController::MouseUp(const IPoint&) {}
