// The ranch scene's frame, 1024 x 768 offscreen: 400 textured objects shown
// by the purchase catalogue, a strong rain with its 50 drops, 10 puddles and
// 30 sound cues (silent):
//   1. one Update + Draw of the scene (ms a frame, wall and drawing-thread
//      CPU), against drawing the same objects, drops and puddles in a fixed
//      order and the rain's sky and three layers as plain full-screen quads;
//   2. the rain's drawing at strength 1.0 (sky and three layers) against
//      raw-GL quads of the same: the sky's two shaded quads and three
//      full-screen quads of the rain's picture.
// Each row prints the samples (pixels written) of both sides, counted by an
// occlusion query: a reference drawing fewer would flatter the engine.
//
// Usage: bench_ranch_frame [frames]   (default 31 of each kind; medians are reported)
#include "BenchMain.h"
#include "RawGl.h"

#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenRainObjects.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

// The sky's colours of a rain at its peak (strength past 0.3 by the
// whole range) with the darkness given: at the top, the middle line
// (y 500) and the bottom.
void SkyColours(float darkness, Color out[3])
{
    const float v = std::min(std::max(darkness, 0.0f), 1.0f);
    out[0] = Color(0, 0, 64, static_cast<int>(32.0f * v));
    out[1] = Color(0, 0, 64, static_cast<int>(110.0f * v));
    out[2] = Color(0, 0, 64, static_cast<int>(160.0f * v));
}

