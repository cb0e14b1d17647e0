// Drawing beyond the 4:3 logical screen. On a full-screen display wider
// than the logical screen the renderer keeps the logical screen in the
// middle and leaves a strip on each side; between BeginWideScreenDraw and
// EndWideScreenDraw logical x below 0 and beyond the logical width reach
// those strips. The pair must not be nested.
#pragma once

#include "core/Types.h"

#include <vector>

// A full-screen display wider than the logical screen.
bool IsWideScreen();
// On a wide screen: the projection and viewport cover the whole display,
// with logical x = 0 still at the left edge of the logical screen.
// Elsewhere nothing changes.
void BeginWideScreenDraw();
// Restores the logical screen's projection and viewport.
void EndWideScreenDraw();

// The two decorative side bars ("LeftBar", "RightBar"), each 208 units beyond
// its side of the logical screen whatever the display's aspect. Only on a
// wide screen; the pictures are looked up on the first wide call and kept.
void DrawSideBars();
// Forgets the side-bar pictures, so the next call looks them up again (for
// a resource manager that is going away).
void ForgetSideBars();

namespace Render {
class Texture;
}

// Extra background pictures from a screen's settings: the "layer" children
// of the element's first "Layers" child, in file order, each with
// "textureId", its lower-left corner "x", "y" and "drawOnlyIfWideScreen"
// (exactly "true": only on a wide screen). Owners draw them between
// BeginWideScreenDraw and EndWideScreenDraw, so positions beyond the logical
// screen reach the side strips.
class BackgroundLayers
{
public:
    struct Layer
    {
        Render::Texture* texture = nullptr;   // owned by the resource manager
        IPoint position;
        bool drawOnlyIfWideScreen = false;
    };

    // Without a "Layers" child the list is empty; a "layer" without
    // "textureId" is logged and skipped.
    explicit BackgroundLayers(rapidxml::xml_node<char>* element);
    ~BackgroundLayers();

    void Draw();

    const std::vector<Layer>& GetLayers() const { return layers; }

private:
    std::vector<Layer> layers;
};
