#pragma once
// The offscreen window and render device of the game's drawing tests
// (800 × 600 logical screen), opened once per test program.

#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

// False when there is no offscreen GL here.
inline bool EnsureRenderWindow()
{
    static Platform::GlWindow* window = nullptr;
    static bool ok = false;
    if (window == nullptr) {
        window = new Platform::GlWindow();
        ok = window->Open("game test", 800, 600, true);
        if (ok) {
            renderDevice.SetLogicalSize(800, 600);
            renderDevice.Create(800, 600, window);
            ok = renderDevice.IsCreated();
        }
    }
    return ok;
}

// Red, green and blue of a back-buffer pixel (x, y from the lower left).
inline std::vector<int> PixelAt(int x, int y)
{
    std::vector<uint8_t> p;
    renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
    if (p.size() < 3)
        return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

} // namespace gametest
