// The ranch's project pictures (texture by identifier and project number,
// mirrored, hidden near a bought store) and the ball's flight.
#include "ranch/LP_StaticTexture.h"

#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "render/Texture.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using controlstest::PictureShelf;

// A picture of that size, never uploaded (the tests do not draw it).
std::unique_ptr<Render::Texture> Sized(int width, int height)
{
    // Only the facts are filled in and no pixels, which is enough because the tests ask for the
    // size and identity of a picture.
    ImageBuffer facts;
    facts.width = width;
    facts.height = height;
    facts.bytesPerPixel = 4;
    facts.hasAlpha = true;
    std::unique_ptr<Render::Texture> t(new Render::Texture());
    t->SetImage(facts);
    return t;
}

// Builds ranch elements from text for the tests. The nodes rapidxml returns point into the text
// buffer, so buffer and document are members and live as long as the test does. A second call to
// Element reuses both, and an element from an earlier call must not be touched after it.
class ProjectPictureTest : public ::testing::Test
{
protected:
    // The element of the ranch file, kept alive with its document.
    const GardenXmlNode* Element(const std::string& xml)
    {
        text.assign(xml.begin(), xml.end());
        // rapidxml reads up to a zero byte and writes into the buffer while parsing, so it gets a
        // changeable, terminated copy.
        text.push_back('\0');
        document.parse<0>(text.data());
        return document.first_node();
    }

    PictureShelf shelf;
    filestest::LogCapture log;
    std::vector<char> text;
    rapidxml::xml_document<char> document;
};

// The arrow variable carries the project number that is appended to the identifier: 5 on Bench
// picks Bench5.
Message Project(int arrow, bool mirror)
{
    Message m("SetProject");
    m.getVariables().setInt("arrow", arrow);
    m.getVariables().setBool("mirror", mirror);
    return m;
}

} // namespace

// The element has no texID, so the name serves as identifier, and together with project 2 it gives
// Bench2. The rectangle takes its size from that picture, and x 10.7 is cut to 10.
TEST_F(ProjectPictureTest, TheProjectNumberPicksTheTexture)
{
    shelf.Add("Bench2", Sized(40, 30));
    shelf.Add("Bench5", Sized(60, 20));
    shelf.Add("Swing1", Sized(10, 10));
    LP_StaticTexture picture(Element("<Object name='Bench' type='lpStaticTexture' x='10.7' y='20' yBound='0' "
                                     "project='2'/>"),
                             "Bench");
    EXPECT_EQ(picture.texID, "Bench");
    EXPECT_EQ(picture.texture, shelf.Find("Bench2"));
    EXPECT_EQ(picture.GetRect(), IRect(10, 20, 40, 30));
    EXPECT_EQ(picture.QueryState(Message("GetProject")).getIntegerParam(), 2);
    EXPECT_EQ(picture.QueryState(Message("Other")).getPublisher(), "");

    picture.AcceptMessage(Project(5, true));
    EXPECT_EQ(picture.texture, shelf.Find("Bench5"));
    EXPECT_TRUE(picture.mirror);
    picture.AcceptMessage(Message("SetTexture", "Swing", 1));
    EXPECT_EQ(picture.texID, "Swing");
    EXPECT_EQ(picture.project, 1);
    EXPECT_EQ(picture.texture, shelf.Find("Swing1"));

    // A project without a picture: nothing is drawn, the picture goes on.
    picture.AcceptMessage(Message("SetTexture", "Swing", 9));
    EXPECT_EQ(picture.texture, nullptr);
    picture.Draw();
    picture.Update(0.5f);
    EXPECT_FLOAT_EQ(picture.lpTime, 0.5f);

    TiXmlElement saved("Object");
    picture.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("type"), "lpStaticTexture");
    EXPECT_STREQ(saved.Attribute("texID"), "Swing");
    EXPECT_STREQ(saved.Attribute("project"), "9");
}

TEST_F(ProjectPictureTest, NoTexIgnoresTextureChangesAndIsAHundredSquare)
{
    // Bench0 is on the shelf, so the change is refused because of the NoTex identifier and not for
    // want of a picture.
    shelf.Add("Bench0", Sized(40, 30));
    LP_StaticTexture picture(Element("<Object type='lpStaticTexture' x='5' y='6' yBound='0' texID='NoTex'/>"), "P");
    EXPECT_FALSE(picture.HasTexture());
    picture.AcceptMessage(Message("SetTexture", "Bench", 0));
    picture.AcceptMessage(Project(3, true));
    EXPECT_EQ(picture.texID, "NoTex");
    EXPECT_EQ(picture.project, 0);
    EXPECT_FALSE(picture.mirror);
    EXPECT_EQ(picture.GetRect(), IRect(5, 6, 100, 100));
}

