// Tool-tip windows: fade and delay timing, layout from the text, and
// offscreen pixels of the floating tip's screen-edge shifts and the
// call-out's pointer triangles.
#include "controls/HintWindow.h"

#include "../render/RenderFixture.h"
#include "../render/TextTestUtil.h"
#include "ControlsTestSupport.h"

#include "render/Font.h"
#include "render/Text.h"

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

// ---- timing ---------------------------------------------------------------------------------

class HintTiming : public ::testing::Test {
protected:
    PictureShelf shelf;   // no pictures: the timing needs none
};

// A tip that has been shown fully.
void ShowFully(HintWindow& w)
{
    w.Show(false);
    for (int i = 0; i < 4; ++i)
        w.Update(0.3f);
    ASSERT_EQ(w.value, 1.0f);
}

TEST_F(HintTiming, TheFloatingTipWaitsHalfASecondThenFadesInATenth)
{
    HintWindow w("", IPoint(100, 100), IPoint(10, 10), 0, "#tooltipTexture", true);
    EXPECT_FLOAT_EQ(w.showDelay, 0.5f);
    w.Show(false);
    EXPECT_TRUE(w.shown);
    const struct {
        float dt, value;
        bool fading;
    } steps[] = {{0.25f, 0.0f, true}, {0.3f, 0.0f, true},   // the delay ends (0.55 > 0.5)
                 {0.05f, 0.5f, true}, {0.05f, 1.0f, true},  // t = 1 exactly still fades
                 {0.01f, 1.0f, false}};
    for (const auto& s : steps) {
        w.Update(s.dt);
        EXPECT_NEAR(w.value, s.value, 1e-5);
        EXPECT_EQ(w.fading, s.fading);
    }
    EXPECT_EQ(w.drawAlpha, 1.0f);
}

TEST_F(HintTiming, TheDelayDependsOnKindAndFrame)
{
    const struct {
        const char* frame;
        bool floating;
        float delay;
    } cases[] = {{"#tooltipTexture", true, 0.5f}, {"#tooltipTexture", false, 0.0f}, {"#HintMarket", true, 0.5f},
                 {"#HintMarket", false, 0.0f}, {"#QuestTooltipTexture", true, 0.0f}, {"#Other", true, 0.5f}};
    for (const auto& c : cases) {
        HintWindow w("", IPoint(), IPoint(), 0, c.frame, c.floating);
        EXPECT_EQ(w.showDelay, c.delay) << c.frame << " " << c.floating;
    }
}

TEST_F(HintTiming, AHideBeforeTheFirstUpdateAfterAShowIsIgnored)
{
    HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
    ShowFully(w);
    w.Hide(0.0f);
    w.Update(0.01f);
    w.Update(0.2f);
    ASSERT_EQ(w.value, 0.0f);
    w.Show(false);
    w.Hide(0.0f);
    EXPECT_TRUE(w.shown);
    for (int i = 0; i < 3; ++i)
        w.Update(0.1f);
    EXPECT_EQ(w.value, 1.0f);
}

TEST_F(HintTiming, HideWithZeroEndsItsDelayAtTheNextUpdateAndFadesOutInATenth)
{
    HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
    ShowFully(w);
    w.Hide(0.0f);
    EXPECT_FALSE(w.shown);
    w.Update(0.02f);
    EXPECT_FALSE(w.delayActive);
    EXPECT_EQ(w.value, 1.0f);
    w.Update(0.05f);
    EXPECT_NEAR(w.value, 0.5f, 1e-5);
    w.Update(0.06f);
    EXPECT_EQ(w.value, 0.0f);
    EXPECT_FALSE(w.fading);
}

TEST_F(HintTiming, ShowDuringAFadeOutChangesNothingAndALaterShowStartsAgain)
{
    HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
    ShowFully(w);
    w.Hide(0.0f);
    w.Update(0.01f);
    w.Update(0.05f);
    w.Show(false);
    EXPECT_FALSE(w.shown);
    w.Update(0.06f);
    EXPECT_EQ(w.value, 0.0f);
    w.Show(false);
    EXPECT_TRUE(w.shown);
    w.Update(0.01f);   // the anchored kind's delay of 0
    w.Update(0.05f);
    EXPECT_NEAR(w.value, 0.5f, 1e-5);
}

