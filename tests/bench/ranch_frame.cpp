// The ranch scene's frame, 1024 x 768 offscreen: 400 textured objects shown
// by the purchase catalogue, a strong rain with its 50 drops, 10 puddles and
// 30 sound cues (silent):
//   1. one Update + Draw of the scene (ms a frame, wall and drawing-thread
//      CPU), against drawing the same 400 objects in a fixed order;
//   2. the rain's drawing at strength 1.0 (sky and three layers) against
//      three raw-GL full-screen quads of the rain's picture.
//
// Usage: bench_ranch_frame [frames]   (default 31 of each kind; medians are reported)
#include "BenchMain.h"
#include "RawGl.h"

#include "base/GameSounds.h"
#include "ranch/Garden.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "render/Texture.h"

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return -1; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

// Twenty purchase kinds of twenty objects each, all shown at level 0.
void WriteRanch()
{
    std::ofstream out("Purchases.xml");
    out << "<Ranch><Objects>";
    for (int i = 0; i < 400; ++i)
        out << "<Object name='O" << i << "' type='staticTexture' texID='Obj" << i % 4 << "' x='"
            << RandomInt(0, 960) << "' y='" << RandomInt(0, 700) << "' yBound='"
            << (i % 25 == 0 ? RandomInt(1000, 2000) : RandomInt(-40, 40)) << "'/>";
    out << "</Objects><Purchases>";
    for (int k = 0; k < 20; ++k) {
        out << "<Purchase name='Kind" << k << "'><Specimen>";
        for (int i = 0; i < 20; ++i)
            out << "<Object name='O" << k * 20 + i << "'/>";
        out << "</Specimen><Specimen/></Purchase>";
    }
    out << "</Purchases></Ranch>";

    std::ofstream points("RainPoints.xml");
    points << "<Rain>";
    for (int i = 0; i < 60; ++i)
        points << "<RainPoints x='" << 20 + i * 16 << "' y='" << 30 + (i * 37) % 600 << "'/>";
    points << "</Rain>";

    std::ofstream puddles("Puddles.xml");
    puddles << "<Puddles>";
    for (int i = 0; i < 10; ++i)
        puddles << "<Puddle texture='Puddle' x='" << 60 + i * 90 << "' y='" << 80 + (i % 3) * 60
                << "'><Ring x='10' y='8'/><Ring x='40' y='12'/></Puddle>";
    puddles << "</Puddles>";

    std::ofstream cues("GardenSounds.txt");
    for (int i = 0; i < 30; ++i)
        cues << "[Cue" << i << "]\nvolume=0.3/0.6\npan=-0.5/0.5\ndelay=0/1\npause=1/3\n\n";
}

} // namespace

HM_BENCH(ranch_frame)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    appLog.Open("/dev/null", false);
    setenv("ALSOFT_DRIVERS", "null", 0);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "ranch frame"))
        return 1;

    const std::string folder = "/tmp/hm_bench_ranch_frame_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    SeedRandom(59);
    WriteRanch();

    controlstest::PictureShelf shelf;
    for (int i = 0; i < 4; ++i)
        shelf.Add("Obj" + std::to_string(i), controlstest::MakePicture(64, 64, [i](int x, int y) {
            const bool clear = (x - 32) * (x - 32) + (y - 32) * (y - 32) > 900;
            return clear ? Color(0, 0, 0, 0) : Color(60 * i, 200 - 40 * i, 90, 255);
        }));
    shelf.Add("Puddle", controlstest::MakePicture(80, 40, [](int, int) { return Color(90, 110, 140, 200); }));
    Render::Texture* rain = shelf.Add("Rain", controlstest::MakePicture(128, 128, [](int x, int y) {
        return (x + y / 3) % 32 == 0 ? Color(210, 220, 235, 150) : Color(0, 0, 0, 0);
    }));
    Silence silence;
    SetGameSounds(&silence);

    int drawn = 0;
    {
        Garden garden("Garden");
        garden.soundCues.PlayAll();
        garden.rainEnabled = true;
        // A strong rain held at its peak: strength 1.0, 50 drops.
        garden.raining = true;
        garden.rainProgress = 0.5f;
        garden.rainSpeed = 0.0f;
        garden.rainStrength = 1.0f;
        garden.rainAmplitude = 2.0f;
        garden.rainDarkness = 0.8f;
        garden.Update(0.0f);
        std::vector<GardenObject*> fixed;
        for (int i = 0; i < 400; ++i)
            if (GardenObject* object = garden.FindObject("O" + std::to_string(i)))
                fixed.push_back(object);
        Garden::SortByDepth(fixed);
        drawn = static_cast<int>(fixed.size());

        const float dt = 1.0f / 60.0f;
        auto frame = [&](auto draw) {
            renderDevice.BeginScene();
            renderDevice.ResetViewport();
            renderDevice.Begin2D();
            bench::EngineStates();
            draw();
            renderDevice.End2D();
            renderDevice.EndScene();
        };
        const bench::Timing scene = bench::Compare(
            frames,
            [&] {
                frame([&] {
                    garden.Update(dt);
                    garden.Draw();
                });
            },
            [] {},
            [&] {
                frame([&] {
                    for (GardenObject* object : fixed)
                        object->Draw();
                });
            });
        std::printf("scene: %d objects, %d drops, %d puddles, rain %.2f\n", drawn,
                    Garden::RainDropCount(garden.rainCurrentStrength), garden.puddleCount,
                    garden.rainCurrentStrength);
        // The scene's frame also draws the rain over the whole screen.
        std::printf("Update + Draw: %7.3f ms/frame (CPU %7.3f), fixed-order draw: %7.3f ms/frame (CPU %7.3f), "
                    "ratio %.2f\n",
                    scene.engine * 1e3, scene.engineCpu * 1e3, scene.reference * 1e3, scene.referenceCpu * 1e3,
                    scene.engine / scene.reference);

        // 2. The rain alone against three raw quads of its picture.
        rain->Bind();
        std::vector<Vertex> quads;
        for (int i = 0; i < 3; ++i)
            bench::AppendQuad(quads, 0.0f, 0.0f, 1024.0f, 768.0f, 0xFFFFFFFFu, 0.1f * i, 8.0f + 0.1f * i, 0.0f, 6.0f);
        const bench::Timing rainTiming = bench::Compare(
            frames, [&] { frame([&] { garden.DrawRain(1.0f); }); },
            [&] {
                bench::RawStates(rain->deviceTexture);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                bench::RawArrays(quads.data());
            },
            [&] {
                bench::RawClear();
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
            });
        bench::Report("rain at 1.0", "three raw quads", rainTiming);
    }
    SetGameSounds(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
    return drawn == 400 ? 0 : 1;
}
