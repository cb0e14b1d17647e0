/*
 * Simulates a rocking chair as a damped spring and plays the darts board's purchase. For the
 * chair, mouse strokes and messages change only the speed or the seat state; Update turns the
 * speed into an angle and the angle into an animation frame. For the board, SetHighlight arms the
 * show, UpdateHighlight counts the pause and then the progress, and DrawHighlighted derives scale
 * and glint from that progress.
 */
#include "ranch/RanchKreslo.h"

#include "controls/JingleController.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

// ---- the rocking chair -------------------------------------------------------------------------

RanchKreslo::RanchKreslo(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    // Without the attribute the object's own name serves as the animation's name.
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    activeObject = GardenAttribute(element, "activeObject") == "true";
    animation = Core::resourceManager.GetStreamingAnimation(texID);
    frames = animation ? animation->GetFrameCount() : 0;
    // The middle frame is the chair at rest, angle 0. With no frames the chair stays in the scene,
    // but DrawFrame and the frame choice in Update skip it.
    if (frames > 0)
        animation->SetFrame(frames / 2);
    else
        appLog.WriteError("RanchKreslo", "the chair " + objectName + " has no animation " + texID +
                                             " with frames; it is not drawn");
}

RanchKreslo::~RanchKreslo() = default;

int RanchKreslo::FrameForAngle() const
{
    // Half a turn spans all frames around the middle one. With 60 frames, angle 0 gives 30, 45
    // gives 45 and -90 gives 0; larger angles are held at the first or last frame.
    const int frame = static_cast<int>(angle / 180.0f * static_cast<float>(frames) + static_cast<float>(frames / 2));
    return std::max(0, std::min(frames - 1, frame));
}

void RanchKreslo::DrawFrame()
{
    if (!animation || frames <= 0)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    animation->SetPosition(IPoint(0, 0));
    animation->Draw();
    renderDevice.PopMatrix();
}

void RanchKreslo::Draw()
{
    if (seatState == 2)
        return;
    // The chair's DrawHighlighted is empty, so it stays invisible while the pause runs.
    if (highlightMode) {
        DrawHighlighted();
        return;
    }
    DrawFrame();
}

void RanchKreslo::DrawBlinking() { DrawFrame(); }

void RanchKreslo::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
    } else {
        highlightPause = 0.0f;
        highlightMode = 0;
    }
}

void RanchKreslo::Update(float dt)
{
    // The rocking stands still while the chair is highlighted.
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    // A long frame counts as 0.3 seconds at most, so that one big step cannot fling the chair far
    // past its swing.
    const float h = std::min(dt, 0.3f);
    angle += speed * h * 10.0f;
    // Friction takes 3 a second off the speed. It is left out near zero, where it would otherwise
    // push the speed across to the other sign again and again.
    if (speed > h)
        speed -= 3.0f * h;
    else if (speed < -h)
        speed += 3.0f * h;
    // The spring: the pull grows with the angle and points back to the middle.
    speed -= angle * 1.7f * h;
    // Both must be small to stop. At the end of a swing the speed alone is near 0, and in the
    // middle the angle alone is.
    if (std::fabs(angle) < 3.0f && std::fabs(speed) < 3.0f)
        angle = speed = 0.0f;
    if (animation && frames > 0)
        animation->SetFrame(FrameForAngle());
}

void RanchKreslo::MouseMove(const IPoint& m)
{
    if (seatState != 0)
        return;
    // Points off the 1024 by 768 screen, or a chair tilted past 50, leave everything as it was,
    // lastMouse included.
    if (m.x < 0 || m.x > 1024 || m.y < 0 || m.y > 768 || std::fabs(angle) > 50.0f)
        return;
    const IPoint c(GardenTrunc(x) + 90, GardenTrunc(y) + 100);
    // Only the sideways distance counts: below 400 means within 20 pixels of the seat's middle.
    // The height is tested separately.
    const float d2 = static_cast<float>(c.x - m.x) * static_cast<float>(c.x - m.x);
    if (d2 < 400.0f && m.y > c.y - 30 && m.y < c.y + 50) {
        const float moved = static_cast<float>(lastMouse.x - m.x);
        // A stroke near the middle pushes harder. Moving 2 pixels at a distance of 10 gives (500 -
        // 100) / 100 * 4 = 16; the square of the move is capped at 100, and the resulting speed at
        // 30.
        const float push = (500.0f - d2) / 100.0f * std::min(moved * moved, 100.0f);
        speed += lastMouse.x > m.x ? -push : push;
        if (std::fabs(speed) > 30.0f)
            speed = speed > 0.0f ? 30.0f : -30.0f;
        underMouse = true;
    } else {
        underMouse = false;
    }
    if (activeObject)
        mouseOver = underMouse;
    lastMouse = m;
}

