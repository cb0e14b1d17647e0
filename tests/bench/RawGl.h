// Shared parts of the drawing benchmarks: the offscreen window and device,
// the raw-GL reference's 2D state, and timing of engine and reference runs
// taken in turns, reported as medians.
#pragma once

#include "platform/GlWindow.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/VertexBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace bench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Opens the hidden window and creates the device on it (1024 x 768).
inline bool OpenDevice(Platform::GlWindow& window, const char* title)
{
    // The software rasterizer takes and frees large amounts of memory every
    // frame; left to itself the C library hands it back to the system and
    // takes it again each time, and the page faults that follow swamp the
    // figures and vary with whatever ran before. Engine and reference run
    // under the same setting.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!window.Open(title, kWidth, kHeight, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return false;
    }
    renderDevice.SetLogicalSize(kWidth, kHeight);
    renderDevice.Create(kWidth, kHeight, &window);
    const Platform::AdapterInfo info = Platform::GetAdapterInfo();
    std::printf("%s, %s, %dx%d offscreen\n", info.renderer.c_str(), info.version.c_str(), kWidth, kHeight);
    return true;
}

// The engine's 2D states as the game draws with them: alpha blending and
// the alpha test that drops fully transparent pixels.
inline void EngineStates()
{
    renderDevice.SetAlphaBlending(true);
    renderDevice.SetBlendMode(0);
    renderDevice.SetAlphaTest(1);
    renderDevice.SetColorARGB(0xFFFFFFFF);
}

// The same states set straight on GL, for drawing engine vertices from
// client memory with one texture (its own sampling parameters), modulated by
// the vertex colour, into the window, in logical coordinates with pixel
// centres on half units.
inline void RawStates(unsigned texture)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    for (int i = 0; i < 6; ++i)
        glDisable(GLenum(GL_CLIP_PLANE0 + i));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f / 255.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, kWidth, 0.0, kHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (int unit = 7; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glClientActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
        glBindSampler(GLuint(unit), 0);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        if (unit > 0) {
            glDisable(GL_TEXTURE_2D);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Points the client arrays at engine vertices.
inline void RawArrays(const Vertex* vertices)
{
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices->x);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &vertices->color);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices->u);
}

inline void RawClear()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

// The six vertices of an axis-aligned quad as two triangles.
inline void AppendQuad(std::vector<Vertex>& out, float x, float y, float w, float h, uint32_t colour,
                       float u0 = 0.0f, float u1 = 1.0f, float v0 = 0.0f, float v1 = 1.0f)
{
    const Vertex a(x, y, 0, colour, u0, v0), b(x + w, y, 0, colour, u1, v0), c(x, y + h, 0, colour, u0, v1),
        d(x + w, y + h, 0, colour, u1, v1);
    out.insert(out.end(), {a, b, c, c, b, d});
}

// The samples that reach the framebuffer while `draw` runs (an occlusion
// query of GL_SAMPLES_PASSED): the pixels a frame writes, counted once for
// each draw that writes them; fragments thrown away by the alpha test do not
// count. The engine's batch waiting is sent before and after, so that its
// draws fall inside the count.
template <class Draw>
long long CountSamples(Draw draw)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    gl.FlushBatch();
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    gl.FlushBatch();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return static_cast<long long>(samples);
}

// Prints the samples of engine and reference, and their ratio.
inline void ReportSamples(const char* what, long long engine, long long reference)
{
    std::printf("%-30s samples: engine %lld, reference %lld (%.3f)\n", what, engine, reference,
                reference > 0 ? double(engine) / double(reference) : 0.0);
}

// A nearly clear pixel drawn untextured: a frame that starts with it never
// copies its opaque upright pictures in place of drawing them, so that the
// fragment count sees every picture's pixels.
inline void FaintPixel()
{
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 1));
    DrawIRect(IRect(0, 0, 1, 1));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
}

// One frame drawn by `draw` (scene, 2D, presented): the fragments it shades
// by the device's count (-1 where GL cannot count) and the pictures it asks
// for; with `faintPixelFirst` the frame starts with a faint pixel (not
// counted among the pictures).
struct FrameFragments {
    long long fragments = -1;
    long pictures = 0;
};

template <class Draw>
FrameFragments CountFrameFragments(Draw draw, bool faintPixelFirst = false)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    renderDevice.BeginScene();
    renderDevice.Begin2D();
    gl.BeginFragmentCount();
    if (faintPixelFirst)
        FaintPixel();
    const long before = gl.DrawCalls();
    draw();
    renderDevice.End2D();
    FrameFragments counted;
    counted.pictures = gl.DrawCalls() - before;
    const uint64_t number = gl.EndFragmentCount();
    renderDevice.EndScene();
    if (number)
        counted.fragments = gl.FragmentCount(number, true);
    renderDevice.Present();
    return counted;
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Seconds per frame, engine and reference, the medians of `samples` frames
// of each taken in turns (the machine may be busy with other work, which
// then falls on both alike). Every frame is waited for, so a frame's time
// is the time until its pixels are there. The CPU time of the drawing
// thread is taken too: it counts the work done there (GL's rasterizer
// threads work apart) and hardly depends on how busy the machine is.
// `referenceStates` sets GL up for the reference before each of its frames,
// outside the time taken (the engine's frames in between leave GL as the
// engine wants it).
struct Timing
{
    double engine = 0.0;
    double reference = 0.0;
    double engineCpu = 0.0;
    double referenceCpu = 0.0;
};

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Engine, class States, class Reference>
Timing Compare(int samples, Engine engineFrame, States referenceStates, Reference referenceFrame)
{
    auto timed = [](auto& frame, double& cpu) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        frame();
        glFinish();
        cpu = ThreadCpuSeconds() - cpuStart;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> e, r, ec, rc;
    for (int i = -2; i < samples; ++i) {   // two rounds to warm up
        double engineCpu = 0.0, referenceCpu = 0.0;
        const double engine = timed(engineFrame, engineCpu);
        referenceStates();
        glFinish();
        const double reference = timed(referenceFrame, referenceCpu);
        if (i >= 0) {
            e.push_back(engine);
            r.push_back(reference);
            ec.push_back(engineCpu);
            rc.push_back(referenceCpu);
        }
    }
    return Timing{Median(e), Median(r), Median(ec), Median(rc)};
}

// One line of figures: frames per second of both and their ratio (engine
// speed over reference speed), then the same for drawing-thread CPU time.
inline void Report(const char* what, const char* reference, const Timing& t)
{
    std::printf("%-30s engine %7.1f frames/s, %-20s %7.1f frames/s, ratio %.2f  (CPU %.2f)\n", what,
                1.0 / t.engine, reference, 1.0 / t.reference, t.reference / t.engine, t.referenceCpu / t.engineCpu);
}

} // namespace bench
