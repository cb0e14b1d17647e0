/*
 * Builds a screen layer from XML, draws it and passes input to its widgets. ReadXml collects the
 * picture, resource groups, handler and widget tree; AddWidget enters nested widgets too in the
 * flat list _widgets, which decides ownership and order, and the first widget of a name in
 * _byName. Update, drawing and mouse input start at the widgets without a parent, found by
 * TopLevelWidgets, and reach nested ones through them. Draw applies the layer's transform, and
 * mouse points are turned back through ScreenToLayer before widgets see them. Init and Deinit
 * bracket the use of the resource groups.
 */
#include "gui/Layer.h"
#include "gui/GuiServices.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"
#include "render/Texture.h"
#include "render/TextCheck.h"
#include "core/Xml.h"
#include "core/LuaBridge.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves away from zero.
int RoundAway(float v)
{
	// The cast cuts toward zero, so the half must carry the value's sign: -2.5 becomes -3.0 and
	// then -3, whereas adding +0.5 would give -2.
	return v >= 0.0f ? static_cast<int>(v + 0.5f) : static_cast<int>(v - 0.5f);
}

} // namespace

Layer::Layer(const std::string& name)
	: _name(name)
{
	const IPoint screen = GUI::services().GetScreenSize();
	// The division is on integers, so an odd size rounds down: 1025 gives 512.
	_centreX = static_cast<float>(screen.x / 2);
	_centreY = static_cast<float>(screen.y / 2);
}

Layer::Layer(TiXmlElement* element, const std::string& sourceFile)
	: Layer(std::string())
{
	// Set before reading, because ReadControls names the file when it reports an unknown widget
	// type.
	_sourceFile = sourceFile;
	ReadXml(element);
}

Layer::~Layer()
{
	delete _handler;
	// The list holds nested widgets as well, so a widget must not delete children it was given by
	// ReadControls; they would be freed twice.
	for (GUI::Widget* w : _widgets) {
		delete w;
	}
}

void Layer::SetHandler(MessageFunc* handler)
{
	// Without this test, setting the current handler again would delete it and then keep the dead
	// pointer.
	if (handler == _handler) {
		return;
	}
	delete _handler;
	_handler = handler;
	if (_handler != nullptr) {
		_handler->owner = this;
	}
}

void Layer::ReadXml(TiXmlElement* element)
{
	if (element == nullptr) {
		return;
	}
	// Read ahead of the child elements, since AddWidget copies the layer's name into the widgets
	// as they are made.
	if (const char* name = element->Attribute("name")) {
		_name = name;
	}
	if (const char* bg = element->Attribute("background")) {
		_background = GUI::services().GetTexture(bg);
	}
	ReadBoolAttribute(element, "alternative", _alternative);
	ReadFloatAttribute(element, "angle", _angle);

	for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
	     child = child->NextSiblingElement()) {
		const std::string tag = child->ValueStr();
		if (tag == "position") {
			int x = 0, y = 0;
			ReadIntAttribute(child, "x", x);
			ReadIntAttribute(child, "y", y);
			_posX = static_cast<float>(x);
			_posY = static_cast<float>(y);
		} else if (tag == "Resource") {
			for (TiXmlElement* g = child->FirstChildElement("group"); g != nullptr;
			     g = g->NextSiblingElement("group")) {
				_groups.push_back(GUI::XmlText(g));
			}
		} else if (tag == "Controls") {
			ReadControls(child, nullptr);
		} else if (tag == "Handler") {
			// Handler and Script both go through SetHandler, so when a layer has several of them
			// the last in the file stays and the earlier ones are deleted.
			SetHandler(new MessageFunc());
		} else if (tag == "Script") {
			SetHandler(GUI::services().MakeScriptHandler(GUI::XmlText(child)));
		}
	}
}

void Layer::ReadControls(TiXmlElement* controls, GUI::Widget* parent)
{
	for (TiXmlElement* el = controls->FirstChildElement(); el != nullptr;
	     el = el->NextSiblingElement()) {
		GUI::Widget* widget = GUI::CreateWidgetByType(el);
		if (widget == nullptr) {
			// No creator for this type: the element and what it nests are
			// skipped, the rest of the layer loads.
			GUI::services().LogError("Unknown widget type \"" + el->ValueStr() + "\" in layer \""
				+ _name + "\" of file \"" + _sourceFile + "\"; the widget is skipped");
			continue;
		}
		widget->setParentName(parent != nullptr ? parent->getName() : std::string());
		if (parent != nullptr) {
			parent->AddChild(widget);
		}
		// The widget enters the flat list before its nested controls are read, so a parent stands
		// ahead of its children there.
		AddWidget(widget);
		if (TiXmlElement* nested = el->FirstChildElement("Controls")) {
			ReadControls(nested, widget);
		}
	}
}

