/*
 * Runs the dog's frame and holds the tools that its behaviours are built from. Update first sees
 * that the queue has an action, then moves the dog and executes the action. Four follow-up steps
 * come last, since they read the current animation and its frame to shift the dog, play sounds and
 * start effects. The queue helpers append actions or hang messages on the last one, so the order
 * of their calls is the order of play. The walk methods turn eight directions into five drawn ones
 * by mirroring.
 */
#include "fauna/Dog.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "app/Application.h"

#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <cmath>

// Set by SetUp, so the dog built last holds it. It doesn't own the dog.
Dog* dogInstance = nullptr;

namespace {

// The kennel's door, and where the dog lies inside.
const FPoint kKennelDoor(363.0f, 569.0f);
const FPoint kKennelInside(409.0f, 592.0f);

// A search from the end that is limited to position 0 can match only at the start of the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Holds the ends: t below 0 gives a, and above 1 gives b.
float Lerp(float a, float b, float t) { return t <= 0.0f ? a : (t >= 1.0f ? b : a + t * (b - a)); }

} // namespace

// ---- construction -----------------------------------------------------------------------------

Dog::Dog() : PeopleParent("Dog", 2) { SetUp(); }

Dog::Dog(const GardenXmlNode* element, const std::string& objectName) : PeopleParent(element, objectName, 2)
{
    SetUp();
    LoadSettings();
}

void Dog::SetUp()
{
    standAnimBase = "Dog_Stand";
    currentAnim = "Dog_Stand1";
    personName = "Dog";
    dogInstance = this;
}

Dog::~Dog() { ForgetInstance(dogInstance, this); }

GardenObject* CreateDog(const GardenXmlNode* element, const std::string& name) { return new Dog(element, name); }

void Dog::LoadSettings()
{
    AnimalSettingsParts parts;
    parts.objects = parts.runRates = parts.purchasePoints = parts.ballPoints = true;
    LoadAnimalSettings(*this, "Dog", parts, &ballPoints);
}

void Dog::SaveToXml(TiXmlElement* element)
{
    GardenObject::SaveToXml(element);
    if (element)
        element->SetAttribute("type", "Dog");
}

void Dog::LinkObjects(GardenObjectMap& objects, Garden*)
{
    auto set = objectSets.find("Ball");
    auto ball = objects.find("Ball");
    // The ball is linked and moved only if both the settings and the ranch have one. Otherwise
    // nothing changes.
    if (set == objectSets.end() || ball == objects.end() || !ball->second)
        return;
    set->second.object = ball->second;
    ball->second->x = static_cast<float>(set->second.startPos.x);
    ball->second->y = static_cast<float>(set->second.startPos.y);
}

GardenObject* Dog::BallObject()
{
    auto set = objectSets.find("Ball");
    return set == objectSets.end() ? nullptr : set->second.object;
}

IPoint Dog::GetBallOffset(int d) const
{
    // Directions 0 and 4, and numbers outside the range, give no offset.
    switch (d == -1 ? direction : d) {
    case 1:
        return IPoint(-32, -23);
    case 2:
        return IPoint(-40, -9);
    case 3:
        return IPoint(-32, 5);
    case 5:
        return IPoint(17, 5);
    case 6:
        return IPoint(26, -9);
    case 7:
        return IPoint(15, -23);
    default:
        return IPoint(0, 0);
    }
}

// ---- the frame ----------------------------------------------------------------------------------

void Dog::Update(float dt)
{
    // A fully transparent dog stands still altogether: even its idle time doesn't grow.
    if (alpha == 0.0f)
        return;
    // The ranch may be shown while the loader thread still runs the
    // scripts; the behaviour choice calls them, so the dog waits for it.
    if (Core::application && Core::application->loading)
        return;
    idleTime += dt;
    ChooseBehaviour();
    UpdateWalk(dt);
    ExecuteCurrentAction(dt);
    UpdateKennelPath();
    UpdateDigging();
    UpdateSleepEffect();
    UpdateBarkSound();
}