TEST_F(HintTiming, AHideDuringTheFadeInFadesOutFromTheValueReached)
{
    HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
    w.Show(false);
    w.Update(0.01f);
    w.Update(0.05f);
    ASSERT_NEAR(w.value, 0.5f, 1e-5);
    w.Hide(3.0f);   // not fully shown: no extra delay
    w.Update(0.025f);
    EXPECT_NEAR(w.value, 0.25f, 1e-5);
    w.Update(0.03f);
    EXPECT_EQ(w.value, 0.0f);
}

TEST_F(HintTiming, ShowCancelsAWaitingHideButShowAtDoesNot)
{
    for (bool viaShowAt : {false, true}) {
        SCOPED_TRACE(viaShowAt);
        HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
        ShowFully(w);
        w.Hide(1.0f);
        w.Update(0.5f);
        if (viaShowAt)
            w.ShowAt(IPoint(7, 8));
        else
            w.Show(false);
        for (int i = 0; i < 10; ++i)
            w.Update(0.1f);
        EXPECT_EQ(w.value, viaShowAt ? 0.0f : 1.0f);
        EXPECT_EQ(w.anchor, viaShowAt ? IPoint(7, 8) : IPoint());
    }
}

TEST_F(HintTiming, HideAfterShowsAtOnceAndHideNowHidesAtOnce)
{
    HintWindow w("", IPoint(), IPoint(), 0, "#HintMarket", false);
    w.ShowAt(IPoint(5, 5));
    w.SetWaitTime(0.0f);
    w.HideAfter(3.0f);
    w.Update(0.0f);
    EXPECT_EQ(w.drawAlpha, 1.0f);
    w.Update(2.9f);
    EXPECT_EQ(w.value, 1.0f);
    w.Update(0.2f);   // the wait is over
    w.Update(0.05f);
    EXPECT_NEAR(w.value, 0.5f, 1e-5);
    w.HideNow();
    w.Update(0.01f);
    EXPECT_EQ(w.drawAlpha, 0.0f);
    EXPECT_FALSE(w.shown);
    EXPECT_FALSE(w.fading);
}

// ---- drawn ----------------------------------------------------------------------------------

const Color kCorner(255, 0, 0), kEdge(0, 255, 0), kMiddle(0, 0, 255), kPointer(255, 255, 0);

// A frame picture of w × h whose corner pieces (by the borders) are red,
// edge strips green and middle blue.
std::unique_ptr<Render::Texture> FramePicture(int w, int h, int left, int right, int bottom, int top)
{
    return MakePicture(w, h, [=](int x, int y) {
        const bool sideX = x < left || x >= w - right, sideY = y < bottom || y >= h - top;
        return sideX && sideY ? kCorner : sideX || sideY ? kEdge : kMiddle;
    });
}

bool Is(const rtest::Rgba& c, const Color& expected)
{
    return std::abs(c.r - expected.red) < 8 && std::abs(c.g - expected.green) < 8 &&
           std::abs(c.b - expected.blue) < 8;
}

class HintDrawn : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("QuestTooltipTexture", FramePicture(40, 40, 14, 15, 14, 15));
        shelf.Add("HintMarket", FramePicture(64, 128, 20, 20, 70, 24));
        shelf.Add("HintMarketTopTriangle", Solid(16, 10, kPointer));
        shelf.Add("HintMarketBottomTriangle", Solid(16, 10, kPointer));
        // Its left half red-yellow, its right half white, to see the mirror.
        shelf.Add("HintMarketRightTriangle", MakePicture(10, 16, [](int x, int) {
                      return x < 5 ? kPointer : Color(255, 255, 255);
                  }));
    }
    // Fully visible at once.
    void Visible(HintWindow& w)
    {
        w.HideAfter(10.0f);
        w.Update(0.0f);
        renderDevice.BeginScene();
        w.Draw();
    }
    PictureShelf shelf;
};

