/*
 * Drives one ranch character through a queue of actions: waits, talk-bound waits, walks and
 * counted animations. Update advances the timers, bubbles and walk, then the front action, then
 * the talk queue. StartFirstAction prepares the front action, ExecuteCurrentAction advances it,
 * and FinishCurrentAction removes it, sends its messages and starts the next one. A walk shares
 * `path`, `walkProgress` and `walking` between StartFirstAction, which sets it up, and UpdateWalk,
 * which uses it up. Messages go through AcceptMessage and may change the queue, so lists are
 * copied before sending and the queue is checked again afterwards.
 */
#include "people/PeopleParent.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "ranch/Garden.h"
#include "base/GameInfo.h"
#include "base/LuaCalls.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// An object that leaves a person's hands is recorded here, both by SetPosition and by
// AddDropActionInPoint.
const IPoint kToolStore(203, 455);
// The y of 722 lies beyond the 700 limit in Draw, so a person standing here has no visible body.
const IPoint kStartPlace(512, 722);
const float kPi = 3.14159f;

// The digit 0..7 at the end of the name, or -1.
int DirectionDigit(const std::string& name)
{
    // back() on an empty string is undefined, so the empty name must be answered first.
    if (name.empty())
        return -1;
    const char c = name.back();
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// True when at least one message of the list carries one of the names; an empty list gives false.
// TalkAllowsNextAction uses it to look for speech that is still to come.
bool HasName(const std::vector<TimedMessage>& list, std::initializer_list<const char*> names)
{
    for (const TimedMessage& m : list)
        for (const char* n : names)
            if (m.message.publisher == n)
                return true;
    return false;
}

bool Contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// ---- construction ------------------------------------------------------------------------

PeopleParent::PeopleParent(const std::string& name, int personNumber)
    : GardenObject(name), PersParent(personNumber), personName(name)
{
    Init();
}

PeopleParent::PeopleParent(const GardenXmlNode* element, const std::string& objectName, int personNumber)
    : GardenObject(element, objectName), PersParent(personNumber)
{
    Init();
}

void PeopleParent::Init()
{
    // Keeps the bound the base object was built with. Starting a walk or a counted animation puts
    // it back after something else, such as DrawSpecialAnimation, has changed yBound.
    savedYBound = yBound;
    devMode = gameInfo.getGlobalBool("DevMode", false);
    for (float key : {0.0f, 1.0f, 1.0f})
        textBubbleCurve.addKey(key);
    textBubbleCurve.CalculateGradient(false);
    // The middle key of 1.1 makes this curve overshoot before it settles at 1, whereas the text
    // bubble curve above rises to 1 and stays there.
    for (float key : {0.0f, 1.1f, 1.0f})
        cloudCurve.addKey(key);
    cloudCurve.CalculateGradient(false);
    frameTexture = Core::resourceManager.GetTexture("#RamkaDialog");
    innerFrameTexture = Core::resourceManager.GetTexture("#InRamkaDialog");
    frameTexture2 = Core::resourceManager.GetTexture("#RamkaDialog2");
    newPurchases.clear();
    animOffsets.clear();
    activeObject = true;
}

PeopleParent::~PeopleParent() {}

void PeopleParent::CallClickInQuest()
{
    VariableSet values;
    // The timer is read before it is zeroed at the end, so the script gets the time gathered since
    // the last reset. CallClickInISpy uses the same timer, so a click of either kind restarts the
    // count for both.
    values.setFloat("TimeFromLastClick", timeSincePhrase);
    values.setString("namePers", name);
    values.setString("nameQuest", gameInfo.getLocalString("QuestName", ""));
    values.setString("nameItem", gardenInstance ? gardenInstance->RaiseQuestHintTimer(true) : std::string());
    CallLuaFunctionWithVariables("ClickInQuest", values);
    timeSincePhrase = 0.0f;
}

void PeopleParent::CallClickInISpy()
{
    VariableSet values;
    values.setFloat("TimeFromLastClick", timeSincePhrase);
    values.setString("namePers", name);
    CallLuaFunctionWithVariables("ClickInISpy", values);
    timeSincePhrase = 0.0f;
}

void PeopleParent::ReportOnce(const std::string& key, const std::string& text)
{
    // insert() yields true just for a new key, so a fault met on every frame, such as a missing
    // animation, is reported a single time. Callers prefix the key with the kind of fault to keep
    // different faults apart.
    if (reported.insert(key).second)
        ReportAssertion("Assertion failed", text, "PeopleParent", __LINE__);
}

// ---- the ranch object -----------------------------------------------------------------

bool PeopleParent::HitTest(const IPoint& point)
{
    const IRect r = GetRect();
    // Both edges count as inside: with x at 10, points from 10 to 110 hit.
    return point.x >= r.x && point.x <= r.x + r.width && point.y >= r.y && point.y <= r.y + r.height;
}

IRect PeopleParent::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 100, 100); }

void PeopleParent::SaveToXml(TiXmlElement* element)
{
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "littlePeople");
}

void PeopleParent::Update(float dt)
{
    // A special animation takes over the whole update: timers, bubbles, walk, action queue and
    // talk queue stand still until the flag is cleared.
    if (specialAnimActive) {
        currentAnim = specialAnimName;
        if (Render::StreamingAnimation* special = FindAnimation(specialAnimName))
            special->Update(dt);
        return;
    }
    AdvanceTimers(dt);
    UpdateBubbles(dt);
    UpdateWalk(dt);
    ExecuteCurrentAction(dt);
    UpdateTalkQueue(dt);
    // The cut waits until the action and talk steps of this frame are over, so the queue is not
    // shortened under them. The running action stays, the ones behind it go, and its end messages
    // are sent from a copy because a handler may change the queue.
    if (truncatePending) {
        truncatePending = false;
        if (actions.size() > 1)
            actions.resize(1);
        if (!actions.empty())
            SendMessages(std::vector<TimedMessage>(actions.front().endMessages));
    }
}

void PeopleParent::AdvanceTimers(float dt)
{
    // Runs down until it is below zero and then rests there, so a negative value means that the
    // time is over.
    if (notShowPhraseTime >= 0.0f)
        notShowPhraseTime -= dt;
    timeSincePhrase += dt;
    timeSinceText += dt;
    talkTimer += dt;
}

