/*
 * Builds the match-3 board from its settings and handles its chips, cell lookups, selection and
 * showing. The constructor reads the settings first, because cell positions are products of the
 * cell size, then makes the grid, loads the level list and asks the Lua script for a bomb count.
 * Cells without a chip of their own share one empty chip, so code that deletes chips has to
 * compare against it. Cells and the refill memo use the same flat index, column * kRows + row.
 * Settings that are missing or unreadable are mostly logged and leave the earlier values in force.
 */
#include "match3/Match3Field.h"

#include "match3/Chip.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/JingleController.h"

#include "core/DiskFiles.h"
#include "core/Log.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "core/XmlDepth.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

extern "C" {
#include <lua.h>
}

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Shared by all boards through the static getters, and read by FadeRect::LoadSettings too. Zero
// means no size is known, and ScreenToCell then finds no cell.
int cellWidth = 0;
int cellHeight = 0;

// The drag threshold before any settings are read, and when the file does
// not give one.
const int kDefaultDragShift = 8;
// The bonus-effect file is a small settings file; beyond these it is not ours.
const int kMaxBonusFileSize = 4 * 1024 * 1024;
const int kMaxBonusFileDepth = 256;
// The largest cell: the width of the logical screen.
const int kMaxCellSize = 1024;
// The blast disc never reaches beyond the board.
const int kMaxBlastReach = 14;

const char* const kSettingsFile = "match3setting.xml";
const char* const kBonusFile = "Binuses_GUI.xml";

float Draw01()
{
    // CreateChip scales this by a colour count to get an index, so the result has to stay below 1,
    // that is, RandomDraw below 32768.
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// A decimal of the "match3" element; one that is missing is reported and
// leaves the value as it was.
void ReadSetting(const TiXmlElement* element, const char* name, float& value)
{
    // A null element is passed over silently; the report is for an element that lacks the
    // attribute.
    if (element && !ReadFloatAttribute(element, name, value))
        appLog.WriteError("Match3", std::string(kSettingsFile) + ": the element \"match3\" has no attribute \"" +
                                        name + "\"; " + std::to_string(value) + " is used");
}

// The statistics widget of the current kind of level, or none.
GUI::Widget* FindStatistic()
{
    // The choice depends on the kind of level at the moment of the call, which the constructor
    // makes once.
    const std::string layerName = gameInfo.IsBonusLevel() ? "BonusMatch3Statistic" : "Match3Statistic";
    Core::GUIManager& layers = Core::guiManager();
    if (!layers.HasLayer(layerName))
        return nullptr;
    Layer* layer = layers.getLayer(layerName);
    return layer ? layer->getWidget("Statistic") : nullptr;
}

// match3GlobalTable.getCountBombsBeforeLighning():getInt("BombCount"),
// run inside a protected call so that any failure on the way is caught.
int CallBombCount(lua_State* L)
{
    // Any step here may raise a Lua error and jump out, so it runs under lua_pcall and holds no
    // C++ objects whose destructors would be skipped.
    lua_getglobal(L, "match3GlobalTable");
    lua_getfield(L, -1, "getCountBombsBeforeLighning");
    lua_call(L, 0, 1);
    lua_getfield(L, -1, "getInt");
    // The stack is now table, result, getInt. Pushing the result again makes it the self argument
    // that a colon call would pass.
    lua_pushvalue(L, -2);
    lua_pushstring(L, "BombCount");
    lua_call(L, 2, 1);
    return 1;
}

// The script's count of bombs before the lightning; false with the reason
// when the script cannot give it.
bool ReadBombCount(int& count, std::string& error)
{
    // Tells a finished read from one that failed inside the callback; ran alone says just that the
    // state could be used.
    bool called = false;
    const bool ran = Core::RunInLuaStateNow("match3GlobalTable.getCountBombsBeforeLighning", [&](lua_State* L) {
        lua_pushcfunction(L, CallBombCount);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            error = Core::TakeLuaErrorText(L);
            return;
        }
        int isNumber = 0;
        // lua_tonumberx also takes a string that reads as a number. The value is popped before the
        // checks, so both outcomes leave the stack balanced.
        const lua_Number value = lua_tonumberx(L, -1, &isNumber);
        lua_pop(L, 1);
        if (!isNumber || std::isnan(value)) {
            error = "\"BombCount\" is not a number";
            return;
        }
        // Clamped before the cast, since converting a double outside the int range is undefined:
        // 1e12 becomes INT_MAX.
        count = value >= INT_MAX ? INT_MAX : (value <= INT_MIN ? INT_MIN : static_cast<int>(value));
        called = true;
    });
    if (!ran)
        error = "the script state is not available";
    return ran && called;
}

} // namespace

