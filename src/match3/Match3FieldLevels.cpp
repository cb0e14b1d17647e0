// The board's level files: the list of layouts in "match3Levels.xml", a new
// level laid out from its layout, a saved level rebuilt as it was, and the
// random fill below the cells where chips are born.
#include "match3/Match3Field.h"

#include "base/BoundedXml.h"
#include "match3/Chip.h"
#include "base/GameInfo.h"

#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* const kLevelsFile = "match3Levels.xml";
// The level file of the whole game is some hundred kilobytes; its levels
// nest three deep.
const std::size_t kMaxLevelsFileSize = 16 * 1024 * 1024;
const int kMaxLevelsFileDepth = 64;
// The board never tries more shuffles than this to give a new level a move.
const int kMoveAttempts = 500;

// Scales a random draw to a fraction: 16384 gives 0.5.
float Draw01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// The text of an element; empty for none.
std::string TextOf(const TiXmlElement* element)
{
    // TinyXML gives null for an element that does not begin with text, and a std::string must not
    // be built from null.
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// The statistics widget of the current kind of level, or none.
GUI::Widget* LevelStatistic()
{
    // The result may be null, when the layer or its widget is absent; SendLevelStartMessages tests
    // for that before it uses the widget.
    const std::string layerName = gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic";
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return nullptr;
    Layer* layer = layers.getLayer(layerName);
    return layer ? layer->getWidget("Statistic") : nullptr;
}

} // namespace

// ---- the level list ---------------------------------------------------------------------------------

void Match3Field::LoadLevelList()
{
    // The list points into the document: a file that cannot be read must not
    // take the old document with it.
    Xml::TiXmlDocument loaded;
    if (!LoadBoundedXml(loaded, kLevelsFile, kMaxLevelsFileSize, kMaxLevelsFileDepth)) {
        appLog.WriteError("Match3", std::string(kLevelsFile) + " cannot be read; the board keeps its " +
                                        std::to_string(levelList.size()) + " levels");
        return;
    }
    // These pointers lead into the old document, which the assignment below destroys, so they go
    // first.
    levelList.clear();
    levelsDocument = loaded;
    // The pointers must be taken from levelsDocument and not from the local copy, which ends with
    // this function. A level's number is its place in this list, counted from 0.
    for (TiXmlElement* level = levelsDocument.RootElement()->FirstChildElement("Level"); level;
         level = level->NextSiblingElement("Level"))
        levelList.push_back(level);
}

// The number -1 asks for the current level. The range test comes after that replacement, so a
// levelNumber outside the list also gives 0 instead of a bad index.
float Match3Field::GetLevelTime(int number)
{
    if (number == -1)
        number = levelNumber;
    if (number < 0 || number >= static_cast<int>(levelList.size()))
        return 0.0f;
    float time = 0.0f;
    ReadFloatAttribute(levelList[static_cast<std::size_t>(number)], "time", time);
    return time;
}

// Reads a level's rows into two parallel lists, the cell letters and the "Chip" element of each
// row, null where there is none. On success each row has exactly shape.columns letters, which
// LayCells and PlaceLevelChips rely on when they index the texts unchecked. The shape points into
// the level's document and must not outlive it. On failure the fault says why and the shape may be
// half filled.
bool Match3Field::ReadLevelRows(const TiXmlElement* level, LevelRows& shape, std::string& fault)
{
    shape = LevelRows();
    // A "Chip" counts only right after a "Line".
    bool afterLine = false;
    // The elements "Line", "Chip", "Chip", "Line" give two rows: the first takes the first "Chip",
    // the second "Chip" is passed over because it does not follow a "Line", and the last row has
    // none.
    for (const TiXmlElement* child = level->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const bool line = child->ValueStr() == "Line";
        if (line) {
            shape.lines.push_back(TextOf(child));
            shape.chips.push_back(nullptr);
        } else if (afterLine && child->ValueStr() == "Chip") {
            shape.chips.back() = child;
        }
        afterLine = line;
    }
    if (shape.lines.empty()) {
        fault = "it has no \"Line\"";
        return false;
    }
    shape.rows = static_cast<int>(shape.lines.size());
    // The first row sets the width, one letter for each cell; the loop below holds the other rows
    // to it.
    shape.columns = static_cast<int>(shape.lines.front().size());
    if (shape.columns == 0) {
        fault = "its first \"Line\" is empty";
        return false;
    }
    // The board's grid has a fixed size, and LayCells walks just that grid, so a larger level
    // would lose its outer cells.
    if (shape.columns > kColumns || shape.rows > kRows) {
        fault = "it is " + std::to_string(shape.columns) + " x " + std::to_string(shape.rows) +
                " cells, more than the board's " + std::to_string(kColumns) + " x " + std::to_string(kRows);
        return false;
    }
    // The number k counts the file's lines from 0, and so do the messages. The board numbers its
    // rows the other way round: line k is row rows - 1 - k.
    for (int k = 0; k < shape.rows; ++k) {
        const std::size_t k2 = static_cast<std::size_t>(k);
        if (shape.lines[k2].size() != static_cast<std::size_t>(shape.columns)) {
            fault = "its \"Line\" " + std::to_string(k) + " is " + std::to_string(shape.lines[k2].size()) +
                    " letters long, its first " + std::to_string(shape.columns);
            return false;
        }
        if (shape.chips[k2] && TextOf(shape.chips[k2]).size() != static_cast<std::size_t>(shape.columns)) {
            fault = "the \"Chip\" after its \"Line\" " + std::to_string(k) + " is " +
                    std::to_string(TextOf(shape.chips[k2]).size()) + " letters long, its rows " +
                    std::to_string(shape.columns);
            return false;
        }
    }
    return true;
}

