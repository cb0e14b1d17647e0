// The game's screens as a player sees them, frame by frame, and the moves
// between them: the game runs on content/ offscreen (null sound, no
// splashes, a player with 150 coins). In the first run an input feed walks
// it from the main menu over the ranch to the shop, waits there until the
// ranch's persons are about and its rain has come, and plays a match-3
// level of the content. In the second the player has a hidden-object search
// of the ranch saved: Play opens it, and two clicks finish it. In the third,
// in developer mode, a match-3 level starts and the developer key 'q' wins
// it, which brings the statistics screen (the developer mode's demo layers
// lie under the game there); its button leads back to the shop, and the
// shop's trophy button into the trophy room. The game logs each frame's
// working time and pictures, every fourth frame's fragments, the frames it
// draws while it loads and the log's lines between the frames
// (HM_FRAME_LOG). For each screen the median of the other frames is printed
// with its frames per second, and as a ratio to the same number of plain
// pictures (the quads of bench_draw_quads) covering as many pixels as the
// screen's frames shade, drawn by this program after the runs; then how
// long the player waits for a frame there (median, 99th percentile, the
// frames over 50 ms). For each move between screens (a press, or the
// program's start, to the first frame of the next screen: the frame after
// its loading that follows the log line the next screen writes) the same
// figures of its frames, loading ones included, and its duration.
//
//   bench_screens [rounds]    (default 1; each round is one run of each)
#include "BenchGame.h"
#include "BenchMain.h"
#include "RawGl.h"

#include "render/Draw2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>


namespace fs = std::filesystem;

