// The shipped cursor kinds, splash pictures and statistics description,
// read from the repository's content folder and drawn offscreen.
#include "base/GameInfo.h"
#include "controls/MyCursor.h"
#include "program/SplashesWidget.h"

#include "../render/RenderFixture.h"
#include "GameTestSupport.h"

#include "render/Animation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Each test runs with the repository's content folder as the working directory, so the relative
// paths used while loading resolve there.
class StartContent : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The working directory belongs to the whole process, so it is saved before the change and
        // put back in TearDown; otherwise later tests would run from the content folder.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        // The splash test sets this global to 3, and resetting it here also covers a test that an
        // ASSERT ended early.
        splashCount = 0;
        RenderTest::TearDown();
    }
    // Opaque pixels in the square of `size` at (x, y).
    int OpaquePixels(int x, int y, int size)
    {
        // Every pixel that differs from opaque black counts, so a black part of a picture is not
        // counted.
        int count = 0;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                count += rtest::Pixel(x + i, y + j) != 0xFF000000u;
        return count;
    }
    std::filesystem::path previous;
};

TEST_F(StartContent, EveryCursorKindHasFramesAndDraws)
{
    MyCursor cursor;
    cursor.LoadCursors();
    // A kind of -1 marks a cursor whose frames are checked but which is not selected and drawn.
    const struct {
        const char* name;
        int kind;
        int frames;
    } kinds[] = {
        {"cursor_pointer", -1, 1}, {"cursor_click", -1, 4}, {"cursor_take", MyCursor::KindTake, 4},
        {"cursor_gear", MyCursor::KindGear, 8}, {"cursor_finger", MyCursor::KindFinger, 2},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        CursorInfo* info = cursor.GetKind(k.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->animation->GetFrameCount(), k.frames);
        EXPECT_EQ(info->animation->GetFrameHeight(), 32);
        if (k.kind < 0)
            continue;
        cursor.SetCursorKind(k.kind);
        renderDevice.BeginScene();
        // The square checked below spans x 484 to 531 and y 368 to 415, so it holds the mouse
        // position (500, 400).
        cursor.Draw(IPoint(500, 400));
        // The picture lies around the mouse position.
        EXPECT_GT(OpaquePixels(484, 368, 48), 40);
    }
}

TEST_F(StartContent, TheSplashPicturesFillTheScreenAndTheFirstHasItsSides)
{
    splashCount = 3;
    SplashesWidget widget("Splashes", nullptr);
    EXPECT_TRUE(widget.HasSidePictures(0));
    EXPECT_FALSE(widget.HasSidePictures(1));
    EXPECT_FALSE(widget.HasSidePictures(2));
    // 2D mode is closed before the device is resized and opened again afterwards, so the widget
    // draws at the new width of 1440.
    renderDevice.End2D();
    renderDevice.ResetDevice(false, 1440, 768);
    renderDevice.SetFullViewport();
    renderDevice.BeginScene();
    renderDevice.ResetViewport();
    renderDevice.Begin2D();
    widget.Update(1.0f);   // past the first fade-in
    widget.Draw();
    // The outer samples lie 4 pixels from the edges, 1440 - 4 = 1436, where a picture narrower
    // than the screen would leave black.
    for (int x : {4, 200, 720, 1240, 1436})
        EXPECT_NE(rtest::Pixel(x, 700), 0xFF000000u) << x;
}

TEST_F(StartContent, ANewProfileGetsTheTimeStatistic)
{
    // Declared before the GameInfo so that it is destroyed after it.
    gametest::RestoreGameInfoInstance restore;
    GameInfo info;
    info.setGlobalBool("IsSaveStat", true);
    ASSERT_TRUE(info.AddNewPlayer("Ann"));
    EXPECT_EQ(info.GetActivePlayer().statistics.at("Time").header, "Lvl;Iter;GardenT;\n");
    EXPECT_EQ(info.GetStatValue("Time", "GardenT"), "0");
}

} // namespace
