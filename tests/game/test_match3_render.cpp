// The board's pieces as drawn, offscreen with the real GL path and the
// content's own pictures: a chip, a cell's flip, the shine crest and the
// frame pieces.
#include "Match3TestSupport.h"
#include "ContentFolder.h"

#include "match3/CompleteLevelEffect.h"
#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"

#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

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
            testsupport::ContentFolder contentFolder;
            ASSERT_TRUE(contentFolder.Enter());
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            ASSERT_TRUE(contentFolder.Leave());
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

TEST_F(BoardPixels, ANewLevelSitsInTheMiddleOfTheBoardPictureAndIsDrawn)
{
    filestest::ScratchFolder folder;
    filestest::WriteFile("match3setting.xml",
                         "<S><match3 cell_width='45' cell_height='45' glow_time_period='5' glow_time_period_var='0'"
                         " glow_time='1' hide_time='0.5' no_match_time='6' start_level_chips_appearence='0'/>"
                         "<cell appearance_time='0.5' disappearance_time='0.5' change_type_time='0.3'"
                         " textureId='match3_board'/></S>");
    // 13 columns and 9 rows; one golden cell under a red chip at (0, 0).
    std::string lines;
    for (int row = 8; row >= 0; --row)
        lines += row == 0 ? "<Line>gaaaaaaaaaaaa</Line><Chip>1++++++++++++</Chip>" : "<Line>aaaaaaaaaaaaa</Line>";
    filestest::WriteFile("match3Levels.xml", "<L><Level id='x' time='60'>" + lines + "</Level></L>");
    m3test::RecordingSounds sounds;
    Match3Field field;
    ASSERT_TRUE(field.LoadNewLevel(0, true));

    // int(7 − 6.5) = 0 and int(6 − 4.5) = 1: the layout's cell (c, r) shows
    // the piece (c, r + 1) of the board picture.
    Render::Texture* board = Core::resourceManager.GetTexture("match3_board");
    ASSERT_NE(board, nullptr);
    const float W = static_cast<float>(board->GetTextureRect().width);
    const float H = static_cast<float>(board->GetTextureRect().height);
    EXPECT_FLOAT_EQ(field.GetCell(0, 0)->pieceUV.xStart * W, 0.0f);
    EXPECT_FLOAT_EQ(field.GetCell(0, 0)->pieceUV.yStart * H, 45.0f);
    EXPECT_FLOAT_EQ(field.GetCell(12, 8)->pieceUV.xEnd * W, 13.0f * 45.0f);
    EXPECT_FLOAT_EQ(field.GetCell(12, 8)->pieceUV.yEnd * H, 10.0f * 45.0f);

    // Once everything has appeared the board draws its cells and chips (a
    // later play frame would reshuffle this board, which has no move).
    for (int frame = 0; frame < 40 && field.state != 2; ++frame)
        field.Update(0.1f);
    EXPECT_EQ(field.state, 2);
    field.Draw();
    const IPoint origin = field.drawOrigin;  // (352, 281)
    const rtest::Rgba chip = rtest::PixelRgba(origin.x, origin.y - 2);
    EXPECT_GT(chip.r, 150);
    EXPECT_LT(chip.g, 100);
    // Beside the chip, the golden piece.
    const rtest::Rgba golden = rtest::PixelRgba(origin.x - 12, origin.y + 12);
    EXPECT_GT(golden.r, 200);
    EXPECT_GT(golden.g, 150);
    EXPECT_FALSE(Dark(rtest::PixelRgba(origin.x + 12 * 45, origin.y + 8 * 45)));
    EXPECT_TRUE(Dark(rtest::PixelRgba(origin.x - 40, origin.y)));
    EXPECT_TRUE(Dark(rtest::PixelRgba(origin.x + 13 * 45, origin.y)));
}

TEST_F(BoardPixels, ALevelCompleteSpriteIsDrawnCentredScaledAndTinted)
{
    auto layer = std::make_shared<CompleteLevelLayer>();
    layer->texture = Core::resourceManager.GetTexture("complete_star");
    ASSERT_NE(layer->texture, nullptr);
    layer->appearTime = layer->hideTime = 1.0f;
    layer->pauseAppear = 0.5f;
    const float values[CompleteLevelLayer::CurveCount] = {100, 50, 2, 1, 0, 255, 255, 0, 0};
    for (int i = 0; i < CompleteLevelLayer::CurveCount; ++i) {
        layer->appearCurves[i].AddKey(0.0f, values[i]);
        layer->appearCurves[i].AddKey(1.0f, values[i]);
        layer->hideCurves[i].AddKey(0.0f, values[i]);
        layer->hideCurves[i].AddKey(1.0f, i == CompleteLevelLayer::Alpha ? 0.0f : values[i]);
    }
    CompleteLevelEffect effect;
    effect.layers.push_back(layer);
    effect.SetPosition(IPoint(300, 300));
    const IPoint centre(400, 350), beyond(400, 350 + 40);

    effect.Start(1);
    effect.Draw();  // its start pause: nothing yet
    EXPECT_TRUE(Dark(rtest::PixelRgba(centre.x, centre.y)));
    effect.Update(2.0f);
    effect.Draw();
    const rtest::Rgba red = rtest::PixelRgba(centre.x, centre.y);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 30);
    EXPECT_TRUE(Dark(rtest::PixelRgba(beyond.x, beyond.y)));

    // Hiding, it fades along its hide curves; reset, it is gone.
    effect.Start(3);
    effect.Update(0.0f);
    effect.Update(0.5f);
    renderDevice.BeginScene();
    effect.Draw();
    EXPECT_NEAR(rtest::PixelRgba(centre.x, centre.y).r, 128, 20);
    effect.Reset();
    renderDevice.BeginScene();
    effect.Draw();
    EXPECT_TRUE(Dark(rtest::PixelRgba(centre.x, centre.y)));
}

