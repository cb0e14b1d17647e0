/*
 * Turns mouse clicks and messages into edits of two letter arrays, cellRows and chipRows, and
 * moves levels between those arrays and an XML tree in memory. levelsDoc is the working tree,
 * levels holds pointers into it, and backupDoc copies what was last loaded or written. A toolbar
 * click runs an action or picks a tool; grid clicks then go to ApplyTool or Erase. New base cells
 * wait in pendingCells until the mouse button is released, since adding them can move the grid.
 * Saving and deleting change levelsDoc first and write the files afterwards.
 */
#include "match3/LevelEditor.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"
#include "match3/Match3Field.h"

#include "core/Convert.h"
#include "core/DiskFiles.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/Message.h"
#include "gui/EditBox.h"
#include "gui/GuiServices.h"
#include "platform/DurableFile.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

const char* const kLevelsFile = "match3Levels.xml";
const char* const kBackupFile = "match3Levels.xml.bak";
const char* const kPictureFolder = "Textures\\match3\\editor\\";
// The two limits go to LoadBoundedXml. A file it refuses counts as unreadable, and WriteLevelFiles
// then never writes over it.
const std::size_t kMaxLevelsFileSize = 16 * 1024 * 1024;
const int kMaxLevelsFileDepth = 64;
const int kButtonSize = 44;

// The index of an entry ties everything together: it numbers the pictures vector, it is the value
// kept in selectedButton, and the Picture values below repeat it. Inserting or moving an entry
// means renumbering that enum too.
const LevelEditor::Button kToolbar[LevelEditor::kButtons] = {
    {IPoint(0, 0), "new.png", LevelEditor::NewLevel, 0},
    {IPoint(50, 0), "open.png", LevelEditor::OpenLevelList, 0},
    {IPoint(100, 0), "save.png", LevelEditor::SaveDialog, 0},
    {IPoint(150, 0), "delete.png", LevelEditor::DeleteDialog, 0},
    {IPoint(200, 0), "clock.png", LevelEditor::TimeDialog, 0},
    {IPoint(250, 0), "blue.png", LevelEditor::ChooseTool, 'a'},
    {IPoint(300, 0), "golden.png", LevelEditor::ChooseTool, 'g'},
    {IPoint(350, 0), "silver.png", LevelEditor::ChooseTool, 's'},
    {IPoint(400, 0), "born.png", LevelEditor::ChooseTool, 'Q'},
    {IPoint(450, 0), "box.png", LevelEditor::ChooseTool, 'B'},
    {IPoint(500, 0), "ace.png", LevelEditor::ChooseTool, 'F'},
    {IPoint(550, 0), "coin.png", LevelEditor::ChooseTool, 'c'},
    {IPoint(600, 0), "play.png", LevelEditor::PlayLevel, 0},
    {IPoint(0, 45), "chip1.png", LevelEditor::ChooseTool, '1'},
    {IPoint(50, 45), "chip2.png", LevelEditor::ChooseTool, '2'},
    {IPoint(100, 45), "chip3.png", LevelEditor::ChooseTool, '3'},
    {IPoint(150, 45), "chip4.png", LevelEditor::ChooseTool, '4'},
    {IPoint(200, 45), "chip5.png", LevelEditor::ChooseTool, '5'},
};

// Toolbar pictures that also draw the grid.
enum Picture { Blue = 5, Golden = 6, Silver = 7, Born = 8, Box = 9, Ace = 10, Coin = 11, Chip1 = 13 };

// A letter through a table of pairs "from to", upper case alike; others stay.
char MapLetter(char letter, const char* pairs)
{
    // The casts matter because isupper and tolower are undefined for negative values other than
    // EOF, which a plain char can hold.
    const bool upper = std::isupper(static_cast<unsigned char>(letter)) != 0;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    // The first matching pair ends the walk, so a result is not mapped a second time: with "gasg"
    // an 's' becomes 'g' and does not go on to 'a'. Case is carried over, so 'A' through "at"
    // gives 'T'.
    for (const char* p = pairs; p[0] && p[1]; p += 2)
        if (p[0] == lower)
            return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(p[1]))) : p[1];
    return letter;
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Integer division rounds toward zero, which would put a point just left of the grid into column
// 0; with the floor, -5 over 40 gives -1. The divisor must not be 0, so the mouse handlers check
// the cell width before they ask for a cell.
int FloorDiv(int a, int b)
{
    return static_cast<int>(std::floor(static_cast<double>(a) / static_cast<double>(b)));
}

void LogProblem(const std::string& text)
{
    appLog.WriteError("LevelEditor", text);
}

std::string DocumentText(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// The new text goes to a file of its own and takes the name only once it is
// complete on the disk.
bool WriteWhole(const std::string& path, const std::string& text, std::string& error)
{
    const std::string temporary = path + ".tmp";
    if (!Platform::WriteFileSynced(temporary, text, error))
        return false;
    // Until this replacement succeeds the file under the real name has not been touched, so on
    // failure only the temporary copy has to go.
    if (!Platform::ReplaceFile(temporary, path, error)) {
        DeleteFileByName(temporary);
        return false;
    }
    return true;
}

} // namespace

