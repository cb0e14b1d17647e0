// The game cursor drawn offscreen: kinds, the click animation's play ranges
// as the looks change, fading, and settings files with parts missing.
#include "controls/MyCursor.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "app/Application.h"
#include "render/Animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// One 16×16 frame per colour, side by side.
void WriteFrames(const std::string& path, const std::vector<uint32_t>& colours)
{
    imgtest::PngSpec png;
    png.width = 16 * int(colours.size());
    png.height = 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < png.width; ++x) {
            const uint32_t c = colours[std::size_t(x / 16)];
            png.rows.insert(png.rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0xFF});
        }
    imgtest::WriteBytes(path, imgtest::MakePng(png));
}

const uint32_t kGrey = 0xFF808080, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
               kYellow = 0xFFFFFF00, kMagenta = 0xFFFF00FF, kBlack = 0xFF000000;

const char kSettings[] =
    "<Cursors>\n"
    "  <Cursor id=\"cursor_pointer\" texture=\"cur/pointer.png\"><frames width=\"16\" height=\"16\" count=\"1\"/>"
    "<offset x=\"0\" y=\"0\"/><scale scale=\"1\"/></Cursor>\n"
    "  <Cursor id=\"cursor_click\" texture=\"cur/click.png\"><frames width=\"16\" height=\"16\" count=\"3\"/>"
    "<playback fps=\"10\"/><offset x=\"2\" y=\"-16\"/></Cursor>\n"
    "  <Cursor id=\"cursor_take\" texture=\"cur/take.png\"><frames width=\"16\" height=\"16\" count=\"2\"/>"
    "<playback fps=\"10\" loop=\"false\" pingpong=\"false\"/></Cursor>\n"
    "  <Cursor id=\"cursor_gear\" texture=\"cur/gear.png\"><frames width=\"16\" height=\"16\" count=\"1\"/>"
    "<scale scale=\"2\"/></Cursor>\n"
    "  <Cursor texture=\"cur/gear.png\"/>\n"
    "</Cursors>\n";

class CursorTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        WriteFrames("cur/pointer.png", {kGrey});
        WriteFrames("cur/click.png", {kRed, kGreen, kBlue});
        WriteFrames("cur/take.png", {kMagenta, kBlue});
        WriteFrames("cur/gear.png", {kYellow});
        filestest::WriteFile("CursorSettings.xml", kSettings);
        app.reset(new Core::Application(nullptr, 0, false, nullptr));
        app->saveImageInfo = false;
        app->useCustomCursor = true;
        cursor.reset(new MyCursor);
        cursor->LoadCursors();
    }
    void TearDown() override
    {
        cursor.reset();
        app.reset();
        RenderTest::TearDown();
    }
    // Clears the frame and draws the cursor with its hot spot at (100, 100).
    void DrawAt100()
    {
        renderDevice.BeginScene();
        cursor->Draw(IPoint(100, 100));
    }
    // The colour in the middle of the click cursor's picture.
    uint32_t ClickPixel()
    {
        DrawAt100();
        return rtest::Pixel(110, 92);
    }

    filestest::ScratchFolder folder;
    std::unique_ptr<Core::Application> app;
    std::unique_ptr<MyCursor> cursor;
};

TEST_F(CursorTest, KindsDrawTheirOwnAnimationsWhateverTheLook)
{
    EXPECT_EQ(myCursor, cursor.get());
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kGrey);   // the pointer, at the hot spot
    EXPECT_EQ(rtest::Pixel(108, 98), kBlack);

    cursor->SetCursorKind(MyCursor::KindGear);
    cursor->ShowActive();
    DrawAt100();
    // Scaled by 2 about its top-left corner at (100, 116).
    EXPECT_EQ(rtest::Pixel(130, 86), kYellow);
    EXPECT_EQ(rtest::Pixel(130, 118), kBlack);

    cursor->SetCursorKind(MyCursor::KindTake);
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kMagenta);
    // "cursor_take" ping-pongs in a loop whatever its description says.
    EXPECT_EQ(cursor->GetKind("cursor_take")->animation->GetPlayback(), 6);

    // A kind without a picture draws nothing and is reported once.
    cursor->SetCursorKind(MyCursor::KindFinger);
    DrawAt100();
    cursor->Update(0.1f);
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kBlack);
    const std::string text = rtest::LogText();
    const std::size_t first = text.find("no kind cursor_finger");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("no kind cursor_finger", first + 1), std::string::npos);

    cursor->SetCursorKind(7);
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kBlack);

    cursor->SetCursorKind(MyCursor::KindDefault);
    EXPECT_EQ(ClickPixel(), kRed);   // still the active look: the click cursor
}

