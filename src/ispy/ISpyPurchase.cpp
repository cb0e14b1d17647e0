/*
 * Takes a findable item from the click to its arrival at a customer. OnClick asks the screen
 * whether the item is wanted and where the customer is, then moves the state from Idle to Lifting
 * and lays out the path. Update drives UpdateShade, which lifts the item for a second, flies it
 * along the path and ends in Gone, telling the screen of the find. DrawFound and DrawShade read
 * the position, scale, angle and alphas left by that step. The field's scale curves have to be
 * read before its items are built, since the constructor takes them over.
 */
#include "ispy/ISpyPurchase.h"

#include "ispy/ISpyField.h"

#include "core/Log.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace {

const float kPi = 3.14159265f;

void SendToScreen(const std::string& name, const std::string& data)
{
    if (GUI::Widget* screen = FindISpyScreen())
        screen->AcceptMessage(Message(name, data));
}

// Two equal keys give the curve a segment to run along, so it can be sampled like one read from a
// file.
void MakeConstant(SplinePath<float>& curve, float value)
{
    curve.Clear();
    curve.addKey(value);
    curve.addKey(value);
    curve.CalculateGradient(false);
}

// Keys are added in document order and only "x" is read; a point whose "x" is absent or unreadable
// counts as 0. With fewer than two points the curve turns constant, at the single point's value or
// at 1 when there is none.
void ReadCurve(TiXmlElement* root, const char* name, const std::string& file, SplinePath<float>& curve)
{
    curve.Clear();
    TiXmlElement* element = root ? root->FirstChildElement(name) : nullptr;
    if (element) {
        for (TiXmlElement* point = element->FirstChildElement("Point"); point;
             point = point->NextSiblingElement("Point")) {
            float x = 0.0f;
            if (const char* text = point->Attribute("x"))
                std::sscanf(text, "%f", &x);
            curve.addKey(x);
        }
    }
    const std::size_t count = curve.keyCount();
    if (count >= 2) {
        curve.CalculateGradient(false);
        return;
    }
    const float value = count == 1 ? curve.keys[0].value : 1.0f;
    appLog.WriteError("ISpyPurchase", file + ": the curve \"" + name + "\" has " + std::to_string(count) +
                                          " point(s); found items keep the scale " + std::to_string(value));
    MakeConstant(curve, value);
}

} // namespace

// ---- ISpyFlightCurves --------------------------------------------------------------

ISpyFlightCurves::ISpyFlightCurves()
{
    MakeConstant(scale, 1.0f);
    MakeConstant(flyScale, 1.0f);
}

void ISpyFlightCurves::Read(const std::string& settingsFile)
{
    TiXmlDocument doc;
    std::string problem;
    TiXmlElement* root = nullptr;
    if (LoadISpyXml(settingsFile, doc, &problem))
        root = doc.RootElement();
    else
        appLog.WriteError("ISpyPurchase", problem + "; found items keep their size");
    // This also catches a document that loaded but has no root element; without it ReadCurve would
    // report each curve separately.
    if (!root) {
        MakeConstant(scale, 1.0f);
        MakeConstant(flyScale, 1.0f);
        return;
    }
    ReadCurve(root, "ScaleSpline", settingsFile, scale);
    ReadCurve(root, "FlyScaleSpline", settingsFile, flyScale);
}

// ---- ISpyPurchase ------------------------------------------------------------------

