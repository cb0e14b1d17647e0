// The rain drawn on the real GL path: the darkened sky's gradient, the
// number of rain layers for the strength (never more than four), no layers
// without the rain's picture, and the lightning's additive flash.
#include "ranch/Garden.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace controlstest;

namespace {

namespace fs = std::filesystem;

class RanchRainDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        // Black at a quarter's opacity: each layer darkens what is under it
        // by that much, whatever its tint.
        rain = shelf.Add("Rain", Solid(64, 64, Color(0, 0, 0, 64)));
        garden = std::make_unique<Garden>("Garden");
        ASSERT_EQ(garden->rainTexture, rain);
    }
    void TearDown() override
    {
        garden.reset();
        RenderTest::TearDown();
    }
    // A white frame.
    static void WhiteFrame()
    {
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(255, 255, 255, 255));
        DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
    }
    static int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }

    filestest::ScratchFolder folder;
    gametest::ErrorBoxCapture boxes;
    PictureShelf shelf;
    Render::Texture* rain = nullptr;
    std::unique_ptr<Garden> garden;
};

TEST_F(RanchRainDrawn, SkyDarkensDownTheScreenWithTheStrength)
{
    garden->rainTexture = nullptr;  // the sky alone
    garden->rainDarkness = 1.0f;
    // Strength 1.0: the sky's alphas 32 at y 0, 110 at y 500, 160 at y 768.
    WhiteFrame();
    garden->DrawRain(1.0f);
    EXPECT_NEAR(Red(512, 0), 255 - 32, 2);
    EXPECT_NEAR(Red(512, 500), 255 - 110, 2);
    EXPECT_NEAR(Red(512, 250), 255 - 71, 3);
    EXPECT_NEAR(Red(10, 767), 255 - 160, 2);
    EXPECT_NEAR(rtest::PixelRgba(512, 767).b, 255 - 160 + 160 * 64 / 255, 2);
    // Halfway up the range the darkening is half as deep.
    WhiteFrame();
    garden->DrawRain(0.65f);
    EXPECT_NEAR(Red(512, 767), 255 - 80, 2);
    // 0.3 and below: the sky quads are empty; 0 draws nothing at all.
    for (float strength : {0.3f, 0.0f}) {
        WhiteFrame();
        garden->DrawRain(strength);
        EXPECT_EQ(Red(512, 0), 255) << strength;
        EXPECT_EQ(Red(512, 767), 255) << strength;
    }
}

TEST_F(RanchRainDrawn, LayersGrowWithTheStrengthUpToFour)
{
    garden->rainDarkness = 0.0f;  // the layers alone
    garden->rainClock = 3.7f;
    struct Case { float strength; int layers; } cases[] = {
        {0.3f, 0}, {0.3f + 0.7f / 3.0f, 1}, {0.3f + 0.7f * 2.0f / 3.0f, 2}, {1.0f, 3}, {2.4f, 4}};
    for (const Case& c : cases) {
        WhiteFrame();
        garden->DrawRain(c.strength);
        const int expected = static_cast<int>(255.0 * std::pow(1.0 - 64.0 / 255.0, c.layers) + 0.5);
        for (IPoint p : {IPoint(3, 3), IPoint(512, 384), IPoint(1020, 760)})
            EXPECT_NEAR(Red(p.x, p.y), expected, 3) << c.strength << " at " << p.x << "," << p.y;
    }
    // Without the rain's picture there are no layers.
    garden->rainTexture = nullptr;
    WhiteFrame();
    garden->DrawRain(1.0f);
    EXPECT_EQ(Red(512, 384), 255);
}

TEST_F(RanchRainDrawn, FlashAddsAFifthOfItsBrightness)
{
    garden->rainTexture = nullptr;
    garden->flashSpline.addKey(255.0f);
    garden->flashSpline.addKey(255.0f);
    garden->flashSpline.CalculateGradient(false);
    garden->flashDuration = 1.0f;
    garden->flashTimer = 0.5f;
    for (bool flash : {false, true}) {
        garden->flashActive = flash;
        renderDevice.BeginScene();
        garden->DrawRain(0.3f);
        EXPECT_NEAR(Red(512, 384), flash ? 51 : 0, 2) << flash;
    }
    // The normal blend is back: an opaque white rect covers the flash.
    WhiteFrame();
    EXPECT_EQ(Red(512, 384), 255);
}

} // namespace