IRect RanchKreslo::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 100, 100); }

void RanchKreslo::AcceptMessage(const Message& message)
{
    if (message.is("SitChair")) {
        seatState = 2;
        // The chair is stopped here, so it starts from the upright frame when "StandChair" gives
        // it its kick.
        angle = speed = 0.0f;
    } else if (message.is("StandChair")) {
        seatState = 0;
        speed = -25.0f;
    } else if (message.is("AddBroken")) {
        speed += 25.0f;
    }
}

void RanchKreslo::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
}

// ---- the darts board ---------------------------------------------------------------------------

RanchDarts::RanchDarts(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    // The size overshoots to 1.05 before it settles at 1. The gradients are calculated once all
    // keys are in.
    for (float key : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f, 1.05f, 1.0f})
        scaleCurve.addKey(key);
    scaleCurve.CalculateGradient(false);
}

void RanchDarts::SetHighlight(uint8_t mode, float pause)
{
    // -1000 is a marker for "use the pause given last time"; any other value is used and
    // remembered in buyPause.
    if (pause == -1000.0f)
        highlightPause = buyPause;
    else
        highlightPause = buyPause = pause;
    highlightProgress = 0.0f;
    highlightMode = mode;
    jinglePlayed = false;
}

void RanchDarts::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress += dt;
    // The show lasts one second after the pause; clearing the mode returns the board to its normal
    // drawing.
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightMode = 0;
        highlightPause = 0.0f;
    }
}

void RanchDarts::DrawHighlighted()
{
    if (highlightPause > 0.0f)
        return;
    // Started here rather than in SetHighlight, so the sound comes with the first picture after
    // the pause.
    if (!jinglePlayed) {
        PlayJingle("BuildDarts", 0.7f, 0.5f);
        jinglePlayed = true;
    }
    if (!texture)
        return;
    // Growth and glint overlap. At progress 0.5, s is 0.85 and the glint 0.15; from about 0.59 on,
    // s is held at 1 while the glint runs on towards 1.
    float s = highlightProgress * 1.7f;
    float glint = 0.0f;
    if (s > 0.7f) {
        glint = s - 0.7f;
        s = std::min(s, 1.0f);
    }
    const float k = scaleCurve.getGlobalFrame(s);
    const float w = static_cast<float>(texture->imageWidth / 2), h = static_cast<float>(texture->imageHeight / 2);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    // Moving by half the picture before and after the scaling makes the board grow from its
    // centre, not from its corner.
    renderDevice.Translate(Vector3(x + w, y + h, 0.0f));
    renderDevice.ScaleUniform(k);
    renderDevice.Translate(Vector3(-w, -h, 0.0f));
    if (glint > 0.0f && glint < 1.0f) {
        DrawTextureGrid(texture, 15, 15, 2.0f, glint, 150, Color(255, 255, 255, 255));
    } else {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    renderDevice.PopMatrix();
}

void RanchDarts::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // The call goes to GardenObject, not to the direct base class, so texID and the aura are
    // written here.
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "RanchDarts");
    element->SetAttribute("texID", texID.c_str());
    WriteTexturedAura(element, alphaAura, false);
}

GardenObject* CreateRanchKreslo(const GardenXmlNode* element, const std::string& name)
{
    return new RanchKreslo(element, name);
}

GardenObject* CreateRanchDarts(const GardenXmlNode* element, const std::string& name)
{
    return new RanchDarts(element, name);
}
