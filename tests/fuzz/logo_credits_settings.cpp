// The main-menu logo's and the credits' settings from outside: the input is
// the logo's settings file, a zero byte, then the credits' settings file.
// The premium logo reads its text and runs every command, 200 updates (time
// steps 0, 0.05 and 1) with drawing, and mouse strokes across its badge;
// the credits read theirs and run their commands (developer reload
// included), updates, clicks and drawing. Picture "a" stands for any named
// picture; the effect library is empty.
#include "frontend/Credits.h"
#include "frontend/MainMenuLogo.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "base/GameInfo.h"
#include "core/Message.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct World {
    World()
    {
        for (const char* name : {"a", "CollectorEdition", "LogoLeftCord", "LogoRightCord", "MyBeeEyes1"})
            shelf.Add(name, controlstest::Solid(40, 30, Color(200, 100, 0)));
        gameInfo.SetPremiumMode(true);
        gameInfo.setGlobalBool("DevMode", true);
    }
    fuzzsupport::OffscreenScreen display{"logo and credits fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds;
    std::filesystem::path folder = fuzzsupport::OwnFolder("logo_credits");
};

const float kSteps[3] = {0.0f, 0.05f, 1.0f};

void Begin()
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
}

void End()
{
    renderDevice.End2D();
    renderDevice.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    fuzzsupport::InFolder in(world.folder);
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t split = 0;
    while (split < size && bytes[split] != '\0')
        ++split;
    std::vector<char> logoText(bytes, bytes + split);
    std::vector<char> creditsText(split < size ? bytes + split + 1 : bytes + size, bytes + size);

    MainMenuLogo logo;
    logo.LoadSettingsText(logoText, "fuzz logo");
    const char* commands[] = {"StartAppear", "Init", "SetNormal", "Hide", "Show", "NoDraw", "StartAppear"};
    for (int i = 0; i < 200; ++i) {
        if (i % 30 == 0)
            logo.AcceptMessage(Message(commands[(i / 30) % 7]));
        if (i == 100)
            logo.AcceptMessage(Message("SetState", "State_Appear2"));
        if (i == 110)
            logo.AcceptMessage(Message("SetLayersState", "State_Appear"));
        const IPoint at(560 + (i * 13) % 260, 600 + (i * 7) % 120);
        logo.MouseMove(at);
        logo.Update(kSteps[i % 3]);
        if (i % 10 == 0) {
            Begin();
            logo.Draw();
            End();
        }
    }

    Credits credits("Credits", nullptr);
    credits.LoadSettingsText(creditsText, "fuzz credits");
    const char* creditCommands[] = {"Reset", "StartAppear", "StartScence", "StartWind", "Restore"};
    for (int i = 0; i < 200; ++i) {
        if (i % 20 == 0)
            credits.AcceptMessage(Message(creditCommands[(i / 20) % 5]));
        if (i == 150)
            credits.AcceptMessage(Message("KeyPress", "107"));
        if (i % 50 == 7)
            credits.MouseDown(IPoint(i, i));
        credits.MouseMove(IPoint(i * 3, i * 2));
        credits.Update(kSteps[i % 3]);
        if (i % 10 == 0) {
            Begin();
            credits.Draw();
            End();
        }
    }
    Core::messageManager.ClearAll();
    return 0;
}