// ---- laying a level out -------------------------------------------------------------------------------

void Match3Field::SetChipSet(const std::string& text, const std::string& source)
{
    ParseChipSet(text, chipColours, source);
}

// Accepts places outside the level and answers false, because BuildFrame asks for column -1 and
// for the column just past the last.
bool Match3Field::IsLevelCell(int column, int row) const
{
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return false;
    const Cell* cell = GetCell(column, row);
    return cell && cell->Exists();
}

// Type 0 asks for a random colour. The cell is read again after CreateChip, since only then does
// it show whether a chip arrived; null tells the caller that the cell has none.
Chip* Match3Field::PlaceChip(const IPoint& where, int type, bool fixed)
{
    CreateChip(where, type, fixed);
    Cell* cell = GetCell(where);
    if (!cell || cell->chip == emptyChip)
        return nullptr;
    cell->chip->SetCell(where);
    return cell->chip;
}

// Sets the level's size and gives the whole fixed grid its new cell kinds, without chips. It must
// run before the chips are placed, before the frame is built and before the board is centred,
// because these use columns and rows.
void Match3Field::LayCells(const LevelRows& shape)
{
    columns = shape.columns;
    rows = shape.rows;
    // Forgotten before the loop destroys the old chips, so it cannot be left pointing to one of
    // them.
    activeChip = nullptr;
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            Cell* cell = GetCell(column, row);
            // The emptyChip is one object shared by the cells without a chip, so it must never be
            // destroyed here.
            if (cell->chip != emptyChip)
                DestroyChip(cell->chip);
            cell->chip = emptyChip;
            // A waiting cell takes the born mark of its new letter.
            cell->AcceptMessage("start");
            // Cells beyond the level are holes: a scan of the whole grid must
            // not find a larger level's cells there.
            char letter = '0';
            if (column < columns && row < rows)
                letter = shape.lines[static_cast<std::size_t>(rows - 1 - row)][static_cast<std::size_t>(column)];
            cell->SetKindFromLetter(letter);
            // This only adds to the count, so both callers set cellsToClear to 0 before they lay
            // the cells.
            if (cell->MustBeCleared())
                ++cellsToClear;
        }
}

// Puts down the chips named by the level's letters, after LayCells has made the cells. A saved
// level knows more letters than a listed one: digits above 5 and the four special chips. A letter
// that fits no case leaves its cell as it is.
void Match3Field::PlaceLevelChips(const LevelRows& shape, bool saved)
{
    for (int k = 0; k < shape.rows; ++k) {
        const TiXmlElement* chips = shape.chips[static_cast<std::size_t>(k)];
        // A row without a "Chip" element keeps what the earlier fill has put there.
        if (!chips)
            continue;
        const std::string text = TextOf(chips);
        const int row = rows - 1 - k;
        for (int column = 0; column < columns; ++column) {
            const char letter = text[static_cast<std::size_t>(column)];
            const IPoint where(column, row);
            // An empty chip set counts as five colours, the same number of digits a listed level
            // may use.
            const int colours = static_cast<int>(chipColours.empty() ? 5 : chipColours.size());
            const char lastDigit = saved ? '9' : '5';
            // In a saved level with five colours, '7' passes this test but is beyond the set, so
            // it is logged and replaced by a random colour. In a listed level '7' fails the test
            // and nothing is placed.
            if (letter >= '1' && letter <= lastDigit) {
                const int colour = letter - '0';
                if (colour > colours) {
                    appLog.WriteError("Match3", std::string(kLevelsFile) + ": level \"" + levelName + "\", column " +
                                                    std::to_string(column) + " of row " + std::to_string(row) +
                                                    ": chip " + letter + " is beyond the chip set's " +
                                                    std::to_string(colours) + " colours; a random colour is placed");
                    PlaceChip(where, 0, false);
                } else {
                    // Only chips with a named colour are placed as fixed; random and special ones
                    // are not.
                    PlaceChip(where, colour, true);
                }
            } else if (letter == 'c') {
                PlaceChip(where, 0, false);
            } else if (saved && letter == 'm') {
                PlaceChip(where, Chip::TypeBomb1, false);
            } else if (saved && letter == 'n') {
                PlaceChip(where, Chip::TypeBomb2, false);
            } else if (saved && letter == 'p') {
                PlaceChip(where, Chip::TypeBomb3, false);
            } else if (saved && letter == 'l') {
                PlaceChip(where, Chip::TypeSplash, false);
            }
        }
    }
}

