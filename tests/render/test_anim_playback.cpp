// Frame animations: the playback table (shared with streaming animations),
// clocks that cannot advance, cross-fades, the three frame sources and
// their placement on screen.
#include "test_anim_util.h"

#include "render/Animation.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <cmath>
#include <limits>

using namespace animtest;
using Render::Animation;
using Render::StreamingAnimation;

namespace {

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// Frame animation over a grid texture of `columns` x `rows` cells of 8 x 8
// pixels, cell i in colour i of the list.
std::unique_ptr<Animation> MakeGrid(const std::string& png, int columns, int rows, int count,
                                    const std::string& children)
{
    static const Rgba8 colours[] = {kRed, kGreen, kBlue, kWhite, {255, 255, 0, 255}, {0, 255, 255, 255},
                                    {255, 0, 255, 255}, {128, 128, 128, 255}};
    imgtest::WriteBytes(png, PngOf(columns * 8, rows * 8, [columns](int x, int y) {
                            return colours[(y / 8 * columns + x / 8) % 8];
                        }));
    Element e("<animation id=\"grid\" texture=\"" + png + "\"><frames width=\"8\" height=\"8\" count=\"" +
              std::to_string(count) + "\"/>" + children + "</animation>");
    return std::unique_ptr<Animation>(Animation::Create(e.get()));
}

// A streaming animation of `count` 4 x 4 sheet frames.
std::unique_ptr<StreamingAnimation> MakeStreamingSheet(const std::string& base, int count, const std::string& children)
{
    std::string table = "<Frames count=\"" + std::to_string(count) + "\" frameWidth=\"4\" frameHeight=\"4\">";
    for (int i = 0; i < count; ++i)
        table += "<frame x=\"" + std::to_string(i * 4) + "\" y=\"0\" width=\"4\" height=\"4\" innerX=\"0\" innerY=\"0\"/>";
    WriteText(base + ".xml", table + "</Frames>");
    imgtest::WriteBytes(base + ".png", SolidPng(count * 4, 4, kGreen));
    Element e("<animation path=\"" + base + "\">" + children + "</animation>");
    return std::unique_ptr<StreamingAnimation>(StreamingAnimation::Create(e.get()));
}

// The frames shown after each of `updates` steps of dt from a fresh start:
// the frame, "*" when the update wrapped or turned, "s" when it stopped.
template <class A>
std::string Sequence(A& animation, int flags, int updates, float dt)
{
    animation.SetPlayback(flags);
    animation.Update(dt); // the first update only starts the clock
    std::string out = std::to_string(animation.GetCurrentFrame());
    for (int i = 0; i < updates; ++i) {
        animation.Update(dt);
        out += " " + std::to_string(animation.GetCurrentFrame());
        if (animation.HasCycled())
            out += "*";
        if (!animation.IsPlaying()) {
            out += "s";
            break;
        }
    }
    return out;
}

struct PlaybackCase {
    int flags;
    const char* shown;
};

// Four frames at ten frames a second, an update per frame time.
const PlaybackCase kPlaybackTable[] = {
    {0, "0 1 2 3 3s"},                 // once forward, stops on the last
    {1, "3 2 1 0 0s"},                 // once backward, stops on the first
    {2, "0 1 2 3 2* 1 0 0s"},          // ping-pong once
    {3, "3 2 1 0 1* 2 3 3s"},          // backward ping-pong once
    {4, "0 1 2 3 0* 1 2 3 0*"},        // loop
    {5, "3 2 1 0 3* 2 1 0 3*"},        // loop backward
    {6, "0 1 2 3 2* 1 0 1* 2"},        // ping-pong for ever
    {7, "3 2 1 0 1* 2 3 2* 1"},        // backward ping-pong for ever
};

} // namespace

TEST_F(AnimTest, AnimPlaybackTableHoldsForBothKinds)
{
    auto frames = MakeGrid(Path("grid.png"), 4, 1, 4, "<playback fps=\"10\"/>");
    auto streaming = MakeStreamingSheet(Path("strip"), 4, "<playback fps=\"10\"/>");
    ASSERT_EQ(frames->GetFrameCount(), 4);
    ASSERT_EQ(streaming->GetFrameCount(), 4);
    for (const PlaybackCase& c : kPlaybackTable) {
        frames->Play(true);
        EXPECT_EQ(Sequence(*frames, c.flags, 8, 0.1f), c.shown) << "frame animation, flags " << c.flags;
        streaming->Play(true);
        EXPECT_EQ(Sequence(*streaming, c.flags, 8, 0.1f), c.shown) << "streaming animation, flags " << c.flags;
    }
}

