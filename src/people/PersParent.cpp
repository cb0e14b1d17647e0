/*
 * Finds walking routes for a person across a grid of cells and keeps that grid in step with what
 * is bought on the ranch. The first person constructed reads the grid and the purchase areas from
 * two XML files, and every person then shares them. A search snaps both ends to cells, applies the
 * purchases and the quest area, spreads costs from the start, tracks back from the goal, looks for
 * a route with fewer turns and turns the result into steps. Costs and visited marks live in the
 * shared cells, so a new search wipes those of the one before.
 */
#include "people/PersParent.h"

#include "base/BoundedXml.h"
#include "base/CrashReport.h"
#include "ranch/Garden.h"

#include "core/Log.h"
#include "core/ResourceHooks.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// A name's position is its purchase kind, the number the garden is asked about, so reordering the
// table would pair map entries with the wrong levels.
const char* const kPurchaseNames[PersParent::kPurchaseKinds] = {
    "Beds",  "Spring", "Fence",    "Store",     "Kennel",      "Bush",      "Road",    "Flowerbed", "Hive",  "Bench",
    "Bridge", "Coop",  "Windmill", "Sprinkler", "FruitGarden", "Dartboard", "Lantern", "Cowhouse",  "Bower", "House"};

// The neighbours of a cell as (line offset, cell offset), in the order every
// neighbour loop and the direction codes use.
const int kNeighbourLine[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
// Read in pairs with the line offsets. The eight go round the cell, so k and (k + 4) % 8 are
// opposite: 0 is (-1, -1) and 4 is (1, 1).
const int kNeighbourCell[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

const float kSqrt2 = std::sqrt(2.0f);
// Must stay above the 9999 that the search compares with to tell an untouched cell.
const float kUnreached = 10000.0f;

typedef rapidxml::xml_node<char> Node;

bool IsDiagonal(int k) { return kNeighbourLine[k] != 0 && kNeighbourCell[k] != 0; }

// An integer attribute read like "%d"; false when it is absent or holds no number.
bool ReadInt(const Node* element, const char* name, int& value)
{
    // Each failing return leaves `value` alone, so the caller's default survives.
    const rapidxml::xml_attribute<char>* attribute = element->first_attribute(name);
    if (!attribute)
        return false;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(attribute->value(), &end, 10);
    // No digits were consumed. Text after a number is ignored, so "12px" reads as 12.
    if (end == attribute->value())
        return false;
    // Clamped before narrowing, since long may be wider than int: a huge number becomes INT_MAX
    // instead of wrapping.
    value = static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
    return true;
}

// An absent or unreadable attribute counts as 0.
int OptionalInt(const Node* element, const char* name)
{
    int value = 0;
    ReadInt(element, name, value);
    return value;
}

// Reads and parses one of the two map files; false (logged unless the file
// is simply missing) when there is nothing to use.
bool ParseMapFile(const char* fileName, std::vector<char>& text, rapidxml::xml_document<char>& document)
{
    bool found = false;
    if (!ReadBoundedXmlText(fileName, text, PersParent::kMaxMapFileSize, PersParent::kMaxMapFileDepth, found))
        return false;
    try {
        // rapidxml parses in place and its nodes point into `text`, so the buffer must end in a
        // zero and outlive the document. Both loaders therefore declare the text first.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        appLog.WriteError("PersParent", std::string(fileName) + ": Error while parsing XML-file: " + e.what());
        return false;
    }
    // The loaders use first_node() without a check, so a document with no root has to fail here.
    return document.first_node() != nullptr;
}

// The lines first .. first + count - 1 clipped to [0, size).
void Clip(int first, int count, int size, int& from, int& to)
{
    // Computed in long long so that first + count cannot overflow. With first -2, count 5 and size
    // 10 the range is 0 to 3.
    const long long begin = std::max<long long>(first, 0);
    const long long end = std::min<long long>(static_cast<long long>(first) + std::max(count, 0), size);
    from = static_cast<int>(begin);
    // A range wholly past the end becomes empty instead of backwards: first 12, count 3, size 10
    // gives 12 to 12.
    to = static_cast<int>(std::max(begin, end));
}

// Calls `visit` for every grid cell the rectangle covers.
template <class Visit>
void ForCells(const IRect& rect, Visit visit)
{
    int lineFrom = 0, lineTo = 0;
    // In these rectangles x and width count lines, y and height count cells within a line.
    Clip(rect.x, rect.width, static_cast<int>(PersParent::pathMap.size()), lineFrom, lineTo);
    for (int line = lineFrom; line < lineTo; ++line) {
        int cellFrom = 0, cellTo = 0;
        // Clipped against this line's own length, because lines of uneven width are accepted when
        // loading.
        Clip(rect.y, rect.height, static_cast<int>(PersParent::pathMap[line].size()), cellFrom, cellTo);
        for (int cell = cellFrom; cell < cellTo; ++cell)
            visit(line, cell);
    }
}

// Puts back the openness read from the file. The cells' height and owner are not touched.
void RestoreOpen(const IRect& rect)
{
    ForCells(rect, [](int line, int cell) {
        if (line < static_cast<int>(PersParent::storedOpen.size()) &&
            cell < static_cast<int>(PersParent::storedOpen[line].size()))
            PersParent::pathMap[line][cell].open = PersParent::storedOpen[line][cell];
    });
}

// Entry names of the purchase map already reported as unknown.
std::set<std::string>& ReportedEntries()
{
    // Cleared when the purchase map is loaded, so a name is reported at most once per load
    // although the map is applied on every full search.
    static std::set<std::string> names;
    return names;
}

// Squared, which is enough for comparing and avoids the root.
long long IndexDistance(const IPoint& a, const IPoint& b)
{
    const long long dl = a.x - b.x;
    const long long dc = a.y - b.y;
    return dl * dl + dc * dc;
}

// True for the start itself and its eight neighbours.
bool NearStart(const IPoint& cell, const IPoint& start)
{
    return std::abs(cell.x - start.x) <= 1 && std::abs(cell.y - start.y) <= 1;
}

float Distance(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

} // namespace

PersParent::Grid PersParent::pathMap;
std::vector<std::vector<bool>> PersParent::storedOpen;
PersParent::PurchaseMap PersParent::purchasesMap;
std::vector<std::vector<PurchaseRect>> PersParent::questLists;
// Set after the first attempt even if a file could not be used, so later persons do not try again.
// With an empty grid, searches simply give an empty path.
bool PersParent::mapsLoaded = false;
long PersParent::routeSearchPeak = 0;

PersParent::PersParent(int personNumber) : numPerson(personNumber)
{
    if (!mapsLoaded) {
        LoadPathMap();
        LoadPurchasesMaps();
        mapsLoaded = true;
    }
}

PersParent::~PersParent() {}

// While held, FindPath skips the search and joins the two end cells directly.
void PersParent::SetHold(bool flag) { hold = flag; }

bool PersParent::IsWalking() { return walking; }

// ---- purchase kinds --------------------------------------------------------

int PersParent::GetPurchaseKind(const std::string& name, bool report)
{
    for (int kind = 0; kind < kPurchaseKinds; ++kind) {
        if (name == kPurchaseNames[kind])
            return kind;
    }
    if (report)
        ReportAssertion("Assertion failed", "No such purchase: " + name, "PersParent", __LINE__);
    // One past the last kind serves as "unknown"; callers compare with it before using the result.
    return kPurchaseKinds;
}

std::string PersParent::GetPurchaseName(int kind)
{
    if (kind >= 0 && kind < kPurchaseKinds)
        return kPurchaseNames[kind];
    ReportAssertion("Assertion failed", "No name for NoSuchPerchase", "PersParent", __LINE__);
    return "";
}

// Without a garden every kind counts as level 0.
int PersParent::GetPurchaseLevel(int kind) { return gardenInstance ? gardenInstance->GetPurchaseLevel(kind) : 0; }

// ---- the shared maps ---------------------------------------------------------

void PersParent::LoadPathMap()
{
    // Emptied before reading, so an unusable file leaves no grid rather than a stale one.
    pathMap.clear();
    storedOpen.clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ParseMapFile("PathMap.xml", text, document))
        return;
    bool reportedElem = false;
    bool reportedWidth = false;
    for (const Node* line = document.first_node()->first_node("Line"); line; line = line->next_sibling("Line")) {
        std::vector<PathCell> cells;
        std::vector<bool> open;
        for (const Node* elem = line->first_node("Elem"); elem; elem = elem->next_sibling("Elem")) {
            PathCell cell;
            // Every attribute is read, so a report can follow a partial cell.
            const bool hasX = ReadInt(elem, "x", cell.x);
            const bool hasY = ReadInt(elem, "y", cell.y);
            const bool complete = hasX && hasY;
            const rapidxml::xml_attribute<char>* t = elem->first_attribute("t");
            if (!complete || !t) {
                // Kept as a closed cell so that the indices of the rest stay.
                if (!reportedElem)
                    ReportAssertion("Assertion failed", "PathMap.xml: an Elem lacks x, y or t; it is kept closed",
                                    "PersParent", __LINE__);
                reportedElem = true;
                cell.open = false;
            } else {
                // Any text other than exactly "0" opens the cell.
                cell.open = std::strcmp(t->value(), "0") != 0;
            }
            // These four are optional. An absent owner is 0, which admits everyone but person 3.
            cell.numPerson = OptionalInt(elem, "numPerson");
            cell.numSound = OptionalInt(elem, "numSound");
            cell.h = OptionalInt(elem, "h");
            cell.yBound = OptionalInt(elem, "yBound");
            cells.push_back(cell);
            open.push_back(cell.open);
        }
        // An uneven line is kept and only the first one is logged; code that walks the grid uses
        // each line's own length.
        if (!pathMap.empty() && cells.size() != pathMap[0].size() && !reportedWidth) {
            appLog.WriteError("PersParent", "PathMap.xml: line " + std::to_string(pathMap.size()) + " has " +
                                                std::to_string(cells.size()) + " cells, the first line " +
                                                std::to_string(pathMap[0].size()));
            reportedWidth = true;
        }
        pathMap.push_back(std::move(cells));
        storedOpen.push_back(std::move(open));
        Core::AdvanceLoadStep();
    }
}

void PersParent::LoadPurchasesMaps()
{
    purchasesMap.clear();
    questLists.clear();
    ReportedEntries().clear();
    std::vector<char> text;
    rapidxml::xml_document<char> document;
    if (!ParseMapFile("PurchasesMaps.xml", text, document))
        return;
    const Node* root = document.first_node();
    for (const Node* purchase = root->first_node("Purchase"); purchase; purchase = purchase->next_sibling("Purchase")) {
        const rapidxml::xml_attribute<char>* name = purchase->first_attribute("name");
        if (!name) {
            ReportAssertion("Assertion failed", "PurchasesMaps.xml: a Purchase without a name is skipped", "PersParent",
                            __LINE__);
            continue;
        }
        std::vector<PurchaseRect> rects;
        for (const Node* element = purchase->first_node("IRect"); element; element = element->next_sibling("IRect")) {
            PurchaseRect rect;
            int found = 0;
            found += ReadInt(element, "x", rect.rect.x) ? 1 : 0;
            found += ReadInt(element, "y", rect.rect.y) ? 1 : 0;
            found += ReadInt(element, "width", rect.rect.width) ? 1 : 0;
            found += ReadInt(element, "height", rect.rect.height) ? 1 : 0;
            found += ReadInt(element, "numPerson", rect.numPerson) ? 1 : 0;
            found += ReadInt(element, "h", rect.h) ? 1 : 0;
            // All six numbers are needed, because a missing one would stay at its default and
            // change the wrong cells.
            const bool complete = found == 6;
            if (!complete) {
                ReportAssertion("Assertion failed",
                                std::string("PurchasesMaps.xml: an IRect of ") + name->value() +
                                    " lacks a number and is skipped",
                                "PersParent", __LINE__);
                continue;
            }
            const rapidxml::xml_attribute<char>* transparent = element->first_attribute("transparent");
            // Absent or any other text means the area closes its cells.
            rect.transparent = transparent && std::strcmp(transparent->value(), "true") == 0;
            rects.push_back(rect);
        }
        // The first Purchase of a name stays.
        purchasesMap.emplace(name->value(), std::move(rects));
    }
    const Node* quests = root->first_node("Quests");
    if (!quests)
        return;
    for (const Node* quest = quests->first_node(); quest; quest = quest->next_sibling()) {
        // Only elements count, since a quest's number is its position in this list.
        if (quest->type() != rapidxml::node_element)
            continue;
        std::vector<PurchaseRect> rects;
        for (const Node* element = quest->first_node("IRect"); element; element = element->next_sibling("IRect")) {
            PurchaseRect rect;
            int found = 0;
            found += ReadInt(element, "x", rect.rect.x) ? 1 : 0;
            found += ReadInt(element, "y", rect.rect.y) ? 1 : 0;
            found += ReadInt(element, "width", rect.rect.width) ? 1 : 0;
            found += ReadInt(element, "height", rect.rect.height) ? 1 : 0;
            // Four numbers suffice here: a quest area changes only whether cells are open, not
            // their owner or height.
            if (found != 4) {
                ReportAssertion("Assertion failed", "PurchasesMaps.xml: a quest IRect lacks a number and is skipped",
                                "PersParent", __LINE__);
                continue;
            }
            const rapidxml::xml_attribute<char>* transparent = element->first_attribute("transparent");
            rect.transparent = transparent && std::strcmp(transparent->value(), "true") == 0;
            rects.push_back(rect);
        }
        // Stored even when no rectangle was usable, so that the numbers of the following quests do
        // not shift.
        questLists.push_back(std::move(rects));
    }
}

// Null outside the grid. Neighbour loops rely on this instead of checking bounds themselves.
PathCell* PersParent::GetCell(int line, int cell)
{
    if (line < 0 || line >= static_cast<int>(pathMap.size()) || cell < 0 ||
        cell >= static_cast<int>(pathMap[line].size()))
        return nullptr;
    return &pathMap[line][cell];
}

// Scans the whole grid, closed cells included, and on equal distance keeps the first found. It
// gives (-1, -1) for an empty grid or when nothing lies within 1000 units, as `best` starts at
// 1000 squared.
IPoint PersParent::FindNearestCell(const IPoint& point)
{
    float best = 1000000.0f;
    IPoint found(-1, -1);
    for (int line = 0; line < static_cast<int>(pathMap.size()); ++line) {
        for (int index = 0; index < static_cast<int>(pathMap[line].size()); ++index) {
            const PathCell& cell = pathMap[line][index];
            const float dx = static_cast<float>(cell.x) - static_cast<float>(point.x);
            // A cell appears at y + h, so its height belongs in the comparison with a point.
            const float dy = static_cast<float>(cell.y) + static_cast<float>(cell.h) - static_cast<float>(point.y);
            const float distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                found = IPoint(line, index);
            }
        }
    }
    return found;
}

