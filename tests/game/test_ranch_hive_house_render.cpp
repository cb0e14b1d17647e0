// The hive, the plants, the house and the telephone drawn offscreen: the
// hive hidden while it pauses and turning about its pivot in flight, a
// plant bent by the wind, the house's cross-fade and the telephone's
// handset, still and ringing.
#include "ranch/GardenPhone.h"
#include "ranch/RanchHive.h"
#include "ranch/RanchHouse.h"
#include "ranch/RanchPlant.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"

#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct Element
{
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* node() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

class RanchPiecesDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("Red", controlstest::Solid(20, 40, Color(255, 0, 0)));
        shelf.Add("Big", controlstest::Solid(400, 400, Color(255, 0, 0)));
        shelf.Add("Handset", controlstest::Solid(12, 6, Color(0, 0, 255)));
        shelf.Add("PhoneBody", controlstest::Solid(20, 30, Color(0, 255, 0)));
    }
    static void Frame() { renderDevice.BeginScene(); }
    static rtest::Rgba At(int x, int y) { return rtest::PixelRgba(x, y); }

    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
};

TEST_F(RanchPiecesDrawn, TheHiveIsHiddenWhilePausingAndTurnsAboutItsPivot)
{
    Element e("<Object name='HiveP1' type='RanchHive' x='300' y='100' yBound='0' texID='Big'><posDoor x='0' y='0'/>"
              "<posDoor2 x='0' y='0'/><posEye x='0' y='0'/><BeePoints x='0' y='0'/><BeePoints x='1' y='1'/></Object>");
    RanchHive hive(e.node(), "HiveP1");
    Frame();
    hive.Draw();
    EXPECT_EQ(At(310, 110).r, 255);
    hive.SetHighlight(1, 0.5f);
    hive.x = 300.0f;
    hive.y = 100.0f;
    Frame();
    hive.Draw();
    EXPECT_EQ(At(310, 110).r, 0);
    // Past the pause, in flight: tilted, the pivot stays covered.
    for (int frame = 0; frame < 300 && !(hive.state == RanchHive::BuyCarry && hive.x < 600.0f); ++frame)
        hive.Update(1.0f / 60.0f);
    ASSERT_EQ(hive.state, RanchHive::BuyCarry);
    EXPECT_GT(std::abs(hive.angle), 1.0f);
    const int px = static_cast<int>(hive.x) + 205, py = static_cast<int>(hive.y) + 275;
    ASSERT_LT(px, 1024);
    ASSERT_LT(py, 768);
    Frame();
    hive.Draw();
    EXPECT_EQ(At(px, py).r, 255);
}

TEST_F(RanchPiecesDrawn, AWindBentPlantLeansItsTopAndKeepsItsFoot)
{
    Element e("<Object type='RanchPlantOld' x='300' y='200' yBound='0' texID='Red'>"
              "<AdditionalParams amp='10' timeScale='1' x='10' y='0'/></Object>");
    RanchPlantOld plant(e.node(), "Plant");
    plant.scale = 1.0f;
    plant.swayTime = 0.0f;
    Frame();
    plant.Draw();
    EXPECT_EQ(At(291, 237).r, 255);
    EXPECT_EQ(At(289, 237).r, 0);
    // 0.03 × amp × wind = 9 pixels at the top, none at the foot.
    plant.wind = 30.0f;
    Frame();
    plant.Draw();
    EXPECT_EQ(At(291, 1 + 200).r, 255);
    EXPECT_EQ(At(289, 200 + 1).r, 0);
    EXPECT_EQ(At(291, 238).r, 0);
    EXPECT_EQ(At(301, 238).r, 255);
    EXPECT_EQ(At(310, 238).r, 255);
}

TEST_F(RanchPiecesDrawn, ABoughtHouseCrossFadesIntoItsPicture)
{
    Element e("<Object type='RanchHouseAppear' x='100' y='100' yBound='0' texID='Red'/>");
    RanchHouseAppear house(e.node(), "House");
    Frame();
    house.Draw();
    EXPECT_EQ(At(105, 105).r, 255);
    // A quarter into the fade the house shows at half strength.
    house.sinceBuilt = 0.75f;
    Frame();
    house.Draw();
    EXPECT_NEAR(At(105, 105).r, 128, 3);
}

TEST_F(RanchPiecesDrawn, TheHandsetLiesOnTheBodyAndShakesAboutItsCentre)
{
    Element e("<Object type='Phone' x='400' y='300' yBound='0' texID='Handset'/>");
    GardenPhone phone(e.node(), "Phone1");
    Frame();
    phone.Draw();
    // The body at the position, the handset at (-1, 15) on it.
    EXPECT_EQ(At(402, 302).g, 255);
    EXPECT_EQ(At(400, 316).b, 255);
    EXPECT_EQ(At(410, 320).b, 255);
    EXPECT_EQ(At(412, 316).b, 0);
    // Ringing with ringTime 0: centred at (w/2 - 1, h/2 + 15), unturned.
    phone.ringing = true;
    Frame();
    phone.Draw();
    EXPECT_EQ(At(400, 316).b, 255);
    EXPECT_EQ(At(410, 320).b, 255);
    EXPECT_EQ(At(412, 316).b, 0);
}

} // namespace
