// The shipped match-3 background (content/Fon_*.xml, content/background):
// the layer's widget built by its type name, each of the five backgrounds
// chosen by the garden progress, uploaded and drawn offscreen.
#include "match3/background/BackGroundWidget.h"
#include "base/GameInfo.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "core/Message.h"
#include "gui/EffectLibrary.h"
#include "gui/WidgetFactory.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

class BackgroundContent : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        savedProgress = gameInfo.GetGardenProgress();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        manager.LoadResourceFile("background/resources.xml");
        manager.UploadGroup("Match3BackGround");
        LoadEffectLibrary("effects/DemoEffects.xml", "Common");
        GUI::RegisterWidgetType("BackGroundWidget", &CreateBackGroundWidget);
    }
    void TearDown() override
    {
        widget.reset();
        // The library's effects hold textures of this test's own manager.
        ClearEffectLibrary();
        gameInfo.SetGardenProgress(savedProgress);
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }

    filestest::LogCapture log;
    std::filesystem::path previous;
    std::string savedProgress;
    Core::ResourceManagerImpl manager;
    std::unique_ptr<GUI::Widget> widget;
};

TEST_F(BackgroundContent, EveryBackgroundShowsItsSkyAndThePurchasesBought)
{
    TiXmlDocument layers;
    ASSERT_TRUE(layers.LoadFile("background/layers.xml"));
    TiXmlElement* element =
        layers.RootElement()->FirstChildElement("Layer")->FirstChildElement("Controls")->FirstChildElement();
    widget.reset(GUI::CreateWidgetByType(element));
    auto* background = dynamic_cast<BackGroundWidget*>(widget.get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getName(), "BackGroundWidget");
    background->AcceptMessage(Message("FirstStartLayer"));

    std::set<uint32_t> skies;
    for (int n = 1; n <= BackGroundWidget::kLevelCount; ++n) {
        // Iteration n with three of its four purchases bought (all of them
        // on the fifth).
        const std::string progress =
            n < 5 ? std::string(static_cast<std::size_t>(4 * n - 1), '3') + std::string(21 - 4 * n, '0')
                  : std::string(20, '3');
        gameInfo.SetGardenProgress(progress);
        ASSERT_EQ(gameInfo.getGardenIter(), n);
        background->AcceptMessage(Message("Init"));
        ASSERT_EQ(background->CurrentIndex(), n - 1);
        // Ten pieces always; the mill's two, two lanterns, the fountain and
        // on the fifth three peppers; on the first two the plane and as many
        // bugs and butterflies as the background asks for (three, two).
        const std::size_t shown[] = {22, 20, 15, 15, 18};
        EXPECT_EQ(background->CurrentObjects().size(), shown[n - 1]) << n;
        EXPECT_EQ(background->SoundCues().Count(), 4);
        auto* fountain = dynamic_cast<M3BackPartition*>(background->NamedObject("fountain_fx"));
        ASSERT_NE(fountain, nullptr);
        EXPECT_NE(fountain->Effect(), nullptr);

        for (int frame = 0; frame < 3; ++frame) {
            background->Update(0.05f);
            rtest::UseVertexColour();
            background->Draw();
        }
        // Its sky hides the screen: the layers under the background are
        // drawn hidden.
        EXPECT_TRUE(background->CoversScreen()) << n;
        const uint32_t skyPixel = rtest::Pixel(512, 740);
        EXPECT_NE(skyPixel, 0xFF000000u) << n;
        skies.insert(skyPixel);
        background->AcceptMessage(Message("Finish"));
        EXPECT_FALSE(background->CoversScreen()) << n;
        const std::vector<std::string> uploaded = manager.GetUploadedGroups();
        EXPECT_EQ(std::count(uploaded.begin(), uploaded.end(), "match3Level" + std::to_string(n)), 0) << n;
        EXPECT_EQ(std::count(uploaded.begin(), uploaded.end(), "Match3BackGround"), 1) << n;
    }
    EXPECT_EQ(skies.size(), 5u);
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
}

} // namespace
