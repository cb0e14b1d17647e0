// The YUV texture: conversion tables, texture sizes, the three chroma layouts
// and frames whose planes do not fit.
#include "RenderFixture.h"

#include "mm/OggStream.h"
#include "mm/YuvTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Bgr { int b, g, r; };

Bgr Convert(int y, int u, int v)
{
    uint8_t out[3];
    Render::YuvTexture::ConvertPixel(y, u, v, out);
    return Bgr{out[0], out[1], out[2]};
}

// A frame of four flat quadrants (values per quadrant: top-left, top-right,
// bottom-left, bottom-right) with chroma planes halved by the given shifts.
struct QuadFrame {
    // The frame points into these vectors, so they must keep their storage while it is in use. A
    // copied QuadFrame would still point into the planes of the first.
    std::vector<uint8_t> y, u, v;
    MM::YuvFrame frame;
    QuadFrame(int w, int h, int shiftX, int shiftY, const int (*yuv)[3])
    {
        const int cw = w >> shiftX, ch = h >> shiftY;
        y.resize(size_t(w) * h);
        u.resize(size_t(cw) * ch);
        v.resize(size_t(cw) * ch);
        auto quadrant = [&](int x, int row) { return (row >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0); };
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                y[size_t(r) * w + c] = uint8_t(yuv[quadrant(c, r)][0]);
        for (int r = 0; r < ch; ++r)
            for (int c = 0; c < cw; ++c) {
                // Goes back from the chroma sample to the luma pixel it stands for: with 32 pixels
                // halved to 16 samples, c = 8 becomes x = 16 and falls in the right half.
                const int q = quadrant(c << shiftX, r << shiftY);
                u[size_t(r) * cw + c] = uint8_t(yuv[q][1]);
                v[size_t(r) * cw + c] = uint8_t(yuv[q][2]);
            }
        frame.yWidth = frame.yStride = w;
        frame.yHeight = h;
        frame.uvWidth = frame.uvStride = cw;
        frame.uvHeight = ch;
        frame.y = y.data();
        frame.u = u.data();
        frame.v = v.data();
    }
};

const int kQuadrants[4][3] = {{128, 128, 128}, {100, 100, 200}, {150, 200, 100}, {60, 110, 110}};

// Pixel (x, row from the top of the picture) of the texture's CPU copy.
Bgr TexturePixel(const Render::YuvTexture& t, int x, int row)
{
    // Rows lie textureWidth pixels apart, padding included, and not the width of the picture.
    const uint8_t* p = t.cpuPixels.data() + (size_t(row) * t.textureWidth + x) * 4;
    return Bgr{p[0], p[1], p[2]};
}

} // namespace

TEST(VideoYuvTables, ConvertsByTheFixedPointTables)
{
    const Render::YuvTexture::Tables& t = Render::YuvTexture::GetTables();
    // The tables are indexed by the raw chroma byte, so the neutral value 128 is their zero point.
    EXPECT_EQ(t.uToBlue[128], 0);
    EXPECT_EQ(t.vToRed[255], 220);
    EXPECT_EQ(t.vToGreen[255], 89);
    EXPECT_EQ(t.uToBlue[0], -222);      // rounding of a negative product
    EXPECT_EQ(t.uToGreen[0], -43);

    // Red and blue are the luma plus one table entry each: in the last case 100 + 125 and 100 −
    // 48. Green has an entry for both chroma bytes taken away. The sums are then clamped to
    // 0..255.
    const struct { int y, u, v; Bgr want; } cases[] = {
        {128, 128, 128, {128, 128, 128}},
        {0, 128, 255, {0, 0, 220}},      // green −89 and blue stay at 0
        {255, 255, 0, {255, 255, 33}},   // blue and green clamped at the top
        {100, 100, 200, {52, 59, 225}},
    };
    for (const auto& c : cases) {
        const Bgr got = Convert(c.y, c.u, c.v);
        EXPECT_EQ(got.b, c.want.b) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(got.g, c.want.g) << c.y << "," << c.u << "," << c.v;
        EXPECT_EQ(got.r, c.want.r) << c.y << "," << c.u << "," << c.v;
    }
}

