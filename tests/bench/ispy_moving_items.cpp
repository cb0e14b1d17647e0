// The two costliest moving scene items, each against the same quads drawn
// from one raw-GL client array in the same run:
//   globe  the sphere of 2,048 depth-tested quads over its picture;
//   wind   342 vertex offsets recomputed and a 20 x 20 mesh drawn.
//
//   bench_ispy_moving_items [frames]    (default 40)
#include "BenchMain.h"

#include "base/GameSounds.h"
#include "ispy/ISpyField.h"
#include "ispy/ISpyItemsDecor.h"
#include "ispy/ISpyItemsPointer.h"

#include "../game/ControlsTestSupport.h"
#include "RawGl.h"

#include "core/Log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stands in for the game's sound so that items can run without audio: a sample starts with handle
// 1 and is reported as not playing.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return 1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

// Needs a current GL context. The texture is left bound, and its name is returned to the caller.
// Pixels are 0xAARRGGBB words, which on a little-endian machine lie in memory as B, G, R, A and so
// match GL_BGRA.
unsigned RawTexture(int width, int height)
{
    std::vector<uint32_t> pixels(std::size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] = (x / 8 + y / 8) % 2 ? 0xFF3060C0u : 0xFF50A040u;
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mipmaps. Only level 0 is supplied, so without this
    // line the texture would be incomplete and would not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

} // namespace

