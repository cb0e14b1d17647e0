// Partial textures: a 64 x 64 frame whose trimmed 32 x 16 rectangle lies at
// (8, 4) in the frame and at (100, 40) in a 256 x 256 sheet.
#include "TextureTestUtil.h"

#include "render/PartialTexture.h"
#include "render/TextureUpload.h"

using namespace imgtest;
using Render::PartialTexture;
using Render::Texture;

namespace {

// Sheet pixel (x, y from the bottom): blue x, green y, red 77, opaque.
std::array<uint8_t, 4> SheetPixel(int x, int y) { return {uint8_t(x), uint8_t(y), 77, 255}; }

} // namespace

TEST(ImgPartial, FrameMapsToTheTrimmedRectangle)
{
    Texture sheet;
    sheet.imageWidth = sheet.textureWidth = 256;
    sheet.imageHeight = sheet.textureHeight = 256;
    PartialTexture frame(&sheet, 100, 40, 32, 16, 8, 4, 64, 64);
    EXPECT_TRUE(frame.IsSizeAdjusted());
    EXPECT_EQ(frame.GetBitmapRect().width, 64);

    FRect rect(0, 64, 0, 64), uv(0, 1, 0, 1);
    frame.AdjustRect(rect, uv);
    EXPECT_FLOAT_EQ(rect.xStart, 8);
    EXPECT_FLOAT_EQ(rect.xEnd, 40);
    EXPECT_FLOAT_EQ(rect.yStart, 44);
    EXPECT_FLOAT_EQ(rect.yEnd, 60);
    EXPECT_FLOAT_EQ(uv.xStart, 100.0f / 256);
    EXPECT_FLOAT_EQ(uv.xEnd, 132.0f / 256);
    EXPECT_FLOAT_EQ(uv.yStart, 200.0f / 256);
    EXPECT_FLOAT_EQ(uv.yEnd, 216.0f / 256);

    // AdjustUV lays the whole frame over the sheet, unclamped.
    float u = 0, v = 1;
    frame.AdjustUV(u, v);
    EXPECT_FLOAT_EQ(u, 92.0f / 256);
    EXPECT_FLOAT_EQ(v, 220.0f / 256);

    // Nothing of its own to load or upload.
    frame.LoadImage("whatever");
    frame.Upload(true);
    EXPECT_EQ(frame.deviceTexture, 0u);
    EXPECT_EQ(frame.imageWidth, 64);
}

TEST(ImgPartial, DrawShowsTheSheetPixelsInPlace)
{
    REQUIRE_DEVICE();
    FillImage(256, 256, SheetPixel);
    Texture sheet;
    sheet.name = "sheet";
    sheet.filter = 0;
    sheet.SetImage(Facts(256, 256));
    sheet.Upload(true);
    ASSERT_NE(sheet.deviceTexture, 0u);
    PartialTexture frame(&sheet, 100, 40, 32, 16, 8, 4, 64, 64);
    frame.filter = 0;

    BeginFrame();
    frame.Draw(IPoint(0, 0));
    EndFrame();
    const Bytes px = ReadPixels(0, 0, 64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = px.data() + (y * 64 + x) * 4;
            const bool inside = x >= 8 && x < 40 && y >= 44 && y < 60;
            if (inside) {
                const auto s = SheetPixel(100 + x - 8, 200 + y - 44);
                ASSERT_EQ(Bytes(p, p + 4), (Bytes{s[2], s[1], s[0], 255})) << x << "," << y;
            } else {
                ASSERT_EQ(Bytes(p, p + 3), (Bytes{0, 0, 0})) << x << "," << y;
            }
        }

    // Releasing the frame forgets the borrowed texture; the sheet keeps it.
    EXPECT_EQ(renderDevice.boundTexture, &frame);
    frame.Release();
    EXPECT_EQ(frame.deviceTexture, 0u);
    EXPECT_NE(sheet.deviceTexture, 0u);
    EXPECT_TRUE(sheet.uploaded);
    sheet.Release();
}

TEST(ImgPartial, HitTestAsksTheSheetInsideTheTrimmedRectangle)
{
    ScratchDir dir;
    // 256 x 256 sheet, opaque only at (100, 200) counted from the bottom.
    PngSpec png;
    png.width = png.height = 256;
    png.rows = Bytes(256 * 256 * 4, 0);
    png.rows[(std::size_t(255 - 200) * 256 + 100) * 4 + 3] = 255;
    WriteBytes(dir / "sheet.png", MakePng(png));
    Texture sheet(dir / "sheet.png", true, 1);
    ASSERT_TRUE(sheet.HasImage());
    PartialTexture frame(&sheet, 100, 40, 32, 16, 8, 4, 64, 64);
    EXPECT_TRUE(frame.IsTransparent(0, 0));
    EXPECT_FALSE(frame.IsTransparent(8, 44)); // the sheet's pixel (100, 200)
    EXPECT_TRUE(frame.HitTest(IPoint(8, 44)));
    EXPECT_TRUE(frame.IsTransparent(9, 44));  // sheet pixel (101, 200): clear
    EXPECT_TRUE(frame.IsTransparent(8, 43));  // below the trimmed rectangle
    EXPECT_TRUE(frame.IsTransparent(8, 60));  // above it
    EXPECT_TRUE(frame.IsTransparent(40, 50)); // right of it
}

// A texture destroyed while bound leaves no pointer to it on the device.
TEST(ImgPartial, DestroyedBoundTextureIsForgotten)
{
    Texture sheet;
    {
        PartialTexture frame(&sheet, 0, 0, 1, 1, 0, 0, 1, 1);
        renderDevice.boundTexture = &frame;
        frame.boundMark = 1;
    }
    EXPECT_EQ(renderDevice.boundTexture, nullptr);
}
