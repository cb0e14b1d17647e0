// The match-3 tutorial as drawn, offscreen with the real GL path: the
// window's nine-slice frame and its pop-in scale, the arrows by direction
// with their shadow halves, the hint's additive glows and the two groups of
// cell highlights.
#include "ControlsTestSupport.h"
#include "Match3TestSupport.h"

#include "match3/Match3Hint.h"
#include "match3/Match3TrainWindow.h"
#include "match3/TutorialCells.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"

#include "core/Xml.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>

using controlstest::MakePicture;
using controlstest::PictureShelf;
using controlstest::Solid;

namespace {

const Color kCorner(255, 0, 0), kEdge(0, 255, 0), kMiddle(0, 0, 255);
const Color kTip(255, 0, 0), kTail(255, 255, 0), kShadow(0, 0, 128);

// Each channel within 10 of the colour scaled by `alpha`.
bool Is(const rtest::Rgba& c, const Color& expected, float alpha = 1.0f)
{
    auto near = [alpha](int got, int want) { return std::abs(got - int(want * alpha + 0.5f)) <= 10; };
    return near(c.r, expected.red) && near(c.g, expected.green) && near(c.b, expected.blue);
}

bool Black(const rtest::Rgba& c)
{
    return c.r + c.g + c.b < 10;
}

std::string Describe(int x, int y)
{
    const rtest::Rgba c = rtest::PixelRgba(x, y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(c.r) + "," +
           std::to_string(c.g) + "," + std::to_string(c.b);
}

class TutorialPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The frame: corners of the 35-pixel border red, edges green, middle blue.
        shelf.Add("HintWindowMatch3", MakePicture(128, 128, [](int x, int y) {
                      const bool sideX = x < 35 || x >= 128 - 35, sideY = y < 35 || y >= 128 - 35;
                      return sideX && sideY ? kCorner : sideX || sideY ? kEdge : kMiddle;
                  }));
        // The arrow on the left half (its lower half, the tip, red; its tail
        // yellow), the shadow on the right half.
        shelf.Add("ARROW", MakePicture(128, 256, [](int x, int y) {
                      return x >= 64 ? kShadow : y < 128 ? kTip : kTail;
                  }));
    }

    void TearDown() override
    {
        // The shared pictures of the hint and the highlights point into this
        // shelf: let them forget it before it goes.
        PictureShelf empty;
        Match3Hint::LoadTexture();
        TutorialCells::LoadTextures();
        RenderTest::TearDown();
    }

    bool Read(Match3TrainWindow& window, const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        return window.Read(document.RootElement());
    }

    void Draw(Match3TrainWindow& window)
    {
        renderDevice.BeginScene();
        window.Draw();
    }

    filestest::LogCapture log;
    m3test::RecordingTutorial tutorial;   // hears "KillTrainWindow"
    PictureShelf shelf;
};

TEST_F(TutorialPixels, TheFrameKeepsItsCornersAndPopsInAboutItsCentre)
{
    Match3TrainWindow window;
    ASSERT_TRUE(Read(window, "<TrainLayer textId='none' minWidth='300'><pos x='200' y='300'/></TrainLayer>"));
    ASSERT_EQ(window.width, 300);
    ASSERT_EQ(window.height, 95);
    window.AcceptMessage(Message("StartTrain"));
    Draw(window);
    EXPECT_TRUE(Black(rtest::PixelRgba(350, 347))) << "nothing during the start delay";

    // 0.4 s into the pop-in: alpha 2/3 and the overshoot to 1.1 about the
    // centre (350, 347.5), so the frame reaches 15 pixels further left.
    window.Update(0.2f);
    window.Update(0.2f);
    ASSERT_NEAR(window.scale, 1.1f, 1e-3f);
    Draw(window);
    EXPECT_TRUE(Is(rtest::PixelRgba(188, 298), kCorner, 2.0f / 3.0f)) << Describe(188, 298);
    EXPECT_TRUE(Is(rtest::PixelRgba(188, 347), kEdge, 2.0f / 3.0f)) << Describe(188, 347);
    EXPECT_TRUE(Black(rtest::PixelRgba(183, 347))) << Describe(183, 347);

    // Settled: the corners keep 35 pixels, the edges and middle stretch.
    window.Update(1.0f);
    ASSERT_EQ(window.scale, 1.0f);
    Draw(window);
    const struct {
        int x, y;
        Color colour;
    } pixels[] = {
        {201, 301, kCorner}, {233, 333, kCorner}, {498, 393, kCorner}, {466, 361, kCorner},   // corners
        {236, 302, kEdge},   {463, 302, kEdge},   {202, 337, kEdge},   {497, 357, kEdge},     // edges
        {236, 337, kMiddle}, {350, 347, kMiddle}, {463, 357, kMiddle},                        // middle
    };
    for (const auto& p : pixels)
        EXPECT_TRUE(Is(rtest::PixelRgba(p.x, p.y), p.colour)) << Describe(p.x, p.y);
    for (const IPoint outside : {IPoint(199, 301), IPoint(201, 299), IPoint(500, 393), IPoint(498, 395),
                                 IPoint(188, 347)})
        EXPECT_TRUE(Black(rtest::PixelRgba(outside.x, outside.y))) << Describe(outside.x, outside.y);
}