TEST_F(ProjectPictureTest, ABoughtStoreHidesPicturesWithinEightyPixelsForTenSeconds)
{
    // Without a picture the rectangle is 100 x 100: its centre is 50 px up and right.
    const struct {
        // The cases fit a store at (180, 460) and a distance strictly below 80: (180, 539) is 79
        // away and hides, (180, 540) and (260, 460) are exactly 80 away and do not, and (200, 500)
        // is about 45 away.
        int centreX, centreY;
        bool hidden;
    } cases[] = {{200, 500, true}, {260, 460, false}, {180, 460, true}, {180, 540, false}, {180, 539, true}};
    for (const auto& k : cases) {
        LP_StaticTexture picture(Element("<Object type='lpStaticTexture' x='0' y='0' yBound='0' texID='NoTex' "
                                         "buyPause='3'/>"),
                                 "P");
        picture.x = static_cast<float>(k.centreX - 50);
        picture.y = static_cast<float>(k.centreY - 50);
        picture.AcceptMessage(Message("SetBuyingFromStore"));
        EXPECT_EQ(picture.highlightMode != 0, k.hidden) << k.centreX << "," << k.centreY;
        if (!k.hidden)
            continue;
        // 599 frames are just under ten seconds, so the picture is still hidden. Frame 600 may
        // fall short through rounding in the added floats, hence two more updates before it must
        // be back. The buyPause of 3 in the element plays no part here.
        for (int frame = 0; frame < 599; ++frame)
            picture.Update(1.0f / 60.0f);
        EXPECT_NE(picture.highlightMode, 0);
        picture.Update(1.0f / 60.0f);
        picture.Update(1.0f / 60.0f);
        EXPECT_EQ(picture.highlightMode, 0);
    }
    // A pause that is not positive takes the picture's own buy pause.
    LP_StaticTexture own(Element("<Object type='lpStaticTexture' x='0' y='0' yBound='0' buyPause='3'/>"), "P");
    own.SetHighlight(1, -1000.0f);
    EXPECT_FLOAT_EQ(own.highlightPause, 3.0f);
}

TEST_F(ProjectPictureTest, TheBallWaitsThenFliesAHighArcAndTwoBounces)
{
    shelf.Add("Ball", Sized(12, 12));
    Ball ball(Element("<Object type='Ball' x='0' y='0' yBound='0' texID='Other'/>"), "Ball");
    EXPECT_EQ(ball.texture, shelf.Find("Ball"));
    EXPECT_EQ(ball.ballState, Ball::Lying);

    Message fly("StartFly");
    fly.getVariables().setPoint("startPos", IPoint(100, 300));
    fly.getVariables().setPoint("endPos", IPoint(500, 300));
    ball.AcceptMessage(fly);
    EXPECT_EQ(ball.ballState, Ball::Waiting);
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    while (ball.ballState == Ball::Waiting && frames < 1000) {
        ball.Update(dt);
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 1.5f, 2 * dt);
    float highest = 0.0f, secondBounce = 0.0f;
    int flight = 0;
    while (ball.ballState == Ball::Flying && flight < 1000) {
        ball.Update(dt);
        ++flight;
        // lpTime counts from takeoff, not from the message. The flight runs on 1.4 times it: the
        // high arc until 1.0, the next bounce until 1.3 and the end at 2.0, which is 1 / 0.7 or
        // about 1.43 seconds.
        const float t = ball.lpTime;
        const float ground = 300.0f;
        if (1.4f * t < 1.0f)
            highest = std::fmax(highest, ball.y - ground);
        else if (1.4f * t < 1.3f)
            secondBounce = std::fmax(secondBounce, ball.y - ground);
        // yBound falls by as much as the ball rises, so the sum stays 7; at the top, 200 up, it is
        // about -193. The state is asked again because the update may have ended the flight.
        if (1.4f * t < 1.0f && ball.ballState == Ball::Flying)
            EXPECT_NEAR(ball.yBound + (ball.y - ground), 7.0f, 1e-3f);
    }
    EXPECT_NEAR(flight * dt, 1.0f / 0.7f, 2 * dt);
    EXPECT_NEAR(highest, 200.0f, 2.0f);
    EXPECT_NEAR(secondBounce, 50.0f, 2.0f);
    EXPECT_EQ(ball.ballState, Ball::Lying);
    EXPECT_FLOAT_EQ(ball.x, 500.0f);
    EXPECT_FLOAT_EQ(ball.y, 300.0f);
    EXPECT_FLOAT_EQ(ball.yBound, 7.0f);
    EXPECT_FLOAT_EQ(ball.ballAlpha, 1.0f);
}

TEST_F(ProjectPictureTest, TheBallsStatesMouseAndSave)
{
    shelf.Add("Ball", Sized(12, 12));
    Ball ball(Element("<Object type='Ball' x='100.9' y='200' yBound='0'/>"), "Ball");
    ball.AcceptMessage(Message("HideBall"));
    EXPECT_EQ(ball.ballState, Ball::Idle);
    ball.AcceptMessage(Message("ShowBall"));
    EXPECT_EQ(ball.ballState, Ball::Lying);
    ball.AcceptMessage(Project(4, true));
    EXPECT_TRUE(ball.mirror);
    EXPECT_EQ(ball.project, 0);

    // The hit area is 15 by 25 from (100, 200) with its edges excluded: x 101 to 114 and y 201 to
    // 224 count. It does not follow the 12 by 12 picture, and x 100.9 is cut to 100 first.
    const struct {
        IPoint m;
        bool hit;
    } cases[] = {{IPoint(101, 201), true}, {IPoint(100, 201), false}, {IPoint(114, 224), true},
                 {IPoint(115, 201), false}, {IPoint(101, 225), false}};
    for (const auto& k : cases) {
        ball.MouseMove(k.m);
        EXPECT_EQ(ball.underMouse, k.hit) << k.m.x << "," << k.m.y;
        EXPECT_EQ(ball.mouseOver, k.hit);
    }
    TiXmlElement saved("Object");
    ball.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("type"), "Ball");
    EXPECT_STREQ(saved.Attribute("texID"), "NoTex");
}
