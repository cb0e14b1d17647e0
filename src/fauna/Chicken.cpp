/*
 * Runs a hen as a queue of actions. Each frame Update steps the walk, the front action and the
 * quest flight; when the queue is empty, ChooseBehaviour draws something new to do. Clicks and
 * messages put their own actions into the same queue, mostly after clearing it through
 * FastFinishCurrentBehaviuor. A finished action goes through EndAction, which starts the next one
 * or asks Update for another step in the same frame. The counter of chosen behaviours decides when
 * a hen may visit the coop, and SendChickenToCoop compares it between hens.
 */
#include "fauna/Chicken.h"

#include "base/GameSounds.h"
#include "people/MessageValues.h"
#include "people/Tom.h"

#include "app/Application.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const IPoint kChickenCoop(226, 415);
// Restarts of one frame when actions end at once (missing animations).
const int kMaxRestarts = 32;
// The most rounds of one chase.
const int kMaxCatchRounds = 100;
const float kChickenPi = 3.14159265f;

float ChickenLerp(float a, float b, float t) { return a + t * (b - a); }

} // namespace

Chicken::Chicken(const std::string& objectName) : PeopleParent(objectName, 3) { SetUp(); }

Chicken::Chicken(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 3)
{
    SetUp();
    LoadSettings();
}

void Chicken::SetUp()
{
    personName = "Chicken";
    standAnimBase = "Chicken_Look";
    currentAnim = "Chicken_Look1";
    stayAnimSpeed = 1.0f;
}

// The hen is created with new, so the receiver of the pointer has to see to its deletion.
GardenObject* CreateChicken(const GardenXmlNode* element, const std::string& name) { return new Chicken(element, name); }

void Chicken::LoadSettings()
{
    AnimalSettingsParts parts;
    parts.runRates = true;
    LoadAnimalSettings(*this, "Chicken", parts, nullptr);
}

void Chicken::SaveToXml(TiXmlElement* element)
{
    // The base class writes first, so the type set below replaces any "type" it may have written.
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Chicken");
}

// ---- the frame ----------------------------------------------------------------------------------

void Chicken::Update(float dt)
{
    // The ranch may be shown while the loader thread still runs the scripts.
    if (Core::application && Core::application->loading)
        return;
    restartPending = false;
    Step(dt);
    // When an action ends with nothing queued behind it, the next behaviour starts in this frame
    // rather than the following one. The extra steps take zero time, so no timer advances twice,
    // and the limit stops an endless loop.
    for (int i = 0; i < kMaxRestarts && restartPending; ++i) {
        restartPending = false;
        Step(0.0f);
    }
    restartPending = false;
}

void Chicken::Step(float dt)
{
    // While a highlight runs, only the fade advances; the walk, the queue and the click timer
    // stand still. A hen with zero alpha is frozen in the same way.
    if (highlightMode != 0) {
        UpdateHighlight(dt);
        return;
    }
    if (alpha == 0.0f)
        return;
    clickTimer += dt;
    // The order matters: the walk moves before the action checks for arrival, and the quest flight
    // comes last because it depends on the animation the action has set.
    UpdateWalk(dt);
    ExecuteCurrentAction(dt);
    UpdateQuestFlight(dt);
}

void Chicken::SetHighlight(uint8_t mode, float pause) { StartAppearFade(mode, pause); }
void Chicken::UpdateHighlight(float dt) { UpdateAppearFade(dt); }

void Chicken::ExecuteCurrentAction(float dt)
{
    ChooseBehaviour();
    if (actions.empty())
        return;
    if (!actions.front().started) {
        StartFirstAction();
        // Starting an action can leave the queue empty, so it is checked again before the front is
        // used.
        if (actions.empty())
            return;
    }
    if (!RunFirstTimedMessage(dt))
        return;
    ActionRecord& action = actions.front();
    switch (action.type) {
    case 0:
    case 1: {
        const bool running = AdvanceCurrentAnim(dt * stayAnimSpeed);
        action.time -= dt;
        // At the usual speed of 1.0 the first test only matters for frames longer than a second.
        // Normally the current animation plays to its end before another stand is drawn, so the
        // time can run somewhat below zero before it is looked at.
        if (!(stayAnimSpeed < dt) && running)
            return;
        const float remaining = action.time;
        StartStandAnim(remaining);
        // A timed stand lasts until the behaviour is finished from outside.
        if (remaining < 0.0f && dialogState == 8)
            EndAction();
        return;
    }
    case 2:
    case 3:
        if (ArriveAtWalkTarget(action))
            EndAction();
        return;
    case 6:
        if (RepeatAnimDone(action, dt))
            EndAction();
        return;
    default:
        return;
    }
}

