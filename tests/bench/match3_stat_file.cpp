// The level result of a match-3 level ("calc stat") with a statistics file of
// 1 000 levels: the file read, the record replaced, the file written through
// a synced temporary file. Printed as a ratio to copying the same bytes the
// same durable way (read, synced write, rename), so the disk's sync cost is
// on both sides; also the in-memory part alone (parse, store, format) as a
// ratio to splitting the text into lines.
//
//   bench_match3_stat_file [rounds]    (default 20)
#include "BenchMain.h"

#include "base/GameInfo.h"
#include "statistics/Match3StatFile.h"
#include "statistics/Match3Statistic.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "platform/DurableFile.h"

#include "../support/Match3StatWorld.h"

#include <tinyxml.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

template <class F> double Seconds(int rounds, F work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

HM_BENCH(match3_stat_file)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string folder = "/tmp/hm_bench_m3stat_" + std::to_string(::getpid()) + "/";
    m3stattest::OpenStatWorld(folder, "Level500", 1);

    // 1 000 levels; the one played is in the middle, so it is replaced.
    std::vector<LevelStatRecord> records(1000);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].nameL = "Level" + std::to_string(i);
        records[i].ChipsMoney = int(i);
        records[i].matchTimes = {1.5f, 2.0f};
    }
    const std::string text = FormatMatch3Stat(records);
    const std::string path = Match3Statistic::StatFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;

    TiXmlDocument doc;
    doc.Parse("<Match3Statistic name='Statistic'/>");
    std::unique_ptr<Match3Statistic> statistic(static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement())));

    const double calc = Seconds(rounds, [&] { statistic->AcceptMessage(Message("calc stat")); });
    const std::string copy = folder + "copy.ods";
    const double copyBytes = Seconds(rounds, [&] {
        std::string error;
        const std::string bytes = ReadAll(path);
        Platform::WriteFileSynced(copy + ".new", bytes, error);
        Platform::ReplaceFile(copy + ".new", copy, error);
    });

    const double memory = Seconds(rounds * 5, [&] {
        std::vector<LevelStatRecord> parsed = ParseMatch3Stat(text);
        StoreMatch3Stat(parsed, statistic->record);
        volatile size_t size = FormatMatch3Stat(parsed).size();
        (void)size;
    });
    const double split = Seconds(rounds * 5, [&] {
        std::istringstream in(text);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        volatile size_t n = lines.size();
        (void)n;
    });

    const size_t lines = ParseMatch3Stat(ReadAll(path)).size();
    std::printf("match3_stat_file: %zu records, %zu bytes\n", lines, text.size());
    std::printf("calc stat: %.3f ms, copying the bytes durably: %.3f ms, ratio %.2f\n", calc * 1e3, copyBytes * 1e3,
                calc / copyBytes);
    std::printf("parse+store+format: %.3f ms, splitting into lines: %.3f ms, ratio %.2f\n", memory * 1e3,
                split * 1e3, memory / split);

    statistic.reset();
    Core::guiManager().DeleteAllLayers();
    Core::CloseLuaState();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return lines == 1000 ? 0 : 1;
}
