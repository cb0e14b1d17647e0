// Image readers: exact pixel bytes in the engine layout (B, G, R, A, bottom
// row first), the variant lookup, padding and the JPEG writer.
#include "ImageTestUtil.h"

#include "core/PackedFiles.h"
#include "render/Image.h"

#include <algorithm>
#include <memory>

using namespace imgtest;

namespace {

// Pixel i of the shared image buffer.
Bytes Pixel(int i)
{
    const uint8_t* p = SharedImageBuffer() + 4 * i;
    return Bytes(p, p + 4);
}

Bytes ImageBytes(std::size_t n) { return Bytes(SharedImageBuffer(), SharedImageBuffer() + n); }

// The engine layout expected from a reference decode (top row first, raw
// components): rows turned, pixels B, G, R, `alpha`.
Bytes EngineLayout(const Bytes& raw, int w, int h, int comps, uint8_t alpha)
{
    Bytes out;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = raw.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(comps);
            if (comps == 3)
                out.insert(out.end(), {p[2], p[1], p[0], alpha});
            else
                out.insert(out.end(), {p[0], p[0], p[0], alpha});
        }
    return out;
}

} // namespace

// Each PNG colour type ends as B, G, R, A with the bottom row first.
TEST(ImgPng, ColourTypesDecodeToEngineLayout)
{
    struct Case {
        const char* what;
        PngSpec spec;
        Bytes expected; // bottom row first
    };
    PngSpec rgba;
    rgba.width = 2;
    rgba.height = 2;
    rgba.rows = {255, 0, 0, 255, 0, 255, 0, 128,   // top row: red, half-transparent green
                 0, 0, 255, 0, 10, 20, 30, 40};    // bottom row: transparent blue, (10,20,30,40)
    PngSpec rgb;
    rgb.width = 2;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.rows = {10, 20, 30, 40, 50, 60};
    PngSpec grey;
    grey.width = 3;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.rows = {0, 128, 255};
    PngSpec grey2; // 2-bit grey: 0, 1, 2, 3 -> 0, 85, 170, 255
    grey2.width = 4;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    grey2.rows = {0x1B};
    PngSpec palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{1, 2, 3}, {200, 100, 50}};
    palette.trnsAlpha = {0};
    palette.rows = {1, 0};
    PngSpec rgb16;
    rgb16.colorType = PNG_COLOR_TYPE_RGB;
    rgb16.bitDepth = 16;
    rgb16.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    PngSpec interlaced = rgba;
    interlaced.interlaced = true;

    const Case cases[] = {
        {"rgba", rgba, {255, 0, 0, 0, 30, 20, 10, 40, 0, 0, 255, 255, 0, 255, 0, 128}},
        {"rgb gets opaque alpha", rgb, {30, 20, 10, 255, 60, 50, 40, 255}},
        {"grey", grey, {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"2-bit grey", grey2, {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"palette with transparency", palette, {50, 100, 200, 255, 3, 2, 1, 0}},
        {"16-bit cut to 8", rgb16, {0x9A, 0x56, 0x12, 255}},
        {"interlaced", interlaced, {255, 0, 0, 0, 30, 20, 10, 40, 0, 0, 255, 255, 0, 255, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = MakePng(c.spec);
        ImageBuffer buffer;
        ASSERT_TRUE(DecodePngMemory("t.png", file.data(), file.size(), nullptr, &buffer));
        EXPECT_EQ(buffer.width, c.spec.width);
        EXPECT_EQ(buffer.height, c.spec.height);
        EXPECT_EQ(buffer.bytesPerPixel, 4);
        EXPECT_TRUE(buffer.hasAlpha);
        EXPECT_EQ(ImageBytes(c.expected.size()), c.expected);

        // Decoded into a block of its own, the same bytes, and the shared
        // buffer keeps what it held.
        std::fill(SharedImageBuffer(), SharedImageBuffer() + c.expected.size(), uint8_t(0x5A));
        PixelStore store;
        ImageBuffer own;
        own.decodeInto = &store;
        ASSERT_TRUE(DecodePngMemory("t.png", file.data(), file.size(), nullptr, &own));
        EXPECT_EQ(Bytes(store.data(), store.data() + store.size()), c.expected);
        EXPECT_EQ(ImageBytes(c.expected.size()), Bytes(c.expected.size(), 0x5A));
    }
}

// A sheet-sized image decodes into a mapped block; a file cut short leaves
// the block empty.
TEST(ImgPng, LargeImageIntoItsOwnBlockAndACutFileLeavesItEmpty)
{
    PngSpec big;
    big.width = 320;
    big.height = 300;
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.rows.insert(big.rows.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + y)});
    const Bytes file = MakePng(big);
    PixelStore store;
    ImageBuffer buffer;
    buffer.decodeInto = &store;
    ASSERT_TRUE(DecodePngMemory("big.png", file.data(), file.size(), nullptr, &buffer));
    ASSERT_EQ(store.size(), std::size_t(320) * 300 * 4);
    // B, G, R, A with the bottom row first: the first pixel is (0, 299),
    // the last (319, 0).
    auto pixel = [](int x, int y) { return Bytes{uint8_t(x ^ y), uint8_t(y), uint8_t(x), uint8_t(x + y)}; };
    EXPECT_EQ(Bytes(store.data(), store.data() + 4), pixel(0, 299));
    const uint8_t* last = store.data() + store.size() - 4;
    EXPECT_EQ(Bytes(last, last + 4), pixel(319, 0));

    const Bytes cut(file.begin(), file.begin() + long(file.size() / 2));
    EXPECT_FALSE(DecodePngMemory("cut.png", cut.data(), cut.size(), nullptr, &buffer));
    EXPECT_TRUE(store.empty());
}

TEST(ImgJpeg, SingleJpegDecodesToEngineLayout)
{
    // Distinct 8x8 blocks, so a row or channel mix-up shows.
    const int w = 16, h = 16;
    Bytes pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.insert(pixels.end(), {uint8_t(x < 8 ? 10 : 200), uint8_t(y < 8 ? 20 : 150), uint8_t(60)});
    const Bytes file = MakeJpeg(w, h, 3, pixels);
    int rw = 0, rh = 0, rc = 0;
    const Bytes ref = RefDecodeJpeg(file, &rw, &rh, &rc);

    ImageBuffer buffer;
    ASSERT_TRUE(DecodeJpegMemory("t.jpg", file.data(), file.size(), nullptr, &buffer));
    EXPECT_EQ(buffer.width, w);
    EXPECT_EQ(buffer.height, h);
    EXPECT_EQ(buffer.bytesPerPixel, 4);
    EXPECT_EQ(ImageBytes(std::size_t(w * h * 4)), EngineLayout(ref, w, h, 3, 255));
    // The top-left block of the picture (red 10, green 20) is in the last rows.
    const Bytes topLeft = Pixel((h - 1) * w);
    EXPECT_NEAR(topLeft[2], 10, 3);
    EXPECT_NEAR(topLeft[1], 20, 3);
}

TEST(ImgJpeg, GreyJpegIsExpandedToFourBytes)
{
    const int w = 8, h = 16;
    Bytes grey;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey.push_back(y < 8 ? 40 : 220);
    const Bytes file = MakeJpeg(w, h, 1, grey);
    const Bytes ref = RefDecodeJpeg(file);
    ImageBuffer buffer;
    ASSERT_TRUE(DecodeJpegMemory("g.jpg", file.data(), file.size(), nullptr, &buffer));
    EXPECT_EQ(buffer.bytesPerPixel, 4);
    EXPECT_EQ(ImageBytes(std::size_t(w * h * 4)), EngineLayout(ref, w, h, 1, 255));
}

TEST(ImgJpeg, PairTakesAlphaRowForRowFromTheGreyImage)
{
    const int w = 8, h = 16;
    Bytes color, alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            color.insert(color.end(), {100, 150, 200});
            alpha.push_back(y < 8 ? 0 : 255); // top half clear, bottom half opaque
        }
    const Bytes colorFile = MakeJpeg(w, h, 3, color);
    const Bytes alphaFile = MakeJpeg(w, h, 1, alpha);
    const Bytes refColor = RefDecodeJpeg(colorFile);
    const Bytes refAlpha = RefDecodeJpeg(alphaFile);

    ImageBuffer buffer;
    ASSERT_TRUE(DecodeJpegPairMemory("c_pb.jpg", colorFile.data(), colorFile.size(), "c_pa.jpg", alphaFile.data(),
                                     alphaFile.size(), buffer));
    EXPECT_TRUE(buffer.hasAlpha);
    EXPECT_EQ(buffer.bytesPerPixel, 4);
    Bytes expected = EngineLayout(refColor, w, h, 3, 0);
    for (int y = 0; y < h; ++y) // first stored row = bottom row of the picture
        for (int x = 0; x < w; ++x)
            expected[(std::size_t(y) * w + std::size_t(x)) * 4 + 3] = refAlpha[std::size_t(h - 1 - y) * w + std::size_t(x)];
    EXPECT_EQ(ImageBytes(expected.size()), expected);
    EXPECT_GT(Pixel(0)[3], 200);           // bottom row: opaque
    EXPECT_LT(Pixel((h - 1) * w)[3], 50);  // top row: clear
}

