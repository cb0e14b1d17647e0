#pragma once
// Disk names written for a case-insensitive file system with "\" separators:
// the exact name is tried first; when it does not exist, the name is resolved
// folder by folder without regard to case, "\" and "/" alike, through a cached
// listing of each folder met.
#include <cstdio>
#include <string>

// The name in the case-free form used for comparisons: ASCII letters lowered
// directly, other letters through the UTF-8 case table.
std::string FoldNameCase(const std::string& name);

// The path under which the name exists on disk: the name itself when it
// exists, else its case-free resolution, else the empty string. ".." goes
// up one folder in either form, also above the current folder.
std::string FindDiskPath(const std::string& name);

// fopen of the name, falling back to its case-free resolution. Folders do not
// open. Meant for reading modes.
FILE* OpenDiskFile(const std::string& name, const char* mode);

// Drops every cached folder listing.
void ForgetDiskIndex();