void PeopleParent::Draw()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // Back effects are drawn at the person's own position; the shift below applies to the body and
    // the front effects. The order of the three calls is also their depth order.
    backEffects.Draw();
    renderDevice.Translate(Vector3(-76.0f, -55.0f, 0.0f));
    // From y 700 on, the body and front effects are skipped, which hides a person waiting at
    // kStartPlace.
    if (y < 700.0f) {
        DrawBody();
        frontEffects.Draw();
    }
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

void PeopleParent::DrawBody()
{
    if (walking) {
        const WalkBlend blend = ComputeWalkBlend();
        // Outside a turn the blend has equal directions and a second weight of 0, so one opaque
        // frame is enough. During a turn both directions are drawn over each other with their own
        // alpha.
        if (blend.toWeight <= 0.0f || blend.from == blend.to) {
            DrawWalkFrame(blend.from);
        } else {
            PushAlpha(blend.fromWeight);
            DrawWalkFrame(blend.from);
            PopAlpha();
            PushAlpha(blend.toWeight);
            DrawWalkFrame(blend.to);
            PopAlpha();
        }
    } else if (moveKind == 0 || moveKind == 1) {
        // This call does the drawing as well as choosing the offset. For move kinds 2 to 5 a
        // person who is not walking gets no body drawn here.
        UpdateAnimOffset();
    }
}

void PeopleParent::DrawOverlay()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    overlayEffects.Draw();
    DrawTextBubble();
    DrawThoughtCloud();
    if (faded)
        PopAlpha();
}

// ---- base behaviour ---------------------------------------------------------------------

bool PeopleParent::CanRunBehaviour(const std::string&) { return false; }
std::string PeopleParent::GetState() { return "Unknown"; }
void PeopleParent::FastFinishCurrentBehaviuor(bool) {}

void PeopleParent::FinishCurrentBehaviour()
{
    dialogSide = 0;
    FastFinishCurrentBehaviuor(false);
}

void PeopleParent::AddTutorialAnim(int) { Wait(5.0f); }

void PeopleParent::StartStandAnim(float)
{
    reversed = false;
    moveKind = 0;
}

void PeopleParent::SetMoveAnim(int, float) {}
void PeopleParent::DrawWalkFrame(int) {}
void PeopleParent::OnActionFinished(const std::string&) {}

void PeopleParent::ReturnToPlace()
{
    // The floor tests catch fractions that the truncated comparison hides. With home at x 100 and
    // the person at 100.4, the truncated values agree but a walk is still queued; being shorter
    // than 2 units it needs no path, and its end rounds x to 100.
    if (GardenTrunc(x) != homePlace.x || GardenTrunc(y) != homePlace.y || x != std::floor(x) || y != std::floor(y))
        WalkTo(homePlace, homeDirection, 2.0f);
    else
        Wait(5.0f);
}

// The current behaviour is ended first, so the stand and the long wait are added after that
// cleanup. Releasing the hold ends the behaviour and queues nothing itself.
void PeopleParent::SetHold(bool flag)
{
    PersParent::SetHold(flag);
    FastFinishCurrentBehaviuor(false);
    if (flag) {
        StartStandAnim(0.0f);
        Wait(100.0f);
    }
}

// ---- placing and modes -------------------------------------------------------------------

void PeopleParent::SetPosition(const IPoint& point)
{
    FastFinishCurrentBehaviuor(false);
    actions.clear();
    // Tells StartFirstAction that the queue was replaced, in case this runs from one of its start
    // messages.
    queueChanged = true;
    path.clear();
    moveKind = 1;
    // These tests read currentAnim, so they must come before the block below overwrites it with a
    // standing animation.
    if (currentAnim == "ToHammock5" || currentAnim == "Hammock5" || currentAnim == "FromHammock5" || inHammock)
        AcceptMessage(Message("StandGamak"));
    else if (currentAnim == "SitChair7" || currentAnim == "RockingChair7" || onChair)
        AcceptMessage(Message("StandChair"));
    if (name == "Tom")
        currentAnim = "Tom_Neytral0";
    else if (name == "Dog")
        currentAnim = "Dog_Stand1";
    else if (name == "Linda")
        currentAnim = "Linda_Ochki0";
    else if (name == "LittlePeople")
        currentAnim = "Neytral1";
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    // A person who is moved at once cannot walk the object back, so it is recorded as lying at the
    // tool store. A held name that is not in usableObjects is just forgotten.
    if (!heldObject.empty()) {
        auto found = usableObjects.find(heldObject);
        if (found != usableObjects.end()) {
            found->second.place = kToolStore;
            found->second.placed = true;
        }
        heldObject.clear();
    }
}

void PeopleParent::PlaceAtStartAndWait()
{
    SetPosition(kStartPlace);
    Wait(1000.0f);
}

// Stores the place without moving anyone; ReturnToPlace and the rain branch of RunGoInHouse walk
// there later.
void PeopleParent::SetPosInRain(const IPoint& place, int dir)
{
    homePlace = place;
    homeDirection = dir;
}

void PeopleParent::SetDialogMode(bool on) { dialogState = on ? 7 : 0; }
void PeopleParent::SetISpyMode(bool on) { dialogState = on ? 8 : 0; }

// `quiet` affects talkActive alone, while dialogState follows `active`. Switching off overwrites
// whatever state was set with 5, and switching on turns 5 into 0, so an earlier state such as 7 is
// not brought back.
void PeopleParent::SetTalkActive(bool active, bool quiet)
{
    talkActive = quiet ? 0 : (active ? 1 : 0);
    if (!active)
        dialogState = 5;
    else if (dialogState == 5)
        dialogState = 0;
}

void PeopleParent::SetDialogSide(bool first) { dialogSide = first ? 1 : 2; }
bool PeopleParent::IsTextBubbleIdle() const { return textBubbleState == 1 || textBubbleState == 3; }

void PeopleParent::HidePhraseBubble()
{
    // States 1 and 3 are left alone so that a repeated call does not set cloudTime back to zero.
    if (cloudState != 1 && cloudState != 3) {
        cloudState = 3;
        cloudTime = 0.0f;
    }
}

bool PeopleParent::InMainMenu() { return dialogState == 3; }

// ---- animations -----------------------------------------------------------------------------

Render::StreamingAnimation* PeopleParent::FindAnimation(const std::string& animName) const
{
    // The plain animations are searched first, so they win over a walk animation of the same name.
    // The map entry keeps ownership of the returned pointer, and callers must expect null.
    auto found = animations.find(animName);
    if (found != animations.end())
        return found->second.get();
    found = walkAnimations.find(animName);
    return found != walkAnimations.end() ? found->second.get() : nullptr;
}

