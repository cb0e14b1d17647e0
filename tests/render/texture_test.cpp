// Texture resources without drawing: creation from resource elements, hit
// masks from the alpha channel and from ".alphamap" files, size adjustment.
#include "ImageTestUtil.h"

#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <memory>

using namespace imgtest;
using Render::Texture;

namespace {

std::unique_ptr<Texture> FromXml(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    return std::unique_ptr<Texture>(Texture::CreateFromXml(doc.RootElement()));
}

// A 9 x 2 RGBA PNG whose pixel (x, y from the bottom) has alpha a(x, y).
template <class F>
void WriteAlphaPng(const std::string& path, F a)
{
    PngSpec png;
    png.width = 9;
    png.height = 2;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 9; ++x)
            png.rows.insert(png.rows.end(), {10, 20, 30, uint8_t(a(x, 1 - row))});
    WriteBytes(path, MakePng(png));
}

} // namespace

TEST(ImgTexture, CreateFromXmlAttributes)
{
    ScratchDir dir;
    GetImageInfoCache().clear();
    PngSpec png;
    png.width = 300;
    png.height = 200;
    png.rows = Bytes(300 * 200 * 4, 1);
    WriteBytes(dir / "big.png", MakePng(png));

    EXPECT_EQ(FromXml("<Texture id='a'/>"), nullptr);

    auto t = FromXml("<Texture path='" + (dir / "big.png") + "' filter='NEAREST' mipmaps='3' compress='true'/>");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->filter, 0);
    EXPECT_EQ(t->mipLevels, 3);
    EXPECT_TRUE(t->compress);
    EXPECT_FALSE(t->hitMaskEnabled);
    EXPECT_EQ(t->imageWidth, 300); // facts without decoding
    EXPECT_EQ(t->textureHeight, 200);
    EXPECT_FALSE(t->HasImage());

    struct Case {
        const char* attributes;
        int filter;
        bool mask;
        int alphaLimit;
        int mipLevels;
    } cases[] = {
        {"filter='nearest'", 1, false, 1, 1},
        {"biteMask='true' alphaLimit='128'", 1, true, 128, 1},
        {"biteMask='false' alphaLimit='128'", 1, false, 128, 1},
        {"alphaLimit='128'", 1, false, 1, 1}, // ignored without biteMask
        {"biteMask='True'", 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto u = FromXml("<Texture path='" + (dir / "big.png") + "' " + c.attributes + "/>");
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->filter, c.filter);
        EXPECT_EQ(bool(u->hitMaskEnabled), c.mask);
        EXPECT_EQ(u->alphaLimit, c.alphaLimit);
        EXPECT_EQ(u->mipLevels, c.mipLevels);
    }

    // On a device needing powers of two: 512 x 256 texture for 300 x 200.
    Render::TextureUploader::ForcePow2Textures(true);
    auto p = FromXml("<Texture path='" + (dir / "big.png") + "'/>");
    Render::TextureUploader::ForcePow2Textures(false);
    EXPECT_EQ(p->textureWidth, 512);
    EXPECT_EQ(p->textureHeight, 256);
    EXPECT_TRUE(p->IsSizeAdjusted());
    float u = 1, v = 1;
    p->AdjustUV(u, v);
    EXPECT_FLOAT_EQ(u, 0.5859375f);
    EXPECT_FLOAT_EQ(v, 0.78125f);
    FRect rect(0, 512, 0, 256), uv(0, 1, 0, 1);
    p->AdjustRect(rect, uv);
    EXPECT_FLOAT_EQ(rect.xEnd, 300);
    EXPECT_FLOAT_EQ(rect.yEnd, 200);
    EXPECT_FLOAT_EQ(uv.yEnd, 0.78125f);
}

TEST(ImgTexture, HitMaskFromAlpha)
{
    ScratchDir dir;
    // Alpha 127 at even x, 128 at odd x in the bottom row; 255 on top.
    WriteAlphaPng(dir / "mask.png", [](int x, int y) { return y == 1 ? 255 : (x % 2 ? 128 : 127); });
    Texture t(dir / "mask.png", true, 128);
    ASSERT_TRUE(t.HasImage());
    ASSERT_EQ(t.hitMask.size(), 4u); // 2 bytes a row for 9 pixels
    EXPECT_FALSE(t.HitTest(IPoint(0, 0)));
    EXPECT_TRUE(t.HitTest(IPoint(1, 0)));
    EXPECT_TRUE(t.HitTest(IPoint(8, 1)));
    EXPECT_EQ(t.hitMask[3], 0x01); // x = 8 of row 1: bit 0 of the second byte
    EXPECT_FALSE(t.HitTest(IPoint(9, 1)));
    EXPECT_FALSE(t.HitTest(IPoint(-1, 0)));
    EXPECT_FALSE(t.HitTest(IPoint(0, 2)));

    // Without a mask the whole image rectangle hits.
    Texture plain(dir / "mask.png", false, 128);
    EXPECT_TRUE(plain.HitTest(IPoint(0, 0)));
    EXPECT_FALSE(plain.HitTest(IPoint(9, 0)));
}

TEST(ImgTexture, HitMaskFromAlphamapFile)
{
    ScratchDir dir;
    WriteAlphaPng(dir / "m.png", [](int, int) { return 255; });
    // One row only (2 bytes): the second row stays transparent.
    WriteBytes(dir / "m.alphamap", Bytes{0x05, 0x01});
    Texture t(dir / "m.png", true, 1);
    ASSERT_EQ(t.hitMask.size(), 4u);
    EXPECT_TRUE(t.HitTest(IPoint(0, 0)));
    EXPECT_FALSE(t.HitTest(IPoint(1, 0)));
    EXPECT_TRUE(t.HitTest(IPoint(2, 0)));
    EXPECT_TRUE(t.HitTest(IPoint(8, 0)));
    for (int x = 0; x < 9; ++x)
        EXPECT_FALSE(t.HitTest(IPoint(x, 1))) << x;
}
