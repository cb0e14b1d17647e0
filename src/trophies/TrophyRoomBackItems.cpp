/*
 * Builds the pieces of the trophy room's background from XML and draws them, some swaying or
 * flickering. Load chooses a class for each element, and the container then passes every call to
 * its pieces in the order of the file, so later ones cover earlier ones. The moving pieces derive
 * their angle, opacity or size from a phase by products of sines, which makes the motion look
 * irregular without storing more state.
 */
#include "trophies/TrophyRoomBackItems.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "trophies/TrophyXml.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const float kPi = 3.14159265f;

// An empty id gives null, which DrawAt skips, so a piece without a picture stays in the list and
// draws nothing.
Render::Texture* Marked(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

// A random start keeps pieces with the same settings from moving in step.
float RandomPhase() { return TrophyRandom01() * kPi; }

void Translate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

void DrawAt(Render::Texture* texture, const IPoint& at)
{
    if (texture)
        texture->Draw(at);
}

} // namespace

void TrophyRoomBackItemBase::LoadFromXml(const TiXmlElement* element) { position = TrophyPoint(element); }

void TrophyRoomBackTexture::LoadFromXml(const TiXmlElement* element)
{
    TrophyRoomBackItemBase::LoadFromXml(element);
    texture = Marked(TrophyText(element, "textureId"));
}

void TrophyRoomBackTexture::Draw() { DrawAt(texture, position); }

void TrophyRoomBackShakingTexture::LoadFromXml(const TiXmlElement* element)
{
    TrophyRoomBackItemBase::LoadFromXml(element);
    phase = RandomPhase();
    pivot = IPoint(TrophyInt(element, "tx"), TrophyInt(element, "ty"));
    timeScale = TrophyFloat(element, "timeScale");
    maxAngle = TrophyFloat(element, "maxAngle");
    texture = Marked(TrophyText(element, "textureId"));
}

// Both sines lie within -1 and 1, so the angle never exceeds maxAngle either way. At phase 2 it is
// about 0.335 * 0.997, a third of maxAngle.
float TrophyRoomBackShakingTexture::Angle() const
{
    return std::sin(1.4f * phase) * maxAngle * std::sin(phase - 0.5f);
}

void TrophyRoomBackShakingTexture::Draw()
{
    renderDevice.PushMatrix();
    Translate(static_cast<float>(position.x), static_cast<float>(position.y));
    renderDevice.PushMatrix();
    // Calls nearest the drawing apply first: the pivot moves to the origin, the picture turns
    // there, and the pivot moves back. The pivot is counted from the picture's own corner and
    // stays still.
    Translate(static_cast<float>(pivot.x), static_cast<float>(pivot.y));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), Angle());
    Translate(static_cast<float>(-pivot.x), static_cast<float>(-pivot.y));
    DrawAt(texture, IPoint(0, 0));
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
}

void TrophyRoomBackAlphaTexture::LoadFromXml(const TiXmlElement* element)
{
    TrophyRoomBackItemBase::LoadFromXml(element);
    texture = Marked(TrophyText(element, "textureId"));
    phase = RandomPhase();
    timeScale = TrophyFloat(element, "timeScale");
    alpha = TrophyFloat(element, "alpha");
}

// The absolute value turns the negative half of the wave into light as well, so the result runs
// from 0 to the alpha of the settings.
float TrophyRoomBackAlphaTexture::Alpha() const
{
    return std::fabs(std::sin(1.4f * phase) * std::sin(phase - 0.5f)) * alpha;
}

void TrophyRoomBackAlphaTexture::Draw()
{
    PushAlpha(Alpha());
    DrawAt(texture, position);
    PopAlpha();
}

TrophyRoomBackFonar::TrophyRoomBackFonar()
    : base(Marked("#trophy_fonar_base")), light(Marked("#trophy_fonar_light")), flame(Marked("#trophy_tongue"))
{
}

// The slow part runs from 0.6 to 0.9 and the fast flicker adds up to 0.1 either way, so the value
// stays between 0.5 and 1. At p = 0 it is 0.75.
float TrophyRoomBackFonar::Light(float p)
{
    const float value = (std::sin(0.43f * p) * std::sin(p + 0.34f) + 1.0f) * 0.15f + 0.6f +
                        std::sin(10.0f * p) * 0.1f * std::sin(7.39f * p);
    return std::min(value, 1.0f);
}

// Swings by 0.25 around 0.75, so the flame never fades below half opacity.
float TrophyRoomBackFonar::FlameAlpha(float p) { return std::sin(0.3f * p) * 0.25f * std::sin(p + 0.34f) + 0.75f; }

void TrophyRoomBackFonar::Draw()
{
    const float lightNow = Light(phase);
    renderDevice.PushMatrix();
    Translate(-2.0f, 478.0f);
    DrawAt(base, IPoint(25, 104));
    renderDevice.PushMatrix();
    PushAlpha(FlameAlpha(phase));
    Translate(28.0f, 127.0f);
    const float w = flame ? static_cast<float>(flame->GetTextureRect().width) : 0.0f;
    // Scales about the middle of the flame's width, with its y = 0 edge fixed. A flame 20 wide at
    // scale 0.5 covers 5 to 15 and stays centred.
    Translate(w / 2.0f, 0.0f);
    renderDevice.Scale(lightNow, lightNow, 1.0f);
    Translate(-w / 2.0f, 0.0f);
    DrawAt(flame, IPoint(0, 0));
    PopAlpha();
    // Ends the flame's scaling before the light is drawn; the light shares only the outer offset
    // and takes the same value as its opacity, so both flicker together.
    renderDevice.PopMatrix();
    PushAlpha(lightNow);
    DrawAt(light, IPoint(0, 0));
    PopAlpha();
    renderDevice.PopMatrix();
}

void TrophyRoomBackItems::Load(const TiXmlElement* element)
{
    items.clear();
    const TiXmlElement* layers = TrophyChild(element, "Layers");
    for (const TiXmlElement* e = layers ? layers->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        const TiXmlAttribute* first = e->FirstAttribute();
        // The kind is the value of the first attribute, whatever its name, so the attribute order
        // in the settings matters.
        const std::string kind = first && first->Value() ? first->Value() : "";
        std::shared_ptr<TrophyRoomBackItemBase> item;
        if (kind == "texture")
            item = std::make_shared<TrophyRoomBackTexture>();
        else if (kind == "vetka")
            item = std::make_shared<TrophyRoomBackShakingTexture>();
        else if (kind == "lightMask")
            item = std::make_shared<TrophyRoomBackAlphaTexture>();
        else if (kind == "background_fonar")
            item = std::make_shared<TrophyRoomBackFonar>();
        if (!item) {
            appLog.LogError("Trophy room background: no item of the kind \"" + kind + "\"; skipped");
            continue;
        }
        items.push_back(item);
        item->LoadFromXml(e);
    }
}

void TrophyRoomBackItems::Draw()
{
    for (const auto& item : items)
        item->Draw();
}

void TrophyRoomBackItems::Update(float dt)
{
    for (const auto& item : items)
        item->Update(dt);
}

void TrophyRoomBackItems::MouseMove(const IPoint& point)
{
    for (const auto& item : items)
        item->MouseMove(point);
}

bool TrophyRoomBackItems::MouseDown(const IPoint& point)
{
    for (const auto& item : items)
        item->MouseDown(point);
    // Never claims the press, so the room goes on to its other controls.
    return false;
}

void TrophyRoomBackItems::AcceptMessage(const Message& message)
{
    for (const auto& item : items)
        item->AcceptMessage(message);
}
