// Hidden-object scenes from outside. Without a leading 'S' the input is a
// scene file; with it, the rest is a saved level restored over a fixed
// scene. The scene is fed time, mouse moves, clicks over a grid, "HotFind"
// and developer keys, saved and restored, and drawn on an offscreen display.
// Pictures "Box" (opaque) and "Half" (its left half clear) stand for any
// named picture; a screen stand-in wants every other item.
#include "base/GameSounds.h"
#include "ispy/ISpyField.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "app/Input.h"
#include "core/GameInfo.h"
#include "core/Log.h"
#include "core/XmlDepth.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class Screen : public GUI::Widget
{
public:
    Screen() : GUI::Widget("ISpyField") {}
    void AcceptMessage(const Message& message) override
    {
        if (field)
            field->AcceptMessage(message);
    }
    Message QueryState(const Message& query) override
    {
        const std::string id = query.getData();
        const bool wanted = id.size() % 2 == 0;
        if (query.is("Is Need"))
            return Message(wanted ? "ItemFound" : "ItemNotFound");
        if (query.is("Get Customer Pos")) {
            Message answer("Customer Pos");
            if (!id.empty() && id[0] != 'x')
                answer.getVariables().setPoint("pos", wanted ? IPoint(700, 600) : IPoint(-101, -101));
            return answer;
        }
        return Message();
    }
    ISpyField* field = nullptr;
};

const char* const kFixedScene =
    "<scene><groups><group name='g'><numeral value='one'/><numeral value='two'/></group></groups>"
    "<objects>"
    "<picture objectId='ab' textureId='Box' x='100' y='100' angle='30' xZoom='2' yZoom='1' alpha='255' name='A'/>"
    "<picture objectId='abc' textureId='Half' x='300' y='200' angle='0' xZoom='1' yZoom='1' alpha='255' group='g'/>"
    "<picture objectId='abcd' textureId='Half' x='500' y='300' angle='0' xZoom='1' yZoom='1' alpha='255' group='g'>"
    "<attributes parentID='ab'/></picture>"
    "<picture objectId='sh' textureId='Box' x='100' y='90' angle='0' xZoom='1' yZoom='1' alpha='128'>"
    "<attributes type='Shade' parentID='ab'/></picture>"
    "</objects></scene>";

struct World {
    World()
    {
        shelf.Add("GBox", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("GHalf", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        shelf.Add("ISpyLightRay", controlstest::Solid(8, 32, Color(255, 255, 255)));
        shelf.Add("center", controlstest::Solid(6, 6, Color(40, 40, 200)));
        folder = fuzzsupport::OwnFolder("ispy").string();
        screen = new Screen();
        auto* layer = new Layer("ISpyField");
        layer->AddWidget(screen);
        Core::guiManager().AddLayer(layer);
        std::ofstream(folder + "/ISpySettings.xml")
            << "<s><ScaleSpline><Point x='1'/><Point x='1.4'/><Point x='1'/></ScaleSpline>"
               "<FlyScaleSpline><Point x='1'/></FlyScaleSpline></s>";
        char here[4096];
        if (!getcwd(here, sizeof here))
            std::abort();
        home = here;
    }
    fuzzsupport::OffscreenScreen display{"hidden-object scene fuzz"};
    controlstest::PictureShelf shelf;
    fuzzsupport::SilentSounds sounds{1};
    std::string folder;
    std::string home; // the fuzzer's own folder, for its corpus paths
    Screen* screen = nullptr;
};

void Drive(ISpyField& field)
{
    field.AcceptMessage(Message("KeyPress", "101")); // 'e': edit mode (when developer keys are on)
    field.AcceptMessage(Message("KeyPress", "-39"));
    for (int step = 0; step < 6; ++step) {
        // Items that follow the pointer read it from the input state.
        Core::InputState::mousePos = IPoint(step * 150 + 20, step * 100 + 20);
        field.Update(step % 2 ? 0.4f : 0.016f);
        field.MouseMove(IPoint(step * 150, step * 100));
        for (int x = 0; x < 1024; x += 128)
            for (int y = 0; y < 768; y += 128)
                field.MouseDown(IPoint(x + step * 7, y + step * 5));
        if (step == 2)
            field.AcceptMessage(Message("HotFind"));
        field.AcceptMessage(Message("FindItem", step * 3 - 4));
        field.AcceptMessage(Message("StartNotFound"));
        field.GetHintPosition(Message("GetHintPosition"));
        field.NextPurchase();
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        field.Draw();
        field.DrawFoundShades();
        field.DrawFound();
        renderDevice.EndScene();
    }
    field.Update(8.0f);
    field.AcceptMessage(Message("KeyPress", "-113")); // F2: the shift is written, the scene read again
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool saved = !input.empty() && input[0] == 'S';
    // The program checks the nesting of a saved level before parsing it.
    if (saved && XmlNestingDepth(input.substr(1)) > 64)
        return 0;
    gameInfoInstance->setGlobalBool("DevMode", size % 5 == 0);
    // The scene and the settings are read from the scratch folder.
    if (chdir(world.folder.c_str()) != 0)
        std::abort();

    ISpyField field;
    world.screen->field = &field;
    ISpyLevelInfo level;
    level.resourceGroup = "G";
    level.path = "scene.xml";
    level.group = size % 3 == 0 ? "g" : "";
    level.count = 20;
    std::ofstream(world.folder + "/scene.xml", std::ios::binary) << (saved ? std::string(kFixedScene) : input);
    field.LoadScene(level);
    if (saved) {
        TiXmlDocument doc;
        doc.Parse(input.c_str() + 1);
        field.RestoreItems(doc.RootElement());
    }
    Drive(field);

    TiXmlElement element("SavedLevel");
    field.SaveItems(&element);
    field.LoadScene(level);
    field.RestoreItems(&element);
    Drive(field);
    field.ClearResource();
    world.screen->field = nullptr;
    if (chdir(world.home.c_str()) != 0)
        std::abort();
    return 0;
}
