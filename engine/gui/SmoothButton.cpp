/*
 * Reads a button from its element and drives its look, sounds and messages from the mouse.
 * MouseDown posts "down", and MouseUp posts "press" if the button is still hovered and enabled.
 * MouseMove settles the hover state and picks the look, so MouseUp and the "Active" message call
 * it to refresh both. Looks are shown through _visual, whose current texture also decides which
 * points of the hit rectangle count.
 */
#include "gui/SmoothButton.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Message.h"
#include "core/Xml.h"
#include "render/Text.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <utility>

namespace GUI {

namespace {

bool InRect(const IRect& r, const IPoint& p)
{
	// Both edges are included: a width of 100 at x = 0 takes 0 to 100.
	return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Whether the element holds anything to read as a text.
bool HasContent(TiXmlElement* element)
{
	return element->FirstChild() != nullptr;
}

} // namespace

SmoothButton::SmoothButton(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	for (TiXmlElement* child = element != nullptr ? element->FirstChildElement() : nullptr; child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "font") {
			ReadFloatAttribute(child, "scale", _fontScale);
		} else if (tag == "text") {
			if (const char* id = child->Attribute("id")) {
				SetTextById(id);
			} else if (HasContent(child)) {
				ReadTextFromXml(child, _text);
			}
		} else if (tag == "textPressed") {
			if (const char* id = child->Attribute("id")) {
				const TText* text = services().GetText(id);
				_pressedText.Assign(text != nullptr ? *text : TText());
			} else if (HasContent(child)) {
				ReadTextFromXml(child, _pressedText);
			}
		} else if (tag == "textPosition") {
			// Both "state" and "rectangle" centre the text again, so this offset lasts only if it
			// is read after them.
			if (TiXmlElement* point = child->FirstChildElement()) {
				ReadIntAttribute(point, "x", _textOffset.x);
				ReadIntAttribute(point, "y", _textOffset.y);
			}
		} else if (tag == "state") {
			ReadState(child);
		} else if (tag == "rectangle") {
			int x = 0, y = 0, width = 0, height = 0;
			ReadIntAttribute(child, "x", x);
			ReadIntAttribute(child, "y", y);
			ReadIntAttribute(child, "width", width);
			ReadIntAttribute(child, "height", height);
			// Relative to the position so far, which then moves to the rectangle's corner; a
			// "state" read later is placed from there.
			_hitRect = IRect(_position.x + x, _position.y + y, width, height);
			_position = IPoint(_hitRect.x, _hitRect.y);
			_size = IPoint(width, height);
			_textOffset = IPoint(width / 2, height / 2);
		} else if (tag == "orient") {
			int angle = 0;
			ReadIntAttribute(child, "angle", angle);
			// Quarter turns become 1 to 3; any other angle counts as no turn.
			_orientation = angle == 90 ? 1 : angle == 180 ? 2 : angle == 270 ? 3 : 0;
		} else if (tag == "noUseSound") {
			_useSound = false;
		}
	}