TEST(ImgJpeg, PairWithAlphaOfAnotherSizeIsRefused)
{
    ScratchDir dir;
    const Bytes colorFile = MakeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 90));
    const Bytes alphaFile = MakeJpeg(8, 16, 1, Bytes(8 * 16, 255));
    ImageBuffer buffer;
    EXPECT_FALSE(DecodeJpegPairMemory("c_pb.jpg", colorFile.data(), colorFile.size(), "c_pa.jpg", alphaFile.data(),
                                      alphaFile.size(), buffer));
    EXPECT_NE(dir.Log().find("c_pa.jpg: alpha image is 8x16, its colour image 8x8"), std::string::npos);
}

// Variant order, the JPEG pair winning over a PNG of the same name, and the
// information cache keyed by the name as asked.
TEST(ImgLookup, VariantsAndCacheEntries)
{
    ScratchDir dir;
    const Bytes jpg = MakeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 77));
    const Bytes grey = MakeJpeg(8, 8, 1, Bytes(8 * 8, 255));
    PngSpec spec;
    spec.rows = {1, 2, 3, 4};
    WriteBytes(dir / "ui/button_pb.jpg", jpg);
    WriteBytes(dir / "ui/button_pa.jpg", grey);
    WriteBytes(dir / "ui/button.png", MakePng(spec));
    WriteBytes(dir / "x.tga", Bytes(18 + 4, 0));
    WriteBytes(dir / "x.dds", Bytes(128, 0));
    WriteBytes(dir / "only_b.jpg", jpg);
    WriteBytes(dir / "tb_tb.jpg", jpg);

    struct Case {
        std::string asked, found, alpha;
        int type;
    } cases[] = {
        {dir / "ui/button.png", dir / "ui/button_pb.jpg", dir / "ui/button_pa.jpg", IMAGE_JPEG},
        {dir / "x", dir / "x.dds", "", IMAGE_DDS},
        {dir / "only.png", dir / "only_b.jpg", "", IMAGE_JPEG},
        {dir / "tb.anything", dir / "tb_tb.jpg", "", IMAGE_JPEG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        std::string name = c.asked, alpha = "x";
        EXPECT_EQ(FindImageFile(name, alpha), c.type);
        EXPECT_EQ(name, c.found);
        EXPECT_EQ(alpha, c.alpha);
    }

    GetImageInfoCache().clear();
    ImageBuffer facts;
    GetImageInfo(dir / "ui/button.png", facts);
    EXPECT_EQ(facts.width, 8);
    EXPECT_TRUE(facts.hasAlpha);
    EXPECT_EQ(facts.bytesPerPixel, 3);
    const auto it = GetImageInfoCache().find(dir / "ui/button.png");
    ASSERT_NE(it, GetImageInfoCache().end());
    EXPECT_TRUE(it->second.alphaChannel);
    EXPECT_EQ(it->second.components, 3);

    ImageBuffer decoded;
    ASSERT_TRUE(LoadImageFile(dir / "ui/button.png", decoded));
    EXPECT_EQ(decoded.fileType, IMAGE_JPEG);
    EXPECT_TRUE(decoded.hasAlpha);
    EXPECT_EQ(Pixel(0)[3], 255);
}

