#pragma once
// Files of the content folder: a pack member (served from memory) first, the
// disk file second, and the small file functions around them.
#include "core/DiskFiles.h"
#include "core/PackedFiles.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A readable file. After an open at most one of `data` and `handle` is set;
// readers use `data` when it is set, else the stream.
class File {
public:
    File();
    // Opens the name: a pack member, else the disk file. With wholeFromDisk
    // the packs are not asked and the disk file is read whole into memory.
    explicit File(const std::string& name, bool wholeFromDisk = false);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Reopen(const std::string& name);
    void LoadData(const std::string& name);
    void OpenDisk(const std::string& name);
    void Close();

    // Copies up to n bytes from `data` at the read position; the count copied.
    int Read(void* destination, int n);
    // The next line, from `data` or from the stream; "" at the end.
    std::string GetLine();
    std::string ReadLine();
    std::string ReadLineDisk();

    bool IsOpen() const { return data != nullptr || handle != nullptr; }

    FILE* handle = nullptr;
    const unsigned char* data = nullptr;  // into a pack, or `owned`
    int size = 0;
    int position = 0;
    std::string name;  // the name under which a pack member was loaded
    bool wholeFromDisk = false;

private:
    std::unique_ptr<unsigned char[]> owned;
};

// True when the name is a pack member or the disk file opens.
bool FileExists(const std::string& name);

// Disk files matching the mask, then matching pack members.
std::vector<std::string> FindFiles(const std::string& mask, unsigned attributeMask = 0, unsigned attributeValue = 0);
std::vector<std::string> FindPackedFiles(const std::string& mask);
