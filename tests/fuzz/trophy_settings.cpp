// The trophy room's settings from outside: the input is written as
// TrophyRoom_Settings.xml and read by a room; every trophy of it then goes
// through every state (not won, appearing, flying to its place, on the
// shelf, flying to the panel, on the panel and back) with mixed time steps,
// mouse moves and clicks, and is drawn in each on an offscreen display.
// Pictures "a" and "b" stand for any named picture.
#include "trophies/TrophyLayer.h"
#include "trophies/TrophyRoom.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "render/RenderDevice.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        folder = fuzzsupport::OwnFolder("trophy_settings");
    }
    fuzzsupport::OffscreenScreen display{"trophy settings fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    std::filesystem::path folder;
};

void Frame(TrophyRoom& room, TrophyLayer& trophy, float dt, int step)
{
    room.Update(dt);
    trophy.Update(dt);
    const IPoint at(trophy.PlaceCentre().x + step % 9 - 4, trophy.PlaceCentre().y + step % 7 - 3);
    trophy.Hover(at, step % 2 == 0, true);
    if (step % 50 == 49)
        trophy.Click(at);
    if (!std::isfinite(trophy.flightTime) || !std::isfinite(trophy.phase) || !std::isfinite(trophy.currentScale))
        std::abort();
    if (step % 20 == 0) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        room.Draw();
        trophy.Draw();
        renderDevice.EndScene();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::filesystem::current_path(world.folder);
    std::ofstream(world.folder / kTrophyRoomSettingsFile, std::ios::binary | std::ios::trunc) << text;

    TrophyRoom room("TrophyRoom");
    room.LoadSettings();
    for (const std::string& name : room.Order()) {
        TrophyLayer* trophy = room.Find(name);
        if (!trophy)
            continue;
        int step = 0;
        for (int i = 0; i < 10; ++i)
            Frame(room, *trophy, 0.05f, step++);
        trophy->StartAppear();
        for (int i = 0; i < 300; ++i)
            Frame(room, *trophy, i % 11 == 0 ? 0.5f : 0.03f, step++);
        trophy->SetPlaced();
        trophy->Click(trophy->PlaceCentre());
        for (int i = 0; i < 200; ++i)
            Frame(room, *trophy, 0.04f, step++);
        trophy->Click(IPoint(0, 0));
        for (int i = 0; i < 200; ++i)
            Frame(room, *trophy, 0.04f, step++);
        trophy->ResetToNotWon();
        Frame(room, *trophy, 0.04f, step++);
        room.MouseMove(IPoint(512, 384));
        room.MouseDown(IPoint(512, 384));
    }
    return 0;
}
