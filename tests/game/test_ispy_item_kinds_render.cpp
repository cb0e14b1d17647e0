// Hidden-object item kinds on the real GL path: a grid's vertex dots, a
// drawer's cross-fade while it slides, and a clock's hands scaled apart
// from its dial and cap.
#include "ispy/ISpyBox.h"
#include "ispy/ISpyClock.h"
#include "ispy/ISpyField.h"
#include "ispy/ISpyPurchaseSetkaWithMoving.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace controlstest;

namespace {

// Fixture shared by the three tests: Load writes the given objects to a scene file and reads it
// into field, DrawScene renders one frame, and the tests then compare single pixels with positions
// worked out by hand. Black is expected wherever the scene draws nothing.
class ISpyKindsDrawn : public RenderTest {
protected:
    void TearDown() override
    {
        // The clock test installs a source that captures a local of its own by reference, so it
        // must be gone once the test body has ended, even after a failed assertion.
        Platform::SetTimeOfDaySource(nullptr);
        RenderTest::TearDown();
    }
    void Load(const std::string& objects)
    {
        filestest::WriteFile(folder.path / "scene.xml", "<scene><objects>" + objects + "</objects></scene>");
        ISpyLevelInfo level;
        // The group's name goes in front of a scene's texture names: textureId 'Blue' is found on
        // the shelf as "GBlue".
        level.resourceGroup = "G";
        level.path = "scene.xml";
        field.LoadScene(level);
    }
    void DrawScene()
    {
        renderDevice.BeginScene();
        field.Draw();
    }
    // x and y are the picture's centre, so a 120 by 90 picture at (300, 300) has its corner at
    // (240, 255). The attributes go in as raw XML and must bring their own single quotes.
    static std::string Typed(const std::string& id, const std::string& type, int x, int y,
                             const std::string& attributes, const std::string& texture)
    {
        return "<picture objectId='" + id + "' textureId='" + texture + "' x='" + std::to_string(x) + "' y='" +
               std::to_string(y) + "' angle='0' xZoom='1' yZoom='1' alpha='255'><attributes type='" + type + "' " +
               attributes + "/></picture>";
    }
    static bool Near(const rtest::Rgba& p, int r, int g, int b)
    {
        return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
    }

