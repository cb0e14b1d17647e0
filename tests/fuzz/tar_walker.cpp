// Fuzzes the tar walk and the lookups over whatever members it finds.
#include "core/PackedFiles.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::unique_ptr<char[]> bytes(new char[size]);
    std::memcpy(bytes.get(), data, size);
    PackedFiles store;
    store.AddTarBytes("fuzz.tar", std::move(bytes), size);
    for (const auto& pack : store.Packs()) {
        for (const PackEntry& entry : pack->entries) {
            PackMember member;
            // Every member whose name is in lookup form must be found.
            const bool lookupForm = PackedFiles::NormalizeName(entry.name) == entry.name;
            if (!store.Load(entry.name, member) && lookupForm) __builtin_trap();
            if (!lookupForm) continue;
            // Touch the first and last byte: both must lie inside the pack.
            volatile unsigned char sink = 0;
            if (member.size > 0) sink = member.data[0] ^ member.data[member.size - 1];
            (void)sink;
        }
    }
    store.FindFiles("*.png");
    store.FindFiles("a?*b");
    return 0;
}
