// The appearances of the walls, the beds, the turned roads, the mail box,
// the spring's flashes and the water drawn on the real GL path.
#include "ranch/GardenWall.h"
#include "ranch/RanchBed.h"
#include "ranch/RanchRoad.h"
#include "ranch/RanchSpring.h"

#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace controlstest;

namespace {

// rapidxml parses in place: it writes into the buffer and its nodes point there. The text is
// therefore kept beside the document, and a node is valid just as long as its Element lives.
struct Element
{
    explicit Element(const std::string& xml) : text(xml.begin(), xml.end())
    {
        // The parser needs a writable, zero-terminated buffer, and the characters copied from the
        // string come without a terminator.
        text.push_back('\0');
        document.parse<0>(text.data());
    }
    const GardenXmlNode* node() const { return document.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

class GardenControlsDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("Red", Solid(100, 100, Color(255, 0, 0)));
        shelf.Add("Strip", Solid(100, 20, Color(255, 0, 0)));
        shelf.Add("Bar", Solid(40, 10, Color(255, 0, 0)));
        // The names match those the tests hand to the constructors, and FromLeft picks the side a
        // wipe starts from. The mail box keys are offsets from the box's own position: (-200, 100)
        // is the start of the route and (0, 0) is home.
        filestest::WriteFile("GardenControls.xml",
                             "<GardenControls><Walls><Wall name='Left' FromLeft='true'/><Wall name='Right' "
                             "FromLeft='false'/><Wall name='Road' FromLeft='true'/></Walls><MailBoxes><MailBox "
                             "name='Box'><Key x='-200' y='100'/><Key x='0' y='0'/></MailBox></MailBoxes>"
                             "</GardenControls>");
    }
    // A new scene before each checked draw clears the last one; otherwise red from an earlier step
    // would spoil the checks for 0.
    static void Frame() { renderDevice.BeginScene(); }
    static int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }

    filestest::ScratchFolder folder;
    PictureShelf shelf;
};

TEST_F(GardenControlsDrawn, WallIsRevealedFromItsSide)
{
    // Strip covers x 100 to 200 and y 100 to 120. At half the wipe, 110 and 190 lie in opposite
    // halves, so the expected pair swaps with the side.
    struct Case {
        const char* name;
        int revealedX, hiddenX;
    } cases[] = {{"Left", 110, 190}, {"Right", 190, 110}};
    for (const Case& c : cases) {
        Element e("<Object type='Wall' x='100' y='100' yBound='0' texID='Strip' buyPause='1'/>");
        GardenWall wall(e.node(), c.name);
        wall.SetHighlight(1, -1000.0f);
        Frame();
        wall.Draw();
        EXPECT_EQ(Red(c.revealedX, 110), 0) << c.name << " pausing";
        // One second uses up buyPause='1'. Progress is set afterwards, so the wipe stands at
        // exactly half whatever the update added.
        wall.Update(1.0f);
        wall.highlightProgress = 0.5f;
        Frame();
        wall.Draw();
        EXPECT_EQ(Red(c.revealedX, 110), 255) << c.name;
        EXPECT_EQ(Red(c.hiddenX, 110), 0) << c.name;
    }
}

TEST_F(GardenControlsDrawn, BedWipesDiagonallyInTwoHalves)
{
    // Local points of the 100 × 100 bed at (300, 300), in the frame where the
    // wipe starts at the bottom-left corner; without FromLeft it starts at
    // the top-left corner and the points are mirrored.
    struct Case {
        // The edge runs diagonally, so x + y tells how far a point lies along the wipe: at 0.25
        // the sum 47 is opaque, 65 falls in the soft band and 97 is still empty. Band points get a
        // range of red, not an exact value.
        float progress;
        int x, y;
        int low, high;
    } cases[] = {
        {0.25f, 10, 10, 255, 255}, {0.25f, 45, 2, 250, 255},  {0.25f, 2, 45, 250, 255},   // revealed
        {0.25f, 55, 10, 120, 230}, {0.25f, 95, 2, 0, 0},      {0.25f, 10, 85, 0, 0},      // band, beyond
        {0.5f, 60, 30, 250, 255},  {0.5f, 60, 60, 90, 165},   {0.5f, 80, 80, 0, 0},       // half, band
        {0.9f, 85, 85, 250, 255},  {0.9f, 97, 97, 100, 190},                             // partly opaque
    };
    for (const char* name : {"Left", "Right"}) {
        Element e("<Object type='RanchBed' x='300' y='300' yBound='0' texID='Red'/>");
        RanchBed bed(e.node(), name);
        bed.SetHighlight(1, 0.0f);
        for (const Case& c : cases) {
            bed.highlightProgress = c.progress;
            Frame();
            bed.Draw();
            // Rows run from 0 to 99, so 99 - y mirrors a point: (45, 2) is read at (345, 302) from
            // one side and at (345, 397) from the other.
            const int y = bed.fromLeft ? c.y : 99 - c.y;
            const int red = Red(300 + c.x, 300 + y);
            EXPECT_GE(red, c.low) << name << " " << c.progress << " (" << c.x << ", " << c.y << ")";
            EXPECT_LE(red, c.high) << name << " " << c.progress << " (" << c.x << ", " << c.y << ")";
        }
        // Nothing is drawn outside the picture.
        bed.highlightProgress = 0.9f;
        Frame();
        bed.Draw();
        EXPECT_EQ(Red(401, 350), 0) << name;
        EXPECT_EQ(Red(350, 401), 0) << name;
    }
}

