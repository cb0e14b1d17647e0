/*
 * Plays the endless routine of an animal that stays in one place, as a queue of animation actions.
 * Update runs one Step, which refills an empty queue by a random draw, starts the first action,
 * advances it and hands it to EndAction once it is over. If that leaves the queue empty,
 * restartPending makes Update run Step again with no time, so that a new action starts in the same
 * frame. A click replaces the queue with a moo. UpdateHighlight sets the offset and the alpha that
 * Draw applies.
 */
#include "fauna/Cow.h"

#include "base/GameSounds.h"

#include "app/Application.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

namespace {

// Restarts of one frame when actions end at once (missing animations).
const int kMaxCowRestarts = 32;

} // namespace

Cow::Cow(const std::string& objectName) : PeopleParent(objectName, 1) { SetUp(); }

Cow::Cow(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 1)
{
    SetUp();
    // An animation that can't be fetched is left out of the map. This has to follow SetUp, which
    // clears the map.
    for (const char* animName : {"Cow_Stand7", "Cow_Moo7", "Cow_Head7", "Cow_Chew7"})
        if (auto animation = Core::resourceManager.GetStreamingAnimation(animName))
            animations[animName] = animation;
}

void Cow::SetUp()
{
    standAnimBase = "Cow_Chew";
    currentAnim = "Cow_Chew7";
    personName = "Cow";
    activeObject = true;
    animations.clear();
}

GardenObject* CreateCow(const GardenXmlNode* element, const std::string& name) { return new Cow(element, name); }

void Cow::SaveToXml(TiXmlElement* element)
{
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Cow");
}

IRect Cow::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 230, 230); }

// Drops the actions without sending their messages, unlike EndAction.
void Cow::FastFinishCurrentBehaviuor(bool)
{
    queueChanged = true;
    actions.clear();
}

// ---- the frame ----------------------------------------------------------------------------------

void Cow::Update(float dt)
{
    // The ranch may be shown while the loader thread still runs the scripts.
    if (Core::application && Core::application->loading)
        return;
    restartPending = false;
    Step(dt);
    // The extra steps get 0 so that the frame's time isn't counted twice. The limit ends the loop
    // when every new action finishes at once.
    for (int i = 0; i < kMaxCowRestarts && restartPending; ++i) {
        restartPending = false;
        Step(0.0f);
    }
    restartPending = false;
}

void Cow::Step(float dt)
{
    if (highlightMode != 0)
        UpdateHighlight(dt);
    if (actions.empty()) {
        // Of the 60 values, 7 give a moo, 8 a head movement, 15 chewing and the other 30 standing.
        const int r = RandomIntBelow(60);
        if (r <= 6)
            AddAnimByCountAction("Cow_Moo", 1.0f, 1, false);
        else if (r <= 14)
            AddAnimByCountAction("Cow_Head", 1.0f, 1, false);
        else if (r <= 29)
            AddAnimByCountAction("Cow_Chew", 1.0f, 10, false);
        else
            AddAnimByCountAction("Cow_Stand", 1.0f, 5, false);
    }
    if (!actions.front().started)
        StartFirstAction();
    if (!actions.empty() && RunFirstTimedMessage(dt)) {
        ActionRecord& action = actions.front();
        if (action.type == 0 || action.type == 1) {
            const bool running = AdvanceCurrentAnim(dt * stayAnimSpeed);
            if (action.time != -1.0f)
                action.time -= dt;
            // The animation must have stopped and the time must have run out, so one that stops
            // early waits for its time. A time of -1 is no timer, and such an action isn't ended
            // here.
            if (!running && action.time <= 0.0f && action.time != -1.0f)
                EndAction();
        } else if (action.type == 6 && RepeatAnimDone(action, dt)) {
            EndAction();
        }
    }
    UpdateMooSound();
}

// Needs a queue that isn't empty. It erases the first action, so a reference to that action must
// not be used after the call.
void Cow::EndAction()
{
    OnActionFinished(currentAnim);
    // The copy keeps the messages alive past the erase. They are sent before the queue is tested,
    // so an action queued in answer to them counts as the next one.
    const ActionRecord done = actions.front();
    actions.erase(actions.begin());
    SendMessages(done.timedMessages);
    SendMessages(done.endMessages);
    if (!actions.empty())
        StartFirstAction();
    else
        restartPending = true;
}

void Cow::UpdateMooSound()
{
    if (currentAnim.rfind("Cow_Moo", 0) != 0)
        return;
    const Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation)
        return;
    const int frame = animation->GetCurrentFrame() - animation->GetFirstFrame();
    // One frame can last for several updates, and the flag keeps the sound from starting again in
    // each of them. It is cleared only past frame 20, ready for the next moo.
    if (frame == 3 && !mooPlayed) {
        gameSounds().PlaySample("ClickOnCow2", false);
        mooPlayed = true;
    }
    if (frame > 20)
        mooPlayed = false;
}

void Cow::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        alpha = 0.0f;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    const float p = highlightProgress;
    // The offset shrinks evenly to zero: a progress of 0.25 gives -30 and 30, and 1 gives the
    // cow's own place.
    appearX = p <= 0.0f ? -40.0f : (p < 1.0f ? 40.0f * p - 40.0f : 0.0f);
    appearY = p <= 0.0f ? 40.0f : (p < 1.0f ? 40.0f - 40.0f * p : 0.0f);
    appearAngle = 0.0f;
    alpha = 1.0f;
    if (p >= 1.0f) {
        highlightProgress = 0.0f;
        highlightMode = 0;
        highlightPause = 0.0f;
    }
}

void Cow::Draw()
{
    // Kept in a variable so that the push and the pop match.
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x + appearX, y + appearY, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), appearAngle);
    backEffects.Draw();
    UpdateAnimOffset();
    frontEffects.Draw();
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

// ---- the mouse ----------------------------------------------------------------------------------

void Cow::MouseMove(const IPoint& point)
{
    const float mx = static_cast<float>(point.x), my = static_cast<float>(point.y);
    // The far edges are excluded: a cow at (100, 200) is hovered for x from 90 up to but not
    // including 125, and y from 150 up to but not including 200.
    underMouse = x - 10.0f <= mx && mx < x + 25.0f && y - 50.0f <= my && my < y;
    mouseOver = underMouse;
}

bool Cow::MouseDown(const IPoint&)
{
    if (!underMouse)
        return false;
    appLog.WriteBlack("Cow: " + name + " moos at a click");
    // A cow that is already mooing takes the click but isn't interrupted.
    if (currentAnim == "Cow_Moo7")
        return true;
    FastFinishCurrentBehaviuor(true);
    AddAnimByCountAction("Cow_Moo7", 1.0f, 1, false);
    AddAnimByCountAction("Cow_Head7", 1.0f, 1, false);
    gameSounds().PlaySample("ClickOnCow" + std::to_string(1 + RandomIntBelow(3)), false);
    // The click has its own sound, so the one at frame 3 of this moo is held back.
    mooPlayed = true;
    return true;
}