// Positions beyond the grid do not count as a height difference.
bool PersParent::IsOnHeightEdge(int line, int cell)
{
    const PathCell* here = GetCell(line, cell);
    if (!here)
        return false;
    for (int k = 0; k < 8; ++k) {
        const PathCell* other = GetCell(line + kNeighbourLine[k], cell + kNeighbourCell[k]);
        if (other && other->h != here->h)
            return true;
    }
    return false;
}

// Degrees from 0 up to 360, with y growing towards 90. A zero vector gives 270.
float PersParent::GetDirectionAngle(float dx, float dy)
{
    const float pi = 3.14159f;
    float angle = 0.0f;
    if (dx != 0.0f) {
        // atan covers only the right half, so the left half is turned by pi: (-1, 1) gives -45,
        // then 135.
        angle = std::atan(dy / dx);
        if (dx < 0.0f)
            angle += pi;
    } else {
        angle = dy > 0.0f ? pi / 2.0f : -pi / 2.0f;
    }
    float degrees = angle * 180.0f / pi;
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees;
}

// Sorts the angle into eight unequal sectors: 30 degrees for code 6 (right) and 2 (left), 60 for 4
// (positive y) and 0 (negative y), 45 for the slanting ones. For example (0, -1) is -90, becomes
// 270 and gives 0.
int PersParent::GetDirectionCode(float dx, float dy)
{
    const float degrees = std::atan2(dy, dx) * 180.0f / 3.1415927f;
    int angle = static_cast<int>(degrees);
    if (angle < 0)
        angle += 360;
    angle %= 360;
    if (angle >= 345 || angle < 15)
        return 6;
    if (angle < 60)
        return 5;
    if (angle < 120)
        return 4;
    if (angle < 165)
        return 3;
    if (angle < 195)
        return 2;
    if (angle < 240)
        return 1;
    if (angle < 300)
        return 0;
    return 7;
}

