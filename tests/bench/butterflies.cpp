// The ranch's butterflies and the hint jar, offscreen: a frame updates and
// draws 8 ranch butterflies (two wings each, in their perspective view)
// and the jar with its lid, tag and butterfly on its hint flight (ms per
// frame), as a ratio to plain Texture::Draw calls of the same pictures in
// the same numbers.
//
//   bench_butterflies [frames]    (default 240 frames)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "fauna/RanchCreatures.h"
#include "ispy/QuestBanka.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs two frame bodies through one timing harness and prints their times and the quotient. The
// harness wraps a body in a scene and a 2D pass, then forces it to finish. One body redraws stored
// textures at fixed places; the other steps and draws the live butterflies and jar. Both need the
// window and device first, and the same shelf of pictures. The sound stub is installed before the
// creatures are built and removed at the end.
typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Gives the mean over all frames, so a single slow frame raises the result. The count must be at
// least 1 because it is the divisor.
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
    return Ms(a, Clock::now()) / frames;
}

// Stands in for real sound: each play returns the handle 1 and each query says it is not playing,
// so a caller that polls a sample finds it over at once.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// Builds an enabled set with a single point in group 0, whose second position lies 30 units right
// of the first. Taken as positions in the list below, the numbers in others never name the set
// itself, and none leads back to set 0.
PurchasePoints Set(const std::string& name, float x, float y, std::vector<int> others)
{
    PurchasePoints set;
    set.name = name;
    set.enabled = true;
    set.points[0].push_back(PurchasePoint{Vector3(x, y, 0), Vector3(x + 30, y, 0), "p"});
    set.otherPurchases = others;
    return set;
}

} // namespace

HM_BENCH(butterflies)
{
    // Text that is not a number becomes 0 in atoi and is raised to 1, which keeps the divisor in
    // FrameTime above zero.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    // Must come before the window opens, as SDL picks its video driver when video starts. The
    // final 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("butterflies", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    SeedRandom(5);
    Silence silence;
    SetGameSounds(&silence);

    controlstest::PictureShelf shelf;
    std::vector<Render::Texture*> wings;
    for (int i = 1; i <= 4; ++i)
        wings.push_back(shelf.Add("Butterfly" + std::to_string(i) + "Right",
                                  controlstest::Solid(200, 180, Color(200, 60 * i, 120))));
    struct Named {
        const char* name;
        int w, h;
    };
    std::vector<Render::Texture*> jarPictures;
    for (const Named& n : {Named{"BankaShadow", 225, 130}, Named{"BankaBack", 225, 130}, Named{"BankaFront", 225, 130},
                           Named{"BankaCover", 68, 20}, Named{"BankaCord2", 12, 12}, Named{"BankaHint", 60, 40},
                           Named{"BankaHintColor", 10, 40}, Named{"BankaCord", 8, 24},
                           Named{"ButterflyWing", 64, 56}, Named{"BankaLightOver", 225, 130},
                           Named{"BankaBlick", 225, 130}, Named{"BankaHintColorAdd", 60, 40}})
        jarPictures.push_back(shelf.Add(n.name, controlstest::Solid(n.w, n.h, Color(150, 200, 230))));

    CreaturePoints points;
    points.sets = {Set("StartPointLeft", -40, 300, {1}), Set("Bed", 300, 300, {2, 3}), Set("Bush", 500, 420, {1, 3}),
                   Set("Tree", 700, 250, {1, 2})};
    // The butterflies are built from the address of points, so points is declared earlier and is
    // destroyed later.
    std::vector<Butterfly> butterflies(8, Butterfly("Butterfly", &points));
    for (Butterfly& b : butterflies) {
        b.Respawn();
        // Set after Respawn, so whatever that call leaves in the timer is overwritten and all
        // eight start alike.
        b.restTimer = 0.0f;
    }
    QuestBanka jar;
    // Answers each message the same way without looking at it: a NotEmpty reply with the point
    // (500, 400).
    jar.askScreen = [](const Message&) {
        Message m("NotEmpty");
        m.getVariables().setFPoint("point", FPoint(500.0f, 400.0f));
        return m;
    };

    // The reference: the same pictures, as many draws, plainly (a first
    // frame uploads them).
    auto plain = [&] {
        // Two draws for each of eight butterflies make 16, and the jar's twelve pictures bring a
        // frame to 28. The last butterfly, i = 7, lands at (679, 427), so its 200 x 180 picture
        // still fits on the screen.
        for (int i = 0; i < 8; ++i)
            for (int w = 0; w < 2; ++w) {
                wings[i % 4]->Bind();
                wings[i % 4]->Draw(IPoint((i * 97) % 900, (i * 61) % 600));
            }
        for (Render::Texture* t : jarPictures) {
            t->Bind();
            // The widest jar pictures are 225 pixels, and 799 + 225 = 1024, so they end exactly at
            // the right edge.
            t->Draw(IPoint(799, 0));
        }
    };
    FrameTime(2, plain);
    const double reference = FrameTime(frames, plain);
    int frame = 0;
    const double creatures = FrameTime(frames, [&] {
        // The old value of frame is tested, so the very first frame presses the jar. At 1/60 s a
        // step, 600 frames are 10 simulated seconds; the default 240 frames press it once.
        if (frame++ % 600 == 0) {
            jar.Reset();
            jar.MouseMove(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
            jar.MouseDown(IPoint(QuestBanka::kJarX, QuestBanka::kJarY));
        }
        for (Butterfly& b : butterflies) {
            // A fixed step keeps the simulated motion independent of how fast the machine draws.
            b.Update(1.0f / 60.0f);
            b.Draw();
        }
        jar.Update(1.0f / 60.0f);
        jar.Draw();
    });
    std::printf("reference: %.3f ms per frame (the same pictures drawn plainly)\n", reference);
    std::printf("butterflies and jar: %.3f ms per frame; ratio to the reference %.2f\n", creatures,
                creatures / reference);
    // The stub is a local object, so it is unhooked before it goes out of scope.
    SetGameSounds(nullptr);
    return 0;
}
