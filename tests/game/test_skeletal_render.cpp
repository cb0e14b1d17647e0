// Figures and baskets as drawn, offscreen with the real GL path: a posed
// bone, a cross-fade half way, a scaled picture and a filled basket.
#include "customers/CustomerBasket.h"
#include "customers/SkeletalAnimation.h"
#include "ContentFolder.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "core/Spline.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>

#include <rapidxml.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One bone "b" at `position` with pictures "red", "blue" and "small".
std::string OneBone(const std::string& position, const std::string& rotation)
{
    // The two arguments are pasted in as ready-made attribute text, so they carry their own
    // x="..." y="..." pairs. textureFirst makes "red" the picture a freshly loaded figure shows;
    // "blue" and "small" appear only after a Change on the bone's texture changer.
    return R"(<F><Skeleton><Bone name="b"><position )" + position + R"(/>
      <attributes globalAngle="0" )" + rotation + R"( textureFirst="red"/>
      <TextureChanger><texture name="red" textureId="red"/><texture name="blue" textureId="blue"/>
        <texture name="small" textureId="small"/></TextureChanger></Bone></Skeleton>
      <DrawOrder><Bone nameBone="b"/></DrawOrder></F>)";
}

// Loads small XML skeletons over plain coloured pictures and checks single pixels of the result.
// The shelf is filled in SetUp under the names the XML gives as textureId; each test then calls
// Load, poses the figure, draws it and reads pixels back.
class FigurePixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("red", controlstest::Solid(40, 20, Color(255, 0, 0)));
        // Same size as "red", so in a cross-fade the two pictures overlap completely and any pixel
        // inside shows the blend of both.
        shelf.Add("blue", controlstest::Solid(40, 20, Color(0, 0, 255)));
        shelf.Add("small", controlstest::Solid(10, 10, Color(0, 255, 0)));
    }
    void Load(const std::string& text)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with a
        // figure that was not loaded.
        ASSERT_TRUE(document.Parse(text, "figure"));
        figure.Load(document.Root(), 0);
    }
    static bool Black(const rtest::Rgba& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

    // Members are destroyed in reverse order: the figure goes first, then the document it was
    // loaded from, then the pictures.
    controlstest::PictureShelf shelf;
    SkeletonDocument document;
    SkeletalAnimation figure;
};

TEST_F(FigurePixels, APosedBoneTurnsAboutItsRotationPoint)
{
    Load(OneBone(R"(x="200" y="200")", R"(x="0" y="0")"));
    figure.Draw();
    // Unturned, the 40 x 20 picture covers x 200..240 and y 200..220, so (230, 210) is inside and
    // (190, 230) outside.
    EXPECT_GT(rtest::PixelRgba(230, 210).r, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(190, 230)));

    // A quarter turn about the corner: the picture now lies left of it.
    renderDevice.BeginScene();
    // At 90 degrees a local point (x, y) lands on (200 - y, 200 + x). The picture then covers x
    // 180..200 and y 200..240, and the two probed pixels swap roles.
    figure.FindBone("b")->SetExtraAngle(90.0f);
    figure.Draw();
    EXPECT_TRUE(Black(rtest::PixelRgba(230, 210)));
    EXPECT_GT(rtest::PixelRgba(190, 230).r, 200);
    // The same corner through the bone's own mapping.
    const FPoint corner = figure.FindBone("b")->LocalToSkeleton(FPoint(10.0f, 10.0f));
    EXPECT_NEAR(corner.x, 190.0f, 1e-3f);
    EXPECT_NEAR(corner.y, 210.0f, 1e-3f);
    // Hit testing has to follow the turned pose, so it is asked about the same two points as the
    // pixels.
    EXPECT_TRUE(figure.HitTestPictures(IPoint(190, 230)));
    EXPECT_FALSE(figure.HitTestPictures(IPoint(230, 210)));
}

