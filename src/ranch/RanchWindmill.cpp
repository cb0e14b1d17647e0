/*
 * Runs one windmill through two phases. While highlightMode is set, Update drives the landing and
 * DrawHighlighted paints it, squash and all; otherwise UpdateSails turns dt and speed into a step,
 * and SailStep plays the animation of the current sailState and picks the next state when a cycle
 * ends. The states form a ring, Anim1, From1To2, Anim2, From2To1, back to Anim1, so that each
 * animation starts from the pose the one before it ends in. SetHighlight and AcceptMessage steer
 * the same shared fields from outside: speed, targetSpeed, gust, windFactor, calmTimer and held.
 */
#include "ranch/RanchWindmill.h"

#include "base/CrashReport.h"
#include "controls/JingleController.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const int kMeshColumns = 2;
// DrawHighlighted divides the row index by a literal 10, so a change here has to be made there
// too.
const int kMeshRows = 10;

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "RanchWindmill", line); }

std::shared_ptr<Render::StreamingAnimation> SailAnimation(const std::string& id)
{
    // The resource manager hands out a copy of its own.
    std::shared_ptr<Render::StreamingAnimation> copy = Core::resourceManager.GetStreamingAnimation(id);
    // A looped animation keeps playing past its last frame, so its end shows through HasCycled,
    // which CycleEnded asks.
    if (copy) {
        copy->SetPlayback(Render::StreamingAnimation::PlayLoop);
    } else {
        appLog.WriteError("RanchWindmill", "no sail animation " + id + "; these sails are not drawn");
    }
    return copy;
}

// A missing animation counts as ended, so the states still move on and the sails come back at the
// next state that has one.
bool CycleEnded(const Render::StreamingAnimation* sails)
{
    return !sails || !sails->IsPlaying() || sails->HasCycled();
}

} // namespace

RanchWindmill::RanchWindmill(const GardenXmlNode* element, const std::string& objectName)
    : GardenObjectWithEffect(element, objectName)
{
    from1To2 = SailAnimation(texID + "From1To2");
    from2To1 = SailAnimation(texID + "From2To1");
    anim1 = SailAnimation(texID + "Anim1");
    anim2 = SailAnimation(texID + "Anim2");
    if (const GardenXmlNode* pos = element ? element->first_node("PosAnim") : nullptr)
        posAnim = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    else
        Report("The windmill " + objectName + " has no PosAnim; its sails are drawn at (0, 0)", __LINE__);
    if (!texture)
        appLog.WriteError("RanchWindmill", objectName + " has no texture " + texID + "; it is not drawn");
}

RanchWindmill::~RanchWindmill() = default;

Render::StreamingAnimation* RanchWindmill::CurrentSails() const
{
    // sailState is a plain int; From1To2 and values outside the enum share the default branch.
    switch (sailState) {
    case Anim1:
        return anim1.get();
    case Anim2:
        return anim2.get();
    case From2To1:
        return from2To1.get();
    default:
        return from1To2.get();
    }
}

// Winds everything up for the moment after the landing. Update does not reach UpdateSails while
// highlightMode is set, so calmTimer starts running down afterwards: the sails rest 0.7 seconds,
// then the gust takes speed from 0.5 towards 3.
void RanchWindmill::SetHighlight(uint8_t mode, float pause)
{
    speed = 0.5f;
    buildSoundPlayed = false;
    targetSpeed = 3.0f;
    gust = true;
    calmTimer = 0.7f;
    GardenObjectWithEffect::SetHighlight(mode, pause);
    sailState = Anim1;
    // The mesh is kept from one landing to the next and may still hold a squash; before the first
    // landing it does not exist.
    if (mesh)
        for (int j = 0; j < kMeshColumns; ++j)
            for (int i = 0; i < kMeshRows; ++i)
                mesh->SetVertexOffset(j, i, 0.0f, 0.0f, 0);
}

