// What the hens and the turkey share: their drawing, the random point in the
// poultry pen and the short walks there.
#include "people/PeopleParent.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

// Draws the poultry, queues their strolls, fades new animals in and tells when a queued action has
// run its course. DrawAnimal nests alpha and matrix pushes around back effects, body and front
// effects, and each push needs its matching pop. StartAppearFade arms the fade that
// UpdateAppearFade steps, and the two meet DrawAnimal through alpha. The last three methods work
// on the action queue and report their outcome to the caller as a bool.
void PeopleParent::DrawAnimal()
{
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    backEffects.Draw();
    if (walking) {
        const WalkBlend blend = ComputeWalkBlend();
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
    } else {
        UpdateAnimOffset();
    }
    frontEffects.Draw();
    renderDevice.PopMatrix();
    if (faded)
        PopAlpha();
}

void PeopleParent::DrawMoveFrame(const std::string& base, int walkDirection)
{
    if (walkDirection < 0 || walkDirection > 7)
        return;
    const bool mirror = walkDirection >= 5;
    // Directions 5 to 7 borrow the animations of the opposite side, mirrored: 7 plays number 1, 6
    // plays 2 and 5 plays 3.
    const std::string walkName = base + std::to_string(mirror ? 8 - walkDirection : walkDirection);
    Render::StreamingAnimation* animation = FindAnimation(walkName);
    if (!animation)
        return;
    animation->SetMirrored(mirror);
    animation->DrawAt(GetAnimOffset(walkName, mirror));
}

void PeopleParent::WalkAroundPen(int legs)
{
    IPoint p = GetRandomPointInPen(10, 50, -1, -1);
    WalkTo(p, -1, 1.0f);
    for (int i = 1; i < legs; ++i) {
        // Each leg is measured from the end of the previous one, because the walks are queued and
        // the animal has not moved yet.
        const IPoint q = GetRandomPointInPen(10, 50, p.x, p.y);
        WalkTo(q, -1, 1.0f);
        p = q;
    }
}

void PeopleParent::StartAppearFade(uint8_t mode, float)
{
    if (mode == 0)
        return;
    highlightPause = buyPause;
    highlightMode = mode;
    highlightProgress = 0.0f;
    alpha = 0.0f;
}

void PeopleParent::UpdateAppearFade(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    // Alpha may end slightly above 1, which DrawAnimal treats as fully opaque.
    alpha = highlightProgress;
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightMode = 0;
        highlightPause = 0.0f;
    }
}

bool PeopleParent::RunFirstTimedMessage(float dt)
{
    if (actions.front().timedMessages.empty())
        return true;
    // The front message alone counts down, so each delay runs from the moment the previous message
    // left the list.
    TimedMessage& first = actions.front().timedMessages.front();
    first.delay -= dt;
    if (first.delay > 0.0f)
        return true;
    // Copied before the erase destroys the original; AcceptMessage may then change the whole
    // queue.
    const Message message = first.message;
    actions.front().timedMessages.erase(actions.front().timedMessages.begin());
    AcceptMessage(message);
    return !actions.empty() && actions.front().started;
}

bool PeopleParent::ArriveAtWalkTarget(const ActionRecord& action)
{
    walkTarget = action.target;
    if (walking)
        return false;
    if (action.direction >= 0) {
        direction = action.direction;
        mirrored = false;
    }
    x = static_cast<float>(GardenTrunc(x + 0.5f));
    y = static_cast<float>(GardenTrunc(y + 0.5f));
    return true;
}

bool PeopleParent::RepeatAnimDone(ActionRecord& action, float dt)
{
    if (AdvanceCurrentAnim(dt * stayAnimSpeed))
        return false;
    // A count of 3 replays twice after the first run; a count of 1 or less ends here.
    if (--action.count > 0) {
        if (Render::StreamingAnimation* animation = FindAnimation(currentAnim))
            animation->Play(true);
        return false;
    }
    return true;
}
