/*
 * Draws road pieces and a water gutter, each adding something to its base object's picture.
 * RanchRoad loads one named particle effect and draws it over the road. RanchDunamicRoad draws its
 * normal, aura, blinking and purchase pictures inside the same turned matrix, which
 * PushRotatedFrame opens and the drawing method closes. RanchGutter remembers on each mouse move
 * whether the pointer is over an opaque pixel, and a later click relies on that memory to start a
 * splash.
 */
#include "ranch/RanchRoad.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "controls/JingleController.h"

#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

namespace {

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

} // namespace

// The near edges count as inside and the far edges do not, so for x 10 and width 50 the points 10
// to 59 match and give columns 0 to 49. The bounds are tested first, so IsOpaque is asked only
// about pixels within the picture.
bool OverOpaquePixel(Render::Texture* texture, float x, float y, const IPoint& point)
{
    if (!texture)
        return false;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    return x <= px && px < x + static_cast<float>(texture->imageWidth) && y <= py &&
           py < y + static_cast<float>(texture->imageHeight) &&
           texture->IsOpaque(GardenTrunc(px - x), GardenTrunc(py - y));
}

// ---- RanchRoad ----------------------------------------------------------------------------

RanchRoad::RanchRoad(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    if (!HasGardenAttribute(element, "effName"))
        Report("The road " + objectName + " has no effName", __LINE__);
    effName = GardenAttribute(element, "effName");
    if (const GardenXmlNode* pos = element ? element->first_node("effPos") : nullptr)
        effPos = IPoint(GardenIntAttribute(pos, "x", 0), GardenIntAttribute(pos, "y", 0));
    else
        Report("The road " + objectName + " has no effPos", __LINE__);
    // An empty name adds no effect and leaves the pointer null. The object never deletes effect,
    // which belongs to roadEffects.
    if (!effName.empty())
        effect = roadEffects.AddEffect(effName);
    if (effect) {
        // effPos is used as it stands, without adding the road's x and y.
        effect->SetPosition(FPoint(static_cast<float>(effPos.x), static_cast<float>(effPos.y)));
        effect->Reset();
    }
}

RanchRoad::~RanchRoad() = default;

void RanchRoad::Draw()
{
    GardenStandartObject::Draw();
    // Drawn after the base picture so that the particles lie on top of it.
    roadEffects.Draw();
}

void RanchRoad::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    element->SetAttribute("effName", effName.c_str());
    // The returned copy is the node inside the document, so the position has to be written to it.
    TiXmlElement* pos = element->InsertEndChild(TiXmlElement("effPos"))->ToElement();
    pos->SetAttribute("x", effPos.x);
    pos->SetAttribute("y", effPos.y);
}

// ---- RanchDunamicRoad ---------------------------------------------------------------------

RanchDunamicRoad::RanchDunamicRoad(const GardenXmlNode* element, const std::string& objectName)
    : GardenWall(element, objectName)
{
    const GardenXmlNode* rotate = element ? element->first_node("rotate") : nullptr;
    // A road without this node is accepted silently and keeps the defaults: no turn, pivot at the
    // corner, orient toBottom.
    if (!rotate)
        return;
    if (!HasGardenAttribute(rotate, "angle") || !HasGardenAttribute(rotate, "orient"))
        Report("The rotate of the road " + objectName + " lacks its angle or orient", __LINE__);
    pivot[0] = GardenFloatAttribute(rotate, "x", 0.0f);
    pivot[1] = GardenFloatAttribute(rotate, "y", 0.0f);
    angle = GardenFloatAttribute(rotate, "angle", 0.0f);
    // Read only when present, since otherwise the default direction would be overwritten.
    if (HasGardenAttribute(rotate, "orient"))
        orient = GardenAttribute(rotate, "orient");
}

RanchDunamicRoad::~RanchDunamicRoad() = default;

// Read from the last call up: the pivot moves to the origin, the picture turns by the negated
// angle, and the pivot ends at (x, y). Callers then draw at (0, 0) and must call PopMatrix.
void RanchDunamicRoad::PushRotatedFrame() const
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -angle);
    renderDevice.Translate(Vector3(-pivot[0], -pivot[1], -pivot[2]));
}

