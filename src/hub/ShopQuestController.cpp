#include "hub/ShopQuestController.h"

void ShopQuestController::LoadSettings(const std::string& quest, GUI::Widget*)
{
    questName = quest;
}

void ShopQuestController::AcceptMessage(const Message&) {}

Message ShopQuestController::QueryState(const Message&)
{
    return Message("");
}

void ShopQuestController::Update(float) {}
void ShopQuestController::Draw() {}
void ShopQuestController::MouseMove(const IPoint&) {}
bool ShopQuestController::MouseDown(const IPoint&)
{
    return false;
}
void ShopQuestController::MouseUp(const IPoint&) {}
