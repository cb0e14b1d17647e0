// Streaming animations: frame placement, frame times, frames from sheets and
// from ".anim" zip files read back from the screen, the shared frame texture,
// and bad frame files.
#include "test_anim_util.h"

#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <GL/gl.h>
#include <rapidxml.hpp>

#include <stdexcept>

using namespace animtest;
using Render::StreamingAnimation;

namespace {

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

std::unique_ptr<StreamingAnimation> Load(const std::string& base, const std::string& children = "")
{
    Element e("<animation path=\"" + base + "\">" + children + "</animation>");
    std::unique_ptr<StreamingAnimation> a(StreamingAnimation::Create(e.get()));
    a->Upload();
    return a;
}

} // namespace

TEST_F(AnimTest, AnimStreamFramePlacement)
{
    // One frame of 10 x 20 at innerX 3, innerY 5 in frames of 64 x 64: 39
    // from the bottom, which becomes the common offset.
    WriteText(Path("one.xml"), "<Frames count=\"1\" frameWidth=\"64\" frameHeight=\"64\">"
                               "<frame x=\"0\" y=\"0\" width=\"10\" height=\"20\" innerX=\"3\" innerY=\"5\"/></Frames>");
    Render::SheetDataProvider one(Path("one"));
    EXPECT_EQ(one.offsetX, 3);
    EXPECT_EQ(one.offsetY, 39);
    EXPECT_EQ(one.GetPlace(0).innerX, 0);
    EXPECT_EQ(one.GetPlace(0).innerY, 0);
    EXPECT_EQ(one.textureWidth, 16);
    EXPECT_EQ(one.textureHeight, 32);

    // Largest width 100 with innerX from 4 to 30: 128 wide. The frame size
    // may come from a frame when the root lacks it.
    WriteText(Path("two.xml"), "<Frames count=\"2\" fpsFactor=\"1.5\">"
                               "<frame x=\"0\" y=\"0\" width=\"100\" height=\"8\" innerX=\"4\" innerY=\"0\""
                               " frameWidth=\"140\" frameHeight=\"40\"/>"
                               "<frame x=\"0\" y=\"8\" width=\"50\" height=\"8\" innerX=\"30\" innerY=\"10\"/></Frames>");
    Render::SheetDataProvider two(Path("two"));
    EXPECT_EQ(two.frameWidth, 140);
    EXPECT_EQ(two.frameHeight, 40);
    EXPECT_FLOAT_EQ(two.speedFactor, 1.5f);
    EXPECT_EQ(two.textureWidth, 128);
    EXPECT_EQ(two.textureHeight, 32); // 8 + (32 - 22)
    EXPECT_EQ(two.offsetX, 4);
    EXPECT_EQ(two.offsetY, 22);
    EXPECT_EQ(two.GetPlace(1).innerX, 26);
    EXPECT_EQ(two.GetPlace(0).innerY, 10);
    EXPECT_EQ(two.GetPlace(1).innerY, 0);
}

TEST_F(AnimTest, AnimStreamFrameTimes)
{
    struct Case {
        const char* children;
        float factor;
        float frameTime;
    } cases[] = {
        {"<playback fps=\"12\"/>", 2.0f, 1.0f / 24.0f},
        {"<playback loop=\"true\"/>", 2.0f, 1.0f / 48.0f}, // no fps: 24 frames a second
        {"", 1.0f, 1.0f / 24.0f},                          // no playback element
        {"<other/><playback fps=\"5\"/>", 1.0f, 1.0f / 24.0f}, // only the first child counts
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string base = Path("times" + std::to_string(n++));
        WriteAnim(base, 4, 4, c.factor, {{4, 4, 0, 0, kRed}});
        auto a = Load(base, c.children);
        EXPECT_NEAR(a->GetFrameTime(), c.frameTime, 1e-7f) << c.children;
    }
}