// The index is not checked; it must lie in 0 to kButtons - 1.
const LevelEditor::Button& LevelEditor::ButtonInfo(int index)
{
    return kToolbar[index];
}

LevelEditor::LevelEditor(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    fontName = GetXmlAttributeString(element, "font");
    TiXmlElement* box = element ? element->FirstChildElement("EditBox") : nullptr;
    if (!box)
        LogProblem("the editor \"" + name + "\" has no \"EditBox\" element; its dialogs get a plain text box");
    editBox.reset(new GUI::EditBox(GetXmlAttributeString(box, "name"), box));
    // The file has to be loaded first, because StartNewLevel builds the new level's id from the
    // number of levels found.
    LoadLevelFile();
    StartNewLevel();
}

// Defined here rather than in the header, where EditBox and Texture are only declared: the
// unique_ptr members need the complete types to delete them.
LevelEditor::~LevelEditor() = default;

// ---- the level file -------------------------------------------------------------------------------

void LevelEditor::LoadLevelFile()
{
    levelsDoc.Clear();
    fileUnreadable = false;
    // A missing file is the board's to report; the editor starts an empty one.
    if (FileExists(kLevelsFile)) {
        if (!LoadBoundedXml(levelsDoc, kLevelsFile, kMaxLevelsFileSize, kMaxLevelsFileDepth) ||
            !levelsDoc.RootElement()) {
            // A document without a root element lands here as well as one that fails to load.
            // Clearing drops whatever was parsed so far, and the flag stays set for the life of
            // the editor, as only the constructor calls this method.
            levelsDoc.Clear();
            fileUnreadable = true;
            LogProblem(std::string(kLevelsFile) + " cannot be read; the editor will not write over it");
        }
    }
    // At this point the tree matches the file, so the copy is what the first save will put into
    // the backup file.
    backupDoc = levelsDoc;
    RebuildLevelList();
}

// The entries point into levelsDoc and do not own anything. They go stale when an element is
// removed or the document is cleared, so this must run before levels is used again.
void LevelEditor::RebuildLevelList()
{
    levels.clear();
    if (TiXmlElement* root = levelsDoc.RootElement())
        for (TiXmlElement* level = root->FirstChildElement("Level"); level; level = level->NextSiblingElement("Level"))
            levels.push_back(level);
    const int count = static_cast<int>(levels.size());
    if (selectedLevel >= count)
        selectedLevel = -1;
    // The outer max handles an empty list: with a count of 0 the inner min gives -1, and the
    // scroll position ends at 0.
    listScroll = std::max(0, std::min(listScroll, count - 1));
}

bool LevelEditor::WriteLevelFiles()
{
    if (fileUnreadable) {
        LogProblem(std::string(kLevelsFile) + " could not be read when the editor opened; it is not written over");
        return false;
    }
    std::string error;
    // The backup goes first, and its failure stops the save, so the level file is never replaced
    // without its former content being on disk. backupDoc holds that former content, not the tree
    // just edited.
    if (!WriteWhole(kBackupFile, DocumentText(backupDoc), error)) {
        LogProblem(std::string(kBackupFile) + " cannot be written (" + error + "); " + kLevelsFile +
                   " is left as it was and the change is not saved");
        return false;
    }
    if (!WriteWhole(kLevelsFile, DocumentText(levelsDoc), error)) {
        LogProblem(std::string(kLevelsFile) + " cannot be written (" + error + "); it is left as it was and the change is not saved");
        return false;
    }
    // Moves on only after both writes succeeded, so the next save backs up exactly this state.
    // After a failure the edit remains in levelsDoc and goes out with the next write that works.
    backupDoc = levelsDoc;
    return true;
}

// ---- levels -------------------------------------------------------------------------------------------

void LevelEditor::ResetRows()
{
    // Rows keep their full kColumns letters whatever gridWidth is, so a cell that passes
    // InsideArrays can be indexed without a further check. A '0' is a hole and a '+' means no
    // chip.
    for (int r = 0; r < kRows; ++r) {
        cellRows[r].assign(kColumns, '0');
        chipRows[r].assign(kColumns, '+');
    }
}

void LevelEditor::StartNewLevel()
{
    selectedLevel = -1;
    selectedButton = -1;
    // With ten levels in the list the new one is called "new_11".
    levelId = "new_" + std::to_string(levels.size() + 1);
    sub = 6.0f;
    levelTime = 0;
    gridWidth = 0;
    gridHeight = 0;
    ResetRows();
}

