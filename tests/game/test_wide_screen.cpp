// Wide-screen drawing offscreen: the side bars and the layers marked for
// wide displays appear only on a full-screen display wider than 4:3, and
// the bars lie 208 units beyond each side of the logical screen.
#include "controls/WideScreen.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

const Color kLeft(255, 0, 0), kRight(0, 255, 0);
// An untouched pixel of a cleared frame reads as this value: no colour, full alpha.
const uint32_t kBlack = 0xFF000000u;

// Tests set up a display with UseDisplay, draw, and read single pixels back. On a wide display the
// 1024 unit logical screen is centred, so logical x lands on pixel strip + x, where strip is
// (width - 1024) / 2.
class WideScreen : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ForgetSideBars();
        // Both bars are wider than the 208 units they reach outwards, so 42 units of each overlap
        // the logical screen. The tests find the inner edges there.
        shelf.Add("LeftBar", Solid(250, 768, kLeft));
        shelf.Add("RightBar", Solid(250, 768, kRight));
    }
    void TearDown() override
    {
        // The shelf is a member, destroyed only after TearDown, so the pictures still exist when
        // the bars are dropped.
        ForgetSideBars();
        RenderTest::TearDown();
    }
    // A display of the given back-buffer size, cleared, in 2D mode.
    void UseDisplay(bool windowed, int width, int height)
    {
        // 2D mode is expected to be on at entry and is on again at exit, so a test can switch
        // displays repeatedly in a loop.
        renderDevice.End2D();
        renderDevice.ResetDevice(windowed, width, height);
        renderDevice.SetFullViewport();
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
    }
    uint32_t Pixel(int x, int y) { return rtest::Pixel(x, y); }
    // Compares channel by channel, so the byte order of the packed value from Pixel does not
    // matter for coloured pixels. Alpha is ignored.
    bool Is(int x, int y, const Color& c)
    {
        const rtest::Rgba p = rtest::PixelRgba(x, y);
        return p.r == c.red && p.g == c.green && p.b == c.blue;
    }

    PictureShelf shelf;
};

TEST_F(WideScreen, At4To3NothingWideIsDrawnAndTheProjectionStays)
{
    for (bool windowed : {true, false}) {
        SCOPED_TRACE(windowed);
        UseDisplay(windowed, 1024, 768);
        EXPECT_FALSE(IsWideScreen());
        const Matrix4 before = renderDevice.GetCurrentMatrix();
        BeginWideScreenDraw();
        rtest::UseVertexColour();
        // The rectangle spans -100 to 10, so pixel 9 is the last white one and pixel 10 stays
        // black. A shifted or widened projection would move that edge.
        DrawIRect(IRect(-100, 0, 110, 10));   // only its part on the screen shows
        EndWideScreenDraw();
        EXPECT_EQ(Pixel(0, 5), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(9, 5), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(10, 5), kBlack);
        DrawSideBars();
        // Had the bars been drawn, the right one would start at 982 and the left one end at 42, so
        // both sampled pixels would be coloured.
        EXPECT_EQ(Pixel(1020, 100), kBlack);
        EXPECT_EQ(Pixel(3, 100), kBlack);
        const Matrix4 after = renderDevice.GetCurrentMatrix();
        EXPECT_TRUE(std::equal(before.m, before.m + 16, after.m));
    }
    // A wide window is not a wide screen.
    UseDisplay(true, 1366, 768);
    EXPECT_FALSE(IsWideScreen());
}

TEST_F(WideScreen, TheBarsLie208UnitsBeyondEachSideWhateverTheAspect)
{
    // The strips follow from the widths: (1366 - 1024) / 2 = 171 and (1440 - 1024) / 2 = 208. At
    // 1366 the outer 37 units of each bar fall off the display; at 1440 the bars fit exactly.
    const struct {
        int width;
        int strip;   // pixels (= logical units) of each side strip
    } displays[] = {{1366, 171}, {1440, 208}};
    for (const auto& d : displays) {
        SCOPED_TRACE(d.width);
        UseDisplay(false, d.width, 768);
        ASSERT_TRUE(IsWideScreen());
        DrawSideBars();
        // Left bar: logical -208 .. 42; right bar: 1232 - 250 .. 1232.
        const int leftEnd = d.strip - 208 + 250, rightStart = d.strip + 1232 - 250;
        // For 1366 the left bar ends at pixel 213 and the right one starts at 1153; for 1440 these
        // are 250 and 1190. Both sides of each edge are sampled.
        EXPECT_TRUE(Is(0, 100, kLeft));
        EXPECT_TRUE(Is(leftEnd - 1, 700, kLeft));
        EXPECT_EQ(Pixel(leftEnd, 700), kBlack);
        EXPECT_EQ(Pixel(rightStart - 1, 100), kBlack);
        EXPECT_TRUE(Is(rightStart, 100, kRight));
        EXPECT_TRUE(Is(d.width - 1, 700, kRight));

        // Afterwards the logical screen is drawn as before.
        renderDevice.SetFullViewport();
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        rtest::UseVertexColour();
        DrawIRect(IRect(-100, 0, 110, 10));
        // This pixel was red from the left bar, so black here needs both a freshly cleared frame
        // and clipping of the rectangle at the logical screen's left edge.
        EXPECT_EQ(Pixel(d.strip - 1, 5), kBlack);
        EXPECT_EQ(Pixel(d.strip, 5), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(d.strip + 9, 5), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(d.strip + 10, 5), kBlack);
    }
}

