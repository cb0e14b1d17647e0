// A filled rectangle in the widget colour, read from its own layer element:
// children "color" (r, g, b, a; each missing one is 255) and "rectangle"
// (x, y, width, height: position, size and hit rectangle). It is frozen and
// static: it takes no presses and is never dragged.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

namespace GUI {

class SolidRect : public Widget
{
public:
	SolidRect(const std::string& name, TiXmlElement* element);
	void Draw() override;
};

Widget* CreateSolidRect(TiXmlElement* element);

} // namespace GUI