// Persons named here use fixed offsets whatever the animation is. Others look it up in
// animOffsets, where the first point is for the plain picture and the second for the mirrored one;
// a missing entry is reported once and gives (0, 0).
IPoint PeopleParent::GetAnimOffset(const std::string& animation, bool mirror)
{
    if (personName == "Vurir" || personName == "Cow")
        return mirror ? IPoint(-120, -95) : IPoint(-110, -95);
    if (personName == "Tom")
        return mirror ? IPoint(-115, -90) : IPoint(-105, -90);
    if (personName == "Chicken")
        return IPoint(-35, -10);
    if (personName == "Induk")
        return IPoint(-37, -17);
    if (personName == "Dog")
        return mirror ? IPoint(-123, -127) : IPoint(-127, -127);
    if (personName == "Linda")
        return IPoint(-60, -15);
    auto found = animOffsets.find(animation);
    if (found == animOffsets.end()) {
        ReportOnce("offset:" + animation, "No offset anim: " + animation + " for person: " + personName);
        return IPoint(0, 0);
    }
    return mirror ? found->second.second : found->second.first;
}

// Draws the current animation at its offset, so it belongs in the drawing pass, inside the matrix
// set up by Draw. An unknown animation is silently skipped here; AdvanceCurrentAnim is the one
// that reports it.
void PeopleParent::UpdateAnimOffset()
{
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation)
        return;
    lastOffsetAnim = currentAnim;
    animation->SetMirrored(mirrored);
    animation->DrawAt(GetAnimOffset(currentAnim, mirrored));
}

void PeopleParent::DrawSpecialAnimation()
{
    // Position and depth bound are overwritten for good here. The bound returns from savedYBound
    // with the next walk or counted animation, but the position does not come back by itself.
    x = 500.0f;
    y = 350.0f;
    yBound = -4000.0f;
    currentAnim = specialAnimName;
    UpdateAnimOffset();
}

// Returns true while the current pass is still playing. A missing animation gives false, which
// callers treat as a finished pass, so an action with a wrong name runs out instead of blocking
// the queue.
bool PeopleParent::AdvanceCurrentAnim(float dt)
{
    Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation) {
        ReportOnce("anim:" + currentAnim, "No such animation: " + currentAnim + " for person: " + personName);
        return false;
    }
    animation->Update(dt);
    return animation->IsPlaying() && !animation->HasCycled();
}

// Directions 5 to 7 reuse the pictures of 3 to 1 turned over: 6 gives 2 with `mirrored` set.
// Callers rely on that side effect as much as on the returned number.
int PeopleParent::MirrorDirection(int d)
{
    if (d < 5) {
        mirrored = false;
        return d;
    }
    mirrored = true;
    return 8 - d;
}

// Searches from d down to 0 and then from d + 1 up to 7. With d at 3 and pictures for 1 and 5, it
// returns the one for 1. If none exists the current animation is kept, so the person does not
// vanish.
std::string PeopleParent::GetAnimName(const std::string& base, int d)
{
    for (int c = d; c >= 0; --c)
        if (FindAnimation(base + std::to_string(c)))
            return base + std::to_string(c);
    for (int c = d + 1; c <= 7; ++c)
        if (FindAnimation(base + std::to_string(c)))
            return base + std::to_string(c);
    ReportOnce("dir:" + base, "No such animation us: " + base + std::to_string(8));
    return currentAnim;
}

void PeopleParent::ChooseDirectionAnim(const std::string& base)
{
    const int d = std::max(0, std::min(7, direction));
    bool m = mirrored;
    // With an object other than the box in hand, the old mirroring is not carried over.
    if (!heldObject.empty() && heldObject != "Box")
        m = false;
    std::string chosen;
    bool chosenMirror = m;
    if (d <= 4) {
        chosen = GetAnimName(base, d);
    } else if (m) {
        // Someone already mirrored stays mirrored: direction 6 starts the search at picture 2.
        chosen = GetAnimName(base, 8 - d);
        chosenMirror = true;
    } else {
        // An unmirrored person prefers pictures really drawn for 5 to 7. Direction 6 tries 6, 5
        // and 7, and falls back to picture 2 mirrored when none of them exists.
        chosenMirror = false;
        for (int c = d; c >= 5 && chosen.empty(); --c)
            if (FindAnimation(base + std::to_string(c)))
                chosen = base + std::to_string(c);
        for (int c = d + 1; c <= 7 && chosen.empty(); ++c)
            if (FindAnimation(base + std::to_string(c)))
                chosen = base + std::to_string(c);
        if (chosen.empty()) {
            chosen = GetAnimName(base, 8 - d);
            chosenMirror = true;
        }
    }
    currentAnim = chosen;
    mirrored = chosenMirror;
}

// ---- walking ----------------------------------------------------------------------------------

namespace {

// A step's position is its y plus its h, the same sum RandomGridPoint uses for its cells.
FPoint StepPoint(const PathStep& s)
{
    return FPoint(static_cast<float>(s.x), static_cast<float>(s.y + s.h));
}

FPoint Lerp(const FPoint& a, const FPoint& b, float t) { return FPoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)); }

} // namespace

