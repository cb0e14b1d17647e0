// The hub built from the shipped content: its settings, slot table, texts,
// sounds and effect read without a gap, and the ranch shop, design mode and
// buy mode draw offscreen where their panels stand. A slot's hit area is the
// shadow picture as it is drawn, the right way up.
//
// With HM_SHOP_SHOTS set to a folder, the three frames are also written
// there as PPM pictures to look at.
#include "hub/Shop.h"
#include "controls/SolidRect.h"

#include "HubTestSupport.h"

#include "app/ResourceManager.h"
#include "core/DiskIndex.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectsContainer.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

class ShopContent : public hubtest::HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        ForgetDiskIndex();
        Core::SetResourceManager(&manager);
        // The hub's frame pictures are the ranch's.
        for (const char* file : {"hub/resources.xml", "hub/shop_resources.xml", "hub/logo_resources.xml",
                                 "controls/resources.xml",
                                 "ranch/resources.xml", "widgets/resources.xml"})
            manager.LoadResourceFile(file);
        for (const char* group : {"Hub", "Shop", "Controls", "Garden"})
            manager.UploadGroup(group);
        Core::LoadText("hub/shop_texts.xml");
        LoadEffectLibrary("hub/ShopEffects.xml", "Shop");
        gameInfo.SetMoreButton(false);
    }
    void TearDown() override
    {
        shop.reset();
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        ForgetDiskIndex();
        HubTest::TearDown();
    }
    void Make()
    {
        shop.reset(new Shop("Shop"));
        shop->money.SetMoney(100000);
    }
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.05f)
            shop->Update(0.05f);
    }
    bool Drawn(int x, int y) { return rtest::Pixel(x, y) != 0xFF000000u; }
    void Frame(const char* name)
    {
        renderDevice.BeginScene();
        shop->Draw();
        const char* folder = std::getenv("HM_SHOP_SHOTS");
        if (!folder)
            return;
        FILE* f = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6\n1024 768\n255\n");
        for (int y = 767; y >= 0; --y)
            for (int x = 0; x < 1024; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                const unsigned char rgb[3] = {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }

    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
    std::unique_ptr<Shop> shop;
};

TEST_F(ShopContent, TheShippedHubReadsWithoutAGap)
{
    Make();
    EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Resource not found"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("SlidePanel"), std::string::npos) << Log();
    ASSERT_EQ(shop->slotIcons.GetPurchaseCount(), 20);
    EXPECT_EQ(shop->shopSlots.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(shop->slotIcons.GetIconCount(i), 3) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(shop->slotIcons.GetIconTexture(i, k), nullptr) << i << "," << k;
    }
    EXPECT_EQ(shop->dogButtons.GetButtons().size(), 3u);
    EXPECT_NE(shop->menuPanelLeft->FindButton("StartGame"), nullptr);
    EXPECT_NE(shop->shopPanelRight->FindButton("StartGame"), nullptr);
    for (Render::Texture* t : {shop->cellTexture, shop->slotShadow, shop->designSlotShadow, shop->tooltipMoneyTexture})
        EXPECT_NE(t, nullptr);
    for (const char* id : {"NoMoney", "AlreadyBuy", "CloseSlot", "Shop_BedsState", "Shop_House3"})
        EXPECT_NE(Core::GetTextTable().GetText(id), &Core::GetTextTable().emptyText) << id;
    // Every sound the shop plays is listed with a file that exists.
    TiXmlDocument resources;
    ASSERT_TRUE(resources.LoadFile("hub/shop_resources.xml"));
    std::map<std::string, std::string> samples;
    for (TiXmlElement* e = resources.RootElement()->FirstChildElement("Sounds")->FirstChildElement("sample"); e;
         e = e->NextSiblingElement("sample"))
        samples[e->Attribute("id")] = e->Attribute("path");
    for (const char* sample : {"ClickOnSlot", "ClickOnVariant", "ClickNoMoney", "ClickNoActiveSlot", "ClickLock",
                               "RanchPanelIn"}) {
        ASSERT_EQ(samples.count(sample), 1u) << sample;
        EXPECT_TRUE(std::filesystem::exists(samples[sample])) << sample;
    }
    EffectsContainer effects;
    EXPECT_NE(effects.AddEffect("SlotEffect"), nullptr);
}

TEST_F(ShopContent, RanchShopDesignAndBuyModeDrawWhereTheirPanelsStand)
{
    Make();
    // The ranch shop: the board, four icons, the money side and the way on.
    shop->SlidePanelsIn();
    Run(1.0f);
    Frame("shop_mode0");
    const FPoint shopAt = shop->shopPanel->GetPosition("");
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(Drawn(int(shopAt.x) + 169 + 98 * k, 45)) << k;
    EXPECT_TRUE(Drawn(10 + 150, 55));  // "Design"
    EXPECT_TRUE(Drawn(815 + 75, 50));  // "StartGame"

    // Design mode: the strip shows the slots inside its window only.
    shop->SlidePanelsOut();
    Run(1.0f);
    shop->mode = Shop::Design;
    shop->SlidePanelsIn();
    Run(1.0f);
    Frame("shop_mode2");
    const FPoint designAt = shop->designPanel->GetPosition("");
    EXPECT_TRUE(Drawn(int(designAt.x) + 180, 53));           // slot 0, inside the window
    EXPECT_FALSE(Drawn(int(designAt.x) + 180 + 98 * 4, 53)); // slot 4, past its right edge
    EXPECT_TRUE(Drawn(int(designAt.x) + 144, 6));            // the scroller's runner

    // Buy mode from the shop: three cells round the purchase's icon place.
    shop->mode = Shop::RanchShop;
    shop->SlidePanelsIn();
    Run(1.0f);
    shop->OpenBuyMode(0);
    Run(1.5f);
    EXPECT_EQ(shop->mode, Shop::Buy);
    shop->Draw();
    shop->MouseMove(IPoint(512, 300));
    Run(1.0f);
    Frame("shop_mode3");
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Drawn(512 + 105 * (k - 1), 300)) << k;
    EXPECT_FALSE(Drawn(int(shopAt.x) + 169 + 98, 45)); // the shop panel is out
    EXPECT_EQ(shop->activePrice, shop->cells[1]->price);
    EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << Log();
}