// ---- shared helpers --------------------------------------------------------------------

Match3Combo& match3Combo()
{
    static Match3Combo combo;
    return combo;
}

void ReadCurve(const TiXmlElement* element, KeyedCurve& curve)
{
    // A missing element leaves the curve as it was, while one without keys empties it.
    if (!element)
        return;
    curve.Clear();
    for (const TiXmlElement* key = element->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        // Declared inside the loop so that a key lacking an attribute gets 0, not the previous
        // key's value.
        float time = 0.0f, value = 0.0f;
        ReadFloatAttribute(key, "time", time);
        ReadFloatAttribute(key, "value", value);
        curve.AddKey(time, value);
    }
    // Has to wait until all keys are in, as it works on the finished set.
    curve.CalculateGradient();
}

IPoint InterpolatePoint(const IPoint& a, const IPoint& b, float t)
{
    // Written as a negation so that NaN also ends at a.
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    // The cast cuts toward zero, so steps round toward a: from 10 to 0 at t 0.25 the offset is
    // -2.5, cut to -2, giving 8.
    return IPoint(a.x + static_cast<int>(t * static_cast<float>(b.x - a.x)),
                  a.y + static_cast<int>(t * static_cast<float>(b.y - a.y)));
}

// ---- construction and settings ------------------------------------------------------------------

int Match3Field::GetCellWidth()
{
    return cellWidth;
}

int Match3Field::GetCellHeight()
{
    return cellHeight;
}

void Match3Field::SetCellSize(int width, int height)
{
    cellWidth = width;
    cellHeight = height;
}

Match3Field::Match3Field() : bonusesDocument(new rapidxml::xml_document<char>())
{
    // 2 marks an entry CanRefill has not worked out yet.
    std::fill(std::begin(fallReach), std::end(fallReach), 2);
    levelsDocument.SetValue("match3Levels.xml");
    // The level's end shows the level-complete effect, settings or none.
    completeEffect = std::make_shared<CompleteLevelEffect>();

    // Must precede the loop below, which multiplies the cell size into positions.
    ReadBoardSettings();
    if (cellWidth <= 0 || cellHeight <= 0)
        appLog.WriteError("Match3", std::string(kSettingsFile) +
                                        " gives the board no cell size (cell_width, cell_height); no point of the "
                                        "screen lies on a cell");

    emptyChip = new Chip(Chip::TypeEmpty);
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            // With cells of 64 by 64, column 2 and row 3 give the position (128, 192). The whole
            // grid is allocated, whatever area a level uses.
            Cell* cell = new Cell(IPoint(cellWidth * column, cellHeight * row));
            cell->chip = emptyChip;
            cells[column * kRows + row] = cell;
        }

    LoadLevelList();

    std::string error;
    if (!ReadBombCount(bombsBeforeLightning, error)) {
        ShowError("LUA Error calling [match3:getCountBombsBeforeLighning]", error);
        // A script failure is shown but does not stop the board; it carries on with 4 bombs.
        bombsBeforeLightning = 4;
    }

    statistic = FindStatistic();
    flyPieces.Load();
}

Match3Field::~Match3Field()
{
    // The chips and the board's lists first (the effects that point at
    // chips go with them), then the cells, the empty chip and the particles.
    ClearBoard();
    for (int column = 0; column < kColumns; ++column)
        for (int row = 0; row < kRows; ++row) {
            // A reference, so the slot itself is nulled after the delete. The shared empty chip is
            // skipped here and deleted once after the loop; otherwise it would be freed once per
            // cell.
            Cell*& cell = cells[column * kRows + row];
            // Only a chip outside the level's area could be left here.
            if (cell && cell->chip && cell->chip != emptyChip)
                delete cell->chip;
            delete cell;
            cell = nullptr;
        }
    delete emptyChip;
    emptyChip = nullptr;
    particles.KillAll();
}

