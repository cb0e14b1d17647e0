// The match-3 statistics file from outside. The input is the file's bytes:
// its records are read, a level's record is stored among them as at the
// level's end, and the written text must read back into the same text.
#include "Match3StatFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<LevelStatRecord> records = ParseMatch3Stat(input);
    LevelStatRecord level;
    level.nameL = records.empty() ? std::string("Meadow") : records.front().nameL;
    level.levelType = "match3";
    level.ChipsMoney = INT32_MAX;
    level.timeBonus = INT32_MAX;
    level.bonusForTrophy = INT32_MIN;
    StoreMatch3Stat(records, level);
    const std::string written = FormatMatch3Stat(records);
    const std::vector<LevelStatRecord> again = ParseMatch3Stat(written);
    if (again.size() != records.size())
        std::abort();
    if (FormatMatch3Stat(again) != written)
        std::abort();
    return 0;
}