TEST_F(ShopContent, ASlotsHitAreaIsItsShadowAsDrawn)
{
    Make();
    Render::Texture* shadow = shop->slotShadow;
    ASSERT_NE(shadow, nullptr);
    // The shipped shadow is clear at its upper corners and full at its lower
    // ones, so a picture read upside down would not match.
    PurchaseSlot slot(shop->slotIcons, shop->money, nullptr, shadow, IPoint(300, 200), 0, false);
    const IPoint corner(300 - shadow->imageWidth / 2, 200 - shadow->imageHeight / 2);
    renderDevice.BeginScene();
    rtest::UseVertexColour();
    DrawIRect(IRect(corner.x - 2, corner.y - 2, shadow->imageWidth + 4, shadow->imageHeight + 4));
    shadow->Draw(corner);
    int inside = 0, outside = 0;
    for (int dy = 1; dy <= 77; dy += 2)
        for (int dx = 1; dx <= 97; dx += 2) {
            const IPoint p(corner.x + dx, corner.y + dy);
            const bool shaded = rtest::Pixel(p.x, p.y) != 0xFFFFFFFFu;
            EXPECT_EQ(slot.IsInside(p), shaded) << dx << "," << dy;
            (shaded ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 20);
    EXPECT_TRUE(slot.IsInside(corner + IPoint(8, 8)));
    EXPECT_FALSE(slot.IsInside(corner + IPoint(8, 72)));
}

TEST_F(ShopContent, TheShopsLayerShowsTheRanchShop)
{
    GUI::RegisterEngineWidgetTypes();
    GUI::RegisterWidgetType("SolidRect", &CreateGameSolidRect);
    GUI::RegisterWidgetType("Shop", &CreateShop);
    {
        Core::GUIManager gui;
        gui.LoadLayers("hub/shop_layer.xml");
        ASSERT_TRUE(gui.HasLayer("Shop"));
        Layer* layer = gui.getLayer("Shop");
        auto* hub = dynamic_cast<Shop*>(layer->getWidget("Shop"));
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(hub->mode, Shop::RanchShop);
        layer->Init();
        layer->Update(0.1f);
        renderDevice.BeginScene();
        layer->Draw(1.0f, 0.0f);
        // The shop's panels start in: the first slot's icon stands on its
        // board; the middle is left to the ranch under the hub.
        EXPECT_TRUE(Drawn(260 + 169, 45));
        EXPECT_FALSE(Drawn(512, 600));
        layer->Deinit();
    }
    GUI::ClearWidgetTypes();
    EXPECT_EQ(Log().find("Assertion failed"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Resource not found"), std::string::npos) << Log();
}

} // namespace
