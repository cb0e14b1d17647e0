/*
 * Draws the purchase of a bridge, its shadow and its handrails, each in its own way. The bridge's
 * picture is cut by slanted lines into pieces that drop in one after another while the part before
 * them already lies; the shadow is uncovered by a slanted band with a soft front; the handrails
 * contribute a particle effect that starts once per purchase. Bridge and shadow compute their
 * shapes afresh from the buy progress in each drawn frame, whereas the handrails remember whether
 * their effect has started, so SetHighlight has to come before each purchase.
 */
#include "ranch/RanchBridge.h"

#include "base/CrashReport.h"
#include "controls/JingleController.h"

#include "core/NumberScan.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kDegree = 3.14159265358979f / 180.0f;

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

void SetFloat(TiXmlElement* element, const char* name, float value)
{
    element->SetAttribute(name, GardenFloatText(value).c_str());
}

// An angle in degrees; one that is not a number, or whose tangent the
// drawing divides by and is 0, is reported and the default is used.
float ReadAngle(const GardenXmlNode* params, const char* name, float fallback, bool divides, const std::string& owner)
{
    if (!HasGardenAttribute(params, name))
        return fallback;
    const std::string text = GardenAttribute(params, name);
    float value = 0.0f;
    // Text that cannot be scanned counts as 0. Where the drawing divides by the tangent, 0 fails
    // the check below and so does 180, whose tangent in floats is tiny but not exactly zero; 90
    // passes, as its tangent is merely huge.
    if (!Core::ScanFloat(text.c_str(), value))
        value = 0.0f;
    if (!std::isfinite(value) || (divides && std::fabs(std::tan(value * kDegree)) < 1e-6f)) {
        Report(owner + ": " + name + "=\"" + text + "\" cannot be used; " + GardenFloatText(fallback) + " is used",
               __LINE__);
        return fallback;
    }
    return value;
}

// The current colour with its alpha scaled by alpha / 255.
uint32_t Faded(int alpha)
{
    // Works on the alpha already set, so a fade from outside is kept: a current alpha of 128 with
    // alpha 128 gives 128 * 128 / 255 = 64. The clamp keeps the result within the top byte.
    const uint32_t current = renderDevice.GetColorARGB();
    const uint32_t a = (current >> 24) * static_cast<uint32_t>(std::max(0, std::min(255, alpha))) / 255u;
    return (a << 24) | (current & 0x00FFFFFFu);
}

// Quads over the bound picture whose texture coordinates follow their
// corners' places in the picture.
class PicturePainter
{
public:
    // The picture is borrowed and not bound here; the caller binds the same texture before the
    // first quad.
    explicit PicturePainter(Render::Texture* picture) : texture(picture) {}

    // Corners in the engine's order: lower left, lower right, upper left,
    // upper right; `uvAt` gives each corner's texture place.
    void Quad(const FPoint (&corner)[4], const FPoint (&uvAt)[4], const uint32_t (&colour)[4]) const
    {
        // Corners and texture places come separately, so a piece can be moved on screen and still
        // show the texels of its resting place.
        float u[4], v[4];
        for (int i = 0; i < 4; ++i)
            Coordinates(uvAt[i], u[i], v[i]);
        renderDevice.DrawQuadVertices(Vector3(corner[0].x, corner[0].y, 0.0f), Vector3(corner[1].x, corner[1].y, 0.0f),
                                      Vector3(corner[2].x, corner[2].y, 0.0f), Vector3(corner[3].x, corner[3].y, 0.0f),
                                      colour[0], colour[1], colour[2], colour[3], u[0], v[0], u[1], v[1], u[2], v[2],
                                      u[3], v[3]);
    }
    void Quad(const FPoint (&corner)[4], uint32_t colour) const
    {
        // For parts at rest the corners serve as their own texture places, which leaves the
        // picture undistorted.
        const uint32_t colours[4] = {colour, colour, colour, colour};
        Quad(corner, corner, colours);
    }

private:
    void Coordinates(const FPoint& at, float& u, float& v) const
    {
        // Places are pixels of the picture. They become shares of its size, 0 for a picture
        // without size, and AdjustUV then fits them to the texture that holds it.
        const float w = static_cast<float>(texture->imageWidth);
        const float h = static_cast<float>(texture->imageHeight);
        u = w > 0.0f ? at.x / w : 0.0f;
        v = h > 0.0f ? at.y / h : 0.0f;
        texture->AdjustUV(u, v);
    }