TEST_F(FigurePixels, HalfWayThroughAFadeBothPicturesShow)
{
    Load(OneBone(R"(x="300" y="300")", R"(x="0" y="0")"));
    figure.FindBone("b")->GetTextureChanger().Change("blue", 1.0f);
    // Half of the one-second fade. Both pictures then have the weight 0.707, the square root of
    // 0.5, rather than 0.5 each.
    figure.FindBone("b")->UpdateTree(0.5f);
    figure.Draw();
    // Red under 0.707, then blue under 0.707 over it.
    const rtest::Rgba c = rtest::PixelRgba(310, 310);
    // Red is drawn first at 255 x 0.707 = 180, and the blue over it leaves 0.293 of that, about
    // 53. Blue keeps its full 180. With the pictures drawn in the other order the two values would
    // be swapped.
    EXPECT_NEAR(c.r, 53, 8);
    EXPECT_NEAR(c.b, 180, 8);
    EXPECT_LT(c.g, 8);

    // Duration 0: the new picture at once, the old one gone.
    renderDevice.BeginScene();
    figure.FindBone("b")->GetTextureChanger().Change("red", 0.0f);
    // No UpdateTree comes between the change and this draw: a zero duration must take effect
    // without any time passing.
    figure.Draw();
    const rtest::Rgba d = rtest::PixelRgba(310, 310);
    EXPECT_GT(d.r, 250);
    EXPECT_LT(d.b, 8);
}

TEST_F(FigurePixels, AScaledPictureGrowsAboutItsMiddle)
{
    Load(OneBone(R"(x="400" y="400")", R"(x="0" y="0")"));
    figure.FindBone("b")->GetTextureChanger().Change("small", 0.0f);
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(405, 405).g, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(397, 405)));

    renderDevice.BeginScene();
    // The 10 x 10 picture covers 400..410 on both axes. Doubled about (405, 405) it covers
    // 395..415, which takes in 397 and 413 but not 417.
    figure.FindBone("b")->SetPictureScale(2.0f);
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(397, 405).g, 200);   // the middle (405, 405) stays
    EXPECT_GT(rtest::PixelRgba(413, 413).g, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(417, 405)));
    // The width is that of the picture now shown, not of the first one (40), and the picture scale
    // does not enter into it.
    EXPECT_EQ(figure.GetRootWidth(), 10);
}

TEST_F(FigurePixels, TheDrawOrderDecidesWhatIsOnTop)
{
    // The child's position is relative to its parent, so "c" starts at (110, 105). The pixel (115,
    // 110) lies in both pictures and shows whichever is drawn later.
    Load(R"(<F><Skeleton><Bone name="a"><position x="100" y="100"/>
        <attributes globalAngle="0" x="0" y="0" textureFirst="p"/>
        <TextureChanger><texture name="p" textureId="red"/></TextureChanger>
        <Childs><Bone name="c"><position x="10" y="5"/><attributes globalAngle="0" x="0" y="0" textureFirst="p"/>
          <TextureChanger><texture name="p" textureId="blue"/></TextureChanger></Bone></Childs></Bone></Skeleton>
      <DrawOrder><Bone nameBone="c"/><Bone nameBone="a"/></DrawOrder></F>)");
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(115, 110).r, 200);   // "a" drawn last, over its child
    renderDevice.BeginScene();
    // Replaces the order loaded from the XML. Names are drawn from first to last, so "c" now
    // covers "a".
    figure.SetDrawOrder({{"a", true}, {"c", true}});
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(115, 110).b, 200);
    renderDevice.BeginScene();
    // The flag false keeps "c" from being drawn; its place after "a" would otherwise turn the
    // pixel blue again.
    figure.SetDrawOrder({{"a", true}, {"c", false}});
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(115, 110).r, 200);
}