// Moves the person along the leg from path[0] to path[1], with walkProgress running from 0 to 1 on
// that leg. Returns the direction of the leg, or -1 when there is no leg left. A dt of 0 just sets
// up the walking state, which StartFirstAction makes use of.
int PeopleParent::UpdateWalk(float dt)
{
    if (walking) {
        // Speed moves towards its target by 1 per second, so going from 1 to 2 takes one second.
        // Without a walk both values fall back to 1.
        if (walkSpeed < targetWalkSpeed)
            walkSpeed = std::min(targetWalkSpeed, walkSpeed + dt);
        else if (walkSpeed > targetWalkSpeed)
            walkSpeed = std::max(targetWalkSpeed, walkSpeed - dt);
    } else {
        walkSpeed = targetWalkSpeed = 1.0f;
    }
    const float a = dt * walkSpeed;
    nextDirection = -1;
    // A leg needs two steps. With fewer the walk is over, and the position stays as it is.
    if (path.size() < 2) {
        curDirection = nextDirection = -1;
        walking = false;
        return -1;
    }
    walking = true;
    curDirection = path[0].direction;
    nextDirection = path[1].direction;
    float factor = 1.0f;
    if (moveKind == 3 || moveKind == 4)
        factor = 3.0f;
    else if (moveKind == 5)
        factor = 0.3f;
    // The rate is the share of the leg covered per second at speed 1. A rate of 2 with a dt of
    // 0.02 adds 0.04, which move kinds 3 and 4 triple to 0.12.
    walkProgress += a * path[0].rate * factor;
    if (walkProgress >= 1.0f) {
        // The fraction is carried into the next leg, so 1.05 goes on at 0.05. One step is removed
        // per call, and whole legs beyond it are dropped: 2.3 also goes on at 0.3.
        walkProgress -= std::floor(walkProgress);
        previousStep = path[0];
        path.erase(path.begin());
        prevDirection = curDirection;
        // The last step was reached, so the person is put exactly on it. path[0] exists because
        // there were at least two steps before the erase.
        if (path.size() < 2) {
            curDirection = nextDirection = -1;
            const FPoint end = StepPoint(path[0]);
            x = end.x;
            y = end.y;
            walking = false;
            return -1;
        }
        curDirection = path[0].direction;
        nextDirection = path[1].direction;
    }
    const PathStep& s0 = path[0];
    const PathStep& s1 = path[1];
    const FPoint p0 = StepPoint(s0), p1 = StepPoint(s1);
    FPoint pos = Lerp(p0, p1, walkProgress);
    // Corners are rounded within 7 percent of the leg, scaled by its rate. Before the corner r
    // runs from 0 to 0.5 and after it from 0.5 to 1, mixing a point on the old leg with one on the
    // new. Both formulas give the same point at the corner itself, so the path has no jump; change
    // them together.
    const float k = 0.07f * s0.rate;
    // Three steps are needed because the curve leans towards the leg after this one; the final leg
    // therefore ends straight.
    if (walkProgress >= 1.0f - k && nextDirection >= 0 && path.size() >= 3) {
        const FPoint p2 = StepPoint(path[2]);
        const float r = (walkProgress - (1.0f - k)) / k * 0.5f;
        const FPoint pa = Lerp(p0, p1, 1.0f - k + r * k);
        const FPoint pb = Lerp(p1, p2, r * 0.07f * s1.rate);
        pos = Lerp(pa, pb, r);
    } else if (walkProgress < k && prevDirection >= 0) {
        const float r = walkProgress / k * 0.5f + 0.5f;
        const float kp = 0.07f * previousStep.rate;
        const FPoint pa = Lerp(StepPoint(previousStep), p0, 1.0f - kp + r * kp);
        const FPoint pb = Lerp(p0, p1, r * k);
        pos = Lerp(pa, pb, r);
    }
    x = pos.x;
    y = pos.y;
    // The animation is fed the distance covered, speed times rate times length, so the steps match
    // the ground. The factor of the move kind is not part of it.
    SetMoveAnim(curDirection, a * s0.rate * s0.length);
    if (curDirection >= 0)
        direction = curDirection;
    return curDirection;
}

// Fades between two walking directions around a corner. f goes from 0 to 0.5 at the end of a leg
// and from 0.5 to 1 at the start of the next, so the fade carries on across the step change in
// UpdateWalk. In between it stays 0, which means one direction with full weight.
WalkBlend PeopleParent::ComputeWalkBlend() const
{
    const float p = std::max(0.0f, std::min(1.0f, walkProgress));
    const float b = 0.055f * (path.empty() ? 1.0f : path[0].rate);
    WalkBlend blend;
    float f = 0.0f;
    if (p < b) {
        blend.from = prevDirection >= 0 ? prevDirection : curDirection;
        blend.to = curDirection;
        f = p / (2.0f * b) + 0.5f;
    } else if (p >= 1.0f - b) {
        blend.from = curDirection;
        blend.to = nextDirection >= 0 ? nextDirection : curDirection;
        f = (p - (1.0f - b)) / (2.0f * b);
    } else {
        blend.from = blend.to = curDirection;
    }
    f = std::max(0.0f, std::min(1.0f, f));
    const float g = f * 0.5f * kPi;
    // The old direction fades later than the new one appears, so the body does not turn thin
    // halfway. At f 0.5 the old weight is about 0.90 and the new one about 0.71; at f 1 they are 0
    // and 1.
    blend.fromWeight = std::max(0.0f, std::min(1.0f, std::cos((1.0f - std::cos(g)) * 0.5f * kPi)));
    blend.toWeight = std::max(0.0f, std::min(1.0f, std::sin(g)));
    return blend;
}

void PeopleParent::StartWalkAnim(const std::string& base, int walkDirection)
{
    // MirrorDirection also sets `mirrored`, so it must run before the offset is fetched and the
    // flag is handed to the animation.
    const int d = MirrorDirection(walkDirection);
    moveAnim = base + std::to_string(d);
    moveAnimOffset = GetAnimOffset(moveAnim, mirrored);
    if (Render::StreamingAnimation* animation = FindAnimation(moveAnim))
        animation->SetMirrored(mirrored);
}

void PeopleParent::StepWalkAnim(const std::string& animName, int, float time)
{
    // The pictures of directions 0 to 4 are advanced by the same time, so they keep in step and a
    // turn can blend two of them at the same phase.
    for (int k = 0; k < 5; ++k)
        if (Render::StreamingAnimation* animation = FindAnimation(animName + std::to_string(k)))
            animation->Update(time);
}

IPoint PeopleParent::GetRandomPoint(int minDistance, int maxDistance, int cx, int cy)
{
    return RandomGridPoint(10, 80, 10, 80, minDistance, maxDistance, cx, cy);
}

IPoint PeopleParent::GetRandomPointInPen(int minDistance, int maxDistance, int cx, int cy)
{
    // Covers rows 20 to 49 and cells 55 to 69, a smaller part of the grid than the 10 to 89 of
    // GetRandomPoint.
    return RandomGridPoint(20, 30, 55, 15, minDistance, maxDistance, cx, cy);
}

