// The ranch hand under the mouse, a click on him, and the stopping of what
// he does: the queue is emptied, a held tool is carried back, a seat is left
// with its animation, the phone is put down, an open hive is closed and the
// tool effects end.
#include "people/LittlePeople.h"

#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "core/LuaBridge.h"

namespace {

// He can be pointed at only while he stands above this line.
const float kLowestPointable = 732.0f;

// Searching from position 0 tests the start of the text alone: "PhoneTalk" matches "Phone",
// "TakePhone" does not.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// ---- the mouse ------------------------------------------------------------------------------------

void LittlePeople::MouseMove(const IPoint& point)
{
    phoneDialogs.MouseMove(point);
    // Cleared first, so the early return in the rain leaves him not pointed at.
    underMouse = false;
    const float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
    // The box is 60 wide around x and runs from y to y + 80. At x = 400, y = 300 it takes points
    // 370 to 429 across and 300 to 379 down.
    const bool over = px >= x - 30.0f && px < x + 30.0f && py >= y && py < y + 80.0f && y < kLowestPointable;
    if (over) {
        // In a downpour he cannot be caught while he is on the move.
        if (IsStrongRain() && moveKind != 0)
            return;
        underMouse = true;
    }
    mouseOver = underMouse;
    if (pathMapEditor)
        OnEditorMouseMove(point);
}

void LittlePeople::MouseUp(const IPoint& point)
{
    if (pathMapEditor)
        OnEditorMouseUp(point);
}

void LittlePeople::OnSceneMouseDown(const IPoint& point)
{
    phoneDialogs.MouseDown(point);
    if (pathMapEditor)
        OnEditorMouseDown(point);
}

// Returns true when the click is used up and false when it missed him. A miss still skips the
// phrase being spoken.
bool LittlePeople::MouseDown(const IPoint&)
{
    if (!underMouse) {
        AcceptMessage(Message("SkipCurrentPhrase"));
        return false;
    }
    if (dialogState == 7) {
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
        AcceptMessage(Message("ClickInDialog", "Vurir"));
        return true;
    }
    Message click("VurirOnClick");
    // The time goes into the message before the counter is reset below, so the script sees the gap
    // between two clicks.
    click.getVariables().setFloat("TimeFromLastClick", timeSincePhrase);
    CallLuaFunctionWithMessage("VurirOnClick", click);
    timeSincePhrase = 0.0f;
    return true;
}

// ---- stopping -------------------------------------------------------------------------------------

void LittlePeople::FastFinishCurrentBehaviuor(bool withCompanions)
{
    // Neither dialogState 9 nor behaviour 12 can be broken off from here. A caller that must end
    // one of them changes the value first, as EndTutorial and SkipDialog do.
    if (dialogState == 9 || behaviourNumber == 12)
        return;
    startingAction = false;
    queueChanged = true;
    textAfterAction = false;
    // In a dialogue the ranch is told to finish it for everybody, and his own queue is left as it
    // is.
    if (dialogSide != 0) {
        ToRanch(Message("AllFinishDialog"));
        return;
    }
    if (withCompanions) {
        if (talkActive)
            ToRanch(Message("SetTalkActivePerson", "NoBody"));
        if (behaviourNumber == 11 || behaviourNumber == 10)
            ToRanch(Message("DogClearAction"));
    }
    if (dialogState == 7) {
        // Quest steps must not be lost with the queue.
        std::vector<Message> quest;
        for (const ActionRecord& action : actions)
            for (const TimedMessage& end : action.endMessages)
                if (end.message.is("Script Quest Command") || end.message.is("FinishQuest"))
                    quest.push_back(end.message);
        // Delivered from a copy, because AcceptMessage can add to the queue or clear it while the
        // loop above would still be walking through it.
        for (const Message& m : quest)
            AcceptMessage(m);
    }
    // Emptied before the two calls below, since they queue the actions that put the tool back and
    // undo the pose.
    actions.clear();
    StopTools();
    UndoPose(true);
    behaviourNumber = 0;
    yBound = savedYBound;
}

void LittlePeople::FinishAllButCurrentAction()
{
    startingAction = false;
    queueChanged = true;
    textAfterAction = false;
    if (!actions.empty()) {
        // Copied out because assign replaces the whole queue. One count and no endless flag let
        // the action come to its end.
        ActionRecord current = actions.front();
        current.count = 1;
        current.time = 0.0f;
        current.endless = false;
        actions.assign(1, current);
        // The dropped actions may have held the message that frees the seat, so it is sent now
        // unless the action kept is itself a sitting one.
        if (onChair && current.name != "SitChair" && current.name != "RockingChair")
            AcceptMessage(Message("StandChair"));
        if (inHammock && current.name != "ToHammock5" && current.name != "Hammock5" &&
            current.name != "FromHammock5")
            AcceptMessage(Message("StandGamak"));
    }
    StopTools();
    UndoPose(false);
    behaviourNumber = 0;
    yBound = savedYBound;
}

void LittlePeople::StopTools()
{
    if (windowLight)
        AcceptMessage(Message("LightOffWindow"));
    // OpenHive stores a positive number and CloseHive sets -1, so a second stop does not close the
    // hive again.
    if (hiveNumber > 0) {
        Message close("CloseHive");
        close.getVariables().setInt("num", hiveNumber);
        AcceptMessage(close);
    }
    // A set talkBusy spares the queued talk for one stop. The flag is cleared below, so the next
    // stop empties it.
    if (!talkBusy) {
        talkQueue.clear();
        CloseTextBubble();
    }
    talkBusy = false;
    HidePhraseBubble();
    StopShearsEffect();
    if (heldObject == "Leyka") {
        yBound = savedYBound;
        watercanParticles.StopSound();
        AddDropActionInPoint("Leyka", "RandomPoint", 2.0f);
    } else if (!heldObject.empty()) {
        AddDropActionInPoint(heldObject, "RandomPoint", 2.0f);
    } else if (!walking) {
        if (currentAnim == "Watercan1" || currentAnim == "Watercan7") {
            yBound = savedYBound;
            watercanParticles.StopSound();
        }
    } else if (path.size() > 2) {
        // The walk ends soon, on the way.
        path.resize(2);
    }
}

void LittlePeople::UndoPose(bool full)
{
    // A copy, as the messages and actions below may change currentAnim.
    const std::string pose = currentAnim;
    // A reversed animation is already leading him out of the pose, so no second way back is
    // queued.
    if (!FindAnimation(pose) || reversed) {
        if (full && pose == "SitChair7")
            AcceptMessage(Message("StandChair"));
        return;
    }
    auto back = [this](const char* animation) { AddReversedAnimAction(animation, 1.0f, 1, false); };
    if (pose == "Sit1" || pose == "Sitting1") {
        back("Sit");
    } else if (pose == "SitBesedka" || pose == "SittingBesedka3") {
        back("SitBesedka");
    } else if (pose == "SitChair7" || pose == "RockingChair7") {
        back("SitChair");
        // Sent at the end of the animation, so the chair is freed only once he has got up.
        AddEndMessageToLastAction(Message("StandChair"));
    } else if (pose == "ToHammock5" || pose == "Hammock5") {
        AddAnimByCountAction("FromHammock5", 1.0f, 1, false);
        AddEndMessageToLastAction(Message("StandGamak"));
    } else if (pose == "FromHammock5") {
        AcceptMessage(Message("StandGamak"));
    } else if (StartsWith(pose, "Phone")) {
        back("PhoneTake");
        ToRanch(Message("DropPhone"));
    } else if (pose == "TakeShears1" || pose == "Shears1") {
        back("TakeShears");
    } else if (pose == "ReadNewspaperStay1") {
        back("TakeNewspaperStay");
    } else if (pose == "ReadNewspaperSit1" && full) {
        // Two steps in order: the newspaper is put away first, then he rises.
        back("TakeNewspaperSit");
        back("Sit");
    } else if (pose == "HandUp1") {
        back("HandUp");
    } else if (pose == "ShowButterfly1") {
        back("ToShowButterfly");
        AddStartMessageToLastAction(Message("ScareButterfly"));
    }
}