TEST(ImgLookup, MissingImageIsLoggedAndNotCached)
{
    ScratchDir dir;
    GetImageInfoCache().clear();
    ImageBuffer facts;
    facts.width = 99;
    GetImageInfo(dir / "gone/thing.png", facts);
    EXPECT_EQ(facts.width, 0);
    EXPECT_EQ(facts.height, 0);
    EXPECT_TRUE(GetImageInfoCache().empty());
    EXPECT_NE(dir.Log().find("File not found " + (dir / "gone/thing")), std::string::npos);

    ImageBuffer decoded;
    EXPECT_FALSE(LoadImageFile(dir / "gone/thing.png", decoded));
    EXPECT_EQ(decoded.fileType, IMAGE_NONE);
    EXPECT_EQ(decoded.width, 0);
}

TEST(ImgPad, PaddedImageSitsLowerLeftWithTransparentRest)
{
    const int w = 100, h = 60;
    uint8_t* img = SharedImageBuffer();
    for (int i = 0; i < w * h * 4; ++i)
        img[i] = uint8_t(1 + i % 251);
    // Stale bytes where the padding goes must not survive.
    std::memset(img + w * h * 4, 0xEE, 128 * 64 * 4 - w * h * 4);
    ImageBuffer buffer;
    buffer.width = w;
    buffer.height = h;
    buffer.bytesPerPixel = 4;
    PadImageToPow2(buffer);
    EXPECT_EQ(buffer.width, 128);
    EXPECT_EQ(buffer.height, 64);
    for (int row = 0; row < 64; ++row)
        for (int b = 0; b < 512; ++b) {
            const uint8_t expected = row < h && b < 400 ? uint8_t(1 + (row * 400 + b) % 251) : 0;
            ASSERT_EQ(img[row * 512 + b], expected) << "row " << row << " byte " << b;
        }
    // Powers of two already: unchanged.
    ImageBuffer square;
    square.width = 64;
    square.height = 32;
    square.bytesPerPixel = 4;
    img[0] = 42;
    PadImageToPow2(square);
    EXPECT_EQ(square.width, 64);
    EXPECT_EQ(img[0], 42);
}