bool Match3Field::ReadBoardSettings()
{
    Xml::TiXmlDocument settings;
    if (!settings.LoadFile(kSettingsFile))
        return false;
    const TiXmlElement* root = settings.RootElement();
    if (!root)
        return false;
    // A missing "match3" element arrives as null, which LoadSettings accepts.
    LoadSettings(root->FirstChildElement("match3"));
    Chip::LoadSettings(root->FirstChildElement("chip"));
    Cell::LoadSettings(root->FirstChildElement("cell"));
    glowTarget.LoadSettings(root->FirstChildElement("match3Border"));
    return true;
}

void Match3Field::LoadSettings(const TiXmlElement* match3)
{
    completeEffect = std::make_shared<CompleteLevelEffect>();
    completeEffect->Load("CompleteLevelEffect.xml", IPoint(644, 483));

    effects.Clear();
    splashDelay = 0.0f;
    splashRequested = false;

    int shift = kDefaultDragShift;
    if (match3)
        ReadIntAttribute(match3, "change_cell_shift", shift);
    // Kept squared so a drag can be compared without a square root: 8 becomes 64. Computed in long
    // long because a shift of 50000 would already overflow an int.
    const long long square = static_cast<long long>(shift) * shift;
    dragDistanceSquared = square > INT_MAX ? INT_MAX : static_cast<int>(square);

    if (match3) {
        ReadIntAttribute(match3, "cell_width", cellWidth);
        ReadIntAttribute(match3, "cell_height", cellHeight);
        // A cell cannot be larger than the screen; positions on the board are
        // products of the cell size and stay well inside the integers.
        if (cellWidth < 0 || cellWidth > kMaxCellSize || cellHeight < 0 || cellHeight > kMaxCellSize) {
            appLog.WriteError("Match3", std::string(kSettingsFile) + ": a cell of " + std::to_string(cellWidth) +
                                            " x " + std::to_string(cellHeight) + " pixels does not fit the screen");
            // Both go to 0 together, the value the constructor and ScreenToCell take as no cell
            // size.
            cellWidth = cellHeight = 0;
        }
    }

    ReadSetting(match3, "glow_time_period", glowPeriod);
    ReadSetting(match3, "glow_time_period_var", glowPeriodVariance);
    ReadSetting(match3, "glow_time", glowTime);
    // Comes after the three settings are read. A period of 5 with a variance of 2 puts the first
    // glow between 5 and 7.
    glowTimer = glowPeriod + Draw01() * glowPeriodVariance;

    ReadSetting(match3, "hide_time", hideTime);
    ReadSetting(match3, "no_match_time", noMatchTime);

    static const char* const blasts[3] = {"explosion1", "explosion2", "explosion3"};
    // A missing element is passed as null and leaves that pattern empty.
    for (int i = 0; i < 3; ++i)
        ReadExplosionPattern(match3 ? match3->FirstChildElement(blasts[i]) : nullptr, explosionPatterns[i]);

    if (match3) {
        // The cell size has to be settled by now: the frame sets store half of it.
        FadeRect::LoadSettings(match3->FirstChildElement("scope"), FadeRect::Scope);
        FadeRect::LoadSettings(match3->FirstChildElement("grassScope"), FadeRect::GrassScope);
        if (const TiXmlElement* combo = match3->FirstChildElement("combo")) {
            Match3Combo& c = match3Combo();
            ReadIntAttribute(combo, "combo_great", c.great);
            ReadIntAttribute(combo, "combo_fantastic", c.fantastic);
            ReadIntAttribute(combo, "combo_outstanding", c.outstanding);
            ReadIntAttribute(combo, "combo_excellent", c.excellent);
            ReadIntAttribute(combo, "combo_incredible", c.incredible);
            ReadIntAttribute(combo, "combo_magnificent", c.magnificent);
            ReadFloatAttribute(combo, "time_between_expl", c.timeBetweenExplosions);
        }
    }

    ReadSetting(match3, "start_level_chips_appearence", chipsAppearanceSpread);
    tutorialCells.RemoveFinished();
    ReadBonusEffects();
}