TEST_F(CursorTest, TheClickAnimationFollowsTheLooks)
{
    Render::Animation& click = *cursor->GetKind("cursor_click")->animation;

    cursor->ShowActive();
    EXPECT_TRUE(cursor->IsActive());
    EXPECT_EQ(click.GetFirstFrame(), 0);
    EXPECT_EQ(click.GetLastFrame(), 0);
    EXPECT_EQ(click.GetPlayback(), Render::Animation::PlayBackwards);
    EXPECT_EQ(ClickPixel(), kRed);

    // Pressing while the active look is selected keeps it.
    cursor->ShowPressed();
    EXPECT_TRUE(cursor->IsActive());
    EXPECT_FALSE(cursor->pressed);

    cursor->ShowNormal();
    cursor->ShowPressed();
    EXPECT_EQ(click.GetFirstFrame(), 0);
    EXPECT_EQ(click.GetLastFrame(), 2);
    EXPECT_EQ(click.GetPlayback(), 0);
    // The click animation runs at twice the time step: 10 frames a second
    // makes one frame per 0.05 s of update.
    cursor->Update(0.05f);   // starts the clock
    cursor->Update(0.05f);
    EXPECT_EQ(ClickPixel(), kGreen);
    cursor->Update(0.05f);
    EXPECT_EQ(ClickPixel(), kBlue);
    cursor->Update(0.05f);
    EXPECT_EQ(ClickPixel(), kBlue);   // the range ends on the last frame

    // Over something clickable again: back from where it stands to frame 0.
    cursor->pressed = false;
    cursor->currentLook = &cursor->normalLook;
    cursor->ShowActive();
    EXPECT_EQ(click.GetLastFrame(), 2);
    EXPECT_EQ(ClickPixel(), kGreen);
    cursor->Update(0.05f);
    cursor->Update(0.05f);
    EXPECT_EQ(ClickPixel(), kRed);

    // Leaving shows frame 0.
    cursor->ShowNormal();
    EXPECT_FALSE(cursor->IsActiveOrPressed());
    EXPECT_EQ(click.GetCurrentFrame(), 0);
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kGrey);
}

TEST_F(CursorTest, FadingTakesHalfASecondEachWay)
{
    cursor->SetFadeDirection(1);
    cursor->Update(0.25f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 0.5f);
    DrawAt100();
    const rtest::Rgba half = rtest::PixelRgba(108, 108);
    EXPECT_NEAR(half.r, 64, 2);
    cursor->Update(0.3f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 0.0f);
    DrawAt100();
    EXPECT_EQ(rtest::Pixel(108, 108), kBlack);

    cursor->SetFadeDirection(5);   // holds
    cursor->Update(0.25f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 0.0f);
    cursor->SetFadeDirection(0);
    cursor->Update(0.5f);
    EXPECT_FLOAT_EQ(cursor->GetAlpha(), 1.0f);
}

TEST_F(CursorTest, SettingsWithPartsMissing)
{
    // The element without an id was skipped with a log line.
    EXPECT_NE(rtest::LogText().find("has no id; skipped"), std::string::npos);
    EXPECT_EQ(cursor->GetKind("cursor_click")->offset, IPoint(2, -16));
    EXPECT_FLOAT_EQ(cursor->GetKind("cursor_click")->scale, 1.0f);   // no scale element

    filestest::WriteFile("CursorSettings.xml",
                         "<Cursors><Cursor id=\"cursor_gear\" texture=\"cur/gear.png\">"
                         "<frames width=\"16\" height=\"16\" count=\"1\"/><scale scale=\"big\"/></Cursor></Cursors>");
    cursor->LoadSettings();
    EXPECT_EQ(cursor->GetKind("cursor_pointer"), nullptr);
    EXPECT_FLOAT_EQ(cursor->GetKind("cursor_gear")->scale, 0.0f);
    EXPECT_EQ(cursor->GetKind("cursor_gear")->offset, IPoint(0, 0));
    DrawAt100();   // the pointer is missing now: nothing, reported
    EXPECT_EQ(rtest::Pixel(108, 108), kBlack);
    EXPECT_NE(rtest::LogText().find("no kind cursor_pointer"), std::string::npos);

    std::filesystem::remove("CursorSettings.xml");
    cursor->LoadSettings();
    EXPECT_EQ(cursor->GetKind("cursor_gear"), nullptr);
    EXPECT_NE(rtest::LogText().find("CursorSettings.xml not found"), std::string::npos);
}

} // namespace
