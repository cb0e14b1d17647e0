// The shipped hidden-object scene (content/ispy), read through the resource
// manager and drawn offscreen: its pictures, things to find, shadow, rays
// and effects are all there, and a found item flies off.
#include "base/GameSounds.h"
#include "ispy/ISpyField.h"
#include "ISpyContentTest.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class Quiet : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

class ISpyContent : public testsupport::ISpyContentTest<Quiet>
{
protected:
    void Load(const std::string& group = std::string())
    {
        ISpyLevelInfo level;
        level.resourceGroup = "ISpyCh1";
        level.path = "ispy\\Ch1.xml";
        level.group = group;
        field.LoadScene(level);
    }
};

TEST_F(ISpyContent, TheFirstSceneHasItsPicturesThingsToFindShadowAndRays)
{
    Load();
    ASSERT_EQ(field.items.size(), 11u);
    std::vector<std::string> names;
    for (const PurchaseEntry& e : field.purchases)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Bottle", "Key", "Pear", "cups"}));
    EXPECT_EQ(field.level.count, 7);
    for (auto& item : field.items) {
        EXPECT_NE(item->texture, nullptr) << item->objectId;
        if (!item->name.empty()) {
            EXPECT_TRUE(item->HitTest(item->position)) << item->objectId;
        }
    }
    EXPECT_FALSE(Item("apple")->HitTest(Item("apple")->position + IPoint(19, 19))); // a clear corner
    EXPECT_EQ(Item("bottle_shade")->shadowOwner, "bottle");
    EXPECT_EQ(Item("bow")->parent.get(), Item("bottle"));
    // The bottle's bow goes with the bottle, as its shadow does.
    EXPECT_EQ(Item("bow")->shadowOwner, "bottle");
    auto* rays = dynamic_cast<ISpyLightRays*>(Item("sunlight"));
    ASSERT_NE(rays, nullptr);
    EXPECT_NE(rays->rayTexture, nullptr);
    EXPECT_EQ(rays->rays.size(), 24u);
    EXPECT_GT(field.flightCurves.scale.keyCount(), 2u);

    Load("kitchen");
    EXPECT_EQ(field.purchases.size(), 3u);
    EXPECT_EQ(field.level.count, 5);
    EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
}

TEST_F(ISpyContent, TheSceneIsDrawnAndAFoundItemFliesToItsLine)
{
    Load();
    for (int i = 0; i < 10; ++i)
        field.Update(0.1f);
    renderDevice.BeginScene();
    field.Draw();
    const rtest::Rgba apple = rtest::PixelRgba(640, 300);
    EXPECT_GT(apple.r, 150);
    EXPECT_LT(apple.g, 120);
    // The bow on the bottle's neck.
    int bow = 0;
    for (int x = 540; x < 580; ++x)
        for (int y = 160; y < 200; ++y) {
            const rtest::Rgba c = rtest::PixelRgba(x, y);
            bow += c.r > 150 && c.g < 90;
        }
    EXPECT_GT(bow, 40);
    EXPECT_NE(rtest::Pixel(5, 5), 0xFF000000u);       // the room, drawn at twice its size
    EXPECT_NE(rtest::Pixel(1018, 762), 0xFF000000u);

    ASSERT_TRUE(field.MouseDown(IPoint(640, 300)));
    for (int i = 0; i < 60 && screen->found.empty(); ++i) {
        field.Update(0.1f);
        if (i % 6 != 0)
            continue; // a whole-screen frame is slow on a software renderer
        renderDevice.BeginScene();
        field.Draw();
        field.DrawFoundShades();
        field.DrawFound();
    }
    EXPECT_EQ(screen->found, std::vector<std::string>{"apple"});
    EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
}

} // namespace
