// 300 strings of 32 characters in the game's font, printed with PrintTextAt
// each frame, against raw GL drawing the same glyph boxes: each string placed
// by its own transform and drawn on its own, and all of them moved into one
// client array and drawn at once; 1024 x 768 offscreen. Prints frames per
// second and the ratio, of wall time and of the drawing thread's CPU time.
//
// Usage: bench_text [frames]   (default 31 of each; medians are reported)
#include "BenchMain.h"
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

HM_BENCH(text)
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

    // The references draw the glyph boxes the engine builds: each string
    // moved to its place by its own transform and drawn on its own, as the
    // engine does, and all strings moved on the CPU into one array.
    std::vector<Vertex> strings, glyphs;
    std::vector<int> firstVertex;
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    bench::EngineStates();
    SetCurrentFont("default");
    for (int i = 0; i < kStrings; ++i) {
        BuildTextQuads(lines[size_t(i)], Color(255, 255, 255, 255));
        const Vertex* v = GetBuiltVertices();
        firstVertex.push_back(int(strings.size()));
        for (int k = 0; k < 6 * GetBuiltGlyphCount(); ++k) {
            strings.push_back(v[k]);
            Vertex moved = v[k];
            moved.x += LineX(i);
            moved.y += LineY(i);
            glyphs.push_back(moved);
        }
    }
    firstVertex.push_back(int(strings.size()));
    renderDevice.End2D();
    renderDevice.EndScene();
    // The reference samples the page as the engine does: clamped, bilinear.
    const unsigned fontTexture = FindFont("default")->texture->deviceTexture;
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);

    auto engineFrame = [&] {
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
    };
    const bench::Timing each = bench::Compare(
        frames, engineFrame,
        [&] {
            bench::RawStates(fontTexture);
            bench::RawArrays(strings.data());
        },
        [&] {
            bench::RawClear();
            for (int i = 0; i < kStrings; ++i) {
                glPushMatrix();
                glTranslatef(LineX(i), LineY(i), 0.0f);
                glDrawArrays(GL_TRIANGLES, firstVertex[size_t(i)], firstVertex[size_t(i) + 1] - firstVertex[size_t(i)]);
                glPopMatrix();
            }
            window.SwapBuffers();
        });
    const bench::Timing one = bench::Compare(
        frames, engineFrame,
        [&] {
            bench::RawStates(fontTexture);
            bench::RawArrays(glyphs.data());
        },
        [&] {
            bench::RawClear();
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(glyphs.size()));
            window.SwapBuffers();
        });
    std::printf("%d strings of %d characters, %d glyph quads\n", kStrings, kLength, int(glyphs.size() / 6));
    bench::Report("strings placed one by one:", "raw GL per string", each);
    bench::Report("strings placed one by one:", "raw GL one array", one);
    return 0;
}
