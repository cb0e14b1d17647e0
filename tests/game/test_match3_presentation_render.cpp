// The board's presentation as drawn, offscreen with the real GL path and the
// content's own pictures and settings: the order of its layers, its fade,
// the border glow's band and its capture after a device reset, the golden
// pieces, the explosion count's size and the effects' last frame.
#include "Match3TestSupport.h"

#include "GameTestSupport.h"
#include "../core/FilesTestUtil.h"

#include "../render/RenderFixture.h"

#include "app/ResourceManager.h"
#include "core/IResourceManager.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "render/Font.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::filesystem::path kContent = HM_SOURCE_DIR "/content";

// 6 × 4 cells: a box at (2, 1), an ace at (4, 1), a golden cell at (0, 0)
// and a cell without a chip at (5, 3); no line of three, one move.
const char* const kLevel = "<Levels><Level id='drawn' time='60'>"
                           "<Line>aaaaaa</Line><Line>aaaaaa</Line><Line>aataFa</Line><Line>gaaaaa</Line>"
                           "</Level></Levels>";
const char* const kSaved = "<SavedLevel chipSet='1,2,3,4,5' levelType='NORMALMODE'><Level id='0' time='60'>"
                           "<Line>aaaaaa</Line><Chip>11314.</Chip><Line>aaaaaa</Line><Chip>234512</Chip>"
                           "<Line>aataFa</Line><Chip>345123</Chip><Line>gaaaaa</Line><Chip>451234</Chip>"
                           "</Level></SavedLevel>";

struct Block {
    int x, y, width, height;
    std::vector<uint8_t> rgba;
    int Brightness(int i) const { return rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2]; }
    int Size() const { return width * height; }
};

Block Read(int x, int y, int width, int height)
{
    Block block{x, y, width, height, {}};
    renderDevice.GetDevice().ReadBackBuffer(x, y, width, height, block.rgba);
    block.rgba.resize(static_cast<std::size_t>(4 * width * height));
    return block;
}

bool Dark(const rtest::Rgba& c)
{
    return c.r < 16 && c.g < 16 && c.b < 16;
}

class PresentationPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Loaded for each test and the effects cleared after it: other tests
        // clear the library or must not find these effects in it.
        {
            const std::filesystem::path previous = std::filesystem::current_path();
            std::filesystem::current_path(kContent);
            Core::resourceManager.LoadResourceFile("match3/resources.xml");
            Core::resourceManager.UploadGroup("Match3");
            LoadEffectLibrary("match3/Match3Effects.xml", "Common");
            std::filesystem::current_path(previous);
        }
        for (const char* file : {"match3setting.xml", "Binuses_GUI.xml", "FlyPieceEffect.xml", "StartLevelEffect.xml"})
            std::filesystem::copy_file(kContent / file, folder.path / file);
        filestest::WriteFile("match3Levels.xml", kLevel);
    }
    void TearDown() override
    {
        field.reset();
        ClearEffectLibrary();
        RenderTest::TearDown();
    }

    // The saved board, shown: every cell and frame piece in place.
    void Open()
    {
        field.reset(new Match3Field());
        TiXmlDocument saved;
        saved.Parse(kSaved);
        ASSERT_TRUE(field->LoadSavedLevel(saved.RootElement())) << log.Text();
        for (int frame = 0; frame < 100 && field->state != 2; ++frame)
            field->Update(0.05f);
        ASSERT_EQ(field->state, 2);
        for (FadeRect* piece : AllFramePieces())
            piece->SetState(FadeRect::Shown);
    }
    std::vector<FadeRect*> AllFramePieces()
    {
        std::vector<FadeRect*> all;
        for (auto* list : {&field->frameRects, &field->goldenFrameRects, &field->coveredFrameRects})
            for (FadeRect& piece : *list)
                all.push_back(&piece);
        return all;
    }
    // The screen point of a cell's centre.
    IPoint Centre(int column, int row) const
    {
        return field->drawOrigin + IPoint(column * Match3Field::GetCellWidth(), row * Match3Field::GetCellHeight());
    }
    void Frame()
    {
        renderDevice.BeginScene();
        field->Draw();
    }

    m3test::FreshSettings fresh;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    m3test::RecordingSounds sounds;
    std::unique_ptr<Match3Field> field;
};

// Every burst the board starts from the content's library is there: a
// missing one is an error line in the player's log, and one that only a
// long combo starts (the combo bursts) shows in no short play.
TEST_F(PresentationPixels, TheContentsLibraryHoldsEveryBurstTheBoardStarts)
{
    for (const char* name :
         {"CreateBonusEffect", "UnderBoom", "Tablet_OpenGo3", "No_moves", "Combo1", "Combo2", "Combo4", "Combo5"})
        EXPECT_NE(FindLibraryEffect(name), nullptr) << name;
}