// A backwards animation starts on its last frame, also when that is frame 0
// (the frame it holds before anything is selected).
TEST_F(AnimTest, AnimBackwardsStartSelectsTheLastFrameAlsoWhenItIsZero)
{
    const struct {
        const char* what; // a one-frame grid; last 0 of a column; the same, looping
        int columns, rows, count;
        const char* children;
    } cases[] = {
        {"one", 1, 1, 1, "<playback forward=\"false\" fps=\"10\"/>"},
        {"column", 1, 2, 2, "<frames last=\"0\"/><playback forward=\"false\" fps=\"10\"/>"},
        {"loop", 1, 2, 2, "<frames last=\"0\"/><playback forward=\"false\" loop=\"true\" fps=\"10\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        renderDevice.BeginScene();
        auto a = MakeGrid(Path(std::string(c.what) + ".png"), c.columns, c.rows, c.count, c.children);
        ASSERT_EQ(a->GetCurrentFrame(), 0);
        // Frame 0 is the top cell: the whole width, the top 8 pixels.
        const FRect rect = a->GetGridRect();
        EXPECT_FLOAT_EQ(rect.xStart, 0.0f);
        EXPECT_FLOAT_EQ(rect.xEnd, 1.0f);
        EXPECT_FLOAT_EQ(rect.yEnd, 1.0f);
        EXPECT_FLOAT_EQ(rect.yStart, 1.0f - 1.0f / float(c.rows));
        a->Update(0.0f);
        a->Update(0.25f);
        EXPECT_EQ(a->GetCurrentFrame(), 0);
        a->DrawAt(IPoint(100, 100));
        const rtest::Rgba got = At(104, 104);
        EXPECT_TRUE(Near(got, 255, 0, 0)) << got.r << " " << got.g << " " << got.b;
    }
}

TEST_F(AnimTest, AnimFirstUpdateStartsTheClockAndPlayRestarts)
{
    auto a = MakeGrid(Path("grid.png"), 4, 1, 4, "<playback fps=\"10\"/>");
    a->Play(true);
    a->Update(0.35f);
    EXPECT_EQ(a->GetCurrentFrame(), 0);
    EXPECT_EQ(a->GetTimeInFrame(), 0.0f);
    a->Update(0.35f);
    EXPECT_EQ(a->GetCurrentFrame(), 3);
    EXPECT_NEAR(a->GetTimeInFrame(), 0.05f, 1e-5f);

    // Backwards once stops on the first frame; Play starts again from the
    // frame before the last.
    a->SetPlayback(Animation::PlayBackwards);
    for (int i = 0; i < 6; ++i)
        a->Update(0.1f);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(a->GetCurrentFrame(), 0);
    a->Play(true);
    EXPECT_TRUE(a->IsPlaying());
    EXPECT_EQ(a->GetCurrentFrame(), 2);
}

// Clocks that cannot advance hold their frame, and every update ends.
TEST_F(AnimTest, AnimUpdateAlwaysEnds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* playback;
        float dt;
        int expected;
    } cases[] = {
        {"<playback loop=\"true\"/>", 1.0f, 0},              // no fps: frame time 0
        {"<playback loop=\"true\" fps=\"0\"/>", 1.0f, 0},    // infinite frame time
        {"<playback loop=\"true\" fps=\"-5\"/>", 1.0f, 0},   // negative frame time
        {"<playback loop=\"true\" fps=\"10\"/>", nan, 0},    // a broken time step is dropped
        {"<playback loop=\"true\" fps=\"10\"/>", inf, 0},
        {"<playback loop=\"true\" fps=\"1e30\"/>", 1e30f, -1}, // astronomically many steps
    };
    for (const Case& c : cases) {
        auto a = MakeGrid(Path("grid.png"), 4, 1, 4, c.playback);
        a->Update(0.0f);
        a->Update(c.dt);
        a->Update(0.01f);
        if (c.expected >= 0) {
            EXPECT_EQ(a->GetCurrentFrame(), c.expected) << c.playback << " dt " << c.dt;
        }
        EXPECT_TRUE(a->GetCurrentFrame() >= 0 && a->GetCurrentFrame() < 4);
        a->Draw();
    }

    // A play range with first after last holds the first frame.
    auto a = MakeGrid(Path("grid.png"), 4, 1, 4, "<playback loop=\"true\" fps=\"10\"/>");
    a->SetFirstFrame(3);
    a->SetLastFrame(1);
    a->SetFrame(0);
    EXPECT_EQ(a->GetCurrentFrame(), 3);
    a->SetFrame(-2147483647 - 1);
    a->Update(0.0f);
    a->Update(5.0f);
    EXPECT_EQ(a->GetCurrentFrame(), 3);
    a->Draw();
}