// Fills the cone a source can feed: the cell itself, then the three cells under it, straight down,
// down left and down right, and so on to row 0. With room on both sides, a source at column 3, row
// 2 fills columns 2 to 4 of row 1 and 1 to 5 of row 0. Holes and cells that already have a chip
// end a branch, so overlapping cones do not fill a cell twice.
void Match3Field::FillFromSource(int column, int row)
{
    for (;;) {
        Cell* cell = GetCell(column, row);
        if (!cell || !cell->Exists() || cell->chip != emptyChip)
            return;
        PlaceChip(IPoint(column, row), 0, false);
        // A covered cell gets its own chip, but the cone does not go on through it.
        if (row == 0 || cell->IsCovered())
            return;
        FillFromSource(column, row - 1);
        if (column > 0)
            FillFromSource(column - 1, row - 1);
        // The way down right is taken by the loop and the other two by recursion. The row cannot
        // fall below 0, because row 0 has returned above.
        ++column;
        --row;
        if (column >= columns)
            return;
    }
}

// Builds the outer frame from the corner points between the level's cells and holes, then sizes
// the glow's picture to it. The cells must have their kinds by now. Holes inside the level get a
// frame of their own.
void Match3Field::BuildFrame(bool withPauses)
{
    frameRects.clear();
    const int cw = GetCellWidth(), ch = GetCellHeight();
    const float span = static_cast<float>(columns + rows);
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j) {
            const bool f0 = IsLevelCell(i - 1, j - 1), f1 = IsLevelCell(i, j - 1);
            const bool f2 = IsLevelCell(i - 1, j), f3 = IsLevelCell(i, j);
            // With four cells or four holes around the point no edge passes through it.
            if (f0 == f1 && f1 == f2 && f2 == f3)
                continue;
            const IPoint point(cw * i - cw / 2, ch * j - ch / 2);
            // The pause runs from 0 at the corner of column 0 and row 0 to 1 at the opposite one.
            // In a level of 9 x 9 the point i = 3, j = 6 waits 9 / 18 = 0.5. The inner borders add
            // the cells' appearance time to the same wave, so they follow the frame.
            const float pause = static_cast<float>(i + j) / span;
            auto add = [&](bool a, bool b, bool c, bool d) {
                frameRects.emplace_back(FadeRect::Scope);
                frameRects.back().Build(point, a, b, c, d);
                if (withPauses)
                    frameRects.back().SetPause(pause);
            };
            if (f0 == f3 && f1 == f2) {
                // A diagonal pair: two inner corners, never one piece with
                // the flags crossed.
                if (f0) {
                    add(true, true, false, true);
                    add(true, false, true, true);
                } else {
                    add(true, true, true, false);
                    add(false, true, true, true);
                }
            } else {
                add(f0, f1, f2, f3);
            }
        }

    if (frameRects.empty()) {
        // No frame, nothing to glow.
        glowTarget.Release();
        return;
    }
    // Starts from a real piece and not from zeros, which would stretch the rectangle to the
    // origin. Its lower corner is the origin that CaptureBorder and Draw shift by.
    FRect bounds = frameRects.front().GetRect();
    for (const FadeRect& piece : frameRects) {
        const FRect r = piece.GetRect();
        bounds.xStart = std::min(bounds.xStart, r.xStart);
        bounds.xEnd = std::max(bounds.xEnd, r.xEnd);
        bounds.yStart = std::min(bounds.yStart, r.yStart);
        bounds.yEnd = std::max(bounds.yEnd, r.yEnd);
    }
    glowTarget.Create(static_cast<int>(bounds.xStart), static_cast<int>(bounds.yStart), static_cast<int>(bounds.xEnd),
                      static_cast<int>(bounds.yEnd));
    // The new target is captured by the board's next draw, on the main
    // thread (a level may be built by a script on the loading thread).
    glowTarget.Start(BorderGlow::StartGlow);
}

