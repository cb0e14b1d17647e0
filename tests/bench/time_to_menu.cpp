// Starts the game on content/ as a player does (the shipped Settings.xml with
// its splashes, a fresh user folder), offscreen with null sound, and prints
// the time from the start of the process to the first frame of the hub's
// main menu, as a ratio to the splashes' own fixed fades and holds in the
// same run (the part of the wait that no loading can shorten). The first
// frame is the input feed's screenshot of frame 0, the first frame after
// loading; the run then closes.
//
//   bench_time_to_menu [runs]    (default 3; the best run is printed last)
#include "BenchGame.h"
#include "BenchMain.h"

#include "program/SplashesWidget.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The seconds from the start of the game to its first frame after loading,
// or a negative number when the run failed (said on stderr).
double TimeToMenu(const fs::path& game, const std::string& settings)
{
    char pattern[] = "/tmp/hm_bench_menu_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return -1.0;
    const fs::path home = made, run = home / "run", shot = home / "menu.ppm";
    fs::create_directories(run);
    std::ofstream(run / "Settings.xml") << settings;
    std::ofstream(home / "feed.txt") << "0 shot " << shot.string() << "\n1 quit\n";


    // The picture is whole once it holds the header and every pixel.
    const std::uintmax_t whole = std::string("P6\n1024 768\n255\n").size() + 1024u * 768u * 3u;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = benchgame::StartFedGame(game, run, home, pid);
    double seconds = -1.0;
    int status = 0;
    bool ended = false;
    while (spawned == 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(5)) {
        std::error_code ec;
        if (seconds < 0.0 && fs::file_size(shot, ec) >= whole && !ec)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (spawned == 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string log = ReadText(home / "data" / "Brevant Entertainment" / "Hollowmere" / "log.htm");
    if (spawned != 0)
        std::fprintf(stderr, "%s cannot be started\n", game.c_str());
    else if (seconds < 0.0)
        std::fprintf(stderr, "the game showed no first frame (exit status %d)\n", status);
    else if (log.find("Loading hub/shop_layer.xml") == std::string::npos) {
        std::fprintf(stderr, "the first frame was not the hub's\n");
        seconds = -1.0;
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return seconds;
}

} // namespace

HM_BENCH(time_to_menu)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path content = fs::path(HM_SOURCE_DIR) / "content";
    // The game beside the benchmarks' folder (build/tests/..).
    const fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "Hollowmere";

    // The shipped settings, with the content folder for "." and without the
    // image-information cache (the content folder is left as it is).
    std::string settings = ReadText(content / "Settings.xml");
    settings = std::regex_replace(settings, std::regex("path=\"\\.\""), "path=\"" + content.string() + "\"");
    settings = std::regex_replace(settings, std::regex("saveGfxFileInfo=\"true\""), "saveGfxFileInfo=\"false\"");
    std::smatch splashes;
    const int pictures = std::regex_search(settings, splashes, std::regex("numOfSplashes=\"([0-9]+)\""))
                             ? std::atoi(splashes[1].str().c_str())
                             : 0;
    const double fixed = SplashesWidget::PhaseSeconds(pictures);

    double best = -1.0;
    for (int i = 0; i < runs; ++i) {
        const double seconds = TimeToMenu(game, settings);
        if (seconds < 0.0)
            return 1;
        std::printf("run %d: the main menu's first frame after %.2f s = %.2f x the %d splashes' fixed %.1f s\n",
                    i + 1, seconds, seconds / fixed, pictures, fixed);
        if (best < 0.0 || seconds < best)
            best = seconds;
    }
    std::printf("time to the main menu (best of %d): %.2f s = %.2f x the splashes' fixed %.1f s\n", runs, best,
                best / fixed, fixed);
    return 0;
}
