// DDS reader: the header facts and the block-compressed data (DXT1, DXT3,
// DXT5), copied unchanged into the shared image buffer. The data keeps the
// file's top-down row order; the upload turns it.
#include "render/Image.h"
#include "render/ImageInternal.h"

#include <algorithm>
#include <cstring>

// Checks a DDS header against the bytes that follow it before any pixel data is taken over. The
// decoder reads fields at fixed offsets and either returns the size facts alone or goes on to the
// data. There it takes the number of levels from DdsLevelCount, adds up DdsLevelBytes for each and
// refuses a file that cannot supply the sum. The shared image buffer and the caller's ImageBuffer
// are written only after every check has passed.
int DdsLevelCount(int width, int height, int mipCount)
{
    int chain = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++chain;
    return std::min(std::max(mipCount, 1), chain);
}

std::size_t DdsLevelBytes(uint32_t fourCC, int width, int height, int level)
{
    const std::size_t w = std::size_t(std::max(width >> level, 1));
    const std::size_t h = std::size_t(std::max(height >> level, 1));
    if (fourCC == 0)
        return w * h * 4;
    const std::size_t block = fourCC == kFourCC_DXT1 ? 8 : 16;
    // Blocks cover 4x4 pixels and partial ones count whole: a 10x6 DXT1 level takes 3 * 2 * 8 = 48
    // bytes.
    return ((w + 3) / 4) * ((h + 3) / 4) * block;
}

bool DecodeDdsMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer)
{
    using ImageDetail::Le32;
    // This also keeps size - 128 further down from wrapping around.
    if (size < 128) {
        ImageDetail::LogError("DDS file " + label + " is too short for its header.");
        return false;
    }
    const uint32_t height = Le32(data + 12);
    const uint32_t width = Le32(data + 16);
    const uint32_t linearSize = Le32(data + 20);
    const uint32_t mipCount = Le32(data + 28);
    const uint32_t fourCC = Le32(data + 84);
    const uint32_t alphaMask = Le32(data + 104);

    if (width == 0 || height == 0 || width > 65535 || height > 65535) {
        ImageDetail::LogError("DDS file " + label + " has an invalid size.");
        return false;
    }
    // Header queries end before the format check, so an unsupported format still reports its size.
    if (info) {
        info->width = info->origWidth = int(width);
        info->height = info->origHeight = int(height);
        info->alphaChannel = alphaMask != 0;
        info->components = 4;
        return true;
    }
    if (fourCC != 0 && fourCC != kFourCC_DXT1 && fourCC != kFourCC_DXT3 && fourCC != kFourCC_DXT5) {
        ImageDetail::LogError("DDS file " + label + " has an unsupported pixel format.");
        return false;
    }
    if (fourCC == 0 && !ImageFitsWorkBuffers(label, width, height))
        return false;

    // With mipmaps the header's size is scaled up to leave room for the smaller levels: for 64x64
    // DXT1 with 7 levels, 2048 doubles to 4096 and 2744 are needed. The 64-bit type keeps the
    // product from overflowing.
    unsigned long long dataSize = linearSize;
    if (mipCount >= 2)
        dataSize *= fourCC == kFourCC_DXT1 ? 2 : 4;
    const std::size_t available = size - 128;
    const std::size_t copy = std::size_t(std::min<unsigned long long>(dataSize, available));

    // What the upload will read: every level it fills, one after another.
    const int levels = fourCC == 0 ? 1 : DdsLevelCount(int(width), int(height), int(mipCount));
    std::size_t required = 0;
    for (int i = 0; i < levels; ++i)
        required += DdsLevelBytes(fourCC, int(width), int(height), i);
    if (required > kImageWorkPixels) {
        ImageDetail::LogError("DDS file " + label + " is larger than the 16 MiB work buffer.");
        return false;
    }
    if (copy < required) {
        ImageDetail::LogError("DDS file " + label + ": header sizes disagree with the data (" +
                              std::to_string(required) + " bytes needed, " + std::to_string(copy) + " present).");
        return false;
    }
    // The copy may be longer than required, so it needs its own cap.
    const std::size_t kept = std::min(copy, kImageWorkPixels);
    std::memcpy(SharedImageBuffer(), data + 128, kept);

    buffer->ddsFourCC = fourCC;
    // Capped while still unsigned, so a huge count cannot turn negative.
    buffer->ddsMipCount = int(std::min<uint32_t>(mipCount, 64));
    buffer->ddsDataSize = int(kept);
    buffer->width = buffer->origWidth = int(width);
    buffer->height = buffer->origHeight = int(height);
    buffer->bytesPerPixel = 4;
    return true;
}