TEST_F(AnimTest, AnimStreamBackwardsPlayStartsBeforeTheLast)
{
    std::vector<ZipFrameSpec> frames(10, ZipFrameSpec{2, 2, 0, 0, kRed});
    WriteAnim(Path("ten"), 2, 2, 1.0f, frames);
    auto a = Load(Path("ten"), "<playback forward=\"false\" fps=\"10\"/>");
    ASSERT_EQ(a->GetFrameCount(), 10);
    EXPECT_EQ(a->GetCurrentFrame(), 9);
    a->Play(true);
    EXPECT_EQ(a->GetCurrentFrame(), 8);
    a->SetFrame(-1);
    EXPECT_EQ(a->GetCurrentFrame(), 9);
    a->SetFrame(23);
    EXPECT_EQ(a->GetCurrentFrame(), 3);
}

TEST_F(AnimTest, AnimStreamSheetFramesOnScreen)
{
    // Frames of 8 x 8: a red 4 x 2 strip at the top left and a green 2 x 6
    // strip at the right, both trimmed in the sheet.
    imgtest::WriteBytes(Path("s.png"), PngOf(8, 6, [](int x, int y) {
                            if (y < 2 && x < 4)
                                return kRed;
                            if (x >= 6)
                                return kGreen;
                            return Rgba8{0, 0, 0, 0};
                        }));
    WriteText(Path("s.xml"), "<Frames count=\"2\" frameWidth=\"8\" frameHeight=\"8\">"
                             "<frame x=\"0\" y=\"0\" width=\"4\" height=\"2\" innerX=\"0\" innerY=\"0\"/>"
                             "<frame x=\"6\" y=\"0\" width=\"2\" height=\"6\" innerX=\"6\" innerY=\"2\"/></Frames>");
    auto a = Load(Path("s"));
    ASSERT_EQ(a->GetFrameCount(), 2);
    a->DrawAt(IPoint(300, 300));
    EXPECT_TRUE(Near(At(301, 307), 255, 0, 0)); // top left of the frame
    EXPECT_TRUE(Near(At(301, 301), 0, 0, 0));
    EXPECT_TRUE(Near(At(307, 303), 0, 0, 0));

    renderDevice.BeginScene();
    a->SetFrame(1);
    a->Draw();
    EXPECT_TRUE(Near(At(307, 303), 0, 255, 0));
    EXPECT_TRUE(Near(At(301, 307), 0, 0, 0));

    // Mirrored about the middle of the full frame.
    renderDevice.BeginScene();
    a->SetMirrored(true);
    a->Draw();
    EXPECT_TRUE(Near(At(300, 303), 0, 255, 0));
    EXPECT_TRUE(Near(At(307, 303), 0, 0, 0));
}