TEST_F(PresentationPixels, CoveredChipsLieUnderTheirCoversAndTheGlowOverTheFrame)
{
    Open();
    ASSERT_TRUE(field->GetCell(2, 1)->HasBox());
    const IPoint boxed = Centre(2, 1), open = Centre(1, 1);
    Frame();
    const rtest::Rgba boxBefore = rtest::PixelRgba(boxed.x, boxed.y);
    const rtest::Rgba openBefore = rtest::PixelRgba(open.x, open.y);
    // Other colours under the box and on the open cell: only the open cell
    // changes.
    field->GetCell(2, 1)->chip->setColor(1);
    field->GetCell(1, 1)->chip->setColor(1);
    Frame();
    const rtest::Rgba boxAfter = rtest::PixelRgba(boxed.x, boxed.y);
    EXPECT_EQ(boxAfter.r, boxBefore.r);
    EXPECT_EQ(boxAfter.g, boxBefore.g);
    EXPECT_EQ(boxAfter.b, boxBefore.b);
    const rtest::Rgba openAfter = rtest::PixelRgba(open.x, open.y);
    EXPECT_GT(std::abs(openAfter.r - openBefore.r) + std::abs(openAfter.g - openBefore.g) +
                  std::abs(openAfter.b - openBefore.b),
              60);

    // The glow adds its band over the opaque frame: drawn below it, nothing
    // of it would show there.
    const BorderGlow& glow = field->glowTarget;
    ASSERT_NE(glow.target, nullptr);
    const IPoint corner = field->drawOrigin + glow.origin;
    const Block plain = Read(corner.x, corner.y, glow.width, glow.height);
    field->glowTarget.running = false;
    field->glowTarget.Start(BorderGlow::Glow);
    field->glowTarget.glowTime = -0.25f * field->glowTarget.glowLength;
    Frame();
    const Block glowing = Read(corner.x, corner.y, glow.width, glow.height);
    int brighter = 0, overNothing = 0;
    for (int i = 0; i < plain.Size(); ++i)
        if (glowing.Brightness(i) > plain.Brightness(i) + 30) {
            ++brighter;
            if (plain.Brightness(i) < 30)
                ++overNothing;
        }
    EXPECT_GT(brighter, 100);
    EXPECT_EQ(overNothing, 0) << "the glow shows the frame's own picture";
}

TEST_F(PresentationPixels, TheBoardFadesInAsTSquaredAndOutAsOneMinusTSquared)
{
    Open();
    ASSERT_EQ(field->GetCell(5, 3)->chip, field->emptyChip);
    const IPoint bare = Centre(5, 3);
    Frame();
    const rtest::Rgba full = rtest::PixelRgba(bare.x, bare.y);
    ASSERT_GT(full.r + full.g + full.b, 150) << "the cell's own picture";
    const struct {
        bool hidden;
        float t;
        float alpha;
    } cases[] = {{false, 0.5f, 0.25f}, {false, 0.8f, 0.64f}, {true, 0.5f, 0.75f}, {true, 0.8f, 0.36f}};
    field->fading = true;
    field->hideTime = 1.0f;
    for (const auto& c : cases) {
        field->hidden = c.hidden;
        field->fadeTime = c.t;
        Frame();
        const rtest::Rgba faded = rtest::PixelRgba(bare.x, bare.y);
        EXPECT_NEAR(faded.r, full.r * c.alpha, 4) << c.hidden << " " << c.t;
        EXPECT_NEAR(faded.g, full.g * c.alpha, 4) << c.hidden << " " << c.t;
    }
}

TEST_F(PresentationPixels, TheOpeningShowStaysOpaqueWhileTheBoardFades)
{
    Open();
    field->fading = true;
    field->hidden = false;
    field->hideTime = 1.0f;
    field->fadeTime = 0.0f;  // the board itself not yet visible
    StartLevelEffect& show = field->startEffect;
    show.position = Centre(2, 2);
    show.pause = 0.0f;
    show.Reset();
    // The sparks come out after a second and a half of the effect (the
    // observer advances the effects drawn since its last pass).
    for (int i = 0; i < 40; ++i) {
        show.Update(0.05f);
        show.Draw();
        Core::effectObserver().Update(0.05f);
    }
    ASSERT_TRUE(show.started);
    ASSERT_FALSE(show.stopped);
    Frame();
    // The sparks fly out up to a few hundred pixels.
    const Block around = Read(show.position.x - 250, show.position.y - 200, 500, 400);
    int lit = 0;
    for (int i = 0; i < around.Size(); ++i)
        lit += around.Brightness(i) > 150;
    EXPECT_GT(lit, 20) << "the sparks at full strength over a board at alpha 0";
    // The board alone at alpha 0: nothing.
    show.stopped = true;
    Frame();
    const Block empty = Read(show.position.x - 250, show.position.y - 200, 500, 400);
    for (int i = 0; i < empty.Size(); ++i)
        ASSERT_LT(empty.Brightness(i), 30);
}