TEST_F(HintDrawn, AFloatingTipMovesUnderAndLeftOfItsAnchorNearTheTopAndRightEdges)
{
    // Without a text the box is the frame only: 30 × 29 for this frame, so
    // its middle column is one pixel wide and it has no middle row.
    const struct {
        IPoint anchor;
        IPoint box;
    } cases[] = {
        {{100, 100}, {110, 110}},
        {{100, 740}, {110, 750 - 64}},   // top 15 under the anchor minus the offset
        {{1000, 100}, {960, 110}},       // right edge at the anchor minus the offset
        {{1000, 740}, {960, 686}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y));
        HintWindow w("", c.anchor, IPoint(10, 10), 0, "#QuestTooltipTexture", true);
        ASSERT_EQ(w.width, 30);
        ASSERT_EQ(w.BoxHeight(), 29);
        Visible(w);
        const int x = c.box.x, y = c.box.y;
        EXPECT_TRUE(Is(rtest::PixelRgba(x, y), kCorner));
        EXPECT_TRUE(Is(rtest::PixelRgba(x + 29, y + 28), kCorner));
        EXPECT_TRUE(Is(rtest::PixelRgba(x + 14, y + 2), kEdge));
        EXPECT_EQ(rtest::Pixel(x - 1, y), 0xFF000000u);
        EXPECT_EQ(rtest::Pixel(x, y - 1), 0xFF000000u);
        EXPECT_EQ(rtest::Pixel(x + 30, y + 28), 0xFF000000u);
        EXPECT_EQ(rtest::Pixel(x + 29, y + 29), 0xFF000000u);
        // The box rectangle is the unshifted one.
        EXPECT_EQ(w.boxRect, IRect(c.anchor.x + 10, c.anchor.y + 10, 30, 29));
    }
}

