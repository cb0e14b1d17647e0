// The load screen's bee file and its developer keys from outside: the input
// up to its first zero byte becomes LoadScreenBee.xml beside a small scene
// with a progress bar; the load screen reads it, and every byte after the
// zero is one step: a developer key of the point editor, a "KeyPress" with
// a text of its own, a press (left or right), a move or a release of the
// mouse, "Loaded", or developer or screensaver mode switched. The editor's
// saves go to the target's own folder: nothing else may appear there.
#include "frontend/LSProgress.h"
#include "frontend/LoadScreenWidget.h"
#include "base/GameInfo.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "app/Input.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const kScene =
    "<LoadScreen><Progress speedMax=\"2\"><Bar><TexBar ID=\"a\"/><TexBar2 ID=\"a\"/><TexGrass ID=\"a\"/>"
    "<PosBar x=\"300\" y=\"60\"/><PosBar2 x=\"300\" y=\"60\"/><PosGrass x=\"300\" y=\"50\"/>"
    "<TexLoading ID=\"a\"/><TexLoaded ID=\"a\"/><TexClick ID=\"a\"/><TexClick2 ID=\"a\"/>"
    "<PosLoading x=\"377\" y=\"150\"/><PosClick x=\"362\" y=\"26\"/></Bar></Progress>"
    "<Objects><Object type=\"Sprite\" texID=\"a\" x=\"0\" y=\"0\" bound=\"10\"/></Objects>"
    "<BeeCont bee_count=\"1\"/></LoadScreen>";

const int kKeys[] = {101, 115, -33, -34, -37, -38, -39, -40, -46, 114, 102};
const char* const kTexts[] = {"", "-", "abc", "99999999999999999999", "-2147483649", " 101", "0x65", "e"};

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(32, 16, Color(200, 100, 0)));
        for (int i = 0; i < 7; ++i)
            shelf.Add("LSN_Grass" + std::to_string(i), controlstest::Solid(8, 24, Color(60, 160, 60)));
        folder = fuzzsupport::OwnFolder("loadscreen_bee");
        fuzzsupport::WriteFile(folder / LoadScreenWidget::kObjectsFile, std::string(kScene));
    }
    fuzzsupport::OffscreenScreen display{"load screen bees fuzz", 320, 240};
    fuzzsupport::SilentSounds sounds;
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

// Only the scene, the bee file and the editor's saves belong there.
void CheckFolder(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != LoadScreenWidget::kObjectsFile && name != LoadScreenWidget::kBeeFile)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const void* zero = std::memchr(data, 0, size);
    const size_t fileSize = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    fuzzsupport::InFolder in(world.folder);
    fuzzsupport::WriteFile(LoadScreenWidget::kBeeFile, data, fileSize);
    gameInfo.setGlobalBool("DevMode", true);
    gameInfo.SetScreenSaverMode(false);
    Core::InputState::Clear();
    {
        LoadScreenWidget widget("LoadScreen", nullptr);
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        IPoint mouse(100, 100);
        for (size_t i = fileSize + 1; i < size && i < fileSize + 1 + 400; ++i) {
            const uint8_t b = data[i];
            const int arg = i + 1 < size ? data[i + 1] : 0;
            switch (b % 12) {
            case 0:
            case 1:
            case 2:
                widget.AcceptMessage(Message("KeyPress", std::to_string(kKeys[(b / 12) % 11])));
                break;
            case 3:
                widget.AcceptMessage(Message("KeyPress", kTexts[(b / 12) % 8]));
                break;
            case 4:
                mouse = IPoint(arg * 4, (b / 12) * 36);
                Core::InputState::mousePos = mouse;
                Core::InputState::rightDown = (b / 12) % 2 == 1;
                widget.MouseDown(mouse);
                break;
            case 5:
                mouse = IPoint(mouse.x + arg % 21 - 10, mouse.y + (b / 12) % 21 - 10);
                Core::InputState::mousePos = mouse;
                widget.MouseMove(mouse);
                break;
            case 6:
                widget.MouseUp(mouse);
                break;
            case 7:
                widget.AcceptMessage(Message("Loaded", (b / 12) % 2 ? "Full" : ""));
                break;
            case 8:
                gameInfo.setGlobalBool("DevMode", (b / 12) % 2 == 0);
                break;
            case 9:
                gameInfo.SetScreenSaverMode((b / 12) % 2 == 1);
                break;
            case 10:
                widget.Update((b / 12) * 0.05f);
                break;
            default:
                widget.Draw();
                break;
            }
        }
        widget.Update(0.1f);
        widget.Draw();
        renderDevice.End2D();
        renderDevice.EndScene();
    }
    Core::messageManager.ClearAll();
    gameInfo.setGlobalBool("DevMode", false);
    gameInfo.SetScreenSaverMode(false);
    CheckFolder(world.folder);
    return 0;
}
