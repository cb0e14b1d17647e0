/*
 * Runs the turkey from a queue of actions that it refills by chance. Each frame Update moves the
 * walk and then lets ExecuteCurrentAction work on the front action; when the queue is empty,
 * ChooseBehaviour first adds a gesture, a walk or a coop visit. Clicks and the end of the quest
 * empty the queue, so the next active frame goes on from whatever was queued after that. While
 * loading, fading or fully transparent, none of this runs and idleTime stands still.
 */
#include "fauna/Induk.h"

#include "base/GameSounds.h"

#include "app/Application.h"
#include "core/Random.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const IPoint kIndukCoop(226, 415);

} // namespace

Induk::Induk(const std::string& objectName) : PeopleParent(objectName, 3) { SetUp(); }

Induk::Induk(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 3)
{
    SetUp();
    LoadSettings();
}

void Induk::SetUp()
{
    // A coop visit needs more than 7, so starting from 5 the fourth choice is the first that can
    // be one.
    counter = 5;
    idleTime = 0.0f;
    standAnimBase = "Induk_Look";
    currentAnim = "Induk_Look1";
    personName = "Induk";
}

GardenObject* CreateInduk(const GardenXmlNode* element, const std::string& name) { return new Induk(element, name); }

void Induk::LoadSettings() { LoadAnimalSettings(*this, "Induk", AnimalSettingsParts(), nullptr); }

void Induk::SaveToXml(TiXmlElement* element)
{
    // The type is written after the base call, so it replaces any value set there. The ranch
    // factory finds CreateInduk by it.
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Induk");
}

// ---- the frame ----------------------------------------------------------------------------------

void Induk::Update(float dt)
{
    // The ranch may be shown while the loader thread still runs the scripts.
    if (Core::application && Core::application->loading)
        return;
    // Buying the coop starts the hens' appear fade on the turkey too, which
    // makes it invisible: it runs here as in the hens' frame, or the turkey
    // would stay unseen and still (nothing acts at alpha 0).
    if (highlightMode != 0) {
        UpdateHighlight(dt);
        return;
    }
    if (alpha == 0.0f)
        return;
    idleTime += dt;
    UpdateWalk(dt);
    ExecuteCurrentAction(dt);
}

void Induk::SetHighlight(uint8_t mode, float pause) { StartAppearFade(mode, pause); }
void Induk::UpdateHighlight(float dt) { UpdateAppearFade(dt); }

void Induk::ExecuteCurrentAction(float dt)
{
    ChooseBehaviour();
    if (actions.empty())
        return;
    if (!actions.front().started) {
        StartFirstAction();
        // Starting an action can empty the queue, so it is tested again before front() is used.
        if (actions.empty())
            return;
    }
    if (!RunFirstTimedMessage(dt))
        return;
    // The reference is taken only now, since the calls above can change the queue and leave an
    // earlier one dangling.
    ActionRecord& action = actions.front();
    switch (action.type) {
    case 0:
    case 1: {
        // The time runs down in each frame, even while the animation plays. The end is tested only
        // when the animation has stopped or its speed is 0.
        const bool running = AdvanceCurrentAnim(dt * stayAnimSpeed);
        action.time -= dt;
        if (stayAnimSpeed != 0.0f && running)
            return;
        // A timed stand lasts until it is finished from outside.
        if (action.time < 0.0f && dialogState == 8)
            FinishCurrentAction();
        return;
    }
    case 2:
    // UpdateWalk has already moved the turkey in this frame; only the arrival is tested here.
    case 3:
        if (ArriveAtWalkTarget(action))
            FinishCurrentAction();
        return;
    case 6:
        if (RepeatAnimDone(action, dt))
            FinishCurrentAction();
        return;
    default:
        return;
    }
}

void Induk::ChooseBehaviour()
{
    // Of 35 equal draws, 7 shake, 8 move the head, 10 look about and 5 walk. The other 5, from 25
    // to 29, visit the coop if counter is above 7 and walk otherwise. The loop draws again if a
    // choice queued nothing.
    while (actions.empty()) {
        const int a = RandomIntBelow(35);
        if (a <= 6) {
            AddAnimByCountAction("Induk_Shake", 1.0f, 1, false);
        } else if (a <= 14) {
            AddAnimByCountAction("Induk_Head", 1.0f, 1, false);
        } else if (a <= 24) {
            AddAnimByCountAction("Induk_Look", 1.0f, 1 + RandomIntBelow(3), false);
        } else if (a <= 29 && counter > 7) {
            // With the increment below, the count goes on from 1, so at least seven other choices
            // lie between two visits.
            counter = 0;
            // From 15 up to just under 30 seconds; a draw of 16384 gives 22.5.
            VisitCoop(15.0f + static_cast<float>(RandomDraw()) / 32768.0f * 15.0f);
        } else {
            WalkAroundPen(1 + RandomIntBelow(2));
        }
        ++counter;
    }
}

