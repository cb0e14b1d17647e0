/*
 * Holds the base picture of the hidden-object scene, two plain kinds of it, and the loader for its
 * XML files. The constructor turns a scene element into position, zoom, opacity and links by name;
 * Draw builds the transform from these and calls DrawTexture, which the shade and the light rays
 * replace. Where a parent is set, UpdateShade and the shade's Update fetch an offset from it for
 * the drawing. PicturePoint undoes Draw's transform for hit tests and HintPoint repeats its parent
 * part, so a change to one needs the others changed too.
 */
#include "ispy/ISpyItem.h"

#include "ispy/ISpyField.h"

#include "core/Convert.h"
#include "core/File.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/XmlDepth.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kScreenName = "ISpyField";
const std::size_t kMaxXmlBytes = std::size_t(16) << 20;
// TinyXML parses nested elements by recursion, so the depth is bounded to protect the stack.
const int kMaxXmlDepth = 64;
const float kPi = 3.14159265f;

void LogItem(const std::string& text)
{
    appLog.WriteError("ISpyItem", text);
}

// A zoom that cannot be drawn or inverted reads 1.
float UsableZoom(float zoom)
{
    return std::isfinite(zoom) && zoom != 0.0f ? zoom : 1.0f;
}

// A coordinate of the scene file, kept far inside the integer range so that
// offsets added to it cannot overflow.
int Coordinate(const char* text)
{
    const int limit = 1000000;
    return std::min(std::max(StringToInt(text), -limit), limit);
}

bool Usable(const Render::Texture* texture)
{
    return texture && texture->imageWidth > 0 && texture->imageHeight > 0;
}

} // namespace

GUI::Widget* FindISpyScreen()
{
    Core::GUIManager& manager = Core::guiManager();
    if (!manager.HasLayer(kScreenName))
        return nullptr;
    Layer* layer = manager.getLayer(kScreenName);
    return layer ? layer->getWidget(kScreenName) : nullptr;
}

// Reads the whole file into memory, checks size and nesting, and only then parses. A failure
// before the parse leaves doc as it was; a parse error does not. problem may be null and is
// written only on failure.
bool LoadISpyXml(const std::string& path, TiXmlDocument& doc, std::string* problem)
{
    std::string text;
    {
        File file(path);
        if (file.data) {
            if (file.size < 0 || std::size_t(file.size) > kMaxXmlBytes) {
                if (problem)
                    *problem = path + " is larger than 16 MiB";
                return false;
            }
            text.assign(reinterpret_cast<const char*>(file.data), std::size_t(file.size));
        } else if (file.handle) {
            char piece[16384];
            std::size_t got = 0;
            while ((got = std::fread(piece, 1, sizeof piece, file.handle)) > 0) {
                text.append(piece, got);
                if (text.size() > kMaxXmlBytes) {
                    if (problem)
                        *problem = path + " is larger than 16 MiB";
                    return false;
                }
            }
        } else {
            if (problem)
                *problem = path + " not found";
            return false;
        }
    }
    if (XmlNestingDepth(text) > kMaxXmlDepth) {
        if (problem)
            *problem = path + " nests its elements deeper than " + std::to_string(kMaxXmlDepth);
        return false;
    }
    doc.Clear();
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    // A file with nothing but comments parses without an error yet has no root element, so both
    // are tested.
    if (doc.Error() || !doc.RootElement()) {
        if (problem)
            *problem = path + ": Error while parsing XML-file: " + (doc.Error() ? doc.ErrorDesc() : "no root element") +
                       " (row " + std::to_string(doc.ErrorRow()) + ")";
        return false;
    }
    return true;
}

// ---- ISpyItem ----------------------------------------------------------------------

