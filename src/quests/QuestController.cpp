#include "quests/QuestController.h"

bool QuestController::MouseDown(const IPoint&)
{
    heard.push_back("Down");
    return false;
}
void QuestController::MouseUp(const IPoint&) { heard.push_back("Up"); }
bool QuestController::MouseMove(const IPoint&)
{
    heard.push_back("Move");
    return false;
}
void QuestController::Update(float) {}
void QuestController::Draw() {}
Message QuestController::QueryState(const Message&) { return Message(); }
void QuestController::AcceptMessage(const Message& message) { heard.push_back(message.getPublisher()); }
void QuestController::MouseWheel(int steps) { heard.push_back("Wheel " + std::to_string(steps)); }
void QuestController::MouseDoubleClick(const IPoint&) { heard.push_back("Double"); }
bool QuestController::IsCursorDisabled() const { return cursorDisabled; }
bool QuestController::ConsidersMouse() const { return considerMouse; }

void QuestController::LoadQuest(const std::string& name)
{
    questName = name;
    heard.push_back("LoadQuest " + name);
}
void QuestController::ClearQuest() { heard.push_back("ClearQuest"); }
void QuestController::HideAllToolTips() { heard.push_back("HideAllToolTips"); }
void QuestController::HideAllToolTipsNow() { heard.push_back("HideAllToolTipsNow"); }
void QuestController::SaveQuest() { heard.push_back("SaveQuest"); }
void QuestController::MovePersons() { heard.push_back("MovePersons"); }