TEST(ImgWrite, SaveJpegWritesTheUpperRowFirst)
{
    ScratchDir dir;
    // 2 x 2 in memory: row 0 (bottom) black, row 1 (top) white.
    uint8_t* img = SharedImageBuffer();
    const uint8_t pixels[16] = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::memcpy(img, pixels, sizeof pixels);
    ASSERT_TRUE(SaveJpeg(2, dir / "shot.jpg", 2, 90));
    int w = 0, h = 0, c = 0;
    const Bytes ref = RefDecodeJpeg(ReadBytes(dir / "shot.jpg"), &w, &h, &c);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    ASSERT_EQ(c, 3);
    EXPECT_GT(ref[0], 200); // first scan line: the upper (white) row
    EXPECT_LT(ref[6], 60);  // second scan line: black

    EXPECT_FALSE(SaveJpeg(2, dir / "no/such/folder/x.jpg", 2, 90));

    // A picture that cannot be written (here its new file has no room: a
    // folder stands in its place) leaves the old one whole, and nothing
    // beside it.
    const Bytes before = ReadBytes(dir / "shot.jpg");
    std::filesystem::create_directories(dir / "shot.jpg.tmp/x");
    EXPECT_FALSE(SaveJpeg(2, dir / "shot.jpg", 2, 50));
    EXPECT_EQ(ReadBytes(dir / "shot.jpg"), before);
    std::filesystem::remove_all(dir / "shot.jpg.tmp");
    ASSERT_TRUE(SaveJpeg(2, dir / "shot.jpg", 2, 50));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.jpg.tmp"));
}

// Images read through a tar pack take the same path as disk files.
TEST(ImgLookup, JpegFromPackMember)
{
    ScratchDir dir;
    const Bytes jpg = MakeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 128));
    // A one-member tar: header, data padded to 512, two zero blocks.
    Bytes tar(512, 0);
    const char* member = "hmimgtest/packed.jpg";
    std::memcpy(tar.data(), member, std::strlen(member));
    std::snprintf(reinterpret_cast<char*>(tar.data()) + 124, 12, "%011o", unsigned(jpg.size()));
    tar.insert(tar.end(), jpg.begin(), jpg.end());
    tar.resize(512 + (jpg.size() + 511) / 512 * 512 + 1024, 0);
    std::unique_ptr<char[]> bytes(new char[tar.size()]);
    std::memcpy(bytes.get(), tar.data(), tar.size());
    ASSERT_TRUE(PackedFiles::Instance().AddTarBytes("hmimgtest.tar", std::move(bytes), tar.size()));
    ImageBuffer buffer;
    ASSERT_TRUE(LoadImageFile("HMImgTest\\Packed.png", buffer));
    EXPECT_EQ(buffer.fileType, IMAGE_JPEG);
    EXPECT_EQ(buffer.width, 8);
    EXPECT_NEAR(Pixel(0)[0], 128, 3);
}