namespace {

// A screen's run, its frames in the feed's numbering, and the log line that
// shows the run reached it (none: the run's picture at kShotFrame shows it).
struct Screen {
    const char* name;
    int run;
    long first, last;
    const char* logged;
};

// A click takes the load screen away; Play at (160, 470) leads from the
// menu to the shop; (890, 50) opens the level chooser and plays the next
// level.
const char* const kFeed = "66 down 512 300\n67 up 512 300\n"
                          "300 move 160 470\n302 down 160 470\n304 up 160 470\n"
                          "2100 move 890 50\n2102 down 890 50\n2104 up 890 50\n"
                          "2190 move 890 50\n2192 down 890 50\n2194 up 890 50\n"
                          "2900 quit\n";

// Play opens the saved search; the apple (338, 275) and the bell (574, 345)
// end it.
const char* const kSearchFeed = "66 down 512 300\n67 up 512 300\n"
                                "300 move 160 470\n302 down 160 470\n304 up 160 470\n"
                                "720 move 338 275\n722 down 338 275\n723 up 338 275\n"
                                "760 move 574 345\n762 down 574 345\n763 up 574 345\n"
                                "800 quit\n";

// Play leads to the shop; the level chooser plays the next level, 'q' wins
// it and the statistics screen stays; the picture of frame kShotFrame
// ("SHOT" is replaced by its file) shows that screen. Its button (512, 204)
// leads back to the shop, whose trophy button (60, 713) opens the trophy
// room.
const long kShotFrame = 1450;
const char* const kStatisticsFeed = "66 down 512 300\n67 up 512 300\n"
                                    "300 move 160 470\n302 down 160 470\n304 up 160 470\n"
                                    "500 move 890 50\n502 down 890 50\n504 up 890 50\n"
                                    "590 move 890 50\n592 down 890 50\n594 up 890 50\n"
                                    "1000 type q\n1450 shot SHOT\n"
                                    "1460 move 512 204\n1462 down 512 204\n1464 up 512 204\n"
                                    "1600 move 60 713\n1602 down 60 713\n1604 up 60 713\n"
                                    "1640 quit\n";

const Screen kScreens[] = {
    {"main menu over the ranch", 0, 120, 299, "GetState 3"},
    {"shop", 0, 420, 599, "GetState 1"},
    {"ranch with persons and rain", 0, 1850, 2049, "GetState 1"},
    {"match-3 level of the content", 0, 2600, 2879, "Start Match3 Level"},
    {"hidden-object level", 1, 450, 699, "RanchISpyLogic Init Bee"},
    {"statistics screen", 2, 1100, 1399, nullptr},
};

// A move between screens: it starts with the frame after the feed's frame
// `from` (the press; -1: the program's start) and ends with the first frame
// after its loading that follows the first log line holding `until` after
// the start (none: the first frame after the start's loading).
struct Move {
    const char* name;
    int run;
    long from;
    const char* until;
};

const Move kMoves[] = {
    {"load screen at start", 0, -1, nullptr},
    {"main menu's Play to the shop", 0, 304, "GetState 3"},
    {"shop's Play to the match-3 board", 0, 2104, "Start Match3 Level"},
    {"level's end to the statistics", 2, 1000, "Match3Statistic: the screen shows a total of "},
    {"statistics back to the shop", 2, 1464, "GardenFade: the ranch is open"},
    {"shop into the trophy room", 2, 1604, "TrophyRoom: the room opens"},
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The player of the first run; the second's has a search of the ranch saved
// with its apple and bell still hidden; the third's the developer mode on.
std::string Profile(int run)
{
    auto entry = [](const char* name, const char* type, const char* value) {
        return std::string("      <DataElem name=\"") + name + "\" type=\"" + type + "\" value=\"" + value + "\" />\n";
    };
    return std::string("<root>\n  <GameInfo version=\"1\">\n    <DataElem name=\"StartCash\" type=\"int\" value=\"150\" />\n") +
           (run == 2 ? "    <DataElem name=\"DevMode\" type=\"bool\" value=\"1\" />\n" : "") +
           "  </GameInfo>\n  <Players>\n    <Player name=\"Player\" TotalTime=\"0\">\n" +
           entry("ActivePlayer", "string", "Player") + entry("ActiveRanch", "string", "0") +
           entry("Cash", "int", "150") + entry("GardenLevelNumber", "int", "0") +
           entry("next level type", "string", "match3") +
           "      <Lua_Info />\n      <ShowedHints />\n      <HistoryInfo />\n      <Bonuses />\n" +
           (run == 1 ? "      <SavedRanchISpy nameISpy=\"Bee\">\n        <item id=\"0\" />\n        <item id=\"2\" />\n"
                       "      </SavedRanchISpy>\n"
                     : "") +
           "      <Ranches>\n        <OneRanch ranchId=\"0\">\n"
           "          <GardenProgress value=\"00000000000000000000\" />\n"
           "          <DogName value=\"Rex\" />\n          <RanchName value=\"Home\" />\n"
           "        </OneRanch>\n      </Ranches>\n    </Player>\n  </Players>\n"
           "  <ActivePlayer name=\"Player\" />\n</root>\n";
}

struct Frame {
    long number;           // the feed's frame (it stands still while the game loads)
    double ms;             // the frame's work
    long pictures;
    long long fragments;   // -1 not counted
    bool loading;
    double seen;           // how long the player waited for it
    double at;             // ms since the run's frame log opened, at its end
    std::vector<std::string> notes;   // the log's lines written before it
};

// A frame log: the frames in order.
std::vector<Frame> ReadFrames(const fs::path& path)
{
    std::vector<Frame> frames;
    std::ifstream in(path);
    std::vector<std::string> notes;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0) {
            notes.push_back(line.substr(2));
            continue;
        }
        std::istringstream fields(line);
        Frame frame;
        long long textures = 0;
        int loading = 0;
        if (!(fields >> frame.number >> frame.ms >> frame.pictures >> frame.fragments >> textures >> loading >>
              frame.seen >> frame.at))
            continue;
        frame.loading = loading != 0;
        frame.notes.swap(notes);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Whether the statistics screen's parchment fills the middle of the
// picture (a binary PPM of 1024 x 768).
bool ShowsParchment(const fs::path& shot)
{
    const std::string data = ReadText(shot);
    const std::string header = "P6\n1024 768\n255\n";
    if (data.size() != header.size() + size_t(1024) * 768 * 3 || data.compare(0, header.size(), header) != 0)
        return false;
    for (int y = 250; y <= 350; y += 50)
        for (int x = 350; x <= 650; x += 100) {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(data.data()) + header.size() + (size_t(y) * 1024 + size_t(x)) * 3;
            if (p[0] < 215 || p[1] < 200 || p[2] < 170)
                return false;
        }
    return true;
}

// One run of the game; its frames in order, empty when it failed. `which`
// picks the run (0 to 2); `shown` tells whether the picture of kShotFrame
// (third run) shows the statistics screen.
std::vector<Frame> RunGame(const fs::path& game, const fs::path& content, int which, std::string& log, bool& shown)
{
    std::vector<Frame> frames;
    char pattern[] = "/tmp/hm_bench_screens_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return frames;
    const fs::path home = made, run = home / "run", user = home / "data" / "Brevant Entertainment" / "Hollowmere";
    fs::create_directories(run);
    fs::create_directories(user);
    std::ofstream(run / "Settings.xml")
        << "<Settings path=\"" << content.string()
        << "\" locale=\"English\" textSpeed=\"1.0\" codepage=\"0\" ignoreSpaces=\"false\" numOfSplashes=\"0\""
           " useCompressedData=\"false\" forceNativeResolution=\"false\" loadStream=\"true\" premium=\"false\""
           " SitePath=\"https://example.org/\" GoToSite=\"false\" saveGfxFileInfo=\"false\"/>\n";
    std::ofstream(user / "GameInfo.xml") << Profile(which);
    std::string feed = which == 2 ? kStatisticsFeed : which == 1 ? kSearchFeed : kFeed;
    const fs::path shot = home / "shot.ppm";
    if (which == 2)
        feed.replace(feed.find("SHOT"), 4, shot.string());
    std::ofstream(home / "feed.txt") << feed;

    pid_t pid = -1;
    const int spawned = benchgame::StartFedGame(game, run, home, pid, home / "frames.txt");
    int status = 0;
    bool ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (spawned == 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(10)) {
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
    log = ReadText(user / "log.htm");
    if (spawned != 0) {
        std::fprintf(stderr, "%s cannot be started\n", game.c_str());
    } else if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the game did not end by itself (status %d)\n", status);
    } else {
        frames = ReadFrames(home / "frames.txt");
        shown = which == 2 && ShowsParchment(shot);
    }
    // HM_BENCH_KEEP=1 keeps the run's folder (its log and frame log).
    const char* keep = std::getenv("HM_BENCH_KEEP");
    if (keep && std::string(keep) == "1") {
        std::fprintf(stderr, "the run's folder: %s\n", home.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    return frames;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The value that `share` of the values do not exceed (the nearest rank).
double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::min(std::max(rank, size_t(1)), values.size()) - 1];
}

long Over(const std::vector<double>& values, double limit)
{
    return long(std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; }));
}

// What the player waits for a frame: median, 99th percentile, the frames
// over 50 ms of all and the longest.
std::string WaitFigures(const std::vector<double>& seen)
{
    char text[160];
    std::snprintf(text, sizeof text, "median %6.2f ms, p99 %7.2f ms, %3ld of %5zu frames over 50 ms (longest %.1f)",
                  Median(seen), Percentile(seen, 0.99), Over(seen, 50.0), seen.size(),
                  seen.empty() ? 0.0 : *std::max_element(seen.begin(), seen.end()));
    return text;
}

// The frames of a move in `frames` ([first, last] by index); false when
// the run never got there.
bool FindMove(const std::vector<Frame>& frames, const Move& move, size_t& first, size_t& last)
{
    size_t i = 0;
    if (move.from >= 0) {
        // The press's frame is the last loaded frame of its number.
        while (i < frames.size() && (frames[i].number < move.from || frames[i].loading))
            ++i;
        if (i == frames.size())
            return false;
        ++i;
    }
    first = i;
    bool met = move.until == nullptr;
    for (; i < frames.size(); ++i) {
        for (const std::string& note : frames[i].notes)
            met = met || note.find(move.until) != std::string::npos;
        if (met && !frames[i].loading) {
            last = i;
            return true;
        }
    }
    return false;
}

// The median frame of `pictures` plain square pictures of bench_draw_quads'
// 64 x 64 texture, together `fragments` pixels, each drawn as the engine
// draws a picture (its texture bound once), timed as the game's frames are:
// from the start of the drawing to the end of the present.
double QuadFrame(unsigned texture, long pictures, double fragments, int frames)
{
    Platform::GlDevice& gl = renderDevice.GetDevice();
    const int side =
        std::min(std::max(int(std::lround(std::sqrt(fragments / double(std::max(pictures, 1L))))), 1), bench::kHeight);
    const int roomX = std::max(bench::kWidth - side, 1), roomY = std::max(bench::kHeight - side, 1);
    gl.SetTexture(0, texture);
    std::vector<double> times;
    for (int f = 0; f < frames; ++f) {
        const auto a = std::chrono::steady_clock::now();
        renderDevice.BeginScene();
        renderDevice.ResetViewport();
        renderDevice.Begin2D();
        bench::EngineStates();
        gl.SetTexture(0, texture);
        for (long i = 0; i < pictures; ++i)
            DrawIRect(IRect(int((i * 37) % roomX), int((i * 53) % roomY), side, side));
        renderDevice.End2D();
        renderDevice.EndScene();
        renderDevice.Present();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    return Median(times);
}

} // namespace

HM_BENCH(screens)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const fs::path content = fs::path(HM_SOURCE_DIR) / "content";
    // The game beside the benchmarks' folder (build/tests/..).
    const fs::path game = fs::canonical("/proc/self/exe").parent_path().parent_path() / "Hollowmere";

