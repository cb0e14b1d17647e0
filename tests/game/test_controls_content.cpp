// The shipped pictures of the shared controls (content/controls), read
// through the resource manager and drawn offscreen: the demo slide panel,
// tool-tip frames with their pointers, and the side bars.
#include "controls/HintWindow.h"
#include "controls/SlidePanel.h"
#include "controls/WideScreen.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace controlstest;

namespace {

// Runs the shipped control pictures through a resource manager of its own, installed as the
// program's for the length of a test. SetUp changes into the content folder, then loads the list
// and uploads the "Controls" group, so controls a test creates afterwards find their textures by
// name. Drawn then samples single pixels of the offscreen scene. The working directory and the
// installed manager are process-wide, so TearDown puts both back for the tests that follow.
class ControlsContent : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        ForgetSideBars();
        manager.LoadResourceFile("controls/resources.xml");
        manager.UploadGroup("Controls");
    }
    void TearDown() override
    {
        ForgetSideBars();
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        Core::messageManager.ClearAll();
        RenderTest::TearDown();
    }
    // Anything but opaque black counts as drawn, so sample points must avoid parts of a picture
    // that are themselves black.
    bool Drawn(int x, int y) { return rtest::Pixel(x, y) != 0xFF000000u; }

    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
    SoundLog sounds;
};

TEST_F(ControlsContent, TheDemoPanelSlidesInWithItsThreeButtons)
{
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile("controls/panels.xml"));
    std::unique_ptr<SlidePanel> panel(CreateSlidePanel(nullptr, doc.RootElement()->FirstChildElement("demoPanel")));
    ASSERT_EQ(panel->buttons.size(), 3u);
    for (HandButton* b : panel->buttons) {
        auto* simple = dynamic_cast<HandButtonSimple*>(b);
        ASSERT_NE(simple, nullptr);
        EXPECT_NE(simple->normalTexture, nullptr) << b->name;
        EXPECT_NE(simple->pressedTexture, nullptr) << b->name;
    }
    EXPECT_NE(static_cast<EyeButton*>(panel->FindButton("controlsEye"))->disableTexture, nullptr);

    panel->Slide("in", nullptr, nullptr);
    panel->Update(0.5f);
    // The half second has to finish the slide; the sample points below hold only for the panel at
    // rest.
    ASSERT_EQ(panel->GetStateName(), "in");
    renderDevice.BeginScene();
    panel->DrawButtons();
    EXPECT_TRUE(Drawn(780 + 30, 300 + 30));    // the picture
    EXPECT_TRUE(Drawn(780 + 90, 300 + 120));   // the plain button
    EXPECT_TRUE(Drawn(780 + 200, 300 + 40));   // the eye
    // The rounded corner of a button is clear: no hover there.
    const IRect r = panel->FindButton("controlsOk")->GetHitRect();
    // The corner lies inside the hit rectangle yet must not hover, so the rectangle alone does not
    // decide; the centre is the counter-check.
    panel->MouseMove(IPoint(r.x, r.y), nullptr);
    EXPECT_FALSE(panel->FindButton("controlsOk")->hovered);
    panel->MouseMove(IPoint(r.x + r.width / 2, r.y + r.height / 2), nullptr);
    EXPECT_TRUE(panel->FindButton("controlsOk")->hovered);
}

TEST_F(ControlsContent, TheToolTipFramesAndPointersDraw)
{
    HintWindow tip("", IPoint(200, 200), IPoint(10, 10), 0, "#tooltipTexture", true);
    HintWindow market("", IPoint(600, 300), IPoint(), 0, "#HintMarket", false);
    market.extraBottom = 40;
    for (HintWindow* w : {&tip, &market}) {
        ASSERT_NE(w->frameTexture, nullptr);
        w->HideAfter(5.0f);
        // A step of zero seconds updates the window without using up its five seconds.
        w->Update(0.0f);
    }
    ASSERT_NE(market.pointerTop, nullptr);
    ASSERT_NE(market.pointerBottom, nullptr);
    ASSERT_NE(market.pointerRight, nullptr);
    renderDevice.BeginScene();
    tip.Draw();
    market.Draw();
    EXPECT_TRUE(Drawn(210 + tip.width / 2, 210 + tip.BoxHeight() / 2));
    EXPECT_TRUE(Drawn(600, 300 + 5));   // the pointer's tip region at the anchor
    // Five units below the anchor must stay clear: the pointer ends at the anchor.
    EXPECT_FALSE(Drawn(600, 300 - 5));
}

TEST_F(ControlsContent, TheSideBarsFillTheStripsOfAWideDisplay)
{
    renderDevice.End2D();
    renderDevice.ResetDevice(false, 1440, 768);
    renderDevice.SetFullViewport();
    renderDevice.BeginScene();
    renderDevice.ResetViewport();
    renderDevice.Begin2D();
    DrawSideBars();
    // A 1024 wide picture centred in 1440 leaves (1440 - 1024) / 2 = 208 columns a side: 0 to 207
    // and 1232 to 1439. The samples include the first and last column of both strips.
    for (int x : {0, 100, 207, 1232, 1340, 1439})
        EXPECT_TRUE(Drawn(x, 384)) << x;
    // Column 720 is the middle of the game's picture, which the bars must leave alone.
    EXPECT_FALSE(Drawn(208 + 512, 384));
}

} // namespace