// Every piece of a frame set, drawn as the board draws it (clear rows and
// columns left out), shows the very pixels its whole quad shows, in the
// frame's picture and in its shade, over a coloured ground.
void ExpectPiecesDrawTheirWholeQuads(int set)
{
    SCOPED_TRACE("set " + std::to_string(set));
    ASSERT_FALSE(FadeRect::Settings(set).drawnTexels.empty());
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const IPoint point(300, 300);
    auto shot = [&](auto draw) {
        gl.Clear(Platform::ClearTarget | Platform::ClearZBuffer, 0xFF305070, 1.0f);
        draw();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(gl.ReadBackBuffer(point.x - 80, point.y - 80, 160, 160, pixels));
        return pixels;
    };
    const std::vector<uint8_t> ground = shot([] {});
    for (int code = 1; code < 15; ++code) {
        if (code == 6 || code == 9)
            continue;   // no piece
        SCOPED_TRACE("code " + std::to_string(code));
        FadeRect piece(set);
        piece.Build(point, (code & 8) != 0, (code & 4) != 0, (code & 2) != 0, (code & 1) != 0);
        piece.SetState(FadeRect::Shown);
        for (bool shade : {false, true}) {
            if (shade && !FadeRect::Settings(set).shadeTexture)
                continue;
            auto bind = [&] { shade ? piece.BindShadeTexture() : piece.BindTexture(); };
            const std::vector<uint8_t> whole = shot([&] {
                bind();
                FRect r = piece.GetRect(), t = piece.uv;
                renderDevice.AdjustBoundTextureUV(r, t);
                DrawFRectUV(r, t);
            });
            const std::vector<uint8_t> drawn = shot([&] {
                bind();
                piece.Draw();
            });
            EXPECT_NE(whole, ground);   // the piece shows something
            EXPECT_EQ(drawn, whole);
        }
    }
}

TEST_F(BoardPixels, FramePiecesDrawWhatTheirWholeQuadsDraw)
{
    {
        testsupport::ContentFolder contentFolder;
        ASSERT_TRUE(contentFolder.Enter());
        TiXmlDocument settings;
        ASSERT_TRUE(settings.LoadFile("match3setting.xml"));
        const TiXmlElement* match3 = settings.RootElement()->FirstChildElement("match3");
        ASSERT_NE(match3, nullptr);
        FadeRect::LoadSettings(match3->FirstChildElement("scope"), FadeRect::Scope);
        FadeRect::LoadSettings(match3->FirstChildElement("grassScope"), FadeRect::GrassScope);
        ASSERT_TRUE(contentFolder.Leave());
    }
    ExpectPiecesDrawTheirWholeQuads(FadeRect::Scope);
    ExpectPiecesDrawTheirWholeQuads(FadeRect::GrassScope);

    // A picture whose bands of clear rows and columns lie unevenly, so that
    // rows or columns taken the wrong way round would show.
    filestest::ScratchFolder folder;
    imgtest::PngSpec png;
    png.width = 256;
    png.height = 128;
    for (int y = 0; y < 128; ++y)   // top row first
        for (int x = 0; x < 256; ++x) {
            const bool drawn = y % 23 < 6 && x % 19 > 12;
            png.rows.insert(png.rows.end(), {uint8_t(x), uint8_t(y * 2), 200, uint8_t(drawn ? 40 + y : 0)});
        }
    const std::string file = (folder.path / "uneven.png").string();
    imgtest::WriteBytes(file, imgtest::MakePng(png));
    Render::Texture picture(file, false, 1);
    picture.path = file;
    picture.Upload();
    FrameSetSettings& s = FadeRect::Settings(FadeRect::GrassScope);
    s.texture = &picture;
    FadeRect::FindDrawnTexels(FadeRect::GrassScope);
    ExpectPiecesDrawTheirWholeQuads(FadeRect::GrassScope);
    s.texture = nullptr;
}

} // namespace