bool Match3Field::ReadBonusEffects()
{
    int size = 0;
    std::unique_ptr<char[]> data = ReadWholeFile(kBonusFile, &size);
    // This refusal and the two below come before anything is cleared, so the previous document
    // stays usable.
    if (!data) {
        appLog.WriteError("Match3", std::string(kBonusFile) +
                                        " cannot be read; the board's effect settings stay as they were");
        return false;
    }
    if (size > kMaxBonusFileSize) {
        appLog.WriteError("Match3", std::string(kBonusFile) + " is larger than " +
                                        std::to_string(kMaxBonusFileSize) + " bytes; it is not read");
        return false;
    }
    // Measured on the raw text before parsing, because rapidxml descends by recursion and deep
    // nesting would use up the stack.
    if (XmlNestingDepth(data.get(), static_cast<std::size_t>(size)) > kMaxBonusFileDepth) {
        appLog.WriteError("Match3", std::string(kBonusFile) + " nests its elements deeper than " +
                                        std::to_string(kMaxBonusFileDepth) + "; it is not read");
        return false;
    }
    // The effects running now copied what they need from the old entries
    // when they were built, so the old text can go.
    bonusesDocument->clear();
    missingBonusSettings.clear();
    // rapidxml parses in place and its nodes point into this buffer. It is therefore a member that
    // has to live unchanged as long as the document is used, and it needs the closing zero byte.
    bonusesText.assign(data.get(), data.get() + size);
    bonusesText.push_back('\0');
    try {
        bonusesDocument->parse<0>(bonusesText.data());
    } catch (const rapidxml::parse_error& e) {
        // The offset is taken before the text is cleared, since the error points into that buffer.
        const std::ptrdiff_t at = e.where<char>() - bonusesText.data();
        appLog.WriteError("Match3", std::string(kBonusFile) + ": Error while parsing XML-file: " + e.what() +
                                        " at byte " + std::to_string(at));
        // A failed parse can leave part of a tree, so the document is emptied before the text it
        // points into.
        bonusesDocument->clear();
        bonusesText.clear();
    }
    // True says the file was taken in, not that it parsed: after a parse error the document is
    // empty.
    return true;
}

void Match3Field::ReadExplosionPattern(const TiXmlElement* element, ExplosionPattern& pattern)
{
    pattern.clear();
    if (!element)
        return;
    float r = 0.0f, T = 0.0f;
    ReadFloatAttribute(element, "radius", r);
    ReadFloatAttribute(element, "time", T);
    // The negated test turns away NaN as well as negative radii.
    if (!(r >= 0.0f))
        return;
    // The limit is applied before the cast, so a huge radius neither overflows nor makes the loops
    // long.
    const int R = r >= static_cast<float>(kMaxBlastReach) ? kMaxBlastReach : static_cast<int>(r);
    for (int dx = -R; dx <= R; ++dx)
        for (int dy = -R; dy <= R; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            // Keeps a disc, not a square: a radius of 1 takes the 4 direct neighbours, 1.5 takes
            // all 8, the diagonal ones being 1.41 away.
            if (!(d <= r))
                continue;
            // The centre was skipped, so d is at least 1, and r is no smaller than d; the division
            // cannot be by zero.
            const float f = d / r;
            ExplosionEntry entry;
            entry.dx = dx;
            entry.dy = dy;
            // Delay grows evenly from 0.03 at the centre to T at the rim. With r 2 and T 0.23, a
            // neighbour at distance 1 gets 0.03 + 0.5 * 0.2 = 0.13.
            if (f <= 0.0f)
                entry.time = 0.03f;
            else if (f >= 1.0f)
                entry.time = T;
            else
                entry.time = 0.03f + f * (T - 0.03f);
            pattern.push_back(entry);
        }
}

// ---- cells and chips --------------------------------------------------------------------------------

Cell* Match3Field::GetCell(int column, int row) const
{
    // Bounds are those of the full grid, not of the level's area, so callers that care about the
    // level test columns and rows themselves.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return nullptr;
    return cells[column * kRows + row];
}

const std::vector<int>& Match3Field::Colours() const
{
    static const std::vector<int> standard{1, 2, 3, 4, 5};
    // The result is not empty either way, which CreateChip needs for picking an index.
    return chipColours.empty() ? standard : chipColours;
}

