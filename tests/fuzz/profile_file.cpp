// Player files from outside: any bytes are read as the working copy, saved
// and read back, with the stage values and the active ranch asked for.
#include "base/GameInfo.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        // A memory file system where there is one: every save syncs its file.
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        const std::string path = base + "/hm_fuzz_profile_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    userFolder = folder;
    for (const char* leftover : {"GameInfo.xml.bak", "GameInfo.xml.damaged", "GameInfo.xml.tmp"})
        std::filesystem::remove(folder + leftover);

    const std::string path = GameInfo::ProfilePath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    GameInfo first;
    first.SetPremiumMode(size % 2 == 1);
    first.Load();
    first.LoadGardenState();
    first.GetGardenStageValue();
    first.GetPurchase("Hive");
    first.GetNumberOfFinishedRanches();
    first.Save();

    GameInfo second;
    second.SetPremiumMode(size % 2 == 1);
    second.Load();
    second.getPlayerName(0);
    second.GetDogName();
    second.Save();
    gameInfoInstance = &gameInfo;
    return 0;
}
