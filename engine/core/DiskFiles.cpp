/*
 * Reads, lists, copies and deletes files on disk, and creates or enters folders. Most functions
 * first pass the name through OpenDiskFile or FindDiskPath, so a name whose case or separators
 * differ from the disk still finds its file; names to be created are used as spelled, with only
 * the backslashes turned. Failures come back as false, null or an empty list, never with a reason,
 * and CreateDirectories reports nothing at all.
 */
#include "core/DiskFiles.h"

#include "core/DiskIndex.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace fs = std::filesystem;

// Tests by opening, so a file that exists but can't be read counts as missing, and so does a
// folder.
bool DiskFileExists(const std::string& fileName)
{
    FILE* f = OpenDiskFile(fileName, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// Test the returned pointer, not outSize, which stays untouched when the open or the length check
// fails.
std::unique_ptr<char[]> ReadWholeFile(const std::string& fileName, int* outSize, int spare)
{
    FILE* f = OpenDiskFile(fileName, "rb");
    if (!f) return nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    if (spare < 0) spare = 0;
    // Length plus spare must fit an int, as the size is reported in one. This also turns away
    // empty files and a failed seek, which leaves -1.
    if (length <= 0 || length > static_cast<long>(INT_MAX) - spare) {
        std::fclose(f);
        return nullptr;
    }
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(length) + static_cast<size_t>(spare)]);
    size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(length), f);
    std::fclose(f);
    if (got != static_cast<size_t>(length)) {
        if (outSize) *outSize = 0;
        return nullptr;
    }
    if (outSize) *outSize = static_cast<int>(length);
    return buffer;
}

// Unlike ReadWholeFile, an empty file is a success with an empty vector, and a short read keeps
// the bytes that arrived. When the open fails, the vector keeps its old contents.
bool ReadFileToVector(std::vector<unsigned char>& out, const std::string& fileName)
{
    FILE* f = OpenDiskFile(fileName, "rb");
    if (!f) return false;
    long length = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    out.resize(length > 0 ? static_cast<size_t>(length) : 0);
    size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    out.resize(got);
    std::fclose(f);
    return true;
}

namespace {

inline char FoldAscii(char c)
{
    // One comparison covers both ends of the range: characters below 'A' wrap to large unsigned
    // values. Bytes outside ASCII pass unchanged.
    return static_cast<unsigned char>(c - 'A') < 26u ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Folder-listing masks: "*" any run (also none), "?" one character, letters
// without regard to case; a trailing ".*" also takes names without a dot.
bool MaskMatch(const char* name, const char* mask)
{
    // Matching backtracks to the last "*" only. With name "aab" and mask "*ab", the first a
    // matches, the second fails against b, so the star takes one more character and the match
    // restarts at the second a.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = ++mask;
            resume = name;
        } else if (*mask == '?' || FoldAscii(*mask) == FoldAscii(*name)) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*') ++mask;
    // The name is used up here, so "*.*" accepts "readme" although no dot was met.
    if (mask[0] == '.' && mask[1] == '*' && mask[2] == '\0') return true;
    return *mask == '\0';
}

// Translates file-system facts into the attribute bits: a missing owner write permission means
// read-only, a leading dot means hidden. When the status can't be read, the read-only bit stays
// off.
unsigned AttributesOf(const fs::directory_entry& entry)
{
    std::error_code ec;
    unsigned attributes = 0;
    if (entry.is_directory(ec)) attributes |= FileAttrDirectory;
    else attributes |= FileAttrArchive;
    fs::perms p = entry.status(ec).permissions();
    if (!ec && (p & fs::perms::owner_write) == fs::perms::none) attributes |= FileAttrReadOnly;
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] == '.') attributes |= FileAttrHidden;
    return attributes;
}

}  // namespace

std::vector<std::string> FindDiskFiles(const std::string& mask, unsigned attributeMask, unsigned attributeValue)
{
    std::vector<std::string> found;
    const size_t cut = mask.find_last_of("\\/");
    // The folder part keeps its separator, and results begin with it as the caller wrote it:
    // "data\*.txt" yields "data\a.txt", even if the disk spells the folder "Data".
    const std::string folderPart = cut == std::string::npos ? std::string() : mask.substr(0, cut + 1);
    const std::string pattern = cut == std::string::npos ? mask : mask.substr(cut + 1);
    if (pattern.empty()) return found;

    std::string folder = ".";
    if (!folderPart.empty()) {
        // The trailing separator is dropped for the lookup, except when it is the whole folder
        // part and stands for the root.
        folder = FindDiskPath(folderPart.size() > 1 ? folderPart.substr(0, folderPart.size() - 1) : folderPart);
        if (folder.empty()) return found;
    }
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entryName = it->path().filename().string();
        if (!MaskMatch(entryName.c_str(), pattern.c_str())) continue;
        // The defaults 0 and 0 accept each entry. FileAttrDirectory with value 0 leaves folders
        // out, and with value FileAttrDirectory keeps nothing else.
        if ((AttributesOf(*it) & attributeMask) != attributeValue) continue;
        names.push_back(entryName);
    }
    // Listings come in a stable order, by name without regard to case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The exact spelling breaks ties, so names that differ only in case also have a fixed
        // order.
        const std::string fa = FoldNameCase(a), fb = FoldNameCase(b);
        return fa != fb ? fa < fb : a < b;
    });
    for (const std::string& n : names) found.push_back(folderPart + n);
    return found;
}

void CreateDirectories(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::error_code ec;
    // Parents must exist before their children: "a\b\c" creates "a", "a/b" and, after the loop,
    // "a/b/c". Starting at 1 skips a root slash, and the second test skips doubled separators.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i] == '/' && p[i - 1] != '/') fs::create_directory(p.substr(0, i), ec);
    if (!p.empty()) fs::create_directory(p, ec);
}

// Changes the folder for the whole process, so relative names used afterwards resolve from there.
bool SetCurrentDir(const std::string& path)
{
    std::string folder = FindDiskPath(path);
    if (folder.empty()) return false;
    std::error_code ec;
    fs::current_path(folder, ec);
    return !ec;
}

bool CopyFileNoOverwrite(const std::string& from, const std::string& to)
{
    const std::string source = FindDiskPath(from);
    // The target is looked up without regard to case too, so an existing "Save.dat" blocks a copy
    // to "save.dat".
    if (source.empty() || !FindDiskPath(to).empty()) return false;
    std::string target = to;
    std::replace(target.begin(), target.end(), '\\', '/');
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    return fs::copy_file(source, target, fs::copy_options::none, ec) && !ec;
}

bool DeleteFileByName(const std::string& path)
{
    const std::string target = FindDiskPath(path);
    if (target.empty()) return false;
    std::error_code ec;
    // The link itself is examined, not what it points to, so a link to a folder can be removed
    // while a real folder is refused.
    fs::file_status status = fs::symlink_status(target, ec);
    if (ec || fs::is_directory(status)) return false;
    return fs::remove(target, ec) && !ec;
}
