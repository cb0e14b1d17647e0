// The hidden-object scene drawn on the real GL path: items are hit exactly
// where they appear, however they are zoomed and turned, and the first
// picture of the file lies on top.
#include "ispy/ISpyField.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controlstest;

namespace {

class ISpyDrawn : public RenderTest {
protected:
    void Load(const std::string& objects)
    {
        filestest::WriteFile(folder.path / "scene.xml", "<scene><objects>" + objects + "</objects></scene>");
        ISpyLevelInfo level;
        level.resourceGroup = "G";
        level.path = "scene.xml";
        field.LoadScene(level);
    }

    filestest::ScratchFolder folder;
    PictureShelf shelf;
    ISpyField field;
};

TEST_F(ISpyDrawn, ZoomedAndTurnedItemsAreHitWhereTheyAreDrawn)
{
    // An L shape, so that a turn or a mirror would show.
    shelf.Add("GEll", MakePicture(40, 24, [](int x, int y) {
                  return x < 12 || y < 8 ? Color(255, 0, 0) : Color(0, 0, 0, 0);
              }));
    const char* const transforms[] = {
        "angle='0' xZoom='1' yZoom='1'",  "angle='0' xZoom='2' yZoom='0.5'",
        "angle='90' xZoom='1' yZoom='1'", "angle='35' xZoom='0.8' yZoom='1.6'",
        "angle='-120' xZoom='1.5' yZoom='1.5'",
    };
    for (const char* transform : transforms) {
        SCOPED_TRACE(transform);
        Load(std::string("<picture objectId='ell' textureId='Ell' x='300' y='300' alpha='255' ") + transform +
             "/>");
        renderDevice.BeginScene();
        field.Draw();
        ISpyItem& item = *field.items[0];
        // One read of the square 229..371 (rows from the bottom, RGBA).
        std::vector<uint8_t> square;
        renderDevice.GetDevice().ReadBackBuffer(229, 229, 143, 143, square);
        ASSERT_EQ(square.size(), 143u * 143u * 4u);
        auto red = [&square](int x, int y) {
            const uint8_t* p = &square[(std::size_t(y - 229) * 143 + std::size_t(x - 229)) * 4];
            return p[0] > 128 && p[1] < 64;
        };
        int hits = 0, misses = 0;
        for (int y = 230; y <= 370; y += 2)
            for (int x = 230; x <= 370; x += 2) {
                // Only where the pixel and its neighbours agree: the edges
                // of a turned picture may round either way.
                const bool here = red(x, y);
                bool settled = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        settled = settled && red(x + dx, y + dy) == here;
                if (!settled)
                    continue;
                EXPECT_EQ(item.HitTest(IPoint(x, y)), here) << x << "," << y;
                (here ? hits : misses) += 1;
            }
        EXPECT_GT(hits, 20);
        EXPECT_GT(misses, 100);
    }
}

TEST_F(ISpyDrawn, TheFirstPictureLiesOnTopAndTheEditShiftMovesTheDrawing)
{
    shelf.Add("GGreen", Solid(20, 20, Color(0, 255, 0)));
    shelf.Add("GRed", Solid(20, 20, Color(255, 0, 0)));
    Load("<picture objectId='g' textureId='Green' x='100' y='100' angle='0' xZoom='1' yZoom='1' alpha='255'/>"
         "<picture objectId='r' textureId='Red' x='105' y='100' angle='0' xZoom='1' yZoom='1' alpha='255'/>");
    renderDevice.BeginScene();
    field.Draw();
    EXPECT_EQ(rtest::Pixel(103, 100), 0xFF00FF00u);
    EXPECT_EQ(rtest::Pixel(112, 100), 0xFFFF0000u);

    field.editShift = IPoint(50, 0);
    renderDevice.BeginScene();
    field.Draw();
    EXPECT_EQ(rtest::Pixel(103, 100), 0xFF000000u);
    EXPECT_EQ(rtest::Pixel(153, 100), 0xFF00FF00u);
}

} // namespace
