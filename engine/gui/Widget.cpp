/*
 * Holds the behaviour all widgets share: reading the common XML, hit testing, dragging, and
 * carrying drawing, updates and mouse events through the widget tree. DrawAll and the Dispatch
 * methods walk the tree and call the virtual handlers, which by themselves deal with one widget
 * only. A widget's children live in a frame that starts at its _position, so points are shifted by
 * it on the way down and drawing is translated by it. _position, _size and _hitRect describe one
 * place and have to be changed together.
 */
#include "gui/Widget.h"
#include "gui/GuiServices.h"
#include "gui/XmlRead.h"
#include "core/Xml.h"
#include "render/TextCheck.h"

namespace GUI {

Widget::Widget(const std::string& name)
	: _color(255, 255, 255, 255)
	, _effects(new EffectsContainer())
	, _name(name)
{
}

Widget::Widget(const std::string& name, TiXmlElement* element)
	: Widget(name)
{
	ReadXml(element);
}

Widget::~Widget()
{
}

void Widget::ReadXml(TiXmlElement* element)
{
	if (element == nullptr) {
		return;
	}
	ReadBoolAttribute(element, "freeze", _freeze);
	ReadBoolAttribute(element, "static", _static);
	ReadBoolAttribute(element, "visible", _visible);

	for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "position") {
			int x = 0, y = 0;
			int width = _hitRect.width, height = _hitRect.height;
			ReadIntAttribute(child, "x", x);
			ReadIntAttribute(child, "y", y);
			ReadIntAttribute(child, "width", width);
			ReadIntAttribute(child, "height", height);
			// Keep any offset between the hit rectangle and the position.
			const int dx = _hitRect.x - _position.x;
			const int dy = _hitRect.y - _position.y;
			_position = IPoint(x, y);
			// With the hit rectangle at x = 12 and the position at x = 10, dx is 2, so a new x of
			// 50 puts the rectangle at 52.
			_hitRect = IRect(x + dx, y + dy, width, height);
			_size = IPoint(width, height);
		} else if (tag == "input_mask") {
			TiXmlElement* tex = child->FirstChildElement("texture");
			const char* texName = tex != nullptr ? tex->Attribute("name") : nullptr;
			if (texName != nullptr) {
				_inputMask = services().GetTexture(texName);
			} else {
				// Without a texture there is nothing to test against: the
				// widget keeps its rectangular hit test.
				LogXmlProblem("\"input_mask\" without a \"texture\" name in widget " + _name);
			}
		}
	}
}

bool Widget::HitTest(const IPoint& point)
{
	const IRect& r = _hitRect;
	if (_inputMask != nullptr) {
		if (point.x < r.x || point.x > r.x + r.width || point.y < r.y || point.y > r.y + r.height) {
			return false;
		}
		// The mask is looked up relative to _position, not to the hit rectangle's corner, and
		// _hitInset plays no part in this branch.
		return services().TextureHitTest(_inputMask, IPoint(point.x - _position.x, point.y - _position.y));
	}
	// Both edges count as hits: x = 10, width 20 and an inset of 2 accept 12 to 28.
	return point.x >= r.x + _hitInset && point.x <= r.x + r.width - _hitInset
		&& point.y >= r.y + _hitInset && point.y <= r.y + r.height - _hitInset;
}

bool Widget::MouseDown(const IPoint& point)
{
	// A static widget refuses the press, so DispatchMouseDown goes on to offer it to the widgets
	// behind.
	if (!HitTest(point) || _static) {
		return false;
	}
	_pressed = true;
	_hovered = true;
	_pressPoint = point;
	_positionAtPress = _position;
	services().CursorShowPressed();
	return true;
}

void Widget::MouseDoubleClick(const IPoint& /*point*/)
{
}

void Widget::MouseUp(const IPoint& point)
{
	// Cleared before MouseMove, which would otherwise drag once more; the call then just refreshes
	// the hover state.
	_pressed = false;
	MouseMove(point);
}

void Widget::Drag(const IPoint& point)
{
	// Measured from the press, not from the last move: a widget at (40, 40) pressed at (100, 100)
	// lies at (70, 30) once the mouse is at (130, 90).
	IPoint pos(_positionAtPress.x + (point.x - _pressPoint.x),
	           _positionAtPress.y + (point.y - _pressPoint.y));
	const IPoint screen = services().GetScreenSize();
	const int halfW = _size.x / 2;
	const int halfH = _size.y / 2;
	bool clamped = false;
	// On a screen 800 wide, a widget 100 wide keeps its x between -50 and 750.
	if (pos.x > screen.x - halfW) { pos.x = screen.x - halfW; clamped = true; }
	if (pos.y > screen.y - halfH) { pos.y = screen.y - halfH; clamped = true; }
	if (pos.x < -halfW) { pos.x = -halfW; clamped = true; }
	if (pos.y < -halfH) { pos.y = -halfH; clamped = true; }
	if (clamped) {
		// Start again from here, so the widget follows as soon as the
		// mouse comes back.
		_pressPoint = point;
		_positionAtPress = pos;
	}
	_position = pos;
	_hitRect = IRect(_position.x, _position.y, _size.x, _size.y);
}

