/*
 * Turns messages into the fading and ringing of a two-part telephone. AcceptMessage sets state,
 * Update advances it frame by frame, and the draw methods read the result from visibility and
 * ringTime. The fade and the ring share phoneTimer, and both wait while it is above zero. While
 * highlightMode is set, UpdateHighlight runs last in Update, so its visibility replaces the
 * fade's.
 */
#include "ranch/GardenPhone.h"

#include "base/GameSounds.h"

#include "core/IResourceManager.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

// Where the handset lies on the body.
const IPoint kHandset(-1, 15);

void DrawAt(Render::Texture* picture, const IPoint& at)
{
    if (!picture)
        return;
    picture->Bind();
    picture->Draw(at);
}

float Value(const Message& message, const char* name)
{
    Message copy = message;
    return copy.getVariables().getFloat(name);
}

} // namespace

GardenPhone::GardenPhone(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    // Set after the base constructor has run, so it holds whatever the element says.
    activeObject = true;
    bodyTexture = Core::resourceManager.GetTexture("PhoneBody", true);
}

void GardenPhone::DrawStill() const
{
    DrawAt(bodyTexture, IPoint(0, 0));
    DrawAt(texture, kHandset);
}

void GardenPhone::Draw()
{
    // DrawHighlighted pushes visibility itself; leaving before the push here keeps it from being
    // applied twice.
    if (highlightMode) {
        DrawHighlighted();
        return;
    }
    PushAlpha(visibility);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (!ringing) {
        DrawStill();
    } else {
        DrawAt(bodyTexture, IPoint(0, 0));
        if (texture) {
            const int w = texture->imageWidth, h = texture->imageHeight;
            const float r = ringTime;
            renderDevice.Translate(Vector3(static_cast<float>(kHandset.x), static_cast<float>(kHandset.y), 0.0f));
            // Moves the origin to the handset's centre plus the shake, so that the rotation turns
            // it about its middle; the draw then steps back by the same halves. At ringTime 0
            // every sine is 0 and the handset lies exactly at kHandset.
            renderDevice.Translate(Vector3(static_cast<float>(w / 2) + std::sin(34.0f * r),
                                           static_cast<float>(h / 2) + 3.0f * std::sin(2.0f * r), 0.0f));
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), 10.0f * std::sin(40.0f * r));
            DrawAt(texture, IPoint(-(w / 2), -(h / 2)));
        }
    }
    renderDevice.PopMatrix();
    PopAlpha();
}

void GardenPhone::DrawHighlighted()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    PushAlpha(visibility);
    renderDevice.Translate(Vector3(x, y, 0.0f));
    DrawStill();
    PopAlpha();
    renderDevice.PopMatrix();
}

void GardenPhone::DrawOverlay() { effects.Draw(); }

void GardenPhone::DrawBlinking()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    // The wave runs between 0 and 1, and the clamp keeps rounding from wrapping the byte. At
    // blinkTime 0 it gives 0.5, an alpha of 127.
    const float value = std::fmin(1.0f, std::fmax(0.0f, 0.5f + 0.5f * std::sin(5.0f * blinkTime)));
    PushColor(Color(255, 255, 255, static_cast<uint8_t>(value * 255.0f)));
    DrawStill();
    PopColor();
    renderDevice.PopMatrix();
}

void GardenPhone::Update(float dt)
{
    blinkTime += dt;
    if (phoneTimer > 0.0f) {
        phoneTimer -= dt;
    } else {
        if (ringing) {
            if (!ringStarted) {
                gameSounds().PlaySample("PhoneDzin", false);
                ringStarted = true;
                if (ParticleEffect* effect = effects.AddEffect("PhoneDialog")) {
                    effect->SetPosition(FPoint(x + 9.0f, y + 35.0f));
                    effect->Reset();
                }
            }
            ringTime += dt;
            // With ringTime back at 0 the handset is drawn at rest during the one-second pause;
            // clearing ringStarted lets the next ring play its sound and effect again.
            if (ringTime > 1.0f) {
                phoneTimer = 1.0f;
                ringStarted = false;
                ringTime = 0.0f;
            }
        }
        // A full fade takes a tenth of a second: with dt 0.02 each update moves visibility by 0.2.
        if (disappearing)
            visibility = std::fmax(0.0f, visibility - 10.0f * dt);
        else
            visibility = std::fmin(1.0f, visibility + 10.0f * dt);
    }
    if (highlightMode)
        UpdateHighlight(dt);
}

void GardenPhone::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        visibility = 0.0f;
        return;
    }
    highlightProgress += dt * buyTimeScale;
    visibility = highlightProgress;
    if (highlightProgress > 1.0f) {
        highlightMode = 0;
        highlightPause = 0.0f;
        visibility = 1.0f;
    }
}

void GardenPhone::MouseMove(const IPoint& m)
{
    // GardenTrunc saturates, so the sums are done in long long to avoid overflow. Both ends are
    // exclusive: at x = 100 the columns 99 to 119 hit.
    const long long X = GardenTrunc(x), Y = GardenTrunc(y);
    const bool over = X - 2 < m.x && m.x < X + 20 && Y - 2 < m.y && m.y < Y + 30;
    underMouse = over;
    mouseOver = over;
}

// Relies on the last MouseMove; the click's own point is not tested.
bool GardenPhone::MouseDown(const IPoint&) { return underMouse; }

void GardenPhone::AcceptMessage(const Message& message)
{
    if (message.is("SetTexture")) {
        texture = Core::resourceManager.GetTexture(message.getData(), true);
    } else if (message.is("StartDisappear")) {
        phoneTimer = Value(message, "pause");
        disappearing = true;
        // Stays fully shown until the pause has run out, then Update fades it.
        visibility = 1.0f;
        ringTime = 0.0f;
        ringing = false;
    } else if (message.is("StartAppear")) {
        // A ringing phone only falls silent, and one that is not disappearing is left alone, so it
        // does not blink out and in again.
        if (ringing) {
            ringing = false;
        } else if (disappearing) {
            phoneTimer = Value(message, "pause");
            visibility = 0.0f;
            disappearing = false;
            ringTime = 0.0f;
        }
    } else if (message.is("StartDzin")) {
        ringing = true;
        ringTime = 0.0f;
        ringStarted = false;
        // The first ring waits half a second.
        phoneTimer = 0.5f;
    } else if (message.is("EndDzin")) {
        ringing = false;
    }
}

void GardenPhone::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("type", "Phone");
    element->SetAttribute("texID", texID.c_str());
}

GardenObject* CreateGardenPhone(const GardenXmlNode* element, const std::string& name)
{
    return new GardenPhone(element, name);
}