    Render::Texture* texture;
};

// The computed corners can lie outside the picture, so the drawing is limited to its rectangle.
// Each call needs its own PopClipRect.
void ClipToPicture(float width, float height) { renderDevice.PushClipRect(0.0f, 0.0f, width, height, 0x01010101u); }

} // namespace

// ---- RanchBridge --------------------------------------------------------------------------

RanchBridge::RanchBridge(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    buyingSample = GardenAttribute(element, "buying_sample");
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        angle1 = ReadAngle(params, "angle1_for_buying", angle1, false, objectName);
        angle2 = ReadAngle(params, "angle2_for_buying", angle2, true, objectName);
        begin.x = GardenFloatAttribute(params, "beg_x_for_buying", begin.x);
        begin.y = GardenFloatAttribute(params, "beg_y_for_buying", begin.y);
        direction.x = GardenFloatAttribute(params, "vec_x_for_buying", direction.x);
        direction.y = GardenFloatAttribute(params, "vec_y_for_buying", direction.y);
        fallHeight = GardenFloatAttribute(params, "fall_height", fallHeight);
        pieceHeight = GardenFloatAttribute(params, "piece_height", pieceHeight);
        jumpHeightPart = GardenFloatAttribute(params, "jump_height_part", jumpHeightPart);
        for (const GardenXmlNode* cut = params->first_node("FractionForBuying"); cut;
             cut = cut->next_sibling("FractionForBuying"))
            fractions.push_back(GardenFloatAttribute(cut, "fraction", 0.0f));
        // PieceAt takes neighbouring cuts as the start and end of a piece, so they must be in
        // ascending order whatever order the element lists them in.
        std::sort(fractions.begin(), fractions.end());
    }
    // The share of fallHeight left during one piece's slot: down to 0, up once to jumpHeightPart,
    // and back to 0. It is built after the parameters are read because it uses jumpHeightPart, and
    // outside their block so that a bridge without parameters has a curve too.
    for (float key : {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, jumpHeightPart, 0.0f})
        dropCurve.addKey(key);
    dropCurve.CalculateGradient(false);
}

RanchBridge::~RanchBridge() = default;

// The point at share f of the line that runs through the picture from begin along direction. L and
// M project it onto the vertical and the horizontal through begin, and all three meet in begin at
// f = 0.
FPoint RanchBridge::P(float f) const { return begin + direction * f; }

FPoint RanchBridge::L(float f) const
{
    // Follows the line at angle1 through P to x = begin.x. With begin 0, 0, direction 100, 50 and
    // f = 0.5, P is 50, 25; an angle1 of 0 then gives 0, 25.
    const FPoint p = P(f);
    return FPoint(begin.x, p.y + std::tan(angle1 * kDegree) * (begin.x - p.x));
}

FPoint RanchBridge::M(float f) const
{
    // Follows the line at angle2 through P to y = begin.y. For P at 50, 25, begin 0, 0 and an
    // angle2 of 45 degrees, x is 50 - 25 / 1 = 25. This is the division for which ReadAngle
    // refuses angles without a usable tangent.
    const FPoint p = P(f);
    return FPoint(p.x + (begin.y - p.y) / std::tan(angle2 * kDegree), begin.y);
}

