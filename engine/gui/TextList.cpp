/*
 * Shows a window of _rows items starting at _first; the selected item is number _first +
 * _selectedRow, and its row may lie outside the window after scrolling. A scroll message hands a
 * ScrollTextController to the controller manager; it moves _scrollOffset and _scrollFade for Draw
 * and changes _first only when it finishes. List and controller point at each other, so whichever
 * goes first has to clear the other's pointer. A second controller, shared by the lists, supplies
 * the glow that Draw lays over the selected row.
 */
#include "gui/TextList.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Xml.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

const int kBlendNormal = 0;
const int kBlendAdditive = 2;

} // namespace

// ---- scrolling ---------------------------------------------------------------

TextList::ScrollTextController::ScrollTextController(TextList* list, int direction, float duration)
	: IController("ScrollTextController")
	, _list(list)
	, _direction(direction)
	, _duration(duration)
{
	if (_list != nullptr) {
		_list->_scrolling = true;
		_list->_scroller = this;
	}
}

TextList::ScrollTextController::~ScrollTextController()
{
	// Dropped before its end (the manager cleared): the list stops scrolling
	// where it stands, so that it can scroll again.
	if (_list != nullptr) {
		_list->_scrollOffset = 0;
		_list->_scrolling = false;
		Detach();
	}
}

// Cuts the link in both directions. Afterwards Update touches no list, IsFinished reports true and
// the destructor has nothing left to reset.
void TextList::ScrollTextController::Detach()
{
	if (_list != nullptr && _list->_scroller == this) {
		_list->_scroller = nullptr;
	}
	_list = nullptr;
}

void TextList::ScrollTextController::Update(float dt)
{
	if (_list != nullptr) {
		// A duration of zero or less counts as complete at once, which also avoids dividing by
		// zero.
		const float share = _duration > 0.0f ? time / _duration : 1.0f;
		// At least 1, because Draw takes the direction from the sign of the offset and 0 means no
		// scroll. With a step of 52 and a duration of 0.2, time 0.1 gives offset 26 and fade 127.
		int offset = std::max(1, static_cast<int>(share * static_cast<float>(_list->_step)));
		_list->_scrollFade = static_cast<int>(share * 255.0f);
		if (_direction == Up) {
			offset = -offset;
		}
		_list->_scrollOffset = offset;
	}
	time += dt;
}

// More than a query: the call that finds the time used up also commits the scroll. Detaching first
// makes this happen once, as later calls see a null list and only return true.
bool TextList::ScrollTextController::IsFinished()
{
	if (_list == nullptr) {
		return true;
	}
	if (time < _duration) {
		return false;
	}
	TextList* list = _list;
	Detach();
	list->_scrollOffset = 0;
	if (_direction == Down) {
		list->_first += 1;
		// Keeps _first + _selectedRow on the same item. From first 0 and row 0 this gives first 1
		// and row -1, so the selected item is still number 0 though it has left the window. For
		// Up, the row was already raised when the scroll began.
		list->_selectedRow -= 1;
	} else {
		list->_first -= 1;
	}
	list->_scrolling = false;
	list->UpdateButtons();
	return true;
}

// ---- the list ------------------------------------------------------------------

TextList::TextList(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	setFreeze(true);
	if (element == nullptr) {
		return;
	}
	int width = _size.x;
	// The width replaces that of the base widget in both the size, which MouseDown tests, and the
	// hit rectangle, so the two stay equal.
	if (ReadIntAttribute(element, "width", width)) {
		_size.x = width;
		_hitRect.width = width;
	}
	ReadIntAttribute(element, "step", _step);
	ReadIntAttribute(element, "numOfItems", _rows);
	for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "items") {
			for (TiXmlElement* item = child->FirstChildElement("item"); item != nullptr;
			     item = item->NextSiblingElement("item")) {
				const std::string text = XmlText(item);
				if (!text.empty()) {
					_items.push_back(text);
				}
			}
		} else if (tag == "font") {
			if (const char* normal = child->Attribute("normal")) {
				_normalFont = normal;
			}
			if (const char* active = child->Attribute("active")) {
				_activeFont = active;
			}
		} else if (tag == "buttonScrollUp") {
			_scrollUpName = XmlText(child);
		} else if (tag == "buttonScrollDown") {
			_scrollDownName = XmlText(child);
		}
	}
}

TextList::~TextList()
{
	// A running scroll must not reach a deleted list; the manager still owns
	// the controller and ends it on its next round.
	if (_scroller != nullptr) {
		_scroller->_list = nullptr;
		_scroller = nullptr;
	}
}

void TextList::StartScroll(int direction)
{
	Core::controllerManager().addController(new ScrollTextController(this, direction));
}

