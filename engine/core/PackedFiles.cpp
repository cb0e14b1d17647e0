/*
 * Serves files out of tar archives held in memory. Adding a tar walks its headers once into a
 * table of names, offsets and sizes, then sorts that table, which the binary search in Find
 * depends on. Lookups fold the requested name into the same form as the table's names and hand out
 * pointers into the archive's bytes. The lookups take no lock and change nothing in the store, so
 * packs must not be added while other threads are looking names up.
 */
#include "core/PackedFiles.h"

#include "core/DiskIndex.h"
#include "core/DiskFiles.h"
#include "core/Log.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const size_t kBlock = 512;

void LogPackError(const std::string& pack, const std::string& text)
{
    appLog.WriteError("Packed files", pack + ": " + text);
}

// The size field of a header: 11 characters at most, ended by a NUL. Digits
// 0-7 and spaces (a space is a 0 digit) are all that a tar writer puts there;
// a sign, other characters or a binary size mean a damaged header.
bool ParseTarSize(const char* field, long long& size)
{
    // Octal, most significant digit first: "00000001750" gives 512 + 448 + 40 = 1000. Eleven
    // digits reach 8589934591, more than an int holds, hence the long long. An empty field gives
    // 0.
    size = 0;
    for (int i = 0; i < 11 && field[i] != '\0'; ++i) {
        char c = field[i];
        if (c == ' ') c = '0';
        if (c < '0' || c > '7') return false;
        size = size * 8 + (c - '0');
    }
    return true;
}

// A name that would name a place outside the content folder ("\" counts as
// a separator, as the lookups read it).
bool LeavesFolder(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return true;
    size_t start = 0;
    // Tests one path component at a time, so "a/../b" is refused although it stays inside the
    // folder, while "a..b" and "..." pass. The bound includes name.size() so that a trailing
    // separator's empty last component simply ends the loop.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Needs entries sorted by name in byte order, as AddTarBytes leaves them. The search narrows to
// the first entry not less than the key, so of several equal names it gives the lowest index: for
// "b" in a, b, b, c it returns 1.
int Pack::Find(const std::string& key) const
{
    // Without this, size() - 1 would wrap around to a huge index.
    if (entries.empty()) return -1;
    size_t lo = 0, hi = entries.size() - 1;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (entries[mid].name < key) lo = mid + 1;
        else hi = mid;
    }
    // When every name is less than the key, lo rests on the last entry, so equality still has to
    // be checked.
    return entries[lo].name == key ? static_cast<int>(lo) : -1;
}

// Each turn of the loop reads one 512-byte header at h and steps over its data. A member of 1000
// bytes with its header at 0 has data at 512, padded to 1024, so the next header is at 1536. The
// order of the checks matters: each one makes the subtraction or cast after it valid.
bool WalkTar(Pack& pack)
{
    const char* bytes = pack.bytes.get();
    const size_t count = pack.byteCount;
    size_t h = 0;
    for (;;) {
        // Reached when the last member's data or padding runs up to or past the end of the bytes.
        // The members found are all kept, though the walk reports failure.
        if (h >= count) {
            LogPackError(pack.fileName, "ends without the closing zero block after " +
                                            std::to_string(pack.entries.size()) + " members");
            return false;
        }
        if (count - h < kBlock) {
            LogPackError(pack.fileName, "truncated header at offset " + std::to_string(h));
            return false;
        }
        const char* header = bytes + h;
        // A name that fills all 100 bytes has no closing NUL, so the length must be bounded.
        const size_t nameLength = strnlen(header, 100);
        if (nameLength == 0) {
            // The zero block that closes the archive; a header that has other
            // fields but no name is damage, and nothing after it can be trusted.
            for (size_t i = 0; i < kBlock; ++i) {
                if (header[i] != '\0') {
                    LogPackError(pack.fileName, "header without a name at offset " + std::to_string(h) +
                                                    "; the rest of the pack is not read");
                    return false;
                }
            }
            return true;
        }

        std::string rawName(header, nameLength);
        long long size = 0;
        if (!ParseTarSize(header + 124, size)) {
            LogPackError(pack.fileName, "member \"" + rawName + "\" has a damaged size field");
            return false;
        }
        const size_t dataOffset = h + kBlock;
        // The header was found to fit whole, so dataOffset is at most count and the subtraction
        // cannot wrap. The parsed size is never negative, which makes the cast exact.
        if (static_cast<unsigned long long>(size) > count - dataOffset) {
            LogPackError(pack.fileName, "member \"" + rawName + "\" of " + std::to_string(size) +
                                            " bytes reaches past the end of the pack");
            return false;
        }
        // PackEntry keeps offset and size as int; bounding their sum makes both casts below fit.
        if (dataOffset + static_cast<size_t>(size) > static_cast<size_t>(INT_MAX)) {
            LogPackError(pack.fileName, "member \"" + rawName + "\" lies beyond 2 GiB");
            return false;
        }

        std::string name = FoldNameCase(rawName);
        if (name.compare(0, 2, "./") == 0) name.erase(0, 2);
        // Folder entries end in "/" and hold no file, so they are left out, as is a bare "./",
        // which is empty by now. Skipped members still have their data stepped over.
        if (!name.empty() && name.back() != '/') {
            if (LeavesFolder(name)) {
                LogPackError(pack.fileName, "member \"" + rawName +
                                                "\" skipped: its name leads out of the content folder");
            } else {
                PackEntry entry;
                entry.name = std::move(name);
                entry.size = static_cast<int>(size);
                entry.offset = static_cast<int>(dataOffset);
                pack.entries.push_back(std::move(entry));
            }
        }
        // Data is padded to whole blocks.
        h = dataOffset + (static_cast<size_t>(size) + kBlock - 1) / kBlock * kBlock;
    }
}

