// The textured ranch objects drawn on the real GL path: plain drawing and
// the hidden pause, the aura pulse added over the frame, the blinking mark,
// the wipe from the bottom and the fade-in; and the test file of ranch
// objects on the shipped pictures, drawn in depth order to a PNG.
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"
#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "RanchObjectFile.h"
#include "TestText.h"

#include "../render/RenderFixture.h"
#include "../core/FilesTestUtil.h"
#include "../render/ImageTestUtil.h"
#include "ControlsTestSupport.h"

#include "app/ResourceManager.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"

#include <tinyxml.h>

#include <rapidxml.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace controlstest;

namespace {

using Element = testsupport::ParsedXml;

const float kPi = 3.14159265f;

class RanchObjectsDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        shelf.Add("Red", Solid(20, 40, Color(255, 0, 0)));
        shelf.Add("White", Solid(20, 40, Color(255, 255, 255)));
        shelf.Add("Glow", Solid(40, 60, Color(255, 255, 255)));
    }
    static void Frame() { renderDevice.BeginScene(); }
    static int Red(int x, int y) { return rtest::PixelRgba(x, y).r; }

    PictureShelf shelf;
};

TEST_F(RanchObjectsDrawn, StaticTextureIsHiddenWhileItPausesThenPopsIn)
{
    Element e("<Object type='staticTexture' x='100' y='200' yBound='0' texID='Red' buyPause='1'/>");
    GardenStaticTexture object(e.Root(), "Box");
    Frame();
    object.Draw();
    EXPECT_EQ(Red(105, 205), 255);
    EXPECT_EQ(Red(119, 239), 255);
    EXPECT_EQ(Red(99, 205), 0);
    EXPECT_EQ(Red(120, 205), 0);
    EXPECT_EQ(Red(105, 240), 0);

    object.SetHighlight(1, -1000.0f);
    for (float t = 0.0f; t < 0.95f; t += 0.1f) {
        object.Update(0.1f);
        Frame();
        object.Draw();
        ASSERT_EQ(Red(105, 205), 0) << t;
    }
    object.Update(0.2f);
    object.Update(0.1f);
    EXPECT_EQ(object.highlightMode, 0);
    Frame();
    object.Draw();
    EXPECT_EQ(Red(105, 205), 255);
}

TEST_F(RanchObjectsDrawn, AuraPulseAddsToTheFrame)
{
    Element e("<Object type='staticTexture' x='300' y='300' yBound='0' texID='White' texAuraID='Glow' "
              "alphaAura='0.5'><posAura x='-10' y='-10'/></Object>");
    GardenStaticTexture object(e.Root(), "Lamp");
    ASSERT_NE(object.auraTexture, nullptr);
    struct Case
    {
        float time;
        int onTexture, onAuraOnly;
    };
    // t = 0: the texture brightens by 0.1, the aura is off. cos 7t = -1:
    // the texture adds nothing, the aura 0.8 × alphaAura.
    const Case cases[] = {{0.0f, 26, 0}, {kPi / 7.0f, 102, 102}};
    for (const Case& c : cases) {
        Frame();
        object.DrawAura(c.time);
        EXPECT_NEAR(Red(305, 305), c.onTexture, 2) << c.time;
        EXPECT_NEAR(Red(292, 292), c.onAuraOnly, 2) << c.time;
        EXPECT_EQ(Red(331, 305), 0) << c.time; // outside the aura's 40 pixels
    }
    // Added over the normal picture: red stays full, green and blue rise.
    Frame();
    object.AcceptMessage(Message("SetTexture", "#Red"));
    object.Draw();
    object.DrawAura(kPi / 7.0f);
    const rtest::Rgba p = rtest::PixelRgba(305, 305);
    EXPECT_EQ(p.r, 255);
    EXPECT_NEAR(p.g, 102, 2);
    // The normal blend mode is back afterwards.
    object.Draw();
    EXPECT_EQ(rtest::PixelRgba(305, 305).g, 0);
}

TEST_F(RanchObjectsDrawn, BlinkingFollowsTheObjectsTime)
{
    Element e("<Object type='StandartObject' x='50' y='60' yBound='0' texID='White'/>");
    GardenStandartObject object(e.Root(), "Post");
    Frame();
    object.DrawBlinking();
    EXPECT_NEAR(Red(55, 65), 127, 1);
    object.Update(kPi / 10.0f); // sin 5t = 1
    Frame();
    object.DrawBlinking();
    EXPECT_EQ(Red(55, 65), 255);
    object.Update(kPi / 5.0f); // sin 5t = -1
    Frame();
    object.DrawBlinking();
    EXPECT_EQ(Red(55, 65), 0);
}

