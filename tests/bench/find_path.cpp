// The persons' path search on three grids: the shipped ranch grid, a 90 × 90
// open grid and a maze. Per grid: µs per FindPath corner to corner, towards
// an unreachable goal and over 1000 seeded random pairs, each as a ratio to a
// plain A* (8 neighbours, octile distance, the same owner rule) on the same
// grid in the same run; the most entries the route search for fewer turns
// visited (against its budget); and FindNearestCell over 8100 cells in µs.
//
//   bench_find_path
#include "BenchMain.h"

#include "people/PersParent.h"

#include "core/Log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef std::chrono::steady_clock Clock;

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

// A plain A* over the loaded grid between the cells nearest the points.
int AStar(const PersParent& person, const IPoint& from, const IPoint& to)
{
    // Cells come back as points with the line in x and the column in y. A negative x means that no
    // cell was found, and the search then counts as zero expansions.
    const IPoint s = PersParent::FindNearestCell(from), g = PersParent::FindNearestCell(to);
    if (s.x < 0 || g.x < 0)
        return 0;
    const int lines = static_cast<int>(PersParent::pathMap.size());
    const int width = static_cast<int>(PersParent::pathMap[0].size());
    // Cells are numbered line * width + column, so one flat array serves the whole grid. The width
    // comes from the first line, so all lines must be equally long. 1e9 stands for a cell not
    // reached yet.
    std::vector<float> cost(static_cast<size_t>(lines) * width, 1e9f);
    std::vector<char> closed(cost.size(), 0);
    auto h = [&g](int l, int c) {
        const float dl = std::fabs(float(l - g.x)), dc = std::fabs(float(c - g.y));
        // Octile distance: the shorter side is walked diagonally, the rest straight. 3 lines and 5
        // columns give 5 + 0.414 * 3 = 6.24. With steps of 1 and 1.414 this does not overestimate,
        // apart from rounding, so the first arrival at the goal is a shortest one.
        return std::max(dl, dc) + 0.41421356f * std::min(dl, dc);
    };
    typedef std::pair<float, int> Entry;
    // std::greater turns the queue into a min-heap on cost so far plus estimate.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[s.x * width + s.y] = 0.0f;
    open.push(Entry(h(s.x, s.y), s.x * width + s.y));
    int expanded = 0;
    while (!open.empty()) {
        const int at = open.top().second;
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up, and its older entries stay
        // in the queue. They surface later and are dropped here, so a cell is expanded at most
        // once.
        if (closed[at])
            continue;
        closed[at] = 1;
        ++expanded;
        const int l = at / width, c = at % width;
        if (l == g.x && c == g.y)
            break;
        for (int dl = -1; dl <= 1; ++dl)
            for (int dc = -1; dc <= 1; ++dc) {
                const PathCell* n = PersParent::GetCell(l + dl, c + dc);
                // The null test has to stand before the reads of n, because the neighbours of an
                // edge cell lie outside the grid. A diagonal step looks only at its target cell,
                // not at the two cells beside it.
                if ((dl == 0 && dc == 0) || !n || !n->open || !person.IsCellOpenForPerson(n->numPerson))
                    continue;
                const int index = (l + dl) * width + c + dc;
                const float next = cost[at] + (dl && dc ? 1.41421356f : 1.0f);
                if (next < cost[index]) {
                    cost[index] = next;
                    open.push(Entry(next + h(l + dl, c + dc), index));
                }
            }
    }
    return expanded;
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// LoadPathMap.
void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

std::string GridXml(int lines, int cells, bool maze)
{
    std::ostringstream xml;
    xml << "<root>";
    for (int l = 0; l < lines; ++l) {
        xml << "<Line>";
        for (int c = 0; c < cells; ++c) {
            // Walls every fourth line, with a gap at alternating ends.
            const bool wall = maze && l % 4 == 2 && (l % 8 == 2 ? c < cells - 2 : c > 1);
            xml << "<Elem x=\"" << 30 + c * 11 << "\" y=\"" << 40 + l * 8 << "\" t=\"" << (wall ? 0 : 1)
                << "\" numPerson=\"0\"/>";
        }
        xml << "</Line>";
    }
    xml << "</root>";
    return xml.str();
}

void Measure(const char* title)
{
    PersParent person(1);
    // A non-empty grid must be loaded by now, since the first and last cells are read straight
    // away.
    const int lines = static_cast<int>(PersParent::pathMap.size());
    const int cells = static_cast<int>(PersParent::pathMap[0].size());
    const PathCell& first = PersParent::pathMap[0][0];
    const PathCell& last = PersParent::pathMap[lines - 1][cells - 1];
    const IPoint a(first.x, first.y + first.h), b(last.x, last.y + last.h);
    struct Run {
        const char* name;
        std::vector<std::pair<IPoint, IPoint>> pairs;
    };
    // The first two runs hold the same pair. What differs is the grid, which is changed just
    // before the second one.
    std::vector<Run> runs(3);
    runs[0] = Run{"corner to corner", {{a, b}}};
    runs[1] = Run{"unreachable goal", {{a, b}}};
    runs[2] = Run{"1000 random pairs", {}};
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        IPoint p[2];
        for (IPoint& q : p) {
            // A fixed seed and wrapping unsigned arithmetic give the same 1000 pairs on every run
            // for a given grid size.
            seed = seed * 214013u + 2531011u;
            const PathCell& c = PersParent::pathMap[(seed >> 16) % lines][(seed >> 8) % cells];
            q = IPoint(c.x, c.y + c.h);
        }
        runs[2].pairs.push_back({p[0], p[1]});
    }
    std::printf("%s (%d x %d)\n", title, lines, cells);
    for (size_t r = 0; r < runs.size(); ++r) {
        // Before the second run the three neighbours of the last cell are closed while the goal
        // itself stays open, so no step leads into it. They stay closed afterwards, which means
        // the random pairs also run on the changed grid and the order of the runs matters.
        if (r == 1)
            for (int dl = -1; dl <= 0; ++dl)
                for (int dc = -1; dc <= 0; ++dc)
                    if (dl || dc)
                        PersParent::storedOpen[lines - 1 + dl][cells - 1 + dc] =
                            PersParent::pathMap[lines - 1 + dl][cells - 1 + dc].open = false;
        // The peak is reset so that the figure printed belongs to this run alone.
        PersParent::routeSearchPeak = 0;
        const Clock::time_point t0 = Clock::now();
        for (const auto& pair : runs[r].pairs)
            person.FindPath(pair.first, pair.second);
        const Clock::time_point t1 = Clock::now();
        long expanded = 0;
        for (const auto& pair : runs[r].pairs)
            expanded += AStar(person, pair.first, pair.second);
        const Clock::time_point t2 = Clock::now();
        const double n = static_cast<double>(runs[r].pairs.size());
        // Both totals cover the same pairs, so their quotient is also the ratio per call.
        std::printf("  %-18s FindPath %9.1f us, A* %8.1f us, ratio %6.2f; route search peak %ld of %ld\n",
                    runs[r].name, Us(t0, t1) / n, Us(t1, t2) / n, Us(t0, t1) / Us(t1, t2),
                    PersParent::routeSearchPeak, PersParent::kRouteSearchBudget);
        (void)expanded;
    }
    const Clock::time_point t0 = Clock::now();
    // Summing the lines returned and printing the sum gives the timed calls a visible result.
    int found = 0;
    for (int i = 0; i < 100; ++i)
        found += PersParent::FindNearestCell(IPoint(500 + i, 400)).x;
    const Clock::time_point t1 = Clock::now();
    std::printf("  FindNearestCell over %d cells: %.1f us (%d)\n", lines * cells, Us(t0, t1) / 100.0, found);
}

} // namespace

HM_BENCH(find_path)
{
    appLog.Open("/dev/null", false);
    PersParent::mapsLoaded = true;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "hm_bench_find_path";
    std::filesystem::create_directories(folder);
    // The source path is put together first; after the change of working directory, the grid files
    // are written and read under their bare name.
    const std::string content = std::string(HM_SOURCE_DIR) + "/content/";
    std::filesystem::current_path(folder);
    std::filesystem::copy_file(content + "PathMap.xml", "PathMap.xml", std::filesystem::copy_options::overwrite_existing);
    PersParent::LoadPathMap();
    Measure("shipped ranch grid");
    Write("PathMap.xml", GridXml(90, 90, false));
    PersParent::LoadPathMap();
    Measure("open grid");
    Write("PathMap.xml", GridXml(90, 90, true));
    PersParent::LoadPathMap();
    Measure("maze");
    std::filesystem::remove_all(folder);
    return 0;
}