ISpyPurchase::ISpyPurchase(TiXmlElement* element, ISpyField* field)
    : ISpyItem(element, field)
{
    // The flight position starts at the item's own place, so during the lift it is drawn where it
    // was found.
    flightPosition = Vector3(static_cast<float>(origin.x), static_cast<float>(origin.y), -100.0f);
    if (owner) {
        scaleCurve = owner->flightCurves.scale;
        flightScaleCurve = owner->flightCurves.flyScale;
    } else {
        // An item without a field gets the default curves, constant at 1, and so keeps its size in
        // flight.
        const ISpyFlightCurves constant;
        scaleCurve = constant.scale;
        flightScaleCurve = constant.flyScale;
    }
    const char* nameText = element ? element->Attribute("name") : nullptr;
    if (nameText && *nameText)
        name = nameText;
    else if (element && element->Attribute("group"))
        name = "include in group";
    // Half of this size is the centre about which the found item scales and turns, and by which
    // the path's end is set back. Without a picture that centre is the corner.
    if (texture) {
        width = static_cast<float>(texture->GetBitmapRect().width);
        height = static_cast<float>(texture->GetBitmapRect().height);
    }
    if (TiXmlElement* attributes = element ? element->FirstChildElement("attributes") : nullptr)
        noFlyingShadow = attributes->Attribute("no_flying_shadow") != nullptr;
}

void ISpyPurchase::Draw()
{
    if (state < 0 || state == Gone)
        return;
    if (state == Idle)
        ISpyItem::Draw();
    else
        DrawFound();
}

void ISpyPurchase::DrawShade()
{
    if (noFlyingShadow)
        return;
    renderDevice.PushMatrix();
    PushAlpha(flightAlpha);
    PushAlpha(1.0f - shadowFade);
    renderDevice.Translate(Vector3(width / 2.0f, height / 2.0f, 0.0f));
    renderDevice.Translate(flightPosition);
    PushColor(Color(0, 0, 0, 77));
    Vector3 d = flightPosition - Vector3(230.0f, 480.0f, 0.0f);
    d.x *= 0.25f;
    d.y *= 0.5f;
    // The shadow drifts away from the item as it fades, by a share that grows from 0 to 1. At
    // shadowFade = 0.5 the share is about 0.29, so an item at (630, 480) has d = (100, 0) and its
    // shadow moves some 29 units aside.
    renderDevice.Translate(d * (1.0f - std::cos(shadowFade * kPi / 2.0f)));
    renderDevice.Translate(Vector3(shadowLift * 0.5f, -shadowLift, 0.0f));
    // By the end of its fade the shadow has shrunk to half the item's scale.
    const float s = (1.0f - shadowFade * 0.5f) * scale;
    renderDevice.Scale(s, s, s);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), wobbleAngle);
    // Takes off the item's own place and half its size, so that the scaling and the turn above
    // work about the picture's centre.
    renderDevice.Translate(Vector3(-(static_cast<float>(origin.x) + width / 2.0f),
                                   -(static_cast<float>(origin.y) + height / 2.0f), 0.0f));
    ISpyItem::Draw();
    PopColor();
    PopAlpha();
    PopAlpha();
    renderDevice.PopMatrix();
}

