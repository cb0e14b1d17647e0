/*
 * Turns the bytes of a DDS file into tightly packed B, G, R, A voxels, slice after slice.
 * LoadDdsVolume fetches the file and hands it to DecodeDdsVolume, which checks header and size
 * before touching the body. Block-compressed data then goes through DecodeBlock, one 4×4 block of
 * one slice at a time; other formats go pixel by pixel through a Channel for each mask. The output
 * is emptied first and gets its dimensions last, so a failed load leaves an image of size zero and
 * a line in the log.
 */
#include "render/VolumeImage.h"

#include "core/File.h"
#include "core/Log.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Render {

namespace {

// Built from single bytes, so p needs no alignment and the result does not depend on the byte
// order of the machine.
uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void LogVolumeError(const std::string& text) { appLog.WriteError("Volume texture", text); }

constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;

// Puts the first character in the lowest byte, matching Le32, so a code read from the header
// compares directly with these constants.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// One channel of a pixel by its mask, scaled to 0..255; `fallback` when the
// mask is empty.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (!mask)
            return;
        // Ends only because the mask is known to be non-zero here. Mask 0xF800 gives shift 11 and
        // max 31, so a stored 31 becomes 255 and a stored 16 becomes 16 * 255 / 31 = 131.
        while (!((mask >> shift) & 1))
            ++shift;
        max = mask >> shift;
    }
    uint8_t Get(uint32_t pixel, uint8_t fallback) const
    {
        if (!mask)
            return fallback;
        return uint8_t(((pixel & mask) >> shift) * 255u / max);
    }
};

void Color565(uint16_t c, uint8_t* bgr)
{
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, where a plain shift would stop at 248.
    bgr[0] = uint8_t((b << 3) | (b >> 2));
    bgr[1] = uint8_t((g << 2) | (g >> 4));
    bgr[2] = uint8_t((r << 3) | (r >> 2));
}

