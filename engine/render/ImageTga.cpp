// TGA reader: uncompressed and run-length true-colour images of 24 or 32
// bits. Rows stay in the file's order (TGA stores the bottom row first).
#include "render/Image.h"
#include "render/ImageInternal.h"

#include <cstring>

namespace {

const char* const kTgaCaption = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 TGA";

// Writes four bytes for each pixel and keeps the file's channel order, so no channels are swapped
// here. A 3-byte pixel has no alpha and becomes opaque with 255.
void StorePixel(const uint8_t* src, int pixelBytes, uint8_t* dst)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = pixelBytes == 4 ? src[3] : 255;
}

} // namespace

// Decodes packets into `out`, treating the image as one flat run of pixels, so a packet may cross
// the end of a row. The low seven bits of a packet byte hold the count minus one and the top bit
// selects a run: 0x83 repeats one pixel 4 times, 0x02 is followed by 3 separate pixels. `cursor`
// is the caller's and moves past what was read. On false, the pixels decoded so far stay in `out`.
bool ReadTgaRle(const uint8_t*& cursor, const uint8_t* end, int width, int height, int pixelBytes, uint8_t* out)
{
    const std::size_t total = std::size_t(width) * std::size_t(height);
    std::size_t written = 0;
    while (written < total) {
        if (cursor >= end)
            return false;
        const uint8_t packet = *cursor++;
        const std::size_t count = std::size_t(packet & 0x7F) + 1;
        // Compared by subtraction before either branch writes, which keeps both loops inside
        // `out`. `written` is below `total` here, so the difference cannot wrap.
        if (count > total - written)
            return false; // the packet runs past the image
        if (packet & 0x80) {
            if (end - cursor < pixelBytes)
                return false;
            for (std::size_t i = 0; i < count; ++i)
                StorePixel(cursor, pixelBytes, out + 4 * (written + i));
            cursor += pixelBytes;
        } else {
            if (std::size_t(end - cursor) < count * std::size_t(pixelBytes))
                return false;
            for (std::size_t i = 0; i < count; ++i, cursor += pixelBytes)
                StorePixel(cursor, pixelBytes, out + 4 * (written + i));
        }
        written += count;
    }
    return true;
}

// Works in two ways. With `info` it reads only the header, reports the size and never touches
// `buffer`; image type, depth and pixel data are not checked. Without `info` it decodes into the
// shared image buffer and then fills in `buffer`.
bool DecodeTgaMemory(const std::string& label, const uint8_t* data, std::size_t size, ImageInfo* info,
                     ImageBuffer* buffer)
{
    using ImageDetail::Le16;
    if (size < 18) {
        ImageDetail::LogError("TGA file " + label + " is too short for its header.");
        return false;
    }
    const int idLength = data[0];
    const int colorMapType = data[1];
    const int imageType = data[2];
    const int colorMapLength = Le16(data + 5);
    const int colorMapEntrySize = data[7];
    const int width = Le16(data + 12);
    const int height = Le16(data + 14);
    const int depth = data[16];

    if (info) {
        if (width == 0 || height == 0)
            return false;
        info->width = info->origWidth = width;
        info->height = info->origHeight = height;
        // Both decoding paths write four bytes per pixel, so a 24-bit file is reported with alpha
        // too.
        info->alphaChannel = true;
        info->components = 4;
        return true;
    }

    const uint8_t* cursor = data + 18;
    const uint8_t* end = data + size;
    if (std::size_t(end - cursor) < std::size_t(idLength)) {
        ImageDetail::LogError("TGA file " + label + " is truncated.");
        return false;
    }
    cursor += idLength;

    // Palette types are refused further down even when the palette is sound; these checks decide
    // which message appears first.
    if (imageType == 1 || imageType == 9) {
        if (colorMapType != 1 || colorMapEntrySize != 24) {
            ImageDetail::ShowError(kTgaCaption, "Only 24bit paletted images are supported.");
            return false;
        }
        const std::size_t mapBytes = std::size_t(colorMapLength) * 3;
        if (std::size_t(end - cursor) < mapBytes) {
            ImageDetail::LogError("TGA file " + label + " is truncated.");
            return false;
        }
        cursor += mapBytes;
    } else if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) {
        ImageDetail::ShowError(kTgaCaption, "Unsupported image type.");
        return false;
    }
    if (depth != 24 && depth != 32) {
        ImageDetail::ShowError(kTgaCaption, "Unsupported image depth.");
        return false;
    }
    if (imageType != 2 && imageType != 10) {
        // Colour-mapped and grey images carry no true-colour pixels; decoding
        // nothing would leave the previous image in the buffer.
        ImageDetail::ShowError(kTgaCaption, "Unsupported image type.");
        return false;
    }
    // Width and height come straight from the file, up to 65535 each, so this must stay ahead of
    // the first write to the shared buffer.
    if (!ImageFitsWorkBuffers(label, width, height))
        return false;

    const int pixelBytes = depth / 8;
    uint8_t* out = SharedImageBuffer();
    if (imageType == 2) {
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        if (std::size_t(end - cursor) < pixels * std::size_t(pixelBytes)) {
            ImageDetail::LogError("TGA file " + label + " is truncated.");
            return false;
        }
        // With 4-byte pixels the file already has the output layout, so one copy does.
        if (pixelBytes == 4) {
            std::memcpy(out, cursor, pixels * 4);
        } else {
            for (std::size_t i = 0; i < pixels; ++i, cursor += 3)
                StorePixel(cursor, 3, out + 4 * i);
        }
    } else if (!ReadTgaRle(cursor, end, width, height, pixelBytes, out)) {
        ImageDetail::LogError("TGA file " + label + ": run-length data overruns the image or ends early.");
        return false;
    }
    // Set only after success: a failed decode leaves the sizes in `buffer` as they were, though
    // run-length data may already have overwritten shared pixels.
    buffer->width = buffer->origWidth = width;
    buffer->height = buffer->origHeight = height;
    buffer->bytesPerPixel = 4;
    return true;
}