TEST_F(PresentationPixels, GlowBandCrossesTheFrameAndTheStartGlowRunsFromTheOtherEnd)
{
    // A white picture of 200 × 200 in the glow's target.
    BorderGlow glow;
    glow.Create(0, 0, 200, 200);
    ASSERT_TRUE(glow.NeedsCapture());
    glow.BeginCapture();
    renderDevice.SetColorARGB(0xFFFFFFFF);
    rtest::UseVertexColour();
    DrawIRect(IRect(0, 0, 200, 200));
    glow.EndCapture();
    EXPECT_FALSE(glow.NeedsCapture());

    // Corners: (0, 200) is the glow's first, (200, 0) its last; the start
    // glow counts its rows from y = 0.
    const IPoint at(300, 200);
    const IPoint first(at.x + 4, at.y + 196), last(at.x + 196, at.y + 4), low(at.x + 4, at.y + 4);
    auto draw = [&](int mode, float progress) {
        renderDevice.BeginScene();
        glow.running = false;
        glow.Start(mode);
        glow.glowTime = -progress * (mode == BorderGlow::StartGlow ? glow.startGlowLength : glow.glowLength);
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(float(at.x), float(at.y), 0.0f));
        glow.Draw();
        renderDevice.PopMatrix();
    };
    auto lit = [](const IPoint& p) { return rtest::PixelRgba(p.x, p.y).r > 150; };
    draw(BorderGlow::Glow, 1.0f / 14.0f);
    EXPECT_TRUE(lit(first));
    EXPECT_FALSE(lit(last));
    EXPECT_FALSE(lit(low));
    draw(BorderGlow::Glow, 4.0f / 7.0f);
    EXPECT_FALSE(lit(first));
    EXPECT_TRUE(lit(last));
    draw(BorderGlow::Glow, 9.0f / 14.0f + 0.01f);
    const Block dark = Read(at.x, at.y, 200, 200);
    for (int i = 0; i < dark.Size(); ++i)
        ASSERT_LT(dark.Brightness(i), 30) << i;
    draw(BorderGlow::StartGlow, 1.0f / 14.0f);
    EXPECT_TRUE(lit(low));
    EXPECT_FALSE(lit(first));

    // Fading out at half its time: half as bright.
    draw(BorderGlow::Glow, 1.0f / 14.0f);
    const int bright = rtest::PixelRgba(first.x, first.y).r;
    glow.SetMode(BorderGlow::FadeOut);
    glow.hideTime = glow.endLevelHideTime * 0.5f;
    renderDevice.BeginScene();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(at.x), float(at.y), 0.0f));
    glow.Draw();
    renderDevice.PopMatrix();
    EXPECT_NEAR(rtest::PixelRgba(first.x, first.y).r, bright / 2, 6);
}

TEST_F(PresentationPixels, TheFrameIsCapturedAgainAfterADeviceReset)
{
    Open();
    BorderGlow& glow = field->glowTarget;
    // The level's build leaves the capture to the board's first draw.
    EXPECT_TRUE(glow.NeedsCapture());
    Frame();
    ASSERT_FALSE(glow.NeedsCapture());
    glow.running = false;
    glow.Start(BorderGlow::Glow);
    glow.glowTime = -0.25f * glow.glowLength;
    const IPoint corner = field->drawOrigin + glow.origin;
    Frame();
    const Block before = Read(corner.x, corner.y, glow.width, glow.height);

    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.LoseDeviceForTest();
    ASSERT_TRUE(renderDevice.CheckDeviceLost());
    renderDevice.RestoreDeviceForTest();
    ASSERT_FALSE(renderDevice.CheckDeviceLost());
    ASSERT_TRUE(glow.NeedsCapture());
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    Frame();  // captures first
    EXPECT_FALSE(glow.NeedsCapture());
    const Block after = Read(corner.x, corner.y, glow.width, glow.height);
    int differ = 0;
    for (int i = 0; i < before.Size(); ++i)
        differ += std::abs(before.Brightness(i) - after.Brightness(i)) > 24;
    EXPECT_LT(differ, before.Size() / 200) << "the same glow as before the reset";
}