// The parser works in place on a writable, zero-terminated text, and its nodes point into it. The
// buffer must therefore outlive the document.
std::vector<char> Buffer(const std::string& text)
{
    std::vector<char> b(text.begin(), text.end());
    b.push_back('\0');
    return b;
}

TEST_F(WideScreen, BackgroundLayersDrawInOrderAndOnlyExactlyTrueWaitsForAWideScreen)
{
    shelf.Add("frame", Solid(100, 50, Color(0, 0, 255)));
    shelf.Add("badge", Solid(20, 20, Color(255, 255, 0)));
    std::vector<char> text = Buffer(
        "<BorderWithButton><Layers>"
        "<layer textureId='frame' x='-100' y='0' drawOnlyIfWideScreen='true'/>"
        "<layer textureId='badge' x='10' y='100' drawOnlyIfWideScreen='True'/>"
        "<layer textureId='badge' x='40' y='100' drawOnlyIfWideScreen='1'/>"
        "<layer x='70' y='100'/>"
        "<layer textureId='nowhere' x='100' y='100'/>"
        "</Layers><Layers><layer textureId='badge'/></Layers></BorderWithButton>");
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    BackgroundLayers layers(doc.first_node());
    // Five layer elements stand in the first list, but the one without a textureId is dropped and
    // logged. The second Layers element adds nothing. Stopping here on a wrong count protects the
    // indexing below.
    ASSERT_EQ(layers.GetLayers().size(), 4u);
    EXPECT_TRUE(layers.GetLayers()[0].drawOnlyIfWideScreen);
    EXPECT_FALSE(layers.GetLayers()[1].drawOnlyIfWideScreen);
    EXPECT_FALSE(layers.GetLayers()[2].drawOnlyIfWideScreen);
    EXPECT_EQ(layers.GetLayers()[2].position, IPoint(40, 100));
    // An unknown texture name keeps its entry, with a null texture, unlike a missing textureId.
    EXPECT_EQ(layers.GetLayers()[3].texture, nullptr);
    EXPECT_NE(rtest::LogText().find("without \"textureId\""), std::string::npos);

    // The same parsed layers are drawn on both displays, so the wide-screen choice has to be made
    // at drawing time.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        UseDisplay(false, wide ? 1440 : 1024, 768);
        const int strip = wide ? 208 : 0;
        BeginWideScreenDraw();
        layers.Draw();
        EndWideScreenDraw();
        // The frame covers logical -100 to 0, so on the wide display its middle is pixel 158. On
        // the narrow one the point lies off the screen and must not read as blue.
        EXPECT_EQ(Is(strip - 50, 25, Color(0, 0, 255)), wide);
        EXPECT_TRUE(Is(strip + 15, 110, Color(255, 255, 0)));
        EXPECT_TRUE(Is(strip + 45, 110, Color(255, 255, 0)));
        // The layer with the null texture sits here, and drawing it must leave the pixel black.
        EXPECT_EQ(Pixel(strip + 105, 110), kBlack);
    }
}

TEST_F(WideScreen, WithoutLayersOrLayerElementsTheListIsEmpty)
{
    // Three ways to end up with nothing: no Layers element, an empty one, and one whose only child
    // is not a layer.
    for (const char* source : {"<Interface/>", "<Interface><Layers/></Interface>",
                               "<Interface><Layers><picture textureId='x'/></Layers></Interface>"}) {
        std::vector<char> text = Buffer(source);
        rapidxml::xml_document<char> doc;
        doc.parse<0>(text.data());
        BackgroundLayers layers(doc.first_node());
        EXPECT_TRUE(layers.GetLayers().empty()) << source;
        // Drawing an empty list has to be harmless too.
        layers.Draw();
    }
    BackgroundLayers none(nullptr);
    EXPECT_TRUE(none.GetLayers().empty());
}

} // namespace
