// The shipped hidden-object scene (content/ispy), read through the resource
// manager and drawn offscreen: its pictures, things to find, shadow, rays
// and effects are all there, and a found item flies off.
#include "base/GameSounds.h"
#include "ispy/ISpyField.h"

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

// Wants every item; the list's line is at the top right.
class WantAll : public GUI::Widget
{
public:
    WantAll() : GUI::Widget("ISpyField") {}
    Message QueryState(const Message& query) override
    {
        if (query.is("Is Need"))
            return Message("ItemFound");
        Message answer("Customer Pos");
        answer.getVariables().setPoint("pos", IPoint(900, 700));
        return answer;
    }
    void AcceptMessage(const Message& message) override
    {
        if (message.is("Find Item"))
            found.push_back(message.getData());
    }
    std::vector<std::string> found;
};

class ISpyContent : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        SetGameSounds(&quiet);
        manager.LoadResourceFile("ispy/resources.xml");
        ASSERT_TRUE(LoadEffectLibrary("effects/ISpyLevelEffects.xml", "Common"));
        screen = new WantAll();
        auto* layer = new Layer("ISpyField");
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
    }
    void TearDown() override
    {
        field.ClearResource();
        // The library's effects hold this manager's pictures.
        ClearEffectLibrary();
        Core::guiManager().DeleteAllLayers();
        SetGameSounds(nullptr);
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }
    void Load(const std::string& group = std::string())
    {
        ISpyLevelInfo level;
        level.resourceGroup = "ISpyCh1";
        level.path = "ispy\\Ch1.xml";
        level.group = group;
        field.LoadScene(level);
    }
    ISpyItem* Item(const std::string& id)
    {
        for (auto& item : field.items)
            if (item->objectId == id)
                return item.get();
        return nullptr;
    }

    filestest::LogCapture log;
    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
    Quiet quiet;
    WantAll* screen = nullptr;
    ISpyField field;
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