TEST_F(PresentationPixels, AGoldenPieceShowsForItsFirstFourTenthsOfASecond)
{
    FlyPieceEffect pieces;
    pieces.Load();
    Message fly("Start Fly Effect");
    fly.getVariables().setPoint("startPos", IPoint(400, 300));
    pieces.Add(fly, 0.0f);
    FlyPiece& piece = *pieces.Pieces()[0];
    ASSERT_NE(piece.texture, nullptr);
    ASSERT_GT(piece.duration, 0.5f);
    const IPoint centre(400 + 22, 300 + 22);
    // The content's piece fades out towards 0.4 s.
    const float times[] = {0.1f, 0.3f, 0.41f, 0.8f};
    for (float time : times) {
        piece.time = time;
        renderDevice.BeginScene();
        piece.Draw();
        EXPECT_EQ(Dark(rtest::PixelRgba(centre.x, centre.y)), time > 0.4f) << time;
    }
}

TEST_F(PresentationPixels, AnExplosionCountPeaksAtThreeQuartersForTwoAndFiveQuartersForSeven)
{
    Render::Texture* badge = Core::resourceManager.GetTexture("Boom");
    ASSERT_NE(badge, nullptr);
    const int size = badge->GetBitmapRect().width;
    // The lit height of the column through the badge's middle; the count
    // stands to its right.
    auto height = [&](int column) {
        const Block cut = Read(column, 300, 1, 200);
        int lit = 0;
        for (int i = 0; i < cut.Size(); ++i)
            lit += cut.Brightness(i) > 60;
        return lit;
    };
    renderDevice.BeginScene();
    badge->Bind();
    badge->Draw(IPoint(500 - size / 2, 400 - size / 2));
    const float natural = static_cast<float>(height(500));
    ASSERT_GT(natural, 10.0f);
    // Drawn at its peak (a third of a second).
    auto peak = [&](int count) {
        BoomEffect boom(IPoint(500, 400), count, nullptr);
        boom.t = 1.0f / 3.0f;
        renderDevice.BeginScene();
        boom.Draw();
        const int W = size + GetStringWidth(std::to_string(count), "Boom");
        const float scale = boom.ScaleAt(boom.t);
        return static_cast<float>(height(500 + static_cast<int>(scale * static_cast<float>(size / 2 - W / 2))));
    };
    // Within the blur of the scaled edges.
    const float two = peak(2), seven = peak(7);
    EXPECT_NEAR(two, 0.75f * natural, 3.0f);
    EXPECT_NEAR(seven, 1.25f * natural, 4.0f);
    EXPECT_GT(seven, 1.4f * two);
}

// A white square that ends when its life runs out.
struct Square : BaseMatch3Effect {
    Square(const IPoint& corner, float life) : BaseMatch3Effect(corner, nullptr, nullptr, life) {}
    void Draw() override
    {
        rtest::UseVertexColour();
        renderDevice.SetColorARGB(0xFFFFFFFF);
        DrawIRect(IRect(position.x, position.y, 20, 20));
    }
};

TEST_F(PresentationPixels, EffectsDrawTheirLastFrameAndAGoldenCellsRectangleNothing)
{
    // A golden cell's rectangle: only its particles, never its picture.
    Match3EffectList list;
    list.Add(1, new HideRectangle(IPoint(100, 100), Core::resourceManager.GetTexture("golden_piece"), nullptr));
    renderDevice.BeginScene();
    list.Draw();
    list.DrawOverlay();
    const Block nothing = Read(60, 60, 100, 100);
    for (int i = 0; i < nothing.Size(); ++i)
        ASSERT_LT(nothing.Brightness(i), 30);

    // An effect that ends in an update is drawn once more, then removed.
    auto* square = new Square(IPoint(300, 300), 0.5f);
    list.Add(2, square);
    list.Update(0.5f);
    ASSERT_TRUE(square->IsFinished());
    renderDevice.BeginScene();
    list.Draw();
    EXPECT_FALSE(Dark(rtest::PixelRgba(310, 310))) << "its last frame";
    list.Update(0.01f);
    EXPECT_EQ(list.Size(), 1u);
    renderDevice.BeginScene();
    list.Draw();
    EXPECT_TRUE(Dark(rtest::PixelRgba(310, 310)));
}

} // namespace
