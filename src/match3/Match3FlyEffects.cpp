#include "match3/Match3FlyEffects.h"

#include "match3/Chip.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "base/LuaCalls.h"

#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "core/Xml.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <exception>


// ---- curves ---------------------------------------------------------------------

void ReadValueCurve(const TiXmlElement* element, SplinePath<float>& curve)
{
    if (!element)
        return;
    curve.Clear();
    for (const TiXmlElement* key = element->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        float value = 0.0f;
        ReadFloatAttribute(key, "value", value);
        curve.addKey(value);
    }
    curve.CalculateGradient(false);
}

// ---- the effect family ----------------------------------------------------------------

namespace {

// The children "effect" of the entry's list element, in file order.
void ReadTimedEffects(const BonusEntry* entry, const char* list, std::vector<TimedEffect>& out)
{
    const BonusEntry* group = entry ? entry->first_node(list) : nullptr;
    for (const BonusEntry* e = group ? group->first_node("effect") : nullptr; e; e = e->next_sibling("effect")) {
        TimedEffect timed;
        if (const rapidxml::xml_attribute<char>* name = e->first_attribute("name"))
            timed.name = name->value();
        if (const rapidxml::xml_attribute<char>* time = e->first_attribute("time"))
            timed.delay = StringToFloat(time->value());
        if (const rapidxml::xml_attribute<char>* x = e->first_attribute("x"))
            timed.offset.x = StringToInt(x->value());
        if (const rapidxml::xml_attribute<char>* y = e->first_attribute("y"))
            timed.offset.y = StringToInt(y->value());
        out.push_back(timed);
    }
}

} // namespace

namespace {

const float kPi = 3.1415927f;

float Rand01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

float Clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

void Translate(float x, float y)
{
    renderDevice.Translate(Vector3(x, y, 0.0f));
}

void RotateZ(float degrees)
{
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees);
}