// The empty subclass gives these tests a suite of their own on the RenderTest device. The table
// test above uses plain TEST, which cannot share a suite with TEST_F.
class VideoYuvTexture : public RenderTest {};

TEST_F(VideoYuvTexture, SizesAndPictureCoordinates)
{
    // Each side is rounded up to a power of two, and the end coordinate is the picture's share of
    // it: 320 / 512 = 0.625 and 240 / 256 = 0.9375. Sides that are powers of two already, 1
    // included, stay as they are.
    const struct { int w, h, tw, th; float uEnd, vEnd; } cases[] = {
        {320, 240, 512, 256, 0.625f, 0.9375f},
        {30, 24, 32, 32, 0.9375f, 0.75f},
        {256, 256, 256, 256, 1.0f, 1.0f},
        {1, 1, 1, 1, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        Render::YuvTexture t(c.w, c.h, 0, 0);
        EXPECT_EQ(t.textureWidth, c.tw);
        EXPECT_EQ(t.textureHeight, c.th);
        EXPECT_FLOAT_EQ(t.uEnd, c.uEnd);
        EXPECT_FLOAT_EQ(t.vEnd, c.vEnd);
        EXPECT_EQ(t.uStart, 0.0f);
        EXPECT_EQ(t.vStart, 0.0f);
        EXPECT_NE(t.deviceTexture, 0u) << "uploaded at once";
        EXPECT_TRUE(renderDevice.GetDynamicTextures().count(&t));
        t.Release();
    }
}

TEST_F(VideoYuvTexture, ReadsEachChromaLayoutByItsOwnSize)
{
    // Half width and height, half width only, full size: a bottom-right
    // pixel must take the bottom-right chroma in every layout.
    const struct { const char* name; int shiftX, shiftY; } layouts[] = {
        {"4:2:0", 1, 1}, {"4:2:2", 1, 0}, {"4:4:4", 0, 0}};
    for (const auto& layout : layouts) {
        QuadFrame q(32, 32, layout.shiftX, layout.shiftY, kQuadrants);
        Render::YuvTexture t(32, 32, 0, 0);
        ASSERT_TRUE(t.UploadFrame(q.frame)) << layout.name;
        // A wrong layout shows at the last point: halving (27, 27) to (13, 13) is right for 4:2:0,
        // but in a full-size chroma plane that sample still lies in the top-left quadrant.
        const int points[4][2] = {{4, 4}, {27, 4}, {4, 27}, {27, 27}};
        for (int i = 0; i < 4; ++i) {
            const Bgr want = Convert(kQuadrants[i][0], kQuadrants[i][1], kQuadrants[i][2]);
            const Bgr got = TexturePixel(t, points[i][0], points[i][1]);
            EXPECT_EQ(got.b, want.b) << layout.name << " quadrant " << i;
            EXPECT_EQ(got.g, want.g) << layout.name << " quadrant " << i;
            EXPECT_EQ(got.r, want.r) << layout.name << " quadrant " << i;
        }
        t.Release();
    }
}

TEST_F(VideoYuvTexture, RefusesFramesWhosePlanesDoNotFit)
{
    QuadFrame good(32, 32, 1, 1, kQuadrants);
    struct Case { const char* name; void (*spoil)(MM::YuvFrame&); };
    // Each entry breaks one rule. A chroma width of 11 is neither 32 nor its half; the last entry
    // shrinks chroma along with luma, so the ratio still holds and only the size is wrong.
    const Case cases[] = {
        {"no chroma plane", [](MM::YuvFrame& f) { f.v = nullptr; }},
        {"chroma of a third", [](MM::YuvFrame& f) { f.uvWidth = 11; }},
        {"chroma larger than luma", [](MM::YuvFrame& f) { f.uvHeight = 64; }},
        {"stride below width", [](MM::YuvFrame& f) { f.yStride = 16; }},
        {"frame smaller than picture", [](MM::YuvFrame& f) { f.yWidth = 16; f.uvWidth = 8; }},
    };
    Render::YuvTexture t(32, 32, 0, 0);
    ASSERT_TRUE(t.UploadFrame(good.frame));
    // The good frame fills the pixels first, so the comparison after the loop also catches a
    // refusal that comes after part of a frame was written.
    const std::vector<uint8_t> before = t.cpuPixels;
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the changes from adding up; its pointers still lead to
        // the planes of good.
        MM::YuvFrame f = good.frame;
        c.spoil(f);
        EXPECT_FALSE(t.UploadFrame(f)) << c.name;
    }
    EXPECT_EQ(t.cpuPixels, before);

    // A picture smaller than one coded block: the frame is cut at the
    // texture's edge instead of running into the next rows.
    Render::YuvTexture tiny(8, 8, 0, 0);
    ASSERT_EQ(tiny.textureWidth, 8);
    QuadFrame block(16, 16, 1, 1, kQuadrants);
    ASSERT_TRUE(tiny.UploadFrame(block.frame));
    EXPECT_EQ(tiny.cpuPixels.size(), 8u * 8u * 4u);
    // The last pixel of the texture lies in the top-left quarter of the block, hence grey. Columns
    // 8 to 15, if written on past the edge, would land at the start of the next row.
    const Bgr grey = TexturePixel(tiny, 7, 7);
    EXPECT_EQ(grey.r, 128);
    EXPECT_EQ(grey.g, 128);
    t.Release();
    tiny.Release();
}