// ---- the person's search --------------------------------------------------------

bool PersParent::IsCellOpenForPerson(int owner) const
{
    // Owner 4 admits everyone, 0 everyone but person 3, and 1 to 3 only the person of that number.
    // Any other owner admits nobody.
    if (owner == 4)
        return true;
    if (owner == 0)
        return numPerson != 3;
    return owner >= 1 && owner <= 3 && owner == numPerson;
}

// Also false outside the grid, so callers may fetch the cell without a null check once this holds.
bool PersParent::Walkable(const IPoint& index) const
{
    const PathCell* cell = GetCell(index);
    return cell && cell->open && IsCellOpenForPerson(cell->numPerson);
}

// The open cell this person may use (and, when asked, that the last search
// reached) nearest to `index` in grid steps; `index` itself when none is.
IPoint PersParent::NearestUsableCell(const IPoint& index, bool onlyReached) const
{
    long long best = 1000000;
    IPoint found = index;
    for (int line = 0; line < static_cast<int>(pathMap.size()); ++line) {
        for (int cell = 0; cell < static_cast<int>(pathMap[line].size()); ++cell) {
            const PathCell& c = pathMap[line][cell];
            // `visited` holds the marks of the latest search, so `onlyReached` makes sense only
            // after the wave has run.
            if (!c.open || !IsCellOpenForPerson(c.numPerson) || (onlyReached && !c.visited))
                continue;
            const long long distance = IndexDistance(IPoint(line, cell), index);
            if (distance < best) {
                best = distance;
                found = IPoint(line, cell);
            }
        }
    }
    return found;
}

