/*
 * Draws one text through _shown, which points either into the shared text tables or at the
 * widget's own _owned text. The constructor and both messages set the two together, so _shown does
 * not outlive an owned text.
 */
#include "gui/StaticText.h"
#include "gui/GuiServices.h"
#include "gui/WidgetFactory.h"

#include "core/Message.h"
#include "core/Xml.h"
#include "render/Text.h"

#include <tinyxml.h>

namespace GUI {

StaticText::StaticText(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	TiXmlElement* text = element != nullptr ? element->FirstChildElement("text") : nullptr;
	if (text == nullptr) {
		return;
	}
	const std::string id = GetXmlAttributeString(text, "id");
	if (id.empty()) {
		_owned.reset(new TText());
		ReadTextFromXml(text, *_owned);
		_shown = _owned.get();
	} else {
		_shown = services().GetText(id);
	}
	if (_shown != nullptr) {
		// Kept for later "CreateText" messages. "SetText" does not change it, so a created text
		// has the look of the first text, or the default style if there was none.
		_style = _shown->GetStyle();
	}
}

StaticText::~StaticText()
{
}

bool StaticText::MouseDown(const IPoint& /*point*/)
{
	return false;
}

void StaticText::Draw()
{
	// Without a text element, or when the lookup gave null, there is nothing to draw.
	if (_shown == nullptr) {
		return;
	}
	Services& s = services();
	s.PushColor(_color);
	// Drawing lays out again a text whose variables changed; the text is
	// shared with the tables, which allow that.
	const_cast<TText*>(_shown)->Draw(static_cast<float>(_position.x), static_cast<float>(_position.y));
	s.PopColor();
}

void StaticText::AcceptMessage(const Message& message)
{
	if (message.is("SetText")) {
		// This may free the text _shown points at, so _shown must be reassigned at once.
		_owned.reset();
		_shown = services().GetText(message.getData());
	} else if (message.is("CreateText")) {
		_owned.reset(new TText(_style, message.getData()));
		_shown = _owned.get();
	}
}

Widget* CreateText(TiXmlElement* element)
{
	return new StaticText(WidgetNameOf(element), element);
}

} // namespace GUI
