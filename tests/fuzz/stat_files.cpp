// Statistics descriptions and files from outside. The input is the text of
// "StatInfo.xml", a zero byte, and the text of a statistics file: every
// description's columns read the file, the rows are written out again, and
// what is written must read back into the same rows.
#include "base/Statistics.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string description = input.substr(0, split);
    const std::string file = split == std::string::npos ? std::string() : input.substr(split + 1);

    std::map<std::string, GameInfo::Statistic> statistics;
    Stats::ParseStatInfo(description, "7", statistics);
    statistics["undeclared"].header = file.substr(0, file.find('\n') + 1);
    for (auto& item : statistics) {
        GameInfo::Statistic& statistic = item.second;
        const std::vector<std::string> columns = Stats::SplitColumns(statistic.header);
        Stats::ReadStatRows(file, columns, statistic.rows);
        const std::string written = Stats::FormatStatFile(statistic);
        if (statistic.header.find_first_of("\r\n") + 1 != statistic.header.size())
            continue;   // a header of several lines moves the rows
        std::vector<MyDataStore> again;
        Stats::ReadStatRows(written, columns, again);
        if (again.size() != statistic.rows.size())
            std::abort();
        for (std::size_t i = 0; i < again.size(); ++i)
            for (const std::string& column : columns)
                if (column != "CountClick" &&
                    again[i].getString(column, "") != statistic.rows[i].getString(column, ""))
                    std::abort();
    }
    return 0;
}