PackedFiles& PackedFiles::Instance()
{
    // Both statics are initialised once even when threads race here, and the others wait until the
    // packs are loaded. The lambda uses store directly, because calling Instance from inside it
    // would re-enter its own initialisation.
    static PackedFiles store;
    static const bool built = [] {
        for (const std::string& name : FindDiskFiles("*.tar", 0, 0))
            store.AddTar(name);
        return true;
    }();
    (void)built;
    return store;
}

PackedFiles::PackedFiles() = default;
PackedFiles::~PackedFiles() = default;

bool PackedFiles::AddTar(const std::string& fileName)
{
    int size = 0;
    std::unique_ptr<char[]> bytes = ReadWholeFile(fileName, &size, 0);
    if (!bytes) return false;
    return AddTarBytes(fileName, std::move(bytes), static_cast<size_t>(size));
}

bool PackedFiles::AddTarBytes(const std::string& fileName, std::unique_ptr<char[]> bytes, size_t count)
{
    if (!bytes || count == 0) return false;
    auto pack = std::make_unique<Pack>();
    pack->fileName = fileName;
    pack->bytes = std::move(bytes);
    pack->byteCount = count;
    // The result is ignored on purpose of the contract: members read before any damage stay
    // usable, so a damaged tar is still added and true is returned.
    WalkTar(*pack);
    // Stable, so of two members of one name the first in the tar is found.
    std::stable_sort(pack->entries.begin(), pack->entries.end(),
                     [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    // The vector holds pointers to packs, so when it grows, the packs and the bytes that views
    // point to stay where they are.
    packs.push_back(std::move(pack));
    packsPresent = true;
    return true;
}

// Folds case first, then turns each run of separators of either kind into one "/":
// "Data\\/Ui//A.png" becomes "data/ui/a.png".
std::string PackedFiles::NormalizeName(const std::string& name)
{
    std::string lower = FoldNameCase(name);
    std::string out;
    out.reserve(lower.size());
    for (char c : lower) {
        if (c == '\\' || c == '/') {
            if (!out.empty() && out.back() == '/') continue;
            c = '/';
        }
        out += c;
    }
    return out;
}

bool PackedFiles::Exists(const std::string& name) const
{
    const std::string key = NormalizeName(name);
    for (const auto& pack : packs)
        if (pack->Find(key) >= 0) return true;
    return false;
}

bool PackedFiles::Load(const std::string& name, PackMember& member) const
{
    const std::string key = NormalizeName(name);
    for (const auto& pack : packs) {
        int index = pack->Find(key);
        if (index < 0) continue;
        const PackEntry& entry = pack->entries[index];
        member.data = reinterpret_cast<const unsigned char*>(pack->bytes.get()) + entry.offset;
        member.size = entry.size;
        // Rewinding the view matters to PngPackRead, which takes a position at the start as the
        // sign that the signature is still to be checked.
        member.readPosition = member.data;
        return true;
    }
    return false;
}

void PackedFiles::Release(const std::string&) const {}

// A name held by several packs is listed once for each of them, although Load serves only the
// first pack's copy.
std::vector<std::string> PackedFiles::FindFiles(const std::string& mask) const
{
    const std::string pattern = NormalizeName(mask);
    std::vector<std::string> found;
    for (const auto& pack : packs)
        for (const PackEntry& entry : pack->entries)
            if (WildcardMatch(entry.name, pattern)) found.push_back(entry.name);
    return found;
}