// Looks the widget up by name on each call, so no pointer to it is held. A missing layer or widget
// is logged and skipped.
void TextList::SendActive(const std::string& widgetName, bool active)
{
	Core::GUIManager& layers = Core::guiManager();
	if (!layers.HasLayer(_layerName)) {
		LogXmlProblem("Text list \"" + _name + "\" lies in no loaded layer (\"" + _layerName
			+ "\"); its scroll widget \"" + widgetName + "\" is left alone");
		return;
	}
	Widget* widget = layers.getLayer(_layerName)->getWidget(widgetName);
	if (widget == nullptr) {
		LogXmlProblem("Text list \"" + _name + "\": no scroll widget \"" + widgetName + "\" in layer \""
			+ _layerName + "\"");
		return;
	}
	widget->AcceptMessage(Message("Active", active ? 1 : 0));
}

void TextList::UpdateButtons()
{
	const int count = static_cast<int>(_items.size());
	if (!_scrollDownName.empty()) {
		// With 5 items and 3 rows the list can go down from first 0 and 1, but not from 2, where
		// the last item is already in the bottom row.
		SendActive(_scrollDownName, _first < count - _rows);
	}
	if (!_scrollUpName.empty()) {
		SendActive(_scrollUpName, _first > 0);
	}
}

void TextList::Select(const std::string& text)
{
	auto it = std::find(_items.begin(), _items.end(), text);
	if (it == _items.end()) {
		return;
	}
	const int index = static_cast<int>(it - _items.begin());
	// With 3 rows, item 5 gives first 3 and row 2. Item 1 would give first -1, so the window stays
	// at the top and the item gets row 1. A text that is not found leaves the selection as it was.
	_first = index - _rows + 1;
	_selectedRow = _rows - 1;
	if (_first < 0) {
		_first = 0;
		_selectedRow = index;
	}
}

// The index must be valid; both callers check it. Removing B from A, B, C selects C, and removing
// C selects B.
void TextList::RemoveAt(std::size_t index)
{
	_items.erase(_items.begin() + static_cast<std::ptrdiff_t>(index));
	if (_items.empty()) {
		return;
	}
	// Select by text: a copy, as the list may hold equal items.
	const std::string next = index < _items.size() ? _items[index] : _items.back();
	Select(next);
}

void TextList::AcceptMessage(const Message& message)
{
	// The command is matched against the publisher field; its argument travels in data or
	// integerParam.
	const std::string& name = message.publisher;
	const int count = static_cast<int>(_items.size());
	if (name == "ScrollUp") {
		if (_first > 0 && !_scrolling) {
			// Draw starts one item earlier as soon as the offset turns negative, so the row is
			// raised now and _first follows at the end. From first 2 and row 1 (item 3), row 2
			// counted from item 1 is again item 3.
			_selectedRow += 1;
			StartScroll(ScrollTextController::Up);
		}
		UpdateButtons();
	} else if (name == "ScrollDown") {
		if (_first < count - _rows && !_scrolling) {
			StartScroll(ScrollTextController::Down);
		}
		UpdateButtons();
	} else if (name == "UpdateButtons") {
		UpdateButtons();
	} else if (name == "Add") {
		_items.push_back(message.data);
		UpdateButtons();
	} else if (name == "UpdateCurrentItem") {
		const int index = _first + _selectedRow;
		if (index < 0 || index >= count) {
			LogXmlProblem("Text list \"" + _name + "\": no current item to update (index "
				+ std::to_string(index) + " of " + std::to_string(count) + ")");
			return;
		}
		_items[static_cast<std::size_t>(index)] = message.data;
	} else if (name == "Set") {
		if (ActiveTextListItemController::Get() == nullptr) {
			Core::controllerManager().addController(new ActiveTextListItemController());
		}
		Select(message.data);
		UpdateButtons();
	} else if (name == "Clear") {
		_items.clear();
		_first = 0;
		_selectedRow = 0;
	} else if (name == "DeleteFromIndex") {
		const int index = message.integerParam;
		if (index < 0 || index >= count) {
			LogXmlProblem("Text list \"" + _name + "\": no item at index " + std::to_string(index)
				+ " to delete (" + std::to_string(count) + " items)");
			return;
		}
		RemoveAt(static_cast<std::size_t>(index));
	} else if (name == "Delete") {
		auto it = std::find(_items.begin(), _items.end(), message.data);
		if (it != _items.end()) {
			RemoveAt(static_cast<std::size_t>(it - _items.begin()));
		}
		UpdateButtons();
	}
}

Message TextList::QueryState(const Message& query)
{
	// The sum can point outside the items, so "CurrentItem" checks it and answers with an empty
	// text when it does. "CurrentIndex" answers -1 for an empty list.
	const int index = _first + _selectedRow;
	const int count = static_cast<int>(_items.size());
	if (query.is("CurrentItem")) {
		const bool valid = index >= 0 && index < count;
		return Message(_name, valid ? _items[static_cast<std::size_t>(index)] : std::string());
	}
	if (query.is("CurrentIndex")) {
		return Message(_items.empty() ? -1 : index);
	}
	return Message();
}

