/*
 * Animates a bee's body and eyes with timers that become blend factors, which the drawing code
 * then uses as alphas and offsets. There is no half-turned picture: each part is drawn plain and
 * mirrored, and a turn fades from one to the other. In BeeBody a requested turn waits, runs and
 * comes to rest; in BeeEye the look and the blink run on separate clocks. BeeEye::Draw receives
 * its facing as an argument, so the eyes turn in step with the body only if the owner passes the
 * body's blend.
 */
#include "fauna/BeeParts.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
// Where each frame of the body and legs animations is drawn.
const IPoint kFrameCorner(-16, -13);

void DrawFrame(Render::StreamingAnimation* animation)
{
    if (animation)
        animation->DrawAt(kFrameCorner);
}

// One block of the body: the animation facing normal, then mirrored.
void DrawBlock(Render::StreamingAnimation* animation, float alpha, float facing)
{
    renderDevice.PushMatrix();
    PushAlpha(alpha);
    // The two facings cross-fade: a facing of 0.25 pushes 0.75 for the plain frame and 0.25 for
    // the mirrored one, whose corner lands at x = 16 instead of -16.
    PushAlpha(1.0f - facing);
    DrawFrame(animation);
    PopAlpha();
    PushAlpha(facing);
    renderDevice.PushMatrix();
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    DrawFrame(animation);
    renderDevice.PopMatrix();
    PopAlpha();
    PopAlpha();
    renderDevice.PopMatrix();
}

std::shared_ptr<Render::StreamingAnimation> LoopingCopy(const char* id)
{
    std::shared_ptr<Render::StreamingAnimation> animation = Core::resourceManager.GetStreamingAnimation(id);
    if (animation)
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
    return animation;
}

} // namespace

// ---- BeeBody ----------------------------------------------------------------------------------

void BeeBody::LoadTextures()
{
    body = LoopingCopy("Bee");
    legs = LoopingCopy("BeeLegs");
}

void BeeBody::Update(float dt, float oldX, float newX)
{
    // The timer is tested before it grows, so a turn starts on the call after the delay is
    // reached: with a delay of 2 and a dt of 0.5, four calls bring the timer from 0 to 2 and the
    // fifth applies the turn.
    if (delay > pendingTimer) {
        pendingTimer += dt;
    } else if (pendingState == 1 || pendingState == 2) {
        facingState = pendingState;
        pendingState = 0;
    }

    // The pendingState test lets a request zero the timer only once. Without it, each further
    // frame of the same movement would restart the wait and the turn would not begin while the bee
    // kept moving.
    if (newX > oldX && facingState == 3 && pendingState != 1) {
        pendingState = 1;
        pendingTimer = 0.0f;
    } else if (newX < oldX && facingState == 0 && pendingState != 2) {
        pendingState = 2;
        pendingTimer = 0.0f;
    }

    if (facingState == 2) {
        facingBlend -= 4.0f * dt;
        if (facingBlend < 0.0f) {
            facingBlend = 0.0f;
            facingState = 3;
        }
    } else if (facingState == 1) {
        // With a dt of 0.1 the blend goes 0.4, 0.8, and then 1.2 is cut to 1 and the state comes
        // to rest at 0.
        facingBlend += 4.0f * dt;
        if (facingBlend > 1.0f) {
            facingBlend = 1.0f;
            facingState = 0;
        }
    }

    // A full fade takes half a second. Draw gives the legs this blend and the body its complement,
    // so at 1 only the legs animation shows.
    if (showLegs && legsBlend < 1.0f)
        legsBlend = std::min(1.0f, legsBlend + 2.0f * dt);
    else if (!showLegs && legsBlend > 0.0f)
        legsBlend = std::max(0.0f, legsBlend - 2.0f * dt);

    // The legs are not advanced here; the owner has to call UpdateAnimation for them.
    if (body)
        body->Update(dt);
}

void BeeBody::UpdateWingState(float x0, float x1)
{
    lastTurn = x1 < x0;
    if (lastTurn) {
        if (facingState == 3)
            facingState = 1;
    } else if (facingState == 0) {
        facingState = 2;
    }
}

