// The match-3 statistics file from outside. The input is the file's bytes:
// its records are read, a level's record is stored among them as at the
// level's end, and the written text must read back into the same text. Then
// the same bytes lie in a player's folder and the statistics screen works a
// level's result out over them ("calc stat"): the file read back must hold
// that level.
#include "base/GameInfo.h"
#include "statistics/Match3StatFile.h"
#include "statistics/Match3Statistic.h"

#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"

#include "../support/Match3StatWorld.h"

#include <tinyxml.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The statistics screen over a temporary user folder, made once.
Match3Statistic& Statistic()
{
    static std::unique_ptr<Match3Statistic> statistic;
    if (!statistic) {
        m3stattest::OpenStatWorld(std::filesystem::temp_directory_path().string() + "/hm_fuzz_m3stat_" +
                                      std::to_string(::getpid()) + "/",
                                  "Meadow", 2);
        TiXmlDocument doc;
        doc.Parse("<Match3Statistic name='Statistic'/>");
        statistic.reset(static_cast<Match3Statistic*>(CreateMatch3Statistic(doc.RootElement())));
        std::filesystem::create_directories(userFolder + "Log/1");
    }
    return *statistic;
}

} // namespace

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

    Match3Statistic& statistic = Statistic();
    const std::string path = Match3Statistic::StatFilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
    statistic.AcceptMessage(Message("start level"));
    statistic.AcceptMessage(Message("calc stat"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    bool found = false;
    for (const LevelStatRecord& record : ParseMatch3Stat(text.str()))
        found = found || record.nameL == "Meadow";
    if (!found)
        std::abort();
    return 0;
}