IPoint PeopleParent::RandomGridPoint(int firstRow, int rows, int firstCell, int cells, int minDistance,
                                     int maxDistance, int cx, int cy)
{
    const IPoint own(GardenTrunc(x), GardenTrunc(y));
    // A centre coordinate of -1 stands for the person's own, separately for x and y.
    if (cx == -1)
        cx = own.x;
    if (cy == -1)
        cy = own.y;
    // The draws below only end on an open cell: without one, stay.
    bool anyOpen = false;
    for (int row = firstRow; row < firstRow + rows && !anyOpen; ++row)
        for (int column = firstCell; column < firstCell + cells && !anyOpen; ++column) {
            const PathCell* cell = GetCell(row, column);
            anyOpen = cell && cell->open && IsCellOpenForPerson(cell->numPerson);
        }
    if (!anyOpen) {
        ReportOnce("randompoint" + std::to_string(firstRow),
                   "No open cell for a random point of " + personName);
        return own;
    }
    // Squared distances are compared to avoid a root, in double so that large limits do not
    // overflow an int.
    const double low = static_cast<double>(minDistance) * minDistance;
    const double high = static_cast<double>(maxDistance) * maxDistance;
    IPoint candidate = own;
    // Closed cells do not count as a try, which is why the loop needs the check for an open cell
    // above. After 200 open cells outside the distance range, the last one is returned, so callers
    // may get a point that is too near or too far.
    for (int counted = 0; counted < 200;) {
        // Scales a draw of 0 to 32767 to the range: with 80 rows from 10 on, the highest draw
        // gives 10 + 79 = 89.
        const int row = firstRow + RandomDraw() * rows / 32768;
        const int column = firstCell + RandomDraw() * cells / 32768;
        const PathCell* cell = GetCell(row, column);
        if (!cell || !cell->open || !IsCellOpenForPerson(cell->numPerson))
            continue;
        candidate = IPoint(cell->x, cell->y + cell->h);
        const double dx = static_cast<double>(candidate.x) - cx, dy = static_cast<double>(candidate.y) - cy;
        const double d2 = dx * dx + dy * dy;
        if (d2 >= low && d2 <= high)
            return candidate;
        ++counted;
    }
    return candidate;
}

// ---- appending actions ---------------------------------------------------------------------

void PeopleParent::AppendAction(const ActionRecord& action)
{
    actions.push_back(action);
    // Counts down with appended actions. InsertAfterCurrent and RestoreSavedQueue write to the
    // queue directly and leave it unchanged.
    --pushCounter;
}

// Adds a one second wait to an empty queue, so a message has an action to travel with. Use the
// reference at once, before the queue changes again.
ActionRecord& PeopleParent::LastAction()
{
    if (actions.empty())
        Wait(1.0f);
    return actions.back();
}

void PeopleParent::AddWaitAction(float time, int dir, bool mirror, int talkBound, float animSpeed)
{
    ActionRecord action;
    action.type = talkBound ? 1 : 0;
    action.time = time;
    action.direction = dir;
    action.mirrored = mirror;
    action.animSpeed = animSpeed;
    // A time of exactly -1 marks a wait without a set end. It still counts down, and
    // ExecuteCurrentAction ends it at -100, about 99 seconds later, if nothing else does so first.
    action.endless = time == -1.0f;
    AppendAction(action);
}

void PeopleParent::Wait(float time) { AddWaitAction(time, -1, false, 0, 1.0f); }
void PeopleParent::WaitText() { AddWaitAction(1.0f, -1, false, 1, 1.0f); }
void PeopleParent::WaitOtherPerson() { AddWaitAction(-1.0f, -1, false, 0, 1.0f); }

void PeopleParent::AddAnimByCountAction(const std::string& animation, float animSpeed, int count, bool mirror)
{
    ActionRecord action;
    action.type = 6;
    action.name = animation;
    action.animSpeed = animSpeed;
    action.count = count;
    action.mirrored = mirror;
    AppendAction(action);
}

void PeopleParent::AddReversedAnimAction(const std::string& animation, float animSpeed, int count, bool mirror)
{
    AddAnimByCountAction(animation, animSpeed, count, mirror);
    actions.back().reversed = true;
}

// A negative `dir` leaves the facing on arrival as the walk made it.
void PeopleParent::WalkTo(const IPoint& point, int dir, float speed)
{
    ActionRecord action;
    action.type = 2;
    action.target = point;
    action.direction = dir;
    action.walkSpeed = speed;
    AppendAction(action);
}

void PeopleParent::WalkToNamedPoint(const std::string& pointName, int dir, float speed)
{
    RanchPosition position;
    if (gardenInstance) {
        position = gardenInstance->GetRanchPosition(pointName);
    } else {
        ReportAssertion("Assertion failed", "No ranch position with name = " + pointName, "Garden", __LINE__);
        position.point = IPoint(0, 0);
        position.arrow = 0;
    }
    // The arrow stored with the ranch position gives the final facing unless the caller names one.
    WalkTo(position.point, dir == -1 ? position.arrow : dir, speed);
}

// A TalkText may name a whole pack of phrases, which is then split into one message per line.
// Active phrases are tested first and stay a single message under another name. Delays are counted
// one after another, so three lines with a delay of 0.5 come at about 0.5, 1.0 and 1.5 seconds.
void PeopleParent::AddMessageToLastAction(const Message& message, float delay)
{
    if (message.publisher == "TalkText") {
        auto pack = phrasePacks.find(message.data);
        if (activePhrases.count(message.data)) {
            Message active = message;
            active.publisher = "ActiveTalkText";
            LastAction().timedMessages.push_back(TimedMessage{active, delay});
            return;
        }
        if (pack != phrasePacks.end()) {
            const std::vector<std::string> lines = pack->second;
            ActionRecord& last = LastAction();
            for (const std::string& line : lines)
                last.timedMessages.push_back(TimedMessage{Message("TalkText", line), delay});
            return;
        }
    }
    LastAction().timedMessages.push_back(TimedMessage{message, delay});
}

void PeopleParent::AddStartMessageToLastAction(const Message& message)
{
    if (message.publisher == "TalkText") {
        auto pack = phrasePacks.find(message.data);
        if (pack != phrasePacks.end()) {
            const std::vector<std::string> lines = pack->second;
            ActionRecord& last = LastAction();
            // Lines of a pack become timed messages with no delay, not start messages, so
            // ExecuteCurrentAction sends them one per frame in their order.
            for (const std::string& line : lines)
                last.timedMessages.push_back(TimedMessage{Message("TalkText", line), 0.0f});
            return;
        }
    }
    LastAction().startMessages.push_back(TimedMessage{message, 0.0f});
}

