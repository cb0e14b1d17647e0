// The match-3 background's creatures, offscreen:
//  1. a bug's crawl on a polygon only 3 units wide, where no step of 5 to 25
//     units exists and every step takes all its draws (ms per path), as a
//     ratio to a crawl on a roomy polygon;
//  2. a frame of 5 bees, 10 butterflies, 10 bugs and a plane towing its
//     banner (ms per frame, updating and drawing), as a ratio to as many
//     plain square pictures as the frame draws pictures, together covering
//     as many pixels as it writes (both counted: draws asked of the device,
//     samples by an occlusion query; both sides' samples are printed), and
//     the banner's share of the frame (the same frame with a plane that
//     tows none). The three frames take turns after a first run of each;
//     each figure is their median.
//
//   bench_background_creatures [frames]    (default 120 frames)
#include "BenchMain.h"
#include "RawGl.h"

#include "match3/background/BackGroundWidget.h"
#include "base/SoundCueTable.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "core/Random.h"
#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Milliseconds per path of crawls built on the place.
double CrawlTime(const char* points, int paths)
{
    std::string text = std::string("<Place type='Polygon' size='1'>") + points + "</Place>";
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    document.parse<0>(buffer.data());
    std::vector<BugPlace> places{BugPlace(document.first_node(), std::string(20, '0'))};
    Bug bug(&places);
    const auto a = Clock::now();
    for (int i = 0; i < paths; ++i)
        bug.BuildPath(0, 0);
    return Ms(a, Clock::now()) / paths;
}

std::string Settings(bool banner)
{
    std::string level = "<Level countBugs='10' countBattefly='10'><Purchase name='hive' number='8'/><BugPlaces>";
    for (int i = 0; i < 12; ++i) {
        const int x = 40 + i * 80;
        level += "<Place type='" + std::string(i % 4 == 3 ? "Spline" : "Polygon") + "' size='" +
                 std::to_string(1 + i % 2) + "' yBound='" + std::to_string(i) + "'><Point x='" + std::to_string(x) +
                 "' y='40'/><Point x='" + std::to_string(x + 60) + "' y='40'/><Point x='" + std::to_string(x + 60) +
                 "' y='120'/></Place>";
    }
    level += "</BugPlaces>";
    for (int s = 0; s < 3; ++s)
        level += "<ButterflyPoints Number='" + std::to_string(s) + "'><Point x='" + std::to_string(150 + 300 * s) +
                 "' y='200' z='100' x2='" + std::to_string(250 + 300 * s) + "' y2='220' z2='200'/>"
                 "<OtherObject num='" + std::to_string((s + 1) % 3) + "'/><OtherObject num='" +
                 std::to_string((s + 2) % 3) + "'/></ButterflyPoints>";
    level += "<HivePoints><Point x='500' y='300' z='0'/></HivePoints>"
             "<BeeSpline name='begin' bee_count='5' fasten_begin='0' name_next='round' time='3'>"
             "<Point x='500' y='300' z='0'/><Point x='700' y='500' z='200'/><Point x='300' y='600' z='300'/></BeeSpline>"
             "<BeeSpline name='round' name_next='end' fasten_end='0' time='3'><Point x='300' y='600' z='300'/>"
             "<Point x='200' y='400' z='100'/><Point x='500' y='300' z='0'/></BeeSpline></Level>";
    return "<S><Purchases><Purchase name='hive'><Specimen/><Specimen><Object name='BeeAmer0_0'/>"
           "<Object name='BeeAmer0_1'/><Object name='BeeAmer0_2'/><Object name='BeeAmer0_3'/>"
           "<Object name='BeeAmer0_4'/></Specimen></Purchase></Purchases><LevelsInfo>" +
           level +
           "</LevelsInfo><Plane><Trajectory flag='" + (banner ? "1" : "0") +
           "' speed='20'><Point x='1100' y='600'/><Point x='500' y='650'/><Point x='-100' y='620'/></Trajectory>"
           "<FlagInfo flagStaticZone='20'><Harmonic amplitude='6' frequency='3' phase='0.5'/>"
           "<Harmonic amplitude='2' frequency='7' phase='0'/></FlagInfo></Plane></S>";
}

const char* const kObjects = "<O><Levels><Level><object type='M3BackPlane' delay='0' yBound='-50'/>"
                             "<purchase type='FonHive'/></Level></Levels></O>";

class Background : public BackGroundWidget
{
public:
    Background() : BackGroundWidget("BackGroundWidget") {}

protected:
    std::string GardenProgress() const override { return "00000000100000000000"; }
};

// One frame: milliseconds (waiting for the sample count waits for the
// frame), the samples written and the pictures drawn (draws asked of the
// device).
struct Frame
{
    double ms = 0.0;
    long long samples = 0;
    long pictures = 0;
};

