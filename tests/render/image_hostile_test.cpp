// TGA and DDS readers, the information cache file, and a table of hostile
// files: each is refused with a log line, never crashes or hangs, and leaves
// no made-up image behind.
#include "ImageTestUtil.h"

#include "core/Log.h"
#include "render/Image.h"

#include <zlib.h>

using namespace imgtest;

namespace {

// Builds the fixed 18-byte TGA header; a palette or pixel data is added with Cat. Two-byte fields
// are stored low byte first, so width 4000 (0x0FA0) becomes A0 0F. Bytes that are not set stay
// zero, which also means no ID text stands between header and data.
Bytes TgaHeader(int type, int width, int height, int depth, int mapType = 0, int mapLength = 0, int mapEntry = 0)
{
    Bytes h(18, 0);
    h[1] = uint8_t(mapType);
    h[2] = uint8_t(type);
    h[5] = uint8_t(mapLength & 0xFF);
    h[6] = uint8_t(mapLength >> 8);
    h[7] = uint8_t(mapEntry);
    h[12] = uint8_t(width & 0xFF);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height & 0xFF);
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(depth);
    return h;
}

// Takes the first array by value, so a named header stays unchanged and a temporary can be
// extended in place.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the low byte first and does no bounds check: the array must already reach at + 4.
void Put32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = uint8_t(v >> (8 * i));
}

// The 128 bytes are the 4-byte magic and the 124-byte header, and the offsets count from the start
// of the file, magic included. The remaining fields stay zero, even the header's own size at
// offset 4.
Bytes DdsHeader(int width, int height, uint32_t linearSize, uint32_t mips, uint32_t fourCC, uint32_t alphaMask = 0)
{
    Bytes h(128, 0);
    std::memcpy(h.data(), "DDS ", 4);
    Put32(h, 12, uint32_t(height));
    Put32(h, 16, uint32_t(width));
    Put32(h, 20, linearSize);
    Put32(h, 28, mips);
    Put32(h, 84, fourCC);
    Put32(h, 104, alphaMask);
    return h;
}

// Decoded pixels land in one shared buffer and not in ImageBuffer, so this copy has to be taken
// before the next decode overwrites them.
Bytes ImageBytes(std::size_t n) { return Bytes(SharedImageBuffer(), SharedImageBuffer() + n); }

} // namespace