void BeeBody::UpdateAnimation(float dt)
{
    if (legs)
        legs->Update(dt);
}

void BeeBody::Draw()
{
    renderDevice.PushMatrix();
    DrawBlock(legs.get(), legsBlend, facingBlend);
    DrawBlock(body.get(), 1.0f - legsBlend, facingBlend);
    renderDevice.PopMatrix();
}

// ---- BeeEye -----------------------------------------------------------------------------------

BeeEye::BeeEye() : BeeEye(true) {}

BeeEye::BeeEye(bool loadPictures)
{
    if (!loadPictures)
        return;
    // During construction this virtual call reaches BeeEye's own LoadTextures, not an override in
    // a derived class.
    LoadTextures();
    if (pupil)
        pupil->SetFilter(1);
}

void BeeEye::LoadTextures()
{
    whites = Core::resourceManager.GetTexture("#ziriz_bee_eyes");
    pupil = Core::resourceManager.GetTexture("#ziriz_bee_zrachok");
    lidLeftTop = Core::resourceManager.GetTexture("#BeeVekoLeftTop");
    lidLeftBottom = Core::resourceManager.GetTexture("#BeeVekoLeftBottom");
    lidRightTop = Core::resourceManager.GetTexture("#BeeVekoRightTop");
    lidRightBottom = Core::resourceManager.GetTexture("#BeeVekoRightBottom");
}

void BeeEye::EnableBlink(bool on)
{
    lidsShown = on;
    lidStyle = on ? 0 : 2;
}

void BeeEye::SetBlinkMode(bool on, int style)
{
    lidsShown = on;
    lidStyle = style == 1 ? 1 : 2;
}

void BeeEye::SetLookMode(const Vector3& a, const Vector3& b, int mode)
{
    if (mode == lookMode)
        return;
    lookTime = 0.0f;
    lookPause = RandomFloat(6.0f, 10.0f);
    lookA = a;
    lookB = b;
    glideTime = 0.0f;
    glideDuration = 0.5f;
    if (mode != 1) {
        lookMode = mode;
        return;
    }
    static const int kRandomModes[7] = {3, 2, 9, 6, 5, 5, 5};
    lookMode = kRandomModes[RandomIntBelow(7)];
}

bool BeeEye::IsLidMoving() const
{
    const bool waiting = blinkTime <= 0.0f;
    return lidStyle == 1 ? !waiting : waiting;
}

