// Shared set-up of the drawing tests: one offscreen window and device per
// test program, a log file to look into, and pixel reads of the back buffer.
#pragma once

#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rtest {

// Opens the window and creates the device on first use (1024×768 logical
// screen, windowed 1024×768 back buffer).
void EnsureDevice();
// Everything written to the log so far.
std::string LogText();

// The pixel at (x, y) counted from the lower-left corner, as 0xAARRGGBB.
uint32_t Pixel(int x, int y);
// Red, green, blue and alpha of a pixel.
struct Rgba { int r, g, b, a; };
Rgba PixelRgba(int x, int y);

// Stage 0 passes the vertex colour (no texture).
void UseVertexColour();
// Stage 0 modulates the vertex colour with the texture (clamped, point filter).
void UseTexture(unsigned texture);
// A texture from rows of 0xAARRGGBB values, bottom row first.
unsigned MakeTexture(int width, int height, const std::vector<uint32_t>& argb);

} // namespace rtest

// Each test starts on a cleared windowed 1024×768 frame in 2D mode with the
// device's start states, white current colour and an empty colour stack.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