    const int screens = int(sizeof kScreens / sizeof kScreens[0]);
    std::vector<std::vector<double>> ms(screens);
    std::vector<double> pictures(screens, 0.0), fragments(screens, 0.0);
    std::vector<long> counted(screens, 0), fragmentFrames(screens, 0);
    std::vector<std::vector<double>> seen(screens);
    const int moves = int(sizeof kMoves / sizeof kMoves[0]);
    std::vector<std::vector<double>> moveSeen(moves), moveTimes(moves);
    // A move's frames, and those drawn while the game loaded (the others
    // are 1/60 s of game time each: the fades and animations it plays).
    std::vector<long> moveFrames(moves, 0), moveLoading(moves, 0);
    for (int round = 0; round < rounds; ++round) {
        for (int run = 0; run < 3; ++run) {
            std::string log;
            bool shown = false;
            const std::vector<Frame> frames = RunGame(game, content, run, log, shown);
            if (frames.empty()) {
                std::fprintf(stderr, "the game's run logged no frames\n");
                return 1;
            }
            for (int s = 0; s < screens; ++s) {
                const Screen& screen = kScreens[s];
                if (screen.run != run)
                    continue;
                if (screen.logged ? log.find(screen.logged) == std::string::npos : !shown) {
                    std::fprintf(stderr, "the run did not reach the %s (%s)\n", screen.name,
                                 screen.logged ? ("no \"" + std::string(screen.logged) + "\" in its log").c_str()
                                               : "its picture does not show it");
                    return 1;
                }
                // Frames that counted their fragments are not timed: counting slows them.
                for (const Frame& frame : frames) {
                    if (frame.loading || frame.number < screen.first || frame.number > screen.last)
                        continue;
                    pictures[s] += double(frame.pictures);
                    ++counted[s];
                    if (frame.fragments >= 0) {
                        fragments[s] += double(frame.fragments);
                        ++fragmentFrames[s];
                    } else {
                        ms[s].push_back(frame.ms);
                        seen[s].push_back(frame.seen);
                    }
                }
                if (ms[s].empty()) {
                    std::fprintf(stderr, "no frames of the %s were logged\n", screen.name);
                    return 1;
                }
            }
            for (int m = 0; m < moves; ++m) {
                if (kMoves[m].run != run)
                    continue;
                size_t first = 0, last = 0;
                if (!FindMove(frames, kMoves[m], first, last)) {
                    std::fprintf(stderr, "the run did not make the move %s\n", kMoves[m].name);
                    return 1;
                }
                // Every frame counts here, those whose fragments were counted
                // too (the count slows a frame by a few milliseconds): a move's
                // long waits come where it loads, and the frame that ends a
                // load may be one of them.
                for (size_t i = first; i <= last; ++i) {
                    moveSeen[m].push_back(frames[i].seen);
                    ++moveFrames[m];
                    moveLoading[m] += frames[i].loading ? 1 : 0;
                }
                moveTimes[m].push_back(frames[last].at - (first > 0 ? frames[first - 1].at : 0.0));
            }
        }
    }