// A sheet's frames come back pixel for pixel however their rows mix single
// pixels, short repeats and long runs, frames of one rectangle included;
// mostly flat sheets take far less memory than their decoded pixels.
TEST_F(AnimTest, AnimStreamSheetFramesAreKeptCompactAndExact)
{
    // 24 x 6: the left half noise with pairs and long runs, the right half
    // a clear band over a flat colour ending in one odd pixel.
    auto colour = [](int x, int y) {
        if (x < 12) {
            if (y == 1)
                return Rgba8{uint8_t(x / 2 * 40), 7, 9, 255};   // pairs
            if (y == 2)
                return x < 7 ? kRed : Rgba8{uint8_t(x * 13), uint8_t(x * 29), uint8_t(y), uint8_t(x * 50)};
            const unsigned h = unsigned(x * 7919 + y * 104729) * 2654435761u;
            return Rgba8{uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
        }
        if (y < 3)
            return Rgba8{0, 0, 0, 0};
        return x == 23 ? kBlue : kGreen;
    };
    imgtest::WriteBytes(Path("mix.png"), PngOf(24, 6, colour));
    WriteText(Path("mix.xml"), "<Frames count=\"3\" frameWidth=\"12\" frameHeight=\"6\">"
                               "<frame x=\"0\" y=\"0\" width=\"12\" height=\"6\" innerX=\"0\" innerY=\"0\"/>"
                               "<frame x=\"12\" y=\"0\" width=\"12\" height=\"6\" innerX=\"0\" innerY=\"0\"/>"
                               "<frame x=\"0\" y=\"0\" width=\"12\" height=\"6\" innerX=\"0\" innerY=\"0\"/>"
                               "</Frames>");
    Render::SheetDataProvider mix(Path("mix"));
    mix.Load();
    ASSERT_EQ(mix.textureWidth, 16);
    ASSERT_EQ(mix.textureHeight, 8);
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<uint8_t> pixels(16 * 8 * 4, 0xAB);
        const IRect written = mix.CopyFrame(frame, pixels.data());
        EXPECT_EQ(written.width, 12);
        EXPECT_EQ(written.height, 6);
        const int left = frame == 1 ? 12 : 0;
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = &pixels[(size_t(row) * 16 + size_t(x)) * 4];
                if (row >= 6 || x >= 12) {   // outside the frame: as it was
                    EXPECT_EQ(p[0], 0xAB) << frame << " " << x << " " << row;
                    continue;
                }
                const Rgba8 c = colour(left + x, 5 - row);   // rows bottom first
                EXPECT_TRUE(p[0] == c.b && p[1] == c.g && p[2] == c.r && p[3] == c.a)
                    << "frame " << frame << " at " << x << ", " << row;
            }
    }

    // 256 x 256 of two flat halves: a few hundred bytes instead of 256 KB.
    imgtest::WriteBytes(Path("flat.png"), PngOf(256, 256, [](int x, int) { return x < 128 ? kRed : kGreen; }));
    WriteText(Path("flat.xml"), "<Frames count=\"1\" frameWidth=\"256\" frameHeight=\"256\">"
                                "<frame x=\"0\" y=\"0\" width=\"256\" height=\"256\" innerX=\"0\" innerY=\"0\"/>"
                                "</Frames>");
    Render::SheetDataProvider flat(Path("flat"));
    EXPECT_EQ(flat.HeldBytes(), 0u);
    flat.Load();
    EXPECT_GT(flat.HeldBytes(), 0u);
    EXPECT_LT(flat.HeldBytes(), 256u * 256u * 4u / 32u);
    flat.Unload();
    EXPECT_EQ(flat.HeldBytes(), 0u);
}

TEST_F(AnimTest, AnimStreamZipFramesOnScreen)
{
    // Frames of 16 x 16. Frame 0: 8 x 8 at (4, 2) from the top left, red
    // above green. Frame 1: 4 x 4 blue at half alpha in the lower left.
    const Bytes colour0 = JpegOf(8, 8, [](int, int y) { return y < 4 ? kRed : kGreen; });
    const std::string index = ZipIndex(16, 16, 1.0f, {{8, 8, 4, 2, kRed}, {4, 4, 0, 12, kBlue}});
    WriteZip(Path("z.anim"), {{"index.xml", Bytes(index.begin(), index.end())},
                              {"f0c.jpg", colour0},
                              {"f0a.jpg", GreyJpeg(8, 8, 255)},
                              {"f1c.jpg", SolidJpeg(4, 4, kBlue)},
                              {"f1a.jpg", GreyJpeg(4, 4, 128)}});
    auto a = Load(Path("z"));
    ASSERT_EQ(a->GetFrameCount(), 2);
    EXPECT_EQ(a->GetTextureWidth(), 16);
    EXPECT_EQ(a->GetTextureHeight(), 16);
    a->DrawAt(IPoint(400, 300));
    EXPECT_TRUE(Near(At(406, 312), 255, 0, 0, 12));
    EXPECT_TRUE(Near(At(406, 307), 0, 255, 0, 12));
    EXPECT_TRUE(Near(At(402, 308), 0, 0, 0));
    EXPECT_TRUE(Near(At(401, 301), 0, 0, 0));

    renderDevice.BeginScene();
    a->SetFrame(1);
    a->Draw();
    EXPECT_TRUE(Near(At(401, 301), 0, 0, 128, 4));
    EXPECT_TRUE(Near(At(406, 312), 0, 0, 0)); // the previous frame is gone

    // Released data is loaded again when a frame is needed.
    a->Release();
    renderDevice.BeginScene();
    a->SetFrame(0);
    a->Draw();
    EXPECT_TRUE(Near(At(406, 312), 255, 0, 0, 12));
}

