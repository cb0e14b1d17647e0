// The bench, the bridge and the lanterns from outside: the input up to its
// first zero byte is BenchSpline.xml, the rest (or, without a zero byte, the
// whole input again) a file of `Object` elements, meant to be of the types
// "RanchBench", "RanchBenchShadow", "RanchBridge", "RanchBridgeShadow",
// "RanchBridgeHandrails", "RanchStaticLantern", "RanchDynamicLantern",
// "RanchCabbage" and "RanchAubergine". The objects are put onto a ranch that
// shows them all, started appearing, updated 300 times with the ranch, sent
// the quest pair, "go", jolts and wind, given moves and presses over a grid,
// drawn offscreen, saved and read again from what was saved. Pictures
// "Box", "Half" and "Glow" and the effects "Puff", "Dust", "Light" exist.
#include "ranch/Garden.h"
#include "ranch/GardenObjects.h"

#include "../support/RanchFuzzWorld.h"
#include "../support/RanchObjectFile.h"

#include "gui/EffectObserver.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct World : ranchtest::RanchFuzzWorld {
    World() : RanchFuzzWorld("bench bridge lantern fuzz", "bench_bridge_lantern", {"Puff", "Dust", "Light"}) {}
};

void SendAll(Garden& garden, const Message& message)
{
    for (auto& entry : garden.objects)
        entry.second->AcceptMessage(message);
}

void Drive(Garden& garden)
{
    int n = 0;
    for (auto& entry : garden.objects)
        entry.second->SetHighlight(1, n++ % 2 ? -1000.0f : 0.3f);
    for (int step = 0; step < 300; ++step) {
        garden.Update(step % 10 == 9 ? 0.1f : 0.02f);
        if (step == 20)
            SendAll(garden, Message("BenchStartAction"));
        if (step == 40)
            SendAll(garden, Message("BenchPrepareForQuest"));
        if (step == 60)
            SendAll(garden, Message("BenchStartAction"));
        if (step == 150)
            SendAll(garden, Message("go"));
        if (step % 50 == 30) {
            SendAll(garden, Message("AddBroken"));
            Message wind("SetWindVector");
            if (step % 100 == 30)
                wind.getVariables().setFPoint("WindVector", FPoint(0.5f * step, -1.0f));
            SendAll(garden, wind);
        }
        if (step % 25 == 0) {
            renderDevice.BeginScene();
            renderDevice.Begin2D();
            garden.DrawObjects();
            for (auto& entry : garden.objects)
                entry.second->DrawAura(0.1f * step);
            renderDevice.EndScene();
        }
        if (step % 15 != 0)
            continue;
        for (int x = -64; x < 1088; x += 128)
            for (int y = -64; y < 832; y += 128) {
                garden.MouseMove(IPoint(x + step, y + step / 3));
                garden.MouseDown(IPoint(x + step, y + step / 3));
                garden.MouseUp(IPoint(x + step, y + step / 3));
            }
        for (auto& entry : garden.objects)
            entry.second->IsClickSampleEnabled();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzsupport::InFolder in(world.folder);
    const std::size_t zero = input.find('\0');
    const std::string spline = zero == std::string::npos ? input : input.substr(0, zero);
    const std::string objects = zero == std::string::npos ? input : input.substr(zero + 1);
    fuzzsupport::WriteFile("BenchSpline.xml", spline);

    std::string saved = "<R><Objects>";
    {
        Garden garden("Garden");
        ranchtest::LoadObjectFile(garden, objects);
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
