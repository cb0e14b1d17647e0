// The animated load screen's frame, offscreen: the shipped scene with five
// more glints of 60 x 20 cells and a lattice of 100 x 100 quads, updated and
// drawn, against drawing the same pictures plainly once each in the same
// run; and the banner's share, from the same frame with the plane flying a
// way on which it tows no banner. Pictures are solid stand-ins of the
// shipped sizes. The pixels each shades are printed: the reference's
// pictures cover as many as the frame's. Upright opaque pictures on whole
// pixels, as the reference's all are, take the rasterizer's fastest ways
// (the device copies them while nothing else has been drawn); so the frame
// is timed against a second reference too, as bench_screens times the
// game's screens: as many plain quads as it draws pictures, covering as
// many pixels.
//
//   bench_load_scene [frames]    (default 120 frames)
#include "BenchMain.h"
#include "RawGl.h"

#include "frontend/LSGridWithMoving.h"
#include "frontend/LSPlane.h"
#include "frontend/LoadScreenWidget.h"

#include "../game/ControlsTestSupport.h"

#include "app/Input.h"
#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    const char* name;
    int width, height;
    float x, y;
};

// The shipped pictures, where the scene places them.
const Picture kPictures[] = {
    {"ls_sky", 1024, 768, 0, 0},       {"ls_cloud1", 220, 96, 690, 590},  {"ls_cloud2", 160, 72, 300, 640},
    {"ls_cloud3", 260, 100, 40, 560},  {"ls_hills", 1024, 280, 0, 0},     {"ls_barn", 180, 150, 650, 128},
    {"ls_trunk", 100, 300, 40, 60},    {"ls_branch1", 200, 140, 90, 280}, {"ls_branch2", 180, 120, -90, 304},
    {"ls_branch3", 160, 110, 10, 349}, {"ls_leaves", 90, 110, 215, 190},  {"ls_leaves", 90, 110, -20, 240},
    {"ls_board", 300, 90, 362, 18},    {"plane", 96, 40, 400, 560},       {"plane_plopeller", 8, 40, 420, 550},
    {"plane_flag", 256, 32, 200, 560},
};
const int kGlints = 5;
const char* const kLattice = "ls_lattice";

// The shipped scene with the plane flying at once on one way (towing its
// banner or not) and five more glints.
std::string SceneText(std::string scene, bool banner)
{
    const std::size_t plane = scene.find("<Object type=\"LS_Plane\"");
    const std::size_t planeEnd = scene.find("</Object>", plane);
    if (plane == std::string::npos || planeEnd == std::string::npos)
        return scene;
    scene.replace(plane, planeEnd + 9 - plane,
                  std::string("<Object type=\"LS_Plane\" delay=\"0\" bound=\"925\"><Plane>") +
                      "<Trajectory flag=\"" + (banner ? "1" : "0") + "\" speed=\"5\"><Point x=\"100\" y=\"520\"/>"
                      "<Point x=\"500\" y=\"585\"/><Point x=\"900\" y=\"560\"/></Trajectory>"
                      "<FlagInfo flagStaticZone=\"24\"><Harmonic amplitude=\"3\" frequency=\"1\" phase=\"0\"/>"
                      "<Harmonic amplitude=\"1.5\" frequency=\"2.6\" phase=\"0.5\"/></FlagInfo></Plane></Object>");
    std::string glints;
    for (int i = 0; i < kGlints; ++i)
        glints += "<Object type=\"Blick\" texID=\"ls_board\" x=\"" + std::to_string(100 + 150 * i) +
                  "\" y=\"400\" bound=\"599\" time_scale=\"0.4\" pause_start=\"0\" pause_down=\"0\" "
                  "pause_up=\"0\"/>";
    const std::size_t close = scene.find("</Objects>");
    if (close != std::string::npos)
        scene.insert(close, glints);
    return scene;
}

// One frame: update, then draw until the picture is done; milliseconds of
// both.
struct Frame {
    double update = 0.0;
    double draw = 0.0;
    double Total() const { return update + draw; }
};

template <typename Update, typename Draw>
Frame TimeFrame(Update update, Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    std::vector<uint8_t> pixel;
    const auto a = std::chrono::steady_clock::now();
    update();
    const auto b = std::chrono::steady_clock::now();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    draw();
    renderDevice.End2D();
    renderDevice.EndScene();
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);   // waits for the frame
    const auto c = std::chrono::steady_clock::now();
    renderDevice.Present();
    return Frame{std::chrono::duration<double, std::milli>(b - a).count(),
                 std::chrono::duration<double, std::milli>(c - b).count()};
}

// The fragments one frame's drawing shades (-1 where GL cannot count) and
// its pictures. A faint pixel drawn first keeps the device from copying
// opaque pictures (copies shade no fragments GL could count): every
// picture's pixels are counted.
using Count = bench::FrameFragments;

template <typename Draw>
Count CountFrame(Draw draw)
{
    return bench::CountFrameFragments(draw, true);
}

// bench_screens' plain picture: 64 x 64 with a soft alpha edge.
unsigned QuadTexture()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0xFF;
            pixels[size_t(y * 64 + x)] = (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x40;
        }
    return renderDevice.GetDevice().CreateTextureBGRA(64, 64, pixels.data(), true);
}

// `pictures` plain squares of that picture, together `fragments` pixels,
// each drawn as the engine draws a picture.
void DrawQuads(unsigned texture, long pictures, double fragments)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const int side =
        std::min(std::max(int(std::lround(std::sqrt(fragments / double(std::max(pictures, 1L))))), 1), 768);
    const int roomX = std::max(1024 - side, 1), roomY = std::max(768 - side, 1);
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    renderDevice.SetAlphaTest(1);
    renderDevice.SetColorARGB(0xFFFFFFFF);
    gl.SetTexture(0, texture);
    for (long i = 0; i < pictures; ++i)
        DrawIRect(IRect(int((i * 37) % roomX), int((i * 53) % roomY), side, side));
}

