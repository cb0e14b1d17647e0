// The walk-grid editor drawn over the ranch offscreen: switched on by the
// ranch hand's developer key in developer mode, it shows the open links in
// their owners' colours, shades the closed cells, and draws its panel; lines
// shorter than the first are drawn as far as they go.
#include "base/GameInfo.h"
#include "people/LittlePeople.h"

#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

class PathEditorDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = getcwd(nullptr, 0);
        ASSERT_EQ(0, chdir(HM_SOURCE_DIR "/content"));
        devMode = gameInfo.getGlobalBool("DevMode", false);
        gameInfo.setGlobalBool("DevMode", true);
        savedGrid = PersParent::pathMap;
        loaded = PersParent::mapsLoaded;
        PersParent::mapsLoaded = true;
        hand = std::make_unique<LittlePeople>();
        // Four lines, the last shorter than the others; cells 40 apart from
        // (300, 300); owner 4 (yellow) everywhere but line 1 (owner 2, green).
        PersParent::pathMap.assign(4, std::vector<PathCell>(6));
        PersParent::pathMap[3].resize(2);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < static_cast<int>(PersParent::pathMap[i].size()); ++j) {
                PathCell& c = PersParent::pathMap[i][j];
                c.x = 300 + 40 * j;
                c.y = 300 + 40 * i;
                c.open = true;
                c.numPerson = i == 1 ? 2 : 4;
            }
        PersParent::pathMap[1][3].open = false;
    }
    void TearDown() override
    {
        hand.reset();
        PersParent::pathMap = savedGrid;
        PersParent::mapsLoaded = loaded;
        gameInfo.setGlobalBool("DevMode", devMode);
        if (previous) {
            EXPECT_EQ(0, chdir(previous));
            free(previous);
        }
        RenderTest::TearDown();
    }
    void Frame()
    {
        renderDevice.BeginScene();
        Render::TextureUploader::SetTexturing(false);
        renderDevice.SetColor(Color(0, 0, 0));
        DrawSizedRect(0.0f, 0.0f, 1024.0f, 768.0f);
        renderDevice.SetColor(Color(255, 255, 255));
        PushColor(Color(200, 200, 200));
        DrawSizedRect(390.0f, 320.0f, 60.0f, 40.0f);
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        hand->DrawOverlay();
    }
    static bool Is(int x, int y, int r, int g, int b)
    {
        const rtest::Rgba c = rtest::PixelRgba(x, y);
        return c.r == r && c.g == g && c.b == b;
    }
    // The colour within a pixel of the point (a one-pixel line may fall on
    // either side of it).
    static bool Near(int x, int y, int r, int g, int b)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Is(x + dx, y + dy, r, g, b))
                    return true;
        return false;
    }

    std::unique_ptr<LittlePeople> hand;
    PersParent::Grid savedGrid;
    bool loaded = false;
    bool devMode = false;
    char* previous = nullptr;
};

TEST_F(PathEditorDrawn, DeveloperKeyShowsTheGridTheShadeAndThePanel)
{
    Frame();
    EXPECT_FALSE(Near(320, 300, 255, 255, 0)) << "no editor before the key";
    hand->AcceptMessage(Message("KeyPress", std::to_string('s')));
    ASSERT_TRUE(hand->pathMapEditor);
    Frame();
    // Links along a line and between lines in the owner's colour.
    EXPECT_TRUE(Near(320, 300, 255, 255, 0));
    EXPECT_TRUE(Near(300, 320, 255, 255, 0));
    EXPECT_TRUE(Near(320, 340, 0, 255, 0));
    // The closed cell (1, 3) at (420, 340): no link to or from it, and its
    // shade (black at alpha 140) between its diagonal neighbours.
    EXPECT_FALSE(Near(400, 340, 0, 255, 0));
    EXPECT_FALSE(Near(420, 310, 255, 255, 0));
    const rtest::Rgba shaded = rtest::PixelRgba(410, 330);
    EXPECT_NEAR(shaded.r, 200 * 115 / 255, 2);
    EXPECT_TRUE(Is(395, 330, 200, 200, 200)) << "outside the shade";
    // The short last line: links to it where it has cells, none beyond.
    EXPECT_TRUE(Near(300, 400, 255, 255, 0));
    EXPECT_FALSE(Near(380, 400, 255, 255, 0));
    // The panel: green at alpha 100 over black.
    const rtest::Rgba panel = rtest::PixelRgba(200, 5);
    EXPECT_EQ(panel.r, 0);
    EXPECT_NEAR(panel.g, 100, 2);
    // The key again hides it.
    hand->AcceptMessage(Message("KeyPress", std::to_string('s')));
    Frame();
    EXPECT_FALSE(Near(320, 300, 255, 255, 0));
}

} // namespace