void Chicken::EndAction()
{
    // Called while the finished action is still at the front; the queue is checked afterwards
    // because it may be empty by then.
    OnActionFinished(currentAnim);
    if (actions.empty())
        return;
    // The record is copied and removed before its messages go out, since a message may clear or
    // extend the queue and would invalidate a reference into it.
    const ActionRecord done = actions.front();
    actions.erase(actions.begin());
    SendMessages(done.timedMessages);
    SendMessages(done.endMessages);
    if (!actions.empty())
        StartFirstAction();
    else
        restartPending = true;
}

void Chicken::ChooseBehaviour()
{
    while (actions.empty()) {
        // Out of 50 draws, 3 jump, 12 eat, 10 look, 5 clean, 5 play Chicken_Roet, 10 go to the
        // coop and 5 walk. Until the counter passes 7 the coop draws become walks too: a draw of
        // 40 with counter 3 walks about the pen.
        const int r = RandomIntBelow(50);
        if (r <= 2) {
            Once("Chicken_Jump");
        } else if (r <= 14) {
            Once("Chicken_StartEat");
            Once("Chicken_Eat", 3 + RandomIntBelow(3));
            // The opening animation played backwards closes the meal, so these three actions
            // belong together in this order.
            AddReversedAnimAction("Chicken_StartEat", 1.0f, 1, false);
        } else if (r <= 24) {
            Once("Chicken_Look", 1 + RandomIntBelow(2));
        } else if (r <= 29) {
            Once("Chicken_Clean");
        } else if (r <= 34) {
            Once("Chicken_Roet", 1 + RandomIntBelow(3));
        } else if (r <= 44 && counter > 7) {
            GoInCoop(RandomFloat(15.0f, 30.0f));
        } else {
            appLog.WriteBlack("Chicken: " + name + " walks about the pen");
            WalkAroundPen(1 + RandomIntBelow(2));
        }
        // GoInCoop sets the counter to 0, so it stands at 1 after a coop visit and seven more
        // behaviours are needed before the next one can be drawn.
        ++counter;
    }
}

// Queues one action that plays the animation count times, at normal speed and forward.
void Chicken::Once(const std::string& animation, int count) { AddAnimByCountAction(animation, 1.0f, count, false); }

void Chicken::FastFinishCurrentBehaviuor(bool also)
{
    // In dialog state 7 the queue is left as it is, so callers that add actions afterwards append
    // to the running ones.
    if (dialogState == 7)
        return;
    queueChanged = true;
    actions.clear();
    path.clear();
    // Tom is released with false, so the request does not go any further from him. The
    // waitingForTom flag stays set here; the messages that end the wait reset it.
    if (also && waitingForTom && tomInstance)
        tomInstance->FastFinishCurrentBehaviuor(false);
}

// ---- animations ---------------------------------------------------------------------------------

void Chicken::StartStandAnim(float remaining)
{
    stayAnimSpeed = 1.0f;
    const int d = MirrorDirection(direction);
    // In dialog state 7 the hen uses just the two quest animations, Sit7 for two draws in three,
    // and is not mirrored.
    if (dialogState == 7) {
        currentAnim = RandomIntBelow(3) != 0 ? "Chicken_Quest_Sit7" : "Chicken_Quest_Topchetsya7";
        mirrored = false;
    } else {
        std::string base = "Chicken_Look";
        // The variety needs a loaded current animation; without one the hen keeps to Chicken_Look.
        // Of ten draws, three give Eat when more than 5 seconds remain and Roet otherwise, one
        // Jump, one Roet, two Clean, and the last three stay with Look.
        if (animations.count(currentAnim)) {
            const int e = RandomIntBelow(10);
            if (e <= 2)
                base = remaining > 5.0f ? "Chicken_Eat" : "Chicken_Roet";
            else if (e == 3)
                base = "Chicken_Jump";
            else if (e == 4)
                base = "Chicken_Roet";
            else if (e <= 6)
                base = "Chicken_Clean";
        }
        currentAnim = GetAnimName(base, d);
    }
    reversed = false;
    // A missing animation leaves the name set but starts nothing.
    if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
        animation->SetMirrored(mirrored);
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
        animation->Play(true);
    }
    moveKind = 0;
}

