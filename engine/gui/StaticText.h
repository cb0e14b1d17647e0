// A text on its own (layer type "Text"): an entry of the text tables, or a
// text of its own read from its element. It never takes a press. "SetText"
// shows another entry of the tables; "CreateText" builds a text of its own
// from marked-up data in the style the widget was made with.
#pragma once

#include "gui/Widget.h"

#include <memory>

class TiXmlElement;

namespace GUI {

class StaticText : public Widget
{
public:
	StaticText(const std::string& name, TiXmlElement* element);
	~StaticText() override;

	bool MouseDown(const IPoint& point) override;
	void Draw() override;
	void AcceptMessage(const Message& message) override;

	// The text shown, or null.
	const TText* GetShownText() const { return _shown; }
	bool OwnsText() const { return _owned != nullptr; }

protected:
	const TText* _shown = nullptr;
	std::unique_ptr<TText> _owned;
	TextStyle _style;
};

Widget* CreateText(TiXmlElement* element);

} // namespace GUI
