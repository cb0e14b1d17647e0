// Match-3 turn costs, without a window, GL or sound:
// - turns resolved per second: seeded full boards, each hinted swap played
//   frame by frame (1/60 s) until the board settles;
// - ms and frames to play a level by hints from its load to its end;
// - µs per match check, per move search on a move-less board of four
//   colours, and per refill step over holes under boxes.
// Each figure is also given as a ratio to a reference measured in the same
// run: one plain scan of the 14 × 12 cells comparing neighbours.
//
//   bench_match3_turns [turns]    (default 200)
#include "BenchMain.h"

#include "match3/Chip.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "match3/Match3Field.h"

#include "core/Random.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class SilentSounds : public GameSounds
{
public:
    int PlaySample(const std::string&, bool) override { return -1; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
};

// The unnamed stream is flushed and closed when the statement ends, so the file can be read right
// after the call. An existing file is replaced.
void WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const float kFrame = 1.0f / 60.0f;

// The board counts as at rest when no swap, dying chip, kill or bonus is waiting, the state is not
// 3, and each real chip is idle and not landing. Cells holding emptyChip are passed over, so a
// board with holes can be settled too.
bool Settled(const Match3Field& f)
{
    if (!f.swaps.empty() || !f.dyingChips.empty() || !f.pendingKills.empty() || !f.pendingBonuses.empty() ||
        f.state == 3)
        return false;
    for (int c = 0; c < f.columns; ++c)
        for (int r = 0; r < f.rows; ++r) {
            const Chip* chip = f.GetCell(c, r)->chip;
            if (chip != f.emptyChip && (chip->state != Chip::StateIdle || chip->landing))
                return false;
        }
    return true;
}

// Frames until settled.
int Settle(Match3Field& f)
{
    int frames = 0;
    // The cap, about 83 seconds of game time, ends the wait on a board that never comes to rest;
    // the result is then 5000. A board already at rest gives 0.
    while (!Settled(f) && frames < 5000) {
        f.Update(kFrame);
        ++frames;
    }
    return frames;
}

// Loads a level and steps it until it leaves state 1, for at most 3000 frames (50 seconds of game
// time). Only state 2 counts as started, the state the level loop below needs to go on playing.
bool Start(Match3Field& f, int level)
{
    if (!f.LoadNewLevel(level, false))
        return false;
    for (int i = 0; i < 3000 && f.state == 1; ++i)
        f.Update(kFrame);
    return f.state == 2;
}

// Results are added here because writes to a volatile must be kept, so the compiler cannot drop
// the measured loops as useless.
volatile int sink = 0;

// The reference: one scan of the grid comparing each cell with its right
// and upper neighbours.
double ReferenceUs(const Match3Field& f)
{
    const int runs = 20000;
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        int n = 0;
        // Both loops stop one short of the edge so that c + 1 and r + 1 stay on the board: 13 x 11
        // cells and 286 comparisons on the full board. Chip pointers are compared, not colours.
        for (int c = 0; c + 1 < f.columns; ++c)
            for (int r = 0; r + 1 < f.rows; ++r) {
                const Cell* cell = f.GetCell(c, r);
                n += cell->chip == f.GetCell(c + 1, r)->chip;
                n += cell->chip == f.GetCell(c, r + 1)->chip;
            }
        sink = sink + n;
    }
    // Milliseconds become microseconds per scan: 10 ms for 20000 scans is 0.5.
    return MsSince(start) * 1000.0 / runs;
}

std::string Rows(const std::string& row, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "<Line>" + row + "</Line>";
    return out;
}

} // namespace