// Gives the goal itself when the wave got there, so an unreachable goal turns into the closest
// reached cell the person may use.
IPoint PersParent::FindNearestReachedCell(const IPoint& goal) const
{
    const PathCell* cell = GetCell(goal);
    if (cell && cell->open && cell->visited)
        return goal;
    return NearestUsableCell(goal, true);
}

void PersParent::FindPath(const IPoint& from, const IPoint& to)
{
    // Cleared first, so a search that cannot begin leaves an empty path and not the previous one.
    path.clear();
    const IPoint nearFrom = FindNearestCell(from);
    const IPoint nearTo = FindNearestCell(to);
    if (!GetCell(nearFrom) || !GetCell(nearTo))
        return;
    // A closed end cell is swapped for the nearest one this person may use.
    const IPoint start = GetCell(nearFrom)->open ? nearFrom : NearestUsableCell(nearFrom, false);
    const IPoint goal = GetCell(nearTo)->open ? nearTo : NearestUsableCell(nearTo, false);

    if (hold) {
        ConvertRoute({start, goal}, from, to);
        return;
    }

    // Repeated for each search because purchase levels and the quest area can change between
    // searches.
    ApplyPurchasesToGrid();
    for (std::vector<PathCell>& line : pathMap) {
        for (PathCell& cell : line) {
            cell.cost = kUnreached;
            cell.visited = false;
        }
    }

    // The wave: every cell at most once in the queue, a later lower cost
    // is kept but not spread further.
    std::vector<IPoint> queue;
    queue.push_back(start);
    GetCell(start)->cost = 0.0f;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const IPoint c = queue[next];
        PathCell& cell = *GetCell(c);
        cell.visited = true;
        for (int k = 0; k < 8; ++k) {
            const IPoint n(c.x + kNeighbourLine[k], c.y + kNeighbourCell[k]);
            if (!Walkable(n))
                continue;
            PathCell& neighbour = *GetCell(n);
            // A straight step costs 1 and a diagonal one about 1.41, so a cell one diagonal and
            // one straight step away costs about 2.41.
            const float cost = cell.cost + (IsDiagonal(k) ? kSqrt2 : 1.0f);
            if (neighbour.cost > cost) {
                // Still at the unreached cost means it was never queued. This test is what keeps
                // each cell to one place in the queue.
                if (neighbour.cost >= 9999.0f)
                    queue.push_back(n);
                neighbour.cost = cost;
            }
        }
    }

    const IPoint reached = FindNearestReachedCell(goal);

    // Back-track from the reached cell towards the start.
    std::vector<IPoint> reversed{reached};
    if (!(reached == start)) {
        IPoint c = reached;
        // Bounds the loop by the number of cells reached, so ties between costs cannot keep it
        // going forever.
        const std::size_t cells = queue.size() + 2;
        while (reversed.size() <= cells) {
            float best = 9999.0f;
            bool chosen = false;
            IPoint choice;
            for (int k = 0; k < 8; ++k) {
                const IPoint n(c.x + kNeighbourLine[k], c.y + kNeighbourCell[k]);
                if (!Walkable(n) || !GetCell(n)->visited)
                    continue;
                const float cost = GetCell(n)->cost;
                if (cost < best) {
                    best = cost;
                    choice = n;
                    // A neighbour of equal cost beside the start ends the walk at the start
                    // straight away.
                    chosen = true;
                } else if (cost == best && NearStart(n, start)) {
                    choice = start;
                    chosen = true;
                }
            }
            // With no cheaper way on, the route is closed by a jump to the start.
            if (!chosen || choice == c) {
                reversed.push_back(start);
                break;
            }
            reversed.push_back(choice);
            // Stopping beside the start is enough, since ConvertRoute puts the person's real
            // position in place of the route's first cell.
            if (NearStart(choice, start))
                break;
            c = choice;
        }
    }

    // The back-tracked route's length and runs are the bar the search for
    // fewer turns has to beat.
    float length = 0.0f;
    // A run is a stretch of moves in one direction. Moves (0, 1), (0, 1), (1, 1) make 2 runs and a
    // length of about 3.41.
    int runs = 0;
    for (std::size_t i = 1; i < reversed.size(); ++i) {
        const IPoint move(reversed[i].x - reversed[i - 1].x, reversed[i].y - reversed[i - 1].y);
        length += (move.x == 0 || move.y == 0) ? 1.0f : kSqrt2;
        // The i == 1 test must come first, because the comparison reads reversed[i - 2].
        if (i == 1 || !(move == IPoint(reversed[i - 1].x - reversed[i - 2].x, reversed[i - 1].y - reversed[i - 2].y)))
            ++runs;
    }
    // The slack of 0.1 keeps rounding from rejecting a route of equal length; the run count must
    // still be strictly lower.
    bestLength = length + 0.1f;
    bestRunCount = runs;
    // Being empty afterwards is the sign that no better route was found.
    bestRoute.clear();
    FindFewestTurnsRoute(reached, start);

    const std::vector<IPoint>& chosenRoute = bestRoute.empty() ? reversed : bestRoute;
    // Both candidates run from the reached cell to the start, so the order is turned round here.
    route.assign(chosenRoute.rbegin(), chosenRoute.rend());
    ConvertRoute(route, from, to);
}

