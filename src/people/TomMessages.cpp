// Tom's message handler, his click and the stop of what he does. Names of
// his own are answered here, the ranch's business (the ball, the dog, the
// chickens, the stone, the sprinkler) is passed on to the ranch scene, and
// everything else goes to the script function "Tom_AcceptMessage" and then
// to the handler every person shares.
#include "people/Tom.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "core/Convert.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"

#include <algorithm>

namespace {

bool TomMessageIsOneOf(const Message& message, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (message.is(name))
            return true;
    return false;
}

// With start position 0, rfind can match only at the very beginning, so the rest of the text is
// not searched.
bool TomNameBegins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// The first branch whose condition holds ends the chain, so a message answered here reaches
// neither the script function nor PeopleParent.
void Tom::AcceptMessage(const Message& message)
{
    const std::string data = message.getData();
    if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false)) {
        // With DevMode on, key presses stop here; otherwise they fall through to the script and
        // the shared handler.
        return;
    } else if (message.is("DropBall")) {
        DropBall();
    } else if (message.is("StartNewspaper")) {
        StartNewspaper();
    } else if (message.is("StartBuyDog")) {
        StartBuyDogWalk();
    } else if (message.is("StartAction")) {
        if (data == "Sitting") {
            FastFinishCurrentBehaviuor(true);
            // Called after the stop, because the stop empties the action queue and would take
            // along whatever the script had just added.
            CallLuaFunctionWithString("Tom_RunRandomAction", "Sitting");
        } else if (data == "Sprinkler") {
            FastFinishCurrentBehaviuor(true);
            RunSprinkler("TomRunSprinkler" + std::to_string(RandomInt(1, 11)), 2.0f);
        }
    } else if (message.is("SetBehaviour")) {
        // A name that is not listed leaves behaviourCode as it was. Code 4 has no name here,
        // StartMainMenuMode sets it. Codes 2 and 3 also matter when Tom is stopped: the ranch is
        // then told to clear the dog's actions.
        static const std::pair<const char*, int> kCodes[] = {{"TeachDog", 2}, {"PlayDog", 3}, {"GoInHouse", 5},
                                                             {"RandomWalking", 6}, {"Talk", 7}, {"None", 0},
                                                             {"Quest", 8}, {"Dialog", 9}};
        for (const auto& code : kCodes)
            if (data == code.first)
                behaviourCode = code.second;
    } else if (message.is("TomStopWaitDog")) {
        InterruptForDialog();
    } else if (message.is("TomTakeBall")) {
        TakeBallForDog();
    } else if (TomMessageIsOneOf(message, {"TomTalkWithChicken", "FinishTalkChicken", "StartShoot", "ChickenGoToPoint",
                                           "TomCatchChicken", "DogGoToPoint", "ToVurirFinishOnlyCurAction",
                                           "ToDogFinishOnlyCurAction", "StartTomPlayDog", "KickBall",
                                           "StartSprinkler", "ClickInDialog"})) {
        ToRanch(message);
    } else if (message.is("KickBallToDog")) {
        KickBallToDog();
    } else if (message.is("StartCatchButterfly")) {
        OnStartCatchButterfly();
    } else if (message.is("ScareButterfly")) {
        MoveButterflyToNextPoint();
    } else if (message.is("EndScareButterfly")) {
        OnEndScareButterfly();
    } else if (message.is("UnscareBatterfly")) {
        UnscareButterfly();
    } else if (message.is("ReadyToDialog")) {
        ToRanch(Message("PersReadyToDialog", "Tom"));
    } else if (message.is("FinishDialogAction")) {
        ToRanch(Message("FinishDialogAction", "Tom"));
    } else if (message.is("TalkText")) {
        if (data != "Empty" && dialogState != 5)
            AddTalkText(data);
    } else if (message.is("Rotate")) {
        TurnTo(message);
    } else if (message.is("FeedDog")) {
        TurnTo(message);
        // Sent even when TurnTo rejects the direction.
        ToRanch(Message("ToDog_GoEat"));
    } else if (message.is("LoadSettings")) {
        LoadSettings();
    } else if (message.is("BeginShopping")) {
        BeginShopping(data);
    } else if (message.is("EndBuy") || message.is("IsBuy")) {
        if (dialogState == 9 || dialogState == 4)
            return;
        FastFinishCurrentBehaviuor(true);
        // Reset only after the stop, which reads dialogState: in state 7 it first delivers the
        // quest messages still waiting in the queue.
        dialogState = 0;
        if (message.is("EndBuy"))
            CallLuaFunction("Tom_NotBuy");
        else
            CallLuaFunctionWithString("Tom_IsBuy", data);
    } else if (message.is("StartMainMenuMode")) {
        FastFinishCurrentBehaviuor(true);
        dialogState = 3;
        // The stop sets behaviourCode to 0, so the 4 has to be written after it.
        behaviourCode = 4;
    } else if (message.is("EndMainMenuMode")) {
        FastFinishCurrentBehaviuor(true);
        dialogState = 0;
        behaviourCode = 0;
    } else if (message.is("TalkPhrase")) {
        std::string textId;
        if (ChoosePhrase(phraseSets[data], textId) && !textId.empty())
            AddTalkText(textId);
    } else if (message.is("RunHearts")) {
        if (ParticleEffect* heart = overlayEffects.AddEffect("Heart")) {
            // The offset depends on mirrored: with x = 100 the heart appears at 95 when it is set
            // and at 110 when it is not.
            heart->SetPosition(FPoint(mirrored ? x - 5.0f : x + 10.0f, y + 80.0f));
            heart->Reset();
        }
    } else if (message.is("BuyNewPurchase")) {
        AddNewPurchase(data, false);
    } else if (message.is("DesignPurchase")) {
        AddNewPurchase(data, true);
    } else if (message.is("StartTutorial") && dialogState != 7) {
        // In state 7 the condition above fails and the message goes on to the script function. An
        // unknown point name returns before anything is stopped.
        auto point = tutorialPoints.find(data);
        if (point == tutorialPoints.end())
            return;
        const std::pair<IPoint, int> place = point->second;
        FastFinishCurrentBehaviuor(false);
        // State 9 makes FastFinishCurrentBehaviuor return at once, so it is set after the stop.
        // The walk comes last so that the stop cannot wipe it.
        dialogState = 9;
        WalkTo(place.first, place.second, 6.0f);
        AddTutorialAnim(3);
    } else if (message.is("AddTutorialAnim")) {
        if (dialogState == 9)
            AddTutorialAnim(30);
    } else if (message.is("EndTutorial")) {
        if (dialogState == 9) {
            // The order is the reverse of StartTutorial: while the state is still 9 the stop would
            // return without doing anything.
            dialogState = 0;
            FastFinishCurrentBehaviuor(true);
        }
    } else {
        CallLuaFunctionWithMessage("Tom_AcceptMessage", message);
        PeopleParent::AcceptMessage(message);
    }
}