    // Members are destroyed in reverse order, so field goes before the shelf and the folder.
    filestest::ScratchFolder folder;
    PictureShelf shelf;
    ISpyField field;
};

TEST_F(ISpyKindsDrawn, AGridShowsItsVerticesAsWhiteDotsWhenAskedTo)
{
    shelf.Add("GBlue", Solid(120, 90, Color(0, 0, 255)));
    // The second pass leaves the attribute out, so the same points must then read plain blue.
    for (bool dots : {true, false}) {
        SCOPED_TRACE(dots);
        // Corner (240, 255); vertices every 12 across and 9 up.
        Load(Typed("grid", "DeformationSetka", 300, 300, dots ? "showSetka=''" : "", "Blue"));
        DrawScene();
        for (int i = 0; i < 10; i += 3)
            for (int j = 0; j < 10; j += 3)
                EXPECT_EQ(rtest::Pixel(240 + 12 * j, 255 + 9 * i), dots ? 0xFFFFFFFFu : 0xFF0000FFu) << i << "," << j;
        // Between the vertices the picture shows through in both passes; four pixels left of its
        // edge there is only background.
        EXPECT_EQ(rtest::Pixel(246, 259), 0xFF0000FFu);
        EXPECT_EQ(rtest::Pixel(236, 259), 0xFF000000u);
    }
}

TEST_F(ISpyKindsDrawn, AHalfOpenDrawerCrossFadesItsPicturesWhereItHasSlid)
{
    shelf.Add("GOpen", Solid(20, 20, Color(255, 0, 0)));
    shelf.Add("GClosed", Solid(20, 20, Color(0, 255, 0)));
    Load(Typed("drawer", "Box", 100, 100, "texture_second='Closed' aura='Closed' offset_x='40' offset_y='0'", "Open"));
    auto* drawer = dynamic_cast<ISpyBox*>(field.items[0].get());
    ASSERT_NE(drawer, nullptr);

    // Closed: the closed picture alone, 40 to the right of the corner (90, 90).
    DrawScene();
    EXPECT_EQ(rtest::Pixel(135, 95), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(95, 95), 0xFF000000u);

    // Starts the opening: eased runs from 1 (closed, 40 to the right) down to 0 within the four
    // steps.
    drawer->state = 1;
    int mixed = 0;
    for (int step = 0; step < 4; ++step) {
        field.Update(0.025f);
        const float e = drawer->eased;
        // The closed picture fades over the first half of the way and is gone from 0.5 down. At
        // eased 0.75, v is 0.5 and x is 120.
        const float v = e > 0.5f ? (e - 0.5f) * 2.0f : 0.0f;
        const int x = 90 + static_cast<int>(std::lround(40.0f * e));
        SCOPED_TRACE("eased " + std::to_string(e));
        DrawScene();
        // The open picture at 1 - v, the closed one over it at v.
        const rtest::Rgba p = rtest::PixelRgba(x + 10, 95);
        // Red is dimmed twice, by its own alpha over black and then by the green laid over it: v =
        // 0.5 gives about 63 red and 127 green.
        EXPECT_TRUE(Near(p, static_cast<int>(255.0f * (1.0f - v) * (1.0f - v)), static_cast<int>(255.0f * v), 0))
            << p.r << " " << p.g << " " << p.b;
        EXPECT_EQ(rtest::Pixel(x - 2, 95), 0xFF000000u);
        // Counts steps well inside the fade; without one, the loop would have checked only the
        // unmixed ends.
        mixed += v > 0.2f && v < 0.8f;
    }
    EXPECT_GE(mixed, 1);
    EXPECT_EQ(drawer->eased, 0.0f);
    EXPECT_EQ(rtest::Pixel(95, 95), 0xFFFF0000u); // open: in place
}

TEST_F(ISpyKindsDrawn, DoubleSizedHandsLeaveTheDialAndTheCapAsTheyAre)
{
    shelf.Add("GFace", Solid(60, 60, Color(128, 128, 128)));
    shelf.Add("GHand", Solid(4, 20, Color(255, 0, 0)));
    // The cap is shelved under its bare name, without the group's letter.
    shelf.Add("center", Solid(6, 6, Color(0, 0, 255)));
    int reads = 0;
    Platform::SetTimeOfDaySource([&reads] {
        ++reads;
        return Platform::TimeOfDay(); // midnight: every hand points up
    });
    const rtest::Rgba grey{128, 128, 128, 255};
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        // Dial corner (270, 270), pivot (300, 300).
        Load(Typed("clock", "Clock", 300, 300,
                   "tx='30' ty='30' addY='0' h='Hand' m='Hand' s='Hand' center='' scale_strelki='" +
                       std::to_string(scale) + "'",
                   "Face"));
        // Reset after loading, so that only reads made by the drawing count.
        reads = 0;
        DrawScene();
        EXPECT_EQ(reads, 3); // once per hand
        // The hands reach 20 or 40 up from the pivot, 4 or 8 wide.
        EXPECT_EQ(rtest::Pixel(300, 318), 0xFFFF0000u);
        // One comparison covers both scales: a plain hand ends at y 319 and spans x 298 to 301, a
        // doubled one ends at 339 and spans 296 to 303.
        EXPECT_EQ(rtest::Pixel(300, 338) == 0xFFFF0000u, scale == 2);
        EXPECT_EQ(rtest::Pixel(303, 310) == 0xFFFF0000u, scale == 2);
        EXPECT_FALSE(rtest::Pixel(300, 342) == 0xFFFF0000u);
        // The cap covers 297..302 whatever the scale; the dial 270..329.
        EXPECT_EQ(rtest::Pixel(300, 298), 0xFF0000FFu);
        EXPECT_EQ(rtest::Pixel(297, 297), 0xFF0000FFu);
        // A doubled cap would reach down to 294 and turn this point blue.
        const rtest::Rgba below = rtest::PixelRgba(300, 295);
        EXPECT_TRUE(Near(below, grey.r, grey.g, grey.b));
        EXPECT_TRUE(Near(rtest::PixelRgba(329, 271), grey.r, grey.g, grey.b));
        EXPECT_EQ(rtest::Pixel(331, 271), 0xFF000000u);
    }
}

} // namespace
