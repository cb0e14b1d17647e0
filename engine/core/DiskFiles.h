#pragma once
// Files on disk only, without the packs: whole-file reads, folder listings
// and the small folder functions. The packed-file store reads its tars
// through these; File.h adds the packs in front of them.
#include <memory>
#include <string>
#include <vector>

// Attribute bits of FindDiskFiles entries, numbered as content scripts know them.
enum : unsigned {
    FileAttrReadOnly = 0x01,
    FileAttrHidden = 0x02,
    FileAttrDirectory = 0x10,
    FileAttrArchive = 0x20,
};

// True when the disk file opens.
bool DiskFileExists(const std::string& name);

// The whole disk file in a new buffer with `spare` uninitialised bytes after
// it; none when the file does not open, is empty or cannot be read in full.
std::unique_ptr<char[]> ReadWholeFile(const std::string& name, int* outSize = nullptr, int spare = 0);
// The whole disk file into the vector; false when it does not open.
bool ReadFileToVector(std::vector<unsigned char>& out, const std::string& name);

// Entries of the mask's folder whose name matches (ignoring case; "*" any run,
// "?" one character) and whose (attributes & attributeMask) == attributeValue,
// each as the mask's folder part followed by the entry's name, sorted by name.
std::vector<std::string> FindDiskFiles(const std::string& mask, unsigned attributeMask = 0, unsigned attributeValue = 0);

// Creates every folder along the path; errors are ignored.
void CreateDirectories(const std::string& path);
bool SetCurrentDir(const std::string& path);
// Copies a file; fails when the destination exists.
bool CopyFileNoOverwrite(const std::string& from, const std::string& to);
bool DeleteFileByName(const std::string& path);