TEST_F(TutorialPixels, ArrowsPointTheirTipsByDirectionOverTheirShadow)
{
    Match3TrainWindow window;
    ASSERT_TRUE(Read(window, "<TrainLayer textId='none'><pos x='0' y='0'/>"
                             "<arrow x='150' y='600'/><arrow x='350' y='600' direction='up'/>"
                             "<arrow x='550' y='600' direction='left'/><arrow x='800' y='600' direction='right'/>"
                             "<arrow x='150' y='300' size='0.5'/></TrainLayer>"));
    window.AcceptMessage(Message("StartTrain"));
    window.Update(0.2f);
    window.Update(1.0f);
    // At elapsed 0 the arrows do not bounce; the squash is |0.15 sin 45°|.
    window.elapsed = 0.0f;
    Draw(window);
    // A point 15 pixels along the arrow from where it points is its tip; 68
    // pixels along, its tail. The shadow lies 4 right and 4 down.
    const struct {
        IPoint tip, tail;
    } arrows[] = {
        {{150, 615}, {150, 668}},   // "down": the tail above
        {{350, 585}, {350, 532}},   // "up"
        {{565, 600}, {618, 600}},   // "left": the tail to the right
        {{785, 600}, {732, 600}},   // "right"
    };
    for (const auto& a : arrows) {
        EXPECT_TRUE(Is(rtest::PixelRgba(a.tip.x, a.tip.y), kTip)) << Describe(a.tip.x, a.tip.y);
        EXPECT_TRUE(Is(rtest::PixelRgba(a.tail.x, a.tail.y), kTail)) << Describe(a.tail.x, a.tail.y);
    }
    // The "down" arrow spans x 150 − 32·1.206 .. 150 + 28·1.206 and starts
    // 13.6 below its point; its shadow pokes out right and below.
    EXPECT_TRUE(Is(rtest::PixelRgba(186, 640), kShadow)) << Describe(186, 640);
    EXPECT_TRUE(Is(rtest::PixelRgba(150, 584), kShadow)) << Describe(150, 584);
    EXPECT_TRUE(Black(rtest::PixelRgba(190, 640))) << Describe(190, 640);
    EXPECT_TRUE(Black(rtest::PixelRgba(150, 580))) << Describe(150, 580);
    // Size 0.5 halves it: its tail ends about 43 pixels up.
    EXPECT_TRUE(Is(rtest::PixelRgba(150, 330), kTail)) << Describe(150, 330);
    EXPECT_TRUE(Black(rtest::PixelRgba(150, 350))) << Describe(150, 350);
}

