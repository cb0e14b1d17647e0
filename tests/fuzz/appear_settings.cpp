// The appear settings and the bought buildings from outside: the input is
// written as AppearObject_Settings.xml (its first byte picks the building
// name the layers are read for) and is also read as a file of `Object`
// elements of any type. The nine building kinds are made under the picked
// name, each on a ranch that shows it, started appearing, updated 400 times
// with mixed steps, sent their messages and drawn by the ranch on an
// offscreen display; the input's own objects go onto a ranch of their own. Pictures "Box", "Half" and
// "Glow" stand for any named picture.
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "../game/ControlsTestSupport.h"
#include "../support/RanchObjectFile.h"

#include "core/Log.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const char* const kNames[] = {"Box", "Half", "Glow", "SprinklerMex", "KennelP1Mex", "A", ""};
const char* const kTypes[] = {"RanchBower", "RanchStore", "RanchCowhouse", "RanchCoop", "RanchFlowerbed",
                              "RanchKennel", "RanchSprinkler", "RanchPolivalka", "RanchWindmill"};
const char* const kMessages[] = {"On", "Off", "AddBroken", "StopAnimationPurchase", "StartAnimationPurchase",
                                 "KeyPress"};

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

void NoBox(const std::string&, const std::string&) {}

struct World {
    World()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        window.Open("appear settings fuzz", 256, 192, true);
        renderDevice.SetLogicalSize(1024, 768);
        renderDevice.Create(256, 192, &window);
        shelf.Add("Box", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("Half", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        shelf.Add("Glow", controlstest::Solid(40, 30, Color(255, 240, 160, 180)));
        SetGameSounds(&sounds);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_appear_settings_" + std::to_string(::getpid());
        std::filesystem::create_directories(folder);
        const std::filesystem::path started = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::ofstream("Purchases.xml") << "<R><Objects/><Purchases/></R>";
        std::ofstream("fx.xml") << "<Effects version=\"1\"><Effect name=\"Sparks\"/><Effect name=\"Fish\"/>"
                                   "<Effect name=\"ClickOnWater\"/><Effect name=\"BuildDust\"/><Effect name=\"BuildStars\"/></Effects>";
        LoadEffectLibrary("fx.xml", "Common");
    }
    Platform::GlWindow window;
    controlstest::PictureShelf shelf;
    Silence sounds;
    std::filesystem::path folder;
};

void Drive(Garden& garden)
{
    int n = 0;
    for (auto& entry : garden.objects)
        entry.second->SetHighlight(1, static_cast<float>(n++));
    for (int step = 0; step < 400; ++step) {
        garden.Update(step % 7 == 3 ? 0.9f : step % 5 == 0 ? 0.0f : 0.03f);
        if (step % 25 == 0)
            for (auto& entry : garden.objects)
                entry.second->AcceptMessage(Message(kMessages[(step / 25 + n) % 6], "-37"));
        if (step % 100 == 50) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            garden.DrawObjects();
            renderDevice.EndScene();
        }
        if (step == 200)
            for (auto& entry : garden.objects)
                entry.second->SetHighlight(1, 0.0f);
    }
}

// A fresh ranch (the children of the objects reach the factory through it)
// with the objects of the text, all shown.
void LoadAndDrive(const std::string& text)
{
    Garden garden("Garden");
    ranchtest::LoadObjectFile(garden, text);
    ranchtest::ShowEveryObject(garden);
    Drive(garden);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size == 0)
        return 0;
    const std::string name = kNames[data[0] % 7];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(world.folder / "AppearObject_Settings.xml", std::ios::binary | std::ios::trunc) << text;
    std::filesystem::current_path(world.folder);

    // Every kind under one name would replace the one before: one ranch each.
    for (const char* type : kTypes)
        LoadAndDrive(std::string("<R><Objects><Object name='") + name + "' type='" + type +
                     "' x='10' y='20' yBound='0' buyPause='0.2' texID='Box' texAuraID='Glow'>"
                     "<posBuy x='5' y='6'/><PosAnim x='1' y='2'/><AdditionalParams timeWork='0.5'/>"
                     "</Object></Objects></R>");
    LoadAndDrive(text);
    Core::effectObserver().Update(0.0f);
    return 0;
}