void PeopleParent::AddEndMessageToLastAction(const Message& message)
{
    if (message.publisher == "TalkText") {
        auto pack = phrasePacks.find(message.data);
        if (pack != phrasePacks.end()) {
            const std::vector<std::string> lines = pack->second;
            ActionRecord& last = LastAction();
            for (const std::string& line : lines)
                last.endMessages.push_back(TimedMessage{Message("TalkText", line), 0.0f});
            return;
        }
    }
    LastAction().endMessages.push_back(TimedMessage{message, 0.0f});
}

void PeopleParent::AddTakeAction(const std::string& objectName)
{
    if (!usableObjects.count(objectName))
        ReportAssertion("Assertion failed", name + " hasn't such object to take: " + objectName, "PeopleParent",
                        __LINE__);
    // The walk to the object is requested when the last queued action ends, or at once if there is
    // none.
    if (!actions.empty())
        actions.back().endMessages.push_back(TimedMessage{Message("AddWalkToObjectAction", objectName), 0.0f});
    else
        AcceptMessage(Message("AddWalkToObjectAction", objectName));
    if (objectName == "Leyka" || objectName == "Vedro" || objectName == "Box")
        AddAnimByCountAction("Take" + objectName, 1.0f, 1, false);
    else if (objectName == "Shovel")
        AddReversedAnimAction("Take" + objectName, 1.0f, 1, false);
    else
        return;
    // Hung on the take animation just added, so the object changes hands as that animation starts.
    // Objects without such an animation have already returned above.
    actions.back().startMessages.push_back(TimedMessage{Message("TakeObject", objectName), 0.0f});
}

void PeopleParent::AddDropActionInPoint(const std::string& objectName, const std::string&, float speed)
{
    auto found = usableObjects.find(objectName);
    if (found == usableObjects.end())
        ReportAssertion("Assertion failed", name + " has't Such Object: " + objectName, "PeopleParent", __LINE__);
    WalkTo(kToolStore, 1, speed);
    found = usableObjects.find(objectName);
    if (found != usableObjects.end()) {
        // The object is recorded at the store as soon as the drop is queued, before the walk there
        // has begun.
        found->second.place = kToolStore;
        found->second.placed = true;
    }
    Message drop("DropObject", objectName);
    drop.getVariables().setPoint("pos", IPoint(-500, 0));
    drop.getVariables().setPoint("posObj", IPoint(-500, -95));
    drop.getVariables().setInt("arrow", 1);
    // back() must still be the walk here, so the optional pause is added afterwards. That pause
    // comes in about half of the cases and lasts 0.5 to 1 second.
    actions.back().endMessages.push_back(TimedMessage{drop, 0.0f});
    const float r = RandomFloat(0.0f, 1.0f);
    if (r >= 0.5f)
        Wait(r);
}

void PeopleParent::AddDropAction(const std::string& objectName) { AddDropActionInPoint(objectName, "RandomPoint", 1.0f); }

void PeopleParent::RunGoInHouse(const std::string& text, float time)
{
    // Taken before anything is queued, because the last walk has to lead back to where the person
    // stands now.
    const IPoint back(GardenTrunc(x), GardenTrunc(y));
    if (!text.empty()) {
        Wait(RandomFloat(1.0f, 3.0f));
        AddStartMessageToLastAction(Message("TalkText", text));
    }
    if (gardenInstance && gardenInstance->IsRaining()) {
        WalkTo(homePlace, homeDirection, 2.0f);
    } else {
        WalkTo(kStartPlace, -1, 1.0f);
    }
    AddStartMessageToLastAction(Message("SetBehaviour", "GoInHouse"));
    // A negative time asks for a random stay of 15 to 25 seconds. The light goes on 0.5 to 1
    // second into this wait and off when the short wait after it starts.
    Wait(time < 0.0f ? RandomFloat(15.0f, 25.0f) : time);
    AddMessageToLastAction(Message("LightOnWindow"), RandomFloat(0.5f, 1.0f));
    Wait(RandomFloat(0.5f, 2.0f));
    AddStartMessageToLastAction(Message("LightOffWindow"));
    WalkTo(back, -1, 1.0f);
}

// ---- queue control -------------------------------------------------------------------------

void PeopleParent::InsertAfterCurrent(const ActionRecord& action)
{
    // begin() + 1 is not valid on an empty queue, so that case inserts at the end.
    actions.insert(actions.empty() ? actions.end() : actions.begin() + 1, action);
    queueChanged = true;
}

void PeopleParent::SaveQueueAndInterrupt()
{
    savedActions = actions;
    if (!savedActions.empty()) {
        // An unfinished walk is kept and marked as not started, so it finds its path again from
        // the new position. Another kind of running action counts as done and is dropped from the
        // copy.
        if (walking)
            savedActions.front().started = false;
        else
            savedActions.erase(savedActions.begin());
    }
    FastFinishCurrentBehaviuor(true);
}

void PeopleParent::RestoreSavedQueue()
{
    const std::vector<ActionRecord> saved = std::move(savedActions);
    savedActions.clear();
    // The saved actions are appended, not put back in place, so whatever was queued since the
    // interruption runs first.
    actions.insert(actions.end(), saved.begin(), saved.end());
}

// Lets the running action end at its next chance instead of playing it again: a wait stops after
// the current animation pass, and a counted animation after this repeat. A walk is not affected.
void PeopleParent::RestartFirstAction()
{
    if (actions.empty())
        return;
    actions.front().count = 1;
    actions.front().time = 0.0f;
    actions.front().endless = false;
}

// Tells whether the next action may start while speech is queued. A single phrase with less than a
// second left does not hold it up. Otherwise the next action must not bring speech of its own, and
// the current one must have none left to send, or the phrases would pile up.
bool PeopleParent::TalkAllowsNextAction() const
{
    if (talkQueue.empty())
        return true;
    if (actions.size() < 2)
        return false;
    if (talkQueue.size() == 1 && talkQueue.front().time < 1.0f)
        return true;
    const ActionRecord& second = actions[1];
    if (HasName(actions[0].timedMessages, {"TalkText", "TalkPhrase", "ActiveTalkText"}) ||
        HasName(second.startMessages, {"TalkText", "TalkPhrase", "ActiveTalkText"}) ||
        HasName(second.timedMessages, {"TalkText", "TalkPhrase", "ActiveTalkText"}) ||
        HasName(second.endMessages, {"TalkText", "TalkPhrase", "ActiveTalkText", "FinishDialogAction"}))
        return false;
    return true;
}

