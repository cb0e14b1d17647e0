/*
 * Covers the screen with half-transparent black except where textured holes lie. Loading clears
 * the list, collects the holes, and then splits the remaining area into rectangles by working
 * outwards from the corners of those already placed. The holes must all be known before the first
 * shade piece is laid, since each piece is cut to fit what is there. Drawing then goes through
 * holes and shade alike under one alpha.
 */
#include "controls/FadeRectList.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <string>

namespace {

int IntOf(const char* text)
{
    int value = 0;
    if (text)
        Core::ScanInt(text, value);
    return value;
}

} // namespace

void FadeRectBase::Draw() const
{
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 255));
    DrawIRect(rect);
    PopColor();
    // Texturing must be back on, or pictures drawn afterwards would come out untextured.
    Render::TextureUploader::SetTexturing(true);
}

FadeTexture::FadeTexture(const IPoint& position, Render::Texture* texture)
    : FadeRectBase(IRect()), position(position), texture(texture)
{
    // Done in the body because the base is built before the position and texture that the size
    // depends on.
    rect = GetRect();
}

void FadeTexture::Draw() const
{
    if (texture)
        texture->Draw(position);
}

IRect FadeTexture::GetRect() const
{
    if (!texture)
        return IRect(position.x, position.y, 0, 0);
    const IRect image = texture->GetBitmapRect();
    return IRect(position.x, position.y, image.width, image.height);
}

void FadeRectList::Clear()
{
    rectangles.clear();
    pieces.clear();
}

void FadeRectList::AddHole(const IPoint& position, const char* textureId)
{
    if (static_cast<int>(pieces.size()) >= kMaxHoles) {
        appLog.WriteError("FadeRectList", "More than " + std::to_string(kMaxHoles) +
                                              " holes in a shade; the rest are left out");
        return;
    }
    Render::Texture* texture =
        textureId && *textureId ? Core::resourceManager.GetTexture(std::string(textureId)) : nullptr;
    // A hole without a texture is kept with zero size: it draws nothing, but its point still
    // divides the shade.
    pieces.push_back(std::make_shared<FadeTexture>(position, texture));
}

void FadeRectList::Load(const TiXmlElement* element, int screenWidth, int screenHeight)
{
    Clear();
    if (!element)
        return;
    for (const TiXmlElement* rect = element->FirstChildElement("Rect"); rect;
         rect = rect->NextSiblingElement("Rect")) {
        const char* type = rect->Attribute("type");
        if (!type || std::string(type) != "Texture")
            continue;
        AddHole(IPoint(IntOf(rect->Attribute("x")), IntOf(rect->Attribute("y"))), rect->Attribute("textureId"));
    }
    // With no usable "Rect" the whole screen is shaded, unlike a missing element, which leaves no
    // shade.
    LayShade(screenWidth, screenHeight);
}

void FadeRectList::Load(const rapidxml::xml_node<char>* element, int screenWidth, int screenHeight)
{
    Clear();
    if (!element)
        return;
    // Gives null for a missing attribute, as TinyXML does, so both loaders handle gaps the same
    // way; a change to one loader belongs in the other too.
    auto text = [](const rapidxml::xml_node<char>* node, const char* name) -> const char* {
        const rapidxml::xml_attribute<char>* a = node->first_attribute(name);
        return a ? a->value() : nullptr;
    };
    for (const rapidxml::xml_node<char>* rect = element->first_node("Rect"); rect;
         rect = rect->next_sibling("Rect")) {
        const char* type = text(rect, "type");
        if (!type || std::string(type) != "Texture")
            continue;
        AddHole(IPoint(IntOf(text(rect, "x")), IntOf(text(rect, "y"))), text(rect, "textureId"));
    }
    LayShade(screenWidth, screenHeight);
}

void FadeRectList::LayShade(int screenWidth, int screenHeight)
{
    // One unusable dimension replaces both, so a width of 800 with height 0 uses the device's
    // size.
    if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = renderDevice.GetScreenWidth();
        screenHeight = renderDevice.GetScreenHeight();
    }
    for (const std::shared_ptr<FadeRectBase>& hole : pieces)
        rectangles.push_back(hole->GetRect());
    const std::size_t holes = rectangles.size();
    AddShade(0, 0, 0, screenWidth, screenHeight);
    // The list grows while it is walked, so each new piece offers its corners in turn until they
    // are covered or off the screen. On a 100 by 100 screen with a 20 by 20 hole at (40, 40), the
    // first piece is (0, 0, 40, 100), and the hole's corners then add (60, 40, 40, 60) and (40,
    // 60, 20, 40).
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        // This is a copy because AddShade appends to the vector, which may move its elements and
        // leave a reference dangling.
        const IRect r = rectangles[i];
        AddShade(r.x + r.width, r.y, i, screenWidth, screenHeight);
        AddShade(r.x, r.y + r.height, i, screenWidth, screenHeight);
        AddShade(r.x + r.width, r.y + r.height, i, screenWidth, screenHeight);
    }
    // The holes are in the pieces already; starting after them keeps both lists in the same order.
    for (std::size_t i = holes; i < rectangles.size(); ++i)
        pieces.push_back(std::make_shared<FadeRectBase>(rectangles[i]));
}

void FadeRectList::AddShade(int x, int y, std::size_t ignore, int screenWidth, int screenHeight)
{
    // The holes count towards this limit too.
    if (static_cast<int>(rectangles.size()) >= kMaxRectangles)
        return;
    // One pass: a corner on the left or lower edge of another rectangle is
    // covered already; otherwise the piece reaches right to the nearest
    // rectangle starting beyond it and up to the nearest one above it.
    int right = screenWidth, top = screenHeight;
    const std::size_t count = rectangles.size();
    for (std::size_t i = 0; i < count; ++i) {
        const IRect& r = rectangles[i];
        if (i != ignore) {
            const bool onLeftEdge = x == r.x && y >= r.y && y < r.y + r.height;
            const bool onLowerEdge = y == r.y && x >= r.x && x < r.x + r.width;
            if (onLeftEdge || onLowerEdge)
                return;
        }
        // The height is not checked here, so a rectangle far above or below still ends the piece,
        // cutting the shade into columns. The top is lowered only by rectangles whose span
        // includes x.
        if (r.x > x && r.x <= right)
            right = r.x;
        if (r.y > y && r.y <= top && x >= r.x && x <= r.x + r.width)
            top = r.y;
    }
    // Only pieces of positive size: a corner on or past the screen's edge
    // (a hole reaching out of the screen) lays nothing.
    if (right > x && top > y)
        rectangles.push_back(IRect(x, y, right - x, top - y));
}

void FadeRectList::Draw() const
{
    PushAlpha(0.5f);
    for (const std::shared_ptr<FadeRectBase>& piece : pieces)
        piece->Draw();
    PopAlpha();
}
