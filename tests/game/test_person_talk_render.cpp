// Text bubbles and a thought cloud drawn offscreen on the real GL path with
// the content's pictures: a bubble to the right of a person, one pushed to
// the left by the screen edge, one below the head of a person high on the
// screen, and a cloud. The frame is written to person_talk.png in the build folder.
#include "people/PeopleParent.h"
#include "TestPerson.h"
#include "ContentRenderTest.h"

#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Text.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const Color kGrass(96, 160, 72);
const Color kPaper(255, 248, 226);

class PersonTalkDrawn : public testsupport::ContentRenderTest
{
protected:
    void SetUp() override
    {
        ContentRenderTest::SetUp();
        testsupport::ReadResourcesOnce({"game/preload.xml", "persons/resources.xml"});
        // Other tests unload every font; the bubbles' texts are in "arial".
        if (!IsFontLoaded("arial"))
            Core::resourceManager.LoadResourceFile("game/preload.xml");
        PersParent::mapsLoaded = true;
    }
    // A person at the point showing the text (or a cloud when `text` is
    // null), fully open.
    std::unique_ptr<persontest::TestPerson> Talker(float x, float y, TText* text, int dialogSide = 0)
    {
        std::unique_ptr<persontest::TestPerson> p(new persontest::TestPerson());
        p->x = x;
        p->y = y;
        p->dialogSide = dialogSide;
        if (text) {
            p->ShowText(text, 5.0f);
            p->textBubbleState = 0;
        } else {
            for (int k = 0; k < 3; ++k)
                p->cloudPuffs[k] = Core::resourceManager.GetTexture("#DreamPuff" + std::to_string(k + 1));
            p->ShowDreamCloud(Core::resourceManager.GetTexture("#DreamFlower"), 5.0f);
            p->cloudState = 0;
        }
        return p;
    }

    // The mean of the pixels of the colour (or, with `other`, of any other
    // colour) in the box (screen, from the lower left), or (-1, -1).
    static IPoint Centre(int x0, int y0, int x1, int y1, const Color& colour = kPaper, bool other = false)
    {
        long sx = 0, sy = 0, n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                if ((c.r == colour.red && c.g == colour.green && c.b == colour.blue) != other) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        return n > 50 ? IPoint(int(sx / n), int(sy / n)) : IPoint(-1, -1);
    }

};

TEST_F(PersonTalkDrawn, BubblesSitBesideTheirPersonsAndTheCloudAboveIt)
{
    TText line("font=arial color=#3C2814", "Those roses smell sweet today.");
    ASSERT_GT(line.GetSize().width, 50);
    auto right = Talker(200.0f, 150.0f, &line);
    auto left = Talker(980.0f, 150.0f, &line);
    auto below = Talker(500.0f, 640.0f, &line);
    auto cloud = Talker(250.0f, 380.0f, nullptr);
    EXPECT_TRUE(right->bubbleOnRight);
    EXPECT_FALSE(left->bubbleOnRight);
    EXPECT_FALSE(below->bubbleAbove);

    renderDevice.BeginScene();
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetColor(kGrass);
    DrawSizedRect(0.0f, 0.0f, float(kWidth), float(kHeight));
    renderDevice.SetColor(Color(255, 255, 255));
    Render::TextureUploader::SetTexturing(true);
    for (auto* p : {right.get(), left.get(), below.get(), cloud.get()})
        p->DrawOverlay();

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderDevice.GetDevice().ReadBackBuffer(0, 0, kWidth, kHeight, rgba));
    imgtest::PngSpec png;
    png.width = kWidth;
    png.height = kHeight;
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &rgba[4 * (std::size_t(y) * kWidth + std::size_t(x))];
            png.rows.insert(png.rows.end(), {p[0], p[1], p[2], 0xFF});
        }
    imgtest::WriteBytes(std::string(HM_BINARY_DIR) + "/person_talk.png", imgtest::MakePng(png));

    // Right of and above the person; left of the person at the edge.
    const IPoint r = Centre(150, 150, 600, 330);
    EXPECT_GT(r.x, 220);
    EXPECT_GT(r.y, 220);
    const IPoint l = Centre(600, 150, 1024, 330);
    EXPECT_GT(l.x, 0);
    EXPECT_LT(l.x, 960);
    // Below the head (85 above the point) of the person high on the screen.
    const IPoint b = Centre(400, 450, 800, 768);
    EXPECT_GT(b.y, 0);
    EXPECT_LT(b.y, 640 + 85 - 20);
    // The cloud's puffs rise to the upper right of the person.
    const IPoint c = Centre(200, 400, 420, 600, kGrass, true);
    EXPECT_GT(c.x, 250);
    EXPECT_GT(c.y, 450);
}

// A person at the top of the ranch (the ranch hand waiting for a call at
// y 700) keeps his bubble under the screen's top border, which covers the
// upper 28 units: nothing of it is drawn there.
TEST_F(PersonTalkDrawn, ABubbleAtTheTopStaysUnderTheScreensTopBorder)
{
    TText line("font=arial color=#3C2814", "The weather turns tomorrow.");
    auto high = Talker(533.0f, 700.0f, &line);
    renderDevice.BeginScene();
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetColor(kGrass);
    DrawSizedRect(0.0f, 0.0f, float(kWidth), float(kHeight));
    renderDevice.SetColor(Color(255, 255, 255));
    Render::TextureUploader::SetTexturing(true);
    high->DrawOverlay();
    // The dark ink of the line and the frame right of the tail (which may
    // point up at the person's head there): all of it under the border.
    const auto ink = [](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 560; x < kWidth; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                n += c.r < 120 && c.g < 100 && c.b < 80;
            }
        return n;
    };
    EXPECT_GT(ink(600, 740), 50) << "the line is drawn";
    EXPECT_EQ(ink(740, kHeight), 0) << "nothing of the line under the border";
}

} // namespace