void Layer::AddWidget(GUI::Widget* widget)
{
	if (widget == nullptr) {
		return;
	}
	_widgets.push_back(widget);
	const std::string& name = widget->getName();
	// The first widget of a name keeps it. A later one with the same name, or one without a name,
	// is still owned and used by the layer but cannot be found by getWidget.
	if (!name.empty() && _byName.count(name) == 0) {
		_byName[name] = widget;
	}
	widget->setLayerName(_name);
}

GUI::Widget* Layer::getWidget(const std::string& name) const
{
	auto it = _byName.find(name);
	return it != _byName.end() ? it->second : nullptr;
}

bool Layer::HasWidget(const std::string& name) const
{
	return _byName.count(name) != 0;
}

// Deletes depth first: listed children go before their parent. The widget must already be detached
// from its own parent, which RemoveWidget sees to.
void Layer::DeleteWidgetTree(GUI::Widget* widget)
{
	// A copy, so the loop stays valid if a child's deletion changes the widget's own list.
	const std::vector<GUI::Widget*> children = widget->getChildren();
	for (GUI::Widget* child : children) {
		// A child the widget made itself is the widget's to delete.
		if (std::find(_widgets.begin(), _widgets.end(), child) != _widgets.end()) {
			DeleteWidgetTree(child);
		}
	}
	auto named = _byName.find(widget->getName());
	// The name may be registered to another widget with the same name, whose entry must survive.
	if (named != _byName.end() && named->second == widget) {
		_byName.erase(named);
	}
	_widgets.erase(std::remove(_widgets.begin(), _widgets.end(), widget), _widgets.end());
	if (_captured == widget) {
		_captured = nullptr;
	}
	delete widget;
}

void Layer::RemoveWidget(GUI::Widget* widget)
{
	// Only widgets of this layer are deleted here.
	if (widget == nullptr || std::find(_widgets.begin(), _widgets.end(), widget) == _widgets.end()) {
		return;
	}
	// The parent must not keep pointing to a deleted child.
	if (GUI::Widget* parent = widget->getParent()) {
		parent->RemoveChild(widget);
	}
	DeleteWidgetTree(widget);
}

void Layer::RemoveWidgetsNamed(const std::string& name)
{
	for (GUI::Widget* w : _widgets) {
		for (GUI::Widget* child : w->getChildren()) {
			if (child->getName() == name) {
				w->RemoveChild(child);
				// RemoveChild may change the list being walked, so the walk ends here.
				break;
			}
		}
	}
	// The search starts over after each removal, because RemoveWidget can take a whole subtree out
	// of _widgets and leaves iterators into it invalid.
	for (;;) {
		auto it = std::find_if(_widgets.begin(), _widgets.end(),
			[&name](GUI::Widget* w) { return w->getName() == name; });
		if (it == _widgets.end()) {
			break;
		}
		RemoveWidget(*it);
	}
}

void Layer::Init()
{
	// Groups are requested before the handler hears Init, and Deinit runs the other way round, so
	// both script calls fall within the time the layer holds its groups.
	for (const std::string& group : _groups) {
		GUI::services().AutoUploadGroup(group);
	}
	if (_handler != nullptr) {
		(*_handler)(Message("Layer", "Init"));
	}
}

void Layer::Deinit()
{
	if (_handler != nullptr) {
		(*_handler)(Message("Layer", "Deinit"));
	}
	for (const std::string& group : _groups) {
		GUI::services().AutoReleaseGroup(group);
	}
}

void Layer::HandleMessage(const Message& message)
{
	if (_handler != nullptr) {
		(*_handler)(message);
	}
}

void Layer::KeyPress(int key)
{
	const Message message("KeyPress", std::to_string(key));
	// By index: a widget may remove widgets while it handles the key.
	for (size_t i = 0; i < _widgets.size(); ++i) {
		// Keys go directly to the listed widgets, nested ones included, and no widget can stop
		// them from reaching the next.
		_widgets[i]->AcceptMessage(message);
	}
}

std::vector<GUI::Widget*> Layer::TopLevelWidgets() const
{
	// A fresh list in the order of adding. Callers loop over it, so widgets added or removed by a
	// handler do not disturb their iteration.
	std::vector<GUI::Widget*> top;
	for (GUI::Widget* w : _widgets) {
		if (w->getParent() == nullptr) {
			top.push_back(w);
		}
	}
	return top;
}

