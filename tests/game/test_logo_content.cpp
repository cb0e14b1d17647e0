// The shipped title and credits (content/MainMenuLogo_Settings.xml,
// Credits_Settings.xml and their pictures) read through the resource
// manager and drawn offscreen: the title at rest with its premium badge,
// and the credits' maker logo once it has appeared.
#include "frontend/Credits.h"
#include "frontend/MainMenuLogo.h"

#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "base/GameInfo.h"
#include "core/IResourceManager.h"
#include "core/Message.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class LogoContent : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        previousPremium = gameInfo.PremiumMode();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        manager.LoadResourceFile("hub/logo_resources.xml");
        manager.LoadResourceFile("periphery/credits_resources.xml");
        manager.UploadGroup("Shop");
        manager.UploadGroup("Credits");
    }
    void TearDown() override
    {
        gameInfo.SetPremiumMode(previousPremium);
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        Core::messageManager.ClearAll();
        RenderTest::TearDown();
    }

    std::filesystem::path previous;
    bool previousPremium = false;
    Core::ResourceManagerImpl manager;
};

TEST_F(LogoContent, TheTitleRestsOnItsBoardWithThePremiumBadgeBelow)
{
    gameInfo.SetPremiumMode(true);
    MainMenuLogo logo;
    logo.LoadSettings();
    ASSERT_EQ(logo.layers.size(), 7u);
    ASSERT_NE(logo.badge, nullptr);
    logo.StartAppear();
    for (int i = 0; i < 80 && (logo.state != MainMenuLogo::State::Normal || logo.dropping); ++i)
        logo.Update(0.1f);
    EXPECT_EQ(logo.state, MainMenuLogo::State::Normal);
    EXPECT_FALSE(logo.dropping);
    renderDevice.BeginScene();
    logo.Draw();
    // The board's planks near its lower edge, and the badge's red face.
    const rtest::Rgba board = rtest::PixelRgba(232 + 280, 470 + 30);
    EXPECT_GT(board.r, board.b + 60) << board.r << " " << board.g << " " << board.b;
    const rtest::Rgba badge = rtest::PixelRgba(686, 660);
    EXPECT_GT(badge.r, 150);
    EXPECT_LT(badge.g, 100);
    // The cords hang from the badge's two ends: the badge lies just under
    // the foot of each (a little inside it), not the board or the sky.
    for (const IPoint foot : {IPoint(686 - 150 + 8, 660 - 1 - 6), IPoint(686 + 134 - 8, 660 + 13 - 6)}) {
        const rtest::Rgba c = rtest::PixelRgba(foot.x, foot.y);
        EXPECT_GT(c.r, 120) << foot.x;
        EXPECT_LT(c.g, 60) << foot.x;
    }
}

TEST_F(LogoContent, ThePremiumBadgeCoversNoLetterOfTheTitle)
{
    // The title's gold letters counted over the board, drawn at rest without
    // and with the badge: the badge may hide none of them.
    auto goldAtRest = [](bool premium) {
        gameInfo.SetPremiumMode(premium);
        MainMenuLogo logo;
        logo.LoadSettings();
        logo.StartAppear();
        for (int i = 0; i < 80 && (logo.state != MainMenuLogo::State::Normal || logo.dropping); ++i)
            logo.Update(0.1f);
        renderDevice.BeginScene();
        logo.Draw();
        int gold = 0;
        for (int y = 470; y < 720; ++y)
            for (int x = 232; x < 800; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                gold += c.r > 220 && c.g > 180 && c.b < 120;
            }
        return gold;
    };
    const int plain = goldAtRest(false);
    ASSERT_GT(plain, 1000);
    EXPECT_EQ(goldAtRest(true), plain);
}

TEST_F(LogoContent, TheCreditsShowTheMakerLogoAfterItsAppearing)
{
    Credits credits("Credits", nullptr);
    ASSERT_NE(credits.makerLogo, nullptr);
    ASSERT_EQ(credits.scenes.size(), 2u);
    credits.AcceptMessage(Message("Reset"));
    credits.AcceptMessage(Message("StartAppear"));
    for (int i = 0; i < 30; ++i)
        credits.Update(0.1f);
    EXPECT_EQ(credits.makerLogo->state, BrevantLogo::Shown);
    EXPECT_EQ(credits.scenes[0].cards[0].state, Credits::Card::Appear);
    renderDevice.BeginScene();
    credits.Draw();
    int cream = 0;
    for (int y = 400; y < 500; y += 2)
        for (int x = 330; x < 700; x += 2) {
            const rtest::Rgba c = rtest::PixelRgba(x, y);
            cream += c.r > 230 && c.g > 215 && c.b > 160 && c.b < 235;
        }
    EXPECT_GT(cream, 50);
}

} // namespace