void Match3Field::DestroyChip(Chip* chip)
{
    if (!chip || chip == emptyChip)
        return;
    // The selection borrows its chip, so it is dropped before the delete to avoid a dangling
    // pointer. The cell's own pointer is left for the caller to replace.
    if (activeChip == chip)
        activeChip = nullptr;
    delete chip;
}

void Match3Field::CreateChip(const IPoint& where, int type, bool fixed)
{
    Cell* cell = GetCell(where);
    if (!cell)
        return;
    Chip* c = cell->chip;
    // Places outside the level's shape get no new chip; one already there is removed unless it is
    // marked to keep.
    if (!cell->Exists()) {
        if (c && !c->keep && c != emptyChip) {
            DestroyChip(c);
            cell->chip = emptyChip;
        }
        return;
    }
    // A chip placed as fixed survives later calls, so a random fill can run over the whole board
    // after it.
    if (c && c->keep)
        return;
    DestroyChip(c);
    // Set at once so that the cell does not point at the deleted chip while the new one is chosen.
    cell->chip = emptyChip;

    const std::vector<int>& colours = Colours();
    const int n = static_cast<int>(colours.size());
    // Types from 100 up go to Chip as they are, past the colour set, and fixed is not applied to
    // them.
    if (type >= 100) {
        cell->chip = new Chip(type);
        return;
    }
    int index;
    // A type from 1 to n is a place in the level's colour list, not a colour: with colours {2, 4,
    // 5}, type 2 makes a chip of colour 4. Type 0 draws one at random.
    if (type == 0) {
        index = static_cast<int>(Draw01() * static_cast<float>(n));
    } else if (type >= 1 && type <= n) {
        index = type - 1;
    } else {
        index = static_cast<int>(Draw01() * static_cast<float>(n));
        appLog.WriteError("Match3", "Chip " + std::to_string(type) + " is not a colour of the level's chip set (" +
                                        std::to_string(n) + " colours); a random colour is used");
        // A substitute drawn at random is not what was asked for, so it is not pinned down.
        fixed = false;
    }
    Chip* chip = new Chip(colours[static_cast<std::size_t>(index)]);
    chip->keep = fixed;
    cell->chip = chip;
}

IPoint Match3Field::ScreenToCell(const IPoint& p) const
{
    if (cellWidth <= 0 || cellHeight <= 0)
        return IPoint(-1, -1);
    // Half the board moves the origin to the first cell's centre and half a cell more to its edge.
    // With 8 columns of 64, a point at the board's centre gives 256 + 32 = 288, and 288 / 64 is
    // column 4.
    const IPoint q = p - boardCentre +
                     IPoint(static_cast<int>(columns * 0.5f * cellWidth), static_cast<int>(rows * 0.5f * cellHeight)) +
                     IPoint(cellWidth / 2, cellHeight / 2);
    const int column = q.x / cellWidth;
    const int row = q.y / cellHeight;
    if (column >= 0 && column < columns && row >= 0 && row < rows)
        return IPoint(column, row);
    return IPoint(-1, -1);
}

bool Match3Field::CanRefill(int column, int row)
{
    Cell* cell = GetCell(column, row);
    if (!cell)
        return false;
    // The answer is remembered: 0 no, 1 yes, anything else not known yet. A stored answer is
    // returned without looking at the cell, so entries have to be reset when covers or the layout
    // change.
    int& known = fallReach[column * kRows + row];
    if (known == 0 || known == 1)
        return known == 1;
    if (!cell->Exists()) {
        known = 0;
        return false;
    }
    // An uncovered cell where chips are born is a source and ends the search.
    if (cell->IsBorn() && !cell->IsCovered()) {
        known = 1;
        return true;
    }
    bool reach = false;
    // A cover blocks the way. Otherwise the cell can be filled if the one in the next row,
    // straight or to either side, can. The row grows with each call, so the recursion ends at the
    // last row.
    if (!cell->IsCovered()) {
        if (row + 1 < rows && CanRefill(column, row + 1))
            reach = true;
        else if (column + 1 < columns && row + 1 < rows && CanRefill(column + 1, row + 1))
            reach = true;
        else if (column - 1 >= 0 && row + 1 < rows && CanRefill(column - 1, row + 1))
            reach = true;
    }
    known = reach ? 1 : 0;
    return reach;
}

