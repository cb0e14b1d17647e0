// The game's filled rectangle (layer type "SolidRect"): its rectangle in the
// widget colour, and on a wide full-screen display the side strips as well,
// so that a full-screen rectangle covers the whole display.
#pragma once

#include "gui/Widget.h"

class TiXmlElement;

class SolidRect : public GUI::Widget
{
public:
    // Children "color" (r, g, b, a; each missing one 255) and "rectangle"
    // (x, y, width, height: position, size and hit rectangle). The common
    // widget attributes are not read. Frozen and static: it takes no press
    // and is never dragged.
    SolidRect(const std::string& name, TiXmlElement* element);

    void Draw() override;

    // Width of each side strip on a wide screen, in logical units.
    static constexpr int kSideWidth = 208;
};

// The creator of the game's type "SolidRect".
GUI::Widget* CreateGameSolidRect(TiXmlElement* element);
