/*
 * Builds a plain coloured rectangle from XML attributes and draws it with texturing switched off.
 */
#include "gui/SolidRect.h"

#include <tinyxml.h>

#include "render/Draw2D.h"
#include "render/TextureUpload.h"
#include "gui/WidgetFactory.h"

namespace GUI {

namespace {

int ColorPart(const TiXmlElement* e, const char* name)
{
	// Stays 255 when the whole element is missing, so a layer without "color" gets opaque white.
	// Values out of range are clamped: 300 becomes 255 and -5 becomes 0.
	int value = 255;
	if (e != nullptr && e->QueryIntAttribute(name, &value) != TIXML_SUCCESS) {
		value = 255;
	}
	return value < 0 ? 0 : (value > 255 ? 255 : value);
}

int RectPart(const TiXmlElement* e, const char* name)
{
	int value = 0;
	if (e != nullptr) {
		// The result can be ignored because TinyXML leaves the value untouched on failure, so a
		// missing number stays 0.
		e->QueryIntAttribute(name, &value);
	}
	return value;
}

} // namespace

SolidRect::SolidRect(const std::string& name, TiXmlElement* element)
	: Widget(name)
{
	// Set before the null check, so that a rectangle made without an element is frozen and static
	// too.
	setFreeze(true);
	setStatic(true);
	if (element == nullptr) {
		return;
	}
	const TiXmlElement* color = element->FirstChildElement("color");
	setColor(Color(ColorPart(color, "r"), ColorPart(color, "g"), ColorPart(color, "b"), ColorPart(color, "a")));
	if (const TiXmlElement* rect = element->FirstChildElement("rectangle")) {
		SetRect(IRect(RectPart(rect, "x"), RectPart(rect, "y"), RectPart(rect, "width"), RectPart(rect, "height")));
	}
}

void SolidRect::Draw()
{
	// The widget colour is already on the colour stack (the widget's draw pass
	// pushes it); the rectangle is drawn untextured.
	Render::TextureUploader::SetTexturing(false);
	DrawIRect(IRect(getPosition().x, getPosition().y, getSize().x, getSize().y));
	// Texturing is shared drawing state; left off, it would make whatever is drawn next lose its
	// texture.
	Render::TextureUploader::SetTexturing(true);
}

Widget* CreateSolidRect(TiXmlElement* element)
{
	return new SolidRect(WidgetNameOf(element), element);
}

} // namespace GUI
