// Pack lookups per second over mixed-case names, and pack load time per MiB.
#include "BenchMain.h"

#include "core/PackedFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Lays out one tar member: name at offset 0, size as octal text at 124, type '0' (a plain file) at
// 156. The copy stops at 99 bytes so the 100-byte name field keeps a closing zero.
void AppendMember(std::string& tar, const std::string& name, size_t size)
{
    std::string header(512, '\0');
    std::memcpy(&header[0], name.data(), std::min<size_t>(name.size(), 99));
    std::snprintf(&header[124], 12, "%011o", static_cast<unsigned>(size));
    header[156] = '0';
    tar += header;
    tar.append(size, 'd');
    // Data is padded to whole 512-byte blocks. The outer remainder turns a full block of padding
    // into none: 1024 needs 0 bytes, while 1061 leaves 37 over and needs 475.
    tar.append((512 - size % 512) % 512, '\0');
}

}  // namespace

HM_BENCH(file_lookup)
{
    const int members = 5000;
    const int lookups = 100000;
    const char* folders[] = {"Textures/Garden/", "Sounds/", "Scripts/Layers/", "Animations/Farm/", "Fonts/"};

    std::vector<std::string> names;
    std::string tar;
    for (int i = 0; i < members; ++i) {
        std::string name = std::string(folders[i % 5]) + "Item_" + std::to_string(i) + (i % 3 ? ".png" : ".xml");
        // Sizes run from 1024 to 5119 bytes, so both padded and exact members occur.
        AppendMember(tar, name, 1024 + (i * 37) % 4096);
        names.push_back(name);
    }
    // Two zero blocks mark the end of a tar archive.
    tar.append(1024, '\0');

    const auto path = std::filesystem::temp_directory_path() / "hm_bench_file_lookup.tar";
    if (FILE* f = std::fopen(path.string().c_str(), "wb")) {
        std::fwrite(tar.data(), 1, tar.size(), f);
        std::fclose(f);
    }

    // Load: read from disk, walk the headers, sort the table.
    const int loads = 10;
    PackedFiles store;
    auto start = Clock::now();
    for (int i = 0; i < loads; ++i) {
        // A fresh store each pass keeps members from piling up over the ten loads.
        PackedFiles scratch;
        scratch.AddTar(path.string());
    }
    const double loadSeconds = Seconds(start) / loads;
    store.AddTar(path.string());
    const double mib = tar.size() / (1024.0 * 1024.0);

    // Lookups: names in other cases and with "\" separators; one in ten misses.
    std::vector<std::string> queries;
    queries.reserve(lookups);
    for (int i = 0; i < lookups; ++i) {
        // 7919 shares no factor with 5000, so each run of 5000 queries visits every name once, in
        // scattered order.
        std::string q = names[(i * 7919) % members];
        for (size_t c = 0; c < q.size(); ++c) {
            if (q[c] == '/') q[c] = '\\';
            else if ((c + i) % 3 == 0) q[c] = static_cast<char>(std::toupper(static_cast<unsigned char>(q[c])));
        }
        // These make 10,000 of the 100,000 queries miss.
        if (i % 10 == 0) q += ".missing";
        queries.push_back(q);
    }
    int found = 0;
    start = Clock::now();
    for (const std::string& q : queries) {
        PackMember member;
        found += store.Load(q, member) ? 1 : 0;
    }
    const double lookupSeconds = Seconds(start);

    std::printf("pack: %d members, %.2f MiB\n", members, mib);
    std::printf("load: %.3f ms per pack, %.3f ms per MiB\n", loadSeconds * 1e3, loadSeconds * 1e3 / mib);
    std::printf("lookups: %d (%d found) in %.3f ms = %.0f lookups/s\n", lookups, found, lookupSeconds * 1e3,
                lookups / lookupSeconds);
    std::filesystem::remove(path);
    // Exactly 90,000 hits are expected; another count makes the bench fail.
    return found == lookups - lookups / 10 ? 0 : 1;
}