// Depth first from the reached cell down the wave's costs to the start,
// keeping the shortest route with the fewest runs. Runs on a stack of its
// own, in the order a recursive walk would take, within a budget.
void PersParent::FindFewestTurnsRoute(const IPoint& goal, const IPoint& start)
{
    struct Frame {
        int next;  // the next neighbour to try
        float length;
        int runs;
    };
    std::vector<IPoint> list{goal};
    // frames[i] belongs to list[i]; the two are pushed and popped together.
    std::vector<Frame> frames{Frame{0, 0.0f, 0}};
    long visited = 1;
    bool overBudget = false;
    while (!frames.empty()) {
        Frame& frame = frames.back();
        const IPoint c = list.back();
        if (c == start) {
            // Each improvement tightens both bounds, which prunes the rest of the search.
            if (frame.length < bestLength && frame.runs < bestRunCount) {
                bestRunCount = frame.runs;
                bestLength = frame.length + 0.1f;
                bestRoute = list;
            }
            frames.pop_back();
            list.pop_back();
            continue;
        }
        // The first cell has no move before it, so the first step always opens a run.
        const bool hasPrevious = list.size() > 1;
        const IPoint previous = hasPrevious ? IPoint(c.x - list[list.size() - 2].x, c.y - list[list.size() - 2].y)
                                            : IPoint();
        const float cost = GetCell(c)->cost;
        bool descended = false;
        while (frame.next < 8) {
            const int k = frame.next++;
            const IPoint m(c.x + kNeighbourLine[k], c.y + kNeighbourCell[k]);
            if (!Walkable(m))
                continue;
            const PathCell& cell = *GetCell(m);
            // Costs must strictly fall along the route, so it can never return to a cell and needs
            // no marks of its own.
            if (!cell.visited || !(cell.cost < cost))
                continue;
            const float newLength = frame.length + (IsDiagonal(k) ? kSqrt2 : 1.0f);
            // The neighbour's wave cost serves as an estimate of what remains. With a bar of 5.1,
            // a length of 2 and a remaining cost of 3.41 the branch is dropped.
            if (!(bestLength > newLength + cell.cost))
                continue;
            const IPoint move(kNeighbourLine[k], kNeighbourCell[k]);
            const int newRuns = frame.runs + ((!hasPrevious || !(move == previous)) ? 1 : 0);
            if (newRuns >= bestRunCount)
                continue;
            // Counts cells entered, not routes, so the work stays limited even on wide open ground
            // with many equal routes.
            if (++visited > kRouteSearchBudget) {
                overBudget = true;
                break;
            }
            list.push_back(m);
            // The push may move the frames in memory, so `frame` must not be used after it.
            frames.push_back(Frame{0, newLength, newRuns});
            descended = true;
            break;
        }
        if (overBudget)
            break;
        if (!descended) {
            frames.pop_back();
            list.pop_back();
        }
    }
    // The highest count over all searches by all persons.
    routeSearchPeak = std::max(routeSearchPeak, visited);
    if (overBudget) {
        static bool logged = false;
        if (!logged)
            appLog.WriteError("PersParent", "The search for the route with the fewest turns ran out of its budget; "
                                            "the best route found so far is used");
        logged = true;
    }
}