bool Match3Field::HasLineOfThree() const
{
    auto colourAt = [this](int column, int row) {
        const Cell* cell = GetCell(column, row);
        return cell ? cell->GetMatchColour() : 0;
    };
    for (int row = 0; row < rows; ++row) {
        int run = 0, last = 0;
        for (int column = 0; column < columns; ++column) {
            const int c = colourAt(column, row);
            // Colours 2, 2, 2 count 1, 2, 3 and end the search. Values of 0 or less break a run
            // and cannot form one.
            run = c > 0 && c == last ? run + 1 : 1;
            last = c;
            if (c > 0 && run >= 3)
                return true;
        }
    }
    // Columns get their own pass, with the run starting afresh so that it does not carry over from
    // one line to the next.
    for (int column = 0; column < columns; ++column) {
        int run = 0, last = 0;
        for (int row = 0; row < rows; ++row) {
            const int c = colourAt(column, row);
            run = c > 0 && c == last ? run + 1 : 1;
            last = c;
            if (c > 0 && run >= 3)
                return true;
        }
    }
    return false;
}

int Match3Field::CountShineCells() const
{
    int count = 0;
    for (const Cell* cell : cells)
        if (cell && cell->IsGolden())
            ++count;
    return count;
}

bool Match3Field::IsGoldenCleared() const
{
    // Clearing the last cell is not enough: pieces still in flight have to land first.
    return cellsToClear <= 0 && flyPieces.IsEmpty();
}

// ---- show, selection, release, the level's end, queries ---------------------------------------

void Match3Field::Hide(bool hide)
{
    hidden = hide;
    if (fading) {
        // Turning round in mid-fade mirrors the time: 0.3 of a fade of 1.0 becomes 0.7, so the
        // picture goes back from where it is instead of jumping.
        fadeTime = hideTime - fadeTime;
        return;
    }
    fadeTime = 0.0f;
    fading = true;
    if (!hide)
        stopped = false;
}

void Match3Field::UpdateSelection(const IPoint& cell)
{
    // The old chip is released before the new one is taken, so at most one is marked as active.
    if (activeChip) {
        activeChip->SetAnimationMode(2);
        activeChip = nullptr;
    }
    if (cell == IPoint(-1, -1))
        return;
    // The argument merely says whether to select; the chip comes from selectedCell, which has to
    // be set before the call.
    if (Cell* selected = GetCell(selectedCell)) {
        activeChip = selected->chip;
        if (activeChip)
            activeChip->SetAnimationMode(1);
    }
}

void Match3Field::MouseUp(const IPoint&)
{
    if (stopped || fading)
        return;
    pressed = false;
    // Without this flag a release leaves the selection standing. The cell is reset along with the
    // active chip so that the two agree.
    if (reselected) {
        reselected = false;
        selectedCell = IPoint(-1, -1);
        UpdateSelection(IPoint(-1, -1));
    }
}

void Match3Field::StartLevelEndEffect(bool timeOut)
{
    speedFactor = 1.0f;
    state = 4;
    endedByTimeOut = timeOut ? 1 : 0;
    // Sent to the board itself, so the tutorial cells go through the same path as a message from
    // outside.
    AcceptMessage(Message("ClearTutorialCells"));
    PlayJingle("match3_level_end", 0.4f, 0.5f);
    // Running out of time gets the jingle but neither the effect nor its sound.
    if (!timeOut) {
        completeEffect->Start(1);
        completeEffect->SetPosition(boardCentre);
        gameSounds().PlaySample("Match3EndLevelEffect", false);
    }
}

Message Match3Field::QueryState(const Message& query)
{
    // The number travels as text in the message's data.
    if (query.is("Get Level Name"))
        return Message("Level Name", std::to_string(levelNumber));
    if (query.is("GetNewChip")) {
        Message answer("NewChip");
        answer.getVariables().setString("newChip", chipSets.GetNewChip());
        return answer;
    }
    if (query.is("GetTimeSub"))
        return Message(levelSub);
    // Everything else, "get customer pos" among them, gets an empty answer:
    // a blasted vegetable then goes on to the question who wants it.
    return Message();
}