void Match3Field::SendLevelStartMessages()
{
    if (statistic)
        statistic->AcceptMessage(Message("start level"));
    SendToTutorial(Message("OnStartLevel", levelNumber));
    AcceptMessage(Message("ClearTutorialCells"));
    // Takes half the level's size from the board's centre, so a small level sits in the middle: 9
    // columns of 50 move the origin 225 to the left. This needs the columns and rows that LayCells
    // has set.
    drawOrigin = boardCentre - IPoint(static_cast<int>(columns * 0.5f * GetCellWidth()),
                                      static_cast<int>(rows * 0.5f * GetCellHeight()));
    if (gameInfo.isHintsEnabled())
        SendToTutorial(Message("OnStopField"));
}

// Starts a listed level from its layout. Everything that can fail is checked first, so a false
// return leaves the board as it was. After that the order matters: colours before chips, cells
// before chips, and the frame and the messages last.
bool Match3Field::LoadNewLevel(int number, bool collector)
{
    LevelRows shape;
    std::string fault;
    const TiXmlElement* level = nullptr;
    if (number < 0 || number >= static_cast<int>(levelList.size()))
        fault = "match3Levels.xml has " + std::to_string(levelList.size()) + " levels";
    else if (!(level = levelList[static_cast<std::size_t>(number)])->Attribute("time"))
        fault = "it has no \"time\"";
    else
        ReadLevelRows(level, shape, fault);
    if (!fault.empty()) {
        appLog.WriteError("Match3", "Level " + std::to_string(number) + " is not started: " + fault);
        return false;
    }

    // 1. The level's own state.
    tutorialStep.clear();
    // The idle time starts at 0 in the first level and at -1 in the others.
    idleTime = number == 0 ? 0.0f : -1.0f;
    levelSub = 0;
    completeEffect->Reset();
    speedFactor = 1.0f;
    statistic = LevelStatistic();
    bonusSettleTimer = -1.0f;
    recheckMatches = false;
    delayedEffects.clear();
    levelNumber = number;
    normalMode = collector ? 0 : 1;
    stopped = hidden = pressed = reselected = false;
    state = 1;

    // 2. Name and number.
    ReadIntAttribute(level, "sub", levelSub);
    levelName = GetXmlAttributeString(level, "id");
    selectedCell = IPoint(-1, -1);
    cellsToClear = 0;

    // 3. The colours.
    if (collector) {
        // A collector level plays with the colours stored in the game's local string, which
        // LoadSavedLevel also writes; without it, five colours are used.
        chipSetText = gameInfo.getLocalString("curChipSet", "1,2,3,4,5");
    } else {
        chipSets.Load();
        chipSetText = chipSets.GetCurrentSet();
    }
    // Must come before the chips are placed: PlaceLevelChips compares its digits with the number
    // of colours.
    SetChipSet(chipSetText, collector ? "curChipSet" : "ChipsSets.xml");

    // 4, 5. Cells.
    LayCells(shape);

    // 6. Cones of chips below the born cells, and chips under every cover.
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Cell* cell = GetCell(column, row);
            // A covered cell may already have a chip from another source's cone, hence the test
            // for empty in the second branch.
            if (cell->IsBorn())
                FillFromSource(column, row);
            else if (cell->IsCovered() && cell->chip == emptyChip)
                PlaceChip(IPoint(column, row), 0, false);
        }

    // 7. The chips the level places itself.
    PlaceLevelChips(shape, false);

    // 8. A move for the player; the fixed chips stay.
    for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
        RemoveMatches();
        hasMove = HasPossibleMove();
        if (hasMove)
            break;
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row) {
                Cell* cell = GetCell(column, row);
                if (cell->Exists() && cell->chip != emptyChip)
                    PlaceChip(IPoint(column, row), 0, false);
            }
    }

    // 9. The board picture's middle under the level, and the wave in.
    const int offX = static_cast<int>(7.0f - static_cast<float>(columns) / 2.0f);
    const int offY = static_cast<int>(6.0f - static_cast<float>(rows) / 2.0f);
    const float span = static_cast<float>(columns + rows);
    // A cell's own start delay below stays under 1, so with this sum a chip does not start before
    // its cell has had its delay and its appearance time. The random part then scatters the chips.
    const float chipDelay = Cell::Settings().appearanceTime + 1.0f;
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Cell* cell = GetCell(column, row);
            cell->SetBoardPiece(IPoint(column + offX, row + offY));
            cell->AcceptMessage("begin level");
            // The cells appear as a diagonal wave: in a level of 9 x 9 the first waits 0 and the
            // last 16 / 18, about 0.89.
            cell->SetStartDelay(static_cast<float>(column + row) / span);
            if (cell->chip != emptyChip) {
                cell->chip->ChangeState(0);
                cell->chip->SetDelay(chipDelay + Draw01() * chipsAppearanceSpread);
            }
        }
    for (Cell* cell : cells)
        if (cell->chip != emptyChip)
            cell->chip->keep = false;

    // 10, 11. The frame and the glow layer.
    BuildFrame(true);
    bonusCreated = false;
    bombExplosions = 0;
    // Comes after the cells have their kinds, as it asks each one whether it is golden or covered.
    BuildBorder(true);

    // 12 to 15.
    SendLevelStartMessages();
    vegetableTimer = 10000.0f;
    goldenAtSchedule = -1;
    return true;
}