void ISpyPurchase::UpdateShade(float dt)
{
    wobbleTime += 5.0f * dt;
    if (state == Lifting || state == Flying) {
        const float T = wobbleTime;
        // The angle is computed afresh at each step and stays within 30 degrees either way. The
        // factors applied further down therefore do not pile up from frame to frame.
        wobbleAngle = 20.0f * std::sin(0.2f * T + 1.34f) * std::sin(0.152f * T + 2.3223f) -
                      10.0f * std::sin(0.2f * T + 0.423f) * std::sin(0.7f * T + 0.123f);
    }

    if (state == Lifting) {
        phaseTime += dt;
        const float t = phaseTime;
        if (t < 1.0f) {
            scale = scaleCurve.getGlobalFrame(t);
            // The wobble is held at zero for the first half second and then grows in: at t = 0.75
            // the factor is 0.5.
            const float f = 2.0f * (t - 0.5f);
            wobbleAngle = f > 0.0f ? wobbleAngle * f : 0.0f;
            shadowLift = 20.0f * t;
        } else {
            trailOn = true;
            state = Flying;
            shadowLift = 20.0f;
            scale = 1.0f;
            // The phase time is shared by both stages and has to start again from 0, or the flight
            // would begin at its end.
            phaseTime = 0.0f;
        }
    } else if (state == Flying) {
        // Here the phase time is the share of the path covered, not seconds: a flightSpeed of 0.5
        // makes the flight last two seconds.
        phaseTime += dt * flightSpeed;
        const float t = phaseTime;
        if (t < 1.0f) {
            scale = flightScaleCurve.getGlobalFrame(ease(t, 0.8f, 0.2f));
            flightPosition = flightPath.GetPoint(ease(t, 0.2f, 0.3f));
            wobbleAngle *= std::cos(t * kPi / 2.0f);
            if (t > 0.85f) {
                trailOn = false;
                // The last 15 percent of the flight fades the item out; at t = 0.925 its alpha is
                // about 0.71.
                flightAlpha = std::cos((t - 0.85f) / 0.15f * kPi / 2.0f);
            }
            shadowFade = t < 0.3f ? t / 0.3f : 1.0f;
        } else {
            scale = flightScaleCurve.getGlobalFrame(1.0f);
            flightPosition = flightPath.GetPoint(1.0f);
            phaseTime = 0.0f;
            wobbleAngle = 0.0f;
            // The state changes before the message goes out, and leaving Flying means that this
            // branch reports the find once.
            state = Gone;
            SendToScreen("Find Item", objectId);
        }
    }

    // The trail takes a quarter of a second to fade fully in or out.
    trailAlpha = trailOn ? std::min(1.0f, trailAlpha + 4.0f * dt) : std::max(0.0f, trailAlpha - 4.0f * dt);
    // The path's points carry depths below zero; the item is drawn flat, so the depth is dropped
    // after each step.
    flightPosition.z = 0.0f;
    if (phaseTime > 1.0f)
        phaseTime = 1.0f;

    // This check has to come before any use of the trail, because the pointer may refer to an
    // effect that is no longer held.
    if (trail && !foundEffects.Holds(trail))
        trail = nullptr; // removed by the effect service
    if (trail) {
        const Vector3 offset = GetShadePoint(FPoint(0.0f, 0.0f), false);
        trail->SetPosition(FPoint(width / 2.0f + flightPosition.x + offset.x,
                                  height / 2.0f + flightPosition.y + offset.y));
        trail->Update(dt);
        if (trail->finished)
            trail = nullptr;
    }
}

// Returns true only when the flight has begun. Every refusal comes before the state changes, so a
// refused item stays Idle and can be clicked again.
bool ISpyPurchase::OnClick(const IPoint& point)
{
    if (!HitTest(point) || state != Idle || !IsWanted())
        return false;
    GUI::Widget* screen = FindISpyScreen();
    if (!screen)
        return false;
    Message answer = screen->QueryState(Message("Get Customer Pos", objectId));
    if (!answer.getVariables().findName("pos"))
        return false;
    IPoint pos;
    try {
        pos = answer.getVariables().getPoint("pos");
    } catch (const std::exception&) {
        return false; // "pos" is not a point
    }
    // A customer's place counts as unusable only when both coordinates are below -100; (-200, 300)
    // is still accepted.
    if (pos.x < -100 && pos.y < -100)
        return false;

    // Set before the messages are sent, so that IsFound already answers true while the screen
    // handles them and a second click is refused.
    state = Lifting;
    SendToScreen("CustumerReady", objectId);
    SendToScreen("ShadowDisapp", objectId);
    // StartFlight reads this point for the path's end, so it has to be stored first.
    customerPoint = Vector3(static_cast<float>(pos.x), static_cast<float>(pos.y), 0.0f);
    StartFlight();

    trail = foundEffects.AddEffect("ShleifPredmet");
    if (trail) {
        const Vector3 offset = GetShadePoint(FPoint(0.0f, 0.0f), false);
        trailOffset = FPoint(offset.x, offset.y);
        trail->SetPosition(FPoint(GetPosition()) + trailOffset);
        trail->Reset();
    }
    return true;
}

