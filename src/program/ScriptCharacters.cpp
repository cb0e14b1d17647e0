// The characters' script functions.
#include "program/GameScriptFunctions.h"

#include "base/CrashReport.h"
#include "fauna/Dog.h"
#include "base/GameInfo.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "program/ScriptTargets.h"
#include "people/Tom.h"

#include "render/TextTable.h"

namespace GameScript {

// The script name goes to NeedLinda so that its log line tells which call found no Linda. The walk
// is then dropped, not kept for a Linda who appears later, and the script gets no sign of it.
void Linda_WalkTo(const IPoint& point, int pathFlag, float speed)
{
    if (Linda* linda = NeedLinda("Linda_WalkTo"))
        linda->WalkTo(point, pathFlag, speed);
}

void Linda_PlayAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Linda* linda = NeedLinda("Linda_PlayAnim"))
        linda->AddAnimByCountAction(animation, factor, count, flag);
}

void Linda_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Linda* linda = NeedLinda("Linda_PlayReversedAnim"))
        linda->AddReversedAnimAction(animation, factor, count, flag);
}

// The garden hears about switching on but not about switching off, while Linda gets the flag in
// both cases. The two lookups are independent, so a missing garden does not stop Linda from being
// set, nor the reverse.
void SetActiveLinda(bool on)
{
    if (on) {
        // The message goes out before Linda's own flag changes, so whatever the garden does while
        // handling it still sees her earlier state.
        if (Garden* garden = NeedGarden("SetActiveLinda"))
            garden->AcceptMessage(Message("ActiveLinda"));
    }
    if (Linda* linda = NeedLinda("SetActiveLinda"))
        linda->SetActiveLinda(on);
}

void Tom_WalkTo(const IPoint& point, int pathFlag, float speed)
{
    if (Tom* tom = NeedTom("Tom_WalkTo"))
        tom->WalkTo(point, pathFlag, speed);
}

void Tom_SlinkTo(const IPoint& point, int pathFlag, float speed)
{
    if (Tom* tom = NeedTom("Tom_SlinkTo"))
        tom->SlinkTo(point, pathFlag, speed);
}

void Tom_RunTo(const IPoint& point, int pathFlag, float speed)
{
    if (Tom* tom = NeedTom("Tom_RunTo"))
        tom->RunTo(point, pathFlag, speed);
}

void Tom_RunChickenTo(const IPoint& point, int pathFlag, float speed)
{
    if (Tom* tom = NeedTom("Tom_RunChickenTo"))
        tom->RunChickenTo(point, pathFlag, speed);
}

// Takes the name of a point where Tom_WalkTo takes coordinates; the name is handed on as it is,
// and finding the place is left to WalkToNamedPoint.
void Tom_WalkToObject(const std::string& pointName, int pathFlag, float speed)
{
    if (Tom* tom = NeedTom("Tom_WalkToObject"))
        tom->WalkToNamedPoint(pointName, pathFlag, speed);
}

void Tom_PlayAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Tom* tom = NeedTom("Tom_PlayAnim"))
        tom->AddAnimByCountAction(animation, factor, count, flag);
}

// False has two sources here: there is no Tom, or Tom's RunRandomWalking itself answered false. A
// script cannot tell them apart from the result; just the first also leaves NeedTom's line in the
// log.
bool Tom_RunRandomWalking(int count, const std::string& text)
{
    Tom* tom = NeedTom("Tom_RunRandomWalking");
    return tom ? tom->RunRandomWalking(count, text) : false;
}

void Tom_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Tom* tom = NeedTom("Tom_PlayReversedAnim"))
        tom->AddReversedAnimAction(animation, factor, count, flag);
}

void Tom_RunFall(const std::string& text, int number)
{
    if (Tom* tom = NeedTom("Tom_RunFall"))
        tom->RunFall(text, number);
}

void Tom_RunHunter()
{
    if (Tom* tom = NeedTom("Tom_RunHunter"))
        tom->RunHunter();
}

// Scripts pass the text alone; the second argument is fixed at 1.0f here, as it is in
// Tom_RunPlayWithDog and Tom_RunSprinkler.
void Tom_RunCatchChicken(const std::string& text)
{
    if (Tom* tom = NeedTom("Tom_RunCatchChicken"))
        tom->RunCatchChicken(text, 1.0f);
}

// The four texts are passed on in the order given, with no check for empty ones. As in
// Tom_RunRandomWalking, a missing Tom reads as false.
bool Tom_RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    Tom* tom = NeedTom("Tom_RunRogatka");
    return tom ? tom->RunRogatka(a, b, c, d) : false;
}

bool Tom_RunTalkChicken(const std::string& text)
{
    Tom* tom = NeedTom("Tom_RunTalkChicken");
    return tom ? tom->RunTalkChicken(text) : false;
}

void Tom_RunPlayWithDog(const std::string& text)
{
    if (Tom* tom = NeedTom("Tom_RunPlayWithDog"))
        tom->RunPlayWithDog(text, 1.0f);
}