    Platform::GlWindow window;
    if (!bench::OpenDevice(window, "screens"))
        return 1;
    // bench_draw_quads' picture: 64 x 64 with a soft alpha edge.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t a = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0xFF;
            pixels[size_t(y * 64 + x)] = (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x40;
        }
    const unsigned texture = renderDevice.GetDevice().CreateTextureBGRA(64, 64, pixels.data(), true);
    const double screenPixels = double(bench::kWidth) * double(bench::kHeight);
    for (int s = 0; s < screens; ++s) {
        const double frame = Median(ms[s]);
        const long perFrame = long(pictures[s] / double(counted[s]) + 0.5);
        // Where GL could not count, the pictures are taken as 64 x 64.
        const double shaded =
            fragmentFrames[s] > 0 ? fragments[s] / double(fragmentFrames[s]) : double(perFrame) * 64.0 * 64.0;
        const double quads = QuadFrame(texture, perFrame, shaded, 120);
        std::printf("%-30s %7.2f ms a frame (%6.1f frames/s), %5ld pictures, %4.2f screens of pixels%s; "
                    "as quads %6.2f ms: ratio %.2f\n",
                    kScreens[s].name, frame, 1000.0 / frame, perFrame, shaded / screenPixels,
                    fragmentFrames[s] > 0 ? "" : " (not counted)", quads, frame / quads);
    }
    std::printf("\nwaits for a frame (its work, the turns of a loader and the input between frames):\n");
    for (int s = 0; s < screens; ++s)
        std::printf("%-36s %s\n", kScreens[s].name, WaitFigures(seen[s]).c_str());
    for (int m = 0; m < moves; ++m)
        std::printf("%-36s %s; the move takes %.0f ms (longest %.0f), %.1f frames a run, %.1f of them loading\n",
                    kMoves[m].name, WaitFigures(moveSeen[m]).c_str(), Median(moveTimes[m]),
                    *std::max_element(moveTimes[m].begin(), moveTimes[m].end()), double(moveFrames[m]) / rounds,
                    double(moveLoading[m]) / rounds);
    renderDevice.GetDevice().DeleteTexture(texture);
    return 0;
}
