// The developer's list of dialogue trees drawn offscreen on the real GL path
// with the content's font: 35 names over grass, dimmed; thirty fill the
// first column from the top down, the rest start a second one 160 px to the
// right. The frame is written to dialog_list.png in the build folder.
#include "people/PersController.h"
#include "people/PersParent.h"
#include "ContentRenderTest.h"

#include "../render/ImageTestUtil.h"
#include "../render/RenderFixture.h"

#include "core/IResourceManager.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const Color kGrass(96, 160, 72);

class DialogListDrawn : public testsupport::ContentRenderTest
{
protected:
    void SetUp() override
    {
        ContentRenderTest::SetUp();
        testsupport::ReadResourcesOnce({"game/preload.xml"});
        // Other tests unload every font; the names are drawn in "arial".
        if (!IsFontLoaded("arial"))
            Core::resourceManager.LoadResourceFile("game/preload.xml");
        ASSERT_TRUE(IsFontLoaded("arial"));
    }
    // Pixels in the box (from the lower left) that are neither the dimmed
    // grass nor close to it: the names' letters.
    static int Letters(int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                n += std::abs(int(c.g) - int(dimmed.g)) > 40 || std::abs(int(c.r) - int(dimmed.r)) > 40;
            }
        return n;
    }

    static rtest::Rgba dimmed;
};

rtest::Rgba DialogListDrawn::dimmed;

TEST_F(DialogListDrawn, NamesFillAColumnThenTheNext)
{
    PersController controller;
    for (int i = 0; i < 35; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Tree%02d", i);
        controller.trees[name];
    }
    controller.editorShown = true;

    renderDevice.BeginScene();
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetColor(kGrass);
    DrawSizedRect(0.0f, 0.0f, float(kWidth), float(kHeight));
    renderDevice.SetColor(Color(255, 255, 255));
    Render::TextureUploader::SetTexturing(true);
    controller.Draw();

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
    imgtest::WriteBytes(std::string(HM_BINARY_DIR) + "/dialog_list.png", imgtest::MakePng(png));

    // The grass is dimmed by the black veil (alpha 70 of 255).
    dimmed = rtest::PixelRgba(1000, 20);
    EXPECT_LT(dimmed.g, kGrass.green - 30);
    EXPECT_GT(dimmed.g, kGrass.green / 2);
    // Names from y 700 down to 120 in the first column, five more at the
    // top of the second, nothing further right or below.
    EXPECT_GT(Letters(70, 690, 220, 711), 20);
    EXPECT_GT(Letters(70, 110, 220, 131), 20);
    EXPECT_GT(Letters(230, 690, 380, 711), 20);
    EXPECT_GT(Letters(230, 610, 380, 631), 20);
    EXPECT_EQ(Letters(230, 560, 380, 600), 0);
    EXPECT_EQ(Letters(390, 100, 1000, 720), 0);
    EXPECT_EQ(Letters(70, 20, 380, 95), 0);

    // Scrolled by ten, the second column is gone.
    renderDevice.BeginScene();
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetColor(kGrass);
    DrawSizedRect(0.0f, 0.0f, float(kWidth), float(kHeight));
    renderDevice.SetColor(Color(255, 255, 255));
    Render::TextureUploader::SetTexturing(true);
    controller.editorListOffset = 10;
    controller.Draw();
    EXPECT_EQ(Letters(230, 100, 380, 720), 0);
    EXPECT_GT(Letters(70, 690, 220, 711), 20);
}

} // namespace