void ISpyPurchase::StartFlight()
{
    flightPath.Clear();
    flightPath.AddPointTwice(Vector3(static_cast<float>(origin.x), static_cast<float>(origin.y), -200.0f));
    // The middle of the path is scattered so that flights differ. A draw of 16384 gives r1 = 0 and
    // r2 = -100, which puts the point at (512, 284).
    const float r1 = 200.0f * static_cast<float>(RandomDraw()) / 32768.0f - 100.0f;
    const float r2 = 200.0f * static_cast<float>(RandomDraw()) / 32768.0f - 200.0f;
    flightPath.AddPointTwice(Vector3(512.0f + r1, 384.0f + r2, -100.0f));
    // Set back by half the picture, because drawing adds that half again: the item's centre
    // arrives at the customer's point.
    flightPath.AddPointTwice(Vector3(customerPoint.x - width / 2.0f, customerPoint.y - height / 2.0f, 0.0f));
    flightPath.ComputeTangents(false);

    // The length is measured from (0, 0, 0), so it includes the distance of
    // the path's start from there.
    float length = 0.0f;
    Vector3 previous;
    // Sixteen straight pieces stand in for the curve's length; the tangents have to be computed
    // before the path is sampled.
    for (int i = 0; i <= 16; ++i) {
        const Vector3 p = flightPath.GetPoint(static_cast<float>(i) / 16.0f);
        length += (p - previous).Length();
        previous = p;
    }
    // Longer paths get a smaller step, so that flights run at about 800 units a second: a length
    // of 1600 gives 0.5 and a flight of two seconds.
    flightSpeed = 800.0f / length;
}

void ISpyPurchase::SetMousePoint(const IPoint& point)
{
    mousePoint = point;
}

void ISpyPurchase::AcceptParentMessage(const Message&) {}

// The calls name their class, so the base's shade step and this class's flight step both run. A
// negative state stops all of it.
void ISpyPurchase::Update(float dt)
{
    if (state < 0)
        return;
    ISpyItem::UpdateShade(dt);
    ISpyItem::Update(dt);
    ISpyPurchase::UpdateShade(dt);
}

void ISpyPurchase::MouseMove(const IPoint& point)
{
    mousePoint = point;
}

bool ISpyPurchase::IsFound()
{
    // An item counts as found from the click on, not from its arrival; any state other than Idle
    // qualifies.
    return state != Idle;
}

// Ends the item without a flight: nothing more of it is drawn, and no "Find Item" message is sent
// from here.
void ISpyPurchase::HideShade()
{
    state = Gone;
    noFlyingShadow = true;
    SendToScreen("HideShadow", objectId);
}

bool ISpyPurchase::IsWanted()
{
    GUI::Widget* screen = FindISpyScreen();
    // Without a screen nothing is wanted, so OnClick refuses the item.
    if (!screen)
        return false;
    return screen->QueryState(Message("Is Need", objectId)).is("ItemFound");
}

void ISpyPurchase::DrawFound()
{
    renderDevice.PushMatrix();
    PushAlpha(trailAlpha);
    // The effects are drawn first, so the item lies over its trail, and they fade by their own
    // alpha rather than the item's.
    foundEffects.Draw();
    PopAlpha();
    renderDevice.PopMatrix();

    renderDevice.PushMatrix();
    PushAlpha(flightAlpha);
    renderDevice.Translate(Vector3(width / 2.0f, height / 2.0f, 0.0f));
    // The same chain of transforms as in DrawShade, without the shadow's drift, lift and
    // shrinking. The two have to stay alike for the shadow to match the item.
    renderDevice.Translate(flightPosition);
    renderDevice.Scale(scale, scale, scale);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), wobbleAngle);
    renderDevice.Translate(Vector3(-(static_cast<float>(origin.x) + width / 2.0f),
                                   -(static_cast<float>(origin.y) + height / 2.0f), 0.0f));
    ISpyItem::Draw();
    PopAlpha();
    renderDevice.PopMatrix();
}
