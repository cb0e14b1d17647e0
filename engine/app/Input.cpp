/*
 * Keeps the mouse and key state and turns window events into calls on the installed InputTarget.
 * OnMouseMove stores the mapped position, which the button handlers pass on because they receive
 * none themselves. Those handlers record the button before they ask about the input lock, so
 * polled state keeps following the buttons while input is locked.
 */
#include "app/Input.h"

#include <cmath>

#include "core/Message.h"
#include "platform/Events.h"
#include "render/RenderDevice.h"

namespace Core {

IPoint InputState::mousePos;
bool InputState::leftDown = false;
bool InputState::rightDown = false;
bool InputState::keyDown[255] = {};

int wheelAccum = 0;

namespace {
// Stands in when no target is installed: its methods do nothing, so the handlers need no null
// test.
InputTarget g_none;
InputTarget* g_target = nullptr;

InputTarget& Target()
{
    return g_target ? *g_target : g_none;
}
} // namespace

void InputState::Clear()
{
    mousePos = IPoint(0, 0);
    leftDown = rightDown = false;
    for (bool& k : keyDown)
        k = false;
    wheelAccum = 0;
}

void SetInputTarget(InputTarget* target)
{
    g_target = target;
}

InputTarget* GetInputTarget()
{
    return g_target;
}

// Flips y and scales to the logical size, cutting off fractions. With an area of 1600 by 1200 at
// (0, 0) and a logical 800 by 600, pixel (801, 0) gives rx 801 and ry 1199, hence (400, 599). An
// axis without extent gives 0.
IPoint MapToLogical(int x, int y, const ScreenArea& area, int logicalWidth, int logicalHeight)
{
    const int rx = x - static_cast<int>(area.xStart);
    const int ry = static_cast<int>((area.yEnd - area.yStart) - 1.0f - (static_cast<float>(y) - area.yStart));
    const float w = area.xEnd - area.xStart;
    const float h = area.yEnd - area.yStart;
    IPoint p;
    p.x = w > 0 ? static_cast<int>(static_cast<float>(rx * logicalWidth) / w) : 0;
    p.y = h > 0 ? static_cast<int>(static_cast<float>(ry * logicalHeight) / h) : 0;
    return p;
}

// Rounds up because MapToLogical cuts off: with 1200 pixels for 800 logical units, logical x 1
// becomes offset 2, which maps back to 1, while offset 1 would map to 0.
IPoint MapToBackBuffer(const IPoint& logical, const ScreenArea& area, int logicalWidth, int logicalHeight)
{
    const float w = area.xEnd - area.xStart;
    const float h = area.yEnd - area.yStart;
    // The smallest offsets whose logical point is not below the wanted one.
    const int rx = logicalWidth > 0 ? static_cast<int>(std::ceil(static_cast<float>(logical.x) * w / logicalWidth)) : 0;
    const int ry =
        logicalHeight > 0 ? static_cast<int>(std::ceil(static_cast<float>(logical.y) * h / logicalHeight)) : 0;
    IPoint p;
    p.x = static_cast<int>(area.xStart) + rx;
    p.y = static_cast<int>(area.yStart + h - 1.0f) - ry;
    return p;
}

void OnMouseMove(int x, int y)
{
    ScreenArea area;
    renderDevice.GetLogicalScreenArea(area.xStart, area.xEnd, area.yStart, area.yEnd);
    InputState::mousePos = MapToLogical(x, y, area, renderDevice.GetScreenWidth(), renderDevice.GetScreenHeight());
    Target().MouseMove(InputState::mousePos);
}

void OnLeftButtonDown()
{
    if (InputState::leftDown)
        return;
    InputState::leftDown = true;
    if (!Target().IsInputLocked())
        Target().MouseDown(InputState::mousePos);
}

void OnLeftButtonUp()
{
    if (!InputState::leftDown)
        return;
    InputState::leftDown = false;
    if (!Target().IsInputLocked())
        Target().MouseUp(InputState::mousePos);
}

void OnRightButtonDown()
{
    if (InputState::rightDown)
        return;
    InputState::rightDown = true;
    // The target gets the same call as for the left button; only the recorded state tells them
    // apart.
    if (!Target().IsInputLocked())
        Target().MouseDown(InputState::mousePos);
}

void OnRightButtonUp()
{
    if (!InputState::rightDown)
        return;
    InputState::rightDown = false;
    if (!Target().IsInputLocked())
        Target().MouseUp(InputState::mousePos);
}

void OnDoubleClick()
{
    if (!Target().IsInputLocked())
        Target().MouseDoubleClick(InputState::mousePos);
}

void OnMouseWheel(int delta)
{
    // Small movements add up: three deltas of 50 give one step and leave 30. Steps completed while
    // input is locked are used up, not saved for later.
    wheelAccum += delta;
    while (wheelAccum >= 120) {
        if (!Target().IsInputLocked())
            Target().MouseWheel(1);
        wheelAccum -= 120;
    }
    while (wheelAccum <= -120) {
        if (!Target().IsInputLocked())
            Target().MouseWheel(-1);
        wheelAccum += 120;
    }
}

void OnKeyPress(int code)
{
    if (!Target().IsInputLocked())
        Target().KeyPress(code);
    // Outside the lock test, so these two messages are queued even while input is locked.
    if (code == 27)
        messageManager.putMessage(Message("Escape"));
    else if (code == 13)
        messageManager.putMessage(Message("Enter"));
}

bool IsShiftDown()
{
    return Platform::IsShiftHeld();
}

bool IsControlDown()
{
    return Platform::IsControlHeld();
}

} // namespace Core