void Widget::MouseMove(const IPoint& point)
{
	if (_pressed && !_freeze) {
		Drag(point);
	}
	// Tested after the drag, so the rectangle is already the moved one.
	if (!HitTest(point)) {
		_hovered = false;
		return;
	}
	ShowHoverCursor();
	_hovered = true;
}

void Widget::ShowHoverCursor()
{
	if ((_cursorFeedback && !_static) || (!_cursorFeedback && _pressed)) {
		services().CursorShowActive();
	}
}

void Widget::MouseWheel(int /*steps*/)
{
}

void Widget::Draw()
{
}

void Widget::Reset()
{
}

void Widget::Update(float /*dt*/)
{
}

void Widget::AcceptMessage(const Message& /*message*/)
{
}

Message Widget::QueryState(const Message& /*query*/)
{
	return Message();
}

void Widget::DrawAll()
{
	if (!_visible) {
		return;
	}
	const TextCheck::WidgetScope checked(this, _name);
	Services& s = services();
	s.PushColor(_color);
	// Draw runs before the translation, so it must add _position itself; children and effects are
	// drawn relative to that position.
	Draw();
	s.PushMatrix();
	s.Translate(static_cast<float>(_position.x), static_cast<float>(_position.y), 0.0f);
	for (Widget* child : _children) {
		child->DrawAll();
	}
	_effects->Draw();
	s.PopMatrix();
	s.PopColor();
}

bool Widget::CoversScreen() const
{
	return _visible && _color.alpha == 255 && DrawCoversScreen();
}

bool Widget::DispatchMouseDown(const IPoint& point)
{
	if (!_visible) {
		return false;
	}
	const IPoint local(point.x - _position.x, point.y - _position.y);
	// Children are drawn in list order, so the last one lies on top and is asked first. The first
	// to accept ends the search, and the widget itself comes after its children.
	for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
		if ((*it)->DispatchMouseDown(local)) {
			return true;
		}
	}
	return MouseDown(point);
}

void Widget::DispatchMouseDoubleClick(const IPoint& point)
{
	if (!_visible) {
		return;
	}
	const IPoint local(point.x - _position.x, point.y - _position.y);
	for (Widget* child : _children) {
		child->DispatchMouseDoubleClick(local);
	}
	MouseDoubleClick(point);
}

void Widget::DispatchMouseUp(const IPoint& point)
{
	if (!_visible) {
		return;
	}
	const IPoint local(point.x - _position.x, point.y - _position.y);
	// No hit test and no early end here: a pressed child must learn of the release even when the
	// mouse has left it.
	for (Widget* child : _children) {
		child->DispatchMouseUp(local);
	}
	MouseUp(point);
}

void Widget::DispatchMouseMove(const IPoint& point)
{
	if (!_visible) {
		return;
	}
	const IPoint local(point.x - _position.x, point.y - _position.y);
	for (Widget* child : _children) {
		child->DispatchMouseMove(local);
	}
	MouseMove(point);
}

void Widget::DispatchMouseWheel(int steps)
{
	if (!_visible) {
		return;
	}
	for (Widget* child : _children) {
		child->DispatchMouseWheel(steps);
	}
	MouseWheel(steps);
}

void Widget::DispatchUpdate(float dt)
{
	// Neither _visible nor _update is tested, so hidden widgets keep running; a parent is updated
	// before its children.
	Update(dt);
	for (Widget* child : _children) {
		child->DispatchUpdate(dt);
	}
}

void Widget::SetRect(const IRect& rect)
{
	_position = IPoint(rect.x, rect.y);
	_size = IPoint(rect.width, rect.height);
	_hitRect = rect;
}

void Widget::setPosition(const IPoint& point)
{
	_position = point;
	// Relies on _size being set already, since the hit rectangle takes its width and height from
	// there.
	_hitRect = IRect(point.x, point.y, _size.x, _size.y);
}

void Widget::AddChild(Widget* child)
{
	if (child == nullptr) {
		return;
	}
	_children.push_back(child);
	child->_parent = this;
}

bool Widget::RemoveChild(Widget* child)
{
	for (auto it = _children.begin(); it != _children.end(); ++it) {
		if (*it == child) {
			_children.erase(it);
			// A child that has meanwhile been added to another widget keeps that newer parent.
			if (child->_parent == this) {
				child->_parent = nullptr;
			}
			return true;
		}
	}
	return false;
}

void Widget::SetTextById(const std::string& key)
{
	// One "#" at most is removed: "#ok" and "ok" both look up "ok", while "##ok" looks up "#ok".
	const std::string id = (!key.empty() && key[0] == '#') ? key.substr(1) : key;
	if (const TText* text = services().GetText(id)) {
		_text.Assign(*text);
	} else {
		_text.Assign(TText());
	}
}

ParticleEffect* Widget::AddEffect(const std::string& name)
{
	return _effects->AddEffect(name);
}

IPoint Widget::GetFrameOrigin() const
{
	IPoint origin;
	// The widget's own position is left out, as it is given within this frame. A parent at (10, 5)
	// inside a widget at (100, 50) gives (110, 55).
	for (const Widget* w = _parent; w != nullptr; w = w->_parent) {
		origin.x += w->_position.x;
		origin.y += w->_position.y;
	}
	return origin;
}

} // namespace GUI