void Dog::ExecuteCurrentAction(float dt)
{
    // The queue can have run dry since Update's own call, for instance when a walk has ended.
    // ChooseBehaviour in turn calls this method with 0 to start on a bone at once.
    if (actions.empty())
        ChooseBehaviour();
    PeopleParent::ExecuteCurrentAction(dt);
}

// Ties the position to the animation's frame instead of to time, so that the dog's steps and its
// shift through the door stay together.
void Dog::UpdateKennelPath()
{
    if (walking)
        return;
    const Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation)
        return;
    const int f = animation->GetCurrentFrame() - animation->GetFirstFrame();
    if (currentAnim == "Dog_ToKennel5" && f < 7) {
        // Frame 3 gives 3/7 of the way, about (382.7, 578.9). From frame 7 on the position is left
        // alone.
        const float t = static_cast<float>(f) / 7.0f;
        x = Lerp(kKennelDoor.x, kKennelInside.x, t);
        y = Lerp(kKennelDoor.y, kKennelInside.y, t);
    } else if (currentAnim == "Dog_FromKennel1" && f >= 4 && f <= 9) {
        // Frames 4 to 9 give 1/7 to 6/7 of the way back to the door.
        const float t = std::min(1.0f, static_cast<float>(f - 3) / 7.0f);
        x = Lerp(kKennelInside.x, kKennelDoor.x, t);
        y = Lerp(kKennelInside.y, kKennelDoor.y, t);
    }
}

void Dog::UpdateDigging()
{
    if (walking || (currentAnim != "Dog_Dig1" && currentAnim != "Dog_Dig3"))
        return;
    const Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    // A missing animation counts as frame 0, so the sound and the effect still come once.
    const int f = animation ? animation->GetCurrentFrame() - animation->GetFirstFrame() : 0;
    if (f == 0 && !digSoundPlayed) {
        digSoundPlayed = true;
        gameSounds().PlaySample("Dog_Dig" + std::to_string(RandomInt(1, 4)), false);
    }
    // The dust shows at frame 0 and again at frame 3. The frames between them clear the flag,
    // while the sound's flag is cleared by every frame but 0.
    if ((f == 0 || f == 3) && !digEffectShown) {
        digEffectShown = true;
        static const IPoint kByDirection[8] = {IPoint(0, 0),     IPoint(115, 125), IPoint(0, 0), IPoint(115, 140),
                                               IPoint(0, 0),     IPoint(135, 140), IPoint(0, 0), IPoint(135, 125)};
        // A direction outside the table uses entry 0, which adds no offset.
        const int d = direction >= 0 && direction < 8 ? direction : 0;
        // The effect needs a place on the ranch, not one relative to the dog, because Draw paints
        // the back effects before it moves the matrix.
        const IPoint at = IPoint(GardenTrunc(x), GardenTrunc(y)) + GetAnimOffset(currentAnim, mirrored) + kByDirection[d];
        if (ParticleEffect* effect = backEffects.AddEffect("DogDig" + std::to_string(d))) {
            effect->SetPosition(FPoint(static_cast<float>(at.x), static_cast<float>(at.y)));
            effect->Reset();
        }
    }
    if (f != 0 && f != 3)
        digEffectShown = false;
    if (f != 0)
        digSoundPlayed = false;
}

void Dog::UpdateSleepEffect()
{
    // The observer removes an effect that has run out.
    if (sleepEffect && !frontEffects.Holds(sleepEffect))
        sleepEffect = nullptr;
    // The effect lasts only as long as the sleeping animation. Dropping the pointer here lets the
    // next sleep add a new effect.
    if (sleepEffect && currentAnim != "Dog_Sleep1") {
        sleepEffect->Finish();
        sleepEffect = nullptr;
    } else if (!sleepEffect && !walking && currentAnim == "Dog_Sleep1") {
        // If no effect comes back, the pointer stays null and the next update tries again.
        sleepEffect = frontEffects.AddEffect("DogSleep");
        if (sleepEffect) {
            sleepEffect->SetPosition(FPoint(x - 15.0f, y + 10.0f));
            sleepEffect->Reset();
        }
    }
}

