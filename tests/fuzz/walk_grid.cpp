// The walk grid and the purchase map from outside. The first 24 bytes are
// the controls: the bought level of each of the 20 purchase kinds (low two
// bits), the hold flag, the person number (0..4), the quest flag and quest
// number; the rest is PathMap.xml up to the first zero byte and
// PurchasesMaps.xml after it. Both files are loaded, then 20 searches run
// between points drawn from the controls, half of them with the quest on.
#include "ranch/Garden.h"
#include "people/PersParent.h"

#include "core/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const size_t kControls = 24;

bool WriteBytes(const char* name, const char* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

void NoBox(const std::string&, const std::string&) {}

struct World {
    World()
    {
        appLog.Open("/dev/null", false);
        SetErrorBoxHook(&NoBox);
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        folder = base + "/hm_fuzz_walk_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        PersParent::mapsLoaded = true;
    }
    std::filesystem::path folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < kControls)
        return 0;
    const char* files = reinterpret_cast<const char*>(data) + kControls;
    const size_t length = size - kControls;
    const char* zero = static_cast<const char*>(std::memchr(files, 0, length));
    const size_t gridLength = zero ? static_cast<size_t>(zero - files) : length;
    const size_t purchasesStart = zero ? gridLength + 1 : length;

    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(world.folder);
    if (WriteBytes("PathMap.xml", files, gridLength) &&
        WriteBytes("PurchasesMaps.xml", files + purchasesStart, length - purchasesStart)) {
        PersParent::LoadPathMap();
        PersParent::LoadPurchasesMaps();
        Garden garden("Garden");
        garden.purchaseKinds.assign(PersParent::kPurchaseKinds, PurchaseRecord());
        for (int kind = 0; kind < PersParent::kPurchaseKinds; ++kind)
            garden.SetPurchaseLevel(kind, data[kind] & 3);
        PersParent person(data[21] % 5);
        person.SetHold(data[20] & 1);
        uint32_t seed = data[22] | (data[23] << 8);
        auto next = [&seed] {
            seed = seed * 214013u + 2531011u;
            return static_cast<int>((seed >> 16) & 0x7FFF) % 1300 - 150;
        };
        for (int search = 0; search < 20; ++search) {
            if (search == 10)
                person.SetQuestTransparent(data[22] & 1, data[23] % 8 - 1);
            const IPoint from(next(), next());
            const IPoint to(next(), next());
            person.FindPath(from, to);
            for (const IPoint& cell : person.route)
                PersParent::IsOnHeightEdge(cell.x, cell.y);
        }
        person.SetQuestTransparent(false, 0);
    }
    std::filesystem::current_path(started);
    return 0;
}