void BeeEye::Update(float dt, const Vector3& position)
{
    lookTime += dt;
    // A fresh random way of looking (mode 1 is never the stored one).
    if (lookPause < lookTime) {
        const Vector3 a = lookA, b = lookB;
        SetLookMode(a, b, 1);
    }

    // blinkTime climbs from -blinkPause to 0 while the lids wait, then on to blinkDuration while
    // they move. With a pause of 2 and a duration of 0.5, the movement starts after 2 s and is
    // half done at blinkTime 0.25.
    blinkTime += dt;
    if (blinkPause >= 0.01f && blinkTime < 0.0f) {
        closure = lidStyle == 1 ? 1.0f : 0.0f;
    } else {
        const float q = blinkTime < 0.0f || blinkDuration <= 0.0f ? 0.0f : blinkTime / blinkDuration;
        if (blinkDuration > 0.0f && q < 1.0f) {
            const float s = std::sin(kPi * q);
            // Half a sine wave, so the lids end where they began: at q = 0.5 style 1 has opened
            // from 1 to 0.5, while the other styles have closed from 0 to 1.
            closure = lidStyle == 1 ? 1.0f - 0.5f * s : s;
        } else {
            closure = 0.0f;
            if (lidsShown) {
                if (lidStyle == 0) {
                    blinkDuration = RandomFloat(0.3f, 0.7f);
                    blinkPause = RandomFloat(0.5f, 6.0f);
                } else if (lidStyle == 1) {
                    blinkDuration = RandomFloat(0.9f, 2.0f);
                    blinkPause = RandomFloat(0.5f, 4.0f);
                    closure = 1.0f;
                } else {
                    blinkDuration = RandomFloat(0.3f, 0.7f);
                    blinkPause = RandomFloat(0.0f, 2.0f);
                }
                blinkTime = -blinkPause;
            }
        }
    }

    Vector3 d;
    switch (lookMode) {
    case 2: {
        const IPoint mouse = Core::InputState::GetMousePos();
        d = Vector3(static_cast<float>(mouse.x), static_cast<float>(mouse.y), 0.0f) - position;
        // The fixed depth softens the look when the mouse is near: 15 to the right gives a length
        // of 25 and an offset of 0.6.
        d.z = 20.0f;
        break;
    }
    case 3:
        d = lookB - position;
        break;
    case 9:
        d = lookA - position;
        break;
    case 4:
        // Needs lastPosition from the previous call, which is why it is replaced only after the
        // switch. A bee that has not moved gives length 0 and centred pupils.
        d = position - lastPosition;
        break;
    case 5:
        d = Vector3(512.0f, 384.0f, -500.0f);
        break;
    case 6:
        d = Vector3(0.0f, -1.0f, 0.0f);
        break;
    default:
        // The length is about 10020, so the offset is only about (0.05, 0.04), almost straight
        // ahead.
        d = Vector3(512.0f, 384.0f, -10000.0f);
        break;
    }
    lastPosition = position;

    const float length = d.Length();
    const FPoint target = length > 0.0f ? FPoint(d.x / length, d.y / length) : FPoint();
    if (glideDuration < glideTime) {
        // Keeping the start at the latest target once a glide is over lets the next glide begin
        // where the pupils are.
        pupilStart = target;
        pupilOffset = target;
    } else {
        const float t = glideTime < 0.0f || glideDuration <= 0.0f ? 0.0f : glideTime / glideDuration;
        pupilOffset = LerpPoint(pupilStart, target, t);
        glideTime += dt;
    }
}

void BeeEye::DrawEye()
{
    renderDevice.PushMatrix();
    if (lidStyle == 0 && whites) {
        const IRect r = whites->GetBitmapRect();
        whites->Draw(IPoint(-r.width / 2, -r.height / 2));
    }
    for (float side : {-3.5f, 3.5f}) {
        if (!pupil)
            break;
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(side, 0.0f, 0.0f));
        // The offset comes from a unit vector, so a pupil shifts by at most 1.5 along each axis.
        // With no offset the two are drawn at x = -7 and x = 0.
        renderDevice.Translate(Vector3(1.5f * pupilOffset.x - 3.5f, 1.5f * pupilOffset.y - 3.5f, 0.0f));
        pupil->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

void BeeEye::DrawLids()
{
    closure = std::min(1.0f, std::max(0.0f, closure * 1.05f));
    if (!lidsShown)
        return;
    DrawTextureWipe3(lidLeftBottom, -12.0f, -10.0f, closure, 0.0f);
    DrawTextureWipe4(lidLeftTop, -12.0f, -6.0f, closure, 0.0f);
    DrawTextureWipe3(lidRightBottom, -5.0f, -11.0f, closure, 0.0f);
    DrawTextureWipe4(lidRightTop, -5.0f, -7.0f, closure, 0.0f);
}

void BeeEye::Draw(float facing)
{
    renderDevice.PushMatrix();
    const bool tinted = lidStyle == 0;
    if (tinted)
        PushColor(Color(150, 150, 100, 255));

    renderDevice.PushMatrix();
    PushAlpha(1.0f - facing);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(-4.0f, -5.0f, 0.0f));
    DrawEye();
    renderDevice.PopMatrix();
    DrawLids();
    PopAlpha();
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    PushAlpha(facing);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(4.0f, -5.0f, 0.0f));
    DrawEye();
    renderDevice.PopMatrix();
    // Only the lids are mirrored by scaling. The eyes are moved to the other side instead, because
    // mirroring them would also flip pupilOffset and turn the look the opposite way.
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    DrawLids();
    PopAlpha();
    renderDevice.PopMatrix();

    if (tinted)
        PopColor();
    renderDevice.PopMatrix();
}
