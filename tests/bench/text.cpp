// 300 strings of 32 characters in the game's font, printed with PrintTextAt
// each frame, against raw GL drawing the same glyph boxes from one client
// array, 1024 x 768 offscreen. Prints frames per second and the ratio.
//
// Usage: bench_text [frames]   (default 31 of each; medians are reported)
#include "RawGl.h"

#include "render/Font.h"
#include "render/Texture.h"

#include <filesystem>
#include <string>

namespace {

const int kStrings = 300;
const int kLength = 32;

std::string Line(int i)
{
    static const char* const words[] = {"Hollowmere", "ranch", "quest", "meadow", "barn", "orchard", "well",
                                        "harvest", "lantern", "brook"};
    std::string s;
    for (int w = i; s.size() < size_t(kLength); ++w) {
        s += words[w % 10];
        s += ' ';
    }
    s.resize(size_t(kLength));
    return s;
}

float LineX(int i) { return float((i * 97) % 700); }
float LineY(int i) { return float((i * 23) % 740); }

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "text"))
        return 1;
    std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
    {
        FontMetrics metrics("default", 0, 0, false, true);
        LoadFont(metrics);
    }
    if (!IsFontLoaded("default")) {
        std::fprintf(stderr, "the game font did not load\n");
        return 1;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kStrings; ++i)
        lines.push_back(Line(i));

    // The reference draws the glyph boxes the engine builds, moved to their
    // places, all from one array.
    std::vector<Vertex> glyphs;
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    bench::EngineStates();
    SetCurrentFont("default");
    for (int i = 0; i < kStrings; ++i) {
        BuildTextQuads(lines[size_t(i)], Color(255, 255, 255, 255));
        const Vertex* v = GetBuiltVertices();
        for (int k = 0; k < 6 * GetBuiltGlyphCount(); ++k) {
            Vertex moved = v[k];
            moved.x += LineX(i);
            moved.y += LineY(i);
            glyphs.push_back(moved);
        }
    }
    renderDevice.End2D();
    renderDevice.EndScene();
    const unsigned fontTexture = FindFont("default")->texture->deviceTexture;

    const bench::Timing t = bench::Compare(
        frames,
        [&] {
            renderDevice.BeginScene();
            renderDevice.ResetViewport();
            renderDevice.Begin2D();
            bench::EngineStates();
            SetCurrentFont("default");
            for (int i = 0; i < kStrings; ++i)
                PrintTextAt(LineX(i), LineY(i), lines[size_t(i)], 1.0f, 0, false);
            renderDevice.End2D();
            renderDevice.EndScene();
            renderDevice.Present();
        },
        [&] {
            bench::RawStates(fontTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            bench::RawArrays(glyphs.data());
        },
        [&] {
            bench::RawClear();
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(glyphs.size()));
            window.SwapBuffers();
        });
    std::printf("%d strings of %d characters (%zu glyph quads): engine %6.1f frames/s, raw GL one array %6.1f "
                "frames/s, ratio %.2f\n",
                kStrings, kLength, glyphs.size() / 6, 1.0 / t.engine, 1.0 / t.reference, t.reference / t.engine);
    return 0;
}
