// The hidden-object interface and shopping-list lines drawn on the real GL
// path: the frame always, the panels only once started and never a
// wide-screen panel on a 4:3 window; a strike line uncovered from the left;
// with the shipped font and strike, a found word struck through its middle.
#include "ispy/ISpyInterface.h"
#include "ispy/ISpyShoppingList.h"
#include "ContentRenderTest.h"

#include "../core/FilesTestUtil.h"
#include "render/Font.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using namespace controlstest;

namespace {

class ISpyInterfaceDrawn : public RenderTest {
protected:
    bool Is(int x, int y, int r, int g, int b)
    {
        const rtest::Rgba p = rtest::PixelRgba(x, y);
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    }
    filestest::LogCapture log;
    PictureShelf shelf;
};

} // namespace

TEST_F(ISpyInterfaceDrawn, TheFrameAlwaysThePanelsOnceStartedAndNoWideScreenPanelOnFourToThree)
{
    shelf.Add("LeftPanel", Solid(28, 100, Color(255, 0, 0)));
    shelf.Add("Blue", Solid(60, 40, Color(0, 0, 255)));
    shelf.Add("Green", Solid(60, 40, Color(0, 255, 0)));
    TiXmlDocument doc;
    doc.Parse("<Interface><Layers>"
              "<layer type='panel' up='false' x='200' y='300' shiftY='0' deltaTime='4' textureId='Blue'/>"
              "<layer type='panel' up='true' x='500' y='300' shiftY='0' deltaTime='4' textureId='Green' "
              "drawOnlyInWideScreen='true'/></Layers></Interface>");
    ISpyInterface ui;
    ui.Load(doc.RootElement(), nullptr);
    auto draw = [&ui] {
        ui.DrawFrame();
        ui.DrawBack();
        ui.DrawFront();
    };
    draw();
    EXPECT_TRUE(Is(10, 50, 255, 0, 0));
    EXPECT_TRUE(Is(230, 320, 0, 0, 0));

    ui.Start();
    ui.Update(1.0f);
    draw();
    EXPECT_TRUE(Is(230, 320, 0, 0, 255));
    EXPECT_TRUE(Is(530, 320, 0, 0, 0));
}

TEST_F(ISpyInterfaceDrawn, AStrikeLineIsUncoveredFromTheLeftNotStretched)
{
    // Left half red, right half green.
    shelf.Add("ISpyLineZacherk", MakePicture(32, 8, [](int x, int) {
                  return x < 16 ? Color(255, 0, 0) : Color(0, 255, 0);
              }));
    TiXmlDocument doc;
    doc.Parse("<Customer font='none' x='500' y='400'/>");
    ISpyCustomer line(doc.RootElement());
    PurchaseEntry entry;
    entry.name = "x";
    entry.objectIds = {"x"};
    line.SetItem(entry);
    line.textWidth = 0; // the strike then spans 36 units from x = 482
    line.strikeShown = 1.0f;
    line.strikeProgress = 0.5f;
    line.Draw();
    EXPECT_TRUE(Is(484, 400, 255, 0, 0));
    EXPECT_TRUE(Is(497, 400, 255, 0, 0));
    EXPECT_TRUE(Is(505, 400, 0, 0, 0)); // not drawn past half the span
}

namespace {

class ISpyStrikeDrawn : public testsupport::ContentRenderTest
{
protected:
    void SetUp() override
    {
        ContentRenderTest::SetUp();
        testsupport::ReadResourcesOnce({"game/preload.xml", "ispy/screen_resources.xml"});
        // Other tests unload every font; the list is drawn in "arial".
        if (!IsFontLoaded("arial"))
            Core::resourceManager.LoadResourceFile("game/preload.xml");
        ASSERT_TRUE(IsFontLoaded("arial"));
    }
};

} // namespace

// Found, a line is struck through the middle of its word, long or short:
// the red strike reaches past both ends of the word by the same length.
TEST_F(ISpyStrikeDrawn, TheStrikeStandsOverItsWord)
{
    TiXmlDocument doc;
    doc.Parse("<Customer font='arial' x='500' y='400'/>");
    for (const char* word : {"Pear", "Three cups", "Five charms"}) {
        ISpyCustomer line(doc.RootElement());
        PurchaseEntry entry;
        entry.name = word;
        entry.objectIds = {"thing"};
        line.SetItem(entry);
        ASSERT_TRUE(line.FindItem("thing"));
        line.Update(1.0f); // struck
        renderDevice.BeginScene();
        line.Draw();
        int inkLeft = 10000, inkRight = -1, redLeft = 10000, redRight = -1;
        for (int y = 380; y < 420; ++y)
            for (int x = 350; x < 650; ++x) {
                const rtest::Rgba p = rtest::PixelRgba(x, y);
                if (p.r > 60 && p.r > p.g + 40) {
                    redLeft = std::min(redLeft, x);
                    redRight = std::max(redRight, x);
                } else if (p.g > 60 && std::abs(p.r - p.g) < 30) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        ASSERT_LT(inkLeft, inkRight) << word;
        ASSERT_LT(redLeft, redRight) << word;
        EXPECT_NEAR(inkLeft - redLeft, redRight - inkRight, 4) << word << ": the word " << inkLeft << " to "
                                                               << inkRight << ", the strike " << redLeft << " to "
                                                               << redRight;
        EXPECT_GT(inkLeft - redLeft, 8) << word;
    }
}

