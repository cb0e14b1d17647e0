/*
 * Turns the draws and mouse events of one widget into messages for a widget in another layer. The
 * constructor reads the target's names, the prefix and one flag per event; a mouse handler checks
 * its flag and goes through Send, which looks the target up afresh. MouseDown alone skips Send,
 * because it needs an answer and so queries the target.
 */
#include "gui/DelegateWidget.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "gui/XmlRead.h"

#include "core/Message.h"
#include "core/Xml.h"

#include <tinyxml.h>

namespace GUI {

DelegateWidget::DelegateWidget(const std::string& name, TiXmlElement* element)
	: Widget(name, element)
{
	if (element == nullptr) {
		return;
	}
	_targetLayer = GetXmlAttributeString(element, "layer");
	_targetWidget = GetXmlAttributeString(element, "widget");
	_prefix = GetXmlAttributeString(element, "messagePrefix");
	_forwardDraw = GetXmlBoolAttribute(element, "Draw");
	_forwardDown = GetXmlBoolAttribute(element, "MouseDown");
	_forwardUp = GetXmlBoolAttribute(element, "MouseUp");
	_forwardMove = GetXmlBoolAttribute(element, "MouseMove");
	_forwardDoubleClick = GetXmlBoolAttribute(element, "MouseDoubleClick");
	_forwardWheel = GetXmlBoolAttribute(element, "MouseWheel");
}

Widget* DelegateWidget::FindTarget()
{
	// Looked up for every event rather than kept: a target removed from its
	// layer is then never reached.
	Core::GUIManager& layers = Core::guiManager();
	Widget* target = nullptr;
	if (layers.HasLayer(_targetLayer)) {
		target = layers.getLayer(_targetLayer)->getWidget(_targetWidget);
	}
	// _reportedMissing is not cleared again, so a missing target costs one log line per widget,
	// not one per frame drawn.
	if (target == nullptr && !_reportedMissing) {
		_reportedMissing = true;
		LogXmlProblem("DelegateWidget \"" + _name + "\": no widget \"" + _targetWidget + "\" in layer \""
			+ _targetLayer + "\"; its events are not passed on");
	}
	return target;
}

void DelegateWidget::Send(const std::string& event, int integer)
{
	if (Widget* target = FindTarget()) {
		// With the prefix "Map", three wheel steps arrive as "MapMouseWheel" with the integer 3;
		// the other events carry 0, and none carries the mouse point.
		target->AcceptMessage(Message(_prefix + event, integer));
	}
}

bool DelegateWidget::MouseDown(const IPoint& /*point*/)
{
	if (!_forwardDown) {
		return false;
	}
	Widget* target = FindTarget();
	// A missing target leaves the press untaken, the same result as a flag that is off.
	return target != nullptr && target->QueryState(Message(_prefix + "MouseDown")).is("true");
}

void DelegateWidget::MouseDoubleClick(const IPoint& /*point*/)
{
	if (_forwardDoubleClick) {
		Send("MouseDoubleClick");
	}
}

void DelegateWidget::MouseUp(const IPoint& /*point*/)
{
	if (_forwardUp) {
		Send("MouseUp");
	}
}

void DelegateWidget::MouseMove(const IPoint& /*point*/)
{
	if (_forwardMove) {
		Send("MouseMove");
	}
}

void DelegateWidget::MouseWheel(int steps)
{
	if (_forwardWheel) {
		Send("MouseWheel", steps);
	}
}

void DelegateWidget::Draw()
{
	Send("Draw");
}

Widget* CreateDelegateWidget(TiXmlElement* element)
{
	return new DelegateWidget(WidgetNameOf(element), element);
}

} // namespace GUI
