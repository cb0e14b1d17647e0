// Feeds arbitrary bytes to the image readers. The first byte picks the
// reader; for the JPEG pair the rest is split in two at a position taken
// from the second byte. Readers must refuse bad data without crashing,
// hanging or reading outside it.
#include "render/Image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t which = data[0] % 5;
    // A private copy, so that any read past the end is seen by the sanitizer.
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    ImageBuffer buffer;
    ImageInfo info;
    switch (which) {
    case 0:
        DecodePngMemory("fuzz.png", p, n, &info, nullptr);
        DecodePngMemory("fuzz.png", p, n, nullptr, &buffer);
        break;
    case 1:
        DecodeJpegMemory("fuzz.jpg", p, n, &info, nullptr);
        DecodeJpegMemory("fuzz.jpg", p, n, nullptr, &buffer);
        break;
    case 2: {
        const size_t split = n ? (size_t(data[1]) * n) / 256 : 0;
        std::vector<uint8_t> color(p, p + split), alpha(p + split, p + n);
        DecodeJpegPairMemory("fuzz_pb.jpg", color.data(), color.size(), "fuzz_pa.jpg", alpha.data(), alpha.size(),
                             buffer);
        break;
    }
    case 3:
        DecodeTgaMemory("fuzz.tga", p, n, &info, nullptr);
        DecodeTgaMemory("fuzz.tga", p, n, nullptr, &buffer);
        break;
    case 4:
        DecodeDdsMemory("fuzz.dds", p, n, &info, nullptr);
        DecodeDdsMemory("fuzz.dds", p, n, nullptr, &buffer);
        break;
    }
    if (buffer.width > 0 && buffer.height > 0 && buffer.ddsFourCC == 0)
        PadImageToPow2(buffer);
    return 0;
}