	// A quarter turn either way exchanges the sides: a hit area of 100 by 40 becomes 40 by 100.
	if (_orientation == 1 || _orientation == 3) {
		std::swap(_hitRect.width, _hitRect.height);
	}
	SetRect(_hitRect);
	if (!_text.IsEmpty()) {
		// Without a pressed text of its own, or with one whose id was not found, the button keeps
		// its normal text while pressed.
		if (_pressedText.IsEmpty()) {
			_pressedText.Assign(_text);
		}
		_visual.reset(new SmoothStateVisual(_normalTexture, &_text, _textOffset.x, _textOffset.y));
	} else {
		_visual.reset(new SmoothStateVisual(_normalTexture));
	}
	if (_normalTexture == nullptr) {
		LogXmlProblem("Button \"" + _name + "\" has no normal texture; its whole rectangle takes the mouse");
	}
	setFreeze(true);
	setUpdate(true);
	_enabled = true;
}

SmoothButton::~SmoothButton()
{
}

// The last texture named among normal, active and pressed sets the size: a normal of 100 by 40 and
// a pressed of 104 by 44 give 104 by 44, with the text at 52, 22. The deactive texture never
// counts. If the deciding texture is null, the size is 0.
void SmoothButton::ReadState(TiXmlElement* element)
{
	Render::Texture* sizing = nullptr;
	bool sized = false;
	auto texture = [&](const char* attribute, Render::Texture*& out, bool sizes) {
		const char* name = element->Attribute(attribute);
		if (name == nullptr) {
			return;
		}
		out = services().GetTexture(name);
		if (sizes) {
			sizing = out;
			sized = true;
		}
	};
	texture("normal", _normalTexture, true);
	texture("active", _activeTexture, true);
	texture("pressed", _pressedTexture, true);
	texture("deactive", _deactiveTexture, false);
	if (sized) {
		const int width = sizing != nullptr ? sizing->imageWidth : 0;
		const int height = sizing != nullptr ? sizing->imageHeight : 0;
		_hitRect = IRect(_position.x, _position.y, width, height);
		_size = IPoint(width, height);
		_textOffset = IPoint(width / 2, height / 2);
	}
}

bool SmoothButton::IsOpaqueAt(const IPoint& point) const
{
	Render::Texture* texture = _visual->GetTexture();
	// With no texture to test, the whole rectangle counts.
	if (texture == nullptr) {
		return true;
	}
	return !texture->IsTransparent(point.x - _hitRect.x, point.y - _hitRect.y);
}

void SmoothButton::ShowLook(Render::Texture* texture, bool pressedLook)
{
	// A button without a normal text shows textures only, even if a pressed text was read.
	if (_text.IsEmpty()) {
		_visual->SetState(texture);
		return;
	}
	TText* text = pressedLook ? &_pressedText : &_text;
	_visual->SetState(texture, text, _textOffset.x, _textOffset.y);
}

bool SmoothButton::MouseDown(const IPoint& point)
{
	Services& s = services();
	if (s.IsRightButtonDown()) {
		return false;
	}
	// Tested before the base class sees the press, while _pressed still tells whether an earlier
	// press is being held.
	if (_enabled && InRect(_hitRect, point) && !_pressed && IsOpaqueAt(point)) {
		Core::messageManager.putMessage(Message(_name, "down"));
		if (_useSound) {
			s.PlaySample("ButtonClick");
		}
		ShowLook(_pressedTexture, true);
	}
	const bool taken = Widget::MouseDown(point);
	// A disabled button can still take the press, but posts nothing and shows the normal cursor.
	if (!_enabled && taken) {
		s.CursorShowNormal();
	}
	return taken;
}

void SmoothButton::MouseUp(const IPoint& point)
{
	// Moving off the button before letting go clears _hovered and so cancels the click.
	if (_hovered && _pressed && _enabled) {
		Core::messageManager.putMessage(Message(_name, "press"));
		ShowLook(_normalTexture);
	}
	// Cleared before MouseMove, which would otherwise choose the pressed look again; it now shows
	// the active look if the mouse is still over the button.
	_pressed = false;
	MouseMove(point);
}

void SmoothButton::MouseMove(const IPoint& point)
{
	Services& s = services();
	// A button is frozen, so it is never dragged here.
	if (HitTest(point) && IsOpaqueAt(point) && _enabled) {
		ShowHoverCursor();
		// Plays only on entering, since _hovered is set just after, and not when a held press
		// comes back onto the button.
		if (!_hovered && !_pressed && _useSound) {
			s.PlaySample("ButtonOnMouse");
		}
		_hovered = true;
	} else {
		_hovered = false;
	}

	if (!_enabled) {
		if (_hovered) {
			s.CursorShowNormal();
		}
		// Without a deactive texture the button keeps the look it had.
		if (_deactiveTexture != nullptr) {
			ShowLook(_deactiveTexture);
		}
		return;
	}
	if (_hovered && _pressed) {
		// A missing texture leaves the present look in place, here and in the branches below.
		if (_pressedTexture != nullptr) {
			ShowLook(_pressedTexture, true);
		}
	} else if (_hovered) {
		if (_activeTexture != nullptr) {
			ShowLook(_activeTexture);
		}
	} else if (_normalTexture != nullptr) {
		ShowLook(_normalTexture);
	}
}

void SmoothButton::AcceptMessage(const Message& message)
{
	if (message.is("Active")) {
		// Zero or less only clears the flag; the deactive look comes with the next mouse move.
		// "Disable" changes the look at once.
		_enabled = message.getIntegerParam() > 0;
		if (_enabled) {
			const IPoint mouse = services().GetMousePos();
			const IPoint origin = GetFrameOrigin();
			// Replays the mouse where it rests, so hover and look are right without waiting for a
			// move. The point is made relative to the frame: mouse 300, 200 with origin 250, 180
			// gives 50, 20.
			MouseMove(IPoint(mouse.x - origin.x, mouse.y - origin.y));
		}
	} else if (message.is("Disable")) {
		// Falls back to the pressed texture when there is no deactive one.
		_visual->SetState(_deactiveTexture != nullptr ? _deactiveTexture : _pressedTexture);
		_enabled = false;
	} else if (message.is("Enable")) {
		_visual->SetState(_normalTexture);
		_enabled = true;
	}
}

void SmoothButton::Draw()
{
	// Set on each draw, so a changed widget colour shows at once; an alpha of 51 becomes 0.2.
	_visual->SetAlpha(static_cast<float>(_color.alpha) / 255.0f);
	_visual->Draw(_position);
}

void SmoothButton::Update(float dt)
{
	_visual->Update(dt);
}

Widget* CreateButton(TiXmlElement* element)
{
	return new SmoothButton(WidgetNameOf(element), element);
}

} // namespace GUI
