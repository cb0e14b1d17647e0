#pragma once
// The packed-file store: every "*.tar" of the content folder read whole into
// memory and indexed by lower-case member name, so files are served as
// pointers into the pack's bytes without a copy.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One member of a pack.
struct PackEntry {
    std::string name;  // lower case, leading "./" removed, "/" separators
    int size = 0;      // bytes of the member's data
    int offset = 0;    // start of the data from the start of the pack's bytes
};

// One tar file held in memory.
struct Pack {
    std::string fileName;              // the tar's name, for log lines
    std::vector<PackEntry> entries;    // sorted by name
    std::unique_ptr<char[]> bytes;
    size_t byteCount = 0;

    // Index of the member with that (normalised) name, or -1.
    int Find(const std::string& key) const;
};

// A caller's own view of one member. The bytes belong to the pack and stay
// valid to the end of the program; `readPosition` is the caller's read
// position (used by the PNG read callback).
struct PackMember {
    const unsigned char* data = nullptr;
    int size = 0;
    const unsigned char* readPosition = nullptr;
};

class PackedFiles {
public:
    // The process-wide store, built on the first call from the "*.tar"
    // files of the current folder.
    static PackedFiles& Instance();

    // An empty store (the process-wide one fills itself in Instance).
    PackedFiles();
    ~PackedFiles();
    PackedFiles(const PackedFiles&) = delete;
    PackedFiles& operator=(const PackedFiles&) = delete;

    // Reads a tar from disk and adds it after the packs already present.
    // False when the file is missing or empty.
    bool AddTar(const std::string& fileName);
    // Adds a tar already in memory (the store takes the bytes).
    bool AddTarBytes(const std::string& fileName, std::unique_ptr<char[]> bytes, size_t count);

    bool PacksPresent() const { return packsPresent; }

    // True when the normalised name is a member of one of the packs.
    bool Exists(const std::string& name) const;
    // Looks the name up, packs in order (the first that has it wins), and
    // fills the caller's view. False, with the view untouched, when no pack
    // holds it. Each caller gets its own view, so threads may read at once.
    bool Load(const std::string& name, PackMember& member) const;
    // Members stay in memory with their pack; nothing is freed.
    void Release(const std::string& name) const;
    // Member names matching the mask (normalised like a name), packs in
    // order and members in table order, as stored (lower case, "/").
    std::vector<std::string> FindFiles(const std::string& mask) const;

    const std::vector<std::unique_ptr<Pack>>& Packs() const { return packs; }

    // The lookup key of a name: lower case, every "\" a "/", no "//".
    static std::string NormalizeName(const std::string& name);

private:
    bool packsPresent = false;
    std::vector<std::unique_ptr<Pack>> packs;
};

// Walks the tar headers over `pack.bytes` and fills `pack.entries` (unsorted).
// Stops at the closing zero block, or with a log line naming the pack at
// anything that would lead past the end of the bytes; the members met until
// then are kept. Returns false when the walk stopped on damaged data.
bool WalkTar(Pack& pack);