RanchBridge::Piece RanchBridge::PieceAt(float p) const
{
    // Each cut gets an equal slot of the purchase, however wide its piece is. With cuts 0.2 and
    // 0.6 a slot is 0.5 long: p = 0.625 is slot 1, so the piece from 0.6 to 1 is falling and is a
    // quarter through its slot.
    const std::size_t n = fractions.size();
    const float s = n ? 1.0f / static_cast<float>(n) : 1.0f;
    const float slots = std::max(0.0f, p / s);
    // Compared as a float first, because converting a value too large for size_t would be
    // undefined; anything beyond the slots becomes n.
    const std::size_t k = slots < static_cast<float>(n + 1) ? static_cast<std::size_t>(slots) : n;
    const float r = std::fmod(std::max(0.0f, p), s);
    Piece piece;
    // What lies before the first cut never falls; it is drawn as laid from the start, so a first
    // cut of 0 is needed for the whole bridge to drop in. Without cuts the single piece runs from
    // 0 to 1 and takes the whole purchase.
    piece.f0 = k < n ? fractions[k] : 0.0f;
    piece.f1 = k + 1 < n ? fractions[k + 1] : 1.0f;
    piece.lift = fallHeight * dropCurve.getGlobalFrame(r / s);
    // The piece is fully opaque halfway through its slot: a quarter through, 255 * 0.125 / 0.25 =
    // 127.5 is cut to 127, and from the half on the minimum holds it at 255.
    piece.alpha = static_cast<int>(std::min(255.0f, std::trunc(255.0f * r / (s / 2.0f))));
    return piece;
}

void RanchBridge::DrawHighlighted()
{
    if (highlightPause > 0.0f)
        return;
    // Comes ahead of the texture check, so the sample plays even for a bridge without a picture.
    // An empty sample leaves the flag alone.
    if (!buildSoundPlayed && !buyingSample.empty()) {
        PlayJingle(buyingSample, 0.7f, 0.5f);
        buildSoundPlayed = true;
    }
    if (!texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    texture->Bind();
    const PicturePainter paint(texture);
    const float w = static_cast<float>(texture->imageWidth);
    const float h = static_cast<float>(texture->imageHeight);

    const Piece piece = PieceAt(highlightProgress);
    // The three points at f0 bound the piece on the side of the laid part, those at f1 on the far
    // side.
    const FPoint l0 = L(piece.f0), p0 = P(piece.f0), m0 = M(piece.f0);
    const FPoint l1 = L(piece.f1), p1 = P(piece.f1), m1 = M(piece.f1);
    const FPoint up(0.0f, piece.lift);
    const FPoint down(0.0f, pieceHeight);
    const uint32_t colour = Faded(piece.alpha);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    ClipToPicture(w, h);
    const FPoint top[4] = {l0 + up, p0 + up, l1 + up, p1 + up};
    // The texture places leave out the lift, so the falling piece carries its own part of the
    // picture down with it.
    const FPoint topUv[4] = {l0, p0, l1, p1};
    paint.Quad(top, topUv, colours);
    const FPoint front[4] = {m0 + up, m1 + up, p0 + up, p1 + up};
    const FPoint frontUv[4] = {m0, m1, p0, p1};
    paint.Quad(front, frontUv, colours);
    // The near edge's thickness: its texels stretched downwards.
    const FPoint edge[4] = {l0 - down + up, p0 - down + up, l0 + up, p0 + up};
    // Upper and lower corners share their texture places, so the line from l0 to p0 is repeated
    // over the whole pieceHeight.
    const FPoint edgeUv[4] = {l0, p0, l0, p0};
    paint.Quad(edge, edgeUv, colours);
    renderDevice.PopClipRect();

    ClipToPicture(w, h);
    // Everything before the falling piece, from begin to the cut at f0, as one quad in the full
    // current colour. It is drawn last and so covers the falling piece where they overlap.
    const FPoint laid[4] = {begin, m0, l0, p0};
    paint.Quad(laid, renderDevice.GetColorARGB());
    renderDevice.PopClipRect();
    renderDevice.PopMatrix();
}

void RanchBridge::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // Lets the sample play again for the new purchase; DrawHighlighted sets the flag once it has
    // played.
    buildSoundPlayed = false;
}

void RanchBridge::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    // Written only when there is a sample, whereas the numbers below are written even when they
    // are defaults.
    if (!buyingSample.empty())
        element->SetAttribute("buying_sample", buyingSample.c_str());
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    SetFloat(params, "angle1_for_buying", angle1);
    SetFloat(params, "angle2_for_buying", angle2);
    SetFloat(params, "beg_x_for_buying", begin.x);
    SetFloat(params, "beg_y_for_buying", begin.y);
    SetFloat(params, "vec_x_for_buying", direction.x);
    SetFloat(params, "vec_y_for_buying", direction.y);
    SetFloat(params, "fall_height", fallHeight);
    SetFloat(params, "piece_height", pieceHeight);
    SetFloat(params, "jump_height_part", jumpHeightPart);
    // One child per cut, in the sorted order of the list and not in the order they were read.
    for (float fraction : fractions) {
        TiXmlElement* cut = params->InsertEndChild(TiXmlElement("FractionForBuying"))->ToElement();
        SetFloat(cut, "fraction", fraction);
    }
}

