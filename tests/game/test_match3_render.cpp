// The board's pieces as drawn, offscreen with the real GL path and the
// content's own pictures: a chip, a cell's flip and the shine crest.
#include "Match3TestSupport.h"

#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class BoardPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        static bool loaded = false;
        if (!loaded) {
            char* previous = getcwd(nullptr, 0);
            ASSERT_EQ(0, chdir(HM_SOURCE_DIR "/content"));
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            ASSERT_EQ(0, chdir(previous));
            free(previous);
            loaded = true;
        }
        Match3Field::SetCellSize(45, 45);
    }

    static bool Dark(const rtest::Rgba& c) { return c.r < 16 && c.g < 16 && c.b < 16; }

    m3test::FreshSettings fresh;
};

TEST_F(BoardPixels, ShineCrestRunsFromTheUpperLeftCorner)
{
    Render::Texture* piece = Core::resourceManager.GetTexture("golden_piece");
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->GetBitmapRect(), IRect(0, 0, 45, 45));
    // Near the corner (0, H) and near the opposite one, inside the tile.
    const IPoint upperLeft(100 + 9, 100 + 36), lowerRight(100 + 36, 100 + 9);
    auto sweep = [&](float progress) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(100.0f, 100.0f, 0.0f));
        DrawShineSweep(piece, 4, 4, 2.0f, progress, 220, Color(255, 255, 255));
        renderDevice.PopMatrix();
    };
    sweep(0.25f);
    const rtest::Rgba crest = rtest::PixelRgba(upperLeft.x, upperLeft.y);
    EXPECT_GT(crest.r, 150);
    EXPECT_GT(crest.g, 100);
    EXPECT_TRUE(Dark(rtest::PixelRgba(lowerRight.x, lowerRight.y)));
    // Peak alpha 220 at the crest, nothing past the band.
    EXPECT_EQ(ShineSweepAlpha(0, 4, 4, 2.0f, 0.25f, 220), 220);
    EXPECT_EQ(ShineSweepAlpha(8, 4, 4, 2.0f, 0.25f, 220), 0);
    EXPECT_EQ(ShineSweepAlpha(8, 4, 4, 2.0f, 0.75f, 220), 220);

    renderDevice.BeginScene();
    sweep(0.75f);
    EXPECT_TRUE(Dark(rtest::PixelRgba(upperLeft.x, upperLeft.y)));
    EXPECT_GT(rtest::PixelRgba(lowerRight.x, lowerRight.y).r, 100);
}

TEST_F(BoardPixels, AnIdleChipIsDrawnCentredOnItsCell)
{
    Chip chip(1);
    ASSERT_NE(chip.GetAnimation(), nullptr);
    chip.SetCell(IPoint(2, 1));
    chip.Draw();  // new: the board draws it once it is placed
    chip.ChangeState(5);
    ASSERT_EQ(chip.state, Chip::StateIdle);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(300.0f, 300.0f, 0.0f));
    chip.Draw();
    renderDevice.PopMatrix();
    // The cell's centre is (390, 345): the red body there, clear corners.
    const rtest::Rgba body = rtest::PixelRgba(390, 343);
    EXPECT_GT(body.r, 150);
    EXPECT_LT(body.g, 100);
    EXPECT_LT(body.b, 100);
    EXPECT_TRUE(Dark(rtest::PixelRgba(390 + 20, 345 - 20)));
    EXPECT_TRUE(Dark(rtest::PixelRgba(390 - 21, 345 - 21)));
}

TEST_F(BoardPixels, ACellFlipsIntoView)
{
    CellSettings& s = Cell::Settings();
    s.textureId = "match3_board";
    s.appearanceTime = 1.0f;
    s.alphaAppearance.Clear();
    s.alphaAppearance.AddKey(0.0f, 0.0f);
    s.alphaAppearance.AddKey(1.0f, 1.0f);
    s.alphaAppearance.CalculateGradient();

    Cell cell(IPoint(500, 400));
    cell.SetKindFromLetter('a');
    cell.SetBoardPiece(IPoint(3, 3));
    ASSERT_TRUE(cell.AcceptMessage("begin level"));
    const IPoint centre(500, 400), above(500, 415), outside(500 + 24, 400);

    auto frame = [&](float dt) {
        renderDevice.BeginScene();
        cell.Update(dt);
        cell.DrawBase();
    };
    frame(0.0f);  // not turned yet: nothing to see
    EXPECT_TRUE(Dark(rtest::PixelRgba(centre.x, centre.y)));
    frame(0.5f);  // half way: the card stands on its edge
    EXPECT_EQ(cell.state, Cell::Appearing);
    EXPECT_TRUE(Dark(rtest::PixelRgba(above.x, above.y)));
    frame(0.25f);  // three quarters: most of the card shows
    EXPECT_FALSE(Dark(rtest::PixelRgba(centre.x, centre.y)));
    frame(0.5f);  // flat and whole
    EXPECT_EQ(cell.state, Cell::Shown);
    const rtest::Rgba flat = rtest::PixelRgba(above.x, above.y);
    EXPECT_GT(flat.r, 100);
    EXPECT_GT(flat.r, flat.b);
    EXPECT_FALSE(Dark(rtest::PixelRgba(500 + 21, 400 - 21)));
    EXPECT_TRUE(Dark(rtest::PixelRgba(outside.x, outside.y)));
}

} // namespace