HM_BENCH(ispy_moving_items)
{
    // Text that is not a number, zero and negative counts all become one frame.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "moving hidden-object items"))
        return 1;

    // The process id keeps two runs at the same time out of each other's files. The working
    // directory moves there because the settings and scenes are written under bare names.
    const std::string folder = "/tmp/hm_bench_ispy_moving_" + std::to_string(::getpid());
    std::system(("mkdir -p '" + folder + "'").c_str());
    if (chdir(folder.c_str()) != 0)
        return 1;
    std::ofstream("ISpySettings.xml") << "<s><ScaleSpline><Point x='1'/><Point x='1'/></ScaleSpline>"
                                         "<FlyScaleSpline><Point x='1'/><Point x='1'/></FlyScaleSpline></s>";
    controlstest::PictureShelf shelf;
    auto checks = [](int x, int y) { return (x / 8 + y / 8) % 2 ? Color(192, 96, 48) : Color(64, 160, 80); };
    // Shelf names begin with the level's resource group "G"; the textureId values in the scenes
    // leave it out.
    shelf.Add("GPicture", controlstest::MakePicture(256, 256, checks));
    shelf.Add("GMap", controlstest::MakePicture(256, 256, checks));
    shelf.Add("GFlag", controlstest::MakePicture(512, 384, checks));
    Silence silence;
    // Set before the first scene is loaded, and taken back at the end while the local object still
    // exists.
    SetGameSounds(&silence);

    ISpyLevelInfo level;
    level.resourceGroup = "G";
    level.path = "scene.xml";
    ISpyField field;
    const unsigned raw = RawTexture(256, 256);

    // The globe: a sphere of radius 256 over a picture at the screen's centre.
    std::ofstream("scene.xml")
        << "<scene><objects><picture objectId='globe' textureId='Picture' x='512' y='384' angle='0' xZoom='1' "
           "yZoom='1' alpha='255'><attributes type='Globus' mapTexture='Map' x='128' y='128' scale='0.5' "
           "angleX='20' angleZ='10'/></picture></objects></scene>";
    field.LoadScene(level);
    // The cast and the sphere test make sure that the scene gave the item meant to be measured.
    // Otherwise the bench stops rather than time something else.
    auto* globe = dynamic_cast<ISpyGlobus*>(field.items.at(0).get());
    if (!globe || !globe->HasSphere())
        return 1;
    // The reference: the sphere's quads turned over once, as two triangles
    // each, drawn with the depth test from one array.
    std::vector<Vertex> sphere;
    // Sphere points are relative to the globe's centre, which is itself relative to the item's
    // origin.
    const float cx = float(globe->origin.x) + globe->centre.x, cy = float(globe->origin.y) + globe->centre.y;
    auto at = [&](int k, int i, float u, float v) {
        // Points are stored ring after ring, so ring k starts at k * kPoints. Below, y and z
        // change sign to turn the sphere over.
        const Vector3& p = globe->sphere[std::size_t(k * ISpyGlobus::kPoints + i)];
        return Vertex(cx + p.x, cy - p.y, -p.z, 0xFFFFFFFF, u, v);
    };
    // Each quad joins point i of ring k with its next point and the next ring, so both loops stop
    // one short of the end.
    for (int k = 0; k + 1 < ISpyGlobus::kRings; ++k)
        for (int i = 0; i + 1 < ISpyGlobus::kPoints; ++i) {
            // The texture is spread over 64 steps around and 32 from ring to ring; 64 * 32 gives
            // the 2,048 quads.
            const float u0 = float(i) / 64.0f, u1 = float(i + 1) / 64.0f, v0 = float(k) / 32.0f,
                        v1 = float(k + 1) / 32.0f;
            const Vertex a = at(k, i, u0, v0), b = at(k, i + 1, u1, v0), c = at(k + 1, i, u0, v1),
                         d = at(k + 1, i + 1, u1, v1);
            // Two triangles share the edge from b to c. Six vertices a quad make 12,288 for the
            // sphere.
            sphere.insert(sphere.end(), {a, b, c, c, b, d});
        }
    std::vector<Vertex> picture;
    bench::AppendQuad(picture, float(globe->origin.x), float(globe->origin.y), 256, 256, 0xFFFFFFFF);

    // The update is part of the timed frame, whereas the references draw vertices prepared
    // beforehand. The field is captured by reference, so the same lambda serves the wind once that
    // scene is loaded.
    auto engineFrame = [&]() {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        bench::EngineStates();
        field.Update(0.016f);
        field.Draw();
        renderDevice.End2D();
        renderDevice.EndScene();
    };
    auto referenceStates = [&]() { bench::RawStates(raw); };
    auto globeReference = [&]() {
        bench::RawClear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The depth range of -1000 to 1000 leaves room for the sphere, which reaches about 256
        // either way; a range narrower than that would clip it.
        glOrtho(0.0, bench::kWidth, 0.0, bench::kHeight, -1000.0, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        bench::RawArrays(picture.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(picture.size()));
        // The picture is drawn before the depth test is switched on, so it cannot hide any of the
        // sphere. The test is switched off again below, so the next picture is drawn without it.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        bench::RawArrays(sphere.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(sphere.size()));
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    };
    const bench::Timing globeTiming = bench::Compare(frames, engineFrame, referenceStates, globeReference);
    bench::Report("globe, 2048 depth-tested quads", "one raw array", globeTiming);
    std::printf("globe: %.3f ms per frame, ratio %.2f to the raw array (%.3f ms)\n", globeTiming.engine * 1e3,
                globeTiming.engine / globeTiming.reference, globeTiming.reference * 1e3);

    // The wind: a 512 x 384 flag on its mesh, its offsets recomputed each frame.
    std::ofstream("scene.xml")
        << "<scene><objects><picture objectId='flag' textureId='Flag' x='512' y='384' angle='0' xZoom='1' "
           "yZoom='1' alpha='255'><attributes type='Wind' amplitude_rotate='2'/></picture></objects></scene>";
    // From here on the globe pointer is no longer used; the reference geometry was copied out of
    // it earlier.
    field.LoadScene(level);
    auto* wind = dynamic_cast<ISpyWind*>(field.items.at(0).get());
    if (!wind)
        return 1;
    std::vector<Vertex> mesh;
    const float ox = float(wind->origin.x), oy = float(wind->origin.y);
    for (int r = 0; r + 1 < ISpyWind::kRows; ++r)
        for (int c = 0; c + 1 < ISpyWind::kColumns; ++c) {
            // A mesh of 20 x 20 points has 19 steps each way, so a quad is 512 / 19 = 26.9 wide
            // and 384 / 19 = 20.2 high. That makes 361 quads or 2,166 vertices, fixed at the
            // resting shape.
            const float w = 512.0f / 19.0f, h = 384.0f / 19.0f;
            bench::AppendQuad(mesh, ox + float(c) * w, oy + float(r) * h, w, h, 0xFFFFFFFF, float(c) / 19.0f,
                              float(c + 1) / 19.0f, float(r) / 19.0f, float(r + 1) / 19.0f);
        }
    auto windReference = [&]() {
        bench::RawClear();
        bench::RawArrays(mesh.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(mesh.size()));
    };
    const bench::Timing windTiming = bench::Compare(frames, engineFrame, referenceStates, windReference);
    bench::Report("wind, 342 offsets, 20x20 mesh", "one raw array", windTiming);
    std::printf("wind: %.3f ms per frame, ratio %.2f to the raw array (%.3f ms)\n", windTiming.engine * 1e3,
                windTiming.engine / windTiming.reference, windTiming.reference * 1e3);

    // The scene lets go of its resources while the sounds object is still set and the GL device
    // still exists.
    field.ClearResource();
    SetGameSounds(nullptr);
    std::system(("rm -rf '" + folder + "'").c_str());
    return 0;
}