// A real attribute of a rapidxml element; false when it is missing.
bool EntryFloat(const BonusEntry* element, const char* name, float& out)
{
    const rapidxml::xml_attribute<char>* a = element ? element->first_attribute(name) : nullptr;
    if (!a)
        return false;
    const float v = StringToFloat(a->value());
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Starts the particle effects whose delay has run out.
void StartDue(std::vector<TimedEffect>& list, EffectsContainer& container, const IPoint& position, float dt)
{
    for (std::size_t i = 0; i < list.size();) {
        TimedEffect& timed = list[i];
        timed.delay -= dt;
        if (timed.delay <= 0.0f && timed.armed) {
            if (ParticleEffect* effect = container.AddEffect(timed.name)) {
                effect->SetPosition(FPoint(static_cast<float>(position.x + timed.offset.x),
                                           static_cast<float>(position.y + timed.offset.y)));
                effect->Reset();
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void DrawAnimationAtOrigin(Render::Animation& animation)
{
    animation.DrawAt(IPoint(0, 0));
}

} // namespace

BaseMatch3Effect::BaseMatch3Effect(const IPoint& position_, std::shared_ptr<Render::Animation> animation_,
                                   const BonusEntry* entry, float life_)
    : position(position_), animation(std::move(animation_)), life(life_)
{
    ReadTimedEffects(entry, "EffectsUp", effectsUp);
    ReadTimedEffects(entry, "EffectsDown", effectsDown);
}

BaseMatch3Effect::~BaseMatch3Effect()
{
    upParticles.KillAll();
    downParticles.KillAll();
}

void BaseMatch3Effect::Draw()
{
    if (animation)
        animation->DrawAt(position);
    downParticles.Draw();
}

void BaseMatch3Effect::DrawOverlay()
{
    upParticles.Draw();
}

void BaseMatch3Effect::Update(float dt)
{
    StartDue(effectsUp, upParticles, position, dt);
    StartDue(effectsDown, downParticles, position, dt);
    life -= dt;
    if (life <= 0.0f) {
        life = 0.0f;
        finished = true;
    }
}

HidePieceEffect::HidePieceEffect(const IPoint& corner, std::shared_ptr<Render::Animation> animation_,
                                 float duration_, const BonusEntry* entry_)
    : BaseMatch3Effect(corner, std::move(animation_), entry_, 100000.0f), duration(duration_), remaining(duration_)
{
    for (float v : {0.4f, 1.05f, 1.0f})
        scale.addKey(v);
    for (float v : {0.0f, 1.0f, 1.0f})
        alpha.addKey(v);
    dir = static_cast<int>(Rand01() * 2.0f) == 0 ? 1.0f : -1.0f;
    scale.CalculateGradient(false);
    alpha.CalculateGradient(false);
}

void HidePieceEffect::Update(float dt)
{
    if (animation)
        animation->Update(dt);
    remaining -= dt;
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        finished = true;
    }
    BaseMatch3Effect::Update(dt);
}

void HidePieceEffect::DrawChip(float wobble)
{
    const float p = Progress();
    const float w = static_cast<float>(animation->GetFrameWidth());
    const float h = static_cast<float>(animation->GetFrameHeight());
    renderDevice.ScaleUniform(scale.getGlobalFrame(p));
    RotateZ(std::sin(2.0f * kPi * p) * wobble * dir);
    Translate(-w / 2.0f, -h / 2.0f);
    PushAlpha(Clamp01(alpha.getGlobalFrame(p)));
    DrawAnimationAtOrigin(*animation);
    PopAlpha();
    if (p > 0.3f) {
        renderDevice.SetBlendMode(2);
        PushAlpha(Clamp01(0.5f * std::sin((p - 0.3f) / 0.7f * kPi)));
        DrawAnimationAtOrigin(*animation);
        PopAlpha();
        renderDevice.SetBlendMode(0);
    }
}

void HidePieceEffect::Draw()
{
    downParticles.Draw();
    if (!animation)
        return;
    renderDevice.PushMatrix();
    Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    renderDevice.PushMatrix();
    Translate(22.5f, 22.5f);
    DrawChip(7.0f);
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

BeesEffectHide::BeesEffectHide(const IPoint& centre, std::shared_ptr<Render::Animation> animation_,
                               float duration_, const BonusEntry* entry_)
    : HidePieceEffect(centre, std::move(animation_), duration_, entry_)
{
    scale.Clear();
    for (float v : {0.4f, 0.6f, 1.1f, 1.3f, 1.0f})
        scale.addKey(v);
    scale.CalculateGradient(false);
}

void BeesEffectHide::Draw()
{
    downParticles.Draw();
    if (!animation)
        return;
    renderDevice.PushMatrix();
    Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    renderDevice.PushMatrix();
    DrawChip(3.0f);
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

// ---- the bee ----------------------------------------------------------------------------------

float BoardBeeBody::GetWingOpen() const
{
    return 0.5f + 0.5f * std::sin(wingTime * 2.0f * kPi * 12.0f);
}

void BoardBeeBody::Draw() const
{
    Render::Texture* picture = Core::resourceManager.GetTexture("bee");
    if (!picture)
        return;
    const IRect r = picture->GetBitmapRect();
    const int half = r.width / 2;
    picture->Bind();
    picture->DrawRectUV(IRect(-half / 2, -r.height / 2, half, r.height), FRect(0.0f, 0.5f, 0.0f, 1.0f));
}

void BoardBeeEye::Draw(float wingOpen) const
{
    Render::Texture* picture = Core::resourceManager.GetTexture("bee");
    if (!picture)
        return;
    const IRect r = picture->GetBitmapRect();
    const int half = r.width / 2;
    // The wings: the right half of the picture, squeezed as they beat.
    const int wingHeight = std::max(1, static_cast<int>(static_cast<float>(r.height) * (0.4f + 0.6f * wingOpen)));
    picture->Bind();
    picture->DrawRectUV(IRect(-half / 2, r.height / 2 - wingHeight, half, wingHeight), FRect(0.5f, 1.0f, 0.0f, 1.0f));
}

HiveBee::HiveBee() = default;

void HiveBee::LoadFromXml(const rapidxml::xml_node<char>* element)
{
    active = false;
    auto number = [](const rapidxml::xml_node<char>* node, const char* name) {
        const rapidxml::xml_attribute<char>* attribute = node ? node->first_attribute(name) : nullptr;
        float value = 0.0f;
        if (!attribute || !Core::ScanFloat(std::string(attribute->value(), attribute->value_size()).c_str(), value) ||
            !std::isfinite(value))
            return 0.0f;
        return value;
    };
    auto point = [&](const char* child) {
        const rapidxml::xml_node<char>* node = element ? element->first_node(child) : nullptr;
        return FPoint(number(node, "x"), number(node, "y"));
    };
    hivePosition = FPoint(number(element, "x"), number(element, "y"));
    const FPoint doorOffset = point("posDoor");
    const FPoint door2Offset = point("posDoor2");
    door = FPoint(hivePosition.x + doorOffset.x, hivePosition.y + doorOffset.y);
    door2 = FPoint(hivePosition.x + door2Offset.x, hivePosition.y + door2Offset.y);
    eyeOffset = point("posEye");
    scale = 1.0f;
}

void HiveBee::Start(int newIndex, const FPoint& offset, const FPoint& lookPoint)
{
    // The ranch bee's pictures, on its first flight (a ranch that never
    // buys a hive never needs them).
    if (!boardLook && !picturesLoaded) {
        picturesLoaded = true;
        body.LoadTextures();
        eye.LoadTextures();
    }
    index = newIndex;
    segmentStart = segmentEnd = carryOffset = offset;
    eye.SetLookMode(Vector3(lookPoint.x, lookPoint.y, 0.0f), Vector3(door.x, door.y, 0.0f), 1);
    eye.SetBlinkMode(true, 1);
    eye.EnableBlink(false);
    body.SetStateDelay(0.0f);
    body.SetShowFlag(false);
    body.UpdateWingState(lookPoint.x, door.x);
    scale = 1.0f;
    active = true;
    state = Carry;
}

void HiveBee::FlyOut(const FPoint& anchor)
{
    if (!active)
        return;
    time = 0.0f;
    duration = 0.8f;
    state = Leaving;
    segmentStart = FPoint(carryOffset.x + anchor.x, carryOffset.y + anchor.y);
    const float dx = segmentStart.x - door.x, dy = segmentStart.y - door.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float k = 50.0f + 20.0f * Rand01();
    // Straight up when the bee sits on the door itself.
    const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : 0.0f;
    segmentEnd = FPoint(segmentStart.x + ux * k, segmentStart.y + uy * k - 90.0f);
    body.SetStateDelay(0.1f);
    freqX = (5.0f + 5.0f * Rand01()) * 0.3f;
    freqY = (7.0f + 7.0f * Rand01()) * 0.3f;
    ampX = 20.0f + 20.0f * Rand01();
    ampY = 16.0f + 19.0f * Rand01();
}

void HiveBee::Wobble(float weight)
{
    const float t = wobbleTime;
    position.x += weight * ampX * std::sin(freqX * t) * std::sin(1.22f * freqX * t + 1.54f);
    position.y += weight * ampY * std::sin(freqY * t) * std::sin(1.22f * freqY * t + 2.12f);
}

void HiveBee::Update(float dt, const FPoint& anchor)
{
    if (boardLook)
        boardBody.Update(dt);
    if (!active)
        return;
    eye.Update(dt, Vector3(position.x, position.y, 0.0f));
    body.Update(dt, previousX, position.x);
    previousX = position.x;
    time += dt;
    wobbleTime += dt;
    // A flight of no length ends at once.
    const float p = duration > 0.0f ? time / duration : 1.0f;
    switch (state) {
    case Carry:
        position = FPoint(anchor.x + carryOffset.x, anchor.y + carryOffset.y);
        break;
    case Leaving:
        if (p < 1.0f) {
            position.x = Math::Lerp(segmentStart.x, segmentEnd.x, ease(p, 0.3f, 0.3f));
            position.y = Math::Lerp(segmentStart.y, segmentEnd.y, ease(p, 0.9f, 0.1f));
            Wobble(p);
            break;
        }
        state = FlyIn;
        time = -(RandomFloat(-0.2f, 0.2f) + 0.5f * static_cast<float>(index));
        duration = 1.5f;
        curve.Clear();
        curve.AddKey(Vector3(segmentEnd.x, segmentEnd.y, 0.0f));
        curve.AddKey(Vector3(door2.x - 80.0f, door2.y, 0.0f));
        curve.AddKey(Vector3(door2.x, door2.y, 0.0f));
        curve.AddKey(Vector3(door.x, door.y, 0.0f));
        curve.Build();
        segmentStart = segmentEnd;
        segmentEnd = door;
        break;
    case FlyIn:
        if (p < 0.0f) {
            position = segmentStart;
            Wobble(1.0f);
        } else if (p < 1.0f) {
            const Vector3 at = curve.GetPoint(ease(p, 0.5f, 0.5f));
            position = FPoint(at.x, at.y);
            Wobble(1.0f - p);
            if (p > 0.7f)
                scale = (1.0f - p) * 0.5f / 0.3f + 0.5f;
        } else {
            eye.SetBlinkMode(true, 1);
            eye.EnableBlink(true);
            const Vector3 ahead(position.x, -500.0f, 0.0f);
            eye.SetLookMode(ahead, ahead, 5);
            body.SetStateDelay(10.0f);
            body.UpdateWingState(10.0f, 0.0f);
            body.SetShowFlag(true);
            position = FPoint(hivePosition.x + eyeOffset.x + RandomFloat(-1.0f, 5.0f) - 3.0f,
                              hivePosition.y + eyeOffset.y + 4.0f * static_cast<float>(index) + 1.0f);
            scale = 0.6f;
            state = InEntrance;
        }
        break;
    default:
        break;
    }
}

BeesEffect::BeesEffect(const IPoint& target_, const IPoint& source_, const IPoint& halfBoard_,
                       std::shared_ptr<Render::Animation> animation_, bool golden_, float duration_, float delay_,
                       bool near_, const BonusEntry* entry_)
    : BaseMatch3Effect(target_, std::move(animation_), entry_, 100000.0f), target(target_), source(source_),
      halfBoard(halfBoard_), golden(golden_), duration(duration_), delay(delay_), near(near_), remaining(duration_)
{
    bee.boardLook = true;
    bee.Start(0, FPoint(0.0f, 0.0f), FPoint(0.0f, 0.0f));
    const float Tx = static_cast<float>(target.x), Ty = static_cast<float>(target.y);
    const float Sx = static_cast<float>(source.x), Sy = static_cast<float>(source.y);
    if (golden) {
        const float r1 = std::floor(Rand01() * 100.0f);
        const float r2 = std::floor(Rand01() * 40.0f);
        const float r3 = std::floor(Rand01() * 40.0f);
        const float r4 = std::floor(Rand01() * 25.0f);
        for (float v : {Sx, Sx - 50.0f + r1, Tx + (Sx - Tx) / 3.0f, Tx, Tx - 20.0f + r3})
            pathX.addKey(v);
        for (float v : {Sy, Sy + 80.0f + r2, Ty + (Sy - Ty) / 3.0f, Ty, Ty + 15.0f + r4})
            pathY.addKey(v);
    } else {
        const float Ax = Tx - static_cast<float>(halfBoard.x), Ay = Ty - static_cast<float>(halfBoard.y);
        const float L = std::max(std::sqrt(Ax * Ax + Ay * Ay) / 100.0f, 1.0f);
        const float y1 = Ty + Ay / (2.0f * L) + Rand01() * (200.0f - Ay / (2.0f * L));
        const float x4 = Tx - 10.0f + Rand01() * 20.0f;
        for (float v : {Tx + 2.0f * Ax / L, Tx + Ax / (2.0f * L), Tx, x4})
            pathX.addKey(v);
        for (float v : {y1, Ty + Ay / (2.0f * L), Ty, Ty + 20.0f})
            pathY.addKey(v);
        if (near) {
            pathX.addKey(Sx + 10.0f);
            pathY.addKey(Sy - 20.0f);
        } else {
            const float Bx = Tx - Sx, By = Ty - Sy;
            const float L2 = std::max(std::sqrt(Bx * Bx + By * By) / 100.0f, 1.0f);
            pathX.addKey(Tx - Bx / (2.0f * L2));
            pathY.addKey(Ty - By / (2.0f * L2));
        }
    }
    pathX.CalculateGradient(false);
    pathY.CalculateGradient(false);
    scale.addKey(golden ? 0.7f : 0.5f);
    for (int i = 0; i < 6; ++i)
        scale.addKey(1.0f);
    scale.CalculateGradient(false);
}

void BeesEffect::Update(float dt)
{
    if (delay > 0.0f) {
        delay -= dt;
        if (delay < 0.0f) {
            remaining += delay;
            delay = 0.0f;
        }
    } else {
        remaining -= dt;
    }
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        finished = true;
    }
    const float a = Progress();
    bee.scale = scale.getGlobalFrame(a);
    bee.Update(dt, FPoint(pathX.getGlobalFrame(a) - 2.0f, pathY.getGlobalFrame(a) + 18.0f));
    BaseMatch3Effect::Update(dt);
}

void BeesEffect::Draw()
{
    downParticles.Draw();
    if (!animation)
        return;
    const float a = Progress();
    const float w = static_cast<float>(animation->GetFrameWidth());
    const float h = static_cast<float>(animation->GetFrameHeight());
    renderDevice.PushMatrix();
    if (a > (golden ? 0.8f : 0.5f)) {
        Translate(static_cast<float>(target.x) - w / 2.0f, static_cast<float>(target.y) - w / 2.0f);
        DrawAnimationAtOrigin(*animation);
    } else {
        Translate(pathX.getGlobalFrame(a), pathY.getGlobalFrame(a));
        renderDevice.ScaleUniform(scale.getGlobalFrame(a));
        Translate(-w / 2.0f, -h / 2.0f);
        PushAlpha(!golden && a < 0.1f ? a * 10.0f : 1.0f);
        DrawAnimationAtOrigin(*animation);
        PopAlpha();
    }
    renderDevice.PopMatrix();
}

void BeesEffect::DrawOverlay()
{
    const float e = 1.0f - Progress();
    float shown = 1.0f;
    if (e < 0.0f)
        shown = 1.0f;
    else if (e > 0.9f)
        shown = (1.0f - e) * 10.0f;
    else if (e < 0.1f)
        shown = e * 10.0f;
    PushAlpha(shown);
    DrawBee(bee, 0.0f);
    PopAlpha();
    upParticles.Draw();
}

void BeesEffect::DrawBee(HiveBee& bee, float angle)
{
    if (!bee.active)
        return;
    renderDevice.PushMatrix();
    Translate(bee.position.x, bee.position.y);
    RotateZ(-angle);
    renderDevice.ScaleUniform(bee.scale);
    if (bee.boardLook) {
        bee.boardBody.Draw();
        bee.boardEye.Draw(bee.boardBody.GetWingOpen());
    } else {
        if (bee.state != HiveBee::InEntrance)
            bee.body.Draw();
        bee.eye.Draw(bee.body.GetWingOpen());
    }
    renderDevice.PopMatrix();
}

// ---- reshuffle ---------------------------------------------------------------------------------

ReshuffleEffect::ReshuffleEffect(const IPoint& position_, std::shared_ptr<Render::Animation> oldAnimation,
                                 float flightTime_, const BonusEntry* entry_)
    : BaseMatch3Effect(position_, std::move(oldAnimation), entry_, 100000.0f), flightTime(flightTime_),
      startDelay(4.0f + Rand01() * 0.5f), remaining(flightTime_)
{
}

void ReshuffleEffect::SetTarget(const IPoint& target_, Chip* chip)
{
    target = target_;
    newChip = chip;
    newAnimation = chip ? chip->GetAnimation() : nullptr;
    rotation.Clear();
    pathX.Clear();
    pathY.Clear();
    for (float v : {0.0f, 60.0f, 0.0f, -60.0f, 0.0f})
        rotation.addKey(v);
    const float Px = static_cast<float>(position.x), Py = static_cast<float>(position.y);
    const float Qx = static_cast<float>(target.x), Qy = static_cast<float>(target.y);
    const float rx = Rand01() * 100.0f - 50.0f;
    const float ry = Rand01() * 100.0f - 50.0f;
    for (float v : {Px, Px + (Qx - Px) * 0.5f + rx, Qx})
        pathX.addKey(v);
    for (float v : {Py, Py + (Qy - Py) * 0.5f + ry, Qy})
        pathY.addKey(v);
    rotation.CalculateGradient(false);
    pathX.CalculateGradient(false);
    pathY.CalculateGradient(false);
}

void ReshuffleEffect::Finish()
{
    finished = true;
    newChip = nullptr;
    newAnimation.reset();
}

void ReshuffleEffect::Update(float dt)
{
    if (animation)
        animation->Update(dt);
    if (newAnimation)
        newAnimation->Update(dt);
    if (startDelay > 0.0f) {
        startDelay -= dt;
        if (startDelay > 0.0f)
            return;
        dt = -startDelay;
        startDelay = 0.0f;
    }
    remaining = std::max(remaining - dt, 0.0f);
    if (!newChip || newChip->IsIdleOrEmpty()) {
        // From now on the chip belongs to the board alone.
        finished = true;
        newChip = nullptr;
    }
    BaseMatch3Effect::Update(dt);
}

void ReshuffleEffect::Draw()
{
    if (!newChip || newChip->IsIdleOrEmpty())
        return;
    downParticles.Draw();
    const float a = flightTime > 0.0f ? 1.0f - remaining / flightTime : 1.0f;
    const float x = pathX.getGlobalFrame(a), y = pathY.getGlobalFrame(a), r = rotation.getGlobalFrame(a);
    auto drawLook = [&](Render::Animation* look, float shown) {
        if (!look)
            return;
        renderDevice.PushMatrix();
        Translate(x, y);
        renderDevice.PushMatrix();
        Translate(22.0f, 22.0f);
        RotateZ(r);
        Translate(static_cast<float>(-(look->GetFrameWidth() / 2)), static_cast<float>(-(look->GetFrameHeight() / 2)));
        PushAlpha(Clamp01(shown));
        DrawAnimationAtOrigin(*look);
        PopAlpha();
        renderDevice.PopMatrix();
        renderDevice.PopMatrix();
    };
    if (a < 0.7f)
        drawLook(animation.get(), a < 0.3f ? 1.0f : (0.7f - a) * 2.5f);
    if (a > 0.3f)
        drawLook(newAnimation.get(), a > 0.7f ? 1.0f : (a - 0.3f) * 2.5f);
}

// ---- explosion streak --------------------------------------------------------------------------

BoomEffect::BoomEffect(const IPoint& position_, int count_, const BonusEntry* entry_)
    : BaseMatch3Effect(position_, nullptr, entry_, 100000.0f), texture(Core::resourceManager.GetTexture("Boom")),
      count(count_)
{
    for (float v : {0.0f, 0.75f, 0.75f, 0.7f})
        scale.addKey(v);
    for (float v : {0.0f, 1.0f, 1.0f, 0.0f})
        alpha.addKey(v);
    scale.CalculateGradient(false);
    alpha.CalculateGradient(false);
    if (ParticleEffect* effect = downParticles.AddEffect("UnderBoom")) {
        effect->SetPosition(FPoint(static_cast<float>(position.x), static_cast<float>(position.y)));
        effect->Reset();
    }
}

float BoomEffect::ScaleAt(float time) const
{
    const int v = std::min(count - 2, 5);
    return scale.getGlobalFrame(time) + 0.1f * static_cast<float>(v);
}

void BoomEffect::Update(float dt)
{
    t += dt;
    if (t >= 1.0f) {
        finished = true;
        t = 0.0f;
    }
    BaseMatch3Effect::Update(dt);
}

void BoomEffect::Draw()
{
    downParticles.Draw();
    renderDevice.PushMatrix();
    Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    const std::string number = std::to_string(count);
    const IRect image = texture ? texture->GetBitmapRect() : IRect();
    const int W = image.width + GetStringWidth(number, "Boom");
    renderDevice.ScaleUniform(ScaleAt(t));
    RotateZ(2.0f * std::sin(3.0f * kPi * t));
    PushAlpha(Clamp01(alpha.getGlobalFrame(t)));
    if (texture) {
        texture->Bind();
        texture->Draw(IPoint(-(W / 2), -(image.height / 2)));
    }
    SetCurrentFont("Boom");
    PrintText(image.width - W / 2, 0, number, 1.0f, 0, true);
    PopAlpha();
    renderDevice.PopMatrix();
}

// ---- golden cell cleared -----------------------------------------------------------------------

HideRectangle::HideRectangle(const IPoint& corner, Render::Texture* texture_, const BonusEntry* entry_)
    : BaseMatch3Effect(corner, nullptr, entry_, 100000.0f), texture(texture_)
{
    EntryFloat(entry_, "timeScale", rate);
}

void HideRectangle::Update(float dt)
{
    t += rate * dt;
    if (t > 1.0f) {
        t = 1.0f;
        finished = true;
    }
    BaseMatch3Effect::Update(dt);
}

// ---- bomb bonus picture ------------------------------------------------------------------------

SpadeEffect::SpadeEffect(const BonusEntry* entry_, const IPoint& corner, std::shared_ptr<Render::Animation> animation_)
    : BaseMatch3Effect(corner, std::move(animation_), entry_, 100000.0f)
{
    EntryFloat(entry_, "timeScale", rate);
    const BonusEntry* splines = entry_ ? entry_->first_node("Splines") : nullptr;
    const BonusEntry* spline = splines ? splines->first_node("BonusSpline") : nullptr;
    for (const BonusEntry* key = spline ? spline->first_node("key") : nullptr; key; key = key->next_sibling("key")) {
        float kt = 0.0f, kx = 0.0f, ky = 0.0f, ks = 0.0f, ka = 0.0f;
        EntryFloat(key, "t", kt);
        EntryFloat(key, "x", kx);
        EntryFloat(key, "y", ky);
        EntryFloat(key, "scale", ks);
        EntryFloat(key, "alpha", ka);
        x.AddKey(kt, kx);
        y.AddKey(kt, ky);
        scale.AddKey(kt, ks);
        alpha.AddKey(kt, ka);
    }
    for (KeyedCurve* curve : {&x, &y, &scale, &alpha})
        curve->CalculateGradient();
    if (animation)
        animation->SetPlayback(4);
}

void SpadeEffect::Update(float dt)
{
    t += rate * dt;
    if (t > 1.0f) {
        t = 1.0f;
        finished = true;
    }
    BaseMatch3Effect::Update(dt);
}

void SpadeEffect::Draw()
{
    downParticles.Draw();
    if (animation) {
        const float f = t > 0.8f ? Clamp01(1.0f - (t - 0.8f) * 5.0f) : 1.0f;
        const float w = static_cast<float>(animation->GetFrameWidth());
        const float h = static_cast<float>(animation->GetFrameHeight());
        PushAlpha(f);
        renderDevice.PushMatrix();
        Translate(static_cast<float>(position.x) + x.GetValue(t), static_cast<float>(position.y) + y.GetValue(t));
        renderDevice.PushMatrix();
        Translate(22.5f, 22.5f);
        renderDevice.ScaleUniform(scale.GetValue(t));
        Translate(-w / 2.0f, -h / 2.0f);
        PushAlpha(Clamp01(alpha.GetValue(t)));
        DrawAnimationAtOrigin(*animation);
        PopAlpha();
        renderDevice.PopMatrix();
        renderDevice.PopMatrix();
        PopAlpha();
    }
    upParticles.Draw();
}

// ---- the effect list ----------------------------------------------------------------------

Match3EffectList::~Match3EffectList()
{
    Clear();
}

void Match3EffectList::Add(int layer, BaseMatch3Effect* effect)
{
    if (!effect)
        return;
    effect->SetLayer(layer);
    list.push_back(effect);
}

void Match3EffectList::Draw()
{
    for (int layer = 1; layer <= 2; ++layer)
        for (BaseMatch3Effect* effect : list)
            if (effect->GetLayer() == layer)
                effect->Draw();
}

void Match3EffectList::DrawOverlay()
{
    for (int layer = 1; layer <= 2; ++layer)
        for (BaseMatch3Effect* effect : list)
            if (effect->GetLayer() == layer)
                effect->DrawOverlay();
}

void Match3EffectList::Update(float dt)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        BaseMatch3Effect* effect = list[i];
        if (effect->IsFinished()) {
            delete effect;
            continue;
        }
        effect->Update(dt);
        list[kept++] = effect;
    }
    list.resize(kept);
}

void Match3EffectList::Clear()
{
    for (BaseMatch3Effect* effect : list)
        delete effect;
    list.clear();
}

// ---- golden pieces and the opening effect ---------------------------------------------------

namespace {

const std::size_t kMaxSettingsSize = 64 * 1024;
const int kMaxSettingsDepth = 16;

// A curve of keys (t, value) from the children "key"; the constant 1
// without them.
void ReadKeyCurve(const TiXmlElement* element, KeyedCurve& curve)
{
    curve.Clear();
    for (const TiXmlElement* key = element ? element->FirstChildElement("key") : nullptr; key;
         key = key->NextSiblingElement("key")) {
        float t = 0.0f, value = 0.0f;
        ReadFloatAttribute(key, "t", t);
        ReadFloatAttribute(key, "value", value);
        curve.AddKey(t, value);
    }
    if (curve.keys.empty()) {
        curve.AddKey(0.0f, 1.0f);
        curve.AddKey(1.0f, 1.0f);
    }
    curve.CalculateGradient();
}

} // namespace

FlyPiece::FlyPiece() : texture(Core::resourceManager.GetTexture("golden_piece"))
{
    bool failed = false;
    const int value = CallLuaIntFunction("getMoneyFor", "GoldenPiece", &failed);
    money = "$" + std::to_string(failed ? 0 : value);
    ReadKeyCurve(nullptr, scale);
    ReadKeyCurve(nullptr, alpha);
}

void FlyPiece::LoadSettings(const TiXmlElement* root)
{
    const TiXmlElement* gold = root ? root->FirstChildElement("GoldCell") : nullptr;
    duration = 1.0f;
    if (const TiXmlElement* settings = gold ? gold->FirstChildElement("Settings") : nullptr) {
        float value = duration;
        // A piece that never ends, or one that runs backwards, keeps the
        // default length.
        if (ReadFloatAttribute(settings, "time", value) && std::isfinite(value) && value >= 0.0f && value < 3600.0f)
            duration = value;
    }
    ReadKeyCurve(gold ? gold->FirstChildElement("GoldenPieceSpline") : nullptr, scale);
    ReadKeyCurve(gold ? gold->FirstChildElement("GoldenPieceAlpha") : nullptr, alpha);
}

void FlyPiece::Start(const Message& message, float delay_)
{
    VariableSet variables = message.getVariables();
    start = IPoint();
    if (variables.findName("startPos")) {
        try {
            start = variables.getPoint("startPos");
        } catch (const std::exception&) {
            // A "startPos" of another kind: the piece shows at the origin.
        }
    }
    time = 0.0f;
    finished = false;
    delay = delay_;
}

void FlyPiece::Update(float dt)
{
    if (delay > 0.0f) {
        delay -= dt;
        return;
    }
    time += dt;
    if (time > duration) {
        time = duration;
        finished = true;
    }
}

void FlyPiece::Draw() const
{
    if (time > 0.4f)
        return;
    const float p = std::min(time / 0.4f, 1.0f);
    const float e = std::min(ease(p, 0.0f, 0.5f), 1.0f);
    if (texture) {
        const IRect image = texture->GetBitmapRect();
        const float tw = static_cast<float>(image.width), th = static_cast<float>(image.height);
        PushAlpha(Clamp01(alpha.GetValue(e)));
        renderDevice.PushMatrix();
        Translate(static_cast<float>(start.x), static_cast<float>(start.y));
        renderDevice.PushMatrix();
        Translate(static_cast<float>((image.width + 1) / 2), static_cast<float>((image.height + 1) / 2));
        renderDevice.ScaleUniform(scale.GetValue(e));
        Translate(-tw / 2.0f, -th / 2.0f);
        texture->Bind();
        texture->Draw(IPoint(0, 0));
        // The flash.
        PushAlpha(e < 0.5f ? 2.0f * e : 1.0f);
        renderDevice.SetBlendMode(2);
        texture->Bind();
        texture->Draw(IPoint(0, 0));
        renderDevice.SetBlendMode(0);
        PopAlpha();
        renderDevice.PopMatrix();
        renderDevice.PopMatrix();
        PopAlpha();
    }
    DrawMoneyText();
}

void FlyPiece::DrawMoneyText() const
{
    if (time < 0.1f)
        return;
    const float b = duration > 0.0f ? (time - 0.1f) / duration : 1.0f;
    const float rise = b <= 0.0f ? -5.0f : (b >= 1.0f ? 15.0f : 20.0f * b - 5.0f);
    float strength = 1.0f;
    if (b < 0.2f)
        strength = b / 0.2f;
    else if (b > 0.8f)
        strength = (1.0f - b) / 0.2f;
    const float s = 0.9f * strength;
    renderDevice.PushMatrix();
    Translate(static_cast<float>(start.x + 22), static_cast<float>(start.y) + rise + 22.0f);
    renderDevice.ScaleUniform(s);
    PushAlpha(s);
    SetCurrentFont("Stat_Money");
    PrintText(0, 0, money, 1.0f, 0, true);
    PopAlpha();
    renderDevice.PopMatrix();
}

FlyPieceEffect::~FlyPieceEffect()
{
    Clear();
}

void FlyPieceEffect::Load()
{
    document.Clear();
    loaded = LoadBoundedXml(document, "FlyPieceEffect.xml", kMaxSettingsSize, kMaxSettingsDepth);
    if (!loaded)
        ReportAssertion("Assertion failed", "File FlyPieceEffect.xml not found", "FlyPieceEffect", __LINE__);
    Clear();
}

void FlyPieceEffect::Add(const Message& message, float delay)
{
    FlyPiece* piece = new FlyPiece();
    pieces.push_back(piece);
    piece->LoadSettings(loaded ? document.RootElement() : nullptr);
    piece->Start(message, delay);
}

void FlyPieceEffect::Update(float dt)
{
    for (FlyPiece* piece : pieces)
        piece->Update(dt);
    std::size_t kept = 0;
    for (FlyPiece* piece : pieces) {
        if (piece->finished)
            delete piece;
        else
            pieces[kept++] = piece;
    }
    pieces.resize(kept);
}

void FlyPieceEffect::Draw()
{
    for (FlyPiece* piece : pieces)
        piece->Draw();
}

void FlyPieceEffect::DrawMoneyTexts()
{
    for (FlyPiece* piece : pieces)
        piece->DrawMoneyText();
}

void FlyPieceEffect::Clear()
{
    for (FlyPiece* piece : pieces)
        delete piece;
    pieces.clear();
}

StartLevelEffect::StartLevelEffect()
{
    Load();
}

StartLevelEffect::~StartLevelEffect()
{
    particles.KillAll();
}

void StartLevelEffect::Load()
{
    Xml::TiXmlDocument document;
    const TiXmlElement* first = nullptr;
    if (LoadBoundedXml(document, "StartLevelEffect.xml", kMaxSettingsSize, kMaxSettingsDepth) &&
        document.RootElement())
        first = document.RootElement()->FirstChildElement();
    if (!first) {
        appLog.WriteError("Match3", "StartLevelEffect.xml cannot be read; the level's opening show waits " +
                                        std::to_string(static_cast<int>(pause)) + " s and runs " +
                                        std::to_string(static_cast<int>(effectTime)) + " s");
        return;
    }
    float value = 0.0f;
    if (ReadFloatAttribute(first, "EffectTime", value) && std::isfinite(value))
        effectTime = value;
    if (ReadFloatAttribute(first, "pause", value) && std::isfinite(value))
        pause = value;
    if (const TiXmlElement* at = first->FirstChildElement("postition")) {
        ReadIntAttribute(at, "x", position.x);
        ReadIntAttribute(at, "y", position.y);
    }
}

void StartLevelEffect::Reset()
{
    particles.KillAll();
    elapsed = 0.0f;
    stopped = false;
    started = false;
    pauseCounter = pause;
}

void StartLevelEffect::Update(float dt)
{
    if (stopped)
        return;
    // The show starts once, in the frame the pause runs out (a pause of 0
    // included); from then on only its time counts.
    if (!started) {
        pauseCounter -= dt;
        if (pauseCounter <= 0.0f) {
            started = true;
            if (ParticleEffect* effect = particles.AddEffect("Tablet_OpenGo3")) {
                effect->SetPosition(FPoint(static_cast<float>(position.x), static_cast<float>(position.y)));
                effect->Reset();
            }
        }
        return;
    }
    if (elapsed < effectTime)
        elapsed += dt;
    if (elapsed >= effectTime) {
        particles.KillAll();
        stopped = true;
    }
}

void StartLevelEffect::Draw()
{
    if (!stopped)
        particles.Draw();
}
