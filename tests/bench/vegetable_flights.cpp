// Vegetables sent to the customers' table in one frame: 50 flights from the
// board and 50 bee rides, each start reading its settings from the files
// ("VegetablesOnTable.xml" for a flight, "Binuses_GUI.xml" for the bees),
// against the same starts with the settings held in memory. Prints the
// frame's milliseconds both ways and their ratio, the median of several
// rounds; a frame at 60 Hz has 16.7 ms.
#include "BenchMain.h"

#include "customers/CustomerTable.h"
#include "base/GameInfo.h"

#include "core/Log.h"
#include "core/Random.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const int kEach = 50;
const int kRounds = 15;

double FrameMs(VegetableContainer& table)
{
    table.SetupPiles();
    SeedRandom(3);
    const auto start = Clock::now();
    for (int i = 0; i < kEach; ++i) {
        table.FlyVegetableToPile(1 + i % 5, IPoint(400 + i, 300));
        table.BringVegetableByBees(1 + i % 5, IPoint(400 + i, 300));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

HM_BENCH(vegetable_flights)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_vegetables_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(HM_SOURCE_DIR "/content/VegetablesOnTable.xml", folder / "VegetablesOnTable.xml");
    std::filesystem::copy_file(HM_SOURCE_DIR "/content/Binuses_GUI.xml", folder / "Binuses_GUI.xml");
    std::filesystem::current_path(folder);
    appLog.Open((folder / "log.htm").string(), false);
    gameInfo.setActivePlayer("");
    gameInfo.setLocalString("curChipSet", "1,2,3,4,5");

    VegetableContainer table;
    std::vector<double> read, held;
    for (int round = 0; round < kRounds; ++round) {
        VegetableSettings::Release();
        read.push_back(FrameMs(table));
        VegetableSettings::Hold();
        held.push_back(FrameMs(table));
    }
    VegetableSettings::Release();
    const double r = Median(read), h = Median(held);
    std::printf("vegetable_flights: %d flights + %d bee rides in one frame: %.3f ms reading the settings at each "
                "start, %.3f ms with them held; ratio %.2f\n",
                kEach, kEach, r, h, h > 0.0 ? r / h : 0.0);

    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folder, ec);
    return 0;
}
