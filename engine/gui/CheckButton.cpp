/*
 * Keeps one flag, _state, which presses and messages change and which drawing and queries read.
 * The "Change" message carries no value, so a listener asks with "GetState" for the new one.
 */
#include "gui/CheckButton.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"

#include "core/Convert.h"
#include "core/Message.h"
#include "core/Xml.h"
#include "render/Text.h"
#include "render/Texture.h"

#include <tinyxml.h>

namespace GUI {

namespace {

// Presses count this far inside the box's edges.
const int kPressInset = 2;

} // namespace

CheckButton::CheckButton(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	setFreeze(true);
	setHitInset(16);
	if (element == nullptr) {
		return;
	}
	ReadBoolAttribute(element, "startupState", _state);
	for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "text") {
			const std::string id = GetXmlAttributeString(child, "id");
			if (!id.empty()) {
				SetTextById(id);
			} else if (child->FirstChild() != nullptr) {
				ReadTextFromXml(child, _text);
			}
		} else if (tag == "textPosition") {
			// The coordinates come from the first child element, whatever its tag; without one the
			// default offset stays.
			if (TiXmlElement* point = child->FirstChildElement()) {
				ReadIntAttribute(point, "x", _textOffset.x);
				ReadIntAttribute(point, "y", _textOffset.y);
			}
		} else if (tag == "state") {
			if (const char* on = child->Attribute("on")) {
				_onTexture = services().GetTexture(on);
			}
			if (const char* off = child->Attribute("off")) {
				_offTexture = services().GetTexture(off);
				// Only the off texture sets the size and hit area; if it is not found, both stay
				// as they were.
				if (_offTexture != nullptr) {
					_size = IPoint(_offTexture->imageWidth, _offTexture->imageHeight);
					_hitRect = IRect(_position.x, _position.y, _size.x, _size.y);
				}
			}
		}
	}
}

bool CheckButton::MouseDown(const IPoint& point)
{
	// Replaces the inset chosen in the constructor, even when the press then misses.
	_hitInset = kPressInset;
	const IRect& r = _hitRect;
	// The limits themselves count as inside: a box at x 100 with width 40 accepts 102 to 138.
	if (point.x < r.x + kPressInset || point.x > r.x + r.width - kPressInset || point.y < r.y + kPressInset
		|| point.y > r.y + r.height - kPressInset) {
		return false;
	}
	services().CursorShowPressed();
	// A repeated MouseDown while held is still taken but does not toggle again.
	if (!_pressed) {
		_state = !_state;
		Core::messageManager.putMessage(Message(_name, "Change"));
	}
	_pressed = true;
	return true;
}

void CheckButton::Draw()
{
	Services& s = services();
	// Tints both textures and the text; the PopColor at the end must match it, or the color would
	// carry over to later drawing.
	s.PushColor(_color);
	s.DrawTexture(_offTexture, _position);
	if (_state) {
		s.DrawTexture(_onTexture, _position);
	}
	_text.Draw(static_cast<float>(_position.x + _textOffset.x), static_cast<float>(_position.y + _textOffset.y));
	s.PopColor();
}

void CheckButton::AcceptMessage(const Message& message)
{
	if (message.is("SetState")) {
		// "1" checks the box; "0" and negative numbers clear it.
		_state = StringToInt(message.getData()) > 0;
	} else if (message.is("Switch")) {
		_state = !_state;
	}
}

Message CheckButton::QueryState(const Message& query)
{
	if (query.is("GetState")) {
		return Message(_name, _state ? "1" : "0");
	}
	// Any other query gets a default-constructed message.
	return Message();
}

Widget* CreateCheckBox(TiXmlElement* element)
{
	return new CheckButton(WidgetNameOf(element), element);
}

} // namespace GUI