TEST_F(RanchObjectsDrawn, StandardObjectWaitsThenIsWipedInFromTheBottom)
{
    // Pause 2 and a scale of 0.5: nothing for 2 s, then 2 s of wipe.
    Element e("<Object type='StandartObject' x='500' y='100' yBound='0' texID='White' buyPause='2' "
              "buyTimeScale='0.5'/>");
    GardenStandartObject object(e.Root(), "Fence");
    object.SetHighlight(1, -1000.0f);
    const auto advance = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 20.0f)); ++i)
            object.Update(0.05f);
    };
    advance(1.9f);
    Frame();
    object.Draw();
    EXPECT_EQ(Red(505, 102), 0);
    // Half way through the wipe: the lower half, the soft band above it,
    // nothing higher.
    advance(1.15f);
    ASSERT_NEAR(object.highlightProgress, 0.5f, 0.03f);
    Frame();
    object.Draw();
    EXPECT_EQ(Red(505, 102), 255);
    EXPECT_EQ(Red(505, 115), 255);
    const int band = Red(505, 123);
    EXPECT_GT(band, 20);
    EXPECT_LT(band, 235);
    EXPECT_EQ(Red(505, 135), 0);
    advance(1.1f);
    EXPECT_EQ(object.highlightMode, 0);
    Frame();
    object.Draw();
    EXPECT_EQ(Red(505, 138), 255);

    // A local scale of 2 has the whole picture out half way.
    Element fast("<Object type='StandartObject' x='500' y='100' yBound='0' texID='White' "
                 "local_time_scale='2'/>");
    GardenStandartObject quick(fast.Root(), "Quick");
    quick.SetHighlight(1, 0.0f);
    quick.Update(0.5f);
    Frame();
    quick.Draw();
    EXPECT_EQ(Red(505, 138), 255);
}

TEST_F(RanchObjectsDrawn, SimpleAppearFadesInAndTheObjectWithEffectsStaysVisible)
{
    Element e("<Object type='SimpleAppearObject' x='10' y='10' yBound='0' texID='White'/>");
    SimpleAppearObject fading(e.Root(), "Flowers");
    fading.SetHighlight(1, 0.0f);
    fading.Update(0.5f);
    Frame();
    fading.Draw();
    EXPECT_NEAR(Red(15, 15), 127, 2);

    Element w("<Object type='Mill' x='200' y='10' yBound='0' texID='White'/>");
    GardenObjectWithEffect mill(w.Root(), "Mill");
    mill.SetHighlight(1, 0.0f);
    Frame();
    mill.Draw();
    EXPECT_EQ(Red(205, 15), 255);
}

// The shipped ranch and the test file of objects on the shipped pictures.
class RanchContentDrawn : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        manager.LoadResourceFile("ranch/resources.xml");
        manager.UploadGroup("Ranch");
        ASSERT_TRUE(LoadEffectLibrary("ranch/RanchEffects.xml", "Ranch"));
        garden = std::make_unique<Garden>("Garden");
        glints = GlintNames;
    }
    void TearDown() override
    {
        GlintNames = glints;
        garden.reset();
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }

    filestest::LogCapture log;
    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
    std::unique_ptr<Garden> garden;
    std::map<std::string, int> glints;
};

// The back buffer as a PNG, top row first.
void SaveFrame(const std::string& path)
{
    std::vector<uint8_t> pixels;
    renderDevice.GetDevice().ReadBackBuffer(0, 0, 1024, 768, pixels);
    ASSERT_EQ(pixels.size(), std::size_t(1024 * 768 * 4));
    imgtest::PngSpec png;
    png.width = 1024;
    png.height = 768;
    for (int row = 767; row >= 0; --row)
        for (int i = 0; i < 1024 * 4; ++i)
            png.rows.push_back(i % 4 == 3 ? 255 : pixels[std::size_t(row) * 1024 * 4 + std::size_t(i)]);
    imgtest::WriteBytes(path, imgtest::MakePng(png));
}