TEST_F(VideoYuvTexture, DrawsThePictureUpright)
{
    QuadFrame q(32, 32, 1, 1, kQuadrants);
    Render::YuvTexture t(32, 32, 0, 0);
    t.filter = 0;
    ASSERT_TRUE(t.UploadFrame(q.frame));
    t.Draw(100, 100, 64, 64);
    // The top of the picture is at the top of the rectangle (larger y).
    const rtest::Rgba topLeft = rtest::PixelRgba(110, 150);
    // The picture is drawn at twice its size, so (150, 110) is pixel 25 of row 26 from the top, in
    // the bottom-right quadrant. Upside down it would show the top-right colour.
    const rtest::Rgba bottomRight = rtest::PixelRgba(150, 110);
    const Bgr grey = Convert(128, 128, 128), green = Convert(60, 110, 110);
    EXPECT_NEAR(topLeft.r, grey.r, 1);
    EXPECT_NEAR(topLeft.g, grey.g, 1);
    EXPECT_NEAR(bottomRight.r, green.r, 1);
    EXPECT_NEAR(bottomRight.g, green.g, 1);
    EXPECT_NEAR(bottomRight.b, green.b, 1);
    t.Release();
}

TEST_F(VideoYuvTexture, RefilledAfterADeviceReset)
{
    QuadFrame q(32, 32, 1, 1, kQuadrants);
    Render::YuvTexture t(32, 32, 0, 0);
    ASSERT_TRUE(t.UploadFrame(q.frame));
    renderDevice.LoseDeviceForTest();
    ASSERT_TRUE(renderDevice.CheckDeviceLost());
    renderDevice.RestoreDeviceForTest();
    ASSERT_FALSE(renderDevice.CheckDeviceLost());
    EXPECT_NE(t.deviceTexture, 0u) << "made again from its last picture";
    // The restored picture does not count as an upload: the value is 0 after the reset and becomes
    // 1 with the next UploadFrame.
    EXPECT_EQ(t.uploaded, 0);
    ASSERT_TRUE(t.UploadFrame(q.frame));
    EXPECT_EQ(t.uploaded, 1);
    renderDevice.Begin2D();
    t.filter = 0;
    t.Draw(100, 100, 32, 32);
    const Bgr green = Convert(60, 110, 110);
    // Drawn one to one, this is pixel 24 of row 27 from the top, again in the bottom-right
    // quadrant.
    EXPECT_NEAR(rtest::PixelRgba(124, 104).g, green.g, 1);
    renderDevice.End2D();
    t.Release();
}
