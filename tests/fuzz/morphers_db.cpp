// The morpher database from outside: the input is written as MorphersDB.xml,
// loaded into a dictionary, reloaded, and every morpher of it is started,
// moved to progress -1, 0.5 and 2, run by time in both directions and drawn
// on an offscreen display. A position that is not a number aborts (the
// sanitizer reports it). Pictures "a" and "b" stand for any named picture.
#include "trophies/Morpher.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "render/RenderDevice.h"

#include <tinyxml.h>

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
        shelf.Add("b", controlstest::Solid(30, 20, Color(0, 100, 200)));
        folder = fuzzsupport::OwnFolder("morphers");
    }
    fuzzsupport::OffscreenScreen display{"morphers fuzz"};
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

void CheckFinite(const Morpher& m)
{
    for (const Vertex& v : m.currentVertices.GetVertices())
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.u) || std::isnan(v.v))
            std::abort();
    if (!std::isfinite(m.time) || !std::isfinite(m.progress) || m.alpha < 0 || m.alpha > 255)
        std::abort();
}

void Drive(Morpher& m)
{
    m.Start();
    for (float t : {-1.0f, 0.5f, 2.0f}) {
        m.SetProgress(t);
        CheckFinite(m);
    }
    m.pingPong = true;
    for (int i = 0; i < 40; ++i) {
        m.Update(i % 3 == 0 ? 0.7f : 0.05f);
        CheckFinite(m);
    }
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    m.Draw();
    renderDevice.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::filesystem::current_path(world.folder);
    std::ofstream(world.folder / kMorphersDbFile, std::ios::binary | std::ios::trunc) << text;

    MorphMap map;
    map.Load(kMorphersDbFile);
    map.Reload(kMorphersDbFile);
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (const TiXmlElement* root = doc.RootElement())
        for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* name = e->Attribute("name");
            if (name && map.Has(name))
                Drive(*map.Get(name));
            // Every element as a morpher of its own, whatever its name.
            if (auto own = CreateMorpherFromXml(e, "fuzz"))
                Drive(*own);
        }
    return 0;
}