ISpyItem::ISpyItem(TiXmlElement* element, ISpyField* field)
    : owner(field)
{
    std::string missing;
    auto need = [&](const char* attribute) -> const char* {
        const char* value = element ? element->Attribute(attribute) : nullptr;
        if (!value)
            missing += std::string(missing.empty() ? "" : ", ") + attribute;
        return value;
    };

    const char* textureId = need("textureId");
    if (textureId && owner)
        texture = owner->GetTexture(textureId);
    if (!Usable(texture))
        texture = nullptr;

    const char* x = need("x");
    const char* y = need("y");
    // position is the picture's centre and origin its corner. A 100 by 60 texture placed at (200,
    // 150) gets the origin (150, 120); without a texture the two coincide.
    position = IPoint(x ? Coordinate(x) : 0, y ? Coordinate(y) : 0);
    if (texture)
        origin = IPoint(position.x - texture->imageWidth / 2, position.y - texture->imageHeight / 2);
    else
        origin = position;

    const char* angleText = need("angle");
    const char* xZoomText = need("xZoom");
    const char* yZoomText = need("yZoom");
    const char* alphaText = need("alpha");
    angle = angleText ? StringToFloat(angleText) : 0.0f;
    xZoom = UsableZoom(xZoomText ? StringToFloat(xZoomText) : 1.0f);
    yZoom = UsableZoom(yZoomText ? StringToFloat(yZoomText) : 1.0f);
    alpha = (alphaText ? StringToFloat(alphaText) : 255.0f) / 255.0f;
    // Opacity beyond 0..255 is cut to it; text that is no number reads opaque.
    alpha = std::isnan(alpha) ? 1.0f : std::min(std::max(alpha, 0.0f), 1.0f);
    if (const char* id = element ? element->Attribute("objectId") : nullptr)
        objectId = id;
    // The centre is the default; eff_x and eff_y below replace it one axis at a time, measured
    // from origin. With origin.x 150, an eff_x of 20 gives 170.
    effectPoint = position;

    if (!missing.empty())
        LogItem("the picture \"" + objectId + "\" has no " + missing + "; defaults are used");

    if (TiXmlElement* attributes = element ? element->FirstChildElement("attributes") : nullptr) {
        const char* type = attributes->Attribute("type");
        if (type && std::string(type) == "Shade") {
            if (const char* parentId = attributes->Attribute("parentID"))
                shadowOwner = parentId;
        }
        // Read after parentID, so "shade" wins when a Shade picture has both.
        if (const char* shade = attributes->Attribute("shade"))
            shadowOwner = shade;
        // An item that names itself would otherwise fade on a message about itself.
        if (shadowOwner == objectId)
            shadowOwner.clear();
        if (const char* effX = attributes->Attribute("eff_x"))
            effectPoint.x = origin.x + Coordinate(effX);
        if (const char* effY = attributes->Attribute("eff_y"))
            effectPoint.y = origin.y + Coordinate(effY);
        // Only the presence of the attribute counts; its text is not read.
        rotateWithParent = attributes->Attribute("rotate_with_parent") != nullptr;
    }
}

ISpyItem::~ISpyItem() = default;

void ISpyItem::SetParentName(const std::string& id)
{
    if (id != parentName)
        parentName = id;
}

void ISpyItem::DrawTexture()
{
    if (!texture)
        return;
    renderDevice.PushMatrix();
    texture->Bind(0, 0);
    texture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

// Places the picture from the outside in: first the corner, then the offset the parent gave, then
// angle and zoom about the picture's own centre. Its opacity is the running fade times the alpha
// of the scene file.
void ISpyItem::Draw()
{
    renderDevice.PushMatrix();
    PushAlpha(fade * alpha);
    renderDevice.Translate(origin.ToVector3());
    if (parent) {
        renderDevice.Translate(Vector3(parentOffset.x, parentOffset.y, 0.0f));
        // When turning with the parent, parentOffset is a pivot and not a shift: the picture moves
        // to it, turns by z degrees and moves back, so it ends up turned about that point.
        if (rotateWithParent) {
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), parentOffset.z);
            renderDevice.Translate(Vector3(-parentOffset.x, -parentOffset.y, 0.0f));
        }
    }
    const Vector3 centre = (position - origin).ToVector3();
    renderDevice.PushMatrix();
    renderDevice.Translate(centre);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), angle);
    // Zoom divides: a zoom of 2 draws at half size. UsableZoom has already ruled out zero.
    renderDevice.Scale(1.0f / xZoom, 1.0f / yZoom, 1.0f);
    renderDevice.Translate(-centre);
    DrawTexture();
    renderDevice.PopMatrix();
    PopAlpha();
    renderDevice.PopMatrix();
    // Drawn after the item's matrix and opacity are popped, so effects use scene coordinates and
    // do not fade with the picture.
    effects.Draw();
}

