/*
 * Gives line and block reading over a file that lives either in memory or behind an open disk
 * handle. Loading tries memory first, from a pack or, in whole mode, from the entire disk file; a
 * handle is opened only when that leaves data null. A non-null data therefore selects the memory
 * path in the reading methods. The free functions at the end combine packs and disk, with packs
 * asked first for existence but listed last.
 */
#include "core/File.h"

#include "core/DiskIndex.h"

#include <algorithm>
#include <climits>
#include <cstring>

// ---------------------------------------------------------------- File

File::File() = default;

File::File(const std::string& fileName, bool whole) : wholeFromDisk(whole)
{
    LoadData(fileName);
    if (!data) OpenDisk(fileName);
}

File::~File()
{
    Close();
}

// Keeps the whole-file mode chosen at construction. Closing first matters, as a leftover handle
// would otherwise stay open beside newly loaded data.
void File::Reopen(const std::string& fileName)
{
    Close();
    LoadData(fileName);
    if (!data) OpenDisk(fileName);
}

void File::LoadData(const std::string& fileName)
{
    if (data) {
        owned.reset();
        data = nullptr;
        size = 0;
        position = 0;
    }
    if (wholeFromDisk) {
        FILE* f = OpenDiskFile(fileName, "rb");
        if (!f) return;
        long length = -1;
        if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
        std::rewind(f);
        // A file too long for an int size is left unloaded, and the caller then falls back to a
        // handle.
        if (length >= 0 && length <= INT_MAX) {
            // An empty file still gets a buffer, because non-null data is what marks it as loaded.
            owned.reset(new unsigned char[length > 0 ? length : 1]);
            size_t got = length > 0 ? std::fread(owned.get(), 1, static_cast<size_t>(length), f) : 0;
            data = owned.get();
            size = static_cast<int>(got);
        }
        std::fclose(f);
        return;
    }
    PackedFiles& packs = PackedFiles::Instance();
    PackMember member;
    if (packs.PacksPresent() && packs.Load(fileName, member)) {
        name = fileName;
        // Borrowed from the pack store: owned stays empty, so closing drops this pointer without
        // freeing the bytes.
        data = member.data;
        size = member.size;
    }
}

void File::OpenDisk(const std::string& fileName)
{
    if (handle) {
        std::fclose(handle);
        handle = nullptr;
    }
    handle = OpenDiskFile(fileName, "rb");
}

// Can be called repeatedly, since each part is tested and then cleared; the destructor relies on
// that after an explicit close.
void File::Close()
{
    if (data) {
        owned.reset();
        data = nullptr;
        size = 0;
        position = 0;
    }
    if (handle) {
        std::fclose(handle);
        handle = nullptr;
    }
}

// Serves loaded data only and returns 0 when there is just a handle.
int File::Read(void* destination, int n)
{
    if (!data || n <= 0 || position >= size) return 0;
    // Comparing with the remainder avoids overflow in position + n. With size 10 and position 8, a
    // request for 5 gives 2.
    int count = std::min(n, size - position);
    std::memcpy(destination, data + position, static_cast<size_t>(count));
    position += count;
    return count;
}

std::string File::GetLine()
{
    if (data) return ReadLine();
    if (handle) return ReadLineDisk();
    return std::string();
}

// The whole run of line breaks after a line is consumed, so blank lines between lines vanish:
// "a\r\n\r\nb" gives "a", then "b". An empty result usually means the end, but data that starts
// with a break also gives one first.
std::string File::ReadLine()
{
    if (!data || position >= size) return std::string();
    const int start = position;
    while (position < size && data[position] != '\r' && data[position] != '\n') ++position;
    std::string line(reinterpret_cast<const char*>(data) + start, static_cast<size_t>(position - start));
    while (position < size && (data[position] == '\r' || data[position] == '\n')) ++position;
    return line;
}

// Skips breaks before the line rather than after it, so leading blank lines are never returned,
// and an empty string means end of file or a read error.
std::string File::ReadLineDisk()
{
    if (!handle) return std::string();
    int c = std::fgetc(handle);
    while (c == '\r' || c == '\n') c = std::fgetc(handle);
    std::string line;
    while (c != EOF && c != '\r' && c != '\n') {
        line += static_cast<char>(c);
        c = std::fgetc(handle);
    }
    return line;
}

// ---------------------------------------------------------------- small functions

bool FileExists(const std::string& fileName)
{
    PackedFiles& packs = PackedFiles::Instance();
    if (packs.PacksPresent() && packs.Exists(fileName)) return true;
    return DiskFileExists(fileName);
}

std::vector<std::string> FindPackedFiles(const std::string& mask)
{
    PackedFiles& packs = PackedFiles::Instance();
    if (!packs.PacksPresent()) return {};
    return packs.FindFiles(mask);
}

// Attributes filter the disk entries only. Packed names are appended after them unfiltered, and a
// name found in both places appears twice.
std::vector<std::string> FindFiles(const std::string& mask, unsigned attributeMask, unsigned attributeValue)
{
    std::vector<std::string> found = FindDiskFiles(mask, attributeMask, attributeValue);
    std::vector<std::string> packed = FindPackedFiles(mask);
    found.insert(found.end(), packed.begin(), packed.end());
    return found;
}
