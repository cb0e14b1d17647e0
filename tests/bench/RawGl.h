// Shared parts of the drawing benchmarks: the offscreen window and device,
// the raw-GL reference's 2D state, and timing of engine and reference runs
// taken in turns, reported as medians.
#pragma once

#include "platform/GlWindow.h"
#include "render/RenderDevice.h"
#include "render/VertexBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Opens the hidden window and creates the device on it (1024 x 768).
inline bool OpenDevice(Platform::GlWindow& window, const char* title)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!window.Open(title, kWidth, kHeight, true)) {
        std::fprintf(stderr, "%s\n", window.LastError().c_str());
        return false;
    }
    renderDevice.SetLogicalSize(kWidth, kHeight);
    renderDevice.Create(kWidth, kHeight, &window);
    const Platform::AdapterInfo info = Platform::GetAdapterInfo();
    std::printf("%s, %s, %dx%d offscreen, back buffer %s\n", info.renderer.c_str(), info.version.c_str(), kWidth,
                kHeight, renderDevice.GetDevice().DrawsToWindow() ? "is the window" : "is a framebuffer");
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
// client memory with one texture, modulated by the vertex colour, into the
// window, in logical coordinates with pixel centres on half units.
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Seconds per frame, engine and reference, the medians of `samples` frames
// of each taken in turns (the machine may be busy with other work, which
// then falls on both alike). Every frame is waited for, so a frame's time
// is the time until its pixels are there. `referenceStates` sets GL up for
// the reference before each of its frames, outside the time taken (the
// engine's frames in between leave GL as the engine wants it).
struct Timing
{
    double engine = 0.0;
    double reference = 0.0;
};

template <class Engine, class States, class Reference>
Timing Compare(int samples, Engine engineFrame, States referenceStates, Reference referenceFrame)
{
    auto timed = [](auto& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> e, r;
    for (int i = -2; i < samples; ++i) {   // two rounds to warm up
        const double engine = timed(engineFrame);
        referenceStates();
        glFinish();
        const double reference = timed(referenceFrame);
        if (i >= 0) {
            e.push_back(engine);
            r.push_back(reference);
        }
    }
    return Timing{Median(e), Median(r)};
}

} // namespace bench