void ISpyItem::DrawShade() {}

// The parent is asked about the corner when its answer serves as a pivot, and about the draw
// position when it is a plain shift. Draw, HintPoint and PicturePoint use whatever was stored
// last.
void ISpyItem::UpdateShade(float)
{
    if (!parent)
        return;
    if (rotateWithParent)
        parentOffset = parent->GetShadePoint(FPoint(origin), true);
    else
        parentOffset = parent->GetShadePoint(FPoint(GetDrawPosition()), false);
}

bool ISpyItem::OnClick(const IPoint&)
{
    return false;
}

void ISpyItem::SetMousePoint(const IPoint&) {}

void ISpyItem::AcceptParentMessage(const Message&) {}

// Without turning, a draw position of (170, 140) and an offset of (10, -5) give (180, 135). The
// item's own angle and zoom are not applied. A result that ToPixel refuses falls back to the
// unmoved point.
IPoint ISpyItem::HintPoint()
{
    const IPoint at = GetDrawPosition();
    if (!parent)
        return at;
    const FPoint corner(origin), shift(parentOffset.x, parentOffset.y);
    FPoint local = FPoint(at) - corner;
    if (rotateWithParent)
        local = (local - shift).Rotated(parentOffset.z * kPi / 180.0f) + shift;
    else
        local = local + shift;
    IPoint shown;
    return ToPixel(local + corner, shown) ? shown : at;
}

// Maps a scene point to a texture pixel by undoing Draw's steps in reverse order. With position
// (200, 150), origin (150, 120), both zooms 2 and no angle or parent, a click at (210, 150)
// becomes (220, 150) and then pixel (70, 30). pixel is left alone when false is returned.
bool ISpyItem::PicturePoint(const IPoint& point, IPoint& pixel) const
{
    // Undo the drawing: an item hanging from another is drawn moved (and,
    // turning with it, turned about the point its parent gives) ...
    FPoint p(point);
    if (parent) {
        const FPoint corner(origin), shift(parentOffset.x, parentOffset.y);
        FPoint local = p - corner - shift;
        if (rotateWithParent)
            local = local.Rotated(-parentOffset.z * kPi / 180.0f) + shift;
        p = local + corner;
    }
    // ... and the picture is turned about its centre and shrunk by the
    // zoom, so the point is turned back and grown by it.
    const FPoint centre(position);
    FPoint q = (p - centre).Rotated(-angle * kPi / 180.0f);
    q = q.Scaled(xZoom, yZoom) + centre;
    if (!ToPixel(q, pixel))
        return false;
    pixel = pixel - origin;
    return true;
}

// Converting a NaN or a float outside the int range is undefined in C++, so such points are
// refused before the conversion.
bool ISpyItem::ToPixel(const FPoint& point, IPoint& pixel)
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || std::fabs(point.x) > 1.0e6f ||
        std::fabs(point.y) > 1.0e6f)
        return false;
    pixel = point.ToIPoint();
    return true;
}

bool ISpyItem::HitTest(const IPoint& point)
{
    if (alwaysHit)
        return true;
    if (!texture)
        return false;
    IPoint pixel;
    return PicturePoint(point, pixel) && texture->IsOpaque(pixel.x, pixel.y);
}

IPoint ISpyItem::GetPosition()
{
    return effectPoint;
}

void ISpyItem::Update(float dt)
{
    if (fading == 1 && fade > 0.001f) {
        fade -= dt;
        if (fade < 0.0f)
            fade = 0.0f;
    }
}