bool LevelEditor::OpenLevel(int index)
{
    if (index < 0 || index >= static_cast<int>(levels.size())) {
        LogProblem("there is no level " + std::to_string(index) + " to open");
        return false;
    }
    TiXmlElement* level = levels[static_cast<size_t>(index)];
    const std::string id = GetXmlAttributeString(level, "id");
    // The texts are checked before anything changes: the level must fit the
    // arrays, every row as wide as the first, and each chip row follow its line.
    std::vector<std::string> lines, chips;
    std::string fault;
    // npos stands for "no row seen yet"; the first child, whatever its name, sets the width that
    // the rest must match.
    size_t width = std::string::npos;
    for (TiXmlElement* child = level->FirstChildElement(); child && fault.empty(); child = child->NextSiblingElement()) {
        const std::string text = child->GetText() ? child->GetText() : "";
        if (width == std::string::npos)
            width = text.size();
        if (text.size() != width)
            fault = "its rows are not all " + std::to_string(width) + " letters wide";
        else if (width > static_cast<size_t>(kColumns))
            fault = "it is wider than " + std::to_string(kColumns) + " cells";
        else if (child->ValueStr() == "Line") {
            lines.push_back(text);
            // Each line starts with an empty chip row, which a following element replaces. That
            // keeps lines and chips equally long even when the file leaves chip rows out. The
            // width check above has to come first, or the padding length kColumns - text.size()
            // would wrap around.
            chips.push_back(std::string(kColumns, '+'));
        } else if (lines.empty())
            fault = "a \"" + child->ValueStr() + "\" comes before the first \"Line\"";
        else
            chips.back() = text + std::string(kColumns - text.size(), '+');
        if (lines.size() > static_cast<size_t>(kRows))
            fault = "it has more than " + std::to_string(kRows) + " lines";
    }
    if (fault.empty() && lines.empty())
        fault = "it has no \"Line\"";
    if (!fault.empty()) {
        LogProblem("level " + std::to_string(index) + " (\"" + id + "\") is not opened: " + fault);
        return false;
    }

    selectedLevel = index;
    levelId = id;
    if (level->Attribute("time"))
        levelTime = StringToInt(GetXmlAttributeString(level, "time"));
    if (const char* text = level->Attribute("sub"))
        if (std::sscanf(text, "%f", &sub) != 1)
            sub = 0.0f;
    ResetRows();
    const int h = static_cast<int>(lines.size());
    // The file lists the top row first.
    for (int i = 0; i < h; ++i) {
        cellRows[h - 1 - i] = lines[static_cast<size_t>(i)] + std::string(kColumns - width, '0');
        chipRows[h - 1 - i] = chips[static_cast<size_t>(i)];
    }
    gridWidth = static_cast<int>(width);
    gridHeight = h;
    return true;
}

void LevelEditor::SaveLevel()
{
    saveDialog = false;
    dialogOpen = false;
    // Both sides need at least 4 cells. The dialog is already closed here, and neither the
    // document nor levelId has changed.
    if (gridWidth <= 3 || gridHeight <= 3) {
        LogProblem("a level of " + std::to_string(gridWidth) + " x " + std::to_string(gridHeight) +
                   " cells is too small to save");
        return;
    }
    levelId = editBox->GetText();
    TiXmlElement* root = levelsDoc.RootElement();
    if (!root) {
        // An empty document, as after a missing file, has no root yet, and the new level needs one
        // to hang under.
        levelsDoc.InsertEndChild(TiXmlElement("Match3Levels"));
        root = levelsDoc.RootElement();
    }
    TiXmlElement* level = nullptr;
    int index = -1;
    // The id typed in the dialog decides the target, not selectedLevel: a known id overwrites that
    // level, and another one adds a level at the end. With several levels of the same id the first
    // is taken.
    for (size_t i = 0; i < levels.size(); ++i)
        if (GetXmlAttributeString(levels[i], "id") == levelId) {
            level = levels[i];
            index = static_cast<int>(i);
            break;
        }
    if (!level) {
        // InsertEndChild stores a copy and returns the stored node; that node, not the temporary,
        // is what levels may keep.
        level = root->InsertEndChild(TiXmlElement("Level"))->ToElement();
        levels.push_back(level);
        index = static_cast<int>(levels.size()) - 1;
    }
    level->SetAttribute("id", levelId);
    level->SetAttribute("time", levelTime);
    level->SetAttribute("sub", static_cast<int>(sub));
    // Removes the old rows, which would otherwise stay in front of the new ones.
    level->Clear();
    const std::string noChips(kColumns, '+');
    // Counts down because the file holds the top row first, the reverse of what OpenLevel does
    // when it reads. Only the first gridWidth letters are written; the padding stays behind.
    for (int r = gridHeight - 1; r >= 0; --r) {
        TiXmlElement line("Line");
        line.InsertEndChild(TiXmlText(cellRows[r].substr(0, static_cast<size_t>(gridWidth))));
        level->InsertEndChild(line);
        // A row without chips gets no "Chip" element. When there is one it must directly follow
        // its "Line", since OpenLevel assigns it to the last line read.
        if (chipRows[r] != noChips) {
            TiXmlElement chip("Chip");
            chip.InsertEndChild(TiXmlText(chipRows[r].substr(0, static_cast<size_t>(gridWidth))));
            level->InsertEndChild(chip);
        }
    }
    // The level in the file is now the one being edited.
    selectedLevel = index;
    if (WriteLevelFiles())
        appLog.WriteBlack("Level \"" + levelId + "\" saved in " + kLevelsFile);
}