void Layer::Update(float dt)
{
	for (GUI::Widget* w : TopLevelWidgets()) {
		w->DispatchUpdate(dt);
	}
}

void Layer::Draw(float scaleFactor, float extraAngle)
{
	// Lives until the end of the method, so the widgets' drawing below takes place within this
	// scope.
	const TextCheck::LayerScope checked(_name);
	GUI::Services& s = GUI::services();
	s.PushMatrix();
	// The transforms act on a point in reverse order of these calls: position, centre to origin,
	// scale, turn, centre back. With centre (512, 384), no offset or angle and k = 2, the point
	// (612, 384) becomes (100, 0), then (200, 0), and lands at (712, 384).
	s.Translate(_centreX, _centreY, _centreZ);
	s.Rotate(_angle + extraAngle);
	const float k = _scale * scaleFactor;
	s.Scale(k, k, 1.0f);
	s.Translate(-_centreX, -_centreY, -_centreZ);
	s.Translate(_posX, _posY, _posZ);
	if (_background != nullptr) {
		s.DrawTexture(_background, IPoint(0, 0));
	}
	for (GUI::Widget* w : TopLevelWidgets()) {
		w->DrawAll();
	}
	s.PopMatrix();
}

bool Layer::CoversScreen() const
{
	// A moved, turned or scaled layer counts as not covering, even if it happens to. The extra
	// scale and angle given to Draw are unknown here, so the answer holds only for drawing with 1
	// and 0.
	if (_posX != 0.0f || _posY != 0.0f || _posZ != 0.0f || _angle != 0.0f || _scale != 1.0f) {
		return false;
	}
	// Its background picture, drawn first at the corner.
	if (GUI::PictureCoversScreen(_background, 0.0f, 0.0f)) {
		return true;
	}
	for (GUI::Widget* w : TopLevelWidgets()) {
		if (w->CoversScreen()) {
			return true;
		}
	}
	return false;
}

IPoint Layer::ScreenToLayer(const IPoint& point) const
{
	// Turns the point back around the centre by the layer's own angle, then takes off the
	// position. With centre (512, 384), angle 90 and no offset, (512, 484) is (0, 100) from the
	// centre, turns to (100, 0) and gives (612, 384).
	const float a = -_angle * 3.14159265358979f / 180.0f;
	const float x = static_cast<float>(point.x) - _centreX;
	const float y = static_cast<float>(point.y) - _centreY;
	const float c = std::cos(a);
	const float sn = std::sin(a);
	const float rx = x * c - y * sn;
	const float ry = y * c + x * sn;
	return IPoint(RoundAway(rx + _centreX - _posX), RoundAway(ry + _centreY - _posY));
}

bool Layer::MouseDown(const IPoint& point)
{
	const IPoint p = ScreenToLayer(point);
	const std::vector<GUI::Widget*> top = TopLevelWidgets();
	// Last to first, because the widget drawn last lies on top and must get the press first. The
	// first to accept it ends the search, and the result tells the caller whether the press was
	// used.
	for (auto it = top.rbegin(); it != top.rend(); ++it) {
		if ((*it)->DispatchMouseDown(p)) {
			return true;
		}
	}
	return false;
}

void Layer::MouseUp(const IPoint& point)
{
	const IPoint p = ScreenToLayer(point);
	const std::vector<GUI::Widget*> top = TopLevelWidgets();
	// No early exit, unlike MouseDown: the release is offered to all top-level widgets, so the
	// branch that took the press is reached even when the pointer has moved elsewhere.
	for (auto it = top.rbegin(); it != top.rend(); ++it) {
		(*it)->DispatchMouseUp(p);
	}
}

void Layer::MouseMove(const IPoint& point)
{
	const IPoint p = ScreenToLayer(point);
	const std::vector<GUI::Widget*> top = TopLevelWidgets();
	for (auto it = top.rbegin(); it != top.rend(); ++it) {
		(*it)->DispatchMouseMove(p);
	}
}

void Layer::MouseDoubleClick(const IPoint& point)
{
	const IPoint p = ScreenToLayer(point);
	// Runs in drawing order, lowest widget first, and does not stop at a taker.
	for (GUI::Widget* w : TopLevelWidgets()) {
		w->DispatchMouseDoubleClick(p);
	}
}

void Layer::MouseWheel(int steps)
{
	// The wheel carries no point, so nothing is converted or chosen by position here; the topmost
	// widget is merely told first.
	const std::vector<GUI::Widget*> top = TopLevelWidgets();
	for (auto it = top.rbegin(); it != top.rend(); ++it) {
		(*it)->DispatchMouseWheel(steps);
	}
}
