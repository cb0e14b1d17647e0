// A one-line text field (layer type "EditBox"). It gets the typed keys as
// "KeyPress" messages from its layer (there is no focus: every edit box of
// the layer gets every key), shows its text with a blinking caret, queues
// "Ok" / "press" on Enter, and takes "Set" and "Clear"; the query "Text"
// answers the text under the box's name.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class EditBox : public Widget
{
public:
	static constexpr int kDefaultLimit = 20;

	EditBox(const std::string& name, TiXmlElement* element);

	void Draw() override;
	void Update(float dt) override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	const std::string& GetText() const { return _value; }
	const std::string& GetFontName() const { return _font; }
	int GetLimit() const { return _limit; }
	float GetCaretPhase() const { return _caretPhase; }

protected:
	void KeyPress(int key);

	std::string _value;
	std::string _font;
	int _limit = kDefaultLimit;
	float _caretPhase = 0.0f;
};

Widget* CreateEditBox(TiXmlElement* element);

} // namespace GUI
