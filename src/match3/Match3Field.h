#pragma once
// The match-3 board: the 14 × 12 grid of cells and the chips on them, and
// everything that happens there. The match-3 screen makes one board and owns
// it; the board reads its settings once, when it is made, and plays one
// level after another on the same cells.
//
// Board coordinates: cell (column, row), row 0 at the bottom; a cell's
// centre lies at (column × cell width, row × cell height), and the screen
// position adds `drawOrigin`.
//
// This file holds the board's record, its construction and settings, the
// small operations the rest of the board shares (cell under a point, chip
// creation, refill reach, show and hide, selection, release, the level's
// end) and the board's answers to queries. The level files, the turn, the
// bonuses, the refill, the drawing and the saved level are declared here and
// filled in by their own parts of the game; until then they do nothing.

#include "match3/BorderGlow.h"
#include "match3/ChipsSets.h"
#include "match3/CompleteLevelEffect.h"
#include "match3/Match3FlyEffects.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Tutorial.h"
#include "match3/TimeScaleSwitcher.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "core/Xml.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class Cell;
class Chip;
class TiXmlElement;
namespace GUI {
class Widget;
}
namespace rapidxml {
template <class Ch> class xml_document;
}

// One cell of a bomb's blast: its offset from the bomb and the time after the
// explosion at which the lingering wave blasts it.
struct ExplosionEntry
{
    int dx = 0;
    int dy = 0;
    float time = 0.0f;
};
typedef std::vector<ExplosionEntry> ExplosionPattern;

// The combo thresholds and the explosion streak's window, read with the
// board settings and shared program-wide (0 until read).
struct Match3Combo
{
    int great = 0;
    int fantastic = 0;
    int outstanding = 0;
    int excellent = 0;
    int incredible = 0;
    int magnificent = 0;
    float timeBetweenExplosions = 0.0f;
};
Match3Combo& match3Combo();

// Empties the curve, adds a key (time, value) for each child "key" and
// computes the tangents. Nothing changes without an element.
void ReadCurve(const TiXmlElement* element, KeyedCurve& curve);
// a for t ≤ 0, b for t ≥ 1, else a + trunc(t · (b − a)) per coordinate.
IPoint InterpolatePoint(const IPoint& a, const IPoint& b, float t);

class Match3Field
{
public:
    static constexpr int kColumns = 14;
    static constexpr int kRows = 12;

    struct DelayedEffect
    {
        std::string name;
        float delay;
        float x, y;
    };
    // The two cells of a swap, in the order it was asked for.
    struct Swap
    {
        IPoint a, b;
    };
    struct PendingBonus
    {
        IPoint cell;
        int level;
    };
    struct PendingKill
    {
        IPoint cell;
        float delay;
    };

    Match3Field();
    ~Match3Field();
    Match3Field(const Match3Field&) = delete;
    Match3Field& operator=(const Match3Field&) = delete;

    // ---- record, construction and settings ------------------------------------------
    void LoadSettings(const TiXmlElement* match3);
    static int GetCellWidth();
    static int GetCellHeight();
    // Sets the program-wide cell size (the settings reader does; tests too).
    static void SetCellSize(int width, int height);
    void SetClock(Match3Clock* value) { clock = value; }
    int GetLevelId() const { return levelNumber; }
    bool IsGoldenCleared() const;
    // The cell under a screen point, or (−1, −1).
    IPoint ScreenToCell(const IPoint& point) const;
    void CreateChip(const IPoint& cell, int type, bool fixed);
    bool CanRefill(int column, int row);
    bool HasLineOfThree() const;
    int CountShineCells() const;
    void Hide(bool hide);
    void UpdateSelection(const IPoint& cell);
    void MouseUp(const IPoint& point);
    void StartLevelEndEffect(bool timeOut);
    Message QueryState(const Message& query);

    // The cell at (column, row), or none outside the 14 × 12 grid.
    Cell* GetCell(int column, int row) const;
    Cell* GetCell(const IPoint& cell) const { return GetCell(cell.x, cell.y); }