// The rain at its peak drawn plainly by the engine: the sky's two shaded
// quads and three full-screen quads of the rain's picture in the layers'
// colours, each quad's texture coordinates those the layer shows on the
// screen (the layers are scaled up from the corner), without matrices.
void PlainRain(Render::Texture* rain, float darkness, float clock)
{
    Color sky[3];
    SkyColours(darkness, sky);
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetBlendMode(0);
    DrawQuadColored(Vector3(0, 0, 0), Vector3(1024, 0, 0), Vector3(0, 500, 0), Vector3(1024, 500, 0), sky[0], sky[0],
                    sky[1], sky[1], 0.0f, 1.0f, 0.0f, 1.0f);
    DrawQuadColored(Vector3(0, 500, 0), Vector3(1024, 500, 0), Vector3(0, 768, 0), Vector3(1024, 768, 0), sky[1],
                    sky[1], sky[2], sky[2], 0.0f, 1.0f, 0.0f, 1.0f);
    Render::TextureUploader::SetTexturing(true);
    static const Color kLayers[] = {Color(255, 255, 255, 255), Color(248, 248, 255, 255), Color(232, 232, 255, 255)};
    rain->Bind();
    const float w = static_cast<float>(rain->imageWidth), h = static_cast<float>(rain->imageHeight);
    for (int i = 0; i < 3; ++i) {
        const float fi = static_cast<float>(i), scale = 1.0f + 0.3f * fi;
        const float offV = (0.2f * std::sin(fi) + 1.0f) * (1024.0f - 200.0f * fi) * clock;
        const float offU = (0.2f * std::sin(fi + 7.0f) + 1.0f) * (100.0f - 50.0f * fi) * clock;
        PushColor(kLayers[i]);
        DrawFloatRectUV(0.0f, 0.0f, 1024.0f, 768.0f, offU / w, (offU + 1024.0f / scale) / w, offV / h,
                        (offV + 768.0f / scale) / h);
        PopColor();
    }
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
    // The drop's streak, brightest in its middle.
    shelf.Add("RainDrop", controlstest::MakePicture(64, 16, [](int x, int y) {
        const int along = std::min(x, 63 - x), across = 8 - std::abs(2 * y - 15) / 2;
        return Color(210, 225, 255, std::min(255, along * across * 2));
    }));
    Render::Texture* rain = shelf.Add("Rain", controlstest::MakePicture(128, 128, [](int x, int y) {
        return (x + y / 3) % 32 == 0 ? Color(210, 220, 235, 150) : Color(0, 0, 0, 0);
    }));
    // Filtered linearly, as the game's pictures are.
    rain->SetFilter(1);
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
        // The puddles filled as after a while of rain.
        for (int i = 0; i < garden.puddleCount; ++i)
            if (auto* puddle = dynamic_cast<GardenPuddle*>(garden.FindObject("GardenPuddle" + std::to_string(i))))
                puddle->level = 1.0f;
        // What the scene draws, in its depth order once: the objects, the
        // drops falling and the puddles.
        std::vector<GardenObject*> fixed;
        for (int i = 0; i < 400; ++i)
            if (GardenObject* object = garden.FindObject("O" + std::to_string(i)))
                fixed.push_back(object);
        drawn = static_cast<int>(fixed.size());
        const int drops = Garden::RainDropCount(garden.rainCurrentStrength);
        for (int i = 0; i < drops; ++i)
            if (GardenObject* drop = garden.FindObject("GardenDrop" + std::to_string(i)))
                fixed.push_back(drop);
        for (int i = 0; i < garden.puddleCount; ++i)
            if (GardenObject* puddle = garden.FindObject("GardenPuddle" + std::to_string(i)))
                fixed.push_back(puddle);
        Garden::SortByDepth(fixed);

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
        auto sceneFrame = [&] {
            frame([&] {
                garden.Update(dt);
                garden.Draw();
            });
        };
        auto plainFrame = [&] {
            frame([&] {
                for (GardenObject* object : fixed)
                    object->Draw();
                PlainRain(rain, garden.rainDarkness, garden.rainClock);
            });
        };
        const long long sceneSamples = bench::CountSamples(sceneFrame);
        const long long plainSamples = bench::CountSamples(plainFrame);
        const bench::Timing scene = bench::Compare(frames, sceneFrame, [] {}, plainFrame);
        std::printf("scene: %d objects, %d drops, %d puddles, rain %.2f\n", drawn, drops, garden.puddleCount,
                    garden.rainCurrentStrength);
        bench::ReportSamples("scene", sceneSamples, plainSamples);
        std::printf("Update + Draw: %7.3f ms/frame (CPU %7.3f), fixed-order draw with plain rain: %7.3f ms/frame "
                    "(CPU %7.3f), ratio %.2f\n",
                    scene.engine * 1e3, scene.engineCpu * 1e3, scene.reference * 1e3, scene.referenceCpu * 1e3,
                    scene.engine / scene.reference);

        // 2. The rain alone against raw quads of its sky and picture, where
        // the rain's clock stands now.
        Color sky[3];
        SkyColours(garden.rainDarkness, sky);
        std::vector<Vertex> quads;
        const Vertex s0(0, 0, 0, sky[0].ToARGB(), 0, 0), s1(1024, 0, 0, sky[0].ToARGB(), 0, 0),
            s2(0, 500, 0, sky[1].ToARGB(), 0, 0), s3(1024, 500, 0, sky[1].ToARGB(), 0, 0),
            s4(0, 768, 0, sky[2].ToARGB(), 0, 0), s5(1024, 768, 0, sky[2].ToARGB(), 0, 0);
        quads.insert(quads.end(), {s0, s1, s2, s2, s1, s3, s2, s3, s4, s4, s3, s5});
        static const uint32_t kLayers[] = {0xFFFFFFFFu, 0xFFF8F8FFu, 0xFFE8E8FFu};
        const float w = static_cast<float>(rain->imageWidth), h = static_cast<float>(rain->imageHeight);
        for (int i = 0; i < 3; ++i) {
            const float fi = static_cast<float>(i), scale = 1.0f + 0.3f * fi;
            const float offV = (0.2f * std::sin(fi) + 1.0f) * (1024.0f - 200.0f * fi) * garden.rainClock;
            const float offU = (0.2f * std::sin(fi + 7.0f) + 1.0f) * (100.0f - 50.0f * fi) * garden.rainClock;
            bench::AppendQuad(quads, 0.0f, 0.0f, 1024.0f, 768.0f, kLayers[i], offU / w, (offU + 1024.0f / scale) / w,
                              offV / h, (offV + 768.0f / scale) / h);
        }
        auto rainFrame = [&] { frame([&] { garden.DrawRain(1.0f); }); };
        auto rawStates = [&] {
            bench::RawStates(rain->deviceTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            bench::RawArrays(quads.data());
        };
        auto rawFrame = [&] {
            bench::RawClear();
            glDisable(GL_TEXTURE_2D);
            glDrawArrays(GL_TRIANGLES, 0, 12);
            glEnable(GL_TEXTURE_2D);
            glDrawArrays(GL_TRIANGLES, 12, static_cast<GLsizei>(quads.size()) - 12);
        };
        const long long rainSamples = bench::CountSamples(rainFrame);
        rawStates();
        const long long rawSamples = bench::CountSamples(rawFrame);
        const bench::Timing rainTiming = bench::Compare(frames, rainFrame, rawStates, rawFrame);
        bench::ReportSamples("rain at 1.0", rainSamples, rawSamples);
        bench::Report("rain at 1.0", "raw sky and layers", rainTiming);
    }
    SetGameSounds(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
    return drawn == 400 ? 0 : 1;
}
