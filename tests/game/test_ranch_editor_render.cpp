// The ranch's object editor drawn over the scene: the panel, the hovered
// object's marks, and the selected object's outline, depth line, base-point
// cross and texts.
#include "RanchControlFixture.h"

#include "../render/RenderFixture.h"
#include "../render/TextTestUtil.h"

#include "render/Font.h"

namespace {

using ranchcontrol::MouseObject;

class EditorOverlay : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        folder.reset(new filestest::ScratchFolder());
        filestest::WriteFile("Purchases.xml",
                             "<R><Objects><Object name=\"A\" type=\"staticTexture\" x=\"1\" y=\"1\" yBound=\"0\"/>"
                             "</Objects><Purchases/></R>");
        creators.reset(new ranchtest::ScopedCreators({"staticTexture"}, &ranchcontrol::CreateMouseObject));
        UnloadAllFonts();
        texttest::LoadTestFont("arial");
        garden.reset(new Garden("Garden"));
        object = static_cast<MouseObject*>(garden->objects.at("A"));
        object->rect = IRect(100, 100, 60, 40);
        object->yBound = 10.0f;
        garden->editorMode = 2;
    }
    void TearDown() override
    {
        garden.reset();
        creators.reset();
        UnloadAllFonts();
        folder.reset();
        RenderTest::TearDown();
    }
    // The right end of what is drawn on the row over the panel's colour.
    int TextEnd(int y) const
    {
        const rtest::Rgba panel = rtest::PixelRgba(640, y);
        int end = -1;
        for (int x = 252; x < 648; ++x) {
            const rtest::Rgba p = rtest::PixelRgba(x, y);
            if (p.r != panel.r || p.g != panel.g || p.b != panel.b)
                end = x;
        }
        return end;
    }
    int TextEndAround(int y) const
    {
        int end = -1;
        for (int dy = 0; dy < 12; ++dy)
            end = std::max(end, TextEnd(y + dy));
        return end;
    }

    std::unique_ptr<filestest::ScratchFolder> folder;
    std::unique_ptr<ranchtest::ScopedCreators> creators;
    std::unique_ptr<Garden> garden;
    MouseObject* object = nullptr;
};

TEST_F(EditorOverlay, WithoutASelectionOnlyThePanelAndTheHoveredObjectsMarks)
{
    renderDevice.BeginScene();
    garden->DrawObjectEditor();
    const int h = renderDevice.GetScreenHeight();
    const rtest::Rgba panel = rtest::PixelRgba(300, h - 50);
    EXPECT_GT(panel.g, 80);
    EXPECT_EQ(panel.r, 0);
    // No texts: the panel is one colour.
    for (int y = h - 94; y < h; y += 3)
        EXPECT_EQ(TextEnd(y), -1) << y;
    EXPECT_EQ(rtest::PixelRgba(100, 120).g, 0);

    garden->editorHovered = object;
    garden->DrawObjectEditor();
    EXPECT_GT(rtest::PixelRgba(100, 120).g, 150);   // the outline's left side
    EXPECT_EQ(rtest::PixelRgba(130, 110).b, 255);   // the depth line at y + yBound
    EXPECT_EQ(rtest::PixelRgba(130, 120).g, 0);
    for (int y = h - 94; y < h; y += 3)
        EXPECT_EQ(TextEnd(y), -1) << y;
}

TEST_F(EditorOverlay, TheSelectionShowsItsMarksAndTextsTheDepthNamesTheKind)
{
    const int h = renderDevice.GetScreenHeight();
    garden->editorSelection = {object};
    object->basePointX = 20.0f;
    object->basePointY = 30.0f;
    int ends[2];
    const float depths[2] = {1000.0f, 999.0f};
    for (int i = 0; i < 2; ++i) {
        renderDevice.BeginScene();
        rtest::UseVertexColour();
        object->yBound = depths[i];
        garden->DrawObjectEditor();
        ends[i] = TextEndAround(h - 82);
        if (i == 0) {
            EXPECT_EQ(rtest::PixelRgba(120, 130).r, 255);   // the cross at the base point
            EXPECT_EQ(rtest::PixelRgba(124, 130).r, 255);
            EXPECT_NE(TextEndAround(h - 52), -1);            // the name line
            EXPECT_NE(TextEndAround(h - 37), -1);            // the mouse line
        }
        renderDevice.EndScene();
    }
    // "Background object" is the longer text.
    EXPECT_GT(ends[0], ends[1]);
    EXPECT_GT(ends[1], 255);
}

} // namespace