void Tom_RunKickBall(const std::string& first, const std::string& second)
{
    if (Tom* tom = NeedTom("Tom_RunKickBall"))
        tom->RunKickBall(first, second);
}

void Tom_RunSprinkler(const std::string& text)
{
    if (Tom* tom = NeedTom("Tom_RunSprinkler"))
        tom->RunSprinkler(text, 1.0f);
}

void LP_WalkToObject(const std::string& pointName, int pathFlag, float speed)
{
    if (LittlePeople* lp = NeedRanchHand("LP_WalkToObject"))
        lp->WalkToNamedPoint(pointName, pathFlag, speed);
}

void LP_WalkTo(const IPoint& point, int pathFlag, float speed)
{
    if (LittlePeople* lp = NeedRanchHand("LP_WalkTo"))
        lp->WalkTo(point, pathFlag, speed);
}

void LP_PlayAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (LittlePeople* lp = NeedRanchHand("LP_PlayAnim"))
        lp->AddAnimByCountAction(animation, factor, count, flag);
}

// Follows Tom_RunRandomWalking, with the ranch hand as the one asked: a missing hand and a refused
// walk both come back as false.
bool LP_RunRandomWalking(int count, const std::string& text)
{
    LittlePeople* lp = NeedRanchHand("LP_RunRandomWalking");
    return lp ? lp->RunRandomWalking(count, text) : false;
}

void LP_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (LittlePeople* lp = NeedRanchHand("LP_PlayReversedAnim"))
        lp->AddReversedAnimAction(animation, factor, count, flag);
}