    // ---- level files and level loading ------------------------------------------------
    // Reads "match3Levels.xml"; a file that cannot be read leaves the list
    // as it was.
    void LoadLevelList();
    // Lays the level out afresh. False, with a log line and the board left
    // as it was, for a number outside the list or a level without "time",
    // without rows, larger than 14 × 12 or with texts of unequal length.
    bool LoadNewLevel(int number, bool collector);
    // Rebuilds a saved level as it was. False, with a log line and the board
    // left as it was, when the saved level does not fit its level in the
    // list (number, size, texts).
    bool LoadSavedLevel(TiXmlElement* saved);
    // −1: the loaded level; 0 for a number outside the list.
    float GetLevelTime(int number);
    void FillFromSource(int column, int row);
    // The level's colours from a chip-set text; an empty text, or one
    // without a colour, keeps them.
    void SetChipSet(const std::string& text, const std::string& source);

    // ---- update loop ------------------------------------------------------------------------
    void Update(float dt);

    // ---- selecting and swapping -------------------------------------------------------------
    bool OnChipClick(const IPoint& point);
    void OnChipDoubleClick(const IPoint& point);
    void MouseMove(const IPoint& point);
    void SwapChips(const IPoint& a, const IPoint& b);
    bool FindMatchAt(const IPoint& cell, bool collect);
    void ResolveSwaps(bool& matchCheck, bool& bombHit, bool& dropNeeded);

    // ---- killing chips, messages, matches -----------------------------------------------------
    void KillChip(const IPoint& cell, bool force, float delay);
    void AcceptMessage(const Message& message);
    int RemoveMatches();
    void CollectMatchGroup(int column, int row, int mark);
    void ProcessMatches();
    void CreateSplashBonus();

    // ---- the saved level --------------------------------------------------------------------
    void SaveLevel(TiXmlElement* saved);

    // ---- bonuses ------------------------------------------------------------------------------
    void StartBees(const IPoint& cell, int colour);
    void KillChipsByBees(const IPoint& target, const IPoint& source, bool alternate);
    void ExplodeBonus(const IPoint& cell);
    void ExplodePattern(const IPoint& cell, const ExplosionPattern& pattern);
    void QueuePatternKills(const IPoint& cell, const ExplosionPattern& pattern);
    void KillChipsByBomb(const IPoint& cell, float delay);
    void CheckTrainBox();
    IPoint GetBonusCell();
    // The blast disc of "radius" cells, nearest cells first within each
    // column of offsets; a radius below 0 or not a number gives no cell.
    static void ReadExplosionPattern(const TiXmlElement* element, ExplosionPattern& pattern);
    // The entry of that name in the "Bonuses" list of the effect settings,
    // or none.
    const BonusEntry* FindBonusEntry(const char* name) const;
    // The same for an entry an effect is built from: a missing one is
    // logged, once for each name, and answers none (the effect is skipped).
    const BonusEntry* NeededBonusEntry(const char* name);
    // A time attribute ("%f") of an entry; 0, logged once, when the entry or
    // the attribute is missing.
    float BonusTime(const char* entry, const char* attribute);

    // ---- falling, refill, moves, reshuffle ----------------------------------------------------
    void DropChips(bool& landed);
    bool HasPossibleMove();
    // The swaps that make a match now, in board order (no random number is
    // drawn), the cells of each as asked for the swap; without any, the
    // bonus chips and coins a click sets off (both cells the same).
    std::vector<Swap> PossibleSwaps();
    // The swap a player aiming at the level's goal makes: one whose match
    // takes a golden cell, else the lowest, leaving out the ones in
    // `passed` (swaps the board did not take); false when there is none.
    bool PlayerSwap(Swap& swap, const std::vector<Swap>& passed = {});
    // The screen point of a cell's centre (ScreenToCell's cell there).
    IPoint CellScreenCentre(const IPoint& cell) const { return BoardOrigin() + CellCentre(cell); }
    void Reshuffle();
    void ClearBoard();