template <typename Draw>
Frame OneFrame(Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    Frame f;
    gl.ResetDrawCalls();
    const auto a = Clock::now();
    f.samples = bench::CountSamples([&] {
        renderDevice.BeginScene();
        renderDevice.Begin2D();
        draw();
        renderDevice.End2D();
        renderDevice.EndScene();
    });
    f.ms = Ms(a, Clock::now());
    f.pictures = gl.DrawCalls();
    renderDevice.Present();
    return f;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The level's creatures, with or without the plane's banner, updated and
// drawn a frame at a time.
class Creatures
{
public:
    explicit Creatures(bool banner)
    {
        std::ofstream("Fon_ObjectsSettings.xml") << Settings(banner);
        std::ofstream("Fon_Objects.xml") << kObjects;
        widget.LoadObjects();
        widget.SetLevel(0);
    }
    Frame Next()
    {
        return OneFrame([&] {
            mouse = IPoint((mouse.x + 13) % 1024, (mouse.y + 7) % 768);
            widget.MouseMove(mouse);
            widget.Update(1.0f / 60.0f);
            widget.Draw();
        });
    }

private:
    Background widget;
    IPoint mouse{0, 0};
};

} // namespace

HM_BENCH(background_creatures)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("background creatures", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    SeedRandom(5);

    const double roomy = CrawlTime("<Point x='0' y='0'/><Point x='200' y='0'/><Point x='100' y='150'/>", 200);
    const double tiny = CrawlTime("<Point x='0' y='0'/><Point x='3' y='0'/><Point x='1' y='2'/>", 3);
    std::printf("crawl on a 3-unit polygon: %.3f ms per path (a roomy one: %.4f ms); ratio %.1f\n", tiny, roomy,
                tiny / roomy);

    controlstest::PictureShelf shelf;
    Render::Texture* a = shelf.Add("a", controlstest::Solid(64, 64, Color(200, 120, 40)));
    shelf.Add("bee_eye", controlstest::Solid(20, 16, Color(240, 200, 20)));
    for (int i = 1; i <= 4; ++i)
        shelf.Add("Wing" + std::to_string(i) + "Right", controlstest::Solid(32, 24, Color(200, 60 * i, 200)));
    shelf.Add("plane", controlstest::Solid(96, 40, Color(180, 180, 200)));
    shelf.Add("plane_plopeller", controlstest::Solid(8, 40, Color(60, 60, 60)));
    shelf.Add("plane_flag", controlstest::Solid(128, 32, Color(230, 230, 200)));
    struct Silence : CueSounds {
        int PlaySample(const std::string&) override { return -1; }
        int PlayLoop(const std::string&, float) override { return -1; }
    } silence;
    SetCueSounds(&silence);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_creatures_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    Creatures withBanner(true);
    Creatures withoutBanner(false);
    // A first run counts what a frame draws (and lets the driver build its
    // states): as many plain square pictures of the 64 x 64 texture as the
    // frame draws, of the side that makes them cover as many pixels.
    double samples = 0.0, pictures = 0.0;
    for (int f = 0; f < frames; ++f) {
        const Frame frame = withBanner.Next();
        samples += double(frame.samples) / frames;
        pictures += double(frame.pictures) / frames;
        withoutBanner.Next();
    }
    const int count = std::max(1, int(std::lround(pictures)));
    const int side = std::min(std::max(int(std::lround(std::sqrt(samples / count))), 1), 768);
    auto reference = [&] {
        return OneFrame([&] {
            a->Bind();
            for (int i = 0; i < count; ++i)
                DrawIRect(IRect((i * 37) % std::max(1024 - side, 1), (i * 53) % std::max(768 - side, 1), side, side));
        });
    };
    long long referenceSamples = 0;
    for (int f = 0; f < 10; ++f)
        referenceSamples = reference().samples;
    // The three frames take turns, so that the machine's load weighs on each
    // alike; medians leave the odd slow frame out.
    std::vector<double> banner, noBanner, plain;
    for (int f = 0; f < frames; ++f) {
        banner.push_back(withBanner.Next().ms);
        noBanner.push_back(withoutBanner.Next().ms);
        plain.push_back(reference().ms);
    }
    const double b = Median(banner), n = Median(noBanner), r = Median(plain);
    bench::ReportSamples("creatures", (long long)samples, referenceSamples);
    std::printf("reference: %.3f ms per frame (%d plain %d x %d pictures; medians)\n", r, count, side, side);
    std::printf("creatures: %.3f ms per frame; ratio to the reference %.2f\n", b, b / r);
    std::printf("banner share of the frame: %.0f%% (%.3f ms without it)\n", 100.0 * (b - n) / b, n);
    SetCueSounds(nullptr);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
