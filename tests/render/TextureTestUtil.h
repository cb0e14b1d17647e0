// The offscreen GL device for texture tests: one window and device for the
// whole test program, a logical screen of one unit per back-buffer pixel,
// and pixel readback.
#pragma once

#include "ImageTestUtil.h"

#include "platform/GlWindow.h"
#include "render/Image.h"
#include "render/RenderDevice.h"

#include <array>

namespace imgtest {

constexpr int kScreen = 256;

inline bool EnsureDevice()
{
    static Platform::GlWindow window;
    static const bool ok = [] {
        if (!renderDevice.IsCreated()) {
            if (!Platform::InitVideo())
                return false;
            renderDevice.SetLogicalSize(kScreen, kScreen);
            if (!window.Open("texture tests", kScreen, kScreen, true))
                return false;
            renderDevice.Create(kScreen, kScreen, &window);
        }
        return renderDevice.IsCreated() && renderDevice.GetBackBufferWidth() >= kScreen &&
               renderDevice.GetBackBufferHeight() >= kScreen;
    }();
    if (ok) {
        renderDevice.SetLogicalSize(renderDevice.GetBackBufferWidth(), renderDevice.GetBackBufferHeight());
        renderDevice.SetViewport(0, 0, renderDevice.GetBackBufferWidth(), renderDevice.GetBackBufferHeight());
    }
    return ok;
}

#define REQUIRE_DEVICE()                                                                                        \
    do {                                                                                                        \
        if (!imgtest::EnsureDevice())                                                                           \
            GTEST_SKIP() << "no offscreen GL device";                                                           \
    } while (0)

// Starts a frame: cleared to opaque black, 2D projection, and blending and
// the alpha test as asked.
inline void BeginFrame(bool blend = true)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    renderDevice.SetBlendMode(0);
    renderDevice.SetAlphaBlending(blend);
    renderDevice.SetAlphaTest(blend ? 1 : 0);
    renderDevice.SetColorARGB(0xFFFFFFFF);
}

inline void EndFrame()
{
    renderDevice.End2D();
    renderDevice.EndScene();
}

// Back-buffer pixels (x, y from the lower left), R, G, B, A, bottom row first.
inline Bytes ReadPixels(int x, int y, int w, int h)
{
    Bytes rgba;
    renderDevice.GetDevice().ReadBackBuffer(x, y, w, h, rgba);
    return rgba;
}

// Fills the shared image buffer with w x h engine pixels from f(x, y) (y
// from the bottom) returning B, G, R, A.
template <class F>
void FillImage(int w, int h, F f)
{
    uint8_t* p = SharedImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4> px = f(x, y);
            std::memcpy(p + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4, px.data(), 4);
        }
}

inline ImageBuffer Facts(int w, int h, bool alpha = true)
{
    ImageBuffer b;
    b.width = w;
    b.height = h;
    b.bytesPerPixel = 4;
    b.hasAlpha = alpha;
    return b;
}

} // namespace imgtest