void LevelEditor::DeleteLevel()
{
    deleteDialog = false;
    dialogOpen = false;
    for (TiXmlElement* level : levels)
        if (GetXmlAttributeString(level, "id") == levelId) {
            // RemoveChild deletes the element, which leaves a stale pointer in levels.
            // WriteLevelFiles does not look at levels, and after the rebuild the loop must end at
            // once because the vector it walks has been refilled.
            level->Parent()->RemoveChild(level);
            if (WriteLevelFiles())
                appLog.WriteBlack("Level \"" + levelId + "\" deleted from " + kLevelsFile);
            RebuildLevelList();
            break;
        }
    // Runs after the rebuild so that the new id counts the remaining levels; it also runs when no
    // level had the id.
    StartNewLevel();
}

// Changes only the field; the time reaches the file with the next SaveLevel.
void LevelEditor::SaveTime()
{
    levelTime = StringToInt(editBox->GetText());
    timeDialog = false;
    dialogOpen = false;
}

// ---- the grid ---------------------------------------------------------------------------------------

int LevelEditor::CellWidth() const
{
    return Match3Field::GetCellWidth();
}

// The grid is centred by whole cells: with 5 columns of 40 pixels its left edge lies 80 left of
// the position, and a point 85 left of it falls in column -1. Results may lie outside the grid on
// each side. Draw computes its origin the same way, and the two must stay in step.
IPoint LevelEditor::GridCellAt(const IPoint& point) const
{
    const int w = CellWidth();
    const int qx = point.x - _position.x + w * (gridWidth / 2);
    const int qy = point.y - _position.y + w * (gridHeight / 2);
    return IPoint(FloorDiv(qx, w), FloorDiv(qy, w));
}

bool LevelEditor::InsideGrid(const IPoint& cell) const
{
    return cell.x >= 0 && cell.x < gridWidth && cell.y >= 0 && cell.y < gridHeight;
}

bool LevelEditor::InsideArrays(const IPoint& cell)
{
    return cell.x >= 0 && cell.x < kColumns && cell.y >= 0 && cell.y < kRows;
}

// Indexes out of range and buttons that are not tools are ignored, and the former tool stays
// chosen.
void LevelEditor::ChooseToolButton(int index)
{
    if (index < 0 || index >= kButtons || kToolbar[index].action != ChooseTool)
        return;
    selectedButton = index;
    tool = kToolbar[index].tool;
}

// Chips, coins, covers and the born flag change an existing cell at once. The base letters a, g
// and s may extend the grid, so they are only queued here. A drag calls this on every mouse move,
// so repeating a tool on the same cell must do no harm.
void LevelEditor::ApplyTool(const IPoint& cell)
{
    const bool inside = InsideGrid(cell);
    char* letter = inside ? &cellRows[cell.y][static_cast<size_t>(cell.x)] : nullptr;
    char* chip = inside ? &chipRows[cell.y][static_cast<size_t>(cell.x)] : nullptr;
    switch (tool) {
    case '1': case '2': case '3': case '4': case '5':
        if (inside)
            *chip = tool;
        return;
    case 'c':
        // No coin on a hole nor under an ace.
        if (inside && std::string("0fhjiop").find(Lower(*letter)) == std::string::npos)
            *chip = 'c';
        return;
    case 'B':
        // Adds the box and keeps the rest: 'a' becomes 't', and 'f', which already has an ace,
        // becomes 'i'. Letters that have a box are not the first of any pair and stay as they are.
        if (inside)
            *letter = MapLetter(*letter, "atfigyhojpsu");
        return;
    case 'F':
        // Refuses a cell with a coin, the counterpart of the coin tool refusing cells with an ace,
        // so the two do not meet whichever comes first.
        if (inside && *chip != 'c')
            *letter = MapLetter(*letter, "afghsjtiupyo");
        return;
    case 'Q':
        // Upper case is the born flag. It goes only on a bare base letter, but since MapLetter
        // keeps the case, a born cell can still get a box or an ace later.
        if (inside && (*letter == 'a' || *letter == 'g' || *letter == 's'))
            *letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*letter)));
        return;
    case 'a': case 'g': case 's': {
        // 'a' fills only holes, 'g' skips cells that are g or s, and 's' skips those that are s.
        // Cells outside the arrays, negative ones included, are queued unchecked, because
        // ApplyPendingCells may still move the grid to make room.
        if (InsideArrays(cell)) {
            const char here = Lower(cellRows[cell.y][static_cast<size_t>(cell.x)]);
            if ((tool == 'a' && here != '0') || (tool == 'g' && (here == 'g' || here == 's')) ||
                (tool == 's' && here == 's'))
                return;
        }
        // A drag reports the same cell many times, and one entry is enough.
        if (std::find(pendingCells.begin(), pendingCells.end(), cell) == pendingCells.end())
            pendingCells.push_back(cell);
        return;
    }
    default:
        return;
    }
}