// Decodes one 4×4 block into `out` (BGRA rows of `pitch` bytes), clipped
// to `w` × `h` pixels.
void DecodeBlock(uint32_t fourCC, const uint8_t* block, uint8_t* out, std::size_t pitch, int w, int h)
{
    const bool dxt1 = fourCC == FourCC('D', 'X', 'T', '1');
    // DXT3 and DXT5 put 8 bytes of alpha before the colour half; a DXT1 block is the colour half
    // alone.
    const uint8_t* colorBlock = dxt1 ? block : block + 8;
    const uint16_t c0 = Le16(colorBlock), c1 = Le16(colorBlock + 2);
    uint8_t colors[4][4];   // B, G, R, A
    Color565(c0, colors[0]);
    Color565(c1, colors[1]);
    colors[0][3] = colors[1][3] = 255;
    // In DXT1 the order of the two raw 16-bit colours selects the mode: c0 > c1 gives four opaque
    // colours, otherwise index 2 is the midpoint and index 3 is transparent black. DXT3 and DXT5
    // use the four-colour form whatever the order.
    if (!dxt1 || c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            colors[2][k] = uint8_t((2 * colors[0][k] + colors[1][k]) / 3);
            colors[3][k] = uint8_t((colors[0][k] + 2 * colors[1][k]) / 3);
        }
        colors[2][3] = colors[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k)
            colors[2][k] = uint8_t((colors[0][k] + colors[1][k]) / 2);
        colors[2][3] = 255;
        std::memset(colors[3], 0, 4);
    }
    const uint32_t indices = Le32(colorBlock + 4);

    uint8_t alphas[16];
    std::fill(alphas, alphas + 16, uint8_t(255));
    if (fourCC == FourCC('D', 'X', 'T', '3')) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, the even one in the low half. Times 17 spreads 0..15 over
            // 0..255, so 8 becomes 136.
            const int nibble = (block[i / 2] >> ((i & 1) * 4)) & 0xF;
            alphas[i] = uint8_t(nibble * 17);
        }
    } else if (fourCC == FourCC('D', 'X', 'T', '5')) {
        const int a0 = block[0], a1 = block[1];
        int table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
        // With a0 > a1 six values lie between the ends: 255 and 0 give (6 * 255 + 0) / 7 = 218 at
        // index 2. Otherwise there are four, and indices 6 and 7 mean fully clear and fully
        // opaque.
        if (a0 > a1) {
            for (int i = 2; i < 8; ++i)
                table[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
        } else {
            for (int i = 2; i < 6; ++i)
                table[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
            table[6] = 0;
            table[7] = 255;
        }
        // The remaining six bytes form one 48-bit number holding sixteen 3-bit indices, texel 0
        // lowest. An index can straddle two bytes, hence the join.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
            bits |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            alphas[i] = uint8_t(table[(bits >> (3 * i)) & 7]);
    }

    // w and h are the pixels left from this block to the image's edge and may exceed 4. Without
    // the clip, blocks at the right or bottom edge would write into the next row or beyond the
    // slice.
    for (int y = 0; y < 4 && y < h; ++y)
        for (int x = 0; x < 4 && x < w; ++x) {
            const int i = y * 4 + x;
            const uint8_t* c = colors[(indices >> (2 * i)) & 3];
            uint8_t* p = out + pitch * std::size_t(y) + std::size_t(x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = dxt1 ? c[3] : alphas[i];
        }
}

} // namespace

bool DecodeDdsVolume(const std::string& label, const uint8_t* data, std::size_t size, VolumeImage& out)
{
    out = VolumeImage();
    // The signature takes 4 bytes and the header 124. The size test comes first so that the header
    // reads below stay inside the data.
    if (!data || size < 128 || std::memcmp(data, "DDS ", 4) != 0 || Le32(data + 4) != 124) {
        LogVolumeError("File " + label + " is not a DDS file.");
        return false;
    }
    const uint32_t flags = Le32(data + 8);
    const long long height = Le32(data + 12);
    const long long width = Le32(data + 16);
    long long depth = 1;
    if ((flags & kFlagDepth) || (Le32(data + 112) & kCaps2Volume))
        depth = std::max<long long>(Le32(data + 24), 1);
    const uint32_t pfFlags = Le32(data + 80);
    const uint32_t fourCC = Le32(data + 84);
    const uint32_t bits = Le32(data + 88);

    // The sides are tested before they are multiplied; at 2048 each the product is 2^33, which
    // fits long long. Passing this also means no side is zero, so the divisions by slice size
    // below are valid.
    if (width <= 0 || height <= 0 || width > kMaxVolumeSide || height > kMaxVolumeSide ||
        depth > kMaxVolumeSide || width * height * depth > kMaxVolumeVoxels) {
        LogVolumeError("File " + label + " has a size that is not supported (" + std::to_string(width) + "x" +
                       std::to_string(height) + "x" + std::to_string(depth) + ").");
        return false;
    }
    const uint8_t* body = data + 128;
    const std::size_t available = size - 128;
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t sliceBytes = rowBytes * std::size_t(height);

    if (pfFlags & kPfFourCC) {
        const bool known = fourCC == FourCC('D', 'X', 'T', '1') || fourCC == FourCC('D', 'X', 'T', '3') ||
                           fourCC == FourCC('D', 'X', 'T', '5');
        if (!known) {
            LogVolumeError("File " + label + " has a compressed format that is not supported.");
            return false;
        }
        const std::size_t block = fourCC == FourCC('D', 'X', 'T', '1') ? 8 : 16;
        // Partial blocks count as whole ones: a 5×5 DXT1 slice has 2×2 blocks and takes 32 bytes.
        const std::size_t blocksX = std::size_t((width + 3) / 4), blocksY = std::size_t((height + 3) / 4);
        const std::size_t perSlice = blocksX * blocksY * block;
        // Dividing instead of multiplying keeps the test free of overflow. Bytes beyond the first
        // level, such as smaller levels, are allowed and ignored.
        if (available / perSlice < std::size_t(depth)) {
            LogVolumeError("File " + label + " ends before its data.");
            return false;
        }
        out.pixels.assign(sliceBytes * std::size_t(depth), 0);
        for (long long z = 0; z < depth; ++z) {
            const uint8_t* src = body + perSlice * std::size_t(z);
            uint8_t* slice = out.pixels.data() + sliceBytes * std::size_t(z);
            for (std::size_t by = 0; by < blocksY; ++by)
                for (std::size_t bx = 0; bx < blocksX; ++bx) {
                    uint8_t* dst = slice + rowBytes * by * 4 + bx * 16;
                    DecodeBlock(fourCC, src + (by * blocksX + bx) * block, dst, rowBytes,
                                int(width - static_cast<long long>(bx) * 4), int(height - static_cast<long long>(by) * 4));
                }
        }
        out.hasAlpha = true;   // DXT1 too may hold transparent texels
    } else {
        const bool colour = (pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) != 0;
        if (!colour || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
            LogVolumeError("File " + label + " has a pixel format that is not supported.");
            return false;
        }
        const std::size_t pixelBytes = bits / 8;
        const std::size_t voxels = std::size_t(width * height * depth);
        if (available / pixelBytes < voxels) {
            LogVolumeError("File " + label + " ends before its data.");
            return false;
        }
        const bool luminance = (pfFlags & kPfLuminance) != 0;
        const bool alphaOnly = (pfFlags & (kPfRgb | kPfLuminance)) == 0;
        // Alpha-only formats ignore the red mask, so red falls back to 0. For luminance the red
        // mask describes the grey value, which the loop copies to all three colours.
        const Channel r(alphaOnly ? 0 : Le32(data + 92)), g(Le32(data + 96)), b(Le32(data + 100));
        const bool alpha = (pfFlags & (kPfAlphaPixels | kPfAlpha)) != 0;
        const Channel a(alpha ? Le32(data + 104) : 0);
        out.pixels.resize(voxels * 4);
        for (std::size_t i = 0; i < voxels; ++i) {
            // Pixels are read back to back, with no padding between rows.
            const uint8_t* s = body + i * pixelBytes;
            uint32_t pixel = 0;
            for (std::size_t k = 0; k < pixelBytes; ++k)
                pixel |= uint32_t(s[k]) << (8 * k);
            uint8_t* d = out.pixels.data() + i * 4;
            const uint8_t red = r.Get(pixel, 0);
            d[2] = red;
            d[1] = luminance ? red : g.Get(pixel, 0);
            d[0] = luminance ? red : b.Get(pixel, 0);
            d[3] = a.Get(pixel, 255);
        }
        // An alpha flag with an empty mask does not count, since each voxel then got the fallback
        // 255.
        out.hasAlpha = alpha && a.mask != 0;
    }
    out.width = int(width);
    out.height = int(height);
    out.depth = int(depth);
    return true;
}

bool LoadDdsVolume(const std::string& file, VolumeImage& out)
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(file, &size);
    if (!data) {
        // DecodeDdsVolume is not reached on this path, so the output is emptied here.
        out = VolumeImage();
        LogVolumeError("File " + file + " could not be read.");
        return false;
    }
    return DecodeDdsVolume(file, reinterpret_cast<const uint8_t*>(data.get()), std::size_t(size), out);
}

} // namespace Render
