// One match-3 background of 200 sprites of every simple and swaying kind,
// updated and drawn offscreen: milliseconds per frame for the update and the
// drawing, pictures and GL draw calls per frame, and the drawing's time as a
// ratio to as many plain pictures drawing as many pixels (both counted by GL
// and printed), drawn in the same run, frame by frame in turns with the
// background's; the medians are taken.
//
//   bench_match3_background [frames]    (default 120 frames)
#include "BenchMain.h"
#include "PlainPictures.h"

#include "match3/background/BackGroundWidget.h"
#include "base/SoundCueTable.h"

#include "../game/ControlsTestSupport.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Kinds repeat every ten sprites, so 200 gives 60 plain objects, 20 of each swaying kind, 10
// waters and 10 strips.
const int kSprites = 200;

// Builds the objects file as text: the first level stays empty and the sprites all go into the
// second. Only the pictures "a" and "b" are named, so both must be on the shelf before the widget
// draws.
std::string Objects()
{
    std::string level;
    auto add = [&](const std::string& element) { level += element; };
    for (int i = 0; i < kSprites; ++i) {
        // The strides 37 and 53 share no factor with 960 and 700, so no two sprites get the same x
        // or the same y. Sprite 30, for example, lands at x 1110 % 960 = 150 and y 1590 % 700 =
        // 190, with yBound 13.
        const std::string at = " x=\"" + std::to_string((i * 37) % 960) + "\" y=\"" + std::to_string((i * 53) % 700) +
                               "\" yBound=\"" + std::to_string(i % 17) + "\"";
        switch (i % 10) {
        case 0: case 1: case 2:
            add("<object type=\"M3BackObject\" texID=\"a\"" + at + "/>");
            break;
        case 3:
            add("<object type=\"M3BackCloud\" texID=\"b\" speed=\"-20\"" + at + "/>");
            break;
        case 4:
            add("<object type=\"Branch\" texID=\"b\" amplitude=\"3\" timeScale=\"1\" disturb=\"2\" centerX=\"4\" "
                "centerY=\"30\"" + at + "/>");
            break;
        case 5:
            add("<object type=\"Windmill\" texID=\"a\" centerX=\"32\" centerY=\"32\" radius=\"30\" friction=\"0.99\" "
                "speedMax=\"300\"" + at + "/>");
            break;
        case 6:
            add("<object type=\"Pendent\" texID=\"b\" angleMax=\"10\"" + at + "/>");
            break;
        case 7:
            add("<object type=\"Vegetable\" texID=\"b\" scale=\"1\" baseX=\"16\" baseY=\"4\"" + at + "/>");
            break;
        case 8:
            add("<object type=\"M3BackBrigeString\" texID=\"a\" speedWind=\"40\" lenWave=\"100\" amplitude=\"6\"" +
                at + "/>");
            break;
        default:
            // Sprites 9, 29, 49 become water and 19, 39, 59 strips. They carry no position; their
            // names "w" and "s" must match the entries in kSettings, which hold the coordinates.
            add(i % 20 == 9 ? "<object type=\"Water\" name=\"w\" yBound=\"3\"/>"
                            : "<object type=\"Strip\" name=\"s\" yBound=\"5\"/>");
        }
    }
    return "<O><Levels><Level/><Level>" + level + "</Level></Levels></O>";
}

const char* const kSettings =
    "<S><Waters><Water name=\"w\" tex=\"b\" texFon=\"a\" w=\"200\" h=\"60\" Scale=\"2\" sX1=\"0.1\">"
    "<Pos x=\"100\" y=\"100\"/></Water></Waters><Strips><Strip name=\"s\" Texture=\"b\" Scale1=\"2\" Scale2=\"3\" "
    "Speed1=\"1\" Speed2=\"2\" ySpeed=\"4\" alpha=\"200\"><Keys><Key x=\"0\" y=\"200\" Height=\"10\"/>"
    "<Key x=\"500\" y=\"260\" Height=\"14\"/><Key x=\"1024\" y=\"210\" Height=\"10\"/></Keys>"
    "<ColorsMin r=\"200\" g=\"250\" b=\"150\"/><ColorsMax r=\"250\" g=\"220\" b=\"150\"/></Strip></Strips></S>";

} // namespace

