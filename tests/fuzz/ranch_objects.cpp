// Ranch objects from outside: the input is a file of `Object` elements of
// any type (the textured kinds, the gate, walls, mail boxes, beds, roads,
// the gutter, the spring and its pieces, "GardenObjectWithEffect", the hive,
// the houses and their door, the plants and the telephone among them), loaded
// onto a fresh ranch that shows every object it holds.
// Every object made is saved, read again from its saved element by another
// ranch, started appearing, updated 600 times with the ranch (the hive's
// cover opened and closed, the phone rung, the house lit and broken on the
// way), given moves and presses over a grid, and drawn by the ranch on an
// offscreen display
// plain, with the editor's auras and with its blinking marks. Pictures "Box" (opaque), "Half" (its left half clear) and "Glow"
// stand for any named picture; the effects "Sparks", "Fish" and
// "ClickOnWater" exist.
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "../support/RanchFuzzWorld.h"
#include "../support/RanchObjectFile.h"

#include "gui/EffectObserver.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Each input's ranch starts from an empty purchase file in the folder.
struct World : ranchtest::RanchFuzzWorld {
    World() : RanchFuzzWorld("ranch objects fuzz", "ranch_objects", {"Sparks", "Fish", "ClickOnWater"}) {}
};

void Drive(Garden& garden)
{
    int n = 0;
    garden.editorSelection.clear();
    for (auto& entry : garden.objects) {
        entry.second->SetHighlight(1, n % 3 == 0 ? -1000.0f : 0.5f * static_cast<float>(n));
        if (n % 2)
            garden.editorSelection.push_back(entry.second);
        ++n;
    }
    static const char* const kMessages[] = {"HiveCoverOpen", "HiveCoverClose", "StartDzin",    "EndDzin",
                                            "LightOn",       "AddBroken",      "Open",         "Close",
                                            "SetState",      "SetRostok",      "StartDisappear", "StartAppear",
                                            "SitChair",      "StandChair",     "GetGamak",     "SitGamak",
                                            "StandGamak",    "GamakAppearForQuest"};
    const int kinds = static_cast<int>(sizeof kMessages / sizeof kMessages[0]);
    for (int step = 0; step < 600; ++step) {
        garden.Update(step % 10 == 9 ? 0.7f : 0.02f);
        if (step % 50 == 25)
            for (auto& entry : garden.objects) {
                Message message(kMessages[(step / 50) % kinds]);
                message.getVariables().setBool("Left", step % 100 == 25);
                message.getVariables().setPoint("pos", IPoint(step, step / 2));
                message.getVariables().setFloat("pause", 0.1f);
                entry.second->AcceptMessage(message);
            }
        if (step % 20 != 0)
            continue;
        if (step % 200 == 0) {
            // Plain, then the editor's auras, then its blinking marks.
            garden.editorMode = step / 200;
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            garden.DrawObjects();
            renderDevice.EndScene();
            garden.editorMode = 0;
        }
        for (int x = -64; x < 1088; x += 192)
            for (int y = -64; y < 832; y += 192) {
                garden.MouseMove(IPoint(x + step, y + step / 2));
                garden.MouseDown(IPoint(x + step, y + step / 2));
                garden.MouseUp(IPoint(x + step, y + step / 2));
            }
        for (auto& entry : garden.objects) {
            entry.second->AcceptMessage(Message("SetTexture", step % 40 ? "#Half" : "#Missing"));
            entry.second->QueryState(Message("IsDart"));
            entry.second->GetRect();
            Garden::CompareDepth(entry.second, garden.objects.begin()->second);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::filesystem::current_path(world.folder);

    // Saved, then read again from what was saved.
    std::string saved = "<R><Objects>";
    {
        // The children of the objects reach the factory through this ranch.
        Garden garden("Garden");
        ranchtest::LoadObjectFile(garden, text);
        ranchtest::ShowEveryObject(garden);
        for (auto& entry : garden.objects) {
            TiXmlElement element("Object");
            entry.second->SaveToXml(&element);
            TiXmlPrinter printer;
            element.Accept(&printer);
            saved += printer.CStr();
        }
        Drive(garden);
    }
    saved += "</Objects></R>";
    Garden again("Garden");
    ranchtest::LoadObjectFile(again, saved);
    ranchtest::ShowEveryObject(again);
    Drive(again);
    Core::effectObserver().Update(0.0f);
    return 0;
}