void ISpyItem::MouseMove(const IPoint&) {}

void ISpyItem::AcceptMessage(const Message& message)
{
    if (message.is("ShadowDisapp")) {
        if (message.getData() == shadowOwner)
            fading = 1;
    } else if (message.is("HideShadow")) {
        // With fade already 0, Update has nothing left to count down, so the shadow vanishes at
        // once instead of fading as for "ShadowDisapp".
        if (message.getData() == shadowOwner) {
            fading = 1;
            fade = 0.0f;
        }
    } else if (message.is("StartNotFound")) {
        if (ParticleEffect* effect = effects.AddEffect("NotFound")) {
            effect->SetPosition(FPoint(GetPosition()));
            effect->Reset();
        }
    }
}

bool ISpyItem::IsFound()
{
    return false;
}

void ISpyItem::HideShade() {}

bool ISpyItem::IsWanted()
{
    return false;
}

// Hands the question up the chain with this item's own draw position in place of the caller's
// point. An item without a parent answers a zero offset, which ends the recursion, so parents must
// not form a loop.
Vector3 ISpyItem::GetShadePoint(const FPoint&, bool rotating)
{
    if (!parent)
        return Vector3();
    return parent->GetShadePoint(FPoint(GetDrawPosition()), rotating);
}

IPoint ISpyItem::GetDrawPosition()
{
    return effectPoint;
}

// ---- ISpyShade ---------------------------------------------------------------------

ISpyShade::ISpyShade(TiXmlElement* element, ISpyField* field)
    : ISpyItem(element, field)
{
}

void ISpyShade::Update(float dt)
{
    ISpyItem::Update(dt);
    if (parent)
        shadeOffset = parent->GetShadePoint(FPoint(GetDrawPosition()), false);
}

// The offset is applied inside the angle and zoom that Draw has set up, so it is turned and scaled
// along with the picture.
void ISpyShade::DrawTexture()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(shadeOffset);
    ISpyItem::DrawTexture();
    renderDevice.PopMatrix();
}

// ---- ISpyLightRays -----------------------------------------------------------------

namespace {

// A channel from 'low' at c <= 0 to 255 at c >= 1.
int RayChannel(float c, int low)
{
    if (c <= 0.0f)
        return low;
    if (c >= 1.0f)
        return 255;
    return low + static_cast<int>(static_cast<float>(255 - low) * c);
}

} // namespace

// Lays the rays out once from the settings; absent attributes leave the members' defaults. A count
// over kMaxRays is cut and logged, and zero or less makes no rays.
ISpyLightRays::ISpyLightRays(TiXmlElement* element, ISpyField* field)
    : ISpyItem(element, field)
{
    rayTexture = Core::resourceManager.GetTexture("#ISpyLightRay", false);
    if (!Usable(rayTexture))
        rayTexture = nullptr;
    TiXmlElement* attributes = element ? element->FirstChildElement("attributes") : nullptr;
    auto readFloat = [attributes](const char* name, float& out) {
        if (const char* value = attributes ? attributes->Attribute(name) : nullptr)
            out = StringToFloat(value);
    };
    if (const char* value = attributes ? attributes->Attribute("RayType") : nullptr)
        rayType = StringToInt(value);
    readFloat("scale", widthBias);
    readFloat("upY", upperY);
    readFloat("downX", xShift);
    readFloat("downY", lowerY);
    readFloat("addAngle", rayAngle);
    if (const char* value = attributes ? attributes->Attribute("N") : nullptr)
        rayCount = StringToInt(value);
    if (rayCount > kMaxRays) {
        LogItem("the light rays \"" + objectId + "\" ask for " + std::to_string(rayCount) + " rays; " +
                std::to_string(kMaxRays) + " are made");
        rayCount = kMaxRays;
    }

    for (int i = 0; i < rayCount; ++i) {
        // Forty steps from the lower to the upper edge, whatever the count.
        const float t = static_cast<float>(i) / 40.0f;
        Ray ray;
        // Ray 10 has t = 0.25: between edges 300 and 500 it sits at 350. From ray 40 on, t is cut
        // to 1, so those rays share the upper edge.
        ray.y = t <= 0.0f ? lowerY : t >= 1.0f ? upperY : lowerY + t * (upperY - lowerY);
        // Three columns by height: above 400 to the right, below 340 to the left, and the middle
        // between them; xShift is taken from all three. A ray at 350 gets -xShift.
        ray.x = ray.y > 400.0f ? 80.0f - xShift : ray.y < 340.0f ? -80.0f - xShift : -xShift;
        ray.angle = rayAngle;
        ray.phase = static_cast<float>(RandomDraw()) / 32768.0f;
        ray.speed = 1.0f;
        rays.push_back(ray);
    }
}

