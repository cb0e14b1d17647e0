// A check box (layer type "CheckBox"): an off texture always drawn, an on
// texture over it while checked, and a text beside them. Each press inside
// the box toggles it and posts "Change" under its name; "SetState" and
// "Switch" change it silently, the query "GetState" answers "1" or "0".
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class CheckButton : public Widget
{
public:
	CheckButton(const std::string& name, TiXmlElement* element);

	bool MouseDown(const IPoint& point) override;
	void Draw() override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	bool GetCheckState() const { return _state; }

protected:
	bool _state = false;
	Render::Texture* _offTexture = nullptr;
	Render::Texture* _onTexture = nullptr;
	IPoint _textOffset{50, 0};
};

Widget* CreateCheckBox(TiXmlElement* element);

} // namespace GUI