// Many frame times in one update land where stepping through them lands.
TEST_F(AnimTest, AnimLongUpdateLandsLikeManySmallOnes)
{
    for (int flags = 0; flags < 8; ++flags) {
        auto folded = MakeGrid(Path("grid.png"), 4, 2, 7, "<playback fps=\"1024\"/>");
        auto stepped = MakeGrid(Path("grid.png"), 4, 2, 7, "<playback fps=\"1024\"/>");
        folded->SetPlayback(flags);
        stepped->SetPlayback(flags);
        folded->Update(0.0f);
        stepped->Update(0.0f);
        folded->Update(10.0f); // 10240 steps at once
        for (int i = 0; i < 10; ++i)
            stepped->Update(1.0f); // 1024 steps each, one by one
        EXPECT_EQ(folded->GetCurrentFrame(), stepped->GetCurrentFrame()) << "flags " << flags;
        EXPECT_EQ(folded->GetDirection(), stepped->GetDirection()) << "flags " << flags;
        EXPECT_EQ(folded->IsPlaying(), stepped->IsPlaying()) << "flags " << flags;
        EXPECT_EQ(folded->GetTimeInFrame(), 0.0f);
    }
}

TEST(AnimCrossFade, AlphasByMode)
{
    struct Case {
        int mode;
        float c, current, next;
    } cases[] = {
        {0, 0.3f, 1.0f, 0.0f},   {1, 0.25f, 0.75f, 0.25f}, {2, 0.75f, 0.5f, 0.5f},
        {2, 0.5f, 1.0f, 0.0f},   {3, 0.5f, 0.70710678f, 0.70710678f}, {3, 0.0f, 1.0f, 0.0f},
        {4, 0.9f, 0.5f, 0.5f},   {4, 0.8f, 1.0f, 0.0f},    {5, 0.5f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float current = -1.0f, next = -1.0f;
        Render::Detail::FramePlayback::CrossFadeAlphas(c.mode, c.c, current, next);
        EXPECT_NEAR(current, c.current, 1e-5f) << "mode " << c.mode << " c " << c.c;
        EXPECT_NEAR(next, c.next, 1e-5f) << "mode " << c.mode << " c " << c.c;
    }
}

TEST_F(AnimTest, AnimCrossFadeDrawsBothFrames)
{
    auto a = MakeGrid(Path("grid.png"), 4, 1, 4, "<playback fps=\"10\" loop=\"true\"/>");
    Element e("<animation id=\"fade\" texture=\"" + Path("grid.png") +
              "\" alphaBlend=\"2\"><frames width=\"8\" height=\"8\" count=\"4\"/><playback fps=\"10\"/></animation>");
    std::unique_ptr<Animation> fade(Animation::Create(e.get()));
    ASSERT_EQ(fade->GetCrossFade(), 2);
    fade->Update(0.0f);
    fade->Update(0.075f); // three quarters into frame 0: red and green at one half each
    fade->DrawAt(IPoint(100, 100));
    const rtest::Rgba both = At(104, 104);
    EXPECT_TRUE(Near(both, 64, 128, 0, 4)) << both.r << " " << both.g << " " << both.b;

    renderDevice.BeginScene();
    fade->Play(true);
    fade->Update(0.0f);
    fade->Update(0.05f); // half-way: the current frame alone
    fade->DrawAt(IPoint(100, 100));
    EXPECT_TRUE(Near(At(104, 104), 255, 0, 0));

    // Just after a start nothing of the frame has elapsed: the current frame
    // is drawn whole.
    renderDevice.BeginScene();
    fade->Play(true);
    fade->SetCrossFade(3);
    fade->DrawAt(IPoint(100, 100));
    EXPECT_TRUE(Near(At(104, 104), 255, 0, 0));

    // A cross-fade switched on later, or a play range changed later, fades
    // into the right partner at once: a quarter into frame 1, green 3/4 and
    // blue 1/4 over it; with the range ending at 1, red 1/4 over it.
    a->SetFrame(1);
    a->Update(0.0f);
    a->Update(0.025f);
    a->SetCrossFade(1);
    renderDevice.BeginScene();
    a->DrawAt(IPoint(100, 100));
    rtest::Rgba mixed = At(104, 104);
    EXPECT_TRUE(Near(mixed, 0, 143, 64, 4)) << mixed.r << " " << mixed.g << " " << mixed.b;
    a->SetLastFrame(1);
    renderDevice.BeginScene();
    a->DrawAt(IPoint(100, 100));
    mixed = At(104, 104);
    EXPECT_TRUE(Near(mixed, 64, 143, 0, 4)) << mixed.r << " " << mixed.g << " " << mixed.b;
}

TEST_F(AnimTest, AnimGridFramesRunRowByRowFromTheTop)
{
    // 512 x 256 pixels of 128 x 128 frames: frames 0 to 3 in the top row.
    imgtest::WriteBytes(Path("big.png"), PngOf(512, 256, [](int x, int y) {
                            return Rgba8{uint8_t(40 + 60 * (x / 128)), uint8_t(y < 128 ? 0 : 200), 0, 255};
                        }));
    Element e("<animation id=\"big\" texture=\"" + Path("big.png") +
              "\"><frames width=\"128\" height=\"128\" count=\"8\"/></animation>");
    std::unique_ptr<Animation> a(Animation::Create(e.get()));
    ASSERT_EQ(a->GetFrameCount(), 8);
    a->SetFrame(3);
    EXPECT_FLOAT_EQ(a->GetGridRect().xStart, 0.75f);
    EXPECT_FLOAT_EQ(a->GetGridRect().yEnd, 1.0f);
    a->SetFrame(4);
    EXPECT_FLOAT_EQ(a->GetGridRect().xStart, 0.0f);
    EXPECT_FLOAT_EQ(a->GetGridRect().xEnd, 0.25f);
    EXPECT_FLOAT_EQ(a->GetGridRect().yEnd, 0.5f);
    EXPECT_FLOAT_EQ(a->GetGridRect().yStart, 0.0f);
    a->DrawAt(IPoint(10, 10));
    EXPECT_TRUE(Near(At(70, 70), 40, 200, 0));
    renderDevice.BeginScene();
    a->SetFrame(3);
    a->Draw();
    EXPECT_TRUE(Near(At(70, 70), 220, 0, 0));
}

TEST_F(AnimTest, AnimGridFramesOutsideTheTextureAreRefused)
{
    auto tooMany = MakeGrid(Path("grid.png"), 4, 1, 20, "");
    EXPECT_EQ(tooMany->GetFrameCount(), 4);
    EXPECT_NE(Log().find("holds 4 frames, not 20"), std::string::npos);

    Element e("<animation id=\"flat\" texture=\"" + Path("grid.png") +
              "\"><frames width=\"0\" height=\"8\" count=\"4\"/></animation>");
    std::unique_ptr<Animation> flat(Animation::Create(e.get()));
    EXPECT_EQ(flat->GetFrameCount(), 0);
    EXPECT_NE(Log().find("do not fit the texture"), std::string::npos);
    flat->Update(1.0f);
    flat->Draw();
}

TEST_F(AnimTest, AnimFrameFilesPlayInNumberOrder)
{
    imgtest::WriteBytes(Path("walk/walk10.png"), SolidPng(8, 8, kBlue));
    imgtest::WriteBytes(Path("walk/walk2.png"), SolidPng(8, 8, kGreen));
    imgtest::WriteBytes(Path("walk/walk1.png"), SolidPng(8, 8, kRed));
    imgtest::WriteBytes(Path("walk/other.png"), SolidPng(8, 8, kWhite));
    Element e("<animation id=\"walk\" path=\"" + Path("walk") +
              "\" basename=\"walk\"><playback fps=\"10\" loop=\"true\"/></animation>");
    std::unique_ptr<Animation> a(Animation::Create(e.get()));
    ASSERT_EQ(a->GetFrameCount(), 3);
    EXPECT_EQ(a->GetFrameWidth(), 8);
    EXPECT_EQ(a->GetFrameHeight(), 8);
    const char* order[] = {"walk1.png", "walk2.png", "walk10.png"};
    for (int i = 0; i < 3; ++i) {
        a->SetFrame(i);
        const std::string name = a->GetCurrentTexture()->name;
        EXPECT_EQ(name.substr(name.size() - std::strlen(order[i])), order[i]);
    }
    a->SetFrame(1);
    a->DrawAt(IPoint(50, 50));
    EXPECT_TRUE(Near(At(54, 54), 0, 255, 0));
}

TEST_F(AnimTest, AnimWithoutFramesDrawsNothing)
{
    std::filesystem::create_directories(Path("empty"));
    const std::string elements[] = {
        "<animation id=\"none\"><playback fps=\"10\" loop=\"true\"/></animation>",
        "<animation id=\"empty\" path=\"" + Path("empty") + "\"><playback fps=\"10\" loop=\"true\"/></animation>",
    };
    for (const std::string& text : elements) {
        Element e(text);
        std::unique_ptr<Animation> a(Animation::Create(e.get()));
        EXPECT_EQ(a->GetFrameCount(), 0);
        a->SetFrame(5);
        a->Play(true);
        a->Update(0.0f);
        a->Update(1.0f);
        a->Draw();
        a->Bind(0);
        EXPECT_FALSE(a->HitTest(IPoint(1, 1)));
        EXPECT_EQ(a->GetCurrentTexture(), nullptr);
        std::unique_ptr<Animation> copy(a->Clone());
        copy->Draw();
    }
    EXPECT_NE(Log().find("no frame files"), std::string::npos);
    EXPECT_TRUE(Near(At(5, 5), 0, 0, 0));
}

TEST_F(AnimTest, AnimSheetFramesKeepTheirPlacesAlsoMirrored)
{
    // Frame 0: a red strip at the left edge of an 8 x 8 frame; frame 1: a
    // green 4 x 4 square in the middle.
    imgtest::WriteBytes(Path("sheet.png"), PngOf(16, 8, [](int x, int y) {
                            if (x < 2)
                                return kRed;
                            if (x >= 8 && x < 12 && y < 4)
                                return kGreen;
                            return Rgba8{0, 0, 0, 0};
                        }));
    WriteText(Path("sheet.xml"), "<Frames frameWidth=\"8\" frameHeight=\"8\">"
                                 "<frame x=\"0\" y=\"0\" width=\"2\" height=\"8\" innerX=\"0\" innerY=\"0\"/>"
                                 "<frame x=\"8\" y=\"0\" width=\"4\" height=\"4\" innerX=\"2\" innerY=\"2\"/>"
                                 "</Frames>");
    Element e("<animation id=\"sheet\" path=\"" + Path("sheet") + "\"/>");
    std::unique_ptr<Animation> a(Animation::Create(e.get()));
    ASSERT_EQ(a->GetFrameCount(), 2);
    EXPECT_EQ(a->GetFrameWidth(), 8);
    a->DrawAt(IPoint(200, 200));
    EXPECT_TRUE(Near(At(201, 204), 255, 0, 0));
    EXPECT_TRUE(Near(At(206, 204), 0, 0, 0));

    renderDevice.BeginScene();
    a->SetMirrored(true);
    a->Draw();
    EXPECT_TRUE(Near(At(207, 204), 255, 0, 0));
    EXPECT_TRUE(Near(At(201, 204), 0, 0, 0));

    renderDevice.BeginScene();
    a->SetMirrored(false);
    a->SetFrame(1);
    a->Draw();
    EXPECT_TRUE(Near(At(204, 204), 0, 255, 0));
    EXPECT_TRUE(Near(At(201, 201), 0, 0, 0));
    EXPECT_TRUE(Near(At(204, 207), 0, 0, 0));
}

TEST_F(AnimTest, AnimCloneHasItsOwnPlayback)
{
    auto a = MakeGrid(Path("grid.png"), 4, 1, 4, "<playback fps=\"10\" loop=\"true\" forward=\"false\"/>");
    a->SetFrame(2);
    a->DrawAt(IPoint(30, 30));
    std::unique_ptr<Animation> copy(a->Clone());
    EXPECT_EQ(copy->GetCurrentFrame(), 2);
    EXPECT_EQ(copy->GetPosition().x, 0);
    EXPECT_EQ(copy->GetId(), "grid");
    // A copy of a backwards animation runs backwards.
    EXPECT_EQ(copy->GetDirection(), -1);
    copy->Update(0.0f);
    copy->Update(0.1f);
    EXPECT_EQ(copy->GetCurrentFrame(), 1);
    EXPECT_EQ(a->GetCurrentFrame(), 2);
}