bool TextList::MouseDown(const IPoint& point)
{
	Widget::MouseDown(point);
	if (_rows <= 0) {
		return false;
	}
	// The position is the horizontal centre of the list.
	const int left = _position.x - _size.x / 2;
	const int right = left + _size.x;
	if (point.x < left || point.x > right) {
		return false;
	}
	for (int i = 0; i < _rows; ++i) {
		// Rows run towards smaller y. At position y 400 and step 52, row 0 covers 400 to 451 and
		// row 1 covers 348 to 399. A press on a row without an item is refused and keeps the
		// selection.
		const int bottom = _position.y - i * _step;
		if (point.y >= bottom && point.y <= bottom + _step - 1) {
			if (_first + i < static_cast<int>(_items.size())) {
				_selectedRow = i;
				return true;
			}
			return false;
		}
	}
	return false;
}

void TextList::MouseDoubleClick(const IPoint& point)
{
	// MouseDown also selects the row, so the selection is already on the clicked item when the
	// message is put out.
	if (MouseDown(point)) {
		Core::messageManager.putMessage(Message(_name, "DoubleClick"));
	}
}

void TextList::Draw()
{
	Services& s = services();
	int lines = _rows;
	int start = _first;
	int lineOffset = 0;
	// While scrolling, one extra row is drawn: below the window for a positive offset, above it
	// for a negative one, where drawing starts one item earlier and one step higher.
	if (_scrollOffset > 0) {
		lines = _rows + 1;
	} else if (_scrollOffset < 0) {
		lines = _rows + 1;
		start = _first - 1;
		lineOffset = _step;
	}
	const ActiveTextListItemController* blink = ActiveTextListItemController::Get();
	const float x = static_cast<float>(_position.x);
	for (int i = 0; i < lines; ++i) {
		const int index = start + i;
		if (index >= static_cast<int>(_items.size())) {
			break;
		}
		if (index < 0) {
			// The skipped row still takes up its height. Skipping comes before any push, so the
			// colour stack stays balanced.
			lineOffset -= _step;
			continue;
		}
		const std::string& item = _items[static_cast<std::size_t>(index)];
		// Set again for each row, because the selected row switches to the active font.
		SetCurrentFont(_normalFont);
		s.PushColor(_color);
		float alpha = 1.0f;
		const float fade = static_cast<float>(_scrollFade) / 255.0f;
		if (_scrollOffset > 0) {
			// The row leaving the window fades out while the one entering fades in; the rows
			// between stay at full alpha.
			alpha = i == 0 ? 1.0f - fade : i == lines - 1 ? fade : 1.0f;
		} else if (_scrollOffset < 0) {
			alpha = i == 0 ? fade : i == lines - 1 ? 1.0f - fade : 1.0f;
		}
		const bool selected = i == _selectedRow;
		if (selected) {
			SetCurrentFont(_activeFont);
		}
		const float y = static_cast<float>(_position.y + _scrollOffset + lineOffset);
		s.PushColor(Color(255, 255, 255, static_cast<int>(std::lround(alpha * 255.0f))));
		PrintTextAt(x, y, item, 1.0f, 2, false);
		s.PopColor();
		if (selected && blink != nullptr) {
			// The text is drawn a second time, additively, to make the glow. With colour alpha 255
			// and a glow value of 128 its alpha is about 0.5. The blend mode must go back to
			// normal for the rows that follow.
			s.PushAlpha(static_cast<float>(_color.alpha) / 255.0f * static_cast<float>(blink->GetValue()) / 255.0f);
			renderDevice.SetBlendMode(kBlendAdditive);
			PrintTextAt(x, y, item, 1.0f, 2, false);
			renderDevice.SetBlendMode(kBlendNormal);
			s.PopAlpha();
		}
		lineOffset -= _step;
		s.PopColor();
	}
}

Widget* CreateListBox(TiXmlElement* element)
{
	return new TextList(WidgetNameOf(element), element);
}

} // namespace GUI

// ---- the glow of the selected row -----------------------------------------------

namespace {

ActiveTextListItemController* g_activeItem = nullptr;

} // namespace

ActiveTextListItemController::ActiveTextListItemController()
	: IController("ActiveTextListItemController")
{
	// Only the first living instance registers itself, and only that one clears the pointer when
	// destroyed, after which the next "Set" can create another.
	if (g_activeItem == nullptr) {
		g_activeItem = this;
	}
}

ActiveTextListItemController::~ActiveTextListItemController()
{
	if (g_activeItem == this) {
		g_activeItem = nullptr;
	}
}

ActiveTextListItemController* ActiveTextListItemController::Get()
{
	return g_activeItem;
}

void ActiveTextListItemController::Update(float dt)
{
	_phase += dt * 1.4f;
	if (_phase >= 1.0f) {
		// Subtracting 1 instead of resetting to 0 carries the overshoot into the next half, so the
		// rhythm does not depend on the frame rate.
		_phase -= 1.0f;
		_rising = !_rising;
	}
	const int e = static_cast<int>(ease(_phase, 0.3f, 0.3f) * 255.0f);
	// The falling half mirrors the rising one: an eased value of 100 gives 100 on the way up and
	// 155 on the way down.
	_value = _rising ? e : 255 - e;
}
