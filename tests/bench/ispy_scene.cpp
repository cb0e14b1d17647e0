// The hidden-object scene's costs, each against a plain reference measured in
// the same run:
//   load   reading a scene of 200 pictures, against parsing its file alone;
//   click  a click that misses 300 items, against 300 texture hit tests;
//   frame  updating and drawing 300 items, against drawing their pictures.
//
//   bench_ispy_scene [rounds]    (default 50)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "ispy/ISpyField.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Lets the items run without audio: each sample gets handle 1 and is then reported as not playing.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// Wants every item and sends the found ones to a line at the top.
class Screen : public GUI::Widget
{
public:
    Screen() : GUI::Widget("ISpyField") {}
    Message QueryState(const Message& query) override
    {
        // Every item asked about is wanted, whatever its name. Any other query gets the fixed
        // point (700, 700).
        if (query.is("Is Need"))
            return Message("ItemFound");
        Message answer("Customer Pos");
        answer.getVariables().setPoint("pos", IPoint(700, 700));
        return answer;
    }
};

// The strides scatter the pictures without random numbers: number 30 lands at x = 40 + 1110 % 900
// = 250 and y = 40 + 1590 % 600 = 430. Every second picture has a name, and angles run from 0 to
// 39, so items with and without names and at many angles are mixed.
std::string Scene(int pictures)
{
    std::string text = "<scene><objects>";
    for (int i = 0; i < pictures; ++i) {
        const int x = 40 + (i * 37) % 900, y = 40 + (i * 53) % 600;
        text += "<picture objectId='p" + std::to_string(i) + "' textureId='Ring' x='" + std::to_string(x) +
                "' y='" + std::to_string(y) + "' angle='" + std::to_string(i % 40) +
                "' xZoom='1.2' yZoom='0.9' alpha='255'" + (i % 2 ? " name='N" + std::to_string(i) + "'" : "") +
                "/>";
    }
    return text + "</objects></scene>";
}

// Returns the mean time of one round. There is no warm-up, so first-use costs are spread over the
// rounds.
template <class F> double Seconds(int rounds, F work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

} // namespace

HM_BENCH(ispy_scene)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("hidden-object scene", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);

    const std::string folder = "/tmp/hm_bench_ispy_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    std::ofstream("ISpySettings.xml") << "<s><ScaleSpline><Point x='1'/><Point x='1.3'/></ScaleSpline>"
                                         "<FlyScaleSpline><Point x='1'/><Point x='0.6'/></FlyScaleSpline></s>";

    controlstest::PictureShelf shelf;
    // A ring: clear in its middle and its corners.
    Render::Texture* ring = shelf.Add("GRing", controlstest::MakePicture(48, 48, [](int x, int y) {
        // d is the squared distance from the centre, so the ring covers radii from 10 to about 22.
        // The centre (0) and the corner pixel at (0, 0) (1152) both fall outside and get alpha 0.
        const int dx = x - 24, dy = y - 24, d = dx * dx + dy * dy;
        return d > 100 && d < 500 ? Color(220, 180, 60) : Color(0, 0, 0, 0);
    }));
    Silence silence;
    SetGameSounds(&silence);
    // The layer is handed to the GUI manager and not deleted here; DeleteAllLayers takes it down
    // at the end.
    auto* layer = new Layer("ISpyField");
    layer->AddWidget(new Screen());
    Core::guiManager().AddLayer(layer);

    ISpyLevelInfo level;
    level.resourceGroup = "G";
    level.path = "scene.xml";
    ISpyField field;

    // The text is kept in memory, so the reference times parsing only, while LoadScene also has to
    // read the file.
    const std::string scene200 = Scene(200);
    std::ofstream("scene.xml") << scene200;
    const double parse = Seconds(rounds, [&] {
        TiXmlDocument doc;
        doc.Parse(scene200.c_str());
    });
    // The same field is loaded again each time, so rounds after the first also include replacing
    // the previous scene.
    const double load = Seconds(rounds, [&] { field.LoadScene(level); });
    std::printf("load   200 pictures: %8.3f ms, ratio %.2f to parsing the file alone (%.3f ms)\n", load * 1e3,
                load / parse, parse * 1e3);

    std::ofstream("scene.xml") << Scene(300);
    field.LoadScene(level);
    // The centre of every ring is clear: a click there misses all of them.
    const IPoint miss(40 + 24, 40 + 24 - 1000);
    // A click is short, so it gets 20 times the rounds: 1000 by default.
    const int clicks = rounds * 20;
    const double click = Seconds(clicks, [&] { field.MouseDown(miss); });
    // Writes to a volatile must be carried out, so the compiler cannot drop the hit tests as
    // unused.
    volatile int hits = 0;
    const double hitTests = Seconds(clicks, [&] {
        // Subtracting the origin turns the click into a point within the picture. Angle and zoom
        // are left out, so this is the least work a click test could do per item.
        for (const auto& item : field.items)
            hits = hits + (ring->HitTest(miss - item->origin) ? 1 : 0);
    });
    std::printf("click  missing 300 items: %8.2f us, ratio %.2f to 300 texture hit tests (%.2f us)\n", click * 1e6,
                click / hitTests, hitTests * 1e6);

    // Both measurements go through this wrapper, so scene setup and the wait at the end weigh
    // equally on each and the difference lies in the drawing passed in.
    auto frame = [&](auto draw) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        draw();
        renderDevice.End2D();
        renderDevice.EndScene();
        std::vector<uint8_t> pixel;
        renderDevice.GetDevice().ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
    };
    // The reference draws the same ring at the same origins but without the items' angle and zoom.
    const double plain = Seconds(rounds, [&] {
        frame([&] {
            for (const auto& item : field.items)
                ring->Draw(item->origin);
        });
    });
    // Besides drawing the items, the engine's frame includes the update and the two passes for
    // found items.
    const double scene = Seconds(rounds, [&] {
        frame([&] {
            field.Update(0.016f);
            field.Draw();
            field.DrawFoundShades();
            field.DrawFound();
        });
    });
    std::printf("frame  300 items: %8.3f ms, ratio %.2f to drawing their pictures plainly (%.3f ms)\n", scene * 1e3,
                scene / plain, plain * 1e3);

    // The field is cleared first, while the layers and the sounds object it may call on are still
    // in place.
    field.ClearResource();
    Core::guiManager().DeleteAllLayers();
    SetGameSounds(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
