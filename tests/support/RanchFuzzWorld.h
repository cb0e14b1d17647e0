#pragma once
// The set-up of the fuzz targets that put objects onto a ranch: the game's
// screen offscreen, pictures "Box" (opaque), "Half" (its left half clear)
// and "Glow" for any named picture, sounds that play nothing, and the
// target's own folder as the working folder with an empty purchase file and
// an effect library of the named (empty) effects.

#include "../game/ControlsTestSupport.h"
#include "FuzzSupport.h"

#include "gui/EffectLibrary.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ranchtest {

struct RanchFuzzWorld {
    RanchFuzzWorld(const std::string& title, const std::string& name, const std::vector<std::string>& effects)
        : display(title)
    {
        shelf.Add("Box", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("Half", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        shelf.Add("Glow", controlstest::Solid(40, 30, Color(255, 240, 160, 180)));
        folder = fuzzsupport::OwnFolder(name);
        std::filesystem::current_path(folder);
        std::ofstream("Purchases.xml") << "<R><Objects/><Purchases/></R>";
        std::string library = "<Effects version=\"1\">";
        for (const std::string& effect : effects)
            library += "<Effect name=\"" + effect + "\"/>";
        std::ofstream("fx.xml") << library << "</Effects>";
        LoadEffectLibrary("fx.xml", "Common");
    }
    fuzzsupport::OffscreenScreen display;
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    std::filesystem::path folder;
};

} // namespace ranchtest