// Undoes what the chosen tool adds, at once and without the queue. Base cells go down one step per
// click: s to g, g to a, a to a hole.
void LevelEditor::Erase(const IPoint& cell)
{
    if (!InsideGrid(cell))
        return;
    char& letter = cellRows[cell.y][static_cast<size_t>(cell.x)];
    char& chip = chipRows[cell.y][static_cast<size_t>(cell.x)];
    switch (tool) {
    case '1': case '2': case '3': case '4': case '5':
        chip = '+';
        break;
    case 'c':
        if (chip == 'c')
            chip = '+';
        break;
    case 'B':
        // The pairs of the box tool turned round, so 'i' goes back to 'f' and keeps its ace. The
        // ace case below does the same with its own table.
        letter = MapLetter(letter, "taygusifohpj");
        break;
    case 'F':
        letter = MapLetter(letter, "fahgjsitoypu");
        break;
    case 'Q':
        letter = Lower(letter);
        break;
    case 'a': case 'g': case 's':
        // Also true for 'A', so a born cell loses its flag with the cell. A covered letter such as
        // 't' matches neither this test nor the table below and stays until its cover is erased.
        if (Lower(letter) == 'a') {
            letter = '0';
            chip = '+';
            // Has to come last: trimming can shift the rows, after which letter and chip no longer
            // refer to the cell that was clicked.
            Trim();
        } else {
            letter = MapLetter(letter, "gasg");
        }
        break;
    default:
        break;
    }
}

// Builds the result in copies because source and target overlap; moving in place would overwrite
// letters not yet read. Letters pushed past the arrays are dropped: with a shift of (0, -1) row 1
// becomes row 0, the old row 0 is lost and the top row is empty.
void LevelEditor::ShiftRows(const IPoint& shift)
{
    std::string cells[kRows], chips[kRows];
    for (int r = 0; r < kRows; ++r) {
        cells[r].assign(kColumns, '0');
        chips[r].assign(kColumns, '+');
    }
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const IPoint to(c + shift.x, r + shift.y);
            if (!InsideArrays(to))
                continue;
            cells[to.y][static_cast<size_t>(to.x)] = cellRows[r][static_cast<size_t>(c)];
            chips[to.y][static_cast<size_t>(to.x)] = chipRows[r][static_cast<size_t>(c)];
        }
    for (int r = 0; r < kRows; ++r) {
        cellRows[r] = cells[r];
        chipRows[r] = chips[r];
    }
}

// Runs when the mouse button is released. Growing the grid during the drag would change its
// origin, and the same pointer position would then mean another cell.
void LevelEditor::ApplyPendingCells()
{
    if (pendingCells.empty())
        return;
    while (!pendingCells.empty()) {
        IPoint cell = pendingCells.front();
        pendingCells.erase(pendingCells.begin());
        if (cell.x < 0 || cell.y < 0) {
            // Moves the grid just far enough for the cell to land on index 0. For a grid 5 wide
            // and the cell (-2, 1) the shift is (2, 0): the width becomes 7 and the cell (0, 1).
            const IPoint shift(cell.x < 0 ? -cell.x : 0, cell.y < 0 ? -cell.y : 0);
            // The level must stay within the arrays; otherwise the stroke is lost.
            if (gridWidth - 1 + shift.x > kColumns - 1 || gridHeight - 1 + shift.y > kRows - 1)
                continue;
            ShiftRows(shift);
            gridWidth += shift.x;
            gridHeight += shift.y;
            // The waiting cells were recorded against the old origin, so they must move along with
            // the letters.
            for (IPoint& other : pendingCells)
                other = IPoint(other.x + shift.x, other.y + shift.y);
            cell = IPoint(cell.x + shift.x, cell.y + shift.y);
        }
        // Cells too far right or too high are dropped, as the arrays do not grow.
        if (!InsideArrays(cell))
            continue;
        cellRows[cell.y][static_cast<size_t>(cell.x)] = tool;
        gridWidth = std::max(gridWidth, cell.x + 1);
        gridHeight = std::max(gridHeight, cell.y + 1);
    }
    // A shift can leave an empty row or column behind when its cell was dropped afterwards;
    // trimming removes it.
    Trim();
}

// Looks at cells only, not at chips. With a width of 0 the row counts as empty, which lets Trim
// bring a grid of holes down to 0 x 0.
bool LevelEditor::RowEmpty(int row) const
{
    for (int c = 0; c < gridWidth; ++c)
        if (cellRows[row][static_cast<size_t>(c)] != '0')
            return false;
    return true;
}

bool LevelEditor::ColumnEmpty(int column) const
{
    for (int r = 0; r < gridHeight; ++r)
        if (cellRows[r][static_cast<size_t>(column)] != '0')
            return false;
    return true;
}

void LevelEditor::Trim()
{
    // Empty rows at the bottom and columns at the left need a real shift, because the grid must
    // begin at index 0. Each pass lowers the height or the width, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        if (gridHeight > 0 && RowEmpty(0)) {
            ShiftRows(IPoint(0, -1));
            --gridHeight;
            moved = true;
        }
        if (gridWidth > 0 && ColumnEmpty(0)) {
            ShiftRows(IPoint(-1, 0));
            --gridWidth;
            moved = true;
        }
    }
    // At the top and the right, lowering the size is enough, since nothing has to move.
    for (bool shrunk = true; shrunk;) {
        shrunk = false;
        if (gridHeight > 0 && RowEmpty(gridHeight - 1)) {
            --gridHeight;
            shrunk = true;
        }
        if (gridWidth > 0 && ColumnEmpty(gridWidth - 1)) {
            --gridWidth;
            shrunk = true;
        }
    }
}