// Needs at least one cell, and all of them inside the grid, as they are fetched without a check.
void PersParent::ConvertRoute(const std::vector<IPoint>& cells, const IPoint& from, const IPoint& to)
{
    path.clear();
    std::vector<IPoint> list = cells;
    // A single cell is doubled so that one entry can carry `from` and the other `to`.
    if (list.size() == 1)
        list.push_back(list[0]);
    const std::size_t n = list.size();
    // A direction no step can have, so the first step is always kept.
    int previousDirection = -2;
    int previousH = -1000;
    for (std::size_t i = 0; i < n; ++i) {
        const PathCell& cell = *GetCell(list[i]);
        PathStep step;
        step.h = cell.h;
        step.yBound = cell.yBound;
        step.x = cell.x;
        step.y = cell.y;
        if (i == 0) {
            step.x = from.x;
            // Heights are added back when positions are used, so they are taken off here: from.y
            // 300 on a cell of height 20 is stored as 280.
            step.y = from.y - cell.h;
        }
        if (i == n - 1) {
            step.x = to.x;
            step.y = to.y - cell.h;
        }
        // Differs from the direction of every earlier step, so the final step is always kept.
        step.direction = -1;
        if (i < n - 1) {
            // Stays 0 when the two cells are not neighbours, as on a held route; the angles below
            // then replace it.
            step.direction = 0;
            for (int k = 0; k < 8; ++k)
                if (list[i + 1].x - list[i].x == kNeighbourLine[k] && list[i + 1].y - list[i].y == kNeighbourCell[k])
                    step.direction = k;
        }
        // Keeps only the first cell of each stretch with equal direction and height. Directions 3,
        // 3, 3, 4, -1 at one height leave cells 0, 3 and 4.
        if (step.direction != previousDirection || step.h != previousH)
            path.push_back(step);
        previousDirection = step.direction;
        previousH = step.h;
    }

    // The directions at both ends come from the real angles.
    if (path.size() > 1)
        path[0].direction = GetDirectionCode(static_cast<float>(path[1].x - path[0].x),
                                             static_cast<float>(path[1].y - path[0].y));
    // With only two steps the last leg is also the first, whose direction is already set.
    if (path.size() > 2) {
        PathStep& last = path[path.size() - 2];
        last.direction = GetDirectionCode(static_cast<float>(path.back().x - last.x),
                                          static_cast<float>(path.back().y - last.y));
    }

    // Straightening: a step barely off the line from its predecessor to its
    // successor goes.
    for (std::size_t i = 1; i + 1 < path.size();) {
        const PathStep& a = path[i - 1];
        const PathStep& b = path[i];
        const PathStep& c = path[i + 1];
        // A step where the height changes must stay, or the change would be lost.
        if (a.h == b.h && b.h == c.h) {
            const float abx = static_cast<float>(b.x - a.x), aby = static_cast<float>(b.y - a.y);
            const float acx = static_cast<float>(c.x - a.x), acy = static_cast<float>(c.y - a.y);
            const float middle = (Distance(abx, aby) + Distance(acx, acy)) / 2.0f;
            const float theta = std::fabs(GetDirectionAngle(abx, aby) - GetDirectionAngle(acx, acy));
            // The tangent repeats every 180 degrees, so angles of 359 and 1 still count as 2
            // degrees apart.
            const float deviation = std::fabs(std::tan(theta * 3.14159f / 180.0f) * middle);
            // For (0, 0), (100, 2), (200, 0) the mean length is about 150 and the deviation about
            // 3, so the middle step goes; with (100, 4) it is about 6 and stays. If all three
            // coincide, 0 / 0 fails the test and the step stays.
            if (deviation < 5.0f && deviation / middle < 0.05f) {
                path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
                // `i` is not advanced, so the new successor is tested against the same
                // predecessor. The references above are invalid after the erase.
                continue;
            }
        }
        ++i;
    }

    // The last step has no leg after it and keeps its default length and rate.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        PathStep& step = path[i];
        const PathStep& next = path[i + 1];
        step.length = Distance(static_cast<float>(next.x - step.x), static_cast<float>(next.y + next.h - step.y - step.h));
        // A leg of no length keeps rate 1 rather than an infinite one.
        if (step.length > 0.0f)
            step.rate = (numPerson == 3 ? 35.0f : 75.0f) / step.length;
    }
}