TEST_F(FigurePixels, ANameDrawsEveryBoneOfItThatTheWalkReaches)
{
    auto bone = [](const char* name, int x, int y, const std::string& children) {
        return std::string("<Bone name=\"") + name + "\"><position x=\"" + std::to_string(x) + "\" y=\"" +
               std::to_string(y) + "\"/><attributes globalAngle=\"0\" x=\"0\" y=\"0\" textureFirst=\"p\"/>"
               "<TextureChanger><texture name=\"p\" textureId=\"small\"/></TextureChanger>" +
               (children.empty() ? "" : "<Childs>" + children + "</Childs>") + "</Bone>";
    };
    // Three bones share the name "c": two children of "r" at (100, 100) and (150, 100), and one
    // below the second at (150, 150). "r" itself is not in the draw order.
    Load("<F><Skeleton>" + bone("r", 100, 100, bone("c", 0, 0, "") + bone("c", 50, 0, bone("c", 0, 50, ""))) +
         "</Skeleton><DrawOrder><Bone nameBone=\"c\"/></DrawOrder></F>");
    figure.Draw();
    EXPECT_GT(rtest::PixelRgba(105, 105).g, 200);
    EXPECT_GT(rtest::PixelRgba(155, 105).g, 200);
    EXPECT_TRUE(Black(rtest::PixelRgba(155, 155)));  // below a drawn "c": not reached
    // With several bones of one name, FindBone gives the first in tree order, here the one at (0,
    // 0) relative to "r".
    EXPECT_EQ(figure.FindBone("c")->GetPosition(), IPoint(0, 0));
}

// ---------------------------------------------------------------------------

class BasketPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The resource manager is shared by the whole process, so the groups are loaded once. The
        // flag is set last: if a step fails, the next test tries again.
        static bool loaded = false;
        if (!loaded) {
            testsupport::ContentFolder contentFolder;
            // The resource paths are relative to the content folder, so loading and uploading both
            // stand between Enter and Leave.
            ASSERT_TRUE(contentFolder.Enter());
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.LoadResourceFile("customers/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            Core::resourceManager.UploadGroup("Customers");
            ASSERT_TRUE(contentFolder.Leave());
            loaded = true;
        }
    }
};

TEST_F(BasketPixels, AFilledBasketShowsItsVegetablesBetweenBackAndFront)
{
    std::string text = R"(<CustomerBusket name="1"><attributes textureBack="basket_back" textureForw="basket_front"/>
        <PosInBusket id="0"><fruit id="1" x="8" y="30" angle="0"/></PosInBusket>
        <PosInBusket id="1"><fruit id="1" x="8" y="30" angle="0"/></PosInBusket>
        <PosInBusket id="2"><fruit id="1" x="8" y="30" angle="0"/></PosInBusket></CustomerBusket>)";
    // rapidxml parses in place: it needs a writable, zero-terminated buffer and its nodes point
    // into it, so the text must outlive the document and stay unchanged.
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(&text[0]);
    CustomerBasket basket;
    basket.Load(document.first_node());
    ASSERT_NE(basket.GetSlot(0, 1).picture, nullptr);
    // The vegetable's middle lies at (8 + 22, 30 + 22), above the front.
    auto draw = [&] {
        // The matrix is pushed and popped around the shift, so the second call draws at the same
        // place instead of adding another (500, 300).
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(500.0f, 300.0f, 0.0f));
        basket.DrawBack();
        basket.DrawFront();
        renderDevice.PopMatrix();
    };
    draw();
    // Taken before any fruit is added, as the reference for the same pixel later: 500 + 30 and 300
    // + 52.
    const rtest::Rgba empty = rtest::PixelRgba(530, 352);
    basket.AddFruit(1, false);
    basket.Update(0.1f);
    basket.Update(0.5f);  // grown to full size
    // After two steps the scale still follows the easing curve; the third step must bring it to
    // exactly 1 before the filled basket is drawn.
    EXPECT_FLOAT_EQ(basket.GetContents()[0].appearScale, ease(0.3f, 0.2f, 0.4f));
    basket.Update(0.1f);
    EXPECT_FLOAT_EQ(basket.GetContents()[0].appearScale, 1.0f);
    renderDevice.BeginScene();
    draw();
    const rtest::Rgba full = rtest::PixelRgba(530, 352);
    // Packs the three channels into one number, so a difference in any one of them is enough;
    // which colour the vegetable has does not matter.
    EXPECT_NE(full.r + 256 * full.g + 65536 * full.b, empty.r + 256 * empty.g + 65536 * empty.b);
    // The front picture covers the bottom of the basket in both.
    EXPECT_GT(rtest::PixelRgba(530, 310).r, 100);
}

} // namespace