// ---- RanchBridgeShadow --------------------------------------------------------------------

RanchBridgeShadow::RanchBridgeShadow(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr)
        angle = ReadAngle(params, "angle_for_buying", angle, true, objectName);
}

RanchBridgeShadow::~RanchBridgeShadow() = default;

RanchBridgeShadow::Band RanchBridgeShadow::BandAt(float p) const
{
    const float w = texture ? static_cast<float>(texture->imageWidth) : 0.0f;
    const float h = texture ? static_cast<float>(texture->imageHeight) : 0.0f;
    // localTimeScale can make the shadow finish ahead of the purchase: at 2 it is complete at p =
    // 0.5, and the minimum keeps it so afterwards.
    const float f = std::min(1.0f, localTimeScale * p);
    // How far the slanted front runs sideways over the picture's height. The front has to travel
    // this much beyond the width before its trailing end has crossed the picture too. For 200 by
    // 100 at 135 degrees d is about 100 and the way about 300.
    const float d = std::fabs(h / std::tan((180.0f - angle) * kDegree));
    const float length = w + d;
    const float u = std::trunc(length * f);
    // The soft front is at most 10 wide and shrinks to what is left of the way, so it is gone when
    // the band is complete.
    const float e = std::min(10.0f, std::trunc(length - u));
    Band band;
    if (angle > 90.0f) {
        // Uncovers from the left, with the upper end trailing by d. In the example above u = 150
        // puts the front at 150 below and 50 above; at u = 300 the upper end reaches 200, the full
        // width.
        const FPoint solid[4] = {{0.0f, 0.0f}, {u, 0.0f}, {-d, h}, {u - d, h}};
        const FPoint edge[4] = {{u, 0.0f}, {u + e, 0.0f}, {u - d, h}, {u - d + e, h}};
        std::copy(solid, solid + 4, band.solid);
        std::copy(edge, edge + 4, band.edge);
    } else {
        // The mirror image, uncovering from the right. Corners 0 and 2 still lie on the side the
        // band comes from, and the colours in DrawHighlighted rely on that.
        const FPoint solid[4] = {{w, 0.0f}, {w - u, 0.0f}, {w + d, h}, {w - u + d, h}};
        const FPoint edge[4] = {{w - u, 0.0f}, {w - u - e, 0.0f}, {w - u + d, h}, {w - u + d - e, h}};
        std::copy(solid, solid + 4, band.solid);
        std::copy(edge, edge + 4, band.edge);
    }
    return band;
}

void RanchBridgeShadow::DrawHighlighted()
{
    if (highlightPause > 0.0f || !texture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    texture->Bind();
    const PicturePainter paint(texture);
    const Band band = BandAt(highlightProgress);
    renderDevice.PushClipRect(0.0f, 0.0f, static_cast<float>(texture->textureWidth),
                              static_cast<float>(texture->textureHeight), 0x01010101u);
    paint.Quad(band.solid, renderDevice.GetColorARGB());
    const uint32_t opaque = renderDevice.GetColorARGB();
    // Same colour with alpha 0, so the front fades out without shifting in tint. Corners 0 and 2
    // of the edge touch the solid part and stay opaque, 1 and 3 are clear.
    const uint32_t clear = Faded(0);
    const uint32_t colours[4] = {opaque, clear, opaque, clear};
    paint.Quad(band.edge, band.edge, colours);
    renderDevice.PopClipRect();
    renderDevice.PopMatrix();
}

void RanchBridgeShadow::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    SetFloat(params, "angle_for_buying", angle);
}

// ---- RanchBridgeHandrails -----------------------------------------------------------------

