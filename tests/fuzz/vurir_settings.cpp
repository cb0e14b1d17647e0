// The ranch hand's settings file from outside: the input is written as
// Vurir_Settings.xml beside a copy of the test ranch, whose ranch hand reads
// it when the ranch is built and then places his things on it. He is then
// drawn standing and walking with each thing in his hands (the watering can,
// the bucket, the honey jar, the box, the shovel, the rake and a thing he
// does not know) in each direction 0 to 7 over every frame of his walks and
// stands, and updated with a running watering-can stream. With everything
// bought, each of his behaviours then runs with an empty, a known and an
// unknown name, and he is updated for 20 s. The pictures "A" and "B" exist;
// every other name is missing.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "people/LittlePeople.h"
#include "ranch/Garden.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Frames without pixels.
class NoPixels : public Render::Detail::AnimationDataProvider
{
public:
    explicit NoPixels(int frames) : AnimationDataProvider("fuzz")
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

struct World {
    World()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        window.Open("ranch hand fuzz", 256, 192, true);
        renderDevice.SetLogicalSize(1024, 768);
        renderDevice.Create(256, 192, &window);
        shelf.Add("A", controlstest::Solid(24, 16, Color(200, 100, 0)));
        shelf.Add("B", controlstest::Solid(12, 20, Color(0, 100, 200)));
        SetGameSounds(&sounds);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_vurir_" + std::to_string(::getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::copy(std::filesystem::path(__FILE__).parent_path() / ".." / "data" / "ranch", folder,
                              std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder);
        PersParent::mapsLoaded = true;
    }
    Platform::GlWindow window;
    controlstest::PictureShelf shelf;
    Silence sounds;
    std::filesystem::path folder;
};

const char* const kThings[] = {"Leyka", "Vedro", "Honey", "Box", "Shovel", "Grabli", "Ball"};

void DrawEveryWay(LittlePeople& hand)
{
    for (int d = 0; d < 8; ++d) {
        hand.walkAnimations["WalkWithObject" + std::to_string(d)] =
            std::make_shared<Render::StreamingAnimation>(std::make_shared<NoPixels>(8));
        hand.animations["StayWithObject" + std::to_string(d)] =
            std::make_shared<Render::StreamingAnimation>(std::make_shared<NoPixels>(4));
    }
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    for (const char* thing : kThings) {
        hand.heldObject = thing;
        for (int d = 0; d < 8; ++d) {
            Render::StreamingAnimation* walk = hand.FindAnimation("WalkWithObject" + std::to_string(d));
            for (int frame = 0; frame < 8; ++frame) {
                walk->SetFrame(frame);
                hand.DrawWalkFrame(d);
            }
            hand.direction = d;
            hand.currentAnim = "StayWithObject" + std::to_string(d);
            Render::StreamingAnimation* stand = hand.FindAnimation(hand.currentAnim);
            for (int frame = 0; frame < 4; ++frame) {
                stand->SetFrame(frame);
                hand.Draw();
            }
        }
    }
    renderDevice.EndScene();
}

// Every behaviour with an empty, a known and an unknown point or object
// name, everything bought, then 20 s of his updates.
void RunEveryBehaviour(LittlePeople& hand, Garden& garden)
{
    for (PurchaseRecord& record : garden.purchaseKinds)
        record.level = 1;
    gameInfo.SetGardenProgress("11111111");
    gameInfo.AddHistory("Foto_Gamak");
    std::vector<std::string> names = {"", "Unknown"};
    if (!hand.shearPoints.empty()) {
        names.push_back(hand.shearPoints.front().pointName);
        names.push_back(hand.shearPoints.front().objectName);
    }
    if (!hand.dartsPoints.empty())
        names.push_back(hand.dartsPoints.begin()->first);
    if (!hand.henFeedPoints.empty())
        names.push_back(hand.henFeedPoints.front().pointName);
    if (!hand.dogTalkPoints.empty())
        names.push_back(hand.dogTalkPoints.front().pointName);
    if (!hand.greetingPoints.empty())
        names.push_back(hand.greetingPoints.front().pointName);
    for (const std::string& name : names) {
        hand.actions.clear();
        hand.RunShearObject(name, "Text");
        hand.RunWaterObject(name, "");
        hand.RunShears(name, "Text");
        hand.RunHoney("Text", name);
        hand.RunFeedDog(name);
        hand.RunTalkWithDog(name, "Text");
        hand.RunFeedHen(name, "");
        hand.PlayButterfly(name);
        hand.RunRockingChair(name);
        hand.RunGamak(name);
        hand.RunDarts("Text", name);
        hand.RunHelloPlayer(name);
        hand.RunTalkPhone(name);
        hand.RunSprinkler(name);
        hand.ShowAtRandomPlace(name, 0.5f);
        hand.RunRandomWalking(2, name);
        hand.AddTutorialAnim(3);
        hand.ReadNewspaper();
    }
    hand.TakeNewspaper();
    hand.StartPhoneCall();
    for (int step = 0; step < 400; ++step)
        hand.Update(0.05f);
    hand.actions.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    std::filesystem::current_path(world.folder);
    std::ofstream("Vurir_Settings.xml", std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    Garden garden("Garden");
    if (!littlePeopleInstance)
        return 0;
    LittlePeople& hand = *littlePeopleInstance;
    DrawEveryWay(hand);
    hand.heldObject.clear();
    hand.currentAnim = "Watercan1";
    hand.watercanParticles.Start();
    for (int step = 0; step < 30; ++step)
        hand.Update(0.05f);
    // Read again: every table is replaced, and the things are placed anew.
    hand.LoadSettings();
    hand.LinkObjects(garden.objects, &garden);
    RunEveryBehaviour(hand, garden);
    return 0;
}
