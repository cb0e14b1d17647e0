/*
 * Edits one line of UTF-8 text at its end only and draws it with a fading caret behind it. Keys
 * reach KeyPress through AcceptMessage and change _value, which Draw prints and QueryState hands
 * out. _caretPhase ties the rest together: KeyPress sets it back, Update moves it on and Draw
 * turns it into the caret's alpha.
 */
#include "gui/EditBox.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"

#include "core/Convert.h"
#include "core/Message.h"
#include "core/StringUtils.h"
#include "core/Xml.h"
#include "render/Font.h"

#include <tinyxml.h>

#include <cmath>

namespace GUI {

namespace {

// Radians per second: one fade out and back takes 2 pi / 7, about 0.9 s.
const float kCaretSpeed = 7.0f;
// After a key the caret stays fully shown for 3/7 s.
const float kCaretHold = -3.0f;

} // namespace

EditBox::EditBox(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	setFreeze(true);
	if (element == nullptr) {
		return;
	}
	ReadIntAttribute(element, "limit", _limit);
	for (TiXmlElement* font = element->FirstChildElement("font"); font != nullptr;
	     font = font->NextSiblingElement("font")) {
		if (const char* name = font->Attribute("name")) {
			_font = name;
		}
	}
}

void EditBox::Draw()
{
	Services& s = services();
	s.PushColor(_color);
	SetCurrentFont(_font);
	PrintTextAt(static_cast<float>(_position.x), static_cast<float>(_position.y), _value, 1.0f, 0, false);
	s.PopColor();

	// Phases from -3 to 0 all count as 0, where the alpha is cos(0) * 0.5 + 0.5 = 1; at phase pi
	// it is 0.
	const float phase = _caretPhase < 0.0f ? 0.0f : _caretPhase;
	s.PushAlpha(std::cos(phase) * 0.5f + 0.5f);
	const int width = GetStringWidth(_value, _font);
	PrintTextAt(static_cast<float>(_position.x + width), static_cast<float>(_position.y), "|", 1.0f, 0, false);
	s.PopAlpha();
}

void EditBox::Update(float dt)
{
	_caretPhase += kCaretSpeed * dt;
}

void EditBox::KeyPress(int key)
{
	_caretPhase = kCaretHold;
	if (key < 0 || (key == ' ' && _value.empty())) {
		return;
	}
	if (key == 8) {
		const int length = Utf8Length(_value);
		if (length > 0) {
			// Cuts a whole character, not a byte, so no half of a multi-byte character is left
			// behind.
			_value = Utf8Substr(_value, 0, length - 1);
		}
		return;
	}
	if (key == 13) {
		Core::messageManager.putMessage(Message("Ok", "press"));
		return;
	}
	// Typed characters arrive as single bytes of the configured code page.
	if (key > 255 || Utf8Length(_value) >= _limit) {
		// Backspace and Enter were handled above, so they still work in a full box.
		return;
	}
	const std::string typed = CodePageToUtf8(std::string(1, static_cast<char>(key)));
	const std::string longer = _value + typed;
	// A character the font cannot show does not widen the text.
	if (GetStringWidth(longer, _font) != GetStringWidth(_value, _font)) {
		_value = longer;
	}
}

void EditBox::AcceptMessage(const Message& message)
{
	if (message.is("KeyPress")) {
		KeyPress(StringToInt(message.getData()));
	} else if (message.is("Set")) {
		// Neither the limit nor the font is checked here; a text over the limit stays, but takes
		// no typed character until it is shortened below it.
		_value = message.getData();
	} else if (message.is("Clear")) {
		_value.clear();
	}
}

Message EditBox::QueryState(const Message& query)
{
	if (query.is("Text")) {
		return Message(_name, _value);
	}
	return Message();
}

Widget* CreateEditBox(TiXmlElement* element)
{
	return new EditBox(WidgetNameOf(element), element);
}

} // namespace GUI
