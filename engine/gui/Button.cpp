/*
 * Builds a button from XML and turns mouse input into state changes, messages and a matching look.
 * The mouse handlers let the base widget update _hovered and _pressed, compare them with their
 * earlier values and call Press or Release. Those two change _state, post a message and call Look,
 * which hands the state's texture and text to the visual. AcceptMessage sets _state from outside
 * without posting anything.
 */
#include "gui/Button.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"

#include "core/Message.h"
#include "core/Xml.h"
#include "render/Text.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <utility>

namespace GUI {

Button::Button(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	setFreeze(true);
	setUpdate(true);
	if (element != nullptr) {
		const std::string signal = GetXmlAttributeString(element, "signal");
		// Any other value, or a missing attribute, means input mode.
		_signal = signal == "output" ? SignalOutput : signal == "both" ? SignalBoth : SignalInput;
	}
	// Children are applied in document order. "state" and "rectangle" both set the text position
	// to their centre, so a "textPosition" counts only when it comes after them.
	for (TiXmlElement* child = element != nullptr ? element->FirstChildElement() : nullptr; child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "sample") {
			if (const char* over = child->Attribute("over")) {
				_hoverSound = over;
			}
			if (const char* press = child->Attribute("press")) {
				_pressSound = press;
			}
		} else if (tag == "text") {
			if (const char* id = child->Attribute("id")) {
				SetTextById(id);
			} else if (child->FirstChild() != nullptr) {
				ReadTextFromXml(child, _text);
			}
		} else if (tag == "textPressed") {
			if (const char* id = child->Attribute("id")) {
				const TText* text = services().GetText(id);
				_pressedText.Assign(text != nullptr ? *text : TText());
			} else if (child->FirstChild() != nullptr) {
				ReadTextFromXml(child, _pressedText);
			}
		} else if (tag == "textPosition") {
			ReadIntAttribute(child, "x", _textPosition.x);
			ReadIntAttribute(child, "y", _textPosition.y);
		} else if (tag == "state") {
			Render::Texture* sizing = nullptr;
			bool sized = false;
			// The last of normal, active and pressed that is named sets the size; the deactive
			// texture never does. With a normal texture of 100x40 and a pressed one of 96x36 the
			// button becomes 96x36 with its text at 48, 18. If that last texture is not found, the
			// size is 0.
			auto texture = [&](const char* attribute, Render::Texture*& out, bool sizes) {
				if (const char* texName = child->Attribute(attribute)) {
					out = services().GetTexture(texName);
					if (sizes) {
						sizing = out;
						sized = true;
					}
				}
			};
			texture("normal", _normalTexture, true);
			texture("active", _activeTexture, true);
			texture("pressed", _pressedTexture, true);
			texture("deactive", _disabledTexture, false);
			if (sized) {
				const int width = sizing != nullptr ? sizing->imageWidth : 0;
				const int height = sizing != nullptr ? sizing->imageHeight : 0;
				SetRect(IRect(_position.x, _position.y, width, height));
				_textPosition = IPoint(width / 2, height / 2);
			}
		} else if (tag == "rectangle") {
			IRect r;
			ReadIntAttribute(child, "x", r.x);
			ReadIntAttribute(child, "y", r.y);
			ReadIntAttribute(child, "width", r.width);
			ReadIntAttribute(child, "height", r.height);
			// The offset of the hit area from the position is taken before SetRect and added back
			// afterwards. With the position at 10 and the hit area at 15, dx is 5.
			const int dx = _hitRect.x - _position.x;
			const int dy = _hitRect.y - _position.y;
			SetRect(r);
			_hitRect.x += dx;
			_hitRect.y += dy;
			_textPosition = IPoint(r.width / 2, r.height / 2);
		} else if (tag == "orient") {
			int angle = 0;
			ReadIntAttribute(child, "angle", angle);
			// Only exact quarter turns count; an angle of 45 or -90 gives 0.
			_orientation = angle == 90 ? 1 : angle == 180 ? 2 : angle == 270 ? 3 : 0;
		} else if (tag == "clientRect") {
			int x = 0, y = 0, width = 0, height = 0;
			ReadIntAttribute(child, "x", x);
			ReadIntAttribute(child, "y", y);
			ReadIntAttribute(child, "width", width);
			ReadIntAttribute(child, "height", height);
			// Relative to the position known at this moment: with the position at 100, 50, an x
			// and y of 5 give a corner at 105, 55. The flag also turns off the transparency test
			// in HitTest and the final SetRect below.
			_hitRect = IRect(_position.x + x, _position.y + y, width, height);
			_clientRect = true;
		}
		// "font" (a scale) is accepted and has no effect on this button.
	}

	// A turn by 90 or 270 degrees makes a 120x30 hit area 30x120; a half turn leaves it as it is.
	if (_orientation == 1 || _orientation == 3) {
		std::swap(_hitRect.width, _hitRect.height);
	}
	if (!_clientRect) {
		SetRect(_hitRect);
	}
	// Look uses _pressedText while pressed, so without this a button with only a normal text would
	// lose it when pressed.
	if (!_text.IsEmpty() && _pressedText.IsEmpty()) {
		_pressedText.Assign(_text);
	}
	// Built last because it takes the final texture, text and text position. It is built even for
	// a null element, so Look, Draw and Update use it without a check.
	if (_text.IsEmpty()) {
		_visual.reset(new SmoothStateVisual(_normalTexture));
	} else {
		_visual.reset(new SmoothStateVisual(_normalTexture, &_text, _textPosition.x, _textPosition.y));
	}
}

Button::~Button()
{
}

