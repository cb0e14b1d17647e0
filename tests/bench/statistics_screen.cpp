// A statistics-screen tip of 400 characters on 8 lines typed letter by
// letter: 300 frames of the typing (every letter fading in as its own text)
// against printing the same 8 lines whole, 1024 x 768 offscreen, in the
// panel's font. Prints microseconds and draw calls per frame for both and the
// ratio of the times.
//
//   bench_statistics_screen [frames]   (default 300)
#include "BenchMain.h"

#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "statistics/StatEffects.h"

#include "core/Log.h"
#include "platform/GlWindow.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Takes the place of the real sound player for the whole run, so that a sound asked for while
// letters are typed costs nothing and the times hold text work alone.
class Silence : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return -1; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
};

struct Result {
    double microseconds = 0.0;
    double calls = 0.0;
};

// Calls frame(f) once per screen frame inside a full scene and averages over all of them; frames
// must be above zero. Draw calls are counted from after Begin2D to before End2D, so that what the
// device issues around the scene stays out. A run of 300 frames in 0.06 s reports 200 us per
// frame.
template <typename Frame> Result Run(int frames, Frame frame)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    long calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        gl.ResetDrawCalls();
        frame(f);
        calls += gl.DrawCalls();
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
    }
    // Reading a pixel back needs finished rendering, so the clock stops after the queued GL work
    // and not just after its submission.
    std::vector<uint8_t> pixel;
    gl.ReadBackBuffer(0, 0, 1, 1, pixel);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return Result{seconds * 1e6 / frames, double(calls) / frames};
}

} // namespace

HM_BENCH(statistics_screen)
{
    // atoi gives 0 for text that is no number, and max lifts that to 1, which keeps the divisions
    // by frames valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // The final 0 leaves a driver already set in the environment in place. It must come before the
    // window opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    Platform::GlWindow window;
    if (!window.Open("statistics screen", 1024, 768, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return 1;
    }
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(1024, 768, &window);
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    {
        FontMetrics metrics("TextInPanel", 0, 0, false, true);
        LoadFont(metrics);
    }
    if (!IsFontLoaded("TextInPanel")) {
        std::fprintf(stderr, "the panel font did not load\n");
        return 1;
    }
    // Declared at function scope because only its address is registered, and both runs below still
    // need it.
    Silence silence;
    SetGameSounds(&silence);

    // Eight lines of fifty characters.
    std::string tip;
    for (int line = 0; line < 8; ++line) {
        std::string text;
        for (int w = line; text.size() < 50; ++w)
            text += std::string(w % 2 ? "harvest " : "meadow ");
        text.resize(50);
        tip += text + (line < 7 ? "\n" : "");
    }
    Core::GetTextTable().texts["Tips2"] = new TText("font=TextInPanel", tip);
    gameInfo.setLocalInt("CurrentTips", 1);
    gameInfo.setGlobalInt("NumOfTips", 6);

    TiXmlDocument doc;
    doc.Parse("<Tips pause='0' timeScale='1'><Pos x='512' y='500'/></Tips>");
    Tips tips;
    tips.Reset(doc.RootElement());
    tips.Start();
    // A fixed step, not measured time, so that the typing advances equally per frame on a slow and
    // a fast machine.
    const float dt = 1.0f / 60.0f;
    const Result typing = Run(frames, [&](int) {
        // Restart once written so that every frame types.
        if (tips.state != StatEffect::Appearing) {
            // Set back before each Start, so that a restart begins from the same value as the
            // first one.
            gameInfo.setLocalInt("CurrentTips", 1);
            tips.Start();
        }
        tips.Update(dt);
        tips.Draw();
    });
    // The same text object's content at the same point as the Pos above, so the two runs differ
    // only in how the text is drawn.
    TText* page = Core::GetTextTable().GetText("Tips2");
    const Result whole = Run(frames, [&](int) {
        page->Draw(512.0f, 500.0f);
    });
    std::printf("typing a 400-character tip: %9.1f us/frame, %6.1f draw calls/frame (%zu letters)\n",
                typing.microseconds, typing.calls, tips.letters.size());
    std::printf("printing its lines whole:   %9.1f us/frame, %6.1f draw calls/frame\n", whole.microseconds,
                whole.calls);
    std::printf("ratio typing / whole: %.2f (time), %.2f (draw calls)\n", typing.microseconds / whole.microseconds,
                whole.calls > 0 ? typing.calls / whole.calls : 0.0);
    return 0;
}