// ---- a saved level ----------------------------------------------------------------------------------

bool Match3Field::LoadSavedLevel(TiXmlElement* saved)
{
    const TiXmlElement* savedLevel = saved ? saved->FirstChildElement("Level") : nullptr;
    std::string fault;
    int number = -1;
    LevelRows shape, listed;
    if (!savedLevel) {
        fault = "it has no \"Level\"";
    } else if (!Core::ScanInt(GetXmlAttributeString(savedLevel, "id").c_str(), number) || number < 0 ||
               number >= static_cast<int>(levelList.size())) {
        fault = "its level \"" + GetXmlAttributeString(savedLevel, "id") + "\" is not one of the " +
                std::to_string(levelList.size()) + " levels of match3Levels.xml";
    } else if (!ReadLevelRows(savedLevel, shape, fault)) {
        fault = "its level: " + fault;
    } else if (!ReadLevelRows(levelList[static_cast<std::size_t>(number)], listed, fault)) {
        fault = "level " + std::to_string(number) + " of match3Levels.xml: " + fault;
    } else if (shape.columns != listed.columns || shape.rows != listed.rows) {
        fault = "its level is " + std::to_string(shape.columns) + " x " + std::to_string(shape.rows) +
                " cells, level " + std::to_string(number) + " of match3Levels.xml " +
                std::to_string(listed.columns) + " x " + std::to_string(listed.rows);
    }
    if (!fault.empty()) {
        appLog.WriteError("Match3", "The saved level is not played: " + fault);
        return false;
    }

    // 1, 2.
    completeEffect->Reset();
    vegetableTimer = 1000.0f;
    statistic = LevelStatistic();
    recheckMatches = false;
    ReadIntAttribute(savedLevel, "sub", levelSub);
    levelNumber = number;
    levelName = GetXmlAttributeString(savedLevel, "id");
    // A "levelType" that is missing or has another value gives the normal mode.
    normalMode = GetXmlAttributeString(saved, "levelType") == "COLLECTORMODE" ? 0 : 1;
    bonusSettleTimer = -1.0f;
    delayedEffects.clear();
    stopped = hidden = pressed = reselected = false;
    state = 1;
    selectedCell = IPoint(-1, -1);
    cellsToClear = 0;

    // 3. The colours the level was played with.
    chipSetText = GetXmlAttributeString(saved, "chipSet");
    // Stored for the game too, so a collector level started later by LoadNewLevel takes these same
    // colours.
    gameInfo.setLocalString("curChipSet", chipSetText);
    SetChipSet(chipSetText, "the saved level's chipSet");

    // 4. Cells and chips as they were: no fill, no move check.
    LayCells(shape);
    PlaceLevelChips(shape, true);

    // 5. Shown at once.
    const int offX = static_cast<int>(7.0f - static_cast<float>(columns) / 2.0f);
    const int offY = static_cast<int>(6.0f - static_cast<float>(rows) / 2.0f);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            Cell* cell = GetCell(column, row);
            cell->SetBoardPiece(IPoint(column + offX, row + offY));
            cell->AcceptMessage("begin level");
            cell->SetStartDelay(0.0f);
            // With no start delay, one long step carries the cell through its appearance before
            // the first draw.
            cell->Update(100.0f);
            if (cell->chip != emptyChip) {
                cell->chip->ChangeState(0);
                cell->chip->SetDelay(0.0f);
            }
        }
    for (Cell* cell : cells)
        if (cell->chip != emptyChip)
            cell->chip->keep = false;

    // 6, 7.
    BuildFrame(false);
    bombExplosions = 0;
    BuildBorder(true);
    SendLevelStartMessages();
    bonusCreated = true;
    return true;
}