void ISpyLightRays::Update(float dt)
{
    // Time runs at twice dt, so the alpha bounds climb by 8 and 28 per unit of dt until they reach
    // 8 and 32, which brings the rays up gradually.
    const float a = 2.0f * dt;
    time += a;
    lowAlpha = std::min(8.0f, lowAlpha + 4.0f * a);
    highAlpha = std::min(32.0f, highAlpha + 14.0f * a);
    for (Ray& ray : rays) {
        ray.phase += a * ray.speed;
        if (ray.phase >= 1.0f)
            ray.phase = 0.0f;
    }
}

// The motion is computed anew from time and the ray's index, with no state kept between frames;
// the index terms keep neighbouring rays out of step.
void ISpyLightRays::DrawTexture()
{
    if (!rayTexture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    rayTexture->Bind(0, 0);
    renderDevice.SetBlendMode(2);
    renderDevice.PushMatrix();
    const float T = time;
    const int halfHeight = rayTexture->imageHeight / 2;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const Ray& ray = rays[i];
        const float f = static_cast<float>(i);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(ray.x + 5.0f * std::sin(f + 0.3f * T), ray.y + 4.0f * std::cos(f + 0.4f * T), 0.0f));
        const float w = std::cos(3.0f * f + 0.35f * T);
        const float length = 0.4f * std::cos(5.0f * f + 0.5f * T) + 0.95f;
        const float width =
            Math::Lerp(0.5f - widthBias, 1.2f - widthBias, 0.49f * std::cos(5.0f * f + 0.7f * T) + 0.5f);
        if (rayType == 0) {
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), ray.angle + w);
            renderDevice.Scale(width, length, 1.0f);
        } else {
            // Other ray types are the mirror image: the angle and the horizontal scale both change
            // sign.
            renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -ray.angle - w);
            renderDevice.Scale(-width, length, 1.0f);
        }
        const int red = RayChannel(std::sin(1.2f * T - 3.0f * f + 3.0f), 232);
        const int green = RayChannel(std::sin(0.9f * T - 4.0f * f + 5.0f), 232);
        const int blue = RayChannel(std::sin(1.1f * T - 5.0f * f + 9.0f), 224);
        int low = static_cast<int>(lowAlpha);
        int high = static_cast<int>(highAlpha);
        // Floored at 0 because the result is cast to an unsigned byte, where a negative value
        // would wrap to a bright one.
        if (rayType != 0) {
            low = std::max(0, low - 4);
            high = std::max(0, high - 4);
        }
        const float s = 0.49f * std::sin(f + T) + 0.5f;
        // With bounds 8 and 32, s = 0.5 gives 8 + 12 = 20.
        const int a = s <= 0.0f ? low : s >= 1.0f ? high : low + static_cast<int>(s * static_cast<float>(high - low));
        PushColor(Color(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue),
                        static_cast<uint8_t>(a)));
        // Half the height down puts the middle of the ray's left edge on the pivot, so turning and
        // scaling keep that point fixed.
        rayTexture->Draw(IPoint(0, -halfHeight));
        PopColor();
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
    renderDevice.SetBlendMode(0);
}
