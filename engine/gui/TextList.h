// A list of text items (layer type "ListBox") of which a few rows show, with
// a selected row that glows, smooth one-row scrolling driven by the messages
// "ScrollUp" and "ScrollDown", scroll widgets elsewhere in its layer that it
// enables and disables, and "DoubleClick" reports under its name.
#pragma once

#include "gui/IController.h"
#include "gui/Widget.h"

#include <string>
#include <vector>

class TiXmlElement;

namespace GUI {

class TextList : public Widget
{
public:
	// Moves the rows of a list by one row over its duration; at the end the
	// list's first item moves by one and the selection stays on its item.
	// A list that is deleted first is left alone.
	class ScrollTextController : public IController
	{
	public:
		enum Direction { Up = 0, Down = 1 };

		ScrollTextController(TextList* list, int direction, float duration = 0.2f);
		~ScrollTextController() override;

		void Update(float dt) override;
		bool IsFinished() override;

	private:
		friend class TextList;
		void Detach();

		TextList* _list;
		int _direction;
		float _duration;
	};

	static constexpr int kDefaultStep = 52;
	static constexpr int kDefaultRows = 3;

	TextList(const std::string& name, TiXmlElement* element);
	~TextList() override;

	bool MouseDown(const IPoint& point) override;
	void MouseDoubleClick(const IPoint& point) override;
	void Draw() override;
	void AcceptMessage(const Message& message) override;
	Message QueryState(const Message& query) override;

	// Sends the scroll widgets "Active" 1 or 0 by whether the list can
	// scroll that way.
	void UpdateButtons();
	// Selects the first item equal to the text, placing it in the bottom row
	// where the list is long enough.
	void Select(const std::string& text);

	const std::vector<std::string>& GetItems() const { return _items; }
	int GetFirst() const { return _first; }
	int GetSelectedRow() const { return _selectedRow; }
	int GetRows() const { return _rows; }
	int GetStep() const { return _step; }
	int GetScrollOffset() const { return _scrollOffset; }
	bool IsScrolling() const { return _scrolling; }

protected:
	void StartScroll(int direction);
	// Removes the item at the index and selects the one that followed it
	// (or the new last one).
	void RemoveAt(std::size_t index);
	void SendActive(const std::string& widgetName, bool active);

	std::vector<std::string> _items;
	std::string _activeFont = "ButtonActive";
	std::string _normalFont = "ButtonNormal";
	std::string _scrollUpName;
	std::string _scrollDownName;
	int _step = kDefaultStep;
	int _rows = kDefaultRows;
	int _first = 0;
	int _scrollOffset = 0;
	int _scrollFade = 0;
	int _selectedRow = 0;
	bool _scrolling = false;

private:
	ScrollTextController* _scroller = nullptr;
};

Widget* CreateListBox(TiXmlElement* element);

} // namespace GUI

// The glow of the selected row of every text list: rises and falls over about
// 0.7 s each way. One instance serves the program; the first "Set" message
// to a text list creates it and hands it to the controller manager.
class ActiveTextListItemController : public IController
{
public:
	ActiveTextListItemController();
	~ActiveTextListItemController() override;

	void Update(float dt) override;
	bool IsFinished() override { return false; }

	int GetValue() const { return _value; }

	// The running instance, or null before the first "Set".
	static ActiveTextListItemController* Get();

private:
	int _value = 0;
	bool _rising = true;
	float _phase = 0.0f;
};