void RanchWindmill::Update(float dt)
{
    GardenObject::Update(dt);
    if (highlightMode) {
        GardenObjectWithEffect::UpdateHighlight(dt);
        UpdateEffects(dt);
        // The jingle waits until the pause is over. SetHighlight clears the flag, which gives one
        // jingle for each landing.
        if (!buildSoundPlayed && highlightPause <= 0.0f) {
            buildSoundPlayed = true;
            PlayJingle("BuildWindmill", 0.7f, 0.5f);
        }
        return;
    }
    UpdateSails(dt);
}

void RanchWindmill::UpdateSails(float dt)
{
    clock += dt;
    // Sampled before the countdown, so the step in which the calm runs out is still skipped.
    // Clearing windDropping there lets windFactor climb again afterwards. A held windmill turns on
    // through the calm.
    const bool calm = calmTimer > 0.0f;
    if (calm) {
        calmTimer -= dt;
        if (calmTimer <= 0.0f)
            windDropping = false;
        if (!held)
            return;
    }
    if (speed != targetSpeed) {
        // Closes the gap to targetSpeed at a rate of 2 per second: from 0.5 towards 3 with dt 0.1,
        // the step is 0.1 * 2.5 * 2 = 0.5. The steps shrink near the target, so a gust ends at 2.5
        // and does not wait for the target itself.
        speed += dt * (targetSpeed - speed) * 2.0f;
        if (gust) {
            if (speed > 2.5f) {
                gust = false;
                targetSpeed = 1.0f;
            }
        } else if (targetSpeed - speed < dt) {
            speed = targetSpeed;
        }
    }
    blinkTime += dt;
    SailStep(CurrentSails(), dt * speed);
}

// Takes the animation that was current when the step began; a state changed in here shows from the
// next step on. d is time already scaled by speed.
void RanchWindmill::SailStep(Render::StreamingAnimation* sails, float d)
{
    if (held) {
        d *= 2.0f;
        if (sailState == From2To1)
            sailState = From1To2;
    } else if (windDropping) {
        // At speed 1 the wind falls from 1 to 0.5 in 2.5 seconds and regains it in 1.25. The clamp
        // lands on 0.5 exactly, and the comparison with 0.5 further down depends on that.
        windFactor = std::max(0.5f, windFactor - 0.2f * d);
    } else if (windFactor < 1.0f) {
        windFactor = std::min(1.0f, windFactor + 0.4f * d);
    }
    if (sails) {
        // Held in Anim2, the sails finish their cycle and then stop being advanced, so they stand
        // still in that pose.
        if (held && sailState == Anim2) {
            if (sails->IsPlaying() && !sails->HasCycled())
                sails->Update(windFactor * d);
        } else {
            sails->Update(windFactor * d);
        }
    }
    // The choices below wait for the end of a cycle, to avoid a jump in the picture. During a gust
    // the current animation simply repeats.
    if (!CycleEnded(sails) || gust)
        return;
    if (held) {
        // Holding walks the sails to Anim2 and leaves them there.
        if (sailState == Anim1)
            sailState = From1To2;
        else if (sailState == From1To2)
            sailState = Anim2;
    } else if (windDropping && windFactor == 0.5f) {
        // The wind has reached its floor, so UpdateSails now stands still for this many seconds. A
        // transition that has just ended is completed first, so that the calm starts in Anim1 or
        // Anim2.
        calmTimer = RandomFloat(10.0f, 100.0f);
        if (sailState == From1To2)
            sailState = Anim2;
        else if (sailState == From2To1)
            sailState = Anim1;
    } else {
        // One draw per finished cycle: in Anim1 or Anim2, 1 makes the wind drop, 0 starts the move
        // to the other pose, and other values repeat the cycle. The two transitions ignore the
        // draw and go on to their end pose.
        const int c = RandomInt(0, 10);
        if ((sailState == Anim1 || sailState == Anim2) && c == 1)
            windDropping = true;
        else if (sailState == Anim1 && c == 0)
            sailState = From1To2;
        else if (sailState == Anim2 && c == 0)
            sailState = From2To1;
        else if (sailState == From2To1)
            sailState = Anim1;
        else if (sailState == From1To2)
            sailState = Anim2;
    }
}

