/*
 * Fills a rectangle with a colour read from XML, drawing without textures inside the wide-screen
 * projection. The constructor sets colour and rectangle once, and Draw reads only the position and
 * size kept by the widget.
 */
#include "controls/SolidRect.h"

#include "controls/WideScreen.h"

#include "core/Xml.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

namespace {

// Starts from 255 and clamps what was read, so 300 becomes 255 and -5 becomes 0.
int ColorPart(const TiXmlElement* color, const char* name)
{
    int value = 255;
    ReadIntAttribute(color, name, value);
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

} // namespace

SolidRect::SolidRect(const std::string& name, TiXmlElement* element) : GUI::Widget(name)
{
    // Set before the early return, so a widget made without an element is frozen and static too.
    setFreeze(true);
    setStatic(true);
    if (!element)
        return;
    const TiXmlElement* color = element->FirstChildElement("color");
    setColor(Color(ColorPart(color, "r"), ColorPart(color, "g"), ColorPart(color, "b"), ColorPart(color, "a")));
    if (const TiXmlElement* rect = element->FirstChildElement("rectangle")) {
        IRect r;
        ReadIntAttribute(rect, "x", r.x);
        ReadIntAttribute(rect, "y", r.y);
        ReadIntAttribute(rect, "width", r.width);
        ReadIntAttribute(rect, "height", r.height);
        SetRect(r);
    }
}

void SolidRect::Draw()
{
    // The widget's draw pass has put the widget colour on the colour stack.
    BeginWideScreenDraw();
    Render::TextureUploader::SetTexturing(false);
    if (IsWideScreen()) {
        const int width = renderDevice.GetScreenWidth();
        const int height = renderDevice.GetScreenHeight();
        // The strips lie just outside the logical screen, from -208 to 0 and from width to width +
        // 208, and are drawn whatever the rectangle's own size.
        DrawIRect(IRect(-kSideWidth, 0, kSideWidth, height));
        DrawIRect(IRect(width, 0, kSideWidth, height));
    }
    DrawIRect(IRect(_position.x, _position.y, _size.x, _size.y));
    // Texturing must come back on, or textured drawing after this widget would lose its pictures.
    Render::TextureUploader::SetTexturing(true);
    EndWideScreenDraw();
}

GUI::Widget* CreateGameSolidRect(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<SolidRect>(element);
}
