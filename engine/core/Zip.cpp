/*
 * Reads zip members through one minizip handle, which Open replaces and the destructor closes.
 * ReadFile locates a member, opens it, copies it out in pieces and closes it again. The handle has
 * a single current member, so reads on one archive must not overlap.
 */
#include "core/Zip.h"

#include "core/DiskIndex.h"

#include <algorithm>
#include <stdexcept>
#include <unzip.h>

struct ZipArchive::Handle {
    unzFile file = nullptr;
};

namespace {
// Members are read in pieces, so a size announced in the archive reserves
// memory only up to this much before the data is really there.
const size_t kReadPiece = 1 << 16;
const size_t kMaxReserve = size_t(1) << 20;
const int kCaseInsensitive = 2;
}  // namespace

// If Open throws, the destructor does not run; the file is null by then and the unique_ptr frees
// the Handle.
ZipArchive::ZipArchive(const std::string& path) : holder(new Handle)
{
    Open(path);
}

ZipArchive::~ZipArchive()
{
    if (holder && holder->file) unzClose(holder->file);
}

void ZipArchive::Open(const std::string& path)
{
    // The old archive goes first, so after a failed Open there is none and ReadFile throws.
    if (holder->file) {
        unzClose(holder->file);
        holder->file = nullptr;
    }
    std::string diskPath = FindDiskPath(path);
    if (diskPath.empty()) diskPath = path;
    holder->file = unzOpen(diskPath.c_str());
    if (!holder->file) throw std::runtime_error("cannot open file " + path);
}

void ZipArchive::ReadFile(std::vector<unsigned char>& out, const std::string& name, int spare)
{
    unzFile zip = holder->file;
    if (!zip) throw std::runtime_error("archive is not opened");
    if (unzLocateFile(zip, name.c_str(), kCaseInsensitive) != UNZ_OK)
        throw std::runtime_error("cannot locate file " + name);
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw std::runtime_error("cannot get info for file " + name);
    if (unzOpenCurrentFile(zip) != UNZ_OK) throw std::runtime_error("cannot open file " + name);

    const unsigned long long announced = info.uncompressed_size;
    const size_t extra = spare > 0 ? static_cast<size_t>(spare) : 0;
    out.clear();
    out.reserve(static_cast<size_t>(std::min<unsigned long long>(announced, kMaxReserve)) + extra);
    size_t total = 0;
    bool failed = false;
    while (total < announced) {
        // If each call fills its piece, 150000 bytes arrive as 65536, 65536 and 18928.
        const size_t piece = static_cast<size_t>(std::min<unsigned long long>(announced - total, kReadPiece));
        out.resize(total + piece);
        int got = unzReadCurrentFile(zip, out.data() + total, static_cast<unsigned>(piece));
        // Zero means the data ended before the announced size, which is a failure just as a
        // negative code is.
        if (got <= 0) {
            failed = true;
            break;
        }
        total += static_cast<size_t>(got);
    }
    out.resize(total);
    if (failed) {
        unzCloseCurrentFile(zip);
        throw std::runtime_error("cannot read file " + name);
    }
    out.resize(total + extra, 0);
    // This result matters because minizip reports a checksum mismatch only when the fully read
    // member is closed.
    if (unzCloseCurrentFile(zip) != UNZ_OK) throw std::runtime_error("cannot close file " + name);
}
