// Shared helpers of the image readers (not part of the public interface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ImageDetail {

// The bytes of one image file: a pointer into a pack member (no copy) or
// the whole disk file read into `owned`.
struct FileBytes {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<uint8_t> owned;
    bool found = false;
};

// Reads a file through the file layer (pack member first, then the disk
// file under the name unchanged). With `diskOnly` the packs are not asked.
bool ReadFileBytes(const std::string& name, FileBytes& out, bool diskOnly = false);

void LogError(const std::string& text);                              // "ERROR" line
void WriteError(const std::string& title, const std::string& text);  // titled error line
void ShowError(const std::string& caption, const std::string& text); // error box (logged)

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace ImageDetail
