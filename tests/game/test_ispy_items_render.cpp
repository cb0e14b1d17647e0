// The moving and pointer-reactive scene items drawn on the real GL path: the
// globe's sphere with its depth test, the spray's hand turned by its puff,
// and the workshop scene with one item of each kind.
#include "base/GameSounds.h"
#include "ispy/ISpyField.h"
#include "ispy/ISpyItemsDecor.h"
#include "ispy/ISpyItemsPointer.h"
#include "ispy/ISpyItemsRoll.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"

#include "app/ResourceManager.h"
#include "gui/EffectLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace controlstest;

namespace {

bool Red(const rtest::Rgba& p)
{
    return p.r > 150 && p.g < 100 && p.b < 100;
}

class ISpyItemsDrawn : public RenderTest {
protected:
    void Load(const std::string& objects)
    {
        filestest::WriteFile(folder.path / "scene.xml", "<scene><objects>" + objects + "</objects></scene>");
        ISpyLevelInfo level;
        level.resourceGroup = "G";
        level.path = "scene.xml";
        field.LoadScene(level);
    }
    void Frame()
    {
        renderDevice.BeginScene();
        field.Draw();
    }

    filestest::ScratchFolder folder;
    PictureShelf shelf;
    ISpyField field;
};

TEST_F(ISpyItemsDrawn, TheGlobeShowsOnlyItsNearHalf)
{
    shelf.Add("GClear", Solid(64, 64, Color(0, 0, 0, 0)));
    // The map's middle half of its width wraps the half of the sphere that
    // starts away from the viewer and is turned to the front.
    shelf.Add("GMap", MakePicture(64, 32, [](int x, int) {
                  return x >= 16 && x < 48 ? Color(0, 220, 0) : Color(230, 0, 0);
              }));
    Load("<picture objectId='globe' textureId='Clear' x='300' y='300' angle='0' xZoom='1' yZoom='1' alpha='255'>"
         "<attributes type='Globus' mapTexture='Map' x='32' y='32' scale='0.25' angleX='0' angleZ='0'/></picture>");
    auto* globe = dynamic_cast<ISpyGlobus*>(field.items.at(0).get());
    ASSERT_NE(globe, nullptr);
    ASSERT_TRUE(globe->HasSphere());
    EXPECT_EQ(globe->radius, 64.0f);
    Frame();
    // Drawn in ring order without a depth test, the far half's segments
    // would cover the near half's on one side.
    for (const IPoint& p : {IPoint(260, 300), IPoint(340, 300), IPoint(300, 340), IPoint(300, 260)}) {
        const rtest::Rgba pixel = rtest::PixelRgba(p.x, p.y);
        EXPECT_TRUE(Red(pixel)) << p.x << "," << p.y << ": " << pixel.r << " " << pixel.g << " " << pixel.b;
    }
    EXPECT_EQ(rtest::Pixel(300, 380), 0xFF000000u); // outside the sphere
}

TEST_F(ISpyItemsDrawn, TheSprayHandTurnsAboutItsWristWhileItPuffs)
{
    shelf.Add("GClear", Solid(40, 96, Color(0, 0, 0, 0)));
    // A bar through the wrist, which lies at (22, 31) of the hand.
    shelf.Add("GSprayHand", MakePicture(44, 64, [](int x, int) {
                  return x >= 20 && x <= 24 ? Color(230, 0, 0) : Color(0, 0, 0, 0);
              }));
    Load("<picture objectId='spray' textureId='Clear' x='300' y='300' angle='0' xZoom='1' yZoom='1' alpha='255'>"
         "<attributes type='Spray'/></picture>");
    auto* spray = dynamic_cast<ISpySpray*>(field.items.at(0).get());
    ASSERT_NE(spray, nullptr);
    ASSERT_NE(spray->hand, nullptr);
    const IPoint wrist = spray->origin + IPoint(22, 93);
    const IPoint straight = wrist + IPoint(0, 25);
    const IPoint turned = wrist + IPoint(-16, 19); // 25 units up, turned by 40 degrees
    Frame();
    EXPECT_TRUE(Red(rtest::PixelRgba(straight.x, straight.y)));
    EXPECT_FALSE(Red(rtest::PixelRgba(turned.x, turned.y)));
    spray->sinceEffect = 0.025f; // half the delay: the hand at 40 degrees
    Frame();
    EXPECT_FALSE(Red(rtest::PixelRgba(straight.x, straight.y)));
    EXPECT_TRUE(Red(rtest::PixelRgba(turned.x, turned.y)));
}

class Quiet : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

class ISpyWorkshop : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Core::SetResourceManager(&manager);
        SetGameSounds(&quiet);
        manager.LoadResourceFile("ispy/resources_ch3.xml");
        ASSERT_TRUE(LoadEffectLibrary("effects/ISpyLevelEffects.xml", "Common"));
    }
    void TearDown() override
    {
        field.ClearResource();
        ClearEffectLibrary();
        SetGameSounds(nullptr);
        Core::SetResourceManager(&Core::ProgramResourceManager());
        std::filesystem::current_path(previous);
        RenderTest::TearDown();
    }

    filestest::LogCapture log;
    std::filesystem::path previous;
    Core::ResourceManagerImpl manager;
    Quiet quiet;
    ISpyField field;
};

TEST_F(ISpyWorkshop, TheWorkshopHasOneWorkingItemOfEachKind)
{
    ISpyLevelInfo level;
    level.resourceGroup = "ISpyCh3";
    level.path = "ispy\\Ch3.xml";
    field.LoadScene(level);
    std::map<std::string, int> kinds;
    for (auto& item : field.items) {
        EXPECT_NE(item->texture, nullptr) << item->objectId;
        const ISpyItem& it = *item;
        kinds[typeid(it).name()] += 1;
    }
    EXPECT_EQ(kinds.size(), 18u); // sixteen kinds, the plain room and the findable lamp
    for (const auto& kind : kinds)
        EXPECT_LE(kind.second, 2) << kind.first;
    for (auto& item : field.items) {
        if (auto* roll = dynamic_cast<ISpyRoll*>(item.get())) {
            for (const RollWheel& wheel : roll->wheels)
                EXPECT_NE(wheel.texture, nullptr);
        }
        if (auto* globe = dynamic_cast<ISpyGlobus*>(item.get())) {
            EXPECT_TRUE(globe->HasSphere());
        }
        if (auto* burning = dynamic_cast<ISpyConstEffect*>(item.get())) {
            EXPECT_EQ(burning->burning.Size(), 1u);
        }
    }
    for (int frame = 0; frame < 4; ++frame) {
        field.MouseMove(IPoint(300 + 8 * frame, 520));
        field.Update(0.05f);
        renderDevice.BeginScene();
        field.Draw();
    }
    EXPECT_NE(rtest::Pixel(5, 5), 0xFF000000u); // the room, drawn at twice its size
    EXPECT_EQ(log.Text().find("rror"), std::string::npos) << log.Text();
}

} // namespace
