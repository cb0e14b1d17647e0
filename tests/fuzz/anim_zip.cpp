// Fuzzes the streaming animations' ".anim" reader: the index and the frames'
// JPEG pairs, and each frame's copy into a buffer of the frame texture's size
// (the address sanitizer catches a write outside it).
//
// Input: one byte of mode, then
//   mode odd:  the archive itself, written as it is;
//   mode even: pieces of two-byte length (low byte first) and data: the text
//              of "index.xml", then the members "0c.jpg", "0a.jpg", "1c.jpg",
//              "1a.jpg" in this order, packed into a sound archive, so that
//              the mutations reach the index and the JPEG decoder instead of
//              the archive's checksums.
#include "render/StreamingAnimation.h"

#include <rapidxml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool WriteRaw(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

bool WritePacked(const std::string& path, const uint8_t* data, size_t size)
{
    static const char* const names[] = {"index.xml", "0c.jpg", "0a.jpg", "1c.jpg", "1a.jpg"};
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    size_t at = 0;
    for (const char* name : names) {
        if (at + 2 > size)
            break;
        const size_t length = std::min<size_t>(size_t(data[at]) | (size_t(data[at + 1]) << 8), size - at - 2);
        at += 2;
        zip_fileinfo info = {};
        if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK) {
            if (length)
                zipWriteInFileInZip(zip, data + at, unsigned(length));
            zipCloseFileInZip(zip);
        }
        at += length;
    }
    zipClose(zip, nullptr);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::string base = "/tmp/hm_fuzz_anim_" + std::to_string(getpid());
    const std::string file = base + ".anim";
    if (!((data[0] & 1) ? WriteRaw(file, data + 1, size - 1) : WritePacked(file, data + 1, size - 1)))
        return 0;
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
