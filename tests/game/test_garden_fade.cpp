// The ranch's loading fade: nothing while idle, the snapshot growing in from
// the corner, opening from the centre, and the green panel sliding in.
#include "ranch/GardenFade.h"

#include "ControlsTestSupport.h"

#include "../render/RenderFixture.h"

#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

namespace {

class GardenFadeTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("GreenLoadPanel", controlstest::Solid(200, 40, Color(0, 255, 0)));
        ASSERT_TRUE(DrawGardenFadeSnapshot([] { Fill(Color(255, 0, 0)); }));
        fade.reset(new GardenFade("GardenFade"));
        Fill(Color(0, 0, 0));
    }
    void TearDown() override
    {
        fade.reset();
        ReleaseGardenFadeSnapshot();
        GardenFade::state = GardenFade::Idle;
        RenderTest::TearDown();
    }
    static void Fill(const Color& colour)
    {
        Render::TextureUploader::SetTexturing(false);
        PushColor(colour);
        DrawIRect(IRect(0, 0, 1024, 768));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    // Draws at the alpha on a black screen.
    void DrawAt(int alpha)
    {
        Fill(Color(0, 0, 0));
        fade->setColor(Color(255, 255, 255, uint8_t(alpha)));
        fade->DrawAll();
    }
    int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }

    controlstest::PictureShelf shelf;
    std::unique_ptr<GardenFade> fade;
};

TEST_F(GardenFadeTest, IdleDrawsNothing)
{
    EXPECT_EQ(GardenFade::state, GardenFade::Idle);
    DrawAt(255);
    EXPECT_EQ(Red(512, 384), 0);
    fade->AcceptMessage(Message("Init"));
    fade->AcceptMessage(Message("ReleaseResource"));
    EXPECT_EQ(GardenFade::state, GardenFade::Idle);
    EXPECT_EQ(GardenFadeSnapshot(), nullptr) << "the snapshot goes with the fade";
    DrawAt(255);
    EXPECT_EQ(Red(10, 10), 0);
    // A new fade widget starts idle whatever the last one left.
    ASSERT_TRUE(DrawGardenFadeSnapshot([] { Fill(Color(255, 0, 0)); }));
    fade->AcceptMessage(Message("Finishing"));
    GardenFade other("GardenFade");
    EXPECT_EQ(GardenFade::state, GardenFade::Idle);
}

TEST_F(GardenFadeTest, TheSnapshotGrowsFromTheCornerThenTurnsOpaque)
{
    fade->AcceptMessage(Message("Init"));
    EXPECT_EQ(GardenFade::state, GardenFade::Init);
    DrawAt(64);   // F 0.25: half the width and height, far corners clear
    EXPECT_GT(Red(2, 2), 245);
    EXPECT_LT(Red(505, 380), 20);
    EXPECT_EQ(Red(520, 100), 0);
    EXPECT_EQ(Red(100, 390), 0);
    DrawAt(191);  // F 0.75: all of it, far corners at alpha 127
    EXPECT_GT(Red(2, 2), 245);
    EXPECT_NEAR(Red(1022, 766), 127, 4);
    EXPECT_NEAR(Red(1022, 2), 127, 4);
}

TEST_F(GardenFadeTest, FinishingZoomsThenOpensFromTheCentre)
{
    fade->AcceptMessage(Message("Finishing"));
    DrawAt(153);  // F 0.6: whole and zoomed a little: the screen stays covered
    for (const IPoint p : {IPoint(1, 1), IPoint(1022, 766), IPoint(512, 384)})
        EXPECT_GT(Red(p.x, p.y), 245) << p.x << "," << p.y;
    DrawAt(25);   // F 0.1 (Q 0.2): clear inside, the edges at alpha 128
    EXPECT_LT(Red(512, 384), 5);
    EXPECT_LT(Red(400, 300), 5);
    // The screen's edge is at alpha 128; the zoom moves it just outside.
    for (const IPoint p : {IPoint(1, 1), IPoint(1022, 766)}) {
        EXPECT_GT(Red(p.x, p.y), 60) << p.x << "," << p.y;
        EXPECT_LE(Red(p.x, p.y), 131) << p.x << "," << p.y;
    }
    EXPECT_LT(Red(110, 90), Red(40, 30)) << "fading towards the inner rectangle";
}

TEST_F(GardenFadeTest, ThePanelSlidesInOnlyInTheLastFifth)
{
    fade->AcceptMessage(Message("Init"));
    DrawAt(204);  // F 0.8
    EXPECT_LT(rtest::PixelRgba(512, 738).g, 5);
    DrawAt(255);
    const rtest::Rgba centre = rtest::PixelRgba(512, 738);
    EXPECT_GT(centre.g, 245);
    EXPECT_LT(centre.r, 10);
    // Centred 30 below the top edge, 40 high.
    EXPECT_GT(rtest::PixelRgba(512, 720).g, 245);
    EXPECT_LT(rtest::PixelRgba(512, 760).g, 5);
    EXPECT_LT(rtest::PixelRgba(400, 738).g, 5);
}

} // namespace
