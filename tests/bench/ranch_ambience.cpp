// The lawn's appearance and the walk-grid editor, offscreen. First a fully
// opaque 1024 x 400 lawn: its scattering of ~5,300 leaves (ms), then one
// frame of its appearance (UpdateHighlight and DrawHighlighted over all the
// leaves), as a ratio to the half-shown lawn and as many plain quads of the
// leaf, each of its leaf's size and place, unturned, in the same run. Then
// the editor's overlay over a 90 x 90 grid (ms per frame), as a ratio to its
// lines, shaded cells and panel drawn as plain untextured quads, their
// corners worked out here. Both print the samples (pixels written) of both
// sides, counted by an occlusion query.
//
//   bench_ranch_ambience [frames]   (default 21 of each; medians are reported)
#include "BenchMain.h"
#include "RawGl.h"

#include "base/GameSounds.h"
#include "people/PersParent.h"
#include "ranch/GardenLawn.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

template <typename Draw>
void OneFrame(Draw draw)
{
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    draw();
    renderDevice.End2D();
    renderDevice.EndScene();
}

// Milliseconds a frame of the engine's drawing and of the reference's,
// the medians of frames of each taken in turns (each waited for and
// presented), so that the machine's load falls on both alike.
template <typename Engine, typename Reference>
std::pair<double, double> FrameTimes(int frames, Engine engine, Reference reference)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    auto timed = [&](auto& draw) {
        const auto a = Clock::now();
        OneFrame(draw);
        gl.ReadBackBuffer(0, 0, 1, 1, pixel); // waits for the frame
        renderDevice.Present();
        return Ms(a, Clock::now());
    };
    std::vector<double> e, r;
    for (int f = -2; f < frames; ++f) {   // two rounds to warm up
        const double engineMs = timed(engine), referenceMs = timed(reference);
        if (f >= 0) {
            e.push_back(engineMs);
            r.push_back(referenceMs);
        }
    }
    return {bench::Median(e), bench::Median(r)};
}

template <typename Draw>
long long FrameSamples(Draw draw)
{
    return bench::CountSamples([&] { OneFrame(draw); });
}

// A line one pixel wide from (x1, y1) to (x2, y2), its corners worked out.
void PlainLine(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1, length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f))
        return;
    const float c = dx / length, s = dy / length;
    DrawQuadUV(Vector3(x1, y1, 0.0f), Vector3(x2, y2, 0.0f), Vector3(x1 - s, y1 + c, 0.0f),
               Vector3(x2 - s, y2 + c, 0.0f), 0.0f, 1.0f, 0.0f, 1.0f);
}

Color Owner(int owner)
{
    static const Color kColours[] = {Color(255, 255, 255, 255), Color(0, 0, 255, 255), Color(0, 255, 0, 255),
                                     Color(0, 255, 255, 255), Color(255, 255, 0, 255)};
    return owner >= 0 && owner <= 4 ? kColours[owner] : kColours[0];
}

// The editor's overlay of a full grid drawn plainly: the same lines, shaded
// cells, panel and text.
void PlainEditor(const std::vector<std::vector<PathCell>>& map)
{
    auto point = [](const PathCell& c) { return FPoint(float(c.x), float(c.y) + float(c.h)); };
    auto middle = [](FPoint a, FPoint b) { return FPoint(0.5f * (a.x + b.x), 0.5f * (a.y + b.y)); };
    const int n = static_cast<int>(map.size());
    Render::TextureUploader::SetTexturing(false);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const PathCell& c = map[i][j];
            const FPoint p = point(c);
            if (c.open) {
                PushColor(Owner(c.numPerson));
                if (map[i + 1][j].open)
                    PlainLine(p.x, p.y, point(map[i + 1][j]).x, point(map[i + 1][j]).y);
                if (map[i][j + 1].open)
                    PlainLine(p.x, p.y, point(map[i][j + 1]).x, point(map[i][j + 1]).y);
                PopColor();
            } else if (i > 0 && j > 0) {
                const FPoint a = middle(p, point(map[i - 1][j + 1])), b = middle(p, point(map[i + 1][j + 1]));
                const FPoint e = middle(p, point(map[i + 1][j - 1])), f = middle(p, point(map[i - 1][j - 1]));
                const Color shade(0, 0, 0, 140);
                DrawQuadColored(Vector3(a.x, a.y, 0.0f), Vector3(b.x, b.y, 0.0f), Vector3(f.x, f.y, 0.0f),
                                Vector3(e.x, e.y, 0.0f), shade, shade, shade, shade, 0.0f, 1.0f, 0.0f, 1.0f);
            }
        }
    PushColor(Color(0, 255, 0, 100));
    DrawSizedRect(0.0f, 0.0f, 210.0f, 80.0f);
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont("arial");
    for (int y : {60, 45, 30, 85, 15, 0})
        PrintText(5, y, "CurHeightEditor = 0", 1.0f, 0, false);
}

} // namespace