void Chicken::StartMoveAnim(int moveDirection) { StartWalkAnim(MoveBase(), moveDirection); }

// Looks up the speed factor of a direction, from the run rates when moveKind is 3 and from the
// walk rates otherwise. SetMoveAnim divides by the result, so an absent, zero, negative or
// non-finite rate becomes 1.0 and is reported under a key of its own for each gait and index.
float Chicken::MoveFactor(int index)
{
    const bool running = moveKind == 3;
    const std::vector<float>& rates = running ? runAnimRates : walkAnimRates;
    if (index >= 0 && static_cast<std::size_t>(index) < rates.size()) {
        const float v = rates[static_cast<std::size_t>(index)];
        if (v > 0.0f && std::isfinite(v))
            return v;
    }
    ReportOnce(std::string(running ? "run" : "walk") + " rate:" + std::to_string(index),
               std::string("No usable ") + (running ? "run" : "walk") + " speed factor " + std::to_string(index) +
                   " for the hen; 1.0 is used");
    return 1.0f;
}

void Chicken::SetMoveAnim(int moveDirection, float advance)
{
    if (moveDirection < 0 || moveDirection > 7)
        return;
    // Directions 5, 6 and 7 fold onto 3, 2 and 1, so five rates serve all eight directions; 6 uses
    // index 2.
    const int index = moveDirection < 5 ? moveDirection : 8 - moveDirection;
    StartMoveAnim(moveDirection);
    // A larger factor slows the animation for the same distance: an advance of 10 with factor 2
    // steps it by 5.
    StepWalkAnim(MoveBase(), index, advance / MoveFactor(index));
}

void Chicken::DrawWalkFrame(int walkDirection) { DrawMoveFrame(MoveBase(), walkDirection); }

// ---- behaviours ---------------------------------------------------------------------------------

void Chicken::AddRunAction(int toX, int toY, int runDirection, float speed)
{
    // WalkTo queues the action and the lines below turn that last record into a run, so nothing
    // may be queued in between. The movement speed goes to WalkTo, while the animation speed is
    // set to 1.0.
    WalkTo(IPoint(toX, toY), runDirection, speed);
    actions.back().type = 3;
    actions.back().animSpeed = 1.0f;
}

void Chicken::GoInCoop(float time)
{
    // Resetting the counter here keeps both ChooseBehaviour and SendChickenToCoop from sending the
    // same hen again soon. The walk, the wait and the walk back are appended, so whatever is
    // already queued runs first.
    counter = 0;
    WalkTo(kChickenCoop, -1, 1.0f);
    AddWaitAction(time, -1, false, 0, 0.0f);
    WalkTo(GetRandomPointInPen(50, 200, -1, -1), -1, 1.0f);
}

void Chicken::StartCatchRun(int rounds, const std::string& way)
{
    // A negative count means no rounds, and the upper limit bounds the queue at 400 runs, four for
    // each round.
    rounds = std::max(0, std::min(rounds, kMaxCatchRounds));
    Once("Chicken_Jump");
    static const IPoint kClockwise[] = {IPoint(203, 319), IPoint(76, 404), IPoint(249, 488), IPoint(373, 425)};
    static const IPoint kCounter[] = {IPoint(373, 425), IPoint(249, 488), IPoint(76, 404), IPoint(203, 341)};
    static const IPoint kAnger[] = {IPoint(203, 341), IPoint(76, 404), IPoint(249, 488),
                                    IPoint(373, 425), IPoint(203, 319), IPoint(76, 404),
                                    IPoint(249, 488), IPoint(76, 404), IPoint(317, 398)};
    // This way ignores the number of rounds: it runs its nine points once and ends in the pen,
    // without the run to the coop.
    if (way == "chickenAnger") {
        for (const IPoint& p : kAnger)
            AddRunAction(p.x, p.y, -1, 3.8f);
        Once("Chicken_Roet");
        return;
    }
    // An unknown way gives no rounds, so the hen only jumps and runs to the coop. With a known way
    // and 2 rounds she makes 8 fast runs first.
    const IPoint* round = way == "poChasovoy" ? kClockwise : (way == "protivChasovoy" ? kCounter : nullptr);
    if (round)
        for (int i = 0; i < rounds; ++i)
            for (int k = 0; k < 4; ++k)
                AddRunAction(round[k].x, round[k].y, -1, 3.8f);
    AddRunAction(kChickenCoop.x, kChickenCoop.y, -1, 2.0f);
    AddWaitAction(10.0f, -1, false, 0, 1.0f);
}