TEST_F(HintDrawn, EveryTipStaysWhollyOnTheScreen)
{
    // Without a text: the floating tip 30 × 29, the call-out 41 × 94. A
    // width of 0 keeps the layout's.
    const struct {
        const char* what;
        bool floating;
        const char* placement;
        int width;
        IPoint anchor, origin, corner;
    } cases[] = {
        {"floating, inside", true, "", 0, {100, 100}, {}, {110, 110}},
        {"floating, wide, moved left past the left edge", true, "", 600, {500, 100}, {}, {0, 110}},
        {"floating, left of the screen", true, "", 0, {-40, 300}, {}, {0, 310}},
        {"floating, under the screen", true, "", 0, {300, -30}, {}, {310, 0}},
        {"above, at the left edge", false, "Top", 0, {10, 300}, {}, {0, 300}},
        {"above, at the right edge", false, "Top", 0, {1020, 300}, {}, {983, 300}},
        // A box above its anchor that would leave at the top goes under
        // it; one under it that would leave at the bottom goes above.
        {"above, at the top edge", false, "Top", 0, {500, 700}, {}, {480, 606}},
        {"below, at the bottom edge", false, "Bottom", 0, {500, 50}, {}, {480, 50}},
        {"left of the anchor, at the left edge", false, "Right", 0, {20, 400}, {}, {0, 353}},
        {"right of the anchor, at the right edge", false, "Left", 0, {1000, 400}, {}, {983, 353}},
        {"in an owner's translated coordinates", false, "Top", 0, {0, 0}, {1010, 300}, {-27, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HintWindow w("", c.anchor, c.floating ? IPoint(10, 10) : IPoint(), 0,
                     c.floating ? "#QuestTooltipTexture" : "#HintMarket", c.floating);
        if (c.width > 0)
            w.width = c.width;
        w.SetPlacement(c.placement, 0.5f);
        if (c.floating)
            w.placement = HintWindow::Top;
        EXPECT_EQ(w.DrawnCorner(c.origin, IPoint(1024, 768)), c.corner);
    }
    // Drawn: the frame's corners at the screen's right edge.
    HintWindow right("", IPoint(1020, 300), IPoint(), 0, "#HintMarket", false);
    Visible(right);
    EXPECT_TRUE(Is(rtest::PixelRgba(1023, 301), kCorner));
    EXPECT_TRUE(Is(rtest::PixelRgba(983, 301), kCorner));
}

TEST_F(HintDrawn, NothingIsDrawnWhileTheTipIsInvisible)
{
    HintWindow w("", IPoint(100, 100), IPoint(), 0, "#QuestTooltipTexture", true);
    w.Update(0.1f);
    renderDevice.BeginScene();
    w.Draw();
    EXPECT_EQ(rtest::Pixel(105, 105), 0xFF000000u);
}

class HintWithText : public HintDrawn {
protected:
    void SetUp() override
    {
        HintDrawn::SetUp();
        UnloadAllFonts();
        texttest::LoadTestFont("default");
        text.reset(new TText("", "AAAAAAAAAA"));
    }
    void TearDown() override
    {
        text.reset();
        UnloadAllFonts();
        HintDrawn::TearDown();
    }
    texttest::ContentFolder folder;
    std::unique_ptr<TText> text;
};

TEST_F(HintWithText, TheBoxFitsTheTextAndTheTextSitsBetweenTheMargins)
{
    shelf.Add("tooltipTexture", Solid(64, 64, kMiddle));
    HintWindow framed("", IPoint(300, 300), IPoint(0, 0), 0, "#tooltipTexture", true);
    const TextSize size = text->GetSize();
    ASSERT_GT(size.width, 0);
    framed.SetText(text.get());
    EXPECT_EQ(framed.width, 30 + 30 + size.width);
    EXPECT_EQ(framed.BoxHeight(), std::max(24 + 28 + size.height, 29 + 30));
    Visible(framed);
    // White glyphs only between the side margins, on the blue box.
    int lit = 0;
    for (int x = 300; x < 300 + framed.width; ++x) {
        for (int y = 300; y < 300 + framed.BoxHeight(); ++y) {
            const rtest::Rgba c = rtest::PixelRgba(x, y);
            if (c.r > 128) {
                ++lit;
                EXPECT_GE(x, 300 + 30);
                EXPECT_LT(x, 300 + framed.width - 30);
            }
        }
    }
    EXPECT_GT(lit, 0);
    // Taking the text away again leaves a frame with nothing in it.
    framed.SetText(nullptr);
    EXPECT_EQ(framed.width, 60);
    Visible(framed);
    EXPECT_TRUE(Is(rtest::PixelRgba(330, 330), kMiddle));
}

TEST_F(HintWithText, EachPlacementCarriesItsPointerInsideTheStraightPartOfItsEdge)
{
    const IPoint anchor(500, 400);
    for (const char* placement : {"Top", "Bottom", "Right", "Left"}) {
        for (float fraction : {0.0f, 1.0f}) {
            SCOPED_TRACE(std::string(placement) + " " + std::to_string(fraction));
            HintWindow w("", anchor, IPoint(), 0, "#HintMarket", false);
            w.SetText(text.get());
            const std::string p = placement;
            // Room along the side edges; the text stays clear of the upper
            // pointer's lower rows.
            w.extraBottom = p == "Top" || p == "Bottom" ? 0 : 60;
            w.SetPlacement(placement, fraction);
            Visible(w);
            const int W = w.width, H = w.BoxHeight() + w.extraBottom;
            IPoint box = anchor;
            if (p == "Top")
                box += IPoint(-(W / 2), 0);
            else if (p == "Bottom")
                box += IPoint(-(W / 2), -H);
            else if (p == "Right")
                box += IPoint(-W, -int(float(H) * fraction));
            else
                box += IPoint(0, -int(float(H) * fraction));
            // The frame's lower-left corner piece is where the box is.
            EXPECT_TRUE(Is(rtest::PixelRgba(box.x + 1, box.y + 1), kCorner));
            if (p == "Top" || p == "Bottom") {
                const int edge = W - 40;
                const int x = box.x + 20 + (fraction == 0.0f ? 0 : edge - 16);
                const int y = p == "Top" ? box.y : box.y + H - 24;
                EXPECT_TRUE(Is(rtest::PixelRgba(x, y + 8), kPointer));
                EXPECT_TRUE(Is(rtest::PixelRgba(x + 15, y + 8), kPointer));
                // Never over a corner piece.
                EXPECT_TRUE(Is(rtest::PixelRgba(x - 1, y + 8), fraction == 0.0f ? kCorner : kEdge));
                EXPECT_TRUE(Is(rtest::PixelRgba(x + 16, y + 8), fraction == 0.0f ? kEdge : kCorner));
            } else {
                const int edge = H - 94;
                const int y = box.y + 70 + (fraction == 0.0f ? 0 : edge - 10);
                // The right one shows the image as it is, the left one mirrored.
                const int x = p == "Right" ? box.x + W - 20 : box.x + 20 - 10;
                const Color leftHalf = p == "Right" ? kPointer : Color(255, 255, 255);
                const Color rightHalf = p == "Right" ? Color(255, 255, 255) : kPointer;
                // (Rows and columns clear of the text.)
                EXPECT_TRUE(Is(rtest::PixelRgba(x + 2, y + 2), leftHalf));
                EXPECT_TRUE(Is(rtest::PixelRgba(x + 7, y + 2), rightHalf));
                const int outer = p == "Right" ? x + 8 : x + 2;
                EXPECT_TRUE(Is(rtest::PixelRgba(outer, y + (fraction == 0.0f ? -1 : 16)), kCorner));
            }
        }
    }
}

TEST_F(HintWithText, ACallOutMovedOntoTheScreenKeepsItsPointerOnTheAnchor)
{
    HintWindow w("", IPoint(990, 300), IPoint(), 0, "#HintMarket", false);
    w.SetText(text.get());
    ASSERT_GT(w.width, 2 * (1024 - 990));   // centred on the anchor it would stand out
    w.SetPlacement("Top", 0.5f);
    Visible(w);
    // The box ends at the screen's edge; the 16 pixels of the pointer lie
    // under the anchor, not in the middle of the box's lower edge.
    EXPECT_TRUE(Is(rtest::PixelRgba(1023, 301), kCorner));
    EXPECT_TRUE(Is(rtest::PixelRgba(990 - 8, 308), kPointer));
    EXPECT_TRUE(Is(rtest::PixelRgba(990 + 7, 308), kPointer));
    EXPECT_FALSE(Is(rtest::PixelRgba(1024 - w.width / 2, 308), kPointer));
}

TEST_F(HintWithText, BelowCentreFollowsThePlacementButNotTheEdgeShifts)
{
    HintWindow anchored("", IPoint(500, 400), IPoint(), 0, "#HintMarket", false);
    anchored.SetText(text.get());
    const int W = anchored.width, H = anchored.BoxHeight();
    anchored.SetPlacement("Top", 0.5f);
    EXPECT_EQ(anchored.GetBelowCentre(), IPoint(500 - W / 2 + W / 2, 360));
    anchored.SetPlacement("Bottom", 0.5f);
    EXPECT_EQ(anchored.GetBelowCentre(), IPoint(500 - W / 2 + W / 2, 400 - H - 40));
    anchored.SetPlacement("Right", 0.5f);
    EXPECT_EQ(anchored.GetBelowCentre(), IPoint(500 - W + W / 2, 400 - H / 2 - 40));

    HintWindow floating("", IPoint(1010, 750), IPoint(10, 10), 0, "#HintMarket", true);
    floating.SetText(text.get());
    EXPECT_EQ(floating.GetBelowCentre(), IPoint(1020 + floating.width / 2, 720));
}

} // namespace