// Prolongs the current action while speech goes on, by placing something behind it just before it
// finishes. What is placed depends on the action and its animation. Speech of under a second with
// nothing queued after it is not worth a wait.
void PeopleParent::UpdateActionQueue()
{
    if (talkQueue.empty() || actions.empty())
        return;
    if (!(talkQueue.front().time >= 1.0f || talkQueue.size() >= 2))
        return;
    ActionRecord talkWait;
    talkWait.type = 1;
    talkWait.time = talkQueue.front().time;
    talkWait.animSpeed = 1.0f;
    talkWait.direction = -1;
    const ActionRecord first = actions.front();
    if (first.type == 2) {
        // The end messages move to the wait, so they are sent when the talking is over; clearing
        // them on the walk keeps them from being sent twice.
        talkWait.endMessages = first.endMessages;
        actions.front().endMessages.clear();
        InsertAfterCurrent(talkWait);
        return;
    }
    const std::string animName = currentAnim;
    if (animName.empty() && first.type != 0 && first.type != 1 && first.type != 6)
        return;
    if (Contains(continueAnims, animName)) {
        // Animations of this list are repeated rather than replaced by standing: the copy starts
        // anew and plays one pass.
        ActionRecord again = first;
        again.started = false;
        again.count = 1;
        InsertAfterCurrent(again);
    } else if (Contains(idleAnims, animName)) {
        talkWait.endMessages = first.endMessages;
        actions.front().endMessages.clear();
        InsertAfterCurrent(talkWait);
    } else if (Contains(tutorialAnims, animName)) {
        int number = 0;
        // Skips the eight letters of "Tutorial", so "Tutorial3" gives 3.
        if (animName.size() > 8)
            number = std::atoi(animName.c_str() + 8);
        // Another number of 1..4: three choices when `number` is one of them.
        int other = 1 + RandomIntBelow(number >= 1 && number <= 4 ? 3 : 4);
        // Stepping over the current number keeps the choice even: with 2 playing, draws of 1, 2
        // and 3 become 1, 3 and 4.
        if (number >= 1 && number <= 4 && other >= number)
            ++other;
        // The order matters: the rest is saved first and restored last, so the new tutorial
        // animation stands ahead of it.
        SaveQueueAndInterrupt();
        AddAnimByCountAction("Tutorial" + std::to_string(other), 0.7f, 1, false);
        RestoreSavedQueue();
    }
}

// Pass a list that does not live in the queue, since a handler may change the queue during the
// loop.
void PeopleParent::SendMessages(const std::vector<TimedMessage>& list)
{
    for (const TimedMessage& m : list)
        AcceptMessage(m.message);
}

void PeopleParent::CheckAnimSpeed(float speed)
{
    // Written as a negated range so that a value that is not a number is reported too. The speed
    // is stored in either case.
    if (!(speed >= 0.0f && speed <= 10.0f))
        ReportAssertion("Assertion failed", "Bad _stayAnimTimeScale", "PeopleParent", __LINE__);
    stayAnimSpeed = speed;
}

void PeopleParent::TakeDirectionFromAnim()
{
    const int digit = DirectionDigit(currentAnim);
    if (digit < 0) {
        ReportOnce("digit:" + currentAnim, "Try to start stay anim without number in the end of name...");
        return;
    }
    // Reverses MirrorDirection: a mirrored picture 2 faces 6. The remainder keeps a mirrored 0 at
    // 0 instead of 8.
    direction = mirrored ? (8 - digit) % 8 : digit;
}

// Sends the start messages of the front action and sets up its animation or walk. It can call
// itself through FinishCurrentAction, and startDepth counts that nesting, so each way out has to
// lower it again.
void PeopleParent::StartFirstAction()
{
    if (actions.empty())
        return;
    ++startDepth;
    startingAction = true;
    walking = false;
    queueChanged = false;
    path.clear();
    // A start message may append, insert, replace or clear the queue: the
    // list is copied before sending, and the queue read again afterwards.
    SendMessages(std::vector<TimedMessage>(actions.front().startMessages));
    // The front action may now be another one, so its start messages are sent as well. This is
    // done for one round; a further change is just logged.
    if (queueChanged) {
        if (actions.empty())
            ChooseBehaviour();
        queueChanged = false;
        if (!actions.empty()) {
            actions.front().started = true;
            SendMessages(std::vector<TimedMessage>(actions.front().startMessages));
            if (queueChanged)
                appLog.Write("Assertion failed", "green");
        }
    }
    if (actions.empty()) {
        startingAction = false;
        --startDepth;
        return;
    }
    ActionRecord& action = actions.front();
    action.started = true;
    bool finishNow = false;
    switch (action.type) {
    case 1:
        if (talkQueue.empty() || talkQueue.front().time < 0.5f) {
            // There is no speech worth waiting for. The time of -100 also makes the wait overdue,
            // so ExecuteCurrentAction ends it on a later frame when the nesting is too deep to
            // finish it here.
            action.time = -100.0f;
            action.endless = false;
            finishNow = true;
            break;
        }
        action.time = talkQueue.front().time;
        action.endless = false;
        // it stands like a wait from here
        [[fallthrough]];
    case 0: {
        // A direction of 0 or less leaves the present facing and mirroring untouched.
        if (action.direction != -1 && action.direction > 0) {
            mirrored = action.mirrored;
            direction = action.direction;
        }
        const float time = action.time;
        const float speed = action.animSpeed;
        StartStandAnim(time);
        CheckAnimSpeed(speed);
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        // Copied because the calls below may touch the queue, while the target and speed are still
        // needed after them.
        const ActionRecord walk = action;
        ChooseDirectionAnim(standAnimBase);
        yBound = savedYBound;
        for (auto& entry : walkAnimations)
            if (entry.second)
                entry.second->SetFrame(entry.second->GetFirstFrame());
        const float dx = static_cast<float>(walk.target.x) - x, dy = static_cast<float>(walk.target.y) - y;
        // Closer than 2 units no path is searched. The person just turns, and because `walking`
        // stays false the action is finished the next time it is executed.
        if (std::sqrt(dx * dx + dy * dy) < 2.0f) {
            if (walk.direction >= 0) {
                direction = walk.direction;
                mirrored = walk.direction >= 5;
                StartStandAnim(0.0f);
            }
        } else {
            FindPath(IPoint(GardenTrunc(x), GardenTrunc(y)), walk.target);
            walkProgress = 0.0f;
            curDirection = nextDirection = -1;
            // Action types 4 and 5 map to move kinds 5 and 4, so type 4 is the slow one with
            // factor 0.3, and types 3 and 5 go at triple pace.
            static const int kinds[] = {2, 3, 5, 4};
            moveKind = kinds[walk.type - 2];
            // `walking` is still false at this point, so UpdateWalk resets the target speed to 1.
            // The wanted speed must be set after this call, or it would be lost.
            UpdateWalk(0.0f);
            targetWalkSpeed = walk.walkSpeed;
        }
        break;
    }
    case 6: {
        yBound = savedYBound;
        CheckAnimSpeed(action.animSpeed);
        reversed = action.reversed;
        // A name ending in 0 to 7 is taken as it stands, like "Tutorial2"; one without, like
        // "TakeLeyka", gets the picture that suits the current direction.
        if (DirectionDigit(action.name) >= 0) {
            currentAnim = action.name;
            mirrored = action.mirrored;
        } else {
            ChooseDirectionAnim(action.name);
        }
        if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
            animation->SetMirrored(mirrored);
            animation->SetPlayback(reversed ? Render::StreamingAnimation::PlayBackwards : 0);
            animation->Play(true);
        } else {
            ReportOnce("anim:" + currentAnim, "No such animation: " + currentAnim + " for person: " + personName);
        }
        // A speed of 0 would divide by zero, so it gives a time of 0. The end of this action is
        // decided by its count, not by this time.
        action.time = action.animSpeed > 0.0f ? static_cast<float>(action.count) / action.animSpeed : 0.0f;
        moveKind = 1;
        break;
    }
    default:
        break;
    }
    if (!actions.empty()) {
        const int type = actions.front().type;
        if (type == 0 || type == 1 || type == 6)
            TakeDirectionFromAnim();
    }
    startingAction = false;
    // Deep chains of talk waits finish on the next frame (their time is -100).
    if (finishNow && startDepth <= kMaxStartDepth)
        FinishCurrentAction();
    --startDepth;
}

