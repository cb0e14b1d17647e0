#pragma once
// Files of the content folder: a pack member (served from memory) first, the
// disk file second, and the small file functions around them.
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

// Attribute bits of FindDiskFiles entries, numbered as content scripts know them.
enum : unsigned {
    FileAttrReadOnly = 0x01,
    FileAttrHidden = 0x02,
    FileAttrDirectory = 0x10,
    FileAttrArchive = 0x20,
};

// True when the name is a pack member or the disk file opens.
bool FileExists(const std::string& name);
bool DiskFileExists(const std::string& name);

// The whole disk file in a new buffer with `spare` uninitialised bytes after
// it; none when the file does not open, is empty or cannot be read in full.
std::unique_ptr<char[]> ReadWholeFile(const std::string& name, int* outSize = nullptr, int spare = 0);
// The whole disk file into the vector; false when it does not open.
bool ReadFileToVector(std::vector<unsigned char>& out, const std::string& name);

// Disk files matching the mask, then matching pack members.
std::vector<std::string> FindFiles(const std::string& mask, unsigned attributeMask = 0, unsigned attributeValue = 0);
// Entries of the mask's folder whose name matches (ignoring case; "*" any run,
// "?" one character) and whose (attributes & attributeMask) == attributeValue,
// each as the mask's folder part followed by the entry's name, sorted by name.
std::vector<std::string> FindDiskFiles(const std::string& mask, unsigned attributeMask = 0, unsigned attributeValue = 0);
std::vector<std::string> FindPackedFiles(const std::string& mask);

// Creates every folder along the path; errors are ignored.
void CreateDirectories(const std::string& path);
bool SetCurrentDir(const std::string& path);
// Copies a file; fails when the destination exists.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);
bool DeleteFileByName(const std::string& path);
