/*
 * Shows ranch pictures whose texture depends on a project number, and runs the ball's flight on
 * top of the same class. Here a highlight hides instead of revealing: SetHighlight sets the mode,
 * Draw skips the picture while it is set, and UpdateHighlight clears it after the pause. The ball
 * takes lpTime as the clock of its states: "StartFly" puts it in Waiting, and Update takes it
 * through Flying to Lying.
 */
#include "ranch/LP_StaticTexture.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

const float kBallPi = 3.14159265f;
// A bought store hides the pictures that stand within 80 pixels of this point.
const IPoint kStorePoint(180, 460);
const int kStoreRadiusSquared = 80 * 80;
const float kStoreHidePause = 10.0f;

} // namespace

// ---- LP_StaticTexture ------------------------------------------------------------------------

LP_StaticTexture::LP_StaticTexture(const GardenXmlNode* element, const std::string& objectName)
    : LP_StaticTexture(element, objectName, true)
{
}

LP_StaticTexture::LP_StaticTexture(const GardenXmlNode* element, const std::string& objectName, bool loadTexture)
    : GardenObject(element, objectName)
{
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    project = GardenIntAttribute(element, "project", 0);
    if (loadTexture)
        LoadProjectTexture();
}

void LP_StaticTexture::LoadProjectTexture()
{
    texture = texID == "NoTex" ? nullptr
                               : Core::resourceManager.GetTexture("#" + texID + std::to_string(project), true);
}

void LP_StaticTexture::DrawPicture() const
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (mirror) {
        // Scaling by -1 alone would put the picture left of x. After the shift by the width, a
        // local point p lands at width - p, so a picture 100 wide still covers 0 to 100.
        renderDevice.Translate(Vector3(static_cast<float>(texture->GetBitmapRect().width), 0.0f, 0.0f));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    }
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void LP_StaticTexture::Draw()
{
    if (highlightMode || !HasTexture())
        return;
    DrawPicture();
}

void LP_StaticTexture::Update(float dt)
{
    if (highlightMode)
        UpdateHighlight(dt);
    lpTime += dt;
}

void LP_StaticTexture::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    highlightProgress = 0.0f;
    highlightMode = 0;
    highlightPause = 0.0f;
}

void LP_StaticTexture::SetHighlight(uint8_t mode, float pause)
{
    highlightMode = mode;
    // A pause of -1000 also falls back to buyPause, which is left unchanged here. If that is not
    // positive either, the next update shows the picture again.
    highlightPause = pause > 0.0f ? pause : buyPause;
}

IRect LP_StaticTexture::GetRect() const
{
    if (!HasTexture())
        return IRect(GardenTrunc(x), GardenTrunc(y), 100, 100);
    const IRect image = texture->GetBitmapRect();
    return IRect(GardenTrunc(x), GardenTrunc(y), image.width, image.height);
}

Message LP_StaticTexture::QueryState(const Message& query)
{
    if (query.is("GetProject"))
        return Message(project);
    return Message();
}

void LP_StaticTexture::AcceptMessage(const Message& message)
{
    if (message.is("SetTexture")) {
        // A picture without a texture stays that way: once texID is "NoTex", neither this message
        // nor "SetProject" brings one back.
        if (!HasTexture())
            return;
        project = message.getIntegerParam();
        texID = message.getData();
        LoadProjectTexture();
    } else if (message.is("SetProject")) {
        if (!HasTexture())
            return;
        VariableSet values = Message(message).getVariables();
        project = values.getInt("arrow");
        mirror = values.getBool("mirror");
        LoadProjectTexture();
    } else if (message.is("SetBuyingFromStore")) {
        const IRect r = GetRect();
        // Measured from the picture's centre, in long long so that the squares do not overflow an
        // int. A 100 by 100 picture at 150, 400 has its centre at 200, 450: 20 * 20 + 10 * 10 =
        // 500 is below 6400, so it hides. One exactly 80 pixels away stays visible.
        const long long dx = static_cast<long long>(r.x) + r.width / 2 - kStorePoint.x;
        const long long dy = static_cast<long long>(r.y) + r.height / 2 - kStorePoint.y;
        if (dx * dx + dy * dy < kStoreRadiusSquared)
            SetHighlight(1, kStoreHidePause);
    }
}

void LP_StaticTexture::SaveToXml(TiXmlElement* element)
{
    GardenObject::SaveToXml(element);
    if (!element)
        return;
    element->SetAttribute("type", "lpStaticTexture");
    element->SetAttribute("texID", texID.c_str());
    element->SetAttribute("project", project);
}

