/*
 * Swings hanging objects as a damped pendulum and switches their light effects, and draws a fixed
 * lantern that can be mirrored. Mouse strokes, hits and purchases change omega, Update carries it
 * into theta, and the wind is added only when the angle is drawn. PushFrame places picture, light
 * and aura in one swinging frame. After a purchase SetHighlight rearms the effects, which
 * UpdateHighlight then starts once each.
 */
#include "ranch/RanchLantern.h"

#include "base/GameSounds.h"

#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kTwoPi = 6.28318530717959f;
const float kRadian = 3.14159265358979f / 180.0f;

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// Starts the spawner's effect once until `fired` is cleared again.
void FireOnce(EffectSpawner& spawner, EffectsContainer& target, bool& fired)
{
    // The flag outlasts the effect, so calling this in every update does not start it again when
    // it has run out. To rearm it, both the running effect and the flag have to be cleared.
    if (fired || spawner.RunningEffect())
        return;
    spawner.Spawn(target, IPoint(-1, -1));
    fired = true;
}

// The message's "WindVector"; none (0, 0) when it carries no such point.
FPoint WindOf(const Message& message)
{
    const auto& values = message.getVariables().values();
    const auto found = values.find("WindVector");
    // The pointer form of boost::get gives null for a value of another type instead of throwing.
    const FPoint* wind = found == values.end() ? nullptr : boost::get<FPoint>(&found->second);
    return wind ? *wind : FPoint();
}

} // namespace

const RanchDynamicLantern::Swing RanchDynamicLantern::kLantern = {30.0f, 1.0f, 100.0f, 1.01f, 5.0f};
const RanchDynamicLantern::Swing RanchDynamicLantern::kVegetable = {4.0f, 0.5f, 5.0f, 1.03f, 2.0f};

// ---- RanchDynamicLantern ------------------------------------------------------------------

RanchDynamicLantern::RanchDynamicLantern(const GardenXmlNode* element, const std::string& objectName,
                                         const Swing& constants)
    : GardenStandartObject(element, objectName), swing(constants)
{
    // A random starting phase keeps several lanterns in the same wind from swaying in step.
    windPhase = static_cast<float>(RandomDraw()) / 32767.0f * kTwoPi;
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        maxWindAngle = GardenFloatAttribute(params, "max_wind_angle", maxWindAngle);
        basePointX = GardenFloatAttribute(params, "base_point_x", 0.0f);
        basePointY = GardenFloatAttribute(params, "base_point_y", 0.0f);
        // These two switches count by being present, whatever their value, so even mirror="false"
        // mirrors. SaveToXml therefore leaves them out when they are off.
        mirror = HasGardenAttribute(params, "mirror");
        disableRotate = HasGardenAttribute(params, "disable_rotate");
    }
    constEffect.Load(element, "EffConst");
    constEffect2.Load(element, "EffConst2");
    onBuying2.Load(element, "EffOnBuying2");
    onBuying.Load(element, "EffOnBuying");
    // The size overshoots to 1.1 and settles at 1.
    for (float key : {0.0f, 0.55f, 1.1f, 1.0f})
        appearCurve.addKey(key);
    appearCurve.CalculateGradient(false);
}

RanchDynamicLantern::~RanchDynamicLantern() = default;

bool RanchDynamicLantern::IsClickSampleEnabled() const
{
    // The lantern itself answers false because MouseDown plays its own "LightOn" sample; only a
    // child under the mouse gives true.
    if (underMouse)
        return false;
    for (GardenObject* child : children)
        if (child->IsUnderMouse())
            return true;
    return false;
}

float RanchDynamicLantern::DisplayedAngle() const
{
    const float strength = std::sqrt(wind.x * wind.x + wind.y * wind.y);
    // The sway comes on top of the swing and does not feed back into theta. With a wind of (0.6,
    // 0.8) the strength is 1, so a maxWindAngle of 10 sways the picture by up to 10 degrees to
    // each side of theta.
    return theta + maxWindAngle * std::sin((windPhase + blinkTime) * swing.windFrequency) * strength;
}

// Leaves one matrix pushed, which the caller must pop. The last translation brings the base point
// to the origin, so scaling, turning and mirroring all pivot on it and it lands on x, y.
void RanchDynamicLantern::PushFrame() const
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Scale(scaleX, scaleY, 1.0f);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, -1.0f), DisplayedAngle());
    if (mirror)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(-basePointX, -basePointY, 0.0f));
}