void RanchDunamicRoad::Draw()
{
    if (highlightMode) {
        DrawHighlighted();
    } else if (texture) {
        PushRotatedFrame();
        texture->Bind();
        texture->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
    // The effects are drawn in both cases, even while the purchase pause hides the road.
    effects.Draw();
}

void RanchDunamicRoad::DrawHighlighted()
{
    // Tested before the sound, so the jingle waits until the pause is over. The flag below keeps
    // it from starting again at each drawn frame.
    if (highlightPause > 0.0f)
        return;
    if (!buildSoundPlayed) {
        buildSoundPlayed = true;
        PlayJingle("BuildRoad", 0.7f, 0.5f);
    }
    if (!texture)
        return;
    PushRotatedFrame();
    // Progress outside 0 to 1 is cut off, so the wipe stays at its start or end. Any orient text
    // other than the three tested ones falls to the last wipe.
    const float t = Clamp01(highlightProgress);
    if (orient == "toTop")
        DrawTextureWipe3(texture, 0.0f, 0.0f, t, 70.0f);
    else if (orient == "toBottom")
        DrawTextureWipe4(texture, 0.0f, 0.0f, t, 70.0f);
    else if (orient == "toLeft")
        DrawTextureWipe2(texture, 0.0f, 0.0f, t, 70.0f);
    else
        DrawTextureWipe1(texture, 0.0f, 0.0f, t, 70.0f);
    renderDevice.PopMatrix();
}

void RanchDunamicRoad::DrawAura(float time)
{
    if (!texture)
        return;
    PushRotatedFrame();
    // The lambda runs while the turned matrix is still pushed, so the layers line up with the
    // road; popping earlier would misplace them.
    DrawAuraLayers(time, alphaAura, [this] {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    });
    renderDevice.PopMatrix();
}

void RanchDunamicRoad::DrawBlinking()
{
    if (!texture)
        return;
    PushRotatedFrame();
    DrawBlinkLayer(blinkTime, [this] {
        texture->Bind();
        texture->Draw(IPoint(0, 0));
    });
    renderDevice.PopMatrix();
}

void RanchDunamicRoad::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenWall::SaveToXml(element);
    // Set after the base call because SetAttribute replaces an existing value, so this type wins
    // over one written by the wall.
    element->SetAttribute("type", "RanchDunamicRoad");
    // Written even if the road was loaded without a rotate node, in which case the defaults are
    // saved.
    TiXmlElement* rotate = element->InsertEndChild(TiXmlElement("rotate"))->ToElement();
    rotate->SetAttribute("x", GardenFloatText(pivot[0]).c_str());
    rotate->SetAttribute("y", GardenFloatText(pivot[1]).c_str());
    rotate->SetAttribute("angle", GardenFloatText(angle).c_str());
    rotate->SetAttribute("orient", orient.c_str());
}

// ---- RanchGutter --------------------------------------------------------------------------

RanchGutter::RanchGutter(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
}

RanchGutter::~RanchGutter() = default;

void RanchGutter::Draw()
{
    GardenStandartObject::Draw();
    splashEffects.Draw();
}

void RanchGutter::MouseMove(const IPoint& point)
{
    GardenStandartObject::MouseMove(point);
    // Kept for MouseDown, which does not test the point again, so a move must arrive before a
    // click can splash.
    overWater = OverOpaquePixel(texture, x, y, point);
}

bool RanchGutter::MouseDown(const IPoint& point)
{
    if (!overWater)
        return false;
    // The sound below plays even if no effect could be added.
    if (ParticleEffect* splash = splashEffects.AddEffect("ClickOnWater")) {
        splash->SetPosition(FPoint(static_cast<float>(point.x), static_cast<float>(point.y)));
        splash->Reset();
    }
    gameSounds().PlaySample("ClickOnWater", false);
    // Both paths return false, so the result does not tell whether a splash was started.
    return false;
}

// The object is created with new and handed over as a plain pointer, so the caller becomes
// responsible for it, as with the two creators below.
GardenObject* CreateRanchRoad(const GardenXmlNode* element, const std::string& name)
{
    return new RanchRoad(element, name);
}

GardenObject* CreateRanchDunamicRoad(const GardenXmlNode* element, const std::string& name)
{
    return new RanchDunamicRoad(element, name);
}

GardenObject* CreateRanchGutter(const GardenXmlNode* element, const std::string& name)
{
    return new RanchGutter(element, name);
}
