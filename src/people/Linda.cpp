/*
 * Runs one ranch character on top of PeopleParent: mouse input, messages, the frame update,
 * drawing and the choice of her next standing animation. Clicks and messages not handled here go
 * to Lua functions, while dialogue messages are forwarded to the ranch through AcceptMessage. The
 * shared switch is dialogState: in state 6, which SetActiveLinda sets when it turns her off, the
 * mouse handlers and FastFinishCurrentBehaviuor return at once. MouseMove must run before
 * MouseDown, because a click relies on the underMouse flag it leaves behind.
 */
#include "people/Linda.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"
#include "ranch/Garden.h"

#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

Linda* lindaInstance = nullptr;

namespace {

const char* const kSettingsFile = "Linda_Settings.xml";
// Where she comes from and goes to, off the ranch's upper right corner.
const IPoint kOffRanch(1080, -20);
// Her box for the mouse, about her feet.
const int kBoxHalfWidth = 30;
const int kBoxHeight = 72;
// Compared with her own y, not the mouse's: once she stands at 732 or lower on the screen she has
// no box at all.
const float kBoxLowestY = 732.0f;

// Indexed by the pose number kept in lastTalkPose. Played forwards they lead into a talk pose,
// played backwards they lead out of it.
const char* const kTransitions[3] = {"Linda_ToTalkOne", "Linda_ToTalkTwo", "Linda_ToTalkThree"};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The name without its direction digit.
std::string BaseName(const std::string& name)
{
    // "Linda_ToTalkOne3" becomes "Linda_ToTalkOne". Directions run from 0 to 7, so a final 8 or 9
    // counts as part of the name and stays.
    if (!name.empty() && name.back() >= '0' && name.back() <= '7')
        return name.substr(0, name.size() - 1);
    return name;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------

Linda::Linda() : PeopleParent("Linda") { SetUp(); }

Linda::Linda(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 1)
{
    // The defaults come first, so that values read from the settings file are not overwritten by
    // them.
    SetUp();
    ReadCommonSettings(kSettingsFile);
}

// Shared by both constructors and run after the base constructor, so these values replace whatever
// the base put in the same fields. The Linda built last becomes lindaInstance.
void Linda::SetUp()
{
    standAnimBase = "Linda_Ochki";
    currentAnim = "Linda_Ochki0";
    personName = "Linda";
    newPurchases.clear();
    activeObject = true;
    dialogState = 0;
    lindaInstance = this;
}

Linda::~Linda() { ForgetInstance(lindaInstance, this); }

GardenObject* CreateLinda(const GardenXmlNode* element, const std::string& name) { return new Linda(element, name); }

void Linda::SaveToXml(TiXmlElement* element)
{
    // The type is set after the base has written its attributes, so "Linda" wins over any type
    // written there.
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Linda");
}

// ---- the mouse ----------------------------------------------------------------------------------

bool Linda::InBox(const IPoint& point) const
{
    // The left and top edges belong to the box, the right and bottom ones do not. With x = 500 and
    // y = 400 it takes mouse x 470 to 529 and mouse y 400 to 471.
    const float px = static_cast<float>(point.x), py = static_cast<float>(point.y);
    return px >= x - kBoxHalfWidth && px < x + kBoxHalfWidth && py >= y && py < y + kBoxHeight && y < kBoxLowestY;
}

void Linda::MouseMove(const IPoint& point)
{
    if (dialogState == 6)
        return;
    underMouse = false;
    if (!InBox(point)) {
        mouseOver = false;
        return;
    }
    // Caught moving in strong rain she can't be clicked: underMouse was cleared above and stays
    // false, while mouseOver keeps its earlier value.
    if (IsStrongRain() && moveKind != 0)
        return;
    underMouse = true;
    mouseOver = true;
}

// The point is ignored; underMouse from the last MouseMove decides. Only a click passed to
// LindaOnClick returns true, the other outcomes return false.
bool Linda::MouseDown(const IPoint&)
{
    if (dialogState == 6)
        return false;
    if (!underMouse) {
        // AcceptMessage has no branch of its own for this, so it reaches the script's
        // Linda_AcceptMessage and then PeopleParent.
        AcceptMessage(Message("SkipCurrentPhrase"));
        return false;
    }
    if (dialogState == 7) {
        if (walking)
            return false;
        CallClickInQuest();
        return false;
    }
    if (dialogState == 8)
        return false;
    if (dialogSide == 0) {
        Message click("LindaOnClick");
        // The script gets the time before it is reset, so a following click is measured from this
        // one unless something else resets the timer between them.
        click.getVariables().setFloat("TimeFromLastClick", timeSincePhrase);
        CallLuaFunctionWithMessage("LindaOnClick", click);
        timeSincePhrase = 0.0f;
        return true;
    }
    AcceptMessage(Message("ClickInDialog", "Linda"));
    return false;
}

// ---- messages -----------------------------------------------------------------------------------

void Linda::AcceptMessage(const Message& message)
{
    if (message.is("ReadyToDialog")) {
        ToRanch(Message("PersReadyToDialog", "Linda"));
    } else if (message.is("FinishDialogAction")) {
        ToRanch(Message("FinishDialogAction", "Linda"));
    } else if (message.is("TalkText")) {
        if (message.getData() != "Empty" && dialogState != 5)
            AddTalkText(message.getData());
    } else if (message.is("ActiveLinda") || message.is("NotActiveLinda") || message.is("ClickInDialog")) {
        ToRanch(message);
    } else if (message.is("SetBehaviour")) {
        const std::string& kind = message.getData();
        if (kind == "Talk")
            behaviourNumber = 6;
        else if (kind == "None")
            behaviourNumber = 0;
        else if (kind == "Quest")
            behaviourNumber = 7;
        else if (kind == "Dialog")
            behaviourNumber = 8;
    } else {
        // The script hears the message before the base class acts on it. Messages matched by a
        // branch above reach neither, even when the branch does nothing, as with the text "Empty".
        CallLuaFunctionWithMessage("Linda_AcceptMessage", message);
        PeopleParent::AcceptMessage(message);
    }
}

// ---- the frame ----------------------------------------------------------------------------------

void Linda::Update(float dt)
{
    // Fully transparent, she is frozen: timers, walk, actions and talk queue all stand still until
    // alpha changes.
    if (alpha == 0.0f)
        return;
    // The timers run as every person's do: "TimeFromLastClick" and the
    // script's no-talk time count the seconds since.
    AdvanceTimers(dt);
    UpdateBubbles(dt);
    UpdateWalk(dt);
    // Gone, her actions are held; the walk off the ranch still tells the
    // ranch that she has left once it ends.
    if (dialogState == 6 && !walking && !actions.empty() && actions.front().started &&
        actions.front().type >= 2 && actions.front().type <= 5 && !actions.front().endMessages.empty()) {
        // Copied and cleared before sending, because a receiver may change the action queue and
        // destroy the list being walked. Clearing also keeps the messages from being sent again on
        // the next frame.
        const std::vector<TimedMessage> ends = actions.front().endMessages;
        actions.front().endMessages.clear();
        SendMessages(ends);
    }
    ExecuteCurrentAction(dt);
    UpdateTalkQueue(dt);
}

void Linda::Draw()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // Both effect lists are drawn inside the translation, so their positions count from her x and
    // y and not from the screen's corner.
    backEffects.Draw();
    DrawBody();
    frontEffects.Draw();
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

void Linda::DrawWalkFrame(int walkDirection)
{
    if (walkDirection < 0 || walkDirection > 7)
        return;
    const std::string walkName = "Linda_Walk" + std::to_string(MirrorDirection(walkDirection));
    Render::StreamingAnimation* animation = FindAnimation(walkName);
    if (!animation)
        return;
    // Only directions 0 to 4 have pictures; 5 to 7 show one of these flipped. The offset is asked
    // for with the same flag, so that picture and offset agree.
    const bool mirror = walkDirection >= 5;
    animation->SetMirrored(mirror);
    animation->DrawAt(GetAnimOffset(walkName, mirror));
}

// ---- animations -------------------------------------------------------------------------------

float Linda::WalkRate(int d)
{
    if (d >= 0 && static_cast<std::size_t>(d) < walkAnimRates.size() && walkAnimRates[d] > 0.0f)
        return walkAnimRates[d];
    // insert tells whether the direction is new to the set, which limits the report to one for
    // each direction. The 1.0 returned below keeps the division in SetMoveAnim valid.
    if (reportedRates.insert(d).second)
        ReportAssertion("Assertion failed", "No walk rate above 0 for direction " + std::to_string(d) + " of Linda",
                        "Linda", __LINE__);
    return 1.0f;
}

void Linda::SetMoveAnim(int moveDirection, float advance)
{
    if (!heldObject.empty()) {
        ReportAssertion("Assertion failed", "Linda hasn't object " + heldObject, "Linda", __LINE__);
        return;
    }
    // Folds the mirrored directions onto the drawn ones: 5 becomes 3, 6 becomes 2 and 7 becomes 1.
    const int d = moveDirection < 5 ? moveDirection : 8 - moveDirection;
    const float step = advance / WalkRate(d);
    // All five advance, not just the visible one, so a turn in mid-walk goes on at the same point
    // of the step.
    for (int i = 0; i < 5; ++i)
        if (Render::StreamingAnimation* animation = FindAnimation("Linda_Walk" + std::to_string(i)))
            animation->Update(step);
}

std::string Linda::NewTalkPose()
{
    // Scales a draw of 0 to 32767 to a pose of 0 to 2: 20000 * 3 / 32768 gives 1. The loop draws
    // again until the pose differs from the last; the initial -1 matches none, so the first draw
    // stands.
    int pose = RandomDraw() * 3 / 32768;
    while (pose == lastTalkPose)
        pose = RandomDraw() * 3 / 32768;
    lastTalkPose = pose;
    reversed = false;
    return kTransitions[pose];
}

// While texts are queued this works as a small state machine on the current animation's name: a
// transition forwards leads to its talk pose, the pose repeats or starts its transition backwards,
// and a finished backward transition leads to a new pose. With no texts the script names the pose.
void Linda::StartStandAnim(float time)
{
    stayAnimSpeed = 1.0f;
    std::string candidate = "Linda_Stand";
    if (FindAnimation(currentAnim)) {
        if (talkQueue.empty()) {
            candidate = CallLuaStringFunctionWithFloat("LindaGetNameIdleAnim", time);
        } else {
            const std::string current = BaseName(currentAnim);
            if (StartsWith(current, "Linda_ToTalkOne")) {
                candidate = reversed ? NewTalkPose() : "Linda_TalkOne";
            } else if (StartsWith(current, "Linda_ToTalkTwo") || StartsWith(current, "Linda_ToTalkThree")) {
                const bool two = StartsWith(current, "Linda_ToTalkTwo");
                candidate = reversed ? NewTalkPose() : (two ? "Linda_TalkTwo" : "Linda_TalkThree");
            } else if (StartsWith(current, "Linda_TalkOne")) {
                if (RandomInt(0, 6) > 2) {
                    candidate = "Linda_ToTalkOne";
                    reversed = true;
                } else {
                    candidate = "Linda_TalkOne";
                }
            } else if (StartsWith(current, "Linda_TalkTwo") || StartsWith(current, "Linda_TalkThree")) {
                const bool two = StartsWith(current, "Linda_TalkTwo");
                // Poses two and three are left only on a draw above 4, pose one already above 2,
                // so they tend to repeat more often.
                if (RandomInt(0, 6) > 4) {
                    candidate = two ? "Linda_ToTalkTwo" : "Linda_ToTalkThree";
                    reversed = true;
                } else {
                    candidate = two ? "Linda_TalkTwo" : "Linda_TalkThree";
                }
            } else {
                candidate = NewTalkPose();
            }
        }
    }
    currentAnim = GetAnimName(candidate, MirrorDirection(direction));
    if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
        animation->SetMirrored(mirrored);
        animation->SetPlayback(reversed ? Render::StreamingAnimation::PlayBackwards : 0);
        animation->Play(true);
    }
    // MouseMove reads this: in strong rain she can be clicked only while moveKind is 0.
    moveKind = 0;
}

// ---- ending what she does --------------------------------------------------------------------

void Linda::FastFinishCurrentBehaviuor(bool endTalk)
{
    if (dialogState == 6)
        return;
    queueChanged = true;
    textAfterAction = false;
    // Taken once at the start, since the messages sent below may change dialogSide before the
    // script is told at the end.
    const bool inDialogue = dialogSide != 0;
    if (inDialogue)
        ToRanch(Message("AllFinishDialog"));
    else if (endTalk && talkActive)
        ToRanch(Message("SetTalkActivePerson", "NoBody"));
    if (dialogState == 7) {
        // Quest progress must not be lost with the queue.
        std::vector<Message> quest;
        // Collected first and delivered afterwards, in queue order, so that a handler which
        // changes the actions can't disturb this loop. It must happen before actions is cleared.
        for (const ActionRecord& action : actions)
            for (const TimedMessage& end : action.endMessages)
                if (end.message.is("Script Quest Command") || end.message.is("FinishQuest"))
                    quest.push_back(end.message);
        for (const Message& m : quest)
            AcceptMessage(m);
    }
    actions.clear();
    if (!talkBusy) {
        talkQueue.clear();
        CloseTextBubble();
    }
    // Comes after the clearing, so the drop is not thrown away with the old actions. With
    // something in hand the walking path is left alone.
    if (!heldObject.empty())
        AddDropAction(heldObject);
    else if (walking)
        path.clear();
    if (inDialogue)
        CallLuaFunction("Linda_FinishDialog");
    yBound = savedYBound;
}

void Linda::SetActiveLinda(bool on)
{
    lindaActive = on;
    if (on) {
        // Quest and dialogue states 7 and 8 survive being activated; others, 6 among them, go back
        // to 0.
        if (dialogState != 7 && dialogState != 8)
            dialogState = 0;
        SetPosition(kOffRanch);
        return;
    }
    // Must come before state 6 is set, as this call returns at once in that state and her old
    // actions would stay queued ahead of the walk.
    FastFinishCurrentBehaviuor(false);
    dialogState = 6;
    WalkTo(kOffRanch, -1, 1.0f);
    // Hangs on the walk just queued. Update sends it when the walk is over, and AcceptMessage
    // passes it on to the ranch.
    AddEndMessageToLastAction(Message("NotActiveLinda"));
}