void Tom::TurnTo(const Message& message)
{
    // Read as "%d": anything else reads 0.
    const int value = StringToInt(message.getData());
    // "9" is reported and the old direction stays, while a word such as "left" reads 0 and passes
    // as direction 0.
    if (value < 0 || value > 7) {
        TomGameReportDirection(message.publisher, message.getData());
        return;
    }
    direction = value;
}

void Tom::TomGameReportDirection(const std::string& what, const std::string& data)
{
    ReportAssertion("Assertion failed", what + ": no direction " + data + " (0 to 7); Tom keeps his", "Tom",
                    __LINE__);
}

void Tom::AddNewPurchase(const std::string& purchase, bool designed)
{
    const int kind = GetPurchaseKind(purchase, true);
    // A designed purchase is dropped when its kind is already waiting; one from BuyNewPurchase is
    // added even if that makes a second entry of the kind.
    if (designed) {
        for (const auto& entry : newPurchases)
            if (entry.first == kind)
                return;
    }
    newPurchases.emplace_back(kind, designed);
    // The newest entry goes to the front by trading places with the old front, not by shifting the
    // rest: A, B plus C becomes C, B, A.
    if (newPurchases.size() > 1)
        std::swap(newPurchases.front(), newPurchases.back());
}

// ---- the click ----------------------------------------------------------------------------------