void RanchDynamicLantern::Draw()
{
    if (highlightMode) {
        DrawHighlighted();
        return;
    }
    PushFrame();
    // Drawn inside the frame and before the picture, so the light swings along behind it.
    lightEffects.Draw();
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    // The mode is selected again so that the pop meets the same world stack that PushFrame pushed,
    // whatever the drawing in between selected.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PopMatrix();
}

void RanchDynamicLantern::DrawHighlighted()
{
    const float s = appearCurve.getGlobalFrame(localTimeScale * highlightProgress);
    // PushFrame reads both scales, so they have to be set before it is called.
    scaleX = s;
    scaleY = s;
    PushFrame();
    onBuying2Effects.Draw();
    lightEffects.Draw();
    // The picture waits for the pause to end, but the effects are drawn during it too: onBuying2
    // and the light behind the picture, onBuying in front.
    if (texture && !(highlightPause > 0.0f) && highlightProgress < 1.0f) {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    }
    onBuyingEffects.Draw();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PopMatrix();
}

void RanchDynamicLantern::DrawAura(float time)
{
    if (!auraTexture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.SetBlendMode(2);
    // Pulses between 0 and 0.8, about once in 0.9 seconds, so the aura stays below its full alpha.
    const float pulse = std::max(0.0f, std::min(1.0f, 0.4f - 0.4f * std::cos(7.0f * time)));
    PushAlpha(alphaAura * pulse);
    PushFrame();
    lightEffects.Draw();
    auraTexture->Bind();
    auraTexture->Draw(IPoint(0, 0));
    auraTexture->Draw(IPoint(0, 0));
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // Closes the matrix from PushFrame; the one pushed at the start of this method is closed last.
    renderDevice.PopMatrix();
    PopAlpha();
    renderDevice.SetBlendMode(0);
    renderDevice.PopMatrix();
}

void RanchDynamicLantern::Update(float dt)
{
    GardenStandartObject::Update(dt);
    if (disableRotate)
        return;
    // theta moves by the old omega first; then gravity pulls omega back in proportion to the sine
    // of the new angle, and the damping divides it once per call.
    theta += dt * omega;
    omega = (omega - dt * stiffness * std::sin(theta * kRadian)) / swing.damping;
}

void RanchDynamicLantern::UpdateHighlight(float dt)
{
    GardenStandartObject::UpdateHighlight(dt);
    // Asked in each update, but each effect starts only in the first one after SetHighlight.
    FireOnce(onBuying, onBuyingEffects, onBuyingFired);
    FireOnce(onBuying2, onBuying2Effects, onBuying2Fired);
}

bool RanchDynamicLantern::InHitRect(const IPoint& point) const
{
    if (!texture)
        return false;
    // The box is that of the hanging picture at rest and ignores the swing. With x 500, basePointX
    // 40 and a width of 80 it runs from 460 to 540, edges included. The wide type keeps the sum
    // with the width from overflowing.
    const long long left = GardenTrunc(x - basePointX);
    const long long bottom = GardenTrunc(y - basePointY);
    return left <= point.x && point.x <= left + texture->imageWidth && bottom <= point.y &&
           point.y <= bottom + texture->imageHeight;
}

void RanchDynamicLantern::MouseMove(const IPoint& point)
{
    // The base class goes first because its hover result is replaced below by that of the box.
    GardenStaticTexture::MouseMove(point);
    if (InHitRect(point)) {
        underMouse = true;
        mouseOver = true;
        const float moved = static_cast<float>(point.x) - static_cast<float>(lastMouse.x);
        const float push = std::max(-swing.maxPush, std::min(swing.maxPush, swing.pushFactor * moved));
        // For the same turn, points on opposite sides of the pivot move in opposite directions, so
        // the push changes its sign with the side the mouse is on.
        if (y > static_cast<float>(point.y))
            omega -= push;
        else
            omega += push;
    } else {
        underMouse = false;
        mouseOver = false;
    }
    // Past the largest push angle the limit turns negative and brakes
    // every swing.
    const float limit = stiffness * (std::cos(theta * kRadian) - std::cos(swing.maxPushAngle * kRadian));
    if (omega > limit)
        omega = limit;
    else if (omega < -limit)
        omega = -limit;
    lastMouse = point;
}

bool RanchDynamicLantern::MouseDown(const IPoint& point)
{
    GardenStandartObject::MouseDown(point);
    // During the purchase show a click does not switch the light.
    if (!InHitRect(point) || highlightMode)
        return false;
    lightOn = !lightOn;
    if (lightOn) {
        constEffect.Spawn(lightEffects, IPoint(-1, -1));
        constEffect2.Spawn(lightEffects, IPoint(-1, -1));
    } else {
        lightEffects.KillAll();
    }
    gameSounds().PlaySample("LightOn", false);
    // False even after switching, so the lantern does not claim the click.
    return false;
}

void RanchDynamicLantern::AcceptMessage(const Message& message)
{
    // A hit replaces the current swing rather than adding to it.
    if (message.is("AddBroken"))
        omega = 100.0f;
    else if (message.is("SetWindVector"))
        wind = WindOf(message);
}

void RanchDynamicLantern::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // A small shove, so that the lantern appears swinging.
    omega = 20.0f;
    // Both the running effects and the flags are cleared, since FireOnce refuses to start while
    // either is set.
    onBuying.ClearRunningEffect();
    onBuying2.ClearRunningEffect();
    onBuyingFired = false;
    onBuying2Fired = false;
    lightOn = false;
    lightEffects.KillAll();
}