// ---- the level list ---------------------------------------------------------------------------------

void LevelEditor::SetDisabled(bool value)
{
    // The dialog flags are left alone, so a dialog open at this moment shows again once the editor
    // is enabled.
    disabled = value;
    if (disabled) {
        listOpen = false;
        playFromList = false;
    }
}

void LevelEditor::OpenList(int reason)
{
    selectedButton = -1;
    listOpen = true;
    if (reason == kPlayReason)
        playFromList = true;
}

int LevelEditor::ListEntryAt(const IPoint& p) const
{
    if (p.x > 960 || p.y < 88 || p.y > 712)
        return -1;
    const int d = GetFontHeight(fontName) + 2;
    const int n = static_cast<int>(std::lround(624.0 / d));
    // Inverts the layout of DrawList, counting rows from the bottom of a column. With a font
    // height of 22, d is 24 and n is 26: the point (10, 700) gives 26 - 25 - 1 = 0, the first
    // entry shown, and (170, 700) gives 52 - 25 - 1 = 26, the top of the second column.
    const int index = listScroll + n * (p.x / 160 + 1) - (p.y - 88) / d - 1;
    // Points at the list's edges can fall before its first entry.
    if (index < 0 || index >= static_cast<int>(levels.size()))
        return -1;
    return index;
}

// Buttons stand 50 apart across and 45 up, so their squares do not overlap and points in the gaps
// between them hit none.
int LevelEditor::ButtonAt(const IPoint& p) const
{
    for (int i = 0; i < kButtons; ++i) {
        const IPoint d(p.x - kToolbar[i].position.x, p.y - kToolbar[i].position.y);
        if (d.x >= 0 && d.y >= 0 && d.x < kButtonSize && d.y < kButtonSize)
            return i;
    }
    return -1;
}

// ---- input ----------------------------------------------------------------------------------------------

void LevelEditor::SendToParent(const Message& message)
{
    if (_parent)
        _parent->AcceptMessage(message);
}

void LevelEditor::CloseDialog()
{
    dialogOpen = false;
    saveDialog = timeDialog = deleteDialog = false;
}

// Both text dialogs share one edit box; the time flag decides which of them is open and so what
// the OK button will do.
void LevelEditor::OpenTextDialog(const std::string& text, bool time)
{
    dialogText = text;
    okLabel = "Yes";
    cancelLabel = "Cancel";
    saveDialog = !time;
    timeDialog = time;
    dialogOpen = true;
    // Puts in the current value, so confirming without typing keeps the id or the time.
    editBox->AcceptMessage(Message("Set", time ? std::to_string(levelTime) : levelId));
    selectedButton = -1;
}

void LevelEditor::RunButton(int index)
{
    switch (kToolbar[index].action) {
    case NewLevel:
        StartNewLevel();
        break;
    case OpenLevelList:
        OpenList(index);
        break;
    case SaveDialog:
        OpenTextDialog("Save level:", false);
        break;
    case TimeDialog:
        OpenTextDialog("Time of level:", true);
        break;
    case DeleteDialog:
        // A level that was not taken from the file has no index, and the button does nothing.
        if (selectedLevel >= 0) {
            dialogText = "Delete current level?";
            okLabel = "Yes";
            cancelLabel = "No";
            deleteDialog = true;
            dialogOpen = true;
        }
        break;
    case ChooseTool:
        ChooseToolButton(index);
        break;
    case PlayLevel:
        if (selectedLevel < 0) {
            LogProblem("the level \"" + levelId + "\" is not in the file yet; save it to play it");
            break;
        }
        // Stored before the message goes out, so a receiver that reads the number on arrival finds
        // the new one.
        gameInfo.setLocalInt("GardenLevelNumber", selectedLevel);
        SendToParent(Message("start level", selectedLevel));
        break;
    }
}

// Checks from the topmost layer down: an open dialog takes every click, then the list, then the
// toolbar, and only then the grid. A click that gets as far as the grid returns false even when it
// places or erases something.
bool LevelEditor::MouseDown(const IPoint& point)
{
    if (disabled)
        return false;
    if (dialogOpen) {
        if (okRect.Contains(point)) {
            // Picked from the flags, which stay set here; the method that the message leads to
            // clears its own flag.
            const char* order = saveDialog ? "Save level" : timeDialog ? "Save time" : deleteDialog ? "Delete level" : nullptr;
            dialogOpen = false;
            if (order)
                AcceptMessage(Message(order));
        } else if (cancelRect.Contains(point)) {
            CloseDialog();
        }
        return true;
    }
    // One click closes the list whether or not it hits an entry. In play mode a hit starts that
    // level through the parent, and a miss sends the parent a key message instead.
    if (listOpen) {
        const int entry = ListEntryAt(point);
        if (playFromList) {
            if (entry >= 0) {
                gameInfo.setLocalString("next level type", "match3");
                gameInfo.setLocalInt("GardenLevelNumber", entry);
                SendToParent(Message("start level"));
            } else {
                SendToParent(Message("KeyPress", "-114"));
            }
            playFromList = false;
        } else if (entry >= 0) {
            OpenLevel(entry);
        }
        listOpen = false;
        return true;
    }
    const int button = ButtonAt(point);
    if (button >= 0) {
        RunButton(button);
        return true;
    }
    if (selectedButton >= 0) {
        // GridCellAt divides by the cell width, so a width of 0 must not get there.
        if (CellWidth() <= 0) {
            LogProblem("the board has no cell size; the editor cannot place cells");
        } else if (GUI::services().IsRightButtonDown()) {
            Erase(GridCellAt(point));
        } else {
            dragging = true;
            ApplyTool(GridCellAt(point));
        }
    }
    return false;
}