TEST_F(RanchContentDrawn, TheShippedRanchFindsItsPicturesAndTheTestFileDrawsInDepthOrder)
{
    // Every textured object of the shipped ranch has its picture and aura.
    EXPECT_EQ(log.Text().find("Resource not found"), std::string::npos) << log.Text();
    int textured = 0;
    for (const auto& entry : garden->objects)
        if (dynamic_cast<GardenStaticTexture*>(entry.second)) {
            ++textured;
            EXPECT_NE(entry.second->texture, nullptr) << entry.first;
            EXPECT_EQ(entry.second->auraTexture != nullptr, !entry.second->texAuraID.empty()) << entry.first;
        }
    // The unbought looks, the two beds of each look, the springs, the walls,
    // the four mail boxes, the roads with their turned paths and the gutter;
    // the nine hives, the four telephones and the eight plants; the three
    // benches with their shadows, the three bridges with shadow and
    // handrails, the two lanterns of each of the three looks, the bush's
    // three lawns, the hammock and the three bought darts boards.
    EXPECT_EQ(textured, 97);

    // The test file on a ranch of its own that shows every object; the
    // pictures stay those of the shipped ranch. The hammock shows once its
    // story has been seen.
    filestest::ScratchFolder folder;
    filestest::WriteFile(folder.path / "Purchases.xml", "<Ranch><Objects/><Purchases/></Ranch>");
    garden.reset();
    garden = std::make_unique<Garden>("Garden");
    gameInfo.AddHistory("Foto_Gamak");
    struct ForgetHammockStory {
        ~ForgetHammockStory() { gameInfo.KillSomeHistory("Foto_Gamak"); }
    } forget;
    const std::string file = std::string(HM_TEST_DATA) + "/ranch/objects.xml";
    ASSERT_EQ(ranchtest::LoadObjectFile(*garden, filestest::ReadText(file)), 10);
    ranchtest::ShowEveryObject(*garden);
    auto find = [&](const char* name) { return garden->objects.at(name); };
    ASSERT_EQ(find("House")->children.size(), 1u);
    // The house glints; the mill is the editor's selection, drawn with its
    // aura while the editor shows auras.
    GlintNames = {{"House", 1}};
    garden->editorSelection = {find("Mill")};
    const auto drawMarked = [&] {
        garden->editorMode = 1;
        garden->DrawObjects();
        garden->editorMode = 0;
    };
    garden->clock = 0.3f;
    find("Flowers")->SetHighlight(1, -1000.0f);
    find("Mill")->SetHighlight(1, 0.0f);
    for (int i = 0; i < 25; ++i)
        garden->Update(0.05f);
    EXPECT_EQ(static_cast<GardenObjectWithEffect*>(find("Mill"))->frontEffects.Size(), 1u);
    EXPECT_EQ(static_cast<GardenObjectWithEffect*>(find("Mill"))->backEffects.Size(), 1u);

    // A click on the spring starts its sparks; the aura says it is over it.
    drawMarked();
    garden->MouseMove(IPoint(475, 270));
    EXPECT_TRUE(find("Spring")->IsMouseOver());
    EXPECT_FALSE(garden->MouseDown(IPoint(475, 270)));
    EXPECT_EQ(static_cast<GardenStandartObject*>(find("Spring"))->clickEffectsContainer.Size(), 1u);
    garden->Update(0.1f);

    renderDevice.BeginScene();
    drawMarked();
    SaveFrame(std::string(HM_BINARY_DIR) + "/ranch_objects.png");
    // The bush, nearer, covers the spring where they overlap; the grass
    // covers the road, which lies furthest back.
    const rtest::Rgba bush = rtest::PixelRgba(460, 244);
    EXPECT_GT(bush.g, bush.b + 25) << bush.r << " " << bush.g << " " << bush.b;
    const rtest::Rgba grass = rtest::PixelRgba(350, 25);
    EXPECT_GT(grass.g, grass.r + 20) << grass.r << " " << grass.g << " " << grass.b;
    // The leisure corner: the hammock's cloth (80, 114 on from its place),
    // the board's rings and the upright chair's wood.
    const rtest::Rgba cloth = rtest::PixelRgba(640 + 80 + 80, 380 + 114 + 30);
    EXPECT_GT(cloth.r, cloth.b + 60) << cloth.r << " " << cloth.g << " " << cloth.b;
    const rtest::Rgba rings = rtest::PixelRgba(900 + 12, 600 + 32);
    EXPECT_GT(rings.r, rings.b + 60) << rings.r << " " << rings.g << " " << rings.b;
    std::vector<uint8_t> chair;
    renderDevice.GetDevice().ReadBackBuffer(760, 40, 180, 160, chair);
    ASSERT_EQ(chair.size(), std::size_t(180 * 160 * 4));
    int wood = 0;
    for (std::size_t i = 0; i < chair.size(); i += 4)
        wood += chair[i] > chair[i + 1] + 20 && chair[i + 1] > chair[i + 2] + 10 && chair[i] < 170;
    EXPECT_GT(wood, 200);

    // Saved and read again by a new ranch, every object writes the same
    // element.
    std::map<std::string, std::string> saved;
    std::string list = "<Ranch><Objects>";
    for (const auto& entry : garden->objects) {
        TiXmlElement element("Object");
        entry.second->SaveToXml(&element);
        TiXmlPrinter printer;
        element.Accept(&printer);
        saved[entry.first] = printer.CStr();
        list += printer.CStr();
    }
    list += "</Objects></Ranch>";
    garden.reset();
    garden = std::make_unique<Garden>("Garden");
    ASSERT_EQ(ranchtest::LoadObjectFile(*garden, list), 10);
    for (const auto& entry : saved) {
        TiXmlElement element("Object");
        find(entry.first.c_str())->SaveToXml(&element);
        TiXmlPrinter printer;
        element.Accept(&printer);
        EXPECT_EQ(std::string(printer.CStr()), entry.second) << entry.first;
    }
}

} // namespace
