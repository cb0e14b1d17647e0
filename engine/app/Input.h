// The global input state and the input functions that the window code calls:
// mouse positions become logical screen coordinates (y growing upwards from
// the bottom edge), buttons, double clicks, wheel steps and keys go to the
// top layer and then to the debug layer.
#pragma once

#include "core/Types.h"

namespace Core {

class InputState
{
public:
    static IPoint GetMousePos() { return mousePos; }
    static bool IsLeftButtonDown() { return leftDown; }
    static bool IsRightButtonDown() { return rightDown; }
    static bool IsKeyDown(int code) { return code >= 0 && code < 255 && keyDown[code]; }
    static void SetKeyDown(int code, bool down)
    {
        if (code >= 0 && code < 255)
            keyDown[code] = down;
    }
    // Back to the start state (no buttons or keys, mouse at 0, 0).
    static void Clear();

    static IPoint mousePos;
    static bool leftDown;
    static bool rightDown;
    static bool keyDown[255];
};

// Wheel movement not passed on yet, 120 per notch.
extern int wheelAccum;

// Where the layers' input goes. The application installs the screen's; tests
// install recorders. Without one, input only changes the input state.
class InputTarget
{
public:
    virtual ~InputTarget() {}
    // While input is locked only mouse moves are passed on.
    virtual bool IsInputLocked() { return false; }
    // Each goes to the top layer, then to the debug layer.
    virtual void MouseMove(const IPoint&) {}
    virtual void MouseDown(const IPoint&) {}
    virtual void MouseUp(const IPoint&) {}
    virtual void MouseDoubleClick(const IPoint&) {}
    virtual void MouseWheel(int) {}
    virtual void KeyPress(int) {}
};

void SetInputTarget(InputTarget* target);
InputTarget* GetInputTarget();

// The back-buffer rectangle that the logical screen covers, in pixels.
struct ScreenArea
{
    float xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
};

// A back-buffer pixel (y from the top edge) in logical coordinates.
IPoint MapToLogical(int x, int y, const ScreenArea& area, int logicalWidth, int logicalHeight);
// The back-buffer pixel (y from the top edge) that MapToLogical takes to the
// logical point; its inverse.
IPoint MapToBackBuffer(const IPoint& logical, const ScreenArea& area, int logicalWidth, int logicalHeight);

// Back-buffer pixels; maps through the render device's logical area.
void OnMouseMove(int x, int y);
void OnLeftButtonDown();
void OnLeftButtonUp();
void OnRightButtonDown();
void OnRightButtonUp();
void OnDoubleClick();
void OnMouseWheel(int delta);
// Negated virtual-key codes for key presses, positive character codes for
// typed characters. 27 and 13 also queue "Escape" and "Enter".
void OnKeyPress(int code);

bool IsShiftDown();
bool IsControlDown();

} // namespace Core
