// The hub's quest panel with twelve items in its row: a frame of the panel's
// update and drawing (the items resting, hovered, one carried, one flying
// in), as a ratio to a frame drawing the same pictures as often plainly.
//
// Usage: bench_shop_quest_panel [frames]   (default 240)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "hub/ShopQuestController.h"
#include "hub/ShopQuestItems.h"

#include "../game/ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

// Returns the mean wall time of one frame in milliseconds. The read-back and Present are inside
// the timed loop, so each frame pays for its own wait and the mean covers finished drawing, not
// just queued calls. The sum is divided by frames, which must therefore be at least 1.
template <typename Frame>
double FrameTime(int frames, Frame frame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = Clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        frame();
        renderDevice.End2D();
        renderDevice.EndScene();
        gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
        renderDevice.Present();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count() / frames;
}

// Every sample gets the id 1 and is reported as not playing, so the panel's sound calls cost next
// to nothing in the timed frames.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

} // namespace

HM_BENCH(shop_quest_panel)
{
    // atoi gives 0 for text that is no number, and max lifts that and negative values to 1, which
    // keeps the division in FrameTime valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    // The last argument 0 leaves a driver already set in the environment alone. It has to come
    // before the window is opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    // The process id in the name keeps two runs at the same time out of each other's folder.
    const std::string folder = "/tmp/hm_bench_shop_quest_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    // The settings files below are written under relative names, so the working directory has to
    // be changed before them.
    if (chdir(folder.c_str()) != 0)
        return 1;
    Platform::GlWindow window;
    if (!window.Open("shop quest panel", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    // A fixed seed makes the random numbers repeat from run to run.
    SeedRandom(5);
    Silence silence;
    // This hands out the address of a local object, so it must be cleared again before the
    // function returns.
    SetGameSounds(&silence);

    controlstest::PictureShelf shelf;
    std::vector<Render::Texture*> pictures;
    // Green climbs by 20 per item, from 0 to 220 for item 11; from i = 13 it would pass 255.
    for (int i = 0; i < 12; ++i)
        pictures.push_back(shelf.Add("Item" + std::to_string(i), controlstest::Solid(56, 48, Color(200, 20 * i, 90))));
    Render::Texture* fence = shelf.Add("Fence", controlstest::Solid(640, 72, Color(180, 120, 60)));
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // LoadSettings runs.
    std::ofstream("Shop_Quest_Settings.xml")
        << "<S><QuestInterface><downPanel textureId='' shiftY='0' x='0' y='0'/>"
           "<fencePanel textureId='Fence' textureShade='' shiftY='-80' x='220' y='0'/>"
           "<leftZaglushka textureId='' shiftY='0' x='0' y='0'/><rightZaglushka textureId='' shiftY='0' x='0' "
           "y='0'/></QuestInterface><Settings><Items x='200' y='34' sub='50'/></Settings></S>";
    std::ofstream("QuestPaperSettings.xml") << "<P><Settings textureId='' font='arial' x='8' y='8' angle='0' "
                                               "scale='1' tx='0' ty='0' yBetween='30' countTasks='3'/></P>";

    ShopQuestController panel;
    panel.LoadSettings("Bench", nullptr);
    panel.AcceptMessage(Message("In"));
    // Sends the panel one found item. nameTex has to match a name put on the shelf above, and the
    // start points run from x = 100 to x = 760, inside the 1024 wide screen.
    auto find = [&](int i) {
        Message m("Find Item");
        m.getVariables().setString("type", "QuestItemFind");
        m.getVariables().setString("name", "I" + std::to_string(i));
        m.getVariables().setString("nameTex", "Item" + std::to_string(i));
        m.getVariables().setFloat("size", 1.2f);
        m.getVariables().setFloat("angle", 20.0f);
        m.getVariables().setPoint("posCenter", IPoint(100 + 60 * i, 500));
        m.getVariables().setInt("CountClicks", 1000000);
        panel.AcceptMessage(m);
    };
    for (int i = 0; i < 12; ++i)
        find(i);
    // 300 steps of 1/60 s give the panel five seconds of its own time before anything is measured.
    for (int i = 0; i < 300; ++i)
        panel.Update(1.0f / 60.0f);

    // One reference frame makes 25 draws: the fence once and each of the 12 items twice.
    auto plain = [&] {
        fence->Bind();
        fence->Draw(IPoint(220, 0));
        for (int i = 0; i < 12; ++i) {
            // A resting item draws its picture twice (shadow and lift).
            for (int k = 0; k < 2; ++k) {
                pictures[i]->Bind();
                pictures[i]->Draw(IPoint(200 + 50 * i, 34));
            }
        }
    };
    // Two frames whose result is dropped, so first-use costs stay out of the reference.
    FrameTime(2, plain);
    const double reference = FrameTime(frames, plain);
    int frame = 0;
    const double measured = FrameTime(frames, [&] {
        // The pointer moves 7 pixels a frame and wraps after 600: frame 86 gives 602 % 600 = 2, so
        // x = 202. y stays within 30 to 49, which keeps it along the item row that starts at y =
        // 34.
        const IPoint mouse(200 + (frame * 7) % 600, 30 + frame % 20);
        ++frame;
        // The shared input state and the MouseMove call get the same point, so code reading either
        // one agrees.
        Core::InputState::mousePos = mouse;
        panel.MouseMove(mouse);
        panel.Update(1.0f / 60.0f);
        panel.Draw();
    });
    std::printf("reference: %.3f ms per frame (the same pictures drawn plainly)\n", reference);
    std::printf("quest panel with 12 items: %.3f ms per frame; ratio to the reference %.2f\n", measured,
                measured / reference);
    // Must happen while silence still exists, as the global pointer would otherwise outlast it.
    SetGameSounds(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