// A scene file's load screen with the lattice beside it.
class Scene
{
public:
    Scene(const std::string& scene, const char* lattice)
    {
        std::ofstream(LoadScreenWidget::kObjectsFile) << scene;
        widget.reset(new LoadScreenWidget("LoadScreen", nullptr));
        std::vector<char> text(lattice, lattice + std::string(lattice).size() + 1);
        rapidxml::xml_document<char> document;
        document.parse<0>(text.data());
        grid.reset(new LSGridWithMoving(document.first_node(), &widget->Wind()));
    }
    Frame Next() { return TimeFrame([&] { Update(); }, [&] { Draw(); }); }
    Count Counted()
    {
        Update();
        return CountFrame([&] { Draw(); });
    }

private:
    void Update()
    {
        ++frame;
        Core::InputState::mousePos = IPoint((frame * 13) % 1024, (frame * 7) % 768);
        widget->Update(1.0f / 60.0f);
        grid->Update(1.0f / 60.0f);
    }
    void Draw()
    {
        widget->Draw();
        renderDevice.PushMatrix();
        renderDevice.Translate(
            Vector3(static_cast<float>(grid->position.x), static_cast<float>(grid->position.y), 0.0f));
        grid->Draw();
        renderDevice.PopMatrix();
    }

    std::unique_ptr<LoadScreenWidget> widget;
    std::unique_ptr<LSGridWithMoving> grid;
    int frame = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

HM_BENCH(load_scene)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("load scene", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);

    controlstest::PictureShelf shelf;
    std::vector<Render::Texture*> plain;
    for (const Picture& p : kPictures) {
        Render::Texture* t = shelf.Find(p.name);
        if (!t)
            t = shelf.Add(p.name, controlstest::Solid(p.width, p.height, Color(120, 160, 200)));
        plain.push_back(t);
    }
    Render::Texture* lattice = shelf.Add(kLattice, controlstest::Solid(1200, 900, Color(200, 160, 90)));

    std::ifstream in(std::string(HM_SOURCE_DIR) + "/content/LoadScreen_Objects.xml");
    std::stringstream shipped;
    shipped << in.rdbuf();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_load_scene_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    const char* const latticeElement =
        "<Object texID=\"ls_lattice\" x=\"-100\" y=\"-100\"><attributes WidthQuad=\"12\" HeightQuad=\"9\"/></Object>";
    Scene towing(SceneText(shipped.str(), true), latticeElement);
    Scene bare(SceneText(shipped.str(), false), latticeElement);
    const auto drawReference = [&] {
        // Each shipped picture, the glints' picture once more for every
        // glint of the scene, and the lattice's.
        for (std::size_t i = 0; i < plain.size(); ++i)
            plain[i]->DrawAtF(FPoint(kPictures[i].x, kPictures[i].y));
        for (int i = 0; i < kGlints + 2; ++i)
            shelf.Find("ls_board")->DrawAtF(FPoint(100.0f + 150.0f * i, 400.0f));
        lattice->DrawAtF(FPoint(-100.0f, -100.0f));
    };
    // The fade from black is over by then: the frame's pixels and pictures
    // as the player sees them most of the time, counted over a few frames.
    for (int f = 0; f < 30; ++f) {
        towing.Next();
        bare.Next();
    }
    const int countedFrames = 8;
    double scenePixels = 0.0, scenePictures = 0.0;
    for (int f = 0; f < countedFrames; ++f) {
        const Count c = towing.Counted();
        scenePixels += double(c.fragments) / countedFrames;
        scenePictures += double(c.pictures) / countedFrames;
        bare.Next();
    }
    const Count referenceCount = CountFrame(drawReference);
    const unsigned quadTexture = QuadTexture();
    const long quads = std::lround(scenePictures);
    const Count quadCount = CountFrame([&] { DrawQuads(quadTexture, quads, scenePixels); });

    // The four frames take turns, so that the machine's load weighs on
    // each alike; medians leave the odd slow frame out.
    std::vector<double> reference, quadFrame, frame, update, draw, plainFrame;
    for (int f = 0; f < frames; ++f) {
        reference.push_back(TimeFrame([] {}, drawReference).draw);
        quadFrame.push_back(TimeFrame([] {}, [&] { DrawQuads(quadTexture, quads, scenePixels); }).draw);
        const Frame t = towing.Next();
        frame.push_back(t.Total());
        update.push_back(t.update);
        draw.push_back(t.draw);
        plainFrame.push_back(bare.Next().Total());
    }
    renderDevice.GetDevice().DeleteTexture(quadTexture);
    const double r = Median(reference), f = Median(frame), b = Median(plainFrame);
    const double q = Median(quadFrame);
    std::printf("pixels shaded: scene %.0f (%.0f pictures), reference %lld, plain quads %lld\n", scenePixels,
                scenePictures, referenceCount.fragments, quadCount.fragments);
    std::printf("reference: %.3f ms draw (%zu plain pictures)\n", r, plain.size() + kGlints + 3);
    std::printf("plain quads: %.3f ms draw (%ld quads)\n", q, quads);
    std::printf("scene: %.3f ms update, %.3f ms draw per frame (medians)\n", Median(update), Median(draw));
    std::printf("frame time ratio to the reference: %.2f\n", f / r);
    std::printf("frame time ratio to the plain quads: %.2f\n", f / q);
    std::printf("banner pass: %.3f ms a frame, %.0f%% of the frame (a plane towing none: %.3f ms)\n", f - b,
                100.0 * (f - b) / f, b);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
