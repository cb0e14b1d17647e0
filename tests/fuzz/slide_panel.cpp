// Slide panels and background layers from outside. The input is the text of
// a slide-panel element, a zero byte, and the text of an element holding
// "Layers". The panel is slid, fed time and the mouse and drawn, the layers
// are drawn, on an offscreen wide display. Pictures "a" (opaque) and "b"
// (its left half clear) stand for any named picture; other names have none.
#include "controls/SlidePanel.h"
#include "controls/WideScreen.h"

#include "../game/ControlsTestSupport.h"
#include "../support/FuzzSupport.h"

#include "core/Log.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Receiver : public GUI::Widget
{
public:
    Receiver() : GUI::Widget("receiver") {}
    void AcceptMessage(const Message&) override { ++count; }
    int count = 0;
};

struct World {
    World()
    {
        renderDevice.ResetDevice(false, 480, 256);   // a small wide full-screen display
        shelf.Add("a", controlstest::Solid(32, 16, Color(200, 100, 0)));
        shelf.Add("b", controlstest::MakePicture(16, 16, [](int x, int) {
                      return x < 8 ? Color(0, 0, 0, 0) : Color(0, 200, 0);
                  }));
        ForgetSideBars();
    }
    fuzzsupport::OffscreenScreen display{"slide panel fuzz", 480, 256};
    controlstest::PictureShelf shelf;
    controlstest::SoundLog sounds;
    controlstest::CursorScope cursor;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string panelText = input.substr(0, split);
    const std::string layersText = split == std::string::npos ? std::string() : input.substr(split + 1);

    renderDevice.BeginScene();
    renderDevice.Begin2D();

    TiXmlDocument doc;
    doc.Parse(panelText.c_str());
    {
        Receiver receiver;
        SlidePanel panel(nullptr, doc.RootElement());
        const Message message("done", "x");
        const IPoint points[] = {IPoint(10, 10), IPoint(0, 0), IPoint(-150, 300), IPoint(500, 400)};
        const char* slides[] = {"in", "out", "inIfNeed", "other", "inIfNeed", "out"};
        int step = 0;
        for (const char* slide : slides) {
            panel.Slide(slide, step % 2 ? &message : nullptr, step % 3 ? &receiver : nullptr);
            for (int i = 0; i < 3; ++i) {
                panel.Update(0.15f);
                const IPoint& p = points[(step + i) % 4];
                bool handled = false;
                panel.MouseMove(p, &handled);
                panel.MouseMove(p, nullptr);
                panel.MouseDown(p);
                panel.MouseUp(p);
                panel.DrawButtons();
                panel.Draw();
                panel.DrawOverlay();
            }
            panel.GetPosition("");
            panel.GetSlideFraction();
            panel.GetStateName();
            panel.FindButton("x");
            ++step;
        }
        panel.SetStateNow("in");
        panel.DrawButtons();
        panel.SetStateNow("out");
    }

    std::vector<char> buffer(layersText.begin(), layersText.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> layersDoc;
    try {
        layersDoc.parse<0>(buffer.data());
        BackgroundLayers layers(layersDoc.first_node());
        BeginWideScreenDraw();
        layers.Draw();
        EndWideScreenDraw();
    } catch (const rapidxml::parse_error&) {
    }
    DrawSideBars();

    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
    Core::messageManager.ClearAll();
    world.sounds.Take();
    world.shelf.asked.clear();
    return 0;
}
