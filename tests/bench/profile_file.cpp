// Saving and loading a large player file: 20 profiles of 500 values and 10
// ranches with 20 purchase lists each. Prints ms per Save and per Load, the
// share of Save spent writing and syncing the file, and each as a ratio to
// TinyXML alone printing / parsing the same document in this run.
#include "BenchMain.h"

#include "base/GameInfo.h"

#include "platform/DurableFile.h"

#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Mean over all runs from one pair of clock readings, so a slow run raises the result. The count
// divides the total and must not be 0.
template <class F>
double MsPerRun(int runs, F f)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

// No call here selects a player, so the fill relies on AddNewPlayer leaving the new one active for
// the setters that follow.
void Fill(GameInfo& info)
{
    for (int p = 0; p < 20; ++p) {
        info.AddNewPlayer("Player " + std::to_string(p));
        for (int v = 0; v < 500; ++v) {
            const std::string name = "value" + std::to_string(v);
            // The remainder spreads the 500 values evenly, 125 of each kind: value5 has remainder
            // 1 and becomes the float 1.85.
            switch (v % 4) {
            case 0: info.setLocalInt(name, v * 37); break;
            case 1: info.setLocalFloat(name, v * 0.37f); break;
            case 2: info.setLocalString(name, "text of value " + std::to_string(v)); break;
            default: info.GetActivePlayer().values.addArrayElem(name, "item"); break;
            }
        }
        for (int r = 0; r < 10; ++r) {
            const std::string id = std::to_string(r);
            info.AddRanch(id);
            // SetGardenProgress and SetPurchase take no ranch id, so the ranch has to be selected
            // before them.
            info.SetActiveRanch(id);
            info.SetGardenProgress("12312312300000000000");
            for (int l = 0; l < 20; ++l) {
                GameInfo::PurchaseList list;
                // The four entries get first fields 1, 2, 3, 1 and second fields 0 to 3.
                for (int s = 0; s < 4; ++s)
                    list.push_back(PurchaseState{1 + s % 3, s});
                info.SetPurchase("Object" + std::to_string(l), list);
            }
        }
    }
}

} // namespace

HM_BENCH(profile_file)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_profile_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Set before the first Save. The slash is needed because file names are appended directly, as
    // for the scratch file below.
    userFolder = folder.string() + "/";

    GameInfo info;
    Fill(info);
    const int runs = 10;
    // An untimed save first, so the timed ones all find a file already there.
    info.Save();
    const double saveMs = MsPerRun(runs, [&] { info.Save(); });
    int loadedPlayers = 0;
    const double loadMs = MsPerRun(runs, [&] {
        // A fresh object for each run, so its construction and destruction count towards the load
        // time.
        GameInfo loaded;
        loaded.Load();
        loadedPlayers = loaded.getNumberOfPlayers();
    });

    std::ifstream in(GameInfo::ProfilePath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const std::string scratch = userFolder + "scratch.xml";
    // Writes the same bytes as the saved file, but to a scratch file, so the profile stays as Save
    // left it.
    const double syncedWriteMs = MsPerRun(runs, [&] { Platform::WriteFileSynced(scratch, text, error); });
    const double parseMs = MsPerRun(runs, [&] {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
    });
    // Parsed once outside the timing, so the next measure holds printing alone.
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    const double printMs = MsPerRun(runs, [&] {
        TiXmlPrinter printer;
        doc.Accept(&printer);
    });

    // A difference of two separate averages: 12 ms per save and 5 ms per synced write leave 7 ms,
    // which is 3.5 times a 2 ms print.
    const double saveApart = saveMs - syncedWriteMs;
    std::printf("profile file: %zu bytes, 20 profiles x 500 values x 10 ranches x 20 purchase lists\n", text.size());
    std::printf("save: %.2f ms (%.2f ms without the synced write) = %.2f x TinyXML printing (%.2f ms)\n", saveMs,
                saveApart, saveApart / printMs, printMs);
    std::printf("load: %.2f ms = %.2f x TinyXML parsing (%.2f ms)\n", loadMs, loadMs / parseMs, parseMs);
    std::filesystem::remove_all(folder);
    // The last timed load decides the exit code, so a file that does not give back 20 players
    // fails the bench.
    return loadedPlayers == 20 ? 0 : 1;
}
