// A stand-in (layer type "DelegateWidget") for a widget of another layer: the
// draws and the chosen mouse events it gets are passed to that widget as
// messages named by a prefix and the event ("<prefix>Draw",
// "<prefix>MouseDown", ...). A press is taken when the target answers the
// query "<prefix>MouseDown" with a message named "true".
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class DelegateWidget : public Widget
{
public:
	DelegateWidget(const std::string& name, TiXmlElement* element);

	bool MouseDown(const IPoint& point) override;
	void MouseDoubleClick(const IPoint& point) override;
	void MouseUp(const IPoint& point) override;
	void MouseMove(const IPoint& point) override;
	void MouseWheel(int steps) override;
	void Draw() override;

	// The widget events go to, or null when its layer or the widget is
	// missing (reported once).
	Widget* FindTarget();

protected:
	void Send(const std::string& event, int integer = 0);

	std::string _targetLayer;
	std::string _targetWidget;
	std::string _prefix;
	// Read and kept; draws are forwarded whatever it says.
	bool _forwardDraw = false;
	bool _forwardDown = false;
	bool _forwardUp = false;
	bool _forwardMove = false;
	bool _forwardDoubleClick = false;
	bool _forwardWheel = false;

private:
	bool _reportedMissing = false;
};

Widget* CreateDelegateWidget(TiXmlElement* element);

} // namespace GUI
