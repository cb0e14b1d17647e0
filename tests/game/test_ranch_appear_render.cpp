// The bought buildings drawn on the real GL path: the arbour's hand-over
// from its layers to its own picture during the purchase.
#include "ranch/RanchBuildings.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

using namespace controlstest;

namespace {

class RanchAppearDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("Red", Solid(20, 40, Color(255, 0, 0)));
        shelf.Add("White", Solid(20, 40, Color(255, 255, 255)));
    }
    static void Frame() { renderDevice.BeginScene(); }

    filestest::ScratchFolder folder;
    PictureShelf shelf;
};

TEST_F(RanchAppearDrawn, BowerHandsOverFromLayersToItsPicture)
{
    filestest::WriteFile(folder.path / "AppearObject_Settings.xml",
                         "<S><Object name='Bower'><Layer texName='Red' pause='0' timeScale='1' "
                         "stateAppear='NotAlpha'><Pos x='0' y='0'/></Layer></Object></S>");
    std::string xml = "<Object type='RanchBower' x='100' y='200' yBound='0' texID='White'/>";
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    RanchBower bower(document.first_node(), "Bower");

    Frame();
    bower.Draw();
    EXPECT_EQ(rtest::PixelRgba(105, 205).g, 255); // loaded: its picture

    bower.SetHighlight(1, 0.0f);
    Frame();
    bower.Draw();
    EXPECT_EQ(rtest::PixelRgba(105, 205).r, 0); // the layer waits, the picture is hidden

    // p 0.6: the layer alone; p 0.8: the layer under the half-shown picture.
    bower.Update(0.6f);
    Frame();
    bower.Draw();
    EXPECT_EQ(rtest::PixelRgba(105, 205).r, 255);
    EXPECT_NEAR(rtest::PixelRgba(105, 205).g, 0, 2);
    bower.Update(0.2f);
    Frame();
    bower.Draw();
    EXPECT_EQ(rtest::PixelRgba(105, 205).r, 255);
    EXPECT_NEAR(rtest::PixelRgba(105, 205).g, 128, 3);
    // p 1: the purchase is over and the picture is drawn plainly.
    bower.Update(0.21f);
    EXPECT_EQ(bower.highlightMode, 0);
    Frame();
    bower.Draw();
    EXPECT_EQ(rtest::PixelRgba(105, 205).g, 255);
    EXPECT_EQ(rtest::PixelRgba(125, 205).r, 0);
}

} // namespace
