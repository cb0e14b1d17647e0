// The game's resident memory beside the textures it holds: the game runs on
// content/ offscreen (null sound, no splashes, a player with 150 coins) and
// an input feed walks it from the main menu over the ranch's shop to a
// match-3 level of the content. At a frame of each screen this program reads
// the game's resident memory (VmRSS, and the peak VmHWM so far) and, from
// the frame log (HM_FRAME_LOG), the bytes of the textures loaded then. With
// software GL every texture lives in system memory, so the goal is resident
// memory within 1.3 x the texture bytes + 150 MB; the ratio printed is the
// resident memory to that bound (at or under 1 meets it).
//
//   bench_memory
#include "BenchGame.h"
#include "BenchMain.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace fs = std::filesystem;

namespace {

// A click takes the load screen away; Play at (160, 470) leads from the
// menu to the ranch's shop; (890, 50) opens the level chooser and plays the
// next level.
const char* const kFeed = "66 down 512 300\n67 up 512 300\n"
                          "300 move 160 470\n302 down 160 470\n304 up 160 470\n"
                          "700 move 890 50\n702 down 890 50\n704 up 890 50\n"
                          "790 move 890 50\n792 down 890 50\n794 up 890 50\n"
                          "1300 quit\n";

// A screen, the frame at which it is measured and the log line that shows
// the run reached it.
struct Screen {
    const char* name;
    long frame;
    const char* logged;
};

const Screen kScreens[] = {
    {"main menu", 250, "GetState 3"},
    {"ranch (the shop)", 650, "GetState 1"},
    {"match-3 level", 1200, "Start Match3 Level"},
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Profile()
{
    auto entry = [](const char* name, const char* type, const char* value) {
        return std::string("      <DataElem name=\"") + name + "\" type=\"" + type + "\" value=\"" + value + "\" />\n";
    };
    return std::string("<root>\n  <GameInfo version=\"1\">\n    <DataElem name=\"StartCash\" type=\"int\" value=\"150\" />\n") +
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n" +
           entry("ActivePlayer", "string", "Player") + entry("ActiveRanch", "string", "0") +
           entry("Cash", "int", "150") + entry("GardenLevelNumber", "int", "0") +
           entry("next level type", "string", "match3") +
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n"
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000000000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

// A "Vm...:" figure of /proc/PID/status in bytes, -1 when not found.
long long StatusBytes(pid_t pid, const char* key)
{
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find(key);
    if (at == std::string::npos)
        return -1;
    return std::atoll(status.c_str() + at + std::string(key).size()) * 1024;
}

// The texture bytes of the frame log's line of `frame` (or, when that frame
// was not logged, of the first later one); -1 while there is none. Only
// whole lines count: the game may be writing the last one.
long long TextureBytesAt(const fs::path& frames, long frame)
{
    const std::string text = ReadText(frames);
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::istringstream fields(text.substr(at, end - at));
        long number = 0, pictures = 0;
        double ms = 0.0;
        long long fragments = 0, textures = -1;
        if (fields >> number >> ms >> pictures >> fragments >> textures && number >= frame)
            return textures;
    }
    return -1;
}

// What the resident memory of a process is made of, in bytes, from the
// mappings of /proc/PID/smaps: files mapped (the program, its libraries
// and their data), the heap of brk and the anonymous mappings (large
// allocations, the other threads' heaps, the GL driver's textures).
struct Resident {
    long long files = 0, heap = 0, anonymous = 0;
};

Resident ResidentParts(pid_t pid)
{
    Resident parts;
    std::istringstream smaps(ReadText("/proc/" + std::to_string(pid) + "/smaps"));
    std::string line;
    long long* kind = &parts.anonymous;
    while (std::getline(smaps, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            *kind += std::atoll(line.c_str() + 4) * 1024;
            continue;
        }
        const std::size_t dash = line.find('-');
        if (dash == std::string::npos || dash == 0 || line.find(':') < dash)
            continue;   // another field of the mapping
        // "start-end perms offset dev inode [name]": the name is the sixth.
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode >> name;
        kind = name.rfind('/', 0) == 0 ? &parts.files : name == "[heap]" ? &parts.heap : &parts.anonymous;
    }
    return parts;
}

struct Sample {
    long long rss = -1, peak = -1, textures = -1;
    Resident parts;
};

} // namespace

HM_BENCH(memory)
{
    const fs::path content = fs::path(HM_SOURCE_DIR) / "content";
    const fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "Hollowmere";
    char pattern[] = "/tmp/hm_bench_memory_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 1;
    const fs::path home = made, run = home / "run", user = home / "data" / "Brevant Entertainment" / "Hollowmere";
    fs::create_directories(run);
    fs::create_directories(user);
    std::ofstream(run / "Settings.xml")
        << "<Settings path=\"" << content.string()
        << "\" locale=\"English\" textSpeed=\"1.0\" codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\""
           " useCompressedData=\"false\" forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
           " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n";
    std::ofstream(user / "GameInfo.xml") << Profile();
    std::ofstream(home / "feed.txt") << kFeed;
    const fs::path frames = home / "frames.txt";

    pid_t pid = -1;
    const int spawned = benchgame::StartFedGame(game, run, home, pid, frames);

    // Each screen is read as soon as the frame log has passed its frame (the
    // game stays on the screen for a hundred frames more).
    std::vector<Sample> samples(std::size(kScreens));
    std::size_t next = 0;
    int status = 0;
    bool ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (spawned == 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(10)) {
        if (next < samples.size()) {
            const long long textures = TextureBytesAt(frames, kScreens[next].frame);
            if (textures >= 0) {
                samples[next].rss = StatusBytes(pid, "VmRSS:");
                samples[next].peak = StatusBytes(pid, "VmHWM:");
                samples[next].textures = textures;
                samples[next].parts = ResidentParts(pid);
                ++next;
            }
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (spawned == 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    const std::string log = ReadText(user / "log.htm");
    std::error_code ec;
    fs::remove_all(home, ec);
    if (spawned != 0) {
        std::fprintf(stderr, "%s cannot be started\n", game.c_str());
        return 1;
    }
    int failed = 0;
    const double mb = 1024.0 * 1024.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (s.rss < 0 || log.find(kScreens[i].logged) == std::string::npos) {
            std::fprintf(stderr, "%s: the run did not reach it\n", kScreens[i].name);
            ++failed;
            continue;
        }
        const double bound = 1.3 * double(s.textures) + 150.0 * mb;
        std::printf("%s (frame %ld): resident %.0f MB (peak %.0f MB), textures %.0f MB; "
                    "resident / (1.3 x textures + 150 MB) = %.2f\n"
                    "    resident: files mapped %.0f MB, heap %.0f MB, other anonymous %.0f MB\n",
                    kScreens[i].name, kScreens[i].frame, double(s.rss) / mb, double(s.peak) / mb,
                    double(s.textures) / mb, double(s.rss) / bound, double(s.parts.files) / mb,
                    double(s.parts.heap) / mb, double(s.parts.anonymous) / mb);
    }
    return failed ? 1 : 0;
}
