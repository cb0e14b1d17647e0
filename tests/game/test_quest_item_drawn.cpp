// A quest item's marking drawn on the real GL path: the aura is the item's
// picture, posed as the item draws it, with a glint that sweeps across it
// and comes round again every two seconds; the blinking marking is the bare
// picture at the item's place. A ranch object with no look of its own for
// hover and aura draws nothing for them.
#include "quests/QuestItems.h"
#include "ranch/GardenObjects.h"
#include "TestText.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace controlstest;

namespace {

class QuestItemDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // 60 x 40: a grid of 6 x 4 glint cells, 10 pixels each.
        shelf.Add("Box", Solid(60, 40, Color(100, 100, 100)));
    }

    static void Clear() { renderDevice.BeginScene(); }
    static int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }
    static std::vector<uint8_t> Screen()
    {
        std::vector<uint8_t> pixels;
        renderDevice.GetDevice().ReadBackBuffer(0, 0, 1024, 768, pixels);
        return pixels;
    }
    // Pixels that differ between two frames, with those inside the rectangle
    // [x0, x1) x [y0, y1) left out; -1 when a frame could not be read whole.
    static int DifferentOutside(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0,
                                int x1, int y1)
    {
        if (a.size() != std::size_t(1024 * 768 * 4) || b.size() != a.size())
            return -1;
        int n = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1)
                    continue;
                const std::size_t at = (std::size_t(y) * 1024 + std::size_t(x)) * 4;
                if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2])
                    ++n;
            }
        return n;
    }

    PictureShelf shelf;
};

// The item "Box" at (200, 300), upright and at its size unless told.
const char* const kItem = "<Items type='FindQuestItem' name='Box' texID='Box' x='200' y='300' yBound='0' "
                          "angle='0' size='1' alpha='255' r='255' g='255' b='255'/>";

TEST_F(QuestItemDrawn, AuraSweepsAGlintOverThePictureWhereTheItemStands)
{
    testsupport::ParsedXml element(kItem);
    QuestItem item(element.Root(), "Box", "", nullptr);
    ASSERT_NE(item.texture, nullptr);

    Clear();
    item.Draw();
    const std::vector<uint8_t> plain = Screen();
    ASSERT_EQ(Red(230, 320), 100);

    // The band lies across the picture's diagonal and moves away from its
    // lower left corner. At phase 0.3125 it peaks 50 pixels (across plus up)
    // from that corner and adds nothing near it nor in the far corner;
    // 2.3125 is the same phase a turn later.
    for (float time : {0.3125f, 2.3125f}) {
        Clear();
        item.DrawAura(time);
        EXPECT_EQ(DifferentOutside(Screen(), plain, 200, 300, 260, 340), 0) << time;
        EXPECT_GT(Red(225, 325), 150) << time;   // on the band
        EXPECT_EQ(Red(205, 305), 100) << time;   // behind it
        EXPECT_EQ(Red(255, 335), 100) << time;   // ahead of it
    }

    // Before the sweep starts the aura is the picture alone, turned and
    // scaled about its centre just as the item draws it.
    struct Pose { float angle, scale; } poses[] = {{0.0f, 1.0f}, {0.0f, 2.0f}, {30.0f, 0.5f}};
    for (const Pose& p : poses) {
        item.angle = p.angle;
        item.scale = p.scale;
        Clear();
        item.Draw();
        const std::vector<uint8_t> drawn = Screen();
        Clear();
        item.DrawAura(0.0f);
        EXPECT_EQ(DifferentOutside(Screen(), drawn, 0, 0, 0, 0), 0) << p.angle << " " << p.scale;
    }
    // Twice the size about the centre (230, 320): x 170..290, y 280..360.
    item.scale = 2.0f;
    item.angle = 0.0f;
    Clear();
    item.DrawAura(0.0f);
    EXPECT_EQ(Red(172, 282), 100);
    EXPECT_EQ(Red(288, 358), 100);
    EXPECT_EQ(Red(167, 320), 0);

    // Without a picture there is nothing to mark.
    item.texture = nullptr;
    Clear();
    item.DrawAura(0.3125f);
    item.DrawBlinking();
    EXPECT_EQ(Red(225, 325), 0);
}

TEST_F(QuestItemDrawn, BlinkingDrawsTheBarePictureAtTheItemsPlace)
{
    // Turned, scaled, faded and tinted: none of it applies to the marking.
    testsupport::ParsedXml element("<Items type='FindQuestItem' name='Box' texID='Box' x='200' y='300' yBound='0' "
                                   "angle='45' size='2' alpha='60' r='255' g='0' b='0'/>");
    QuestItem item(element.Root(), "Box", "", nullptr);
    ASSERT_NE(item.texture, nullptr);
    Clear();
    item.DrawBlinking();
    const std::vector<uint8_t> frame = Screen();
    EXPECT_EQ(DifferentOutside(frame, std::vector<uint8_t>(frame.size(), 0), 200, 300, 260, 340), 0);
    for (const IPoint& inside : {IPoint(200, 300), IPoint(259, 300), IPoint(200, 339), IPoint(259, 339)}) {
        const rtest::Rgba c = rtest::PixelRgba(inside.x, inside.y);
        EXPECT_EQ(c.r, 100) << inside.x << "," << inside.y;
        EXPECT_EQ(c.g, 100) << inside.x << "," << inside.y;
    }
}

TEST_F(QuestItemDrawn, RanchObjectWithoutALookOfItsOwnDrawsNoHoverNorAura)
{
    GardenObject plain("Plain");
    plain.x = 200.0f;
    plain.y = 300.0f;
    // Something on the frame, and a picture bound as a drawing object leaves it.
    Render::Texture* box = shelf.Find("Box");
    Clear();
    box->Bind();
    box->Draw(IPoint(200, 300));
    const std::vector<uint8_t> before = Screen();
    plain.DrawHighlighted();
    for (float time : {0.0f, 0.3125f, 1.0f})
        plain.DrawAura(time);
    EXPECT_EQ(DifferentOutside(Screen(), before, 0, 0, 0, 0), 0);
}

} // namespace