bool Button::HitTest(const IPoint& point)
{
	// Transparent pixels of the normal texture do not count as hits, whichever texture is showing.
	// The point is made relative to the hit area: 105, 60 with a corner at 100, 50 asks for pixel
	// 5, 10.
	if (!_clientRect && _normalTexture != nullptr
		&& _normalTexture->IsTransparent(point.x - _hitRect.x, point.y - _hitRect.y)) {
		return false;
	}
	return Widget::HitTest(point);
}

void Button::Post(const char* event)
{
	Core::messageManager.putMessage(Message(_name, event));
}

void Button::Press()
{
	if (_state == StatePressed || _state == StateDisabled) {
		return;
	}
	// A button with an active look is pressed only from that look.
	if (_state == StateNormal && _activeTexture != nullptr) {
		return;
	}
	// With nothing to show for the pressed state the press is dropped whole: no state change,
	// message or sound.
	if (_pressedTexture == nullptr && _text.IsEmpty()) {
		return;
	}
	_state = StatePressed;
	// Recorded on the layer only; a button outside any layer still works.
	Core::GUIManager& layers = Core::guiManager();
	if (!_layerName.empty() && layers.HasLayer(_layerName)) {
		layers.getLayer(_layerName)->SetCapturedWidget(this);
	}
	Post("down");
	if (!_pressSound.empty()) {
		services().PlaySound(_pressSound);
	}
	Look();
}

void Button::Release()
{
	// The active state passes this test as well as the pressed one, and both go back to normal
	// with an "up".
	if (_state == StateNormal || _state == StateDisabled) {
		return;
	}
	if (_normalTexture == nullptr && _text.IsEmpty()) {
		return;
	}
	_state = StateNormal;
	Post("up");
	Look();
}

void Button::Look()
{
	// Indexed by _state, so the order must follow the State enum, which differs from the order in
	// which the members are declared.
	Render::Texture* textures[] = {_normalTexture, _activeTexture, _pressedTexture, _disabledTexture};
	Render::Texture* texture = textures[_state];
	// A state without a texture keeps the previous look, although _state has already changed.
	if (texture == nullptr) {
		return;
	}
	if (_text.IsEmpty()) {
		_visual->SetState(texture);
	} else {
		TText* text = _state == StatePressed ? &_pressedText : &_text;
		_visual->SetState(texture, text, _textPosition.x, _textPosition.y);
	}
}

bool Button::MouseDown(const IPoint& point)
{
	if (services().IsRightButtonDown()) {
		return false;
	}
	// Saved before the base call so that a repeated MouseDown while the button is held does not
	// press again.
	const bool wasPressed = _pressed;
	const bool taken = Widget::MouseDown(point);
	if (taken && !wasPressed) {
		Press();
	}
	// The widget took the click but Press refused it, for example because the button is disabled,
	// so the cursor goes back to normal.
	if (taken && _state != StatePressed) {
		services().CursorShowNormal();
	}
	return taken;
}

void Button::MouseMove(const IPoint& point)
{
	const bool wasHovered = _hovered;
	Widget::MouseMove(point);
	// Leaving releases only the output and both modes; an input button stays pressed until the
	// mouse button goes up.
	if (wasHovered && !_hovered && (_signal == SignalOutput || _signal == SignalBoth)) {
		Release();
	}
	if (!wasHovered && _hovered) {
		if (!_hoverSound.empty()) {
			services().PlaySound(_hoverSound);
		}
		// In both mode, coming back with the mouse button still held presses again.
		if (_signal == SignalOutput || (_signal == SignalBoth && _pressed)) {
			Press();
		}
	}
	if (_hovered && _state != StateNormal) {
		services().CursorShowNormal();
	}
}

void Button::MouseUp(const IPoint& point)
{
	const bool wasPressed = _pressed;
	const int stateBefore = _state;
	// Cleared before MouseMove so that a both-mode button entered by this very event is not
	// pressed. The old values are saved first because MouseMove and Release may change them.
	_pressed = false;
	MouseMove(point);
	if (_state == StatePressed) {
		Release();
	}
	if (stateBefore != StatePressed) {
		return;
	}
	// Follows the "up" of Release. Both mode also needs the mouse to have been held on the button
	// and let go over it; the other modes post wherever it is let go.
	if (_signal != SignalBoth || (wasPressed && HitTest(point))) {
		Post("press");
	}
}

void Button::AcceptMessage(const Message& message)
{
	// A text can stand in for a missing texture when going to active, normal or disabled through
	// "Active" and "Disable".
	const bool hasText = !_text.IsEmpty();
	if (message.is("Active")) {
		// A parameter above zero asks for active, anything else for normal. A disabled button
		// ignores both and leaves that state only through "Enable".
		if (message.getIntegerParam() > 0) {
			if (_state != StateActive && _state != StateDisabled && (_activeTexture != nullptr || hasText)) {
				_state = StateActive;
			}
		} else if (_state != StateNormal && _state != StateDisabled && (_normalTexture != nullptr || hasText)) {
			_state = StateNormal;
		}
	} else if (message.is("Disable")) {
		if (_state != StateDisabled && (_disabledTexture != nullptr || hasText)) {
			_state = StateDisabled;
		}
	} else if (message.is("Enable")) {
		if (_normalTexture != nullptr) {
			_state = StateNormal;
		}
	} else {
		return;
	}
	Look();
}

void Button::Draw()
{
	// Maps 0..255 to 0..1, so an alpha of 128 gives about 0.5.
	_visual->SetAlpha(static_cast<float>(_color.alpha) / 255.0f);
	_visual->Draw(_position);
}

void Button::Update(float dt)
{
	_visual->Update(dt);
}

Widget* CreateOldButton(TiXmlElement* element)
{
	return new Button(WidgetNameOf(element), element);
}

} // namespace GUI