    // ---- drawing -------------------------------------------------------------------------------
    void Draw();
    void DrawOverlay();
    void BuildBorder(bool appear);
    void CaptureBorder();
    void UpdateGoldenShine(float dt);

    // ---- the record --------------------------------------------------------------------------
    std::string tutorialStep;
    float idleTime = -1.0f;
    float totalTime = 0.0f;
    float vegetableTimer = 1000.0f;
    int goldenAtSchedule = 0;
    bool recheckMatches = false;
    int levelSub = 0;
    std::shared_ptr<CompleteLevelEffect> completeEffect;
    IPoint drawOrigin{512, 380};
    std::vector<IPoint> tutorialGlowCells;
    Match3Hint hint;
    TutorialCells tutorialCells;
    int normalMode = 1;
    int state = 0;
    float speedFactor = 1.0f;
    int endedByTimeOut = 0;
    std::vector<DelayedEffect> delayedEffects;
    ChipsSets chipSets;
    std::string chipSetText;
    bool stopped = true;
    bool hidden = true;
    bool pressed = false;
    IPoint pressPoint;
    IPoint selectedCell{-1, -1};
    bool reselected = false;
    int columns = kColumns;
    int rows = kRows;
    IPoint boardCentre{644, 483};
    // Entry column × 12 + row.
    Cell* cells[kColumns * kRows] = {};
    std::vector<FadeRect> frameRects, goldenFrameRects, coveredFrameRects;
    Match3Clock* clock = nullptr;
    Chip* emptyChip = nullptr;
    Chip* activeChip = nullptr;
    std::vector<Chip*> dyingChips;
    std::vector<Swap> swaps;
    // The swaps the board has taken since the level was dealt.
    int swapsTaken = 0;
    std::vector<PendingBonus> pendingBonuses;
    std::vector<IPoint> matchGroup;
    IPoint mousePos;
    float glowTimer = 0.0f;
    float glowPeriod = 0.0f;
    float glowPeriodVariance = 0.0f;
    float glowTime = 0.0f;
    float fadeTime = 0.0f;
    float hideTime = 0.0f;
    bool fading = false;
    int cellsToClear = 0;
    std::vector<int> chipColours;
    int dragDistanceSquared = 8;
    float bonusSettleTimer = -1.0f;
    std::vector<PendingKill> pendingKills;
    ExplosionPattern explosionPatterns[3];
    // Memo of CanRefill: 2 untested, 1 yes, 0 no.
    int fallReach[kColumns * kRows];
    Xml::TiXmlDocument levelsDocument;
    std::vector<TiXmlElement*> levelList;
    int levelNumber = -1;
    float hintTimer = 0.0f;
    float noMatchTime = 0.0f;
    bool hasMove = false;
    IPoint hintCells[2];
    GUI::Widget* statistic = nullptr;
    IPoint hoverCell;
    int hoverColour = 0;
    std::string levelName;
    int bombExplosions = 0;
    int bombsBeforeLightning = 4;
    bool splashRequested = false;
    float splashDelay = 0.0f;
    Match3EffectList effects;
    // "Binuses_GUI.xml", parsed in place in its own text.
    std::unique_ptr<rapidxml::xml_document<char>> bonusesDocument;
    std::vector<char> bonusesText;
    bool bonusCreated = false;
    EffectsContainer particles;
    float endTimer = 2.5f;
    StartLevelEffect startEffect;
    int comboLevel = 0;
    int comboCount = 0;
    IPoint comboPos;
    int explosionCount = 0;
    float explosionTimer = 0.0f;
    IPoint explosionPos;
    FlyPieceEffect flyPieces;
    BorderGlow glowTarget;
    float shineTimer = 100.0f;
    TimeScaleSwitcher timeScale;
    // Spread of the random appearance delay of a new level's chips.
    float chipsAppearanceSpread = 0.0f;

private:
    // The alpha of a fading board: t² after the fade's start, up while
    // showing, down while hiding.
    float FadeAlpha() const;
    // The "grassScope" pieces around the cells the test picks.
    void BuildInnerBorder(std::vector<FadeRect>& list, bool appear, bool (Cell::*framed)() const);
    // The rows of a level: each "Line" and the "Chip" right after it (or
    // none), from the top row down.
    struct LevelRows
    {
        int columns = 0;
        int rows = 0;
        std::vector<std::string> lines;
        std::vector<const TiXmlElement*> chips;
    };
    // False with the reason when the level breaks the file's rules.
    static bool ReadLevelRows(const TiXmlElement* level, LevelRows& shape, std::string& fault);
    // Every cell from the level's letters ('0' outside the level), on the
    // empty chip, with the cells to clear counted.
    void LayCells(const LevelRows& shape);
    // The chips of the "Chip" texts; `saved` also reads what only a saved
    // level holds.
    void PlaceLevelChips(const LevelRows& shape, bool saved);
    // A new chip on the cell, at the cell; the chip there now, or none.
    Chip* PlaceChip(const IPoint& cell, int type, bool fixed);
    // The "scope" frame around the level's cells, and the glow layer's size.
    void BuildFrame(bool withPauses);
    // True when the cell lies inside the level and exists.
    bool IsLevelCell(int column, int row) const;
    void SendLevelStartMessages();
    // Reads the board, chip, cell and border settings from the settings
    // file; false, with everything as it was, when the file does not load.
    bool ReadBoardSettings();
    // Reads the bonus-effect file into `bonusesText` and parses it there;
    // false, with the settings as they were, when the file cannot be read or
    // is refused for its size or depth.
    bool ReadBonusEffects();
    void DestroyChip(Chip* chip);
    // The landed chips of every column that may leave their lock now.
    void ReleaseLandedChips(bool& matchCheck);
    // Kills the chips whose delayed kill is due.
    void RunPendingKills(float dt);
    // The glint of the chips under the pointer, in the hint, in the tutorial
    // marks and on the sweeping diagonal.
    void GlintChips(float dt);
    // Every colour chip rests; then the end wave, the move search or the
    // reshuffle follow.
    void CheckSettled();
    void LevelEndStep();
    // Advances the dying chips; the finished ones are destroyed.
    void UpdateDyingChips(float dt);
    // Starts a particle effect of the board at a screen point; an unknown
    // name starts nothing.
    void StartParticles(const std::string& name, const IPoint& point);
    // A cell's screen position.
    IPoint CellScreenPosition(const IPoint& cell) const;
    // The swap that names the cell as either end, or none.
    std::vector<Swap>::iterator FindSwap(const IPoint& cell);
    // The level's colours, or the default five when it has none.
    const std::vector<int>& Colours() const;