TEST_F(TutorialPixels, TheCheckBoxSitsAboveTheBottomMiddleAndAReleaseOnItKeepsTheWindow)
{
    shelf.Add("tick", Solid(20, 20, Color(0, 255, 255)));
    shelf.Add("box", Solid(20, 20, Color(255, 0, 255)));
    Match3TrainWindow window;
    ASSERT_TRUE(Read(window, "<TrainLayer textId='none' minWidth='200'><pos x='100' y='100'/>"
                             "<CheckBoxQuillet name='ignored'><position x='-10' y='0'/><text id='none'/>"
                             "<texture tickNormal='tick' tickActive='tick' boxNormal='box' boxActive='box'/>"
                             "</CheckBoxQuillet></TrainLayer>"));
    ASSERT_EQ(window.height, 130);
    ASSERT_EQ(window.clickOrigin, IPoint(200, 140));
    window.AcceptMessage(Message("StartTrain"));
    window.Update(0.2f);
    window.Update(1.5f);
    Draw(window);
    // Checked after "StartTrain": the tick over the box, from 10 left of the
    // middle and 40 up.
    EXPECT_TRUE(Is(rtest::PixelRgba(195, 145), Color(0, 255, 255))) << Describe(195, 145);
    EXPECT_TRUE(Is(rtest::PixelRgba(185, 150), kMiddle)) << Describe(185, 150);

    window.MouseUp(IPoint(195, 145));
    EXPECT_FALSE(window.hidden) << "released over the check box";
    window.MouseUp(IPoint(250, 200));
    EXPECT_TRUE(window.hidden);
}

TEST_F(TutorialPixels, GlowsAddUpAndShrinkWithAge)
{
    shelf.Add("LightElement", Solid(32, 32, Color(255, 255, 255)));
    Match3Hint::LoadTexture();
    Match3Hint hint;
    hint.hidden = false;
    hint.alpha = 1.0f;
    auto glow = [](float x, float y, float age) {
        HintLightParticle p;
        p.x = x;
        p.y = y;
        p.age = age;
        p.color = Color(0, 0, 255);
        return p;
    };
    // Two new glows on one spot (each 19 pixels wide at scale 0.6) and one
    // half way through its life (half as wide).
    hint.glows = {glow(300, 300, 0.0f), glow(300, 300, 0.0f), glow(500, 300, 0.5f)};
    renderDevice.BeginScene();
    hint.Draw();
    EXPECT_GT(rtest::PixelRgba(300, 300).b, 240) << "two glows at half alpha add up";
    EXPECT_LT(rtest::PixelRgba(300, 300).r, 10);
    EXPECT_GT(rtest::PixelRgba(308, 300).b, 240);
    EXPECT_TRUE(Black(rtest::PixelRgba(311, 300))) << Describe(311, 300);
    EXPECT_NEAR(rtest::PixelRgba(500, 300).b, 128, 10) << "one glow at half alpha";
    EXPECT_GT(rtest::PixelRgba(503, 300).b, 100);
    EXPECT_TRUE(Black(rtest::PixelRgba(506, 300))) << Describe(506, 300);

    // Hidden, or without its picture, it draws nothing.
    hint.hidden = true;
    renderDevice.BeginScene();
    hint.Draw();
    EXPECT_TRUE(Black(rtest::PixelRgba(300, 300)));
}

TEST_F(TutorialPixels, HighlightsDrawInTwoGroups)
{
    shelf.Add("golden_piece", Solid(44, 44, Color(255, 0, 0)));
    shelf.Add("ace", Solid(44, 44, Color(0, 255, 0)));
    TutorialCells::LoadTextures();
    TutorialCells cells;
    cells.Build("gold", IPoint(200, 200));
    cells.Build("ace", IPoint(400, 200));
    cells.Build("box1", IPoint(600, 200));   // no picture: nothing drawn, nothing broken
    renderDevice.BeginScene();
    cells.HasSimple();
    EXPECT_GT(rtest::PixelRgba(200, 200).r, 100) << Describe(200, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(400, 200)));
    EXPECT_TRUE(Black(rtest::PixelRgba(223, 200))) << "a 44-pixel picture centred on the cell";
    renderDevice.BeginScene();
    cells.HasGold();
    EXPECT_TRUE(Black(rtest::PixelRgba(200, 200)));
    EXPECT_GT(rtest::PixelRgba(400, 200).g, 100) << Describe(400, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(600, 200)));
}

} // namespace
