// The talk and dialogue script functions.
#include "program/GameScriptFunctions.h"

#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "program/ScriptTargets.h"
#include "people/Tom.h"

#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/Widget.h"


namespace GameScript {

namespace {

// Shared by the three talk functions below, which differ in whom they look up. The text rides in
// the message and needAction in its variables, which must be set before the message is handed
// over.
void AddTalkAction(PeopleParent* person, float time, const std::string& text, bool needAction)
{
    // The lookup that produced the null has already logged it under the script function's name, so
    // nothing is added here.
    if (!person)
        return;
    Message message("TalkText", text);
    message.getVariables().setBool("needAction", needAction);
    person->AddTalkAction(message, time);
}

} // namespace

void Linda_AddTalkAction(float time, const std::string& text, bool needAction)
{
    AddTalkAction(NeedLinda("Linda_AddTalkAction"), time, text, needAction);
}

void Tom_AddTalkAction(float time, const std::string& text, bool needAction)
{
    AddTalkAction(NeedTom("Tom_AddTalkAction"), time, text, needAction);
}

void LP_AddTalkAction(float time, const std::string& text, bool needAction)
{
    AddTalkAction(NeedRanchHand("LP_AddTalkAction"), time, text, needAction);
}

// Ties the message to the action added last, where LP_AddTalkAction adds an action of its own. The
// script must therefore add the intended action first, and anything added in between would take
// the message instead.
void AddTalkWindowToLastAction(float delay, const std::string& text)
{
    if (LittlePeople* lp = NeedRanchHand("AddTalkWindowToLastAction"))
        lp->AddMessageToLastAction(Message("TalkText", text), delay);
}

void AddPhraseToLastAction(float delay, const std::string& text)
{
    if (LittlePeople* lp = NeedRanchHand("AddPhraseToLastAction"))
        lp->AddMessageToLastAction(Message("TalkPhrase", text), delay);
}

void LP_AddShowDreamCloudToLastAction(float delay, const std::string& text, float time)
{
    LittlePeople* lp = NeedRanchHand("LP_AddShowDreamCloudToLastAction");
    if (!lp)
        return;
    Message message("ShowDreamCloud", text);
    message.getVariables().setFloat("time", time);
    lp->AddMessageToLastAction(message, delay);
}

void LP_AddMessageToLastAction(const Message& message, float delay)
{
    if (LittlePeople* lp = NeedRanchHand("LP_AddMessageToLastAction"))
        lp->AddMessageToLastAction(message, delay);
}

// Sends the message to the ranch hand at once; AddPhraseToLastAction sends the same kind of
// message along with an action and a delay.
void TalkPhrase(const std::string& text)
{
    if (LittlePeople* lp = NeedRanchHand("TalkPhrase"))
        lp->AcceptMessage(Message("TalkPhrase", text));
}

void LP_SetNotShowPhraseTime(float seconds)
{
    if (LittlePeople* lp = NeedRanchHand("LP_SetNotShowPhraseTime"))
        lp->notShowPhraseTime = seconds;
}

void SetTalkActivePerson(const std::string& name)
{
    if (Garden* garden = NeedGarden("SetTalkActivePerson"))
        garden->AcceptMessage(Message("SetTalkActivePerson", name));
}

// The empty person is what sets this apart from StartDialogWithPerson, which uses the same garden
// call.
void StartDialog(const std::string& dialog, int number)
{
    if (Garden* garden = NeedGarden("StartDialog"))
        garden->StartDialog(dialog, number, std::string());
}

void StartDialogWithPerson(const std::string& dialog, int number, const std::string& person)
{
    if (Garden* garden = NeedGarden("StartDialogWithPerson"))
        garden->StartDialog(dialog, number, person);
}

// True when the draw succeeds, the screen saver is off and the shop's time is above minTime. The
// draw comes first, so each call uses up one random number whatever the outcome.
bool MakeTalkAboutSell(int minTime, int chance)
{
    const int draw = RandomDraw();
    // Scales the draw to 0 up to chance and goes on if the whole part is 0, roughly one time in
    // chance for draws from 0 to 32767. With chance 4, a draw of 8191 gives 0.9999 and passes,
    // while 8192 gives 1 and fails. A chance of 1 or 0 lets all such draws through.
    if (static_cast<int>(static_cast<float>(draw) * (1.0f / 32768.0f) * static_cast<float>(chance)) != 0)
        return false;
    if (gameInfo.IsScreenSaver())
        return false;
    GUI::Widget* shop = NeedShop("MakeTalkAboutSell");
    if (!shop)
        return false;
    const Message answer = shop->QueryState(Message("GetGardenTime"));
    float ranchTime = 0.0f;
    Core::ScanFloat(answer.getPublisher().c_str(), ranchTime);
    // The comparison is strict, so a time of exactly 10 with minTime 10 gives false. The time
    // starts at 0, so a scan that stores nothing fails any minTime from 0 up.
    return static_cast<float>(minTime) < ranchTime;
}

} // namespace GameScript
