// The appear settings and the bought buildings from outside: the input is
// written as AppearObject_Settings.xml (its first byte picks the building
// name the layers are read for) and is also read as a file of `Object`
// elements of any type. The nine building kinds are made under the picked
// name, each on a ranch that shows it, started appearing, updated 400 times
// with mixed steps, sent their messages and drawn by the ranch on an
// offscreen display; the input's own objects go onto a ranch of their own. Pictures "Box", "Half" and
// "Glow" stand for any named picture.
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "../support/RanchFuzzWorld.h"
#include "../support/RanchObjectFile.h"

#include "gui/EffectObserver.h"
#include "render/RenderDevice.h"

#include <cstdint>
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

struct World : ranchtest::RanchFuzzWorld {
    World() : RanchFuzzWorld("appear settings fuzz", "appear_settings", {"Sparks", "Fish", "ClickOnWater", "BuildDust", "BuildStars"}) {}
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