HM_BENCH(match3_turns)
{
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_bench_match3_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    WriteFile("match3setting.xml", ReadFile(std::string(HM_SOURCE_DIR) + "/content/match3setting.xml"));
    // Start picks levels by their order here: 0 is the full board, 1 the 8 x 8 golden one, 2 the
    // one with boxes. In the last, the "t" cells stand in the odd columns above five plain rows,
    // and the DropChips part relies on that layout.
    WriteFile("match3Levels.xml",
              "<Levels>"
              "<Level id='full' time='600'><Line>AAAAAAAAAAAAAA</Line>" + Rows("aaaaaaaaaaaaaa", 11) + "</Level>"
              "<Level id='gold' time='600'><Line>AAAAAAAA</Line>" + Rows("aagaagaa", 7) + "</Level>"
              "<Level id='boxes' time='600'><Line>AAAAAAAAAAAAAA</Line>" + Rows("aaaaaaaaaaaaaa", 4) +
                  Rows("atatatatatatat", 2) + Rows("aaaaaaaaaaaaaa", 5) + "</Level>"
              "</Levels>");
    SilentSounds sounds;
    SetGameSounds(&sounds);
    gameInfo.setActivePlayer("");
    // Seeding comes before the first board is loaded, so that runs can be compared.
    SeedRandom(2024);

    // Unbuffered output shows each figure as soon as it is ready, even if a later part is slow or
    // stops.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("match-3 turns (%d turns)\n", turns);
    double referenceUs = 0.0;
    {
        Match3Field field;
        if (!Start(field, 0)) {
            std::printf("the full board did not start\n");
            return 1;
        }
        // Measured once on the full board and used for all the ratios, including those of the
        // smaller golden level.
        referenceUs = ReferenceUs(field);
        int played = 0;
        long frames = 0;
        const auto start = Clock::now();
        while (played < turns) {
            frames += Settle(field);
            // The search comes right before the swap because the swap takes its two cells from
            // hintCells. Without a move the field gets one frame to act and the search is tried
            // again; no turn is counted.
            if (!field.HasPossibleMove()) {
                field.Update(kFrame);
                continue;
            }
            field.SwapChips(field.hintCells[0], field.hintCells[1]);
            ++played;
        }
        // The last swap is still resolving when the loop ends, so its frames are run before the
        // clock is read.
        frames += Settle(field);
        const double ms = MsSince(start);
        // For example, 200 turns in 400 ms are 500 per second; at 0.5 us per scan, each turn costs
        // 4000 scans.
        std::printf("  turns resolved: %.0f per second (%ld frames), %.1f reference scans per turn\n",
                    played * 1000.0 / ms, frames, ms * 1000.0 / played / referenceUs);

        const int runs = 2000;
        auto t = Clock::now();
        for (int i = 0; i < runs; ++i)
            sink = sink + field.RemoveMatches();
        const double matchUs = MsSince(t) * 1000.0 / runs;
        std::printf("  RemoveMatches: %.2f us (%.1f x reference)\n", matchUs, matchUs / referenceUs);

        // Four colours laid so that no swap makes a line.
        for (int c = 0; c < field.columns; ++c)
            for (int r = 0; r < field.rows; ++r)
                field.GetCell(c, r)->chip->setColor((c * 2 + r) % 4 + 1);
        // The clock restarts after the colouring, so only the searches are timed. Row 0 reads 1,
        // 3, 1, 3 and column 0 reads 1, 2, 3, 4.
        t = Clock::now();
        for (int i = 0; i < runs; ++i)
            sink = sink + field.HasPossibleMove();
        const double moveUs = MsSince(t) * 1000.0 / runs;
        std::printf("  HasPossibleMove (no move): %.2f us (%.1f x reference)\n", moveUs, moveUs / referenceUs);
    }
    {
        Match3Field field;
        if (Start(field, 2)) {
            const int runs = 2000;
            // Sums the DropChips calls alone; emptying the cells and settling stay outside the
            // clock.
            double total = 0.0;
            for (int i = 0; i < runs; ++i) {
                // Empty the cells under the boxes, then one refill step.
                for (int c = 1; c < field.columns; c += 2)
                    for (int r = 0; r < 5; ++r) {
                        Cell* cell = field.GetCell(c, r);
                        // The emptyChip object is shared by all empty cells and must not be
                        // deleted. A real chip is deleted and its pointer replaced at once, so the
                        // cell never keeps a dead one.
                        if (cell->chip != field.emptyChip) {
                            delete cell->chip;
                            cell->chip = field.emptyChip;
                        }
                    }
                // Gives each timed call the same starting values, whatever the settling before it
                // left behind.
                std::fill(std::begin(field.fallReach), std::end(field.fallReach), 2);
                bool landed = false;
                const auto t = Clock::now();
                field.DropChips(landed);
                total += MsSince(t);
                // Lets the board refill, so that the next round has chips to remove again.
                Settle(field);
            }
            const double dropUs = total * 1000.0 / runs;
            std::printf("  DropChips (holes under boxes): %.2f us (%.1f x reference)\n", dropUs,
                        dropUs / referenceUs);
        }
    }
    {
        Match3Field field;
        // The clock starts before Start, so loading and the opening frames are in the time, though
        // not in the frame count.
        const auto start = Clock::now();
        long frames = 0;
        if (Start(field, 1)) {
            for (int turn = 0; turn < 2000 && field.state == 2; ++turn) {
                frames += Settle(field);
                // Asked only after settling, when the last swap has had its full effect on the
                // golden cells.
                if (field.IsGoldenCleared()) {
                    field.StartLevelEndEffect(false);
                    break;
                }
                if (field.HasPossibleMove())
                    field.SwapChips(field.hintCells[0], field.hintCells[1]);
                else {
                    field.Update(kFrame);
                    ++frames;
                }
            }
            // Runs the ending until state 6, or gives up after 5000 frames; the printed state
            // shows which it was.
            for (int i = 0; i < 5000 && field.state != 6; ++i, ++frames)
                field.Update(kFrame);
        }
        const double ms = MsSince(start);
        std::printf("  level by hints, load to end: %.1f ms, %ld frames (state %d), %.0f x reference\n", ms, frames,
                    field.state, ms * 1000.0 / referenceUs);
    }
    SetGameSounds(nullptr);
    // With an error code, a failed clean-up neither throws nor changes the result.
    std::error_code ec;
    std::filesystem::current_path(folder.parent_path(), ec);
    std::filesystem::remove_all(folder, ec);
    return 0;
}
