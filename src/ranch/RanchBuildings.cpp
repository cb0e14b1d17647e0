/*
 * Draws six kinds of bought buildings through one shared class whose Kind entry picks the
 * branches. During a purchase a building appears as the layers drawn by DrawHighlighted, and
 * afterwards as its own single texture; Draw blends from one to the other either by
 * highlightProgress or by a timer. SetHighlight zeroes that timer, Update runs it once
 * highlightMode is clear, and Draw only reads it. The subclasses add nothing but their Kind, and
 * the Create functions return new objects that the caller then owns.
 */
#include "ranch/RanchBuildings.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// The flags stand in the order hasPosBuy, fadeByProgress, effectsAtOrigin, secondAura. A building
// keeps a reference to its entry, not a copy, so the entries must outlive the buildings.
const RanchBuilding::Kind kBower = {"RanchBower", false, true, false, false};
const RanchBuilding::Kind kStore = {"RanchStore", false, true, false, true};
const RanchBuilding::Kind kCowhouse = {"RanchCowhouse", false, false, false, true};
const RanchBuilding::Kind kCoop = {"RanchCoop", true, false, false, false};
const RanchBuilding::Kind kFlowerbed = {"RanchFlowerbed", true, false, true, false};
const RanchBuilding::Kind kKennel = {"RanchKennel", true, false, true, false};

// Moves the origin to (px, py) until the matching Pop; without that Pop the shift would carry over
// into whatever is drawn next.
void Push(float px, float py)
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(px, py, 0.0f));
}

void Pop() { renderDevice.PopMatrix(); }

} // namespace

// The base receives the address of effects before that member is constructed, so during base
// construction the pointer may be stored but not used.
RanchBuilding::RanchBuilding(const GardenXmlNode* element, const std::string& objectName, const Kind& buildingKind)
    : RanchAppearObject(element, &effects, objectName), kind(buildingKind)
{
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    texture = Core::resourceManager.GetTexture(texID, true);
    // Without a posBuy child the layers appear at the building's own position. With one, a
    // coordinate it lacks becomes 0, not x or y.
    posBuy = FPoint(x, y);
    if (kind.hasPosBuy && element)
        if (const GardenXmlNode* pos = element->first_node("posBuy"))
            posBuy = FPoint(GardenFloatAttribute(pos, "x", 0.0f), GardenFloatAttribute(pos, "y", 0.0f));
}

RanchBuilding::~RanchBuilding() = default;

// Draws at the current origin, so the caller has to Push the position first.
void RanchBuilding::DrawTexture(float opacity) const
{
    if (!texture)
        return;
    PushAlpha(opacity);
    texture->Bind();
    texture->Draw(IPoint(0, 0));
    PopAlpha();
}

void RanchBuilding::Draw()
{
    const float p = highlightProgress;
    if (kind.fadeByProgress) {
        Push(x, y);
        if (highlightMode) {
            // The layers stay solid up to p = 0.8 and then fall to 0 at p = 1; at 0.9 they are at
            // half strength.
            const float a = p <= 0.8f ? 1.0f : (1.0f - p) / 0.2f;
            renderDevice.PushMatrix();
            PushAlpha(a);
            DrawHighlighted();
            PopAlpha();
            renderDevice.PopMatrix();
            // The texture starts to appear at p = 0.6, before the layers fade. At p = 0.8, b is
            // 0.5, so a half-opaque texture lies over layers that are still solid.
            const float b = p <= 0.6f ? 1.0f : (1.0f - p) / 0.4f;
            renderDevice.PushMatrix();
            DrawTexture(1.0f - b);
            renderDevice.PopMatrix();
        } else {
            DrawTexture(1.0f);
        }
        effects.Draw();
        Pop();
        return;
    }
    // The layers are drawn at the purchase point (the cow house has none:
    // its own position).
    const FPoint frame = kind.hasPosBuy ? posBuy : FPoint(x, y);
    // A fadeDuration of zero counts as a finished fade and avoids the division.
    const float r = fadeDuration > 0.0f ? fadeTimer / fadeDuration : 1.0f;
    if (highlightMode) {
        Push(frame.x, frame.y);
        DrawHighlighted();
        Pop();
    } else if (fadeTimer < fadeDuration) {
        Push(frame.x, frame.y);
        // The layers hold full alpha for the first half of the fade while the texture rises, then
        // fade under the solid texture. With 3 s, at 0.75 s they are at 1 and the texture at 0.5;
        // at 2.25 s it is the reverse.
        PushAlpha(2.0f * std::min(0.5f, 1.0f - r));
        DrawHighlighted();
        PopAlpha();
        Pop();
        Push(x, y);
        DrawTexture(2.0f * std::min(0.5f, r));
        Pop();
    } else {
        Push(x, y);
        DrawTexture(1.0f);
        Pop();
    }
    if (kind.effectsAtOrigin) {
        effects.Draw();
    } else {
        Push(frame.x, frame.y);
        effects.Draw();
        Pop();
    }
}

void RanchBuilding::DrawHighlighted() { DrawBoughtHighlighted(); }

void RanchBuilding::Update(float dt)
{
    GardenObject::Update(dt);
    // The fade clock waits until the purchase is over. It starts out equal to fadeDuration, so a
    // building that is simply loaded shows its texture at once.
    if (highlightMode)
        UpdateHighlight(dt);
    else if (!kind.fadeByProgress)
        fadeTimer += dt;
}

void RanchBuilding::UpdateHighlight(float dt) { UpdateBuyClock(dt); }

void RanchBuilding::SetHighlight(uint8_t mode, float pause)
{
    RanchAppearObject::SetHighlight(mode, pause);
    if (!kind.fadeByProgress)
        fadeTimer = 0.0f;
}

void RanchBuilding::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    RanchAppearObject::SaveToXml(element);
    element->SetAttribute("texID", texID.c_str());
    element->SetAttribute("type", kind.typeName);
    if (kind.hasPosBuy) {
        // InsertEndChild stores a copy of the temporary, so the attributes must go on the node it
        // returns.
        TiXmlElement* pos = element->InsertEndChild(TiXmlElement("posBuy"))->ToElement();
        pos->SetAttribute("x", GardenFloatText(posBuy.x).c_str());
        pos->SetAttribute("y", GardenFloatText(posBuy.y).c_str());
    }
    if (kind.secondAura)
        WriteTexturedAura(element, alphaAura, true);
}

RanchBower::RanchBower(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kBower) {}
RanchStore::RanchStore(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kStore) {}
RanchCowhouse::RanchCowhouse(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kCowhouse) {}
RanchCoop::RanchCoop(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kCoop) {}
RanchFlowerbed::RanchFlowerbed(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kFlowerbed) {}
RanchKennel::RanchKennel(const GardenXmlNode* e, const std::string& n) : RanchBuilding(e, n, kKennel) {}

GardenObject* CreateRanchBower(const GardenXmlNode* e, const std::string& n) { return new RanchBower(e, n); }
GardenObject* CreateRanchStore(const GardenXmlNode* e, const std::string& n) { return new RanchStore(e, n); }
GardenObject* CreateRanchCowhouse(const GardenXmlNode* e, const std::string& n) { return new RanchCowhouse(e, n); }
GardenObject* CreateRanchCoop(const GardenXmlNode* e, const std::string& n) { return new RanchCoop(e, n); }
GardenObject* CreateRanchFlowerbed(const GardenXmlNode* e, const std::string& n) { return new RanchFlowerbed(e, n); }
GardenObject* CreateRanchKennel(const GardenXmlNode* e, const std::string& n) { return new RanchKennel(e, n); }
