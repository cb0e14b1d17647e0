#include "core/DiskIndex.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FolderListing {
    fs::file_time_type modified;
    std::chrono::system_clock::time_point listedAtWall;
    // case-free name -> names on disk (more than one where only case differs)
    std::unordered_map<std::string, std::vector<std::string>> names;
};

std::mutex indexLock;
std::map<std::string, FolderListing> folders;  // by absolute folder path

bool IsAsciiText(const std::string& s)
{
    for (unsigned char c : s)
        if (c & 0x80) return false;
    return true;
}

bool ReadListing(const std::string& folder, FolderListing& listing)
{
    std::error_code ec;
    listing.names.clear();
    listing.modified = fs::last_write_time(folder, ec);
    if (ec) return false;
    listing.listedAtWall = std::chrono::system_clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        listing.names[FoldNameCase(name)].push_back(std::move(name));
    }
    return !ec;
}

// A listing may miss a file created within the same time-stamp tick as the
// listing itself, so a miss re-reads the folder when its time stamp moved or
// lies close to the moment of listing.
bool ListingMayBeStale(const std::string& folder, const FolderListing& listing)
{
    std::error_code ec;
    fs::file_time_type now = fs::last_write_time(folder, ec);
    if (ec) return true;
    if (now != listing.modified) return true;
    auto modifiedWall = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        now - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
    return listing.listedAtWall - modifiedWall < std::chrono::seconds(2);
}

// The entries of `folder` named `part` without regard to case, the exact
// spelling first; empty when none. Called with indexLock held.
std::vector<std::string> FindInFolder(const std::string& folder, const std::string& part)
{
    auto it = folders.find(folder);
    bool fresh = false;
    if (it == folders.end()) {
        FolderListing listing;
        if (!ReadListing(folder, listing)) return {};
        it = folders.emplace(folder, std::move(listing)).first;
        fresh = true;
    }
    const std::string key = FoldNameCase(part);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto hit = it->second.names.find(key);
        if (hit != it->second.names.end()) {
            std::vector<std::string> candidates = hit->second;
            std::stable_partition(candidates.begin(), candidates.end(),
                                  [&](const std::string& c) { return c == part; });
            return candidates;
        }
        if (fresh || !ListingMayBeStale(folder, it->second)) break;
        if (!ReadListing(folder, it->second)) {
            folders.erase(it);
            break;
        }
        fresh = true;
    }
    return {};
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Resolves parts[i..] below `folder`; `relative` is the result so far.
// Where names differ only in case, each spelling is tried in turn.
bool ResolveParts(const std::string& folder, const std::vector<std::string>& parts, size_t i,
                  std::string& relative)
{
    if (i == parts.size()) return true;
    for (const std::string& actual : FindInFolder(folder, parts[i])) {
        std::string next = relative.empty() ? actual : JoinPath(relative, actual);
        if (ResolveParts(JoinPath(folder, actual), parts, i + 1, next)) {
            relative = std::move(next);
            return true;
        }
    }
    return false;
}

std::string ResolveCaseFree(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';

    // The parts below the starting folder. ".." drops the part before it; at
    // the start of a relative name it climbs above the current folder, as
    // the exact name does (above the root it stays at the root).
    const bool absolute = path[0] == '/';
    std::vector<std::string> parts;
    int climbs = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            else if (!absolute)
                ++climbs;
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) return std::string();

    std::error_code ec;
    fs::path base = absolute ? fs::path("/") : fs::current_path(ec);
    if (ec) return std::string();
    std::string prefix;
    for (int i = 0; i < climbs; ++i) {
        base = base.parent_path();
        prefix += "../";
    }

    std::lock_guard<std::mutex> guard(indexLock);
    std::string relative;
    if (!ResolveParts(base.string(), parts, 0, relative)) return std::string();
    return absolute ? "/" + relative : prefix + relative;
}

}  // namespace

std::string FoldNameCase(const std::string& name)
{
    if (!IsAsciiText(name)) return Utf8ToLower(name);
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c - 'A') < 26u) c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

std::string FindDiskPath(const std::string& name)
{
    if (name.empty()) return std::string();
    std::error_code ec;
    if (fs::exists(fs::path(name), ec)) return name;
    std::string resolved = ResolveCaseFree(name);
    if (resolved.empty() || !fs::exists(fs::path(resolved), ec)) return std::string();
    return resolved;
}

FILE* OpenDiskFile(const std::string& name, const char* mode)
{
    if (name.empty()) return nullptr;
    std::string path = name;
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f) {
        path = FindDiskPath(name);
        if (path.empty() || path == name) return nullptr;
        f = std::fopen(path.c_str(), mode);
        if (!f) return nullptr;
    }
    std::error_code ec;
    if (fs::is_directory(fs::path(path), ec)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

void ForgetDiskIndex()
{
    std::lock_guard<std::mutex> guard(indexLock);
    folders.clear();
}