void RanchWindmill::AcceptMessage(const Message& message)
{
    if (message.is("AddBroken")) {
        // From the usual target of 1 this asks for 4, and repeated messages add up until the gust
        // ends and sets the target back to 1. A calm in progress delays the gust, unless the
        // windmill is held.
        gust = true;
        targetSpeed += 3.0f;
        if (sailState == Anim1)
            sailState = From1To2;
        else if (sailState == Anim2)
            sailState = From2To1;
    } else if (message.is("StopAnimationPurchase")) {
        held = true;
    } else if (message.is("StartAnimationPurchase")) {
        held = false;
        // Released sails start at the weakest wind and pick up from there, unless the wind is
        // dropping.
        windFactor = 0.5f;
    }
}

void RanchWindmill::DrawSails() const
{
    if (Render::StreamingAnimation* sails = CurrentSails())
        sails->DrawAt(posAnim);
}

void RanchWindmill::Draw()
{
    backEffects.Draw();
    if (highlightMode) {
        DrawHighlighted();
    } else {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        if (texture) {
            texture->Bind();
            texture->Draw(IPoint(0, 0));
        }
        // Drawn inside the translated matrix, which makes posAnim an offset from the windmill's
        // own position.
        DrawSails();
        renderDevice.PopMatrix();
    }
    frontEffects.Draw();
}

void RanchWindmill::DrawHighlighted()
{
    if (highlightPause > 0.0f)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // The fall takes a from 0 to 1, which is the first 0.625 of the progress; the squash takes the
    // rest, up to 1.6.
    const float a = 1.6f * highlightProgress;
    const float w = texture ? static_cast<float>(texture->imageWidth) : 0.0f;
    const float h = texture ? static_cast<float>(texture->imageHeight) : 0.0f;
    float k = 0.0f;
    if (a <= 1.0f) {
        renderDevice.Translate(Vector3(0.0f, 540.0f * (1.0f - ease(a, 1.0f, 0.0f)), 0.0f));
    } else {
        // s runs from 0 to 2 while a goes from 1 to 1.6, so k swells from 0 to 1 and returns to 0.
        // At progress 0.8125, a is 1.3, s is 1 and the squash is deepest.
        const float s = a <= 1.3f ? (a - 1.0f) / 0.3f : (a - 1.3f) / 0.3f + 1.0f;
        k = std::sin(s * kPi / 2.0f);
    }
    if (texture) {
        if (!mesh) {
            mesh.reset(new GridMesh(kMeshColumns, kMeshRows, true));
        }
        // The image may fill just part of its texture, so the texture coordinates end at image
        // size over texture size. The max keeps a zero size from dividing.
        mesh->SetRect(IRect(0, 0, texture->imageWidth, texture->imageHeight), 0.0f,
                      w / std::max(1, texture->textureWidth), 0.0f, h / std::max(1, texture->textureHeight));
        for (int j = 0; j < kMeshColumns; ++j) {
            const float c = j == 0 ? -1.0f : 1.0f;
            for (int i = 0; i < kMeshRows; ++i) {
                const float row = static_cast<float>(i) / 10.0f;
                // The two columns move apart, most at row 5, while the rows sink in proportion to
                // their index and row 0 stays put. With w = 200 and k = 1, row 5 moves 16 to each
                // side.
                mesh->SetVertexOffset(j, i, w * std::sin(row * kPi) * k * c * 0.08f, h * -row * k * 0.1f, 0);
            }
        }
        texture->Bind();
        mesh->Draw();
    }
    // The same shift as mesh row 5 gets, 0.5 * 0.1 * h * k, so the sails ride down with the
    // squashed body.
    renderDevice.Translate(Vector3(0.0f, -0.05f * h * k, 0.0f));
    DrawSails();
    renderDevice.PopMatrix();
}

void RanchWindmill::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObjectWithEffect::SaveToXml(element);
    // InsertEndChild stores a clone of the temporary and returns that clone, so the attributes
    // must be set on the returned node. The constructor reads this child back.
    TiXmlElement* pos = element->InsertEndChild(TiXmlElement("PosAnim"))->ToElement();
    pos->SetAttribute("x", posAnim.x);
    pos->SetAttribute("y", posAnim.y);
}

GardenObject* CreateRanchWindmill(const GardenXmlNode* e, const std::string& n) { return new RanchWindmill(e, n); }