TEST(ImgTga, TrueColourAndRunLength)
{
    // 2 x 2, 24 bit, stored bottom row first: rows stay in file order.
    const Bytes raw24 = Cat(TgaHeader(2, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // 3 x 1, 32 bit RLE: a run of two, then one literal.
    const Bytes rle32 = Cat(TgaHeader(10, 3, 1, 32), {0x81, 9, 8, 7, 6, 0x00, 1, 2, 3, 4});
    // In the RLE file 0x81 has its top bit set, so its low seven bits plus one give a run of 2 for
    // the pixel 9 8 7 6; 0x00 announces one literal pixel. The 24-bit pixels gain an alpha of 255,
    // the 32-bit ones keep their own.
    struct Case {
        const char* what;
        Bytes file;
        Bytes expected;
    } cases[] = {
        {"raw 24", raw24, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}},
        {"rle 32", rle32, {9, 8, 7, 6, 9, 8, 7, 6, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuffer buffer;
        ASSERT_TRUE(DecodeTgaMemory("t.tga", c.file.data(), c.file.size(), nullptr, &buffer));
        EXPECT_EQ(buffer.bytesPerPixel, 4);
        EXPECT_EQ(ImageBytes(c.expected.size()), c.expected);
    }
}

TEST(ImgDds, DataSizeFollowsMipCountAndHeaderFacts)
{
    // 256 x 256 DXT5, linear size 65536, 9 levels: 65536 * 4 bytes are read.
    Bytes file = DdsHeader(256, 256, 65536, 9, kFourCC_DXT5, 0xFF000000u);
    // 300000 bytes of data are more than the 262144 expected below, so the size must come from the
    // header facts and not from the file's length.
    file.resize(128 + 300000, 0x5A);
    ImageBuffer buffer;
    ASSERT_TRUE(DecodeDdsMemory("t.dds", file.data(), file.size(), nullptr, &buffer));
    EXPECT_EQ(buffer.ddsDataSize, 262144);
    EXPECT_EQ(buffer.ddsFourCC, kFourCC_DXT5);
    EXPECT_EQ(buffer.ddsMipCount, 9);
    EXPECT_EQ(buffer.width, 256);

    ImageInfo info;
    // Either output may be null: this call asks only for the facts, the one before only for the
    // data.
    ASSERT_TRUE(DecodeDdsMemory("t.dds", file.data(), file.size(), &info, nullptr));
    EXPECT_TRUE(info.alphaChannel);
    EXPECT_EQ(info.components, 4);

    // A short file copies what it has, as long as the levels are there.
    file.resize(128 + 100000);
    // The nine DXT5 levels need 65536 + 16384 + 4096 + 1024 + 256 + 64 + 3 * 16 = 87408 bytes.
    // 100000 covers them yet falls short of 262144, so the copy is cut to what is there.
    ASSERT_TRUE(DecodeDdsMemory("t.dds", file.data(), file.size(), nullptr, &buffer));
    EXPECT_EQ(buffer.ddsDataSize, 100000);
}

TEST(ImgCache, GfxFileInfoRoundTripAndFirstEntryWins)
{
    ScratchDir dir;
    // The cache is global to the program, so entries from earlier tests would upset the size
    // checks below.
    GetImageInfoCache().clear();
    ImageInfo a;
    a.fileName = "b/second.png";
    a.width = a.origWidth = 300;
    a.height = a.origHeight = 200;
    a.components = 4;
    a.alphaChannel = true;
    ImageInfo b;
    b.fileName = "a/first.jpg";
    b.width = b.origWidth = 64;
    b.height = b.origHeight = 32;
    b.components = 3;
    // The later key goes in first, so the order check on the saved text cannot pass through
    // insertion order.
    GetImageInfoCache()[a.fileName] = a;
    GetImageInfoCache()[b.fileName] = b;
    SaveGfxFileInfo(dir / "GfxFileInfo.xml");
    const std::string text = ReadText(dir / "GfxFileInfo.xml");
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(text.rfind("<root>", 0), 0u) << text; // no declaration
    EXPECT_NE(text.find("<File fileName=\"a/first.jpg\" width=\"64\" height=\"32\" origWidth=\"64\" "
                        "origHeight=\"32\" alphaChannel=\"false\" components=\"3\" />"),
              std::string::npos)
        << text;
    EXPECT_LT(text.find("a/first.jpg"), text.find("b/second.png")); // key order

    GetImageInfoCache().clear();
    LoadGfxFileInfo(dir / "GfxFileInfo.xml");
    // The size is checked before any lookup, because indexing with an absent key adds an entry.
    ASSERT_EQ(GetImageInfoCache().size(), 2u);
    const ImageInfo& back = GetImageInfoCache()["b/second.png"];
    EXPECT_EQ(back.width, 300);
    EXPECT_EQ(back.origHeight, 200);
    EXPECT_EQ(back.components, 4);
    EXPECT_TRUE(back.alphaChannel);

    // Duplicates: the first wins; another element name reads like "File";
    // missing or bad numbers read as 0.
    WriteBytes(dir / "dup.xml", [] {
        const std::string xml = "<root><File fileName=\"x\" width=\"1\" height=\"2\"/>"
                                "<File fileName=\"x\" width=\"9\"/>"
                                "<Other fileName=\"y\" width=\"abc\" alphaChannel=\"true\"/></root>";
        return Bytes(xml.begin(), xml.end());
    }());
    LoadGfxFileInfo(dir / "dup.xml");
    // The cache still held two entries before this load. Two and not four now show that loading
    // replaces the contents instead of merging.
    ASSERT_EQ(GetImageInfoCache().size(), 2u);
    EXPECT_EQ(GetImageInfoCache()["x"].width, 1);
    EXPECT_EQ(GetImageInfoCache()["x"].height, 2);
    EXPECT_EQ(GetImageInfoCache()["y"].width, 0);
    EXPECT_TRUE(GetImageInfoCache()["y"].alphaChannel);

    // A missing file leaves the cache empty; so does a damaged one (a cache
    // cut short by a crash), which is logged, never shown in a box.
    LoadGfxFileInfo(dir / "none.xml");
    EXPECT_TRUE(GetImageInfoCache().empty());
    const std::string whole = ReadText(dir / "GfxFileInfo.xml");
    // Half of the text lacks the closing root tag. The cache is already empty here, so the check
    // below shows that no entry read before the damage is kept.
    WriteBytes(dir / "cut.xml", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    const ErrorBoxHook previous = GetErrorBoxHook();
    // Static, so that the lambda can count without a capture; the reset matters when the test is
    // repeated in one process.
    static int boxes = 0;
    boxes = 0;
    SetErrorBoxHook([](const std::string&, const std::string&) { ++boxes; });
    LoadGfxFileInfo(dir / "cut.xml");
    // The hook is global, so it is put back before the checks.
    SetErrorBoxHook(previous);
    EXPECT_TRUE(GetImageInfoCache().empty());
    EXPECT_EQ(boxes, 0);
}

// Hostile files: refused with a log line; the decode reports failure.
TEST(ImgHostile, RefusedWithALogLine)
{
    ScratchDir dir;
    PngSpec png;
    png.width = 4;
    png.height = 4;
    png.rows = Bytes(4 * 4 * 4, 200);
    const Bytes goodPng = MakePng(png);
    Bytes truncatedPng(goodPng.begin(), goodPng.begin() + long(goodPng.size() / 2));
    Bytes hugePng = goodPng; // IHDR claims 5000 x 5000 (CRC fixed below)
    // PNG numbers are big-endian while Put32 writes little-endian, hence the swapped constant: it
    // lands as 00 00 13 88, which is 5000.
    Put32(hugePng, 16, 0x88130000u);
    Put32(hugePng, 20, 0x88130000u);
    {
        // The CRC covers the 4-byte chunk type and 13 data bytes, from offset 12 to 28, and is
        // stored high byte first at 29. With a matching CRC the refusal concerns the size, not a
        // bad checksum.
        const uLong crc = crc32(crc32(0L, nullptr, 0), hugePng.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            hugePng[29 + std::size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    Bytes corruptPng = goodPng;
    corruptPng[40] ^= 0xFF; // damages the compressed data (CRC mismatch)

    Bytes jpgPixels;
    // The casts wrap at 256: i = 40 gives 40, 24 (280 - 256) and 8 (520 - 512).
    for (int i = 0; i < 64 * 64; ++i)
        jpgPixels.insert(jpgPixels.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13)});
    const Bytes goodJpg = MakeJpeg(64, 64, 3, jpgPixels);
    const Bytes truncatedJpg(goodJpg.begin(), goodJpg.begin() + long(goodJpg.size() * 2 / 3));
    Bytes bigJpg = goodJpg; // SOF claims 4096 x 4096 (needs 64 MiB)
    // After the FF C0 marker come two length bytes and one precision byte, then height and width,
    // high byte first; 10 00 is 4096. The loop bound keeps the write at i + 8 inside the file.
    for (std::size_t i = 0; i + 9 < bigJpg.size(); ++i)
        if (bigJpg[i] == 0xFF && bigJpg[i + 1] == 0xC0) {
            bigJpg[i + 5] = 0x10;
            bigJpg[i + 6] = 0x00;
            bigJpg[i + 7] = 0x10;
            bigJpg[i + 8] = 0x00;
            break;
        }
    const Bytes headerOnlyJpg(goodJpg.begin(), goodJpg.begin() + 2);

    struct Case {
        const char* what;
        int kind; // 1 png, 2 jpeg, 3 tga, 5 dds
        // TGA examples: 0x85 is a run of 6 for an image of 2 pixels, 0x81 supplies 2 of 16 pixels,
        // and a raw 4 x 4 image at 32 bits needs 64 bytes but gets 10.
        Bytes file;
        // A part of the expected log line, so a file refused for another reason fails its case.
        // For DDS, 64 x 64 is 256 blocks: DXT1 needs 2048 bytes and gets 100, DXT5 needs 4096 but
        // its header says 16.
        const char* logged;
    } cases[] = {
        {"png: not a png", 1, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}, "Error while checking signature."},
        {"png: empty", 1, Bytes{}, "Error while checking signature."},
        {"png: truncated", 1, truncatedPng, "Error while reading or decoding file."},
        {"png: corrupt data", 1, corruptPng, "Error while reading or decoding file."},
        {"png: larger than the work buffer", 1, hugePng, "too large"},
        {"jpeg: truncated", 2, truncatedJpg, "is truncated"},
        {"jpeg: only a start marker", 2, headerOnlyJpg, "File loading error"},
        {"jpeg: random bytes", 2, Bytes(300, 0x42), "File loading error"},
        {"jpeg: larger than the work buffer", 2, bigJpg, "too large"},
        {"tga: short header", 3, Bytes(10, 0), "too short"},
        {"tga: rle overruns the image", 3, Cat(TgaHeader(10, 2, 1, 24), {0x85, 1, 2, 3}), "overruns"},
        {"tga: rle data ends early", 3, Cat(TgaHeader(10, 4, 4, 24), {0x81, 1, 2, 3}), "overruns"},
        {"tga: raw data short", 3, Cat(TgaHeader(2, 4, 4, 32), Bytes(10, 1)), "truncated"},
        {"tga: unknown type", 3, Cat(TgaHeader(7, 2, 2, 24), Bytes(12, 1)), "Unsupported image type."},
        {"tga: 16-bit depth", 3, Cat(TgaHeader(2, 2, 2, 16), Bytes(8, 1)), "Unsupported image depth."},
        {"tga: grey (no pixels read)", 3, Cat(TgaHeader(3, 2, 2, 24), Bytes(12, 1)), "Unsupported image type."},
        {"tga: 16-bit palette", 3, Cat(TgaHeader(1, 2, 2, 8, 1, 2, 16), Bytes(8, 1)),
         "Only 24bit paletted images are supported."},
        {"tga: larger than the work buffer", 3, Cat(TgaHeader(2, 4000, 4000, 32), Bytes(64, 1)), "too large"},
        {"dds: short header", 5, Bytes(60, 0), "too short"},
        {"dds: levels missing", 5, Cat(DdsHeader(64, 64, 2048, 1, kFourCC_DXT1), Bytes(100, 0)), "disagree"},
        {"dds: linear size too small", 5, Cat(DdsHeader(64, 64, 16, 1, kFourCC_DXT5), Bytes(5000, 0)), "disagree"},
        {"dds: zero size", 5, Cat(DdsHeader(0, 64, 16, 1, kFourCC_DXT5), Bytes(16, 0)), "invalid size"},
        {"dds: unknown format", 5, Cat(DdsHeader(4, 4, 16, 1, MakeFourCC('A', 'T', 'I', '2')), Bytes(16, 0)),
         "unsupported pixel format"},
        {"dds: larger than the work buffer", 5,
         Cat(DdsHeader(8192, 8192, 1u << 25, 1, kFourCC_DXT5), Bytes(64, 0)), "larger than the 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        appLog.Open(dir.logPath, true);
        ImageBuffer buffer;
        // An empty vector may return any pointer from data(), so null is passed explicitly to fix
        // what the empty case tests.
        const uint8_t* data = c.file.empty() ? nullptr : c.file.data();
        // Starts as true so that a row whose kind matches no case fails instead of passing
        // undecoded.
        bool ok = true;
        switch (c.kind) {
        case 1: ok = DecodePngMemory("bad.png", data, c.file.size(), nullptr, &buffer); break;
        case 2: ok = DecodeJpegMemory("bad.jpg", data, c.file.size(), nullptr, &buffer); break;
        case 3: ok = DecodeTgaMemory("bad.tga", data, c.file.size(), nullptr, &buffer); break;
        case 5: ok = DecodeDdsMemory("bad.dds", data, c.file.size(), nullptr, &buffer); break;
        }
        EXPECT_FALSE(ok);
        // A size claimed by the header, such as 5000 in hugePng, must not reach the caller.
        EXPECT_EQ(buffer.width, 0);
        EXPECT_NE(dir.Log().find(c.logged), std::string::npos) << dir.Log();
    }
}

// Through the loaders by name: a failed decode leaves zero sizes, even
// after a good image filled the buffer's facts.
TEST(ImgHostile, FailedDecodeByNameLeavesNoSizes)
{
    ScratchDir dir;
    PngSpec png;
    png.width = 4;
    png.height = 2;
    png.rows = Bytes(4 * 2 * 4, 9);
    WriteBytes(dir / "good.png", MakePng(png));
    WriteBytes(dir / "bad.tga", Cat(TgaHeader(3, 2, 2, 24), Bytes(12, 1)));
    ImageBuffer buffer;
    // The names carry no extension; the loader finds the file type itself.
    ASSERT_TRUE(LoadImageFile(dir / "good", buffer));
    EXPECT_EQ(buffer.width, 4);
    EXPECT_FALSE(LoadImageFile(dir / "bad", buffer));
    // The type still tells which reader was tried, while the 4 x 2 left by the good image must be
    // gone.
    EXPECT_EQ(buffer.fileType, IMAGE_TGA);
    EXPECT_EQ(buffer.width, 0);
    EXPECT_EQ(buffer.height, 0);
}
