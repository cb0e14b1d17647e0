#pragma once
// The level record of the match-3 statistics and the per-player file
// "Match3Stat.ods" that keeps one line per level: plain text, CRLF lines,
// columns separated by ';', a header line first.

#include <cstdint>
#include <string>
#include <vector>

struct LevelStatRecord {
    std::string nameL;
    int32_t timePass = 0;
    int32_t ChipsMoney = 0;
    int32_t levelTime = 0;
    int32_t countChips = 0;
    int32_t timeBonus = 0;
    int32_t countCustomers = 0;
    int32_t countGoldenCells = 0;
    int32_t countBomb1 = 0;
    int32_t countBomb2 = 0;
    int32_t countCoins = 0;
    int32_t bonusForTrophy = 0;
    int32_t countChipsNotOnGlodenCells = 0;
    int32_t countsplashes = 0;
    float countincredible = 1000.0f;
    int32_t countreshafles = 0;
    std::string levelType;
    int32_t TotalMoney = 0;
    int32_t countbomb3 = 0;
    std::vector<float> matchTimes;
    int32_t aceRun = 0;
    int32_t aceRunMax = 0;
};

// The file's first line, written as it stands (it ends with ';').
extern const char* const kMatch3StatHeader;

// The records of a file's text: the first line is skipped, then lines are
// read until an empty line, the line "end" or the end. Unreadable columns
// read as 0.
std::vector<LevelStatRecord> ParseMatch3Stat(const std::string& text);

// The whole file: header and one line per record, CRLF after each.
std::string FormatMatch3Stat(const std::vector<LevelStatRecord>& records);

// Puts `record` in place of the first one of the same name, or at the end.
void StoreMatch3Stat(std::vector<LevelStatRecord>& records, const LevelStatRecord& record);

// Replaces the file with `text` through a temporary file beside it, creating
// the folders first when needed. False (and the old file left alone) when
// it could not be written.
bool WriteMatch3StatFile(const std::string& path, const std::string& text);

// A float as the file keeps it: six significant digits, general notation.
std::string Match3StatFloat(float value);

// `value` truncated toward zero and held inside the int32 range; NaN gives 0.
int32_t SaturatingInt(double value);
