// Fuzzes the streaming animations' ".anim" reader: the input is written to a
// scratch archive and read as a frame file: the index, every frame's JPEG
// pair, and each frame's copy into a buffer of the frame texture's size
// (the address sanitizer catches a write outside it).
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string base = "/tmp/hm_fuzz_anim_" + std::to_string(getpid());
    FILE* f = std::fopen((base + ".anim").c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        Render::AnimDataProvider provider(base);
        const int width = provider.textureWidth, height = provider.textureHeight;
        for (int i = 0; i < provider.GetFrameCount(); ++i) {
            const Render::Detail::FramePlace& p = provider.GetPlace(i);
            if (p.width < 0 || p.height < 0 || p.innerX < 0 || p.innerY < 0 || p.innerX + p.width > width ||
                p.innerY + p.height > height)
                __builtin_trap(); // a frame placed outside its texture
        }
        provider.Load();
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        const int count = std::min(provider.GetFrameCount(), 16);
        for (int i = 0; i < count; ++i) {
            try {
                provider.DecodeFrame(i);
                provider.CopyFrame(i, pixels.data());
            } catch (const std::runtime_error&) {
            }
        }
    } catch (const std::runtime_error&) {
    } catch (const rapidxml::parse_error&) {
    }
    return 0;
}
