/*
 * Widens drawing to the whole display by changing projection, shift and viewport together, and
 * takes it back with the opposite shift.
 */
#include "WideScreen.h"

#include "core/Math.h"
#include "render/RenderDevice.h"

bool IsWideScreen()
{
    return renderDevice.IsWideScreen();
}

void BeginWideScreenDraw()
{
    if (!IsWideScreen())
        return;
    float xStart, xEnd, yStart, yEnd;
    renderDevice.GetScreenRect(xStart, xEnd, yStart, yEnd);
    // With edges at 100 and 1124 the projection is 1224 units wide, and the shift by 100 puts
    // logical x = 0 back at its place.
    renderDevice.SetOrthoProjection(xStart + xEnd, yStart + yEnd, -1000.0f, 1000.0f);
    renderDevice.Translate(Vector3(xStart, yStart, 0.0f));
    renderDevice.SetFullViewport();
}

void EndWideScreenDraw()
{
    if (!IsWideScreen())
        return;
    float xStart, xEnd, yStart, yEnd;
    renderDevice.GetScreenRect(xStart, xEnd, yStart, yEnd);
    renderDevice.ResetViewport();
    renderDevice.Translate(Vector3(-xStart, -yStart, 0.0f));
    renderDevice.SetOrthoProjection(float(renderDevice.GetScreenWidth()), float(renderDevice.GetScreenHeight()),
                                    -1000.0f, 1000.0f);
}