TEST_F(GardenControlsDrawn, TurnedRoadDrawsAboutItsPivot)
{
    Element e("<Object type='RanchDunamicRoad' x='500' y='300' yBound='0' texID='Bar'>"
              "<rotate x='0' y='0' angle='90' orient='toTop'/></Object>");
    RanchDunamicRoad road(e.node(), "Road");
    // Here y grows upwards. The 40 × 10 bar, once turned, covers x 500 to 510 and y 260 to 300;
    // (520, 305) would be red if the bar were left unturned.
    Frame();
    road.Draw();
    // Turned by -90 degrees: the bar hangs down from (500, 300).
    EXPECT_EQ(Red(505, 280), 255);
    EXPECT_EQ(Red(520, 305), 0);
    road.DrawBlinking();
    road.SetHighlight(1, 0.0f);
    road.highlightProgress = 1.0f;
    Frame();
    road.Draw();
    EXPECT_EQ(Red(505, 265), 255);
}

TEST_F(GardenControlsDrawn, MailBoxFliesAlongItsRoute)
{
    Element e("<Object type='MailBox' x='600' y='300' yBound='0' texID='Strip'/>");
    RanchMailBox box(e.node(), "Box");
    box.SetHighlight(1, 0.0f);
    Frame();
    box.Draw();
    // The first key puts the strip's corner at 600 - 200 and 300 + 100, that is (400, 400), so
    // home is still empty.
    EXPECT_EQ(Red(410, 410), 255);
    EXPECT_EQ(Red(610, 310), 0);
    // Just short of the end the strip is a few pixels from home at most; x = 650 is the middle of
    // its width, so that remainder does not matter.
    box.highlightProgress = 0.99f;
    Frame();
    box.Draw();
    EXPECT_EQ(Red(650, 310), 255);
}

TEST_F(GardenControlsDrawn, FlashShowsOnlyWithinItsLife)
{
    Element e("<Object type='RanchSpring' x='100' y='100' yBound='0' texID='Nothing' center_x='0' center_y='0' "
              "buyTimeScale='0.1'><ChildrenBuying><Child type='Addition' x='0' y='0' pause='0.5' life_time='1' "
              "name='Flash' value='1' texID='#Red'/></ChildrenBuying></Object>");
    RanchSpring spring(e.node(), "Spring");
    spring.SetHighlight(1, 0.0f);
    struct Step {
        float dt;
        // The steps add up on one spring: 0.25 is before the pause of 0.5, 1.0 is inside the life
        // from 0.5 to 1.5, and 2.0 is past it.
        int low, high;
    } steps[] = {{0.25f, 0, 0}, {0.75f, 250, 255}, {1.0f, 0, 0}};
    for (const Step& s : steps) {
        spring.Update(s.dt);
        Frame();
        spring.Draw();
        EXPECT_GE(Red(150, 150), s.low) << s.dt;
        EXPECT_LE(Red(150, 150), s.high) << s.dt;
    }
}

TEST_F(GardenControlsDrawn, WaterIsWipedInDownwards)
{
    Element e("<Object type='RanchSpringWater' x='100' y='100' yBound='0' texID='Red' effName='None' "
              "effPause='0'><effPos x='0' y='0'/></Object>");
    RanchSpringWater water(e.node(), "Water");
    water.SetHighlight(1, 0.0f);
    // With y growing upwards, 190 is near the top of the picture and 110 near its bottom, so half
    // a wipe shows the first and not the second.
    water.highlightProgress = 0.5f;
    Frame();
    water.Draw();
    EXPECT_EQ(Red(150, 190), 255);
    EXPECT_EQ(Red(150, 110), 0);
}

} // namespace
