// Wipes, the glint and batch rectangles on real textures, padded ones
// included (an image inside a larger power-of-two texture).
#include "RenderFixture.h"
#include "TextureTestUtil.h"

#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "render/VertexBuffer.h"

namespace {

// A 100 × 50 picture of one colour (B, G, R, A), padded to 128 × 64 when asked.
void MakePicture(Render::Texture& t, std::array<uint8_t, 4> bgra, bool padded)
{
    Render::TextureUploader::ForcePow2Textures(padded);
    imgtest::FillImage(100, 50, [&](int, int) { return bgra; });
    t.filter = 0;
    t.SetImage(imgtest::Facts(100, 50));
    Render::TextureUploader::ForcePow2Textures(false);
    t.Upload(true);
}

} // namespace

TEST_F(RenderTest, FxWipeOnPaddedTextureShowsOnlyTheImage)
{
    Render::Texture t;
    MakePicture(t, {255, 255, 255, 255}, true);
    ASSERT_TRUE(t.IsSizeAdjusted());
    DrawTextureWipe1(&t, 100, 100, 0.25f, 20);
    EXPECT_EQ(rtest::Pixel(100, 100), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(124, 149), 0xFFFFFFFFu);
    EXPECT_GT(rtest::PixelRgba(126, 120).r, 200);
    EXPECT_LT(rtest::PixelRgba(143, 120).r, 30);
    EXPECT_EQ(rtest::Pixel(146, 120), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(110, 150), 0xFF000000u);   // no padding above the image

    // The whole picture from the top: exactly 100 × 50.
    DrawTextureWipe4(&t, 300, 100, 1.0f, 20);
    EXPECT_EQ(rtest::Pixel(399, 149), 0xFFFFFFFFu);
    EXPECT_EQ(rtest::Pixel(400, 120), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(350, 150), 0xFF000000u);
    t.Release();
}

TEST_F(RenderTest, FxGlintOverTexture)
{
    Render::Texture t;
    MakePicture(t, {0x80, 0x80, 0x80, 255}, false);
    DrawTextureGrid(&t, 4, 4, 2.0f, 0.25f, 200, Color(255, 255, 255));
    // The glint is modulated by the picture (128 · 200 / 255 added at the corner).
    EXPECT_GT(rtest::PixelRgba(1, 1).r, 0x80 + 90);
    EXPECT_EQ(rtest::Pixel(98, 48), 0xFF808080u);
    EXPECT_EQ(rtest::Pixel(101, 10), 0xFF000000u);
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::SrcBlend), Platform::BlendSrcAlpha);
    EXPECT_EQ(renderDevice.GetDevice().GetRenderState(Platform::RenderState::DestBlend),
              Platform::BlendInvSrcAlpha);
    t.Release();
}

TEST_F(RenderTest, FxBatchRectanglesFollowThePaddedTexture)
{
    Render::Texture t;
    MakePicture(t, {255, 255, 255, 255}, true);
    t.Bind(0, 0);
    VertexBuffer b;
    b.ResizeQuads(1);
    b.SetRect(0, 0, 0, 128, 64, Color());
    EXPECT_FLOAT_EQ(b.GetVertices()[5].x, 100.0f);
    EXPECT_FLOAT_EQ(b.GetVertices()[5].y, 50.0f);
    EXPECT_FLOAT_EQ(b.GetVertices()[5].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(b.GetVertices()[5].v, 50.0f / 64.0f);
    // The indexed batch leaves rectangles as they are.
    VertexBufferIndexed i;
    i.ResizeQuads(1);
    i.SetRect(0, 0, 0, 128, 64, Color());
    EXPECT_FLOAT_EQ(i.GetVertices()[3].x, 128.0f);
    EXPECT_FLOAT_EQ(i.GetVertices()[3].u, 1.0f);
    Render::TextureUploader::UnbindAllTextures();
    t.Release();
}