void Dog::UpdateBarkSound()
{
    if (walking || !StartsWith(currentAnim, "Dog_Laet"))
        return;
    const Render::StreamingAnimation* animation = FindAnimation(currentAnim);
    if (!animation)
        return;
    const int f = animation->GetCurrentFrame() - animation->GetFirstFrame();
    const struct {
        int frame;
        bool* flag;
    } barks[] = {{3, &digSoundPlayed}, {7, &bark7}, {12, &bark12}};
    // Each flag is set on its own frame and cleared on every other. If frame 7 lasts three
    // updates, the first one barks, the next two are silent, and frame 8 makes the flag ready
    // again.
    for (const auto& bark : barks) {
        if (f != bark.frame) {
            *bark.flag = false;
        } else if (!*bark.flag) {
            *bark.flag = true;
            gameSounds().PlaySample("ClickOnDog3", false);
        }
    }
}

// ---- drawing ----------------------------------------------------------------------------------------

void Dog::Draw()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    backEffects.Draw();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    DrawBody();
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

// The front effects are drawn apart from the body, outside the matrix and the fade of Draw, so
// their positions too are places on the ranch.
void Dog::DrawOverlay() { frontEffects.Draw(); }

void Dog::DrawWalkFrame(int walkDirection)
{
    if (walkDirection < 0 || walkDirection > 7)
        return;
    const bool mirror = walkDirection >= 5;
    // Directions 5, 6 and 7 use the pictures of 3, 2 and 1, mirrored.
    const std::string walkName = MoveBase() + std::to_string(mirror ? 8 - walkDirection : walkDirection);
    Render::StreamingAnimation* animation = FindAnimation(walkName);
    if (!animation)
        return;
    // Set at every draw, because one animation serves both sides: directions 2 and 6 share it.
    animation->SetMirrored(mirror);
    animation->DrawAt(GetAnimOffset(walkName, mirror));
}

// ---- the mouse ----------------------------------------------------------------------------------

void Dog::MouseMove(const IPoint& point)
{
    const int dx = point.x - GardenTrunc(x), dy = point.y - GardenTrunc(y);
    // A click sets the idle time to 0, so a mouse move in the two seconds after it ends the hover.
    underMouse = idleTime > 2.0f && dx >= -39 && dx <= 39 && dy >= 1 && dy <= 49;
    mouseOver = underMouse;
}

bool Dog::MouseDown(const IPoint&)
{
    if (!underMouse || dialogState == 7)
        return false;
    // While a dialog is on, the click is only passed on as a message, and the dog's queue and idle
    // time stay as they are.
    if (dialogState != 8 && dialogSide != 0) {
        AcceptMessage(Message("ClickInDialog", "Dog"));
        return false;
    }
    idleTime = 0.0f;
    // Comes before the reaction, which is appended to whatever this leaves in the queue.
    FastFinishCurrentBehaviuor(true);
    ReactToClick();
    return false;
}

// ---- animations ---------------------------------------------------------------------------------

void Dog::StartStandAnim(float)
{
    stayAnimSpeed = 1.0f;
    std::string base = "Dog_Stand";
    // Gives 0 to 6: a draw of 0, 1 or 2 picks a small idle animation below, and the other four
    // leave the plain stand. It counts only if the last animation doesn't set the pose.
    const int r = RandomDraw() * 7 / 32768;
    if (animations.count(currentAnim)) {
        // "Dog_Sit" played forwards ends seated, so the dog goes on sitting. Played in reverse it
        // ends on its feet and falls through to the standing choices.
        if (StartsWith(currentAnim, "Dog_Sitting") || (StartsWith(currentAnim, "Dog_Sit") && !reversed))
            base = "Dog_Sitting";
        else if (StartsWith(currentAnim, "Dog_Scratch"))
            base = "Dog_Scratch";
        else if (StartsWith(currentAnim, "Dog_Laying"))
            base = "Dog_Laying";
        else if (StartsWith(currentAnim, "Dog_Sleep"))
            base = "Dog_Sleep";
        else if (StartsWith(currentAnim, "Dog_Dig"))
            base = "Dog_Dig";
        else if (r == 0)
            base = "Dog_Laet";
        else if (r == 1)
            base = "Dog_Zevaet";
        else if (r == 2)
            base = "Dog_Look";
    }
    currentAnim = GetAnimName(base, MirrorDirection(direction));
    // Cleared only now, because the choice above still needs it.
    reversed = false;
    if (Render::StreamingAnimation* animation = FindAnimation(currentAnim)) {
        animation->SetMirrored(mirrored);
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
        animation->Play(true);
    }
    moveKind = 0;
}

