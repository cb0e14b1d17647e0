// The walking side every person of the ranch shares: the walk grid read
// from PathMap.xml, the purchase map read from PurchasesMaps.xml (which
// bought objects open or close which cells), the table of purchase kinds,
// and the path search that turns a start and a target point into the path
// steps the walk follows. The grid and the maps are loaded by the first
// person made and shared by all of them for the rest of the program.
#pragma once

#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

// One cell of the walk grid.
struct PathCell
{
    // Ground position on the ranch (scene pixels, y upwards).
    int x = 0;
    int y = 0;
    int yBound = 0;
    bool open = false;
    // Height offset: the cell's point is (x, y + h).
    int h = 0;
    // Steps from the start of the last search; 10000 where the wave did not reach.
    float cost = 0.0f;
    // Who may use the cell: 4 everybody, 0 everybody but person 3, 1..3 only that person.
    int numPerson = 0;
    int numSound = 0;
    // Taken out of the search queue in the last search.
    bool visited = false;
};

// One waypoint of a path.
struct PathStep
{
    int h = 0;
    int yBound = 0;
    // Ground position; the step's point is (x, y + h).
    int x = 0;
    int y = 0;
    // Direction code 0..7 of the leg that starts here; -1 on the last step.
    int direction = 0;
    // Progress along the leg per second at walking speed 1.
    float rate = 1.0f;
    // Length in pixels of the leg that starts here; 0 on the last step.
    float length = 0.0f;
};

// A rectangle of grid cells that a purchase or a quest writes: x is the
// first line, y the first cell within the line, width the number of lines,
// height the number of cells.
struct PurchaseRect
{
    IRect rect;
    bool transparent = false;
    int numPerson = 0;
    // -1 keeps each cell's height.
    int h = 0;
};

class PersParent
{
public:
    // Number of purchase kinds; a name outside the table gets this number.
    static constexpr int kPurchaseKinds = 20;
    // The largest PathMap.xml / PurchasesMaps.xml read, and their deepest nesting.
    static const std::size_t kMaxMapFileSize = 16 * 1024 * 1024;
    static constexpr int kMaxMapFileDepth = 16;
    // The route search with the fewest turns gives up after this many
    // visited entries and keeps the best route found so far.
    static const long kRouteSearchBudget = 2000000;

    typedef std::vector<std::vector<PathCell>> Grid;
    typedef std::map<std::string, std::vector<PurchaseRect>> PurchaseMap;

    // The first person made loads the walk grid and the purchase map.
    explicit PersParent(int personNumber);
    virtual ~PersParent();
    PersParent(const PersParent&) = delete;
    PersParent& operator=(const PersParent&) = delete;

    virtual void SetHold(bool flag);
    virtual bool IsWalking();

    // ---- the path-map editor (its keys and the mouse while it is on) --------
    // A press sets the nearest cell's yBound; the right button steps
    // CurPerson through 0..4, the left one flips the cell and starts
    // painting its new state.
    virtual void OnEditorMouseDown(const IPoint& point);
    // While painting, the nearest cell takes the paint value, CurPerson and
    // CuryBoundEditor.
    virtual void OnEditorMouseMove(const IPoint& point);
    virtual void OnEditorMouseUp(const IPoint& point);
    // 'a' saves; 'q'/'w', 'z'/'x' change CurHeightEditor by 1 and 5; 'r'/'t',
    // '['/']' CuryBoundEditor by 1 and 10; 'b' flips the toggle and reads
    // PathMap.xml again when it turns off; 'l' reads it again.
    virtual void OnEditorKey(int key);
    // Writes the grid over PathMap.xml where it was read, in one step; false
    // (logged, the old file kept) when it cannot be written or the grid is
    // empty.
    static bool SavePathMap();
    // The grid's open links in their owners' colours, the closed cells
    // shaded, and the editor's panel.
    void DrawPathMapEditor() const;
    // The person's path in red with the steps' numbers.
    void DrawPath() const;
    // A one-pixel line in the current colour.
    static void DrawLine(float x1, float y1, float x2, float y2);
    // The cell whose point is nearest to `point` by |dx| + |dy|, closer than
    // 1000; (-1, -1) when none is.
    static IPoint FindEditorCell(const IPoint& point);

    // ---- purchase kinds -----------------------------------------------------
    // The kind number of a purchase name (exact, case matters): "Beds" 0 ...
    // "House" 19; any other name gives 20, reported as "No such purchase: "
    // + name when `report` is set.
    static int GetPurchaseKind(const std::string& name, bool report);
    // The name of kinds 0..19; "" (reported) for any other number.
    static std::string GetPurchaseName(int kind);
    // The ranch scene's bought level of the kind; 0 without a ranch scene.
    static int GetPurchaseLevel(int kind);

    // ---- the shared maps ----------------------------------------------------
    // Reads PathMap.xml into the grid (one load-screen step per line).
    static void LoadPathMap();
    // Reads PurchasesMaps.xml into the purchase map and the quest lists.
    static void LoadPurchasesMaps();
    // The cell at (line, cell), or null outside the grid.
    static PathCell* GetCell(int line, int cell);
    static PathCell* GetCell(const IPoint& index) { return GetCell(index.x, index.y); }
    // The first cell whose point is nearest to `point` (squared distance
    // below 1000000), or (-1, -1).
    static IPoint FindNearestCell(const IPoint& point);
    // True when one of the eight neighbours inside the grid has another h.
    static bool IsOnHeightEdge(int line, int cell);
    // The angle of (dx, dy) in degrees, in [0, 360).
    static float GetDirectionAngle(float dx, float dy);
    // The direction code 0..7 of the vector (dx, dy).
    static int GetDirectionCode(float dx, float dy);

    // ---- the person's search ------------------------------------------------
    // Whether this person may use a cell of that owner.
    bool IsCellOpenForPerson(int owner) const;
    // Replaces the path with one from `from` to `to` (screen points).
    void FindPath(const IPoint& from, const IPoint& to);
    // Writes the bought state of the ranch (and this person's quest cells)
    // into the grid.
    void ApplyPurchasesToGrid();
    // Opens this person's quest cells for its searches, or restores them.
    void SetQuestTransparent(bool on, int number);

    // The grid, the open flags as read from PathMap.xml, the purchase map and
    // the quest lists, shared by every person.
    static Grid pathMap;
    static std::vector<std::vector<bool>> storedOpen;
    static PurchaseMap purchasesMap;
    static std::vector<std::vector<PurchaseRect>> questLists;
    static bool mapsLoaded;
    // The most entries one route search visited (for measuring the budget).
    static long routeSearchPeak;

    int CurHeightEditor = 0;
    int CuryBoundEditor = 0;
    bool firstClick = true;
    bool vertical = false;
    std::vector<IPoint> bestRoute;
    std::vector<IPoint> route;
    int CurPerson = 0;
    int bestRunCount = 0;
    float bestLength = 0.0f;
    int numPerson = 0;
    int questNumber = 0;
    bool questTransparent = false;
    bool painting = false;
    bool paintValue = false;
    bool editorToggle = false;
    bool walking = false;
    bool hold = false;
    std::vector<PathStep> path;

private:
    IPoint NearestUsableCell(const IPoint& index, bool onlyReached) const;
    IPoint FindNearestReachedCell(const IPoint& goal) const;
    // True when the cell exists, is open and this person may use it.
    bool Walkable(const IPoint& index) const;
    void FindFewestTurnsRoute(const IPoint& goal, const IPoint& start);
    void ConvertRoute(const std::vector<IPoint>& cells, const IPoint& from, const IPoint& to);
};