// The ranch hand's behaviours of one and of two texts.
#define HM_RANCH_HAND_1(Function, Operation)                                                                       \
    void Function(const std::string& text)                                                                         \
    {                                                                                                              \
        if (LittlePeople* lp = NeedRanchHand(#Function))                                                           \
            lp->Operation(text);                                                                                   \
    }
// #Function turns the function's name into the text for NeedRanchHand, so the name in the log
// cannot drift from the name defined. Operation is pasted as a member call and must accept exactly
// the texts passed.
#define HM_RANCH_HAND_2(Function, Operation)                                                                       \
    void Function(const std::string& first, const std::string& second)                                             \
    {                                                                                                              \
        if (LittlePeople* lp = NeedRanchHand(#Function))                                                           \
            lp->Operation(first, second);                                                                          \
    }

// Each use expands to a whole function definition, so no semicolon follows it. Renaming the first
// argument renames the script function itself, which must still match its declaration.
HM_RANCH_HAND_1(LP_RunTalkPhone, RunTalkPhone)
void LP_RunWatercan(const std::string& objectName)
{
    // Written out by hand because RunWatercan is also given a fixed -1, for which the one-text
    // macro has no place.
    if (LittlePeople* lp = NeedRanchHand("LP_RunWatercan"))
        lp->RunWatercan(objectName, -1);
}
HM_RANCH_HAND_1(LP_ShowDream, ShowDream)
HM_RANCH_HAND_1(LP_RunRockingChair, RunRockingChair)
HM_RANCH_HAND_1(LP_RunGamak, RunGamak)
HM_RANCH_HAND_1(LP_RunHelloPlayer, RunHelloPlayer)
HM_RANCH_HAND_1(LP_RunSprinkler, RunSprinkler)
HM_RANCH_HAND_1(LP_RunFeedDog, RunFeedDog)
HM_RANCH_HAND_1(LP_PlayButterfly, PlayButterfly)
HM_RANCH_HAND_2(LP_RunDarts, RunDarts)
HM_RANCH_HAND_2(LP_RunFeedHen, RunFeedHen)
HM_RANCH_HAND_2(LP_RunTalkWithDog, RunTalkWithDog)
HM_RANCH_HAND_2(LP_RunHoney, RunHoney)
HM_RANCH_HAND_2(LP_RunShears, RunShears)

#undef HM_RANCH_HAND_1
#undef HM_RANCH_HAND_2

void LP_PutInHouse(float time)
{
    if (LittlePeople* lp = NeedRanchHand("LP_PutInHouse"))
        lp->PutInHouse(time);
}

void LP_SetPosition(const IPoint& point)
{
    if (LittlePeople* lp = NeedRanchHand("LP_SetPosition"))
        lp->SetPosition(point);
}

// The casts cut the fraction off towards zero: x = 12.9 gives 12 and x = -0.5 gives 0. Without a
// ranch hand the answer is (0, 0), which looks the same as a hand standing at the origin, so a
// script cannot use it to test for presence.
IPoint LP_getPos()
{
    LittlePeople* lp = NeedRanchHand("LP_getPos");
    if (!lp)
        return IPoint(0, 0);
    return IPoint(static_cast<int>(lp->x), static_cast<int>(lp->y));
}

// Keeps the fraction that LP_getPos drops, so for x = 12.9 the two answers differ by 0.9. Zero
// also stands for a missing ranch hand.
float LP_getX()
{
    LittlePeople* lp = NeedRanchHand("LP_getX");
    return lp ? lp->x : 0.0f;
}

float LP_getY()
{
    LittlePeople* lp = NeedRanchHand("LP_getY");
    return lp ? lp->y : 0.0f;
}

void LP_FastFinishCurrentBehav()
{
    if (LittlePeople* lp = NeedRanchHand("LP_FastFinishCurrentBehav"))
        lp->FastFinishCurrentBehaviuor(true);
}

// Turns the purchase's name into its kind, then asks the garden for the level of that kind. Zero
// can therefore mean an unknown name, no garden, or a level that really is 0.
int LP_GetPurchaseProgress(const std::string& purchase)
{
    const int kind = PersParent::GetPurchaseKind(purchase, true);
    // A kind at or past kPurchaseKinds means that the name matched no purchase. Leaving before
    // NeedGarden keeps such a kind away from GetPurchaseLevel and writes no line about a missing
    // garden.
    if (kind >= PersParent::kPurchaseKinds)
        return 0;
    Garden* garden = NeedGarden("LP_GetPurchaseProgress");
    return garden ? garden->GetPurchaseLevel(kind) : 0;
}

// Acts on the ranch hand although the name carries no LP prefix. Scripts choose the first three
// arguments of the wait; the last two are fixed at 0 and 1.0f.
void RunIdle(float time, int value, bool flag)
{
    if (LittlePeople* lp = NeedRanchHand("RunIdle"))
        lp->AddWaitAction(time, value, flag, 0, 1.0f);
}

void Dog_WalkTo(const IPoint& point, int pathFlag, float speed, bool run)
{
    Dog* dog = NeedDog("Dog_WalkTo");
    if (!dog)
        return;
    // The cast makes the name lookup start in PeopleParent, so its WalkTo is found even if Dog
    // declares a WalkTo with other parameters that would hide it. If WalkTo is virtual, the dog's
    // own override still runs.
    if (run)
        dog->RunTo(point, pathFlag, speed);
    else
        static_cast<PeopleParent*>(dog)->WalkTo(point, pathFlag, speed);
}

void Dog_PlayAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Dog* dog = NeedDog("Dog_PlayAnim"))
        dog->AddAnimByCountAction(animation, factor, count, flag);
}

void Dog_PlayReversedAnim(const std::string& animation, float factor, int count, bool flag)
{
    if (Dog* dog = NeedDog("Dog_PlayReversedAnim"))
        dog->AddReversedAnimAction(animation, factor, count, flag);
}

void Dog_FastFinishCurrentBehav()
{
    if (Dog* dog = NeedDog("Dog_FastFinishCurrentBehav"))
        dog->FastFinishCurrentBehaviuor(true);
}

// Needs no dog on the scene, since the name lives in gameInfo and not in the Dog object; it can be
// set before the dog appears.
void Dog_SetName(const std::string& name)
{
    // The name is kept in two places, and both are written before the texts are updated, so that
    // an update reading either of them finds the new name. Updating first could leave the old name
    // on the screen.
    gameInfo.SetDogName(name);
    gameInfo.setString("local:DogName", name);
    Core::GetTextTable().UpdateTexts();
}

void Dog_GoInKennel()
{
    if (Dog* dog = NeedDog("Dog_GoInKennel"))
        dog->GoInKennel(1.0f);
}

void Dog_RunPlayBall()
{
    if (Dog* dog = NeedDog("Dog_RunPlayBall"))
        dog->RunPlayBall(1.0f);
}

// Finds a character by its exact, case-sensitive name; the ranch hand answers to "Vurir". Null
// means either a known character who is not there now, which is logged under "GetPers", or an
// unknown name, which raises an assertion report. Callers must check for null, and they do not own
// the object they get.
PeopleParent* GetPers(const std::string& name)
{
    if (name == "Tom")
        return NeedTom("GetPers");
    if (name == "Vurir")
        return NeedRanchHand("GetPers");
    if (name == "Dog")
        return NeedDog("GetPers");
    if (name == "Linda")
        return NeedLinda("GetPers");
    ReportAssertion("Assertion failed", "No such person us " + name, "MyApplication", 628);
    return nullptr;
}

// Reads the saved progress text in gameInfo, so unlike LP_GetPurchaseProgress it works without a
// garden. The text holds one character per kind, and anything but '0' counts as bought. With
// "0120", kind 2 finds '2' and gives true, kind 0 gives false, and kind 4 is past the end.
bool IsPurchaseExist(const std::string& purchase)
{
    const int kind = PersParent::GetPurchaseKind(purchase, true);
    // An unknown name gives false without a report, whereas a known kind that the progress text is
    // too short for is reported below.
    if (kind >= PersParent::kPurchaseKinds)
        return false;
    const std::string progress = gameInfo.GetGardenProgress();
    // This must come before the indexing, because a progress text may be shorter than the list of
    // kinds. The size is cast to int so that both sides of the comparison are signed.
    if (kind >= static_cast<int>(progress.size())) {
        ReportAssertion("Assertion failed", "The ranch progress \"" + progress + "\" has no place for " + purchase,
                        "MyApplication", __LINE__);
        return false;
    }
    return progress[kind] != '0';
}

std::string GetMemSize() { return GetUsedMemory(); }

} // namespace GameScript