TEST_F(AnimTest, AnimStreamOneTexturePerSize)
{
    WriteAnim(Path("red"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}});
    WriteAnim(Path("blue"), 8, 8, 1.0f, {{6, 7, 1, 1, kBlue}});
    WriteAnim(Path("big"), 16, 16, 1.0f, {{16, 16, 0, 0, kGreen}});
    auto red = Load(Path("red"));
    auto blue = Load(Path("blue"));
    auto big = Load(Path("big"));
    ASSERT_NE(red->GetFrameTexture(), nullptr);
    EXPECT_EQ(red->GetFrameTexture(), blue->GetFrameTexture());
    EXPECT_NE(red->GetFrameTexture(), big->GetFrameTexture());

    red->DrawAt(IPoint(100, 400));
    blue->DrawAt(IPoint(200, 400));
    big->DrawAt(IPoint(300, 400));
    EXPECT_TRUE(Near(At(104, 404), 255, 0, 0, 4));
    EXPECT_TRUE(Near(At(204, 404), 0, 0, 255, 4));
    EXPECT_TRUE(Near(At(308, 408), 0, 255, 0, 4));

    // Copies share the provider and still show their own frames.
    WriteAnim(Path("two"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}, {8, 8, 0, 0, kGreen}});
    auto two = Load(Path("two"));
    std::unique_ptr<StreamingAnimation> first(two->Clone()), second(two->Clone());
    EXPECT_EQ(first->GetProvider(), second->GetProvider());
    second->SetFrame(1);
    first->DrawAt(IPoint(100, 500));
    second->DrawAt(IPoint(120, 500));
    first->DrawAt(IPoint(140, 500));
    EXPECT_TRUE(Near(At(104, 504), 255, 0, 0, 4));
    EXPECT_TRUE(Near(At(124, 504), 0, 255, 0, 4));
    EXPECT_TRUE(Near(At(144, 504), 255, 0, 0, 4));
}

// A draw of the frame that the shared texture already holds sends nothing.
TEST_F(AnimTest, AnimStreamUploadsOnlyChangedFrames)
{
    WriteAnim(Path("one"), 32, 32, 1.0f, {{32, 32, 0, 0, kRed}, {32, 32, 0, 0, kBlue}});
    auto a = Load(Path("one"));
    a->DrawAt(IPoint(100, 100));
    ASSERT_TRUE(Near(At(110, 110), 255, 0, 0, 4));

    // Paint the texture white behind the animation's back.
    Render::Texture* texture = a->GetFrameTexture();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture->deviceTexture);
    const std::vector<uint8_t> white(size_t(texture->image.width) * size_t(texture->image.height) * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->image.width, texture->image.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    white.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));

    renderDevice.BeginScene();
    a->Draw();
    EXPECT_TRUE(Near(At(110, 110), 255, 255, 255)) << "the unchanged frame was sent again";
    renderDevice.BeginScene();
    a->SetFrame(1);
    a->Draw();
    EXPECT_TRUE(Near(At(110, 110), 0, 0, 255, 4));
}