void PeopleParent::FinishCurrentAction()
{
    if (dialogState == 6 || actions.empty())
        return;
    textAfterAction = false;
    OnActionFinished(currentAnim);
    if (actions.empty())
        return;
    // The action is copied and removed before its messages go out, so handlers that add or insert
    // actions work on the queue that remains.
    const ActionRecord done = actions.front();
    actions.erase(actions.begin());
    // Timed messages whose delay had not run out are sent now, ahead of the end messages, so a
    // phrase is not lost when an action ends early.
    SendMessages(done.timedMessages);
    SendMessages(done.endMessages);
    if (actions.empty())
        ChooseBehaviour();
    if (!actions.empty())
        StartFirstAction();
}

// A watering pose has to be closed by its own message first. Its handler may empty the queue, and
// then there is nothing left to finish.
void PeopleParent::EndStandAction()
{
    if (currentAnim == "Watercan1" || currentAnim == "Watercan7") {
        AcceptMessage(Message("FinishWatercan"));
        if (actions.empty())
            return;
    }
    FinishCurrentAction();
}

void PeopleParent::ExecuteCurrentAction(float dt)
{
    ChooseBehaviour();
    if (actions.empty())
        return;
    if (!actions.front().started) {
        StartFirstAction();
        if (actions.empty())
            return;
    }
    if (!actions.front().timedMessages.empty()) {
        // Just the first message counts down, and at most one is sent per call. Three messages
        // without delay therefore take three frames.
        TimedMessage& first = actions.front().timedMessages.front();
        first.delay -= dt;
        if (first.delay <= 0.0f) {
            const Message message = first.message;
            actions.front().timedMessages.erase(actions.front().timedMessages.begin());
            startingAction = true;
            AcceptMessage(message);
            startingAction = false;
            // The handler may have put another action in front. It has not been started yet, so it
            // must not be advanced in this frame.
            if (actions.empty() || !actions.front().started)
                return;
        }
    }
    switch (actions.front().type) {
    case 0:
    case 1: {
        const bool running = AdvanceCurrentAnim(dt * actions.front().animSpeed);
        // The time runs in real seconds, while the animation above is scaled by the action's
        // speed.
        actions.front().time -= dt;
        const bool overdue = actions.front().time <= -100.0f;
        if (running) {
            if (overdue)
                EndStandAction();
            return;
        }
        // A pass of the animation has ended, so the stand is set up again with the time that is
        // left. This may change the queue, hence the check below.
        StartStandAnim(actions.front().time);
        if (actions.empty())
            return;
        // A wait ends between two passes, not in the middle of one. If passes last 2 seconds, a
        // wait of 5 ends after 6; an overdue one is cut off at once.
        if (actions.front().endless || actions.front().time > 0.0f) {
            if (overdue)
                EndStandAction();
            return;
        }
        // Must come before the action is finished, because the talk wait is inserted behind the
        // front action and so becomes the next to start.
        if (!TalkAllowsNextAction())
            UpdateActionQueue();
        reversed = false;
        EndStandAction();
        return;
    }
    case 2:
    case 3:
    case 4:
    case 5:
        walkTarget = actions.front().target;
        if (walking)
            return;
        if (actions.front().direction >= 0) {
            direction = actions.front().direction;
            mirrored = false;
        }
        if (!TalkAllowsNextAction())
            UpdateActionQueue();
        // Rounds to whole coordinates, 100.6 to 101, which ReturnToPlace needs to recognise that
        // the person is at home.
        x = static_cast<float>(GardenTrunc(x + 0.5f));
        y = static_cast<float>(GardenTrunc(y + 0.5f));
        FinishCurrentAction();
        return;
    case 6: {
        if (AdvanceCurrentAnim(dt * actions.front().animSpeed))
            return;
        // A count of 3 plays three passes, while 0 or less still plays one, because the count is
        // tested after the pass.
        if (--actions.front().count > 0) {
            if (Render::StreamingAnimation* animation = FindAnimation(currentAnim))
                animation->Play(true);
            return;
        }
        // The depth bound is put back here if the next action may follow. Otherwise it stays, so
        // that speech can prolong the pose where it is.
        if (TalkAllowsNextAction())
            yBound = savedYBound;
        else
            UpdateActionQueue();
        FinishCurrentAction();
        return;
    }
    default:
        return;
    }
}

