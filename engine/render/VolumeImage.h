// Reader of DDS volume files: the first level of every slice, decoded into
// rows of B, G, R, A bytes. Slices and rows keep the file's order (row 0 of
// slice 0 first), so texture coordinate 0 meets the first row of the file,
// as it does for a volume loaded by the usual DDS loaders.
//
// Read: uncompressed RGB, luminance and alpha formats of 8 to 32 bits
// described by their masks, and DXT1, DXT3 and DXT5 (decoded here). A DDS
// file without depth is a volume of one slice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Render {

struct VolumeImage
{
    int width = 0, height = 0, depth = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> pixels;   // width * height * depth * 4 bytes
};

// Largest size in each direction, and the most voxels, that a volume file
// may have.
constexpr int kMaxVolumeSide = 2048;
constexpr long long kMaxVolumeVoxels = 16ll * 1024 * 1024;

// From bytes in memory (`label` names them in log lines). False, with the
// reason in the log, when the data is not a volume this reader can show.
bool DecodeDdsVolume(const std::string& label, const uint8_t* data, std::size_t size, VolumeImage& out);
// From a file on the disk.
bool LoadDdsVolume(const std::string& file, VolumeImage& out);

} // namespace Render