// ---- the purchase map --------------------------------------------------------

void PersParent::ApplyPurchasesToGrid()
{
    for (const PurchaseMap::value_type& entry : purchasesMap) {
        const std::string& name = entry.first;
        // An entry is a bare purchase name, meaning level 0, or a name with one character added
        // for the level: "Beds2" is "Beds" at level 2.
        int kind = GetPurchaseKind(name, false);
        int level = 0;
        if (kind == kPurchaseKinds) {
            const std::string shortened = name.empty() ? name : name.substr(0, name.size() - 1);
            kind = GetPurchaseKind(shortened, false);
            if (kind == kPurchaseKinds) {
                if (ReportedEntries().insert(name).second) {
                    GetPurchaseKind(shortened, true);
                    ReportAssertion("Assertion failed", "In PurchasesMaps.xml : No such purchase as: " + shortened,
                                    "PersParent", __LINE__);
                }
                continue;
            }
            // An empty name has already left through the `continue`, so there is a last character
            // here. One that is not a digit counts as level 0.
            const char last = name.back();
            level = (last >= '0' && last <= '9') ? last - '0' : 0;
        }
        // Only the entry for the current level shapes the grid. Where areas overlap, the entry
        // handled later wins.
        if (level == GetPurchaseLevel(kind)) {
            for (const PurchaseRect& rect : entry.second) {
                ForCells(rect.rect, [&rect](int line, int cell) {
                    PathCell& c = pathMap[line][cell];
                    c.open = rect.transparent;
                    c.numPerson = rect.numPerson;
                    // A height of -1 means the cell keeps the one it has.
                    if (rect.h != -1)
                        c.h = rect.h;
                });
            }
        } else if (level == 0 && name != "Store") {
            for (const PurchaseRect& rect : entry.second)
                RestoreOpen(rect.rect);
        }
    }
    // Runs after the purchases so that the quest decides where the two overlap. The range is
    // checked here because SetQuestTransparent also stores numbers it has reported.
    if (!purchasesMap.empty() && questTransparent && questNumber >= 0 &&
        questNumber < static_cast<int>(questLists.size())) {
        for (const PurchaseRect& rect : questLists[questNumber])
            ForCells(rect.rect, [&rect](int line, int cell) { pathMap[line][cell].open = rect.transparent; });
    }
}

// Switching on only records the quest; the cells change at the next full search. Switching off
// restores them at once and ignores `number`, using the remembered quest instead.
void PersParent::SetQuestTransparent(bool on, int number)
{
    if (on) {
        questTransparent = true;
        questNumber = number;
        if (number < 0 || number >= static_cast<int>(questLists.size()))
            ReportAssertion("Assertion failed", "SetQuestTransparent y kvesta N: " + std::to_string(number),
                            "PersParent", __LINE__);
        return;
    }
    questTransparent = false;
    if (questNumber >= 0 && questNumber < static_cast<int>(questLists.size())) {
        // This puts back the file's openness, and the next full search lays the purchases over it
        // again.
        for (const PurchaseRect& rect : questLists[questNumber])
            RestoreOpen(rect.rect);
    }
}