void RanchDynamicLantern::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    // InsertEndChild returns the stored copy, so the attributes must be set through this pointer.
    // The effects go on the element itself, where the constructor loads them.
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    SetFloat(params, "max_wind_angle", maxWindAngle);
    SetFloat(params, "base_point_x", basePointX);
    SetFloat(params, "base_point_y", basePointY);
    if (mirror)
        params->SetAttribute("mirror", "true");
    if (disableRotate)
        params->SetAttribute("disable_rotate", "true");
    constEffect.Save(element);
    constEffect2.Save(element);
    onBuying2.Save(element);
    onBuying.Save(element);
}

// ---- RanchStaticLantern -------------------------------------------------------------------

RanchStaticLantern::RanchStaticLantern(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    mirror = HasGardenAttribute(element, "mirror");
    onBuying.Load(element, "EffOnBuying");
    // This lantern draws its effects without a frame of its own at x, y, so the effect is moved to
    // the lantern's place once, at loading.
    onBuying.MoveBy(GardenTrunc(x), GardenTrunc(y));
}

RanchStaticLantern::~RanchStaticLantern() = default;

void RanchStaticLantern::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    if (mirror) {
        // Together these steps map a point p to 2x + width - p. With x = 100 and a width of 60,
        // 100 goes to 160 and 160 to 100: the picture is flipped but covers the same place.
        // Effects drawn before the pop are flipped too.
        renderDevice.Translate(Vector3(x, y, 0.0f));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        renderDevice.Translate(Vector3(-static_cast<float>(texture ? texture->imageWidth : 0), 0.0f, 0.0f));
        renderDevice.Translate(Vector3(-x, -y, 0.0f));
    }
    GardenStandartObject::Draw();
    onBuyingEffects.Draw();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PopMatrix();
}

void RanchStaticLantern::UpdateHighlight(float dt)
{
    GardenStandartObject::UpdateHighlight(dt);
    FireOnce(onBuying, onBuyingEffects, fired);
}

void RanchStaticLantern::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // As with the swinging lantern, both have to be cleared before the effect can start again.
    onBuying.ClearRunningEffect();
    fired = false;
}

void RanchStaticLantern::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    if (mirror)
        element->SetAttribute("mirror", "true");
    onBuying.Save(element);
}

GardenObject* CreateRanchDynamicLantern(const GardenXmlNode* element, const std::string& name)
{
    return new RanchDynamicLantern(element, name, RanchDynamicLantern::kLantern);
}

GardenObject* CreateRanchVegetable(const GardenXmlNode* element, const std::string& name)
{
    // A vegetable is the same pendulum as a lantern and differs only in its swing constants.
    return new RanchDynamicLantern(element, name, RanchDynamicLantern::kVegetable);
}

GardenObject* CreateRanchStaticLantern(const GardenXmlNode* element, const std::string& name)
{
    return new RanchStaticLantern(element, name);
}
