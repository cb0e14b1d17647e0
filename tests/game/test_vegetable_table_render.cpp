// The customers' table as drawn, offscreen with the real GL path: a lying
// vegetable with its shadow, the chip turning into the vegetable in flight,
// and the money jar with a coin in it. Vegetables are red, chips blue, coins
// yellow, the jar's back green; everything lies on a white ground.
#include "customers/CustomerTable.h"

#include "../render/RenderFixture.h"
#include "VegetableTestSupport.h"

#include "core/Random.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

namespace {

class TablePixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SeedRandom(1);
        white = shelf.Add("white", controlstest::Solid(600, 600, Color(255, 255, 255)));
        white->Draw(IPoint(0, 0));
    }
    // A vegetable of chip 1 in the given state at (200, 200), upright and
    // at full size.
    VegetableItem Vegetable(int state, bool mirrored, float progress = 0.0f)
    {
        VegetableItem item(0, FPoint(200.0f, 200.0f), 0);
        item.FlyFrom(1, IPoint(-1, 0), 0.0f, 1.0f);
        item.SetState(state);
        item.mirrored = mirrored;
        item.position = FPoint(200.0f, 200.0f);
        item.progress = progress;
        item.startAngle = 0.0f;
        item.startScale = 1.0f;
        return item;
    }
    static bool Red(const rtest::Rgba& c) { return c.r > 240 && c.g < 16 && c.b < 16; }

    vegtest::TableShelf shelf{true};
    filestest::ScratchFolder folder;
    Render::Texture* white = nullptr;
};

TEST_F(TablePixels, ALyingVegetableCastsItsShadowDownAndRight)
{
    // The picture covers x 181-218, y 180-219; the shadow lies (2, -3) from
    // it in the vegetable's own frame, which a mirrored vegetable turns
    // around: (-2, -3) mirrored shows on the screen where (2, -3) does.
    for (bool mirrored : {false, true}) {
        renderDevice.BeginScene();
        white->Draw(IPoint(0, 0));
        VegetableItem item = Vegetable(VegetableItem::Lying, mirrored);
        item.Draw();
        const rtest::Rgba shadow = rtest::PixelRgba(220, 178);
        EXPECT_NEAR(shadow.r, 170, 6) << mirrored;
        EXPECT_NEAR(shadow.b, 170, 6) << mirrored;
        EXPECT_TRUE(Red(rtest::PixelRgba(182, 218))) << mirrored;   // the picture over its shadow's edge
        EXPECT_TRUE(Red(rtest::PixelRgba(216, 182))) << mirrored;
        const rtest::Rgba outside = rtest::PixelRgba(179, 178);
        EXPECT_GT(outside.r, 250);
        EXPECT_GT(outside.b, 250);
    }
}

TEST_F(TablePixels, InFlightTheChipCrossFadesIntoTheVegetable)
{
    struct Case {
        float progress;
        int r, g, b;
    };
    const Case cases[] = {
        {0.1f, 0, 0, 255},      // the chip alone
        {0.25f, 0, 0, 255},     // the cross-fade starts: the vegetable still unseen
        {0.475f, 188, 8, 75},   // chip at 0.896 under the vegetable at 0.707
        {0.7f, 255, 0, 0},      // the vegetable alone
    };
    for (const Case& c : cases) {
        renderDevice.BeginScene();
        white->Draw(IPoint(0, 0));
        VegetableItem item = Vegetable(VegetableItem::Flying, false, c.progress);
        item.Draw();
        const rtest::Rgba p = rtest::PixelRgba(200, 200);
        EXPECT_NEAR(p.r, c.r, 8) << c.progress;
        EXPECT_NEAR(p.g, c.g, 8) << c.progress;
        EXPECT_NEAR(p.b, c.b, 8) << c.progress;
    }
}

TEST_F(TablePixels, TheJarShowsItsCoinsBetweenBackAndFrontUntilTheyFade)
{
    filestest::WriteFile("VegetablesOnTable.xml", vegtest::TableFile("", vegtest::kFlight, 12));
    MoneyJar jar;
    jar.state = MoneyJar::Still;
    CustomerMoney& coin = *jar.coins[0];
    coin.state = CustomerMoney::InJar;
    coin.position = coin.place;
    jar.Draw();
    // The jar at (500, 300): its pictures cover x 423-576, y 284-363.
    const rtest::Rgba glass = rtest::PixelRgba(560, 350);
    EXPECT_LT(glass.r, 16);
    EXPECT_GT(glass.g, 240);
    const rtest::Rgba gold = rtest::PixelRgba(500, 300);
    EXPECT_GT(gold.r, 240);
    EXPECT_GT(gold.g, 240);
    EXPECT_LT(gold.b, 16);
    EXPECT_GT(rtest::PixelRgba(590, 350).b, 250);   // white beside the jar

    renderDevice.BeginScene();
    white->Draw(IPoint(0, 0));
    jar.AcceptMessage(Message("Finish statistic"));
    jar.Draw();
    const rtest::Rgba gone = rtest::PixelRgba(500, 300);
    EXPECT_LT(gone.r, 16);
    EXPECT_GT(gone.g, 240);
}

} // namespace
