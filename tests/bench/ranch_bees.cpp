// The ranch's bees, offscreen: a frame updates and draws five bees flying
// between the hives and the flowers (body and legs blocks each drawn
// unmirrored and mirrored, both eyes with their pupils and lids), in ms per
// frame, as a ratio to drawing the same body frames and eye pictures
// plainly, as many times.
//
//   bench_ranch_bees [frames]    (default 240 frames)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "fauna/RanchCreatures.h"
#include "fauna/ZirizBee.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Mean milliseconds per frame, with the scene set-up, the read-back and the present included. Both
// sides of the ratio go through here, so they carry the same overhead.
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
        // Without this read the clock could stop while drawing commands are still queued, and the
        // time would cover little more than issuing them.
        gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
        renderDevice.Present();
    }
    return Ms(a, Clock::now()) / frames;
}

// Stands in for the sound system so that the bees can run without audio. PlaySample returns 1 for
// each request, while IsSamplePlaying reports that nothing is playing.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// Opaque 32 × 26 frames.
class SolidFrames : public Render::Detail::AnimationDataProvider
{
public:
    explicit SolidFrames(int frames) : AnimationDataProvider("bench")
    {
        frameWidth = textureWidth = 32;
        frameHeight = textureHeight = 26;
        frameCount = frames;
        // One place per frame, so the table matches frameCount.
        places.resize(std::size_t(frames));
    }
    // Nothing to load or decode, because CopyFrame makes the pixels itself.
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t* pixels) override
    {
        // Four bytes a pixel: 32 x 26 x 4 = 3328 bytes, which the caller's buffer must hold.
        std::memset(pixels, 200, 32 * 26 * 4);
        return IRect(0, 0, 32, 26);
    }
};

// A looping animation, already started, with a provider of its own.
std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    auto animation = std::make_shared<Render::StreamingAnimation>(std::make_shared<SolidFrames>(count));
    animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
    animation->Play(true);
    return animation;
}

// A set with a single point entry, filed under key 0. Its two corners span 20 by 6 units at depth
// -40, so Hive0 at (575, 150) reaches to (595, 156). The others are numbers of further sets, not
// positions in the list.
PurchasePoints Set(const std::string& name, int number, float x, float y, std::vector<int> others = {})
{
    PurchasePoints set;
    set.name = name;
    set.number = number;
    set.enabled = true;
    set.points[0].push_back(PurchasePoint{Vector3(x, y, -40), Vector3(x + 20, y + 6, -40), "p"});
    set.otherPurchases = others;
    return set;
}

} // namespace

HM_BENCH(ranch_bees)
{
    // Text that is not a number reads as 0 and is raised to 1, which keeps the division by the
    // frame count valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    // The final 0 keeps a driver already chosen in the environment. This must come before the
    // window is opened.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("ranch bees", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    // A fixed seed, so the random choices start from the same state on each run.
    SeedRandom(5);
    Silence silence;
    SetGameSounds(&silence);

    controlstest::PictureShelf shelf;
    struct Named {
        const char* name;
        int w, h;
    };
    // The order matters: the reference below picks out the pupil by its index, 1.
    std::vector<Render::Texture*> eyePictures;
    for (const Named& n : {Named{"ziriz_bee_eyes", 10, 7}, Named{"ziriz_bee_zrachok", 3, 3},
                           Named{"BeeVekoLeftTop", 7, 4}, Named{"BeeVekoLeftBottom", 7, 4},
                           Named{"BeeVekoRightTop", 7, 4}, Named{"BeeVekoRightBottom", 7, 4}})
        eyePictures.push_back(shelf.Add(n.name, controlstest::Solid(n.w, n.h, Color(40, 30, 20))));

    // The hives name sets 5 and 6, the flowerbed and the bush, which name each other. The two
    // start points lie beyond the left and right edges of the 1024-wide view. The swarm is given
    // the address of this object, which is declared first and so outlives it.
    CreaturePoints points;
    points.sets = {Set("Hive0", 0, 575, 150, {5, 6}), Set("Hive1", 1, 625, 125, {5, 6}),
                   Set("Hive2", 2, 663, 90, {5, 6}),   Set("StartPointLeft", 3, -40, 300),
                   Set("StartPointRight", 4, 1070, 300), Set("Flowerbed", 5, 320, 372, {6}),
                   Set("Bush", 6, 130, 570, {5})};
    std::string xml = "<BeeSettings>";
    for (int i = 0; i < 5; ++i)
        xml += "<Bee type='0'/>";
    xml += "</BeeSettings>";
    // rapidxml parses in place: it needs a writable, zero-terminated buffer, and its nodes point
    // into it, so the text must last as long as the document is used.
    std::vector<char> text(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(text.data());
    BeeSwarm swarm;
    swarm.LoadFromXml(document.first_node(), &points);
    // All five bees share these two animations, and the reference draws the same ones, so both
    // sides use the same frames.
    std::shared_ptr<Render::StreamingAnimation> body = Frames(2), legs = Frames(2);
    for (ZirizBee* bee : swarm.bees) {
        bee->body.body = body;
        bee->body.legs = legs;
    }
    swarm.AcceptMessage(Message("HiveEndBuy"));
    swarm.sendCount = 5;
    swarm.ShowBeesOfType(0, true, -1);
    // Out of their hives and flying before the measure starts.
    for (int i = 0; i < 60 * 40; ++i)
        swarm.Update(1.0f / 60.0f);

    // The reference: per bee two copies of each of two body blocks and per
    // eye side the whites, two pupils and four lids, plainly.
    auto plain = [&] {
        // Each bee takes 4 block draws and 2 x 7 eye draws, 18 in all, which makes 90 draws a
        // frame for the five.
        for (int i = 0; i < 5; ++i) {
            const IPoint at(100 + 150 * i, 300);
            // Copies 0 and 1 are the body, 2 and 3 the legs.
            for (int copy = 0; copy < 4; ++copy)
                (copy < 2 ? body : legs)->DrawAt(at);
            for (int side = 0; side < 2; ++side)
                for (std::size_t k = 0; k < eyePictures.size(); ++k) {
                    eyePictures[k]->Bind();
                    eyePictures[k]->Draw(at);
                    // The second pupil of this side, drawn with the picture still bound.
                    if (k == 1)
                        eyePictures[k]->Draw(at);
                }
        }
    };
    // Two frames whose time is discarded, so that first-use costs stay out of the reference.
    FrameTime(2, plain);
    const double reference = FrameTime(frames, plain);
    // The bees' side includes their update as well as the drawing, while the reference only draws.
    const double bees = FrameTime(frames, [&] {
        swarm.Update(1.0f / 60.0f);
        for (int i = 0; i < swarm.Count(); ++i)
            swarm.GetBee(i)->Draw();
    });
    // Counted after the timed frames, so it tells how many bees have a non-zero state at the end,
    // not throughout. It is printed for judging the ratio and does not affect the exit code.
    int flying = 0;
    for (ZirizBee* bee : swarm.bees)
        flying += bee->state != 0;
    std::printf("reference: %.3f ms per frame (the body frames and eye pictures drawn plainly)\n", reference);
    std::printf("five bees (%d out): %.3f ms per frame; ratio to the reference %.2f\n", flying, bees,
                bees / reference);
    // The sounds object is local to this function, so the global pointer is cleared before it goes
    // out of scope.
    SetGameSounds(nullptr);
    return 0;
}