bool Tom::MouseDown(const IPoint&)
{
    if (!underMouse) {
        // A click that misses Tom still sends SkipCurrentPhrase, but false is returned, so it does
        // not count as handled.
        AcceptMessage(Message("SkipCurrentPhrase"));
        return false;
    }
    if (dialogState == 7) {
        // While he walks the click is swallowed and the quest is not called.
        if (walking)
            return true;
        CallClickInQuest();
        return true;
    }
    if (dialogState == 8) {
        CallClickInISpy();
        return true;
    }
    if (dialogSide != 0) {
        AcceptMessage(Message("ClickInDialog", "Tom"));
    } else {
        Message click("TomOnClick");
        click.getVariables().setFloat("TimeFromLastClick", timeSincePhrase);
        CallLuaFunctionWithMessage("TomOnClick", click);
        // Reset after the call, so the script gets the time that passed before this click and the
        // next one counts from here.
        timeSincePhrase = 0.0f;
    }
    return true;
}

// ---- stopping -----------------------------------------------------------------------------------

void Tom::CleanUpStop()
{
    // Callers clear or cut the queue first: the drop and the reversed sitting animation are added
    // here as new actions and would be lost if the clearing came afterwards.
    if (windowLight)
        AcceptMessage(Message("LightOffWindow"));
    // While talkBusy is set, the waiting talk and the bubble survive the stop.
    if (!talkBusy) {
        talkQueue.clear();
        CloseTextBubble();
    }
    if (!heldObject.empty())
        AddDropAction(heldObject);
    else if (walking)
        path.clear();
    if (animations.count(currentAnim) && TomNameBegins(currentAnim, "Tom_Sit"))
        AddReversedAnimAction("Tom_Sit", 1.0f, 1, false);
}

// Empties the action queue and puts behaviourCode and yBound back. Outside a dialogue, "now"
// decides whether the ranch is also told to release the talk and the dog; inside one the ranch
// hears AllFinishDialog either way.
void Tom::FastFinishCurrentBehaviuor(bool now)
{
    if (dialogState == 9)
        return;
    textAfterAction = false;
    startingAction = false;
    // Kept from the start, so the script call near the end does not depend on what the ranch does
    // to dialogSide in between.
    const bool inDialogue = dialogSide != 0;
    if (inDialogue) {
        ToRanch(Message("AllFinishDialog"));
    } else if (now) {
        if (talkActive)
            ToRanch(Message("SetTalkActivePerson", "NoBody"));
        if (behaviourCode == 2 || behaviourCode == 3)
            ToRanch(Message("DogClearAction"));
    }
    if (dialogState == 7) {
        // No quest step is lost with the queue.
        std::vector<Message> quest;
        // Collected first and sent afterwards: AcceptMessage may change the action queue, which
        // would break loops still running over it.
        for (const ActionRecord& action : actions)
            for (const TimedMessage& end : action.endMessages)
                if (end.message.is("Script Quest Command") || end.message.is("FinishQuest"))
                    quest.push_back(end.message);
        for (const Message& m : quest)
            AcceptMessage(m);
    }
    actions.clear();
    queueChanged = true;
    CleanUpStop();
    // Comes after the clearing, so actions the script adds here stay in the queue.
    if (inDialogue)
        CallLuaFunction("Tom_FinishDialog");
    behaviourCode = 0;
    yBound = savedYBound;
}

// The milder stop: the front action stays with its count set to 1 and the others go, together with
// their end messages. It has no exception for state 9 and tells the ranch nothing.
void Tom::CutToCurrentAction()
{
    textAfterAction = false;
    startingAction = false;
    if (!actions.empty()) {
        actions.resize(1);
        actions.front().count = 1;
    }
    queueChanged = true;
    CleanUpStop();
    behaviourCode = 0;
    yBound = savedYBound;
}
