// The animated load screen's scene file from outside: the input becomes
// LoadScreen_Objects.xml, the load screen reads it, and 30 updates and
// draws run on an offscreen display with the mouse sweeping across; after
// "Loaded" the figures' four messages reach the screen in an order the
// input's last byte picks, then the screen sits in its layer so that the
// figures' own messages reach it too. Every
// "Object" with an "attributes" child also becomes a picture lattice on the
// screen's wind, updated and drawn with it. Pictures "a" (opaque), "b" (its
// left half clear) and the plane's stand for any named picture; "LSPollen"
// is a small effect.
#include "frontend/LSGridWithMoving.h"
#include "frontend/LoadScreenWidget.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/XmlDepth.h"
#include "gui/EffectLibrary.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const kEffects =
    "<EffectLibrary version=\"1\"><Effect name=\"LSPollen\"><ParticleSystem name=\"m\" texture=\"a\" "
    "numOfParticles=\"8\" lifeInitial=\"1\" startTime=\"1\" emitterType=\"line\" lineLength=\"50\">"
    "<Param name=\"y\" initial=\"0\" d=\"20\"/></ParticleSystem></Effect></EffectLibrary>";

bool WriteBytes(const std::string& name, const char* data, size_t size)
{
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

struct World {
    World()
    {
        shelf.Add("a", controlstest::Solid(32, 16, Color(200, 100, 0)));
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        shelf.Add("plane", controlstest::Solid(40, 16, Color(220, 220, 220)));
        shelf.Add("plane_plopeller", controlstest::Solid(6, 16, Color(40, 40, 40)));
        shelf.Add("plane_flag", controlstest::Solid(64, 16, Color(250, 250, 230)));
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_loadscreen_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        const std::string effects = (folder / "fx.xml").string();
        WriteBytes(effects, kEffects, std::string(kEffects).size());
        LoadEffectLibrary(effects, "Common");
    }
    fuzzsupport::OffscreenScreen display{"load screen fuzz", 320, 240};
    fuzzsupport::SilentSounds sounds;
    controlstest::PictureShelf shelf;
    std::filesystem::path folder;
};

// The lattices a boy would hold, from the elements with "attributes".
std::vector<std::unique_ptr<LSGridWithMoving>> Lattices(const std::vector<char>& source, LSWind& wind)
{
    std::vector<std::unique_ptr<LSGridWithMoving>> lattices;
    std::vector<char> text(source);
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return lattices;
    }
    const LSNode* objects = LSXml::Child(document.first_node(), "Objects");
    for (const LSNode* o = LSXml::Child(objects, "Object"); o && lattices.size() < 4; o = o->next_sibling("Object"))
        if (LSXml::Child(o, "attributes"))
            lattices.emplace_back(new LSGridWithMoving(o, &wind));
    return lattices;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    // A file nested deeper than the reader allows is refused before parsing;
    // the lattices' own parse here must not recurse on it either.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    if (WriteBytes(LoadScreenWidget::kObjectsFile, bytes, size)) {
        // The layer owns the screen and deletes it at the end.
        auto* screen = new LoadScreenWidget("LoadScreen", nullptr);
        auto* layer = new Layer("LoadScreen");
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
        LoadScreenWidget& widget = *screen;
        std::string relayed[] = {"OnHand", "OnBoy", "FlipButterfly", "FlyAroundBoy"};
        for (int i = size > 0 ? data[size - 1] % 24 : 0; i > 0; --i)
            std::next_permutation(std::begin(relayed), std::end(relayed));
        std::vector<std::unique_ptr<LSGridWithMoving>> lattices;
        if (size <= LoadScreenWidget::kMaxFileSize && XmlNestingDepth(bytes, size) <= LoadScreenWidget::kMaxFileDepth)
            lattices = Lattices(std::vector<char>(bytes, bytes + size), widget.Wind());
        LSBee2Flight::start = true;
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        for (int frame = 0; frame < 30; ++frame) {
            Core::InputState::mousePos = IPoint(5 + frame * 37, 12 + frame * 25);
            widget.MouseMove(Core::InputState::mousePos);
            widget.Update(frame == 3 ? 9.0f : 0.1f);
            if (frame == 10)
                widget.AcceptMessage(Message("Loaded"));
            if (frame >= 12 && frame < 16)
                widget.AcceptMessage(Message(relayed[frame - 12]));
            widget.Draw();
            for (const auto& lattice : lattices) {
                lattice->Update(0.1f);
                lattice->Draw();
            }
        }
        renderDevice.End2D();
        renderDevice.EndScene();
        lattices.clear();
        Core::guiManager().DeleteAllLayers();
    }
    std::filesystem::current_path(started);
    return 0;
}