void Induk::VisitCoop(float time)
{
    WalkTo(kIndukCoop, -1, 1.0f);
    AddWaitAction(time, -1, false, 0, 0.0f);
    WalkTo(GetRandomPointInPen(50, 200, -1, -1), -1, 1.0f);
}

// The flag changes nothing here. Unlike the dog, the turkey keeps no running action and adds no
// closing movement.
void Induk::FastFinishCurrentBehaviuor(bool)
{
    queueChanged = true;
    actions.clear();
    path.clear();
}

// ---- animations ---------------------------------------------------------------------------------

void Induk::StartStandAnim(float)
{
    stayAnimSpeed = 1.0f;
    std::string base = "Induk_Look";
    if (animations.count(currentAnim)) {
        // Two in ten stands move the head, two in ten shake and the rest look about.
        const int d = RandomIntBelow(10);
        if (d <= 1)
            base = "Induk_Head";
        else if (d <= 3)
            base = "Induk_Shake";
    }
    currentAnim = GetAnimName(base, MirrorDirection(direction));
    reversed = false;
    if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
        animation->SetMirrored(mirrored);
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
        animation->Play(true);
    }
    moveKind = 0;
}

void Induk::StartMoveAnim(int moveDirection)
{
    StartWalkAnim(moveKind == 3 ? "Induk_Run" : "Induk_Walk", moveDirection);
}

float Induk::MoveFactor(int index)
{
    // The turkey has no run rates: a run steps by its walk rates.
    if (index >= 0 && static_cast<std::size_t>(index) < walkAnimRates.size()) {
        const float v = walkAnimRates[static_cast<std::size_t>(index)];
        // SetMoveAnim divides by this value, so zero, negative and non-finite rates are refused.
        if (v > 0.0f && std::isfinite(v))
            return v;
    }
    ReportOnce("walk rate:" + std::to_string(index),
               "No usable walk speed factor " + std::to_string(index) + " for the turkey; 1.0 is used");
    return 1.0f;
}

void Induk::SetMoveAnim(int moveDirection, float advance)
{
    if (moveDirection < 0 || moveDirection > 7)
        return;
    // Directions 5, 6 and 7 share the drawings and rates of 3, 2 and 1.
    const int index = moveDirection < 5 ? moveDirection : 8 - moveDirection;
    StartMoveAnim(moveDirection);
    // A higher rate advances the animation less for the same way: 6 units at rate 1.5 step it by
    // 4.
    StepWalkAnim(moveKind == 3 ? "Induk_Run" : "Induk_Walk", index, advance / MoveFactor(index));
}

void Induk::DrawWalkFrame(int walkDirection) { DrawMoveFrame(moveKind == 3 ? "Induk_Run" : "Induk_Walk", walkDirection); }

// ---- the mouse and messages -----------------------------------------------------------------------

void Induk::MouseMove(const IPoint& point)
{
    const int dx = point.x - GardenTrunc(x), dy = point.y - GardenTrunc(y);
    // A click sets idleTime to 0, so mouse moves in the two seconds after it switch the hover off.
    underMouse = idleTime > 2.0f && dx >= -39 && dx <= 39 && dy >= 1 && dy <= 49;
    mouseOver = underMouse;
}

bool Induk::MouseDown(const IPoint&)
{
    // The point passed in is not used; the last MouseMove decides whether the turkey is hit.
    if (!underMouse)
        return false;
    idleTime = 0.0f;
    FastFinishCurrentBehaviuor(true);
    static const char* const kClickAnims[] = {"Induk_Head", "Induk_Look", "Induk_Shake"};
    AddAnimByCountAction(kClickAnims[RandomIntBelow(3)], 1.0f, 1, false);
    gameSounds().PlaySample("ClickOnInduk" + std::to_string(1 + RandomIntBelow(3)), false);
    return true;
}

void Induk::AcceptMessage(const Message& message)
{
    // Other names end here and are not passed to PeopleParent. EndQuest empties the queue, which
    // ends the stand at the coop and lets ChooseBehaviour take over again.
    const std::string name = message.getPublisher();
    if (name == "StartQuest5") {
        SetDialogMode(true);
        SetPosition(kIndukCoop);
        AddWaitAction(-1.0f, -1, false, 0, 0.0f);
    } else if (name == "EndQuest") {
        SetDialogMode(false);
        FastFinishCurrentBehaviuor(true);
    }
}
