// The help overlay on a settings file from outside: any bytes are read as
// "Help_GUI.xml" by a window of a layer the file may name and by one of a
// layer without a name. Each window is started twice, updated, clicked,
// hidden, reloaded and restarted by the developer key, and drawn offscreen.
#include "hub/HelpWindow.h"

#include "../support/FuzzSupport.h"
#include "../game/ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct World {
    World()
    {
        for (const char* n : {"HelpWindow", "HelpArrow1", "HelpArrow2", "HelpArrow3", "HelpArrow4", "hole"})
            shelf.Add(n, controlstest::Solid(32, 16, Color(200, 180, 120)));
        gameInfo.setGlobalBool("DevMode", true);
    }
    fuzzsupport::OffscreenScreen display{"help fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds;
};

void Use(const std::string& layer)
{
    HelpWindow window("HelpWindow");
    window.setLayerName(layer);
    window.AcceptMessage(Message("Init"));
    window.AcceptMessage(Message("Init"));
    for (int i = 0; i < 8; ++i)
        window.Update(0.05f);
    window.Draw();
    window.MouseDown(IPoint(10, 10));
    window.MouseDown(IPoint(10, 10));
    window.AcceptMessage(Message("Hide"));
    for (int i = 0; i < 10; ++i)
        window.Update(0.05f);
    window.Draw();
    window.AcceptMessage(Message("LoadSettings"));
    window.AcceptMessage(Message("KeyPress", "-112"));
    window.Update(0.2f);
    window.Draw();
    Core::messageManager.ClearAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = fuzzsupport::OwnFolder("help_window");
    static World world;
    fuzzsupport::InFolder in(folder);
    if (!fuzzsupport::WriteFile("Help_GUI.xml", data, size))
        return 0;
    Use("ShopHelp");
    Use("");
    return 0;
}
