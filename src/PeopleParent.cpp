/*
 * Supplies the default behaviour of a ranch person: a countdown for the phrase pause, placing, and
 * the rain shelter. Most of the action, talk and walking operations are empty virtuals, so a call
 * has an effect only where a person type overrides it. Those returning bool answer false, except
 * InMainMenu, which reads dialogState.
 */
#include "PeopleParent.h"

PeopleParent::PeopleParent(const std::string& name, int personNumber) : PersParent(personNumber), personName(name) {}

PeopleParent::~PeopleParent() {}

void PeopleParent::Update(float dt)
{
    // The last step may pass zero: 0.01 left with a dt of 0.016 ends at -0.006 and then stays
    // there, so test for "above zero", not for equality.
    if (notShowPhraseTime > 0.0f)
        notShowPhraseTime -= dt;
}

void PeopleParent::AcceptMessage(const Message&) {}
std::string PeopleParent::GetState() { return "Unknown"; }
void PeopleParent::FastFinishCurrentBehaviuor(bool) {}
void PeopleParent::AddTakeAction(const std::string&) {}
void PeopleParent::AddDropAction(const std::string&) {}
void PeopleParent::AddDropActionInPoint(const std::string&, const std::string&, float) {}
void PeopleParent::WalkTo(const IPoint&, int, float) {}
void PeopleParent::WalkToNamedPoint(const std::string&, int, float) {}

void PeopleParent::AddAnimByCountAction(const std::string&, float, int, bool) {}
void PeopleParent::AddReversedAnimAction(const std::string&, float, int, bool) {}
void PeopleParent::AddMessageToLastAction(const Message&, float) {}
void PeopleParent::AddStartMessageToLastAction(const Message&) {}
void PeopleParent::AddEndMessageToLastAction(const Message&) {}
void PeopleParent::AddTalkAction(const Message&, float) {}
void PeopleParent::AddWaitAction(float, int, bool, int, float) {}
bool PeopleParent::RunRandomWalking(int, const std::string&) { return false; }

void PeopleParent::SetPosition(const IPoint& point)
{
    // Runs before the coordinates change, and is virtual: a derived override finishes its
    // behaviour while the person still stands at the old point.
    FastFinishCurrentBehaviuor(false);
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
}

void PeopleParent::ShowDream(const std::string&) {}

void PeopleParent::AddTalkWindowToLastAction(float, const std::string&) {}
void PeopleParent::Wait(float) {}
void PeopleParent::RunRandomAction(bool) {}
bool PeopleParent::RunTalkingAboutPurchase(const std::string&) { return false; }
void PeopleParent::WaitText() {}
void PeopleParent::WaitOtherPerson() {}
bool PeopleParent::RunNewAction() { return false; }
void PeopleParent::RunGoInHouse(const std::string&, float) {}
// PersController::SetFlagAll writes 8 or 0 to the same field, so this turns false after it.
bool PeopleParent::InMainMenu() { return dialogState == 3; }
void PeopleParent::ClearTalkAction(float) {}
void PeopleParent::AddTalkText(const std::string&) {}
void PeopleParent::AddTalkTextByTime(const std::string&, float) {}
void PeopleParent::AddTalkActionByTime(const std::string&, float) {}
void PeopleParent::AddTextToFirstAction(const std::string&) {}

void PeopleParent::SetPosInRain(const IPoint& place, int direction)
{
    // Only stores the place, replacing the default (512, 722) and direction 1; the person does not
    // move here.
    homePlace = place;
    homeDirection = direction;
}
