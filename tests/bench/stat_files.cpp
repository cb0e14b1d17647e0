// Statistics files of a profile: 10 statistics with a "CountClick" column,
// written and read back at 1 000 and at 10 000 rows each. Prints rows per
// second, each time as a ratio to writing the same bytes synced / cutting
// the same text into lines, and the 10k/1k time ratio (10 means linear) of
// making the text and of reading (the synced writes are the disk's time).
#include "BenchMain.h"

#include "base/Statistics.h"

#include "platform/DurableFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const int kStatistics = 10;

template <class F>
double Ms(F f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Result {
    double writeMs = 0, formatMs = 0, readMs = 0, syncedBytesMs = 0, splitLinesMs = 0;
    std::size_t rowsRead = 0;
};

Result Measure(int rowsPerStatistic)
{
    GameInfo::PlayerInfo player;
    player.values.setString("uniqueName", "1");
    player.LoadStatInfo("bench");
    for (auto& item : player.statistics) {
        item.second.rows.clear();
        for (int r = 0; r < rowsPerStatistic; ++r) {
            MyDataStore row;
            row.setString("Click", "button" + std::to_string(r % 97));
            row.setString("Lvl", std::to_string(r));
            row.setString("Time", std::to_string(r * 0.25));
            item.second.rows.push_back(std::move(row));
        }
    }
    Result result;
    result.writeMs = Ms([&] { player.WriteStatFiles(); });
    GameInfo::PlayerInfo reader;
    reader.values.setString("uniqueName", "1");
    result.readMs = Ms([&] { reader.LoadStatInfo("bench"); });
    for (const auto& item : reader.statistics)
        result.rowsRead += item.second.rows.size();

    // References: the same bytes written synced, the same text cut into lines.
    std::string error;
    std::string all;
    for (const auto& item : player.statistics) {
        std::string text;
        result.formatMs += Ms([&] { text = Stats::FormatStatFile(item.second); });
        result.syncedBytesMs += Ms([&] { Platform::WriteFileSynced(userFolder + "reference.txt", text, error); });
        all += text;
    }
    std::size_t lines = 0;
    result.splitLinesMs = Ms([&] {
        std::istringstream in(all);
        std::string line;
        while (std::getline(in, line))
            lines += line.size() > 0 ? 1 : 0;
    });
    return lines > 0 ? result : Result();
}

} // namespace

HM_BENCH(stat_files)
{
    // Freed memory stays with the process, so that every run after the
    // warm-up measures the work and not the system handing out fresh pages
    // (which costs more than the reading itself on a virtual machine).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_stats_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    userFolder = folder.string() + "/";
    {
        std::ofstream info("StatInfo.xml");
        info << "<StatInfo>\n";
        for (int s = 0; s < kStatistics; ++s)
            info << "  <StatInFile nameStat=\"S" << s << "\" param=\"Click;CountClick;Lvl;Time;\" fileName=\"s" << s
                 << "\" typeFile=\".txt\"/>\n";
        info << "</StatInfo>\n";
    }

    Measure(10000);   // warms the caches, grows the heap and makes the folders
    const Result small = Measure(1000);
    const Result large = Measure(10000);
    const double rows = 10000.0 * kStatistics;
    std::printf("statistics files: %d statistics x 10000 rows with CountClick\n", kStatistics);
    std::printf("write: %.1f ms, %.0f rows/s, %.2f x writing the bytes synced (%.1f ms); the text alone: %.1f ms, "
                "10k/1k time %.1f\n",
                large.writeMs, rows / (large.writeMs / 1000.0), large.writeMs / large.syncedBytesMs,
                large.syncedBytesMs, large.formatMs, large.formatMs / small.formatMs);
    std::printf("read: %.1f ms, %.0f rows/s, 10k/1k time %.1f, %.2f x cutting the text into lines (%.1f ms)\n",
                large.readMs, rows / (large.readMs / 1000.0), large.readMs / small.readMs,
                large.readMs / large.splitLinesMs, large.splitLinesMs);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return large.rowsRead == std::size_t(rows) ? 0 : 1;
}
