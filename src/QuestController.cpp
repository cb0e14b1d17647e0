/*
 * Keeps a record of the mouse events and messages it receives, as short text entries in one list,
 * heard, in the order they arrive; updating and drawing have no effect.
 */
#include "QuestController.h"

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
// The entry is the publisher's text alone, with no word in front as the wheel has.
void QuestController::AcceptMessage(const Message& message) { heard.push_back(message.getPublisher()); }
// A turn of -2 steps is recorded as "Wheel -2".
void QuestController::MouseWheel(int steps) { heard.push_back("Wheel " + std::to_string(steps)); }
void QuestController::MouseDoubleClick(const IPoint&) { heard.push_back("Double"); }
bool QuestController::IsCursorDisabled() const { return cursorDisabled; }
bool QuestController::ConsidersMouse() const { return considerMouse; }