HM_BENCH(ranch_ambience)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("ranch ambience", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    SeedRandom(47);

    controlstest::PictureShelf shelf;
    Render::Texture* leaf = shelf.Add("Listik", controlstest::Solid(16, 16, Color(90, 170, 60)));
    Render::Texture* field = shelf.Add("Lawn", controlstest::Solid(1024, 400, Color(80, 160, 50)));
    std::string xml = "<Object name=\"Lawn\" type=\"Gazone\" x=\"0\" y=\"100\" yBound=\"0\" activeObject=\"true\"/>";
    rapidxml::xml_document<char> document;
    document.parse<0>(&xml[0]);
    GardenGazone lawn(document.first_node(), "Lawn");
    lawn.texture = field;

    const auto a = Clock::now();
    lawn.SetHighlight(1, 0.0f);
    const double scatter = Ms(a, Clock::now());
    const int tufts = static_cast<int>(lawn.tufts.size());
    std::printf("lawn 1024 x 400: %d leaves scattered in %.3f ms\n", tufts, scatter);

    // Every leaf in mid-flight (fully opaque from a quarter of the way on)
    // and the lawn half shown; a step of 0 keeps them there.
    for (GazoneTuft& tuft : lawn.tufts) {
        tuft.delay = 0.0f;
        tuft.t = 0.5f;
    }
    lawn.lawnAlpha = 0.5f;
    // The same leaves plainly: each a quad of its size at its place.
    std::vector<FRect> leaves;
    for (const GazoneTuft& tuft : lawn.tufts) {
        const float x = tuft.pathX.getGlobalFrame(tuft.t), y = 100.0f + tuft.pathY.getGlobalFrame(tuft.t);
        leaves.emplace_back(x, x + 16.0f * tuft.scale, y, y + 16.0f * tuft.scale);
    }
    auto plain = [&] {
        PushAlpha(0.5f);
        field->Bind();
        field->Draw(IPoint(0, 100));
        PopAlpha();
        leaf->Bind();
        for (const FRect& r : leaves)
            DrawFRectUV(r, FRect(0.0f, 1.0f, 0.0f, 1.0f));
    };
    auto appear = [&] {
        lawn.UpdateHighlight(0.0f);
        lawn.DrawHighlighted();
    };
    const auto [appearing, reference] = FrameTimes(frames, appear, plain);
    bench::ReportSamples("lawn appearing", FrameSamples(appear), FrameSamples(plain));
    std::printf("reference: %.3f ms per frame (%d plain leaf quads and the lawn)\n", reference, tufts);
    std::printf("lawn appearing: %.3f ms per frame; ratio to the reference %.2f\n", appearing, appearing / reference);

    PersParent::mapsLoaded = true;
    PersParent::pathMap.assign(90, std::vector<PathCell>(90));
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 90; ++j) {
            PathCell& c = PersParent::pathMap[i][j];
            c.x = 10 + 11 * j;
            c.y = 5 + 8 * i;
            c.open = (i * 7 + j * 3) % 11 != 0;
            c.numPerson = (i + j) % 5;
        }
    PersParent person(1);
    auto editorFrame = [&] { person.DrawPathMapEditor(); };
    auto plainEditor = [&] { PlainEditor(PersParent::pathMap); };
    const auto [editor, plainGrid] = FrameTimes(frames, editorFrame, plainEditor);
    bench::ReportSamples("path-map editor", FrameSamples(editorFrame), FrameSamples(plainEditor));
    std::printf("path-map editor over 90 x 90 cells: %.3f ms per frame; reference %.3f ms (its lines, cells and "
                "panel as plain quads); ratio %.2f\n",
                editor, plainGrid, editor / plainGrid);
    lawn.texture = nullptr;
    return 0;
}
