// Tom's settings file from outside. The input is Tom_Settings.xml; Tom
// reads it, falls at every fall point it names with the arrows -1 to 8,
// runs, sneaks and chases, takes 30 s of updates and is drawn on an
// offscreen display while he holds nothing, the net, the ball and a box.
// His walk, run and fall animations have frames without pixels; every other
// name the file gives has none.
#include "base/GameSounds.h"
#include "people/Tom.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

void NoBox(const std::string&, const std::string&) {}

// Frames without pixels: only their time counts.
class FakeFrames : public Render::Detail::AnimationDataProvider
{
public:
    explicit FakeFrames(int frames) : AnimationDataProvider("fuzz")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    return std::make_shared<Render::StreamingAnimation>(std::make_shared<FakeFrames>(count));
}

struct World {
    World()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        window.Open("tom settings fuzz", 256, 192, true);
        renderDevice.SetLogicalSize(1024, 768);
        renderDevice.Create(256, 192, &window);
        SetGameSounds(&sounds);
        PersParent::mapsLoaded = true;
        Core::OpenLuaState();
        RunLuaString("function TomGetNameIdleAnim(t) return 'Tom_Neytral' end\n"
                     "function TomGetNameIdleAnimForTalk(t) return '' end\n"
                     "function Tom_Logic() end\n");
    }
    Platform::GlWindow window;
    Silence sounds;
};

const char* const kHeld[] = {"", "Net", "Ball", "Box"};

void Frame(Tom& tom, float dt, int frame)
{
    tom.Update(dt);
    if (frame % 30 != 0)
        return;
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    tom.Draw();
    tom.DrawOverlay();
    renderDevice.EndScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    SeedRandom(1);
    Tom tom;
    tom.x = 400.0f;
    tom.y = 300.0f;
    tom.LoadSettingsText(std::vector<char>(data, data + size), "fuzz");
    for (const char* base : {"Tom_Walk", "Tom_Run", "Tom_RunChicken", "Tom_Slink", "Tom_RunNet", "Tom_Neytral"})
        for (int d = 0; d < 5; ++d)
            tom.animations[base + std::to_string(d)] = Frames(1 + d);
    for (int arrow = 1; arrow <= 3; ++arrow)
        tom.fallAnimations["Tom_Fall" + std::to_string(arrow)] = Frames(2 + arrow);

    std::vector<std::string> names{"", "NoSuchPoint"};
    for (const FallPoint& point : tom.fallPoints)
        names.push_back(point.name);
    int frame = 0;
    for (std::size_t i = 0; i < names.size() && i < 40; ++i)
        for (int arrow = -1; arrow <= 8; ++arrow) {
            tom.RunFall(names[i], arrow);
            tom.heldObject = kHeld[(i + static_cast<std::size_t>(arrow) + 1) % 4];
            for (int k = 0; k < 6; ++k)
                Frame(tom, 0.1f, frame++);
        }
    tom.RunTo(IPoint(100, 100), 3, 1.0f);
    tom.SlinkTo(IPoint(200, 150), -1, 0.5f);
    tom.RunChickenTo(IPoint(50, 60), 9, 2.0f);
    tom.AddTutorialAnim(3);
    // Half a minute of frames, holding each thing in turn.
    for (int k = 0; k < 1800; ++k) {
        tom.heldObject = kHeld[(k / 450) % 4];
        Frame(tom, 1.0f / 60.0f, frame++);
    }
    // Read again while falls are queued: their points may be gone.
    tom.RunFall(names.back(), 2);
    tom.LoadSettingsText(std::vector<char>(), "fuzz");
    for (int k = 0; k < 120; ++k)
        Frame(tom, 1.0f / 60.0f, frame++);
    return 0;
}