std::string Dog::MoveBase() const
{
    // The name has no direction yet; the callers add it.
    if (heldObject == "Ball")
        return moveKind == 3 ? "Dog_RunWithBall" : "Dog_WalkWithBall";
    return moveKind == 3 ? "Dog_Run" : "Dog_Walk";
}

void Dog::StartMoveAnim(int moveDirection) { StartWalkAnim(MoveBase(), moveDirection); }

float Dog::MoveFactor(int index)
{
    const bool running = moveKind == 3;
    const std::vector<float>& rates = running ? runAnimRates : walkAnimRates;
    if (index >= 0 && static_cast<std::size_t>(index) < rates.size()) {
        const float v = rates[static_cast<std::size_t>(index)];
        // SetMoveAnim divides by this value, so zero, negative, infinite and NaN rates are
        // refused.
        if (v > 0.0f && std::isfinite(v))
            return v;
    }
    // The key holds the gait and the index, so each bad rate gets its own report.
    ReportOnce(std::string(running ? "run" : "walk") + " rate:" + std::to_string(index),
               std::string("No usable ") + (running ? "run" : "walk") + " speed factor " + std::to_string(index) +
                   " for the dog; 1.0 is used");
    return 1.0f;
}

void Dog::SetMoveAnim(int moveDirection, float advance)
{
    if (moveDirection < 0 || moveDirection > 7)
        return;
    // Rates exist per drawn direction, so 5, 6 and 7 share those of 3, 2 and 1.
    const int index = moveDirection < 5 ? moveDirection : 8 - moveDirection;
    StartMoveAnim(moveDirection);
    // A larger factor slows the animation: an advance of 10 with a factor of 2 steps it by 5.
    StepWalkAnim(MoveBase(), index, advance / MoveFactor(index));
}

// ---- queue building -----------------------------------------------------------------------------

void Dog::WalkTo(const IPoint& point, int d, float speed) { PeopleParent::WalkTo(point, d, speed); }

void Dog::RunTo(const IPoint& point, int d, float speed)
{
    PeopleParent::WalkTo(point, d, speed);
    // Relies on the base method having just appended the walk, which is turned into a run here.
    actions.back().type = 3;
}

void Dog::AddDropAction(const std::string& objectName)
{
    if (objectName != "Ball") {
        ReportAssertion("Assertion failed", "Dog haven't such object: " + objectName, "Dog", __LINE__);
        return;
    }
    AddOnce("Dog_DropBall");
    // Sent when the animation ends, so the ball stays in the mouth until then.
    AddEnd("DropBall");
}

void Dog::AddOnce(const std::string& animation) { AddAnimByCountAction(animation, 1.0f, 1, false); }
void Dog::AddTimes(const std::string& animation, int count) { AddAnimByCountAction(animation, 1.0f, count, false); }
void Dog::AddOnceReversed(const std::string& animation) { AddReversedAnimAction(animation, 1.0f, 1, false); }
// Goes to the last action in the queue, so it must directly follow the call that added that
// action. The same holds for AddEnd.
void Dog::AddStart(const char* message) { AddStartMessageToLastAction(Message(message)); }
void Dog::AddEnd(const char* message) { AddEndMessageToLastAction(Message(message)); }
