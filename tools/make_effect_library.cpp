// Writes the binary twin of an XML effect library:
//
//   hm_make_effect_library <library.xml> <library.pbi>
//
// Texture and mask names are written as they stand; no picture is opened.
// Nested third-version systems have no binary form: they are left out, with
// a warning. Problems are written to the log file named on failure.
#include "core/Log.h"
#include "gui/EffectLibraryWriter.h"
#include "gui/EmitterMask.h"
#include "gui/ParticleSystem.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

Render::Texture* NoTexture(const std::string&)
{
    return nullptr;
}

std::shared_ptr<Render::Texture> NoMask(const std::string&, EmitterMask&)
{
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <library.xml> <library.pbi>\n", argv[0]);
        return 2;
    }
    const std::string log = "/tmp/hm_make_effect_library.htm";
    appLog.Open(log, true);
    SetParticleTextureSource(&NoTexture);
    SetEmitterMaskSource(&NoMask);
    std::vector<unsigned char> bytes;
    if (!ConvertEffectLibrary(argv[1], bytes)) {
        std::fprintf(stderr, "%s: cannot convert %s (see %s)\n", argv[0], argv[1], log.c_str());
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[2], bytes.size());
    return 0;
}