void LevelEditor::MouseUp(const IPoint&)
{
    if (disabled)
        return;
    dragging = false;
    // Returns at once when nothing is queued, so releases that belong to other clicks have no
    // effect.
    ApplyPendingCells();
}

void LevelEditor::MouseMove(const IPoint& point)
{
    if (disabled)
        return;
    mousePos = point;
    if (dragging) {
        if (CellWidth() > 0)
            ApplyTool(GridCellAt(point));
        return;
    }
    int entry = -1;
    if (listOpen) {
        entry = ListEntryAt(point);
        selectedLevel = entry;
    }
    const bool textDialog = saveDialog || timeDialog;
    if ((!textDialog && ButtonAt(point) >= 0) || entry >= 0 ||
        (dialogOpen && (okRect.Contains(point) || cancelRect.Contains(point))))
        GUI::services().CursorShowActive();
}

void LevelEditor::MouseWheel(int steps)
{
    if (disabled || !listOpen)
        return;
    // One wheel step moves ten entries. With 25 levels, a scroll of 20 and a step of -1 the sum is
    // 30, which the next line brings back to 24.
    listScroll -= 10 * steps;
    listScroll = std::max(0, std::min(listScroll, static_cast<int>(levels.size()) - 1));
}

void LevelEditor::Update(float dt)
{
    if (!disabled && (saveDialog || timeDialog))
        editBox->Update(dt);
}

// The three orders come first, so they work with a text dialog open and are not taken as input for
// it. Other messages matter only while such a dialog is open.
void LevelEditor::AcceptMessage(const Message& message)
{
    if (disabled)
        return;
    if (message.is("Save level")) {
        SaveLevel();
    } else if (message.is("Save time")) {
        SaveTime();
    } else if (message.is("Delete level")) {
        DeleteLevel();
    } else if (saveDialog || timeDialog) {
        if (message.is("KeyPress")) {
            // Without the "DevMode" flag, or without game info at all, key presses are dropped
            // before they reach the edit box.
            if (!gameInfoInstance || !gameInfoInstance->getGlobalBool("DevMode", false))
                return;
            // This key does the same as the OK button and is not passed on to the edit box.
            if (message.getData() == "-13") {
                AcceptMessage(Message(saveDialog ? "Save level" : "Save time"));
                return;
            }
        }
        editBox->AcceptMessage(message);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

std::string LevelEditor::Caption() const
{
    return "Level ID = \"" + levelId + "\"; W x H = (" + std::to_string(gridWidth) + " x " +
           std::to_string(gridHeight) + ")";
}

void LevelEditor::LoadPictures()
{
    // The pictures are read the first time the editor is shown, not with
    // every match-3 screen.
    picturesLoaded = true;
    pictures.clear();
    for (int i = 0; i < kButtons; ++i) {
        const std::string path = std::string(kPictureFolder) + kToolbar[i].picture;
        if (!FileExists(path)) {
            LogProblem("the toolbar picture " + path + " is missing");
            // The empty entry keeps pictures in step with kToolbar; leaving it out would move each
            // later picture by one place. The drawing code skips empty entries.
            pictures.emplace_back();
            continue;
        }
        std::unique_ptr<Render::Texture> texture(new Render::Texture(path, false, 0x80));
        texture->SetAddressMode(1);
        texture->Upload(true);
        pictures.push_back(std::move(texture));
    }
}

void LevelEditor::DrawPicture(Render::Texture* texture, const IRect& rect)
{
    if (!texture)
        return;
    float u = 1.0f, v = 1.0f;
    texture->AdjustUV(u, v);
    texture->DrawRectUV4(rect, 0.0f, u, 0.0f, v);
}

// Splits a letter into layers, painted from the base up: 'I' is blue, then the ace, the box and
// the born flag. The letter groups must agree with the pair tables of ApplyTool and Erase.
void LevelEditor::DrawCellPictures(char letter, const IRect& rect)
{
    const char lower = Lower(letter);
    int base = -1;
    if (lower == 'a' || lower == 'f' || lower == 't' || lower == 'i')
        base = Blue;
    if (lower == 'g' || lower == 'h' || lower == 'o' || lower == 'y')
        base = Golden;
    if (lower == 's' || lower == 'j' || lower == 'p' || lower == 'u')
        base = Silver;
    // Holes and unknown letters have no base and draw nothing.
    if (base < 0)
        return;
    DrawPicture(pictures[static_cast<size_t>(base)].get(), rect);
    if (std::string("fhijop").find(lower) != std::string::npos)
        DrawPicture(pictures[Ace].get(), rect);
    if (std::string("iotuyp").find(lower) != std::string::npos)
        DrawPicture(pictures[Box].get(), rect);
    if (std::isupper(static_cast<unsigned char>(letter)))
        DrawPicture(pictures[Born].get(), rect);
}

// Fills columns 160 wide from the top down, starting at listScroll. ListEntryAt repeats these
// measures to find the entry under a point, so a change to either belongs in both.
void LevelEditor::DrawList()
{
    const int d = GetFontHeight(fontName) + 2;
    int x = 0, y = 700;
    for (size_t i = static_cast<size_t>(std::max(0, listScroll)); i < levels.size() && x < 1024; ++i) {
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(255, 255, 255, 70));
        DrawIRect(IRect(x, y - d / 2, 160, d));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        SetCurrentFont(fontName);
        PrintText(x + 20, y, GetXmlAttributeString(levels[i], "id"), 1.0f, 0, true);
        y -= d;
        if (y < 100) {
            x += 160;
            y = 700;
        }
    }
}

void LevelEditor::DrawDialog()
{
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(50, 255, 255, 200));
    DrawIRect(dialogRect);
    PopColor();
    PushColor(Color(190, 220, 80, 255));
    // The same rectangles that MouseDown tests, so moving them moves the picture and the click
    // area together.
    DrawIRect(okRect);
    DrawIRect(cancelRect);
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont(fontName);
    const int h = GetFontHeight(fontName);
    PrintText(dialogRect.x + dialogRect.width / 2, dialogRect.y + dialogRect.height - h, dialogText, 1.0f, 2, false);
    PrintText(okRect.x + okRect.width / 2, okRect.y + okRect.height / 2, okLabel, 1.0f, 2, true);
    PrintText(cancelRect.x + cancelRect.width / 2, cancelRect.y + cancelRect.height / 2, cancelLabel, 1.0f, 2, true);
    if (saveDialog || timeDialog)
        editBox->DrawAll();
}