HM_BENCH(match3_background)
{
    // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
    // sample.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "match-3 background"))
        return 1;

    // One picture is a solid square, the other has every seventh diagonal zero in all four
    // channels, for example at (3, 4).
    controlstest::PictureShelf shelf;
    shelf.Add("a", controlstest::Solid(64, 64, Color(200, 120, 40)));
    shelf.Add("b", controlstest::MakePicture(32, 64, [](int x, int y) {
                  return (x + y) % 7 == 0 ? Color(0, 0, 0, 0) : Color(60, 180, 60);
              }));
    struct Silence : CueSounds {
        int PlaySample(const std::string&) override { return -1; }
        int PlayLoop(const std::string&, float) override { return -1; }
    } silence;
    SetCueSounds(&silence);

    // The process id keeps two runs at once out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_background_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // The file names are relative, so the working directory has to be changed first. Each unnamed
    // stream closes at the end of its statement, so both files are complete before the widget is
    // made.
    std::ofstream("Fon_ObjectsSettings.xml") << kSettings;
    std::ofstream("Fon_Objects.xml") << Objects();

    BackGroundWidget widget("BackGroundWidget");
    widget.AcceptMessage(Message("FirstStartLayer"));
    std::printf("%zu sprites on the background\n", widget.CurrentObjects().size());

    IPoint mouse(0, 0);
    auto update = [&] {
        // The pointer walks a fixed path, wrapping at the edges: after 79 updates x is 1027 % 1024
        // = 3. With the fixed time step, the input is the same in each run however long the frames
        // take.
        mouse = IPoint((mouse.x + 13) % 1024, (mouse.y + 7) % 768);
        widget.MouseMove(mouse);
        widget.Update(1.0f / 60.0f);
    };
    auto drawBackground = [&] {
        // The plain pictures are drawn between the background's frames, so the states are set anew
        // before each drawing; this cost is part of the background's time.
        bench::EngineStates();
        widget.Draw();
    };
    // Warm-up frames keep the cost of first use out of the samples.
    for (int i = 0; i < 5; ++i) {
        update();
        bench::TimeFrame(drawBackground);
    }
    update();
    const bench::FrameCount background = bench::CountFrame(drawBackground);
    long glCalls = 0;
    {
        Platform::GlDevice& gl = renderDevice.GetDevice();
        // No update comes between this drawing and the counted one, so the GL calls and the
        // picture count describe the same moment of the animation.
        gl.ResetDrawCalls();
        bench::TimeFrame(drawBackground);
        glCalls = gl.GlDrawCalls();
    }
    bench::PlainPictures plain;
    // The reference is sized from the background's own counts, so this has to follow CountFrame.
    plain.Cover(background.pictures, background.samples);
    auto drawReference = [&] { plain.Draw(); };
    const bench::FrameCount reference = bench::CountFrame(drawReference);

    std::vector<double> updateMs, backgroundMs, referenceMs;
    // Taking turns spreads a slowdown of the machine over both medians, which keeps the ratio
    // steadier than two separate loops would.
    for (int f = 0; f < frames; ++f) {
        const auto a = std::chrono::steady_clock::now();
        update();
        updateMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        backgroundMs.push_back(bench::TimeFrame(drawBackground));
        referenceMs.push_back(bench::TimeFrame(drawReference));
    }
    const double backgroundFrame = bench::Median(backgroundMs), referenceFrame = bench::Median(referenceMs);

    std::printf("background: %.3f ms update, %.3f ms draw, %ld pictures, %ld GL draw calls per frame\n",
                bench::Median(updateMs), backgroundFrame, background.pictures, glCalls);
    std::printf("reference: %.3f ms draw, %ld plain pictures\n", referenceFrame, reference.pictures);
    std::printf("pixels drawn per frame: background %lld, reference %lld (fragments shaded: %lld, %lld)\n",
                background.samples, reference.samples, background.fragments, reference.fragments);
    // A background of 3 ms against a reference of 2 ms prints 1.50.
    std::printf("draw time ratio to the reference: %.2f\n", backgroundFrame / referenceFrame);
    // The registered pointer must not outlive the local object it points to.
    SetCueSounds(nullptr);
    // The process leaves the folder before deleting it.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
