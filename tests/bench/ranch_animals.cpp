// The animals on the ranch. First the cost of one frame of the dog (its
// update and its drawing) while it walks and while it stands, each as a ratio
// to drawing its current animation frame plainly the same number of times,
// offscreen. Then the same for two hens, the turkey and the cow living by
// their own choices in the pen and by the cowhouse, as a ratio to drawing
// their four current frames plainly. Then PersParent's random point (rows and cells 10 to 89) on the
// shipped walk grid with only 1 % of the cells left open, as a ratio to the
// same draws on the grid as shipped.
//
//   bench_ranch_animals [frames]   (default 20000)
#include "BenchMain.h"

#include "fauna/Chicken.h"
#include "fauna/Cow.h"
#include "fauna/Dog.h"
#include "fauna/Induk.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

typedef std::chrono::steady_clock Clock;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// Opaque 32 × 32 frames.
class SolidFrames : public Render::Detail::AnimationDataProvider
{
public:
    explicit SolidFrames(int frames) : AnimationDataProvider("bench")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 32;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t* pixels) override
    {
        std::memset(pixels, 200, 32 * 32 * 4);
        return IRect(0, 0, 32, 32);
    }
};

std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    auto animation = std::make_shared<Render::StreamingAnimation>(std::make_shared<SolidFrames>(count));
    animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
    animation->Play(true);
    return animation;
}

// µs per frame of `step` over n frames.
template <class F>
double PerFrame(int n, F step)
{
    const Clock::time_point start = Clock::now();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    for (int i = 0; i < n; ++i)
        step();
    renderDevice.EndScene();
    return Us(start, Clock::now()) / n;
}

double RandomPoints(Dog& dog, int n)
{
    SeedRandom(7);
    const Clock::time_point start = Clock::now();
    long sum = 0;
    for (int i = 0; i < n; ++i)
        sum += dog.GetRandomPoint(100, 500, -1, -1).x;
    const double us = Us(start, Clock::now()) / n;
    if (sum == 42)
        std::printf(" ");
    return us;
}

} // namespace

HM_BENCH(ranch_animals)
{
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    window.Open("ranch animals bench", 256, 192, true);
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(256, 192, &window);
    std::filesystem::current_path(std::filesystem::path(HM_SOURCE_DIR) / "content");
    PersParent::LoadPathMap();
    PersParent::mapsLoaded = true;

    Dog dog;
    dog.x = 500.0f;
    dog.y = 300.0f;
    for (const char* base : {"Dog_Walk", "Dog_Stand"})
        for (int d = 0; d < 5; ++d)
            (base[4] == 'W' ? dog.walkAnimations : dog.animations)[base + std::to_string(d)] = Frames(8);
    dog.walkAnimRates = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    dog.runAnimRates = dog.walkAnimRates;
    Render::StreamingAnimation* plain = dog.animations["Dog_Stand1"].get();

    std::printf("dog frame, %d frames (us per frame; ratio to a plain draw of its frame)\n", frames);
    const double base = PerFrame(frames, [&] { plain->DrawAt(IPoint(-127, -127)); });
    // Standing: an endless stand.
    dog.Wait(-1.0f);
    const double standing = PerFrame(frames, [&] {
        dog.Update(1.0f / 60.0f);
        dog.Draw();
        if (dog.actions.empty())
            dog.Wait(-1.0f);
    });
    // Walking back and forth across the ranch.
    dog.actions.clear();
    int leg = 0;
    const double walking = PerFrame(frames, [&] {
        if (dog.actions.empty() || dog.actions.front().type != 2)
            dog.WalkTo(leg++ % 2 ? IPoint(300, 250) : IPoint(700, 420), -1, 1.0f);
        dog.Update(1.0f / 60.0f);
        dog.Draw();
    });
    std::printf("  plain draw    %8.3f\n  standing      %8.3f  x%.2f\n  walking       %8.3f  x%.2f\n", base, standing,
                standing / base, walking, walking / base);

    // Two hens, the turkey and the cow choosing their own behaviours.
    Chicken hen1("Chicken1"), hen2("Chicken2");
    Induk turkey;
    Cow cow;
    PeopleParent* flock[] = {&hen1, &hen2, &turkey};
    for (int i = 0; i < 3; ++i) {
        PeopleParent& bird = *flock[i];
        bird.x = 250.0f + 30.0f * i;
        bird.y = 400.0f;
        const std::string prefix = i < 2 ? "Chicken_" : "Induk_";
        for (const char* base : {"Look", "Jump", "Clean", "Roet", "StartEat", "Eat", "Head", "Shake"})
            for (int d = 0; d < 5; ++d)
                bird.animations[prefix + base + std::to_string(d)] = Frames(8);
        for (const char* base : {"Walk", "Run"})
            for (int d = 0; d < 5; ++d)
                bird.walkAnimations[prefix + base + std::to_string(d)] = Frames(8);
        bird.walkAnimRates = {0.6f, 0.6f, 0.6f, 0.6f, 0.6f};
        bird.runAnimRates = bird.walkAnimRates;
    }
    cow.x = 930.0f;
    cow.y = 470.0f;
    for (const char* name : {"Cow_Stand7", "Cow_Head7", "Cow_Chew7"})
        cow.animations[name] = Frames(8);
    cow.animations["Cow_Moo7"] = Frames(24);
    SeedRandom(3);
    PeopleParent* all[] = {&hen1, &hen2, &turkey, &cow};
    for (int i = 0; i < 600; ++i)
        for (PeopleParent* animal : all)
            animal->Update(1.0f / 60.0f);
    Render::StreamingAnimation* current[4];
    for (int i = 0; i < 4; ++i)
        current[i] = all[i]->FindAnimation(all[i]->currentAnim);
    const double plainFour = PerFrame(frames, [&] {
        for (Render::StreamingAnimation* f : current)
            (f ? f : plain)->DrawAt(IPoint(-35, -10));
    });
    const double living = PerFrame(frames, [&] {
        for (PeopleParent* animal : all) {
            animal->Update(1.0f / 60.0f);
            animal->Draw();
        }
    });
    std::printf("two hens, the turkey and the cow, %d frames\n  plain draws   %8.3f\n  living        %8.3f  x%.2f\n",
                frames, plainFour, living, living / plainFour);

    const int draws = 2000;
    const double open = RandomPoints(dog, draws);
    int kept = 0;
    for (std::size_t l = 0; l < PersParent::pathMap.size(); ++l)
        for (std::size_t c = 0; c < PersParent::pathMap[l].size(); ++c) {
            PathCell& cell = PersParent::pathMap[l][c];
            cell.open = cell.open && (l * 90 + c) % 100 == 37;
            kept += cell.open ? 1 : 0;
        }
    const double sparse = RandomPoints(dog, draws);
    std::printf("random point, %d draws (us each)\n  grid as shipped %8.3f\n  1%% open (%d)  %8.3f  x%.2f\n", draws,
                open, kept, sparse, sparse / open);
    return 0;
}
