/*
 * Draws one textured rectangle and takes the mouse by the texture's own transparency rather than
 * by the rectangle alone. The constructor picks the texture and sets size, hit rectangle and input
 * mask from it. Later mouse handling combines HitTest with IsOpaqueAt, and a press stores the
 * state that dragging starts from.
 */
#include "gui/Panel.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Xml.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <tinyxml.h>

namespace GUI {

Panel::Panel(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	SetCursorFeedback(false);
	// Each pass overwrites both fields, so with several "texture" children the last one decides
	// the picture and the flip.
	for (TiXmlElement* child = element != nullptr ? element->FirstChildElement("texture") : nullptr;
	     child != nullptr; child = child->NextSiblingElement("texture")) {
		const char* texName = child->Attribute("name");
		_texture = texName != nullptr ? services().GetTexture(texName) : nullptr;
		_flipped = false;
		ReadBoolAttribute(child, "flippedHor", _flipped);
	}
	if (_texture != nullptr) {
		_inputMask = _texture;
		_size = IPoint(_texture->imageWidth, _texture->imageHeight);
		_hitRect = IRect(_position.x, _position.y, _size.x, _size.y);
	} else {
		LogXmlProblem("Panel \"" + _name + "\" has no texture; its whole rectangle takes the mouse");
	}
}

bool Panel::IsOpaqueAt(const IPoint& point) const
{
	if (_texture == nullptr) {
		return true;
	}
	return !_texture->IsTransparent(point.x - _hitRect.x, point.y - _hitRect.y);
}

void Panel::Draw()
{
	Services& s = services();
	s.PushColor(_color);
	if (_texture != nullptr) {
		if (_flipped) {
			// The image may fill only part of its texture: 200 pixels in 256 give u = 0.78.
			// Passing u first and 0 second runs the picture right to left.
			Render::Texture& t = *_texture;
			const float u = t.textureWidth > 0 ? static_cast<float>(t.imageWidth) / t.textureWidth : 0.0f;
			const float v = t.textureHeight > 0 ? static_cast<float>(t.imageHeight) / t.textureHeight : 0.0f;
			t.Bind(0, 0);
			DrawIRectUV(IRect(_position.x, _position.y, t.imageWidth, t.imageHeight), u, 0.0f, 0.0f, v);
		} else {
			s.DrawTexture(_texture, _position);
		}
	}
	s.PopColor();
}

bool Panel::MouseDown(const IPoint& point)
{
	if (!HitTest(point) || !IsOpaqueAt(point) || _static) {
		return false;
	}
	_pressed = true;
	_pressPoint = point;
	_positionAtPress = _position;
	services().CursorShowPressed();
	return true;
}

void Panel::MouseMove(const IPoint& point)
{
	// Dragging comes before the hover test, so the test sees the state after the drag.
	if (_pressed && !_freeze) {
		Drag(point);
	}
	_hovered = HitTest(point) && IsOpaqueAt(point);
	if (_hovered) {
		ShowHoverCursor();
	}
}

Widget* CreatePanel(TiXmlElement* element)
{
	return new Panel(WidgetNameOf(element), element);
}

} // namespace GUI
