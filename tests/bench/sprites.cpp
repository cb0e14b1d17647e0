// Sprites through Render::Texture::Draw against raw GL in the same process,
// 1024 x 768 offscreen:
//   - 20 000 sprites of 8 x 8 from one texture, against the same quads
//     drawn from one client array with one draw call;
//   - the same with four textures taking turns sprite by sprite, against
//     raw GL binding the texture and drawing each sprite on its own;
//   - the fixed cost of a frame: clear, one sprite, present, against the
//     same in raw GL.
// Prints frames per second (milliseconds for the frame cost) and the ratio,
// of wall time and of the drawing thread's CPU time.
//
// Usage: bench_sprites [frames]   (default 31 of each kind; medians are reported)
#include "BenchMain.h"
#include "RawGl.h"

#include "render/Image.h"
#include "render/Texture.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

const int kSprites = 20000;
const int kSide = 8;

std::unique_ptr<Render::Texture> MakeSprite(int seed)
{
    uint8_t* p = SharedImageBuffer();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* px = p + (y * kSide + x) * 4;
            px[0] = uint8_t(seed * 60 + x * 20);
            px[1] = uint8_t(y * 30);
            px[2] = uint8_t(255 - seed * 50);
            px[3] = (x == 0 || y == 0) ? 0 : 255;   // a transparent rim
        }
    ImageBuffer facts;
    facts.width = facts.height = kSide;
    facts.bytesPerPixel = 4;
    facts.hasAlpha = true;
    auto t = std::make_unique<Render::Texture>();
    t->name = "sprite" + std::to_string(seed);
    t->SetImage(facts);
    t->Upload(true);
    return t;
}

int SpriteX(int i) { return (i * 37) % (bench::kWidth - kSide); }
int SpriteY(int i) { return (i * 53) % (bench::kHeight - kSide); }

void EngineBegin()
{
    renderDevice.BeginScene();
    renderDevice.ResetViewport();
    renderDevice.Begin2D();
    bench::EngineStates();
}

void EngineEnd()
{
    renderDevice.End2D();
    renderDevice.EndScene();
    renderDevice.Present();
}

} // namespace

HM_BENCH(sprites)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "sprites"))
        return 1;
    std::array<std::unique_ptr<Render::Texture>, 4> textures;
    for (int i = 0; i < 4; ++i)
        textures[size_t(i)] = MakeSprite(i);

    // The reference samples them as the engine does: clamped, bilinear.
    for (const auto& t : textures) {
        glBindTexture(GL_TEXTURE_2D, t->deviceTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    std::vector<Vertex> quads;
    quads.reserve(size_t(kSprites) * 6);
    for (int i = 0; i < kSprites; ++i)
        bench::AppendQuad(quads, float(SpriteX(i)), float(SpriteY(i)), kSide, kSide, 0xFFFFFFFF);

    // One texture.
    const bench::Timing one = bench::Compare(
        frames,
        [&] {
            EngineBegin();
            Render::Texture& t = *textures[0];
            for (int i = 0; i < kSprites; ++i)
                t.Draw(IPoint(SpriteX(i), SpriteY(i)));
            EngineEnd();
        },
        [&] {
            bench::RawStates(textures[0]->deviceTexture);
            bench::RawArrays(quads.data());
        },
        [&] {
            bench::RawClear();
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
            window.SwapBuffers();
        });
    bench::Report("20000 sprites, one texture:", "raw GL one array", one);

    // Four textures taking turns.
    const bench::Timing four = bench::Compare(
        std::max(1, frames / 2),
        [&] {
            EngineBegin();
            for (int i = 0; i < kSprites; ++i)
                textures[size_t(i % 4)]->Draw(IPoint(SpriteX(i), SpriteY(i)));
            EngineEnd();
        },
        [&] {
            bench::RawStates(textures[0]->deviceTexture);
            bench::RawArrays(quads.data());
        },
        [&] {
            bench::RawClear();
            for (int i = 0; i < kSprites; ++i) {
                glBindTexture(GL_TEXTURE_2D, textures[size_t(i % 4)]->deviceTexture);
                glDrawArrays(GL_TRIANGLES, i * 6, 6);
            }
            window.SwapBuffers();
        });
    bench::Report("20000 sprites, four textures:", "raw GL draw each", four);

    // The fixed cost of a frame.
    const bench::Timing frame = bench::Compare(
        frames * 10,
        [&] {
            EngineBegin();
            textures[0]->Draw(IPoint(100, 100));
            EngineEnd();
        },
        [&] {
            bench::RawStates(textures[0]->deviceTexture);
            bench::RawArrays(quads.data());
        },
        [&] {
            bench::RawClear();
            glDrawArrays(GL_TRIANGLES, 0, 6);
            window.SwapBuffers();
        });
    std::printf("%-30s engine %7.3f ms,       %-20s %7.3f ms,       %+.3f ms  (CPU %+.3f ms)\n",
                "frame of one sprite:", frame.engine * 1e3, "raw GL", frame.reference * 1e3,
                (frame.engine - frame.reference) * 1e3, (frame.engineCpu - frame.referenceCpu) * 1e3);
    return 0;
}
