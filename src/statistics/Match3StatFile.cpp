/*
 * Keeps level statistics as text: a header line, then one line of 19 columns parted by ';' for
 * each level. ParseMatch3Stat turns such text into records, StoreMatch3Stat puts a result in by
 * level name, FormatMatch3Stat makes the whole text again, and WriteMatch3StatFile puts it on disk
 * through a temporary file. Column order is the contract between the header, ParseLine and
 * FormatMatch3Stat, so a change to one needs the other two. Damaged numbers are read leniently and
 * do not reject a line.
 */
#include "statistics/Match3StatFile.h"

#include "core/DiskFiles.h"
#include "core/Log.h"
#include "platform/DurableFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

// The parser skips this line without reading the names; columns are found by position alone.
const char* const kMatch3StatHeader =
    "nameL;timePass;levelTime;countChips;ChipsMoney;timeBonus;countCustomers;countGoldenCells;countBomb1;"
    "countBomb2;countCoins;bonusForTrophy;TotalMoney;countChipsNotOnGlodenCells;countsplashes;countreshafles;"
    "levelType;countbomb3;countincredible;";

// Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases are
// settled before the cast. The cast drops the fraction: 2.9 gives 2.
int32_t SaturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(value);
}

namespace {

// A column as a decimal integer ("%d" reading: leading blanks and a sign,
// then digits; 0 when none). Values past the int32 range are held at its ends.
int32_t ReadInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would be taken for
    // this number's.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin)
        return 0;
    // long long is wider than int32, so both limits are tested: "3000000000" fits the first but
    // comes back as INT32_MAX.
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN)
        return value < 0 ? INT32_MIN : INT32_MAX;
    return int32_t(value);
}

// Like ReadInt, gives 0 when no number is found and ignores what follows one, but large values are
// not held to a range.
float ReadFloat(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    return end == begin ? 0.0f : value;
}

// Splits at ';': the last column keeps the rest of the line.
std::vector<std::string> Columns(const std::string& line, std::size_t count)
{
    std::vector<std::string> columns;
    std::size_t start = 0;
    // Stops one column short of count, leaving the rest whole: "a;b;c;d" with count 3 gives "a",
    // "b" and "c;d".
    while (columns.size() + 1 < count) {
        const std::size_t semicolon = line.find(';', start);
        if (semicolon == std::string::npos)
            break;
        columns.push_back(line.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    columns.push_back(start <= line.size() ? line.substr(start) : std::string());
    // Pads a short line with empty columns, so ParseLine can index all 19; an empty number column
    // then reads as 0.
    columns.resize(count);
    return columns;
}

LevelStatRecord ParseLine(const std::string& line)
{
    const std::vector<std::string> c = Columns(line, 19);
    LevelStatRecord r;
    r.nameL = c[0];
    r.timePass = ReadInt(c[1]);
    r.levelTime = ReadInt(c[2]);
    r.countChips = ReadInt(c[3]);
    r.ChipsMoney = ReadInt(c[4]);
    r.timeBonus = ReadInt(c[5]);
    r.countCustomers = ReadInt(c[6]);
    r.countGoldenCells = ReadInt(c[7]);
    r.countBomb1 = ReadInt(c[8]);
    r.countBomb2 = ReadInt(c[9]);
    r.countCoins = ReadInt(c[10]);
    r.bonusForTrophy = ReadInt(c[11]);
    r.TotalMoney = ReadInt(c[12]);
    r.countChipsNotOnGlodenCells = ReadInt(c[13]);
    r.countsplashes = ReadInt(c[14]);
    r.countreshafles = ReadInt(c[15]);
    r.levelType = c[16];
    r.countbomb3 = ReadInt(c[17]);
    r.countincredible = ReadFloat(c[18]);
    return r;
}

} // namespace

// The classic locale writes a point in the number whatever the global locale is. The stream's
// default of six significant digits applies: 1234567 becomes 1.23457e+06.
std::string Match3StatFloat(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Drops everything up to the first line break as the header, so text without a line break yields
// no records.
std::vector<LevelStatRecord> ParseMatch3Stat(const std::string& text)
{
    std::vector<LevelStatRecord> records;
    std::size_t start = text.find('\n');
    if (start == std::string::npos)
        return records;
    ++start;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Lines are written with CR LF but cut at LF, and the CR would otherwise stick to the last
        // column and hide an empty line or "end".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // An empty line ends the table just as "end" does; whatever follows is ignored.
        if (line.empty() || line == "end")
            break;
        records.push_back(ParseLine(line));
        // The last record needs no line break after it.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return records;
}

std::string FormatMatch3Stat(const std::vector<LevelStatRecord>& records)
{
    std::string out = std::string(kMatch3StatHeader) + "\r\n";
    for (const LevelStatRecord& r : records) {
        // The stored TotalMoney is not used; the total is worked out again from its three parts.
        // Adding in double avoids int overflow, so 2000000000 + 500000000 is written as
        // 2147483647.
        const int32_t total = SaturatingInt(double(r.ChipsMoney) + r.timeBonus + r.bonusForTrophy);
        const int32_t ints[] = {r.timePass,       r.levelTime,     r.countChips, r.ChipsMoney,
                                r.timeBonus,      r.countCustomers, r.countGoldenCells,
                                r.countBomb1,     r.countBomb2,    r.countCoins, r.bonusForTrophy,
                                total,            r.countChipsNotOnGlodenCells, r.countsplashes,
                                r.countreshafles};
        // Neither nameL nor levelType is escaped, so they must hold no ';' or line break, or the
        // columns shift on reading.
        out += r.nameL;
        for (int32_t value : ints)
            out += ";" + std::to_string(value);
        out += ";" + r.levelType + ";" + std::to_string(r.countbomb3) + ";" + Match3StatFloat(r.countincredible) +
               "\r\n";
    }
    return out;
}

void StoreMatch3Stat(std::vector<LevelStatRecord>& records, const LevelStatRecord& record)
{
    for (LevelStatRecord& old : records)
        if (old.nameL == record.nameL) {
            // Replacing in place keeps the order of the levels and adds no second line for a name.
            old = record;
            return;
        }
    records.push_back(record);
}

bool WriteMatch3StatFile(const std::string& path, const std::string& text)
{
    // The text goes to a neighbouring file first, so a failed write leaves the old file as it was.
    const std::string temporary = path + ".new";
    std::string error;
    bool written = Platform::WriteFileSynced(temporary, text, error);
    if (!written) {
        // The folder may be what is missing, so it is created and the write tried once more. For
        // "a/b/c.txt" the folder passed on is "a/b/".
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            CreateDirectories(path.substr(0, slash + 1));
        written = Platform::WriteFileSynced(temporary, text, error);
    }
    // The result is true when both the write and the replacement succeeded; if the latter fails,
    // the temporary file is removed.
    if (written && !Platform::ReplaceFile(temporary, path, error)) {
        DeleteFileByName(temporary);
        written = false;
    }
    if (!written)
        appLog.WriteError("Match3Stat", "Could not write " + path + " (" + error + "); the old file stays");
    return written;
}