void Chicken::StartEatAtPoint(int toX, int toY, int eatDirection)
{
    AddRunAction(toX, toY, eatDirection, 1.0f);
    // One to three meals, each of 5 to 9 eating loops, with a short pause after each: one draw in
    // five cleans, two look and two play Chicken_Roet.
    for (int n = 1 + RandomIntBelow(3); n > 0; --n) {
        Once("Chicken_StartEat");
        Once("Chicken_Eat", 5 + RandomIntBelow(5));
        AddReversedAnimAction("Chicken_StartEat", 1.0f, 1, false);
        const int c = RandomIntBelow(5);
        if (c == 0)
            Once("Chicken_Clean");
        else if (c <= 2)
            Once("Chicken_Look", 1 + RandomIntBelow(2));
        else
            Once("Chicken_Roet", 1 + RandomIntBelow(2));
    }
}

void Chicken::UpdateQuestFlight(float dt)
{
    // The flight advances only while its own animation is the current one, so it waits until the
    // queue has reached that action.
    if (!questFlight || currentAnim != "Chicken_Quest_Fly7")
        return;
    // QuestJump starts the progress at -0.5; at 1.25 per second the hen stays put for 0.4 seconds
    // and then flies for 0.8.
    questProgress += 1.25f * dt;
    if (questProgress < 0.0f)
        return;
    if (questProgress < 1.0f) {
        const float a = ease(questProgress, 0.2f, 0.2f);
        x = ChickenLerp(340.0f, 310.0f, a);
        // The sine adds nothing at either end and 10 at half way, bending the path between the two
        // points.
        y = ChickenLerp(402.0f, 385.0f, a) + 10.0f * std::sin(kChickenPi * questProgress);
        return;
    }
    SetDialogMode(false);
    yBound = 0.0f;
    questFlight = false;
    // The last frame can stop short of the goal, so the end point is set exactly.
    x = 310.0f;
    y = 385.0f;
    direction = 1;
    mirrored = false;
}

// ---- the mouse and messages -----------------------------------------------------------------------

void Chicken::MouseMove(const IPoint& point)
{
    underMouse = false;
    const int dx = point.x - GardenTrunc(x), dy = point.y - GardenTrunc(y);
    // The box reaches 39 to each side and from 1 to 49 toward growing y, so a point level with the
    // hen misses. For one second after a click she cannot be hit.
    underMouse = clickTimer > 1.0f && dx >= -39 && dx <= 39 && dy >= 1 && dy <= 49;
    mouseOver = underMouse;
}

bool Chicken::MouseDown(const IPoint&)
{
    // The click's own point is not used: the answer relies on the last MouseMove, which must have
    // come first.
    if (dialogState == 7 || !underMouse)
        return false;
    clickTimer = 0.0f;
    // Also releases Tom if he is being waited for, then the jump becomes the only queued action.
    FastFinishCurrentBehaviuor(true);
    Once("Chicken_Jump");
    gameSounds().PlaySample("ChickenActive", false);
    return true;
}

