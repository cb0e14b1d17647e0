// The match-3 level interface's settings from outside. The input is the text
// of "match3InterfaceSettings.xml", a zero byte, and the text of
// "Match3FermerSettings.xml". The interface loads them, starts a level, is
// fed time, the mouse and every message it knows, draws, ends the level and
// empties its jar, on an offscreen display. Every animation name has frames;
// the picture "p" stands for any named picture, other names have none.
#include "base/GameInfo.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Interface.h"

#include "../game/ControlsTestSupport.h"
#include "../support/BlankFrames.h"
#include "../support/FuzzSupport.h"

#include "core/DiskFiles.h"
#include "core/GameInfo.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Shelf : public controlstest::PictureShelf
{
public:
    std::shared_ptr<Render::StreamingAnimation> GetStreamingAnimation(const std::string& name) override
    {
        if (name.empty() || name[0] == 'x')   // some names have no animation
            return nullptr;
        return std::make_shared<Render::StreamingAnimation>(std::make_shared<testsupport::BlankFrames>(3, "fuzz"));
    }
};

struct Sink : GUI::Widget {
    using GUI::Widget::Widget;
    void AcceptMessage(const Message&) override {}
};

struct World {
    World()
    {
        shelf.Add("p", controlstest::Solid(16, 16, Color(200, 100, 0)));
        // The settings are read from the working folder: each run works in
        // the target's own folder and goes back afterwards.
        folder = fuzzsupport::OwnFolder("interface").string();
        char here[4096];
        if (getcwd(here, sizeof here))
            home = here;
        for (const char* name : {"Match3", "Match3Statistic", "BonusMatch3Statistic"}) {
            Layer* layer = new Layer(name);
            layer->AddWidget(new Sink(std::string(name) == "Match3" ? "Match3" : "Statistic"));
            Core::guiManager().AddLayer(layer);
        }
    }
    std::string folder, home;
    fuzzsupport::OffscreenScreen display{"interface fuzz", 256, 192, false};
    fuzzsupport::SilentSounds silence;
    Shelf shelf;
    controlstest::SoundLog sounds;
    controlstest::CursorScope cursor;
};

void Write(const char* name, const std::string& text)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (world.folder.empty() || !SetCurrentDir(world.folder))
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    Write("match3InterfaceSettings.xml", input.substr(0, split));
    Write("Match3FermerSettings.xml", split == std::string::npos ? std::string() : input.substr(split + 1));
    SeedRandom(static_cast<uint32_t>(size));
    gameInfo.SetBonusLevel(size % 3 == 0);
    gameInfo.setLocalBool("RelaxMode", size % 5 == 0);
    gameInfo.setBool("DevMode", size % 2 == 0);

    renderDevice.BeginScene();
    renderDevice.Begin2D();
    {
        Match3Clock clock(nullptr);
        Match3Interface ui;
        GUI::Widget* owner = Core::guiManager().getLayer("Match3")->getWidget("Match3");
        ui.LoadSettings(owner);
        ui.SetClock(&clock);
        ui.LoadTimerBackdrop();
        clock.SetLevelTime(3.0f);
        clock.Start();
        ui.StartLevel();
        const IPoint points[] = {IPoint(85, 480), IPoint(80, 200), IPoint(130, 470), IPoint(40, 700), IPoint(-5, 900)};
        const char* messages[] = {"EyeButtonPressed", "EyeButtonUnpressed", "StartMatch3Interface", "Set Money",
                                  "Set Money Now", "EndFarmerAnim", "KeyPress", "MoneyStartFlyInBanka",
                                  "Show statistic", "Finish statistic", "CustomerIn", "CustomerOut", "VeryGood"};
        int step = 0;
        for (const char* name : messages) {
            ui.AcceptMessage(Message(name, name[0] == 'K' ? "114" : "1234567"));
            for (int i = 0; i < 4; ++i) {
                clock.Update(0.25f);
                ui.Update(0.25f);
                const IPoint& p = points[(step + i) % 5];
                ui.MouseMove(p);
                ui.MouseDown(p);
                ui.MouseUp(p);
                ui.DrawBack();
                ui.DrawFront();
            }
            if (++step == 6)
                ui.FinishLevel();
        }
        ui.Update(5.0f);
        ui.DrawBack();
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
    Core::messageManager.ClearAll();
    world.sounds.Take();
    world.shelf.asked.clear();
    SetCurrentDir(world.home);
    return 0;
}