// Bad frame files are reported, show nothing, and never break a draw.
TEST_F(AnimTest, AnimStreamBadFramesAreRefused)
{
    const Bytes jpeg8 = SolidJpeg(8, 8, kRed);
    const std::string index8 = ZipIndex(8, 8, 1.0f, {{8, 8, 0, 0, kRed}});
    const std::string index4 = ZipIndex(8, 8, 1.0f, {{4, 4, 0, 0, kRed}});
    const std::string huge = ZipIndex(8, 8, 1.0f, {{100000, 4, 0, 0, kRed}});
    auto zip = [&](const std::string& name, const std::string& index, const Bytes& colour, bool withAlpha) {
        std::vector<std::pair<std::string, Bytes>> members = {{"index.xml", Bytes(index.begin(), index.end())},
                                                              {"f0c.jpg", colour}};
        if (withAlpha)
            members.emplace_back("f0a.jpg", GreyJpeg(8, 8, 255));
        WriteZip(Path(name + ".anim"), members);
    };
    zip("size", index4, jpeg8, true);
    zip("cut", index8, Bytes(jpeg8.begin(), jpeg8.begin() + long(jpeg8.size() / 2)), true);
    zip("alpha", index8, jpeg8, false);
    zip("huge", huge, jpeg8, true);
    zip("root", "<Animation/>", jpeg8, true);
    imgtest::WriteBytes(Path("out.png"), SolidPng(8, 8, kRed));
    WriteText(Path("out.xml"), "<Frames count=\"1\" frameWidth=\"8\" frameHeight=\"8\">"
                               "<frame x=\"4\" y=\"0\" width=\"8\" height=\"8\" innerX=\"0\" innerY=\"0\"/></Frames>");

    struct Case {
        const char* name;
        const char* logged;
    } cases[] = {
        {"size", "does not have the size of the index"},
        {"cut", "jpeg decoding failed"},
        {"alpha", "cannot locate file f0a.jpg"},
        {"huge", "out of range"},
        {"root", "the root element is not \"Frames\""},
        {"out", "lies outside the image"},
        {"nothing", "Neither"},
    };
    for (const Case& c : cases) {
        renderDevice.BeginScene();
        std::unique_ptr<StreamingAnimation> a;
        ASSERT_NO_THROW(a = Load(Path(c.name), "<playback fps=\"10\" loop=\"true\"/>")) << c.name;
        EXPECT_NO_THROW({
            a->DrawAt(IPoint(600, 100));
            a->Update(0.0f);
            a->Update(0.5f);
            a->Draw();
            a->Bind(1);
        }) << c.name;
        EXPECT_TRUE(Near(At(602, 102), 0, 0, 0)) << c.name;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.name << " should log: " << c.logged;
    }
}

TEST_F(AnimTest, AnimStreamUnreadableIndexIsPassedOn)
{
    WriteZip(Path("bad.anim"), {{"index.xml", Bytes{'<', 'F', 'r', 'a'}}});
    Element e("<animation path=\"" + Path("bad") + "\"/>");
    EXPECT_THROW(delete StreamingAnimation::Create(e.get()), rapidxml::parse_error);
    EXPECT_NE(Log().find("bad.anim, index.xml"), std::string::npos);

    imgtest::WriteBytes(Path("junk.anim"), Bytes(100, 'x'));
    Element junk("<animation path=\"" + Path("junk") + "\"/>");
    EXPECT_THROW(delete StreamingAnimation::Create(junk.get()), std::runtime_error);
    EXPECT_NE(Log().find("cannot open file"), std::string::npos);

    EXPECT_THROW(Render::ReadFileToBuffer(Path("absent.xml")), std::runtime_error);
    WriteText(Path("text.xml"), "abc");
    const std::vector<char> bytes = Render::ReadFileToBuffer(Path("text.xml"));
    EXPECT_EQ(std::string(bytes.data()), "abc");
    EXPECT_EQ(bytes.size(), 4u);
}

// After a device reset the frame texture comes back with the frame it held.
TEST_F(AnimTest, AnimStreamFrameSurvivesADeviceReset)
{
    WriteAnim(Path("r"), 8, 8, 1.0f, {{8, 8, 0, 0, kRed}, {8, 8, 0, 0, kGreen}});
    auto a = Load(Path("r"));
    a->DrawAt(IPoint(100, 100));
    ASSERT_TRUE(Near(At(104, 104), 255, 0, 0, 4));

    renderDevice.LoseDeviceForTest();
    EXPECT_TRUE(renderDevice.CheckDeviceLost());
    renderDevice.RestoreDeviceForTest();
    EXPECT_FALSE(renderDevice.CheckDeviceLost());
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    a->Draw();
    EXPECT_TRUE(Near(At(104, 104), 255, 0, 0, 4));
    EXPECT_NE(a->GetFrameTexture()->deviceTexture, 0u);
    a->SetFrame(1);
    renderDevice.BeginScene();
    a->Draw();
    EXPECT_TRUE(Near(At(104, 104), 0, 255, 0, 4));
}
