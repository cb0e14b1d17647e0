// A customer figure as drawn, offscreen: mirrored and scaled about the
// middle of its root picture, moving along its walk, gone once finished;
// drawn by the customers' widget, cut off left of the customers' stage with
// its bubble kept inside it.
#include "customers/CustomersWidget.h"
#include "customers/SkeletalCustomer.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One bone, a red picture 40 x 20 with a blue square in its left quarter.
const char* const kFigure = R"(<F><Skeleton><Bone name="body" group="First"><position x="0" y="0"/>
    <attributes globalAngle="0" x="0" y="0" textureFirst="red"/>
    <TextureChanger><texture name="red" textureId="red"/></TextureChanger>
    <Childs><Bone name="mark" group="Second"><position x="0" y="0"/>
      <attributes globalAngle="0" x="0" y="0" textureFirst="blue"/>
      <TextureChanger><texture name="blue" textureId="blue"/></TextureChanger></Bone></Childs></Bone></Skeleton>
  <DrawOrder><Bone nameBone="body"/><Bone nameBone="mark"/></DrawOrder>
  <SkeletalAnimations><SkeletalAnimation name="walk" time="1.0"><OneBoneAnimation nameBone="body">
    <angle><step time="0" angle="0"/><step time="1" angle="0"/></angle></OneBoneAnimation></SkeletalAnimation>
  </SkeletalAnimations></F>)";

class CustomerPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("red", controlstest::Solid(40, 20, Color(255, 0, 0)));
        shelf.Add("blue", controlstest::Solid(10, 10, Color(0, 0, 255)));
        file = std::filesystem::temp_directory_path() / ("hm_customer_figure_" + std::to_string(getpid()) + ".xml");
        std::ofstream(file) << kFigure;
        element = R"(<Customer customerName="av1" walk_home_scale="1"><SkeletalAnimation path=")" + file.string() +
                  R"("/><States><State name="STATE_GOIN"><anim name="walk"/></State></States></Customer>)";
        element.push_back('\0');
        document.parse<0>(&element[0]);
        owner.name = "farmer";
        owner.widget = &widget;
        figure.Load(document.first_node(), nullptr, &owner);
        figure.SetBasketKind();
    }
    void TearDown() override
    {
        std::filesystem::remove(file);
        RenderTest::TearDown();
    }
    void Frame()
    {
        renderDevice.BeginScene();
        figure.Draw();
        figure.DrawLoad();
    }
    static bool Red(const rtest::Rgba& c) { return c.r > 200 && c.b < 50; }
    static bool Blue(const rtest::Rgba& c) { return c.b > 200 && c.r < 50; }
    static bool Black(const rtest::Rgba& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

    controlstest::PictureShelf shelf;
    std::filesystem::path file;
    std::string element;
    rapidxml::xml_document<char> document;
    CustomersWidget widget;
    Customer owner;
    SkeletalCustomer figure;
};

TEST_F(CustomerPixels, DrawnMirroredAndScaledAndFollowsItsWalk)
{
    figure.SetPosition(FPoint(300.0f, 200.0f));
    Frame();
    // Skeleton x 0..40 lands on 314..286; the blue square (skeleton x 0..10)
    // on the right, scaled to 7 pixels.
    EXPECT_TRUE(Blue(rtest::PixelRgba(311, 203)));
    EXPECT_TRUE(Red(rtest::PixelRgba(292, 210)));
    EXPECT_TRUE(Black(rtest::PixelRgba(318, 203)));
    EXPECT_TRUE(Black(rtest::PixelRgba(282, 203)));
    EXPECT_TRUE(Black(rtest::PixelRgba(300, 216)));
    // The inverse lands in the blue square.
    const FPoint inBlue = figure.ScreenToSkeleton(FPoint(311.0f, 203.0f));
    EXPECT_GT(inBlue.x, 0.0f);
    EXPECT_LT(inBlue.x, 10.0f);
    EXPECT_GT(inBlue.y, 0.0f);
    EXPECT_LT(inBlue.y, 10.0f);

    // Half way along a walk to the left.
    figure.SetState("STATE_GOIN");
    figure.AddWalkAction("walk", IPoint(100, 200), 1.0f);
    for (int i = 0; i < 200 && figure.GetPosition().x > 200.0f; ++i)
        figure.Update(0.02f);
    const float x = figure.GetPosition().x;
    ASSERT_LT(x, 200.0f);
    ASSERT_GT(x, 110.0f);
    Frame();
    EXPECT_TRUE(Red(rtest::PixelRgba(int(x) - 6, 210)));
    EXPECT_TRUE(Black(rtest::PixelRgba(292, 210)));

    // Finished: nothing at all.
    figure.AcceptMessage(Message("Finish"));
    Frame();
    EXPECT_TRUE(Black(rtest::PixelRgba(int(x) - 6, 210)));
    EXPECT_TRUE(Black(rtest::PixelRgba(int(x) + 11, 203)));
}

// A customer walking off past the stage's left edge goes behind what stands
// beside it, and a bubble that would reach out of the stage stands inside.
TEST_F(CustomerPixels, TheWidgetCutsFiguresAtItsStageAndKeepsBubblesInside)
{
    shelf.Add("green", controlstest::Solid(210, 63, Color(0, 255, 0)));
    shelf.Add("tail", controlstest::Solid(12, 13, Color(0, 255, 0)));
    Customer walker;
    walker.widget = &widget;
    walker.figure.reset(new SkeletalCustomer);
    walker.figure->Load(document.first_node(), nullptr, &walker);
    walker.figure->SetBasketKind();
    walker.figure->SetPosition(FPoint(260.0f, 200.0f));   // skeleton x 0..40 on 274..246
    CustomerBubble& bubble = walker.bubble;
    bubble.frame = bubble.inner = shelf.Find("green");
    bubble.tail = shelf.Find("tail");
    bubble.insetLeft = bubble.insetRight = 20;
    bubble.insetBottom = bubble.insetTop = 10;
    bubble.state = CustomerBubble::Shown;
    bubble.scale = bubble.alpha = 1.0f;
    walker.bubblePosition = IPoint(0, 400);   // 40 wide, left of the anchor at x 260
    widget.normalMode = false;
    widget.onScreen.push_back(&walker);
    widget.stageLeft = 250;
    widget.stageRight = 996;

    renderDevice.BeginScene();
    widget.Draw();
    widget.onScreen.clear();
    // The figure (y 198 .. 218 after the widget's 2-pixel sink) stops at
    // the stage's edge.
    EXPECT_TRUE(Red(rtest::PixelRgba(255, 206)));
    EXPECT_TRUE(Black(rtest::PixelRgba(248, 206)));
    // The bubble (its frame from y 413) stands from the stage's edge on.
    EXPECT_TRUE(Black(rtest::PixelRgba(240, 420)));
    EXPECT_TRUE(Black(rtest::PixelRgba(248, 420)));
    EXPECT_EQ(rtest::PixelRgba(252, 420).g, 255);
    EXPECT_EQ(rtest::PixelRgba(286, 420).g, 255);
}

} // namespace
