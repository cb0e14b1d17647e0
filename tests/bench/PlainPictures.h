// A reference for a drawing benchmark: as many plain pictures as the frame
// measured draws, together drawing as many pixels as it does, each drawn
// as the engine draws a picture (one 64 x 64 texture with a soft alpha
// edge, bound once, stretched to the size needed). The pixels of a frame are
// counted by GL (an occlusion query: the samples that reach the target); the
// benchmark prints both counts, so that a reader sees the reference draws
// as many as the frame.
#pragma once

#include "RawGl.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace bench {

// What one frame of `draw` asks for and shades, drawn to the back buffer
// and presented: its pictures, the samples that pass every test and reach
// the target (its pixels, counted as often as they are drawn over), and the
// fragments GL's rasterizer shades (it may count whole blocks of them); -1
// where GL cannot count.
struct FrameCount {
    long pictures = 0;
    long long samples = -1;
    long long fragments = -1;
};

template <class Draw>
FrameCount CountFrame(Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    gl.ResetDrawCalls();
    uint64_t number = 0;
    FrameCount count;
    count.samples = CountSamples([&] {
        gl.BeginFragmentCount();
        draw();
        gl.FlushBatch();
        number = gl.EndFragmentCount();
    });
    count.pictures = gl.DrawCalls();
    renderDevice.End2D();
    renderDevice.EndScene();
    count.fragments = number ? gl.FragmentCount(number, true) : -1;
    renderDevice.Present();
    return count;
}

// One frame of `draw` drawn and waited for: its milliseconds.
template <class Draw>
double TimeFrame(Draw draw)
{
    static std::vector<uint8_t> pixel;
    const auto a = std::chrono::steady_clock::now();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    draw();
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.GetDevice().ReadBackBuffer(0, 0, 1, 1, pixel);   // waits for the frame
    const auto b = std::chrono::steady_clock::now();
    renderDevice.Present();
    return std::chrono::duration<double, std::milli>(b - a).count();
}

class PlainPictures
{
public:
    PlainPictures()
    {
        std::vector<uint32_t> pixels(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t a = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0xFF;
                pixels[size_t(y * 64 + x)] = (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x40;
            }
        texture_ = renderDevice.GetDevice().CreateTextureBGRA(64, 64, pixels.data(), true);
    }
    ~PlainPictures() { renderDevice.GetDevice().DeleteTexture(texture_); }
    PlainPictures(const PlainPictures&) = delete;
    PlainPictures& operator=(const PlainPictures&) = delete;

    // Lays out `pictures` rectangles of one width whose areas add up to
    // `pixels` (short of it by less than the width), spread over the screen.
    void Cover(long pictures, long long pixels)
    {
        rects_.clear();
        const long n = std::max(pictures, 1L);
        const double per = double(std::max(pixels, 0LL)) / double(n);
        const int side = std::clamp(int(std::floor(std::sqrt(per))), 1, kHeight - 2);
        const long long rows = std::max(pixels, 0LL) / side;   // rows of `side` pixels in all
        const int height = int(rows / n);
        const long taller = long(rows % n);
        const int roomX = std::max(kWidth - side, 1), roomY = std::max(kHeight - height - 1, 1);
        for (long i = 0; i < n; ++i) {
            const int h = height + (i < taller ? 1 : 0);
            if (h > 0)
                rects_.emplace_back(int((i * 37) % roomX), int((i * 53) % roomY), side, h);
        }
    }

    // Draws them with the engine's 2D states.
    void Draw() const
    {
        EngineStates();
        renderDevice.GetDevice().SetTexture(0, texture_);
        for (const IRect& r : rects_)
            DrawIRect(r);
    }

private:
    unsigned texture_ = 0;
    std::vector<IRect> rects_;
};

} // namespace bench