RanchBridgeHandrails::RanchBridgeHandrails(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
    onBuying.Load(element, "EffOnBuying");
    const long long halfWidth = texture ? texture->imageWidth / 2 : 0;
    const long long halfHeight = texture ? texture->imageHeight / 2 : 0;
    // Moves the effect to the middle of the picture at the object's place. The place has to be
    // included because DrawHighlighted does not translate by x and y.
    onBuying.MoveBy(halfWidth + GardenTrunc(x), halfHeight + GardenTrunc(y));
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        t1 = GardenFloatAttribute(params, "t1", t1);
        t2 = GardenFloatAttribute(params, "t2", t2);
        t3 = GardenFloatAttribute(params, "t3", t3);
        t4 = GardenFloatAttribute(params, "t4", t4);
        fallHeight = GardenFloatAttribute(params, "fall_height", fallHeight);
        jumpHeight = GardenFloatAttribute(params, "jump_height", jumpHeight);
        appFrom = GardenFloatAttribute(params, "app_from", appFrom);
        // Any value other than "0" switches mirroring on; a missing attribute switches it off.
        mirrorBuyEffect =
            HasGardenAttribute(params, "mirror_buy_eff") && GardenAttribute(params, "mirror_buy_eff") != "0";
    }
}

RanchBridgeHandrails::~RanchBridgeHandrails() = default;

// Marks a running effect as finished and makes the spawner forget it. With nothing running it
// changes nothing of note, so UpdateHighlight can call it in every frame without a highlight.
void RanchBridgeHandrails::KillEffect()
{
    // The effect may have ended by itself: only a living one is touched.
    if (ParticleEffect* running = onBuying.RunningEffect())
        running->finished = true;
    onBuying.ClearRunningEffect();
}

void RanchBridgeHandrails::UpdateHighlight(float dt)
{
    GardenStandartObject::UpdateHighlight(dt);
    if (highlightMode) {
        // The effect starts in the first update after the pause. The flag is needed beside
        // RunningEffect, because an effect that ended by itself during the purchase would
        // otherwise be started again.
        if (!(highlightPause > 0.0f) && !fired && !onBuying.RunningEffect()) {
            onBuying.Spawn(onBuyingEffects, IPoint(-1, -1));
            fired = true;
        }
    } else {
        // The base class may have just ended the highlight, so the mode is tested after its update
        // and the effect is stopped in the same frame.
        KillEffect();
    }
}

void RanchBridgeHandrails::DrawHighlighted()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (!mirrorBuyEffect) {
        onBuyingEffects.Draw();
        return;
    }
    const float px = static_cast<float>(onBuying.position.x);
    const float py = static_cast<float>(onBuying.position.y);
    renderDevice.PushMatrix();
    // Mirrors about the vertical line through the effect's position. The last translation acts
    // first: it brings that position to 0, the scale flips x, and the first translation moves it
    // back, so a particle at px + 30 appears at px - 30.
    renderDevice.Translate(Vector3(px, py, 0.0f));
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    renderDevice.Translate(Vector3(-px, -py, 0.0f));
    onBuyingEffects.Draw();
    renderDevice.PopMatrix();
}

void RanchBridgeHandrails::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // Stops what is left of an earlier purchase before the flag is cleared; otherwise the still
    // running effect would keep the new one from starting.
    KillEffect();
    fired = false;
}

void RanchBridgeHandrails::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenStandartObject::SaveToXml(element);
    onBuying.Save(element);
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    SetFloat(params, "t1", t1);
    SetFloat(params, "t2", t2);
    SetFloat(params, "t3", t3);
    SetFloat(params, "t4", t4);
    SetFloat(params, "fall_height", fallHeight);
    SetFloat(params, "jump_height", jumpHeight);
    SetFloat(params, "app_from", appFrom);
    params->SetAttribute("mirror_buy_eff", mirrorBuyEffect ? "1" : "0");
}

// As with the two functions below, the object is created with new and belongs to the caller.
GardenObject* CreateRanchBridge(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBridge(element, name);
}

GardenObject* CreateRanchBridgeShadow(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBridgeShadow(element, name);
}

GardenObject* CreateRanchBridgeHandrails(const GardenXmlNode* element, const std::string& name)
{
    return new RanchBridgeHandrails(element, name);
}
