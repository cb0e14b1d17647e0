// The trophy room's frame on the shipped settings: 21 trophies, three of
// them in flight, the farmer, his bubble speaking, the panel open and the
// animated background, updated and drawn offscreen frame after frame,
// against the same pictures drawn with plain Texture::Draw (each picture
// the room took, and the 21 shelf pictures, once a frame). Every picture
// is a small solid one. The two frames take turns; prints the median
// microseconds and the draw calls per frame of both and the room's time as a
// ratio to the reference.
//
//   bench_trophy_room [frames]    (default 3000)
#include "BenchMain.h"

#include "trophies/TrophyLayer.h"
#include "trophies/TrophyRoom.h"

#include "../game/ControlsTestSupport.h"

#include "base/GameInfo.h"
#include "core/LuaBridge.h"
#include "core/Log.h"
#include "core/Message.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Answers every picture name with a solid picture of its own.
class AnyPicture : public controlstest::PictureShelf
{
public:
    Render::Texture* GetTexture(const std::string& name, bool setFilter) override
    {
        const std::string key = !name.empty() && name[0] == '#' ? name.substr(1) : name;
        if (!Find(key))
            handedOut.push_back(Add(key, controlstest::Solid(48, 48, Color(180, 140, 60))));
        return PictureShelf::GetTexture(name, setFilter);
    }
    std::vector<Render::Texture*> handedOut;
};

// One frame in microseconds, to the end of its drawing (a read of one pixel
// waits for it); `calls` its draw calls.
template <typename Frame>
double TimeFrame(Frame frame, long& calls)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const auto start = std::chrono::steady_clock::now();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    gl.ResetDrawCalls();
    frame();
    calls = gl.DrawCalls();
    renderDevice.End2D();
    renderDevice.EndScene();
    std::vector<uint8_t> pixel;
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

HM_BENCH(trophy_room)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("trophy room", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    AnyPicture shelf;

    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "hm_bench_trophy_room";
    std::filesystem::create_directories(scratch);
    userFolder = scratch.string() + "/";
    gameInfo.AddNewPlayer("Bench");
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    Core::OpenLuaState();
    {
        std::ifstream names("TrophyRoom.lua");
        RunLuaString(std::string(std::istreambuf_iterator<char>(names), std::istreambuf_iterator<char>()));
    }

    TrophyRoom room("TrophyRoom");
    room.AcceptMessage(Message("FirstStartLayer"));
    if (room.Order().size() != 21) {
        std::fprintf(stderr, "the shipped settings hold %zu trophies, not 21\n", room.Order().size());
        return 1;
    }
    // Every trophy shown; the room's first-visit monologue keeps the bubble
    // speaking.
    gameInfo.setLocalString("TrophyProgress", std::string(21, '2'));
    room.AcceptMessage(Message("Start Trophy Room"));
    room.panel.AcceptMessage(Message("SHOW"));
    auto keepThreeInFlight = [&]() {
        for (int i = 0; i < 3; ++i) {
            TrophyLayer* trophy = room.Find(room.Order()[std::size_t(i) * 7]);
            if (trophy->IsOnShelf())
                trophy->Click(trophy->PlaceCentre());
            else if (trophy->state == TrophyState::OnPanel)
                trophy->Click(IPoint(0, 0));
        }
        if (room.bubble.IsIdle())
            room.bubble.AcceptMessage(Message("FirstVisit"));
    };

    std::vector<Render::Texture*> pictures = shelf.handedOut;
    auto drawReference = [&] {
        int i = 0;
        for (Render::Texture* picture : pictures) {
            picture->Draw(IPoint(40 + (i * 53) % 900, 40 + (i * 97) % 650));
            ++i;
        }
    };
    auto drawRoom = [&] {
        keepThreeInFlight();
        room.Update(1.0f / 60.0f);
        room.Draw();
    };
    long referenceCalls = 0, roomCalls = 0;
    // The driver builds its states for both first; then the two frames take
    // turns, so that the machine's load weighs on each alike, and medians
    // leave the odd slow frame out.
    for (int f = 0; f < std::min(frames, 100); ++f) {
        TimeFrame(drawReference, referenceCalls);
        TimeFrame(drawRoom, roomCalls);
    }
    std::vector<double> referenceTimes, roomTimes;
    for (int f = 0; f < frames; ++f) {
        referenceTimes.push_back(TimeFrame(drawReference, referenceCalls));
        roomTimes.push_back(TimeFrame(drawRoom, roomCalls));
    }
    const double reference = Median(referenceTimes), roomTime = Median(roomTimes);

    std::printf("reference %zu pictures:   %8.1f us per frame, %ld draw calls per frame\n", pictures.size(),
                reference, referenceCalls);
    std::printf("room with 21 trophies: %8.1f us per frame, %ld draw calls per frame\n", roomTime, roomCalls);
    std::printf("ratio to reference: %.2f (%d frames)\n", roomTime / reference, frames);
    return 0;
}