    // Where the board's messages go: the screen widget (widget "Match3" of
    // the layer "Match3"), questions to it (an empty answer without one),
    // and reports to the statistics widget.
    static void SendToScreen(const Message& message);
    static Message AskScreen(const Message& query);
    static void SendToStatistic(GUI::Widget* statistic, const Message& message);
    static Message Stat(const std::string& event);
    // A fault that play can reach: reported, and play goes on.
    static void Report(const std::string& text, int line);

    // The board's lower-left corner on the screen, from its centre and size.
    IPoint BoardOrigin() const;
    // Board positions of a cell: its centre, and the corner half a cell
    // down and left of it (truncated).
    IPoint CellCentre(const IPoint& cell) const;
    IPoint CellCorner(const IPoint& cell) const;
    // The chip dies after the delay.
    static void KillWithDelay(Chip* chip, float delay);

    // The tutorial's checks: the cell that best shows the topic, and the
    // step opened there.
    enum TutorialTopic { TopicBox, TopicAce, TopicGolden, TopicBomb, TopicHive };
    void CheckTutorialTopic(TutorialTopic topic, int bombLevel);
    void StartFirstMoveTutorial();
    void DeveloperKey(int key, const std::string& text);

    // Names of bonus entries and attributes already reported missing.
    std::set<std::string> missingBonusSettings;
};