void Chicken::AcceptMessage(const Message& message)
{
    // The publisher string selects the command. Missing values fall back to the defaults given at
    // each read.
    const std::string name = message.getPublisher();
    if (name == "StartEat") {
        FastFinishCurrentBehaviuor(false);
        const IPoint pos = MessageValue<IPoint>(message, "pos", IPoint(0, 0));
        StartEatAtPoint(pos.x, pos.y, MessageValue<int>(message, "arrow", 0));
    } else if (name == "TomTalkWithChicken") {
        FastFinishCurrentBehaviuor(false);
        WalkTo(MessageValue<IPoint>(message, "posChicken", IPoint(0, 0)),
               MessageValue<int>(message, "arrowChicken", 0), 1.0f);
        AddWaitAction(50.0f, -1, false, 0, 1.0f);
        // Set after the queue is cleared: from now on a click or FinishTalkChicken ends Tom's
        // behaviour as well.
        waitingForTom = true;
    } else if (name == "FinishWaitTom") {
        FastFinishCurrentBehaviuor(false);
        waitingForTom = false;
    } else if (name == "ChickenGoToPoint") {
        FastFinishCurrentBehaviuor(false);
        WalkTo(MessageValue<IPoint>(message, "pos", IPoint(0, 0)), -1, 1.0f);
        AddWaitAction(20.0f, -1, false, 0, 1.0f);
        waitingForTom = true;
    } else if (name == "TomCatchChicken") {
        FastFinishCurrentBehaviuor(false);
        StartCatchRun(MessageValue<int>(message, "numRound", 0), MessageValue<std::string>(message, "state", ""));
        waitingForTom = false;
    } else if (name == "GoInCoop") {
        // Unlike most commands this one leaves the queue alone, so the hen finishes what she is
        // doing before she goes.
        GoInCoop(MessageValue<float>(message, "time", 0.0f));
    } else if (name == "FinishTalkChicken") {
        FastFinishCurrentBehaviuor(true);
    } else if (name == "StartQuest") {
        SetDialogMode(true);
        SetPosition(IPoint(335, 400));
        direction = 1;
        mirrored = false;
        Once("Chicken_Quest_Sit7");
        yBound = savedYBound = -500.0f;
        Wait(-1.0f);
    } else if (name == "QuestJump") {
        // Cleared by hand, because FastFinishCurrentBehaviuor does nothing in dialog state 7.
        actions.clear();
        queueChanged = true;
        path.clear();
        questProgress = -0.5f;
        questFlight = true;
        direction = 1;
        mirrored = false;
        // This has to be the first action queued: UpdateQuestFlight moves the hen only while this
        // animation is current.
        Once("Chicken_Quest_Fly7");
        Once("Chicken_StartEat");
        Once("Chicken_Eat", RandomInt(3, 5));
        AddReversedAnimAction("Chicken_StartEat", 1.0f, 1, false);
        Once("Chicken_Look", RandomInt(1, 4));
        Once("Chicken_StartEat");
        Once("Chicken_Eat", RandomInt(3, 5));
        AddReversedAnimAction("Chicken_StartEat", 1.0f, 1, false);
        // Attached to the last action, so it is sent only when the whole meal after the flight is
        // over.
        AddEndMessageToLastAction(Message("EndQuest"));
    } else if (name == "EndQuest") {
        yBound = savedYBound = 0.0f;
        questFlight = false;
        // Dialog mode ends first, since FastFinishCurrentBehaviuor would otherwise refuse to clear
        // the queue in state 7.
        SetDialogMode(false);
        FastFinishCurrentBehaviuor(true);
    } else if (name == "StartQuest5") {
        SetDialogMode(true);
        SetPosition(IPoint(226, 415));
        AddWaitAction(-1.0f, -1, false, 0, 0.0f);
    }
}

// ---- the hens' turns in the coop ------------------------------------------------------------------

void SendChickenToCoop(std::vector<GardenObject*>& chickens)
{
    // Keeps the hen with the lowest counter outside and sends all the others. Only counters below
    // 10 can be the lowest, and the first hen wins a tie: with 3, 5 and 12 the first stays and the
    // other two go.
    Chicken* lowest = nullptr;
    int smallest = 10;
    for (GardenObject* object : chickens) {
        Chicken* hen = dynamic_cast<Chicken*>(object);
        if (hen && hen->counter < smallest) {
            smallest = hen->counter;
            lowest = hen;
        }
    }
    // At a lowest counter of 0 or 1 some hen has just been sent or has hardly begun, so nobody
    // goes. The same holds when every counter is 10 or more.
    if (!lowest || smallest <= 1)
        return;
    for (GardenObject* object : chickens) {
        Chicken* hen = dynamic_cast<Chicken*>(object);
        if (!hen || hen == lowest)
            continue;
        Message go("GoInCoop");
        // Each hen draws her own stay of 40 to 120 seconds, so they do not all come out together.
        go.getVariables().setFloat("time", 40.0f + static_cast<float>(RandomDraw()) / 32768.0f * 80.0f);
        hen->AcceptMessage(go);
    }
}
