#include "QuestController.h"

bool QuestController::MouseDown(const IPoint&) { return false; }
void QuestController::MouseUp(const IPoint&) {}
bool QuestController::MouseMove(const IPoint&) { return false; }
void QuestController::Update(float) {}
void QuestController::Draw() {}
Message QuestController::QueryState(const Message&) { return Message(); }
void QuestController::AcceptMessage(const Message&) {}