// The order of drawing sets what covers what: grid, queued cells, toolbar, the tool at the
// pointer, list, dialog and caption. In play mode the grid, toolbar and caption are left out.
void LevelEditor::Draw()
{
    if (disabled)
        return;
    // Has to happen before any drawing, as the code below indexes pictures without checking its
    // size.
    if (!picturesLoaded)
        LoadPictures();
    const int w = CellWidth();
    if (!playFromList) {
        const IPoint origin(_position.x - w * (gridWidth / 2), _position.y - w * (gridHeight / 2));
        for (int r = 0; r < gridHeight; ++r)
            for (int c = 0; c < gridWidth; ++c) {
                const IRect rect(origin.x + c * w, origin.y + r * w, w, w);
                DrawCellPictures(cellRows[r][static_cast<size_t>(c)], rect);
                const char chip = chipRows[r][static_cast<size_t>(c)];
                // The five chip pictures follow each other in the toolbar, so '3' gives 13 + 2 =
                // 15, the entry of "chip3.png". A '+' gives -1 and draws nothing.
                int picture = chip == 'c' ? Coin : (chip >= '1' && chip <= '5' ? Chip1 + (chip - '1') : -1);
                if (picture >= 0) {
                    PushAlpha(0.5f);
                    DrawPicture(pictures[static_cast<size_t>(picture)].get(), rect);
                    PopAlpha();
                }
            }
        // Previews the stroke before it is applied. The queued tools a, g and s are cell letters
        // themselves, so they can be drawn directly, also at negative cells outside the grid.
        for (const IPoint& cell : pendingCells)
            DrawCellPictures(tool, IRect(origin.x + cell.x * w, origin.y + cell.y * w, w, w));
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(128, 128, 128, 255));
        DrawIRect(IRect(0, 0, 1024, 100));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        for (int i = 0; i < kButtons; ++i)
            if (Render::Texture* texture = pictures[static_cast<size_t>(i)].get())
                texture->Draw(kToolbar[i].position);
        SetCurrentFont("arial");
        PrintText(223, 720, std::to_string(levelTime), 1.0f, 2, true);
    }
    // The picture of the chosen tool follows the pointer, centred on it and half transparent so
    // that the cell below can be seen.
    if (selectedButton >= 0)
        if (Render::Texture* texture = pictures[static_cast<size_t>(selectedButton)].get()) {
            const IRect image = texture->GetBitmapRect();
            PushAlpha(0.5f);
            texture->Draw(IPoint(mousePos.x - image.width / 2, mousePos.y - image.height / 2));
            PopAlpha();
        }
    if (listOpen)
        DrawList();
    if (dialogOpen)
        DrawDialog();
    if (!playFromList) {
        SetCurrentFont(fontName);
        PrintText(450, 30, Caption(), 1.0f, 2, true);
    }
}
