// The ranch birds, offscreen: a frame updates and draws three birds in
// flight (body, two wings of two segments each, in their perspective view;
// ms per frame), as a ratio to plain Texture::Draw calls of the same
// pictures in the same numbers.
//
//   bench_ranch_birds [frames]    (default 240 frames)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "fauna/Bird.h"
#include "fauna/RanchCreatures.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times three flying birds against the same wing and body pictures drawn directly, and prints both
// with their ratio. The benchmark opens an offscreen window, registers solid-colour pictures, and
// parses one bird from inline XML to copy three times. FrameTime then runs first the plain drawing
// and then the birds through identical scene set-up, so the difference between the figures comes
// from the frame callbacks. The device, the log and the sounds are program-wide objects that must
// be set up before any bird is made.
typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Gives the mean wall time of a frame in ms, so one slow frame raises the result. The read-back of
// a single pixel sits inside the timed loop because drawing calls may return before the work is
// done; without it the GPU's share could fall outside the measurement. `frames` must be above
// zero, as it is the divisor.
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

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// Makes an enabled set with one pair of points in its first list, 60 units apart on a level line:
// Set("Fence", 100, 300) gives (100, 300) and (160, 300).
PurchasePoints Set(const std::string& name, float x, float y)
{
    PurchasePoints set;
    set.name = name;
    set.enabled = true;
    set.points[0].push_back(PurchasePoint{Vector3(x, y, 0), Vector3(x + 60, y, 0), "p"});
    return set;
}

} // namespace

HM_BENCH(ranch_birds)
{
    // Text that is no number reads as 0 and is raised to 1, which keeps FrameTime's division
    // valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    // The last argument 0 leaves a driver already set in the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("birds", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    // A fixed seed repeats the same random sequence from run to run.
    SeedRandom(5);
    Silence silence;
    SetGameSounds(&silence);

    controlstest::PictureShelf shelf;
    struct Named {
        const char* name;
        int w, h;
    };
    std::vector<Render::Texture*> wingPictures;
    Render::Texture* body = nullptr;
    for (const Named& n : {Named{"BirdRight1", 13, 11}, Named{"BirdRightRight1", 12, 9}}) {
        Render::Texture* t = shelf.Add(n.name, controlstest::Solid(n.w, n.h, Color(110, 72, 40)));
        wingPictures.push_back(t);
    }
    body = shelf.Add("BirdBody1", controlstest::Solid(12, 24, Color(150, 104, 64)));
    for (const Named& n : {Named{"BirdStand1", 26, 22}, Named{"BirdHead1", 12, 12}, Named{"BirdHeadLeft1", 14, 12},
                           Named{"BirdShadow", 26, 7}, Named{"BirdMessage", 18, 12}})
        shelf.Add(n.name, controlstest::Solid(n.w, n.h, Color(150, 104, 64)));

    CreaturePoints points;
    points.sets = {Set("Fence", 100, 300), Set("House", 500, 500), Set("Windmill", 800, 200)};
    std::vector<GardenObject*> leaves;
    // A writable array, since rapidxml parses in place: it changes this text and its nodes point
    // into it, so the array has to outlive the document.
    char text[] = "<Bird Number='1' type='1' timeScale='18' size='1.3'><posCenter x='12' y='2'/>"
                  "<posWing x='-1' y='-3'/><posWing2 x='-1' y='1'/><posHead x='-12' y='10'/>"
                  "<posHeadLeft x='-14' y='10'/><posHeadRight x='-13' y='10'/><posStandShadow x='13' y='4'/></Bird>";
    rapidxml::xml_document<char> document;
    document.parse<0>(text);
    std::vector<Bird> birds(3, Bird(document.first_node(), "Bird", 1, &points, &leaves));
    // In flight, on paths that never end within the run.
    auto launch = [&](Bird& b, int i) {
        b.present = true;
        b.x = 100.0f + 300.0f * i;
        b.y = 200.0f + 100.0f * i;
        b.state = Bird::Cruising;
        b.BuildPath(Vector3(900.0f - 200.0f * i, 600.0f, 0.0f), Vector3(800.0f - 200.0f * i, 500.0f, 0.0f));
        b.flightSpeed = 0.0005f;
        b.progress = 0.1f;
    };
    for (int i = 0; i < 3; ++i)
        launch(birds[i], i);

    // The reference: the same pictures, as many draws, plainly (a first
    // frame uploads them).
    auto plain = [&] {
        // Each bird costs five draws, two pictures for each of two wings and one body, so a frame
        // has 15.
        for (int i = 0; i < 3; ++i) {
            for (int w = 0; w < 2; ++w)
                for (Render::Texture* t : wingPictures) {
                    t->Bind();
                    t->Draw(IPoint((i * 97 + w * 20) % 900, (i * 61) % 600));
                }
            body->Bind();
            body->Draw(IPoint((i * 97) % 900, (i * 61) % 600));
        }
    };
    // The result is dropped: these two frames only warm up.
    FrameTime(2, plain);
    const double reference = FrameTime(frames, plain);
    int frame = 0;
    const double flying = FrameTime(frames, [&] {
        for (int i = 0; i < 3; ++i) {
            Bird& b = birds[i];
            // Frame 0 launches all three again, so each run starts from the same state. After that
            // a bird restarts every 1200 frames, 20 seconds of game time, or as soon as it leaves
            // Cruising, which keeps every measured frame a flying one.
            if (frame % 1200 == 0 || b.state != Bird::Cruising)
                launch(b, i);
            // A fixed step, so the birds move equally far per frame however fast the machine
            // draws.
            b.Update(1.0f / 60.0f);
            b.Draw();
        }
        ++frame;
    });
    std::printf("reference: %.3f ms per frame (the same pictures drawn plainly)\n", reference);
    std::printf("three flying birds: %.3f ms per frame; ratio to the reference %.2f\n", flying, flying / reference);
    // `silence` is a local object, so it is unregistered before it goes out of scope.
    SetGameSounds(nullptr);
    return 0;
}