GardenObject* CreateLP_StaticTexture(const GardenXmlNode* element, const std::string& name)
{
    return new LP_StaticTexture(element, name);
}

// ---- Ball ----------------------------------------------------------------------------------------

Ball::Ball(const GardenXmlNode* element, const std::string& objectName)
    : LP_StaticTexture(element, objectName, false)
{
    // Replaces what the base read from the element; a saved ball carries "NoTex", which would make
    // HasTexture false.
    texID = "Ball";
    texture = Core::resourceManager.GetTexture("#Ball", true);
}

void Ball::Draw()
{
    if (!HasTexture() || ballState == Waiting || highlightMode)
        return;
    PushAlpha(ballAlpha);
    DrawPicture();
    PopAlpha();
}

void Ball::MouseMove(const IPoint& m)
{
    const int bx = GardenTrunc(x), by = GardenTrunc(y);
    // The box is fixed at 15 by 25 with its edges left out, whatever the picture's size: a ball at
    // x 100 is hit from 101 to 114.
    const bool hit = bx < m.x && m.x < bx + 15 && by < m.y && m.y < by + 25;
    underMouse = mouseOver = hit;
}

void Ball::Update(float dt)
{
    if (highlightMode)
        UpdateHighlight(dt);
    // One field, two scales: seconds from -1.5 up to 0 while waiting, then the fraction of the
    // flight from 0 to 1.
    float& ballTime = lpTime;
    if (ballState == Waiting) {
        ballTime += dt;
        if (ballTime >= 0.0f) {
            ballTime = 0.0f;
            ballState = Flying;
            // x and y still hold the old place in this frame; alpha 0 keeps the ball unseen until
            // the next update moves it onto the route.
            ballAlpha = 0.0f;
        }
        return;
    }
    if (ballState != Flying)
        return;
    ballAlpha = std::fmin(1.0f, ballAlpha + 50.0f * dt);
    ballTime += kFlightRate * dt;
    if (ballTime >= 1.0f) {
        ballState = Lying;
        x = static_cast<float>(endPos.x);
        y = static_cast<float>(endPos.y);
        yBound = 7.0f;
        ballTime = 0.0f;
        return;
    }
    const float e = ease(ballTime, 0.0f, 0.2f);
    // Set afresh from the two end points, so that the lift added to y below does not pile up from
    // frame to frame.
    x = Math::Lerp(static_cast<float>(startPos.x), static_cast<float>(endPos.x), e);
    y = Math::Lerp(static_cast<float>(startPos.y), static_cast<float>(endPos.y), e);
    // A high arc, then two bounces; the depth key stays the ground point's.
    const float f = 1.4f * ballTime;
    if (f < 1.0f) {
        // Each hop is half a sine, zero at both ends, so y has no step at f = 1 or 1.3, which is
        // ballTime 0.71 and 0.93. At ballTime 0.5, f is 0.7 and the lift about 162.
        const float lift = 200.0f * std::sin(kBallPi * f);
        y += lift;
        yBound = 7.0f - lift;
    } else if (f < 1.3f) {
        y += 50.0f * std::sin(kBallPi * (f - 1.0f) / 0.3f);
        yBound = 7.0f;
    } else {
        y += 10.0f * std::sin(kBallPi * (f - 1.3f) / 0.1f);
    }
}

void Ball::AcceptMessage(const Message& message)
{
    // Handled here because the base would append the project number to the name, and the ball's
    // texture is looked up without one.
    if (message.is("SetTexture")) {
        if (!HasTexture())
            return;
        texID = message.getData();
        texture = Core::resourceManager.GetTexture("#" + texID, true);
    } else if (message.is("SetProject")) {
        if (HasTexture())
            mirror = Message(message).getVariables().getBool("mirror");
    } else if (message.is("StartFly")) {
        VariableSet values = Message(message).getVariables();
        lpTime = -kWaitTime;
        startPos = values.getPoint("startPos");
        endPos = values.getPoint("endPos");
        ballState = Waiting;
        ballAlpha = 0.0f;
    } else if (message.is("ShowBall")) {
        ballState = Lying;
    } else if (message.is("HideBall")) {
        ballState = Idle;
    } else {
        // The rest goes to the base, so "SetBuyingFromStore" hides a ball near the store too.
        LP_StaticTexture::AcceptMessage(message);
    }
}

void Ball::SaveToXml(TiXmlElement* element)
{
    GardenObject::SaveToXml(element);
    if (!element)
        return;
    element->SetAttribute("type", "Ball");
    element->SetAttribute("texID", "NoTex");
}

GardenObject* CreateBall(const GardenXmlNode* element, const std::string& name) { return new Ball(element, name); }
