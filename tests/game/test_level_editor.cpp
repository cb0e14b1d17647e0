// The match-3 level editor: its cell and cover tools, strokes, trimming,
// the level list, the dialogs, and saving with its backup.
#include "match3/LevelEditor.h"
#include "match3/Match3Field.h"
#include "PeripheryTestSupport.h"

#include "gui/EditBox.h"
#include "render/Font.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace peripherytest;

namespace {

// The position here is the grid's centre, so the 500 and 400 in At and the pixel coordinates of
// the drawing test must change along with it.
const char* const kEditorXml = "<Editor name='Editor' font='arial'><position x='500' y='400'/>"
                               "<EditBox name='levelName'/></Editor>";

// Keeps what the editor tells its parent.
class Parent : public GUI::Widget
{
public:
    Parent() : GUI::Widget("Match3") {}
    void AcceptMessage(const Message& message) override
    {
        // An entry is the publisher, then ":" and the data if there is some, then "#" and the
        // integer if it is not zero. Level 3 is kept as "start level#3", but level 0 as plain
        // "start level".
        seen.push_back(message.getPublisher() + (message.getData().empty() ? "" : ":" + message.getData()) +
                       (message.getIntegerParam() ? "#" + std::to_string(message.getIntegerParam()) : ""));
    }
    std::vector<std::string> seen;
};

// Reads the whole file in binary, so comparisons see the exact bytes. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the editor under a recording parent, on level files named relative to the current folder.
// The cell size is shared by all of Match3Field, so it is put back at the end for the tests that
// follow.
class LevelEditorTest : public WidgetTest
{
protected:
    // The old cell size is read in the initialisers, before the body changes it.
    LevelEditorTest() : previousCell(Match3Field::GetCellWidth()), previousCellHeight(Match3Field::GetCellHeight())
    {
        // At counts in cells of 40 with a half of 20, so its points hit the right cells only at
        // this size.
        Match3Field::SetCellSize(40, 40);
        gameInfo.setActivePlayer("editor test");
    }
    ~LevelEditorTest() override
    {
        // The parent was given a bare pointer while the unique_ptr owns the editor. Taking the
        // child out first keeps the parent from holding a destroyed widget.
        if (editor)
            parent.RemoveChild(editor.get());
        Match3Field::SetCellSize(previousCell, previousCellHeight);
    }

    // The stream is a temporary, so the text is flushed and the file closed when the statement
    // ends. The tests call this before Open, which reads the levels.
    void WriteLevels(const std::string& levels)
    {
        std::ofstream("match3Levels.xml") << "<Match3Levels>" << levels << "</Match3Levels>";
    }
    // Builds the editor from its XML, hooks it to the parent and enables it. Call it once per
    // test: a second call would destroy the first editor without taking it from the parent.
    LevelEditor& Open()
    {
        editor = FromXml<LevelEditor>(kEditorXml);
        parent.AddChild(editor.get());
        editor->SetDisabled(false);
        return *editor;
    }
    // The centre of a grid cell on the screen, for the grid's current size.
    IPoint At(int column, int row) const
    {
        const int half = 20;
        // The halves are whole-number divisions. A grid 4 wide starts at x = 500 - 80 = 420, so
        // column 1 has its centre at 480; one 3 wide starts at 460. Row 0 has the smallest y and
        // is the bottom row. Negative columns give points left of the grid. Since the result
        // depends on the present size, take a point again after the grid changes.
        return IPoint(500 - 40 * (editor->gridWidth / 2) + 40 * column + half,
                      400 - 40 * (editor->gridHeight / 2) + 40 * row + half);
    }
    // A press and release at one point. The right button flag has to stay set through both calls
    // and is cleared afterwards, so that later clicks are left clicks again.
    void Click(const IPoint& point, bool right = false)
    {
        services.rightButton = right;
        editor->MouseDown(point);
        editor->MouseUp(point);
        services.rightButton = false;
    }
    // Sets the grid directly, without a tool. The first string gives the width, so the list must
    // not be empty, and no string may be longer than 14, as the padding count is unsigned. Chip
    // rows and cell rows above the new height keep what they held before.
    void Grid(const std::vector<std::string>& rowsFromBottom)
    {
        editor->gridHeight = static_cast<int>(rowsFromBottom.size());
        editor->gridWidth = static_cast<int>(rowsFromBottom[0].size());
        for (size_t r = 0; r < rowsFromBottom.size(); ++r)
            editor->cellRows[r] = rowsFromBottom[r] + std::string(14 - rowsFromBottom[r].size(), '0');
    }
    // Cuts off the padding: stored rows are 14 letters long, whatever the grid's width.
    std::string Row(int r) const { return editor->cellRows[r].substr(0, static_cast<size_t>(editor->gridWidth)); }

    // Declared first, so it is destroyed last, after the editor and the parent.
    filestest::ScratchFolder folder;
    Parent parent;
    std::unique_ptr<LevelEditor> editor;
    int previousCell;
    int previousCellHeight;
};

// Each case puts one letter and chip in an inner cell of a full 4 x 4 grid, so that no edge can
// empty and trim the grid, then picks a tool and clicks that cell.
TEST_F(LevelEditorTest, CoverAndChipToolsFollowTheirLetterRules)
{
    Open();
    struct Case
    {
        int button;
        // True sends a right click, which undoes what the tool does.
        bool erase;
        char letter;
        // A '+' stands for no chip.
        char chip;
        char letterAfter;
        // What a right click takes depends on the tool: button 11 removes a 'c' but leaves a '3',
        // while button 13 removes a '4'.
        char chipAfter;
    } cases[] = {
        {9, false, 'f', '+', 'i', '+'},  {10, true, 'i', '+', 't', '+'},  {9, true, 'P', '+', 'J', '+'},
        {9, false, 'A', '+', 'T', '+'},  {9, false, 'T', '+', 'T', '+'},  {10, false, 'a', 'c', 'a', 'c'},
        {10, false, 'y', '+', 'o', '+'}, {10, false, 'U', '+', 'P', '+'}, {8, false, 'g', '+', 'G', '+'},
        {8, false, 'h', '+', 'h', '+'},  {8, true, 'G', '+', 'g', '+'},   {6, true, 'S', '+', 'G', '+'},
        {6, true, 'g', '+', 'a', '+'},   {15, false, 'a', 'c', 'a', '3'}, {13, true, 'a', '4', 'a', '+'},
        {11, false, 'a', '+', 'a', 'c'}, {11, false, 's', '2', 's', 'c'}, {11, true, 'a', '3', 'a', '3'},
        {11, true, 'a', 'c', 'a', '+'},
    };
    for (const Case& c : cases) {
        Grid({"aaaa", "aaaa", "aaaa", "aaaa"});
        // Indexes are row first, then column, the other way round from At.
        editor->cellRows[1][1] = c.letter;
        editor->chipRows[1][1] = c.chip;
        // The tool must be picked before the cell is clicked, as the editor keeps the selected
        // button between clicks.
        Click(LevelEditor::ButtonInfo(c.button).position);
        EXPECT_EQ(editor->selectedButton, c.button);
        Click(At(1, 1), c.erase);
        EXPECT_EQ(editor->cellRows[1][1], c.letterAfter) << c.button << " on " << c.letter;
        EXPECT_EQ(editor->chipRows[1][1], c.chipAfter) << c.button << " on " << c.letter;
    }
    // No coin on an ace, a box over an ace, nor a hole.
    for (char letter : std::string("fhjiopFHJIOP0")) {
        // Button 11 is still selected from the last case of the table, and this loop relies on it.
        // A case added after that one must use button 11 too.
        Grid({"aaaa", "aaaa", "aaaa", "aaaa"});
        editor->cellRows[2][2] = letter;
        // Grid leaves the chips alone, so the cell is cleared by hand.
        editor->chipRows[2][2] = '+';
        Click(At(2, 2));
        EXPECT_EQ(editor->chipRows[2][2], '+') << letter;
    }
}

TEST_F(LevelEditorTest, StrokesLeftOfTheGridShiftItAndTrimmingTakesEmptyEdges)
{
    Open();
    EXPECT_EQ(editor->Caption(), "Level ID = \"new_1\"; W x H = (0 x 0)");
    Click(LevelEditor::ButtonInfo(5).position);
    EXPECT_EQ(editor->tool, 'a');
    // With a size of 0 x 0 this is the point (520, 420), and the first cell painted becomes the
    // whole grid.
    Click(At(0, 0));
    EXPECT_EQ(editor->gridWidth, 1);
    // A drag that starts two cells left of the grid moves the level right.
    const IPoint start = At(-2, 0);
    editor->MouseDown(start);
    editor->MouseMove(IPoint(start.x, start.y + 40));
    // The same move again must not add its cell twice: the start cell and the one above it make
    // two.
    editor->MouseMove(IPoint(start.x, start.y + 40));
    EXPECT_EQ(editor->pendingCells.size(), 2u);
    // The stroke takes effect on the level at release. Column -2 becomes column 0, so the old cell
    // moves from column 0 to column 2 and the width grows from 1 to 3.
    editor->MouseUp(start);
    EXPECT_EQ(editor->gridWidth, 3);
    EXPECT_EQ(editor->gridHeight, 2);
    EXPECT_EQ(Row(0), "a0a");
    EXPECT_EQ(Row(1), "a00");

    // Within 14 columns only: a level already 14 wide loses the stroke.
    Grid({std::string(14, 'a')});
    // Shifting right by one would need a 15th column, so the level must stay as it is.
    Click(At(-1, 0));
    EXPECT_EQ(editor->gridWidth, 14);
    EXPECT_EQ(editor->cellRows[0], std::string(14, 'a'));

    // Removing the last plain cell of the bottom row trims the grid down.
    Grid({"a000", "aaaa", "0aa0"});
    // Chips in the second row show whether they move down together with their letters.
    editor->chipRows[1] = std::string("1234") + std::string(10, '+');
    // The cell is the only one in its row. Once it is gone, row 1 becomes row 0 and the height
    // drops from 3 to 2.
    Click(At(0, 0), true);
    EXPECT_EQ(editor->gridHeight, 2);
    EXPECT_EQ(Row(0), "aaaa");
    EXPECT_EQ(Row(1), "0aa0");
    EXPECT_EQ(editor->chipRows[0].substr(0, 4), "1234");
    // The right column empties: the grid narrows, the letters stay.
    Click(At(3, 0), true);
    EXPECT_EQ(editor->gridWidth, 3);
    // Everything gone: 0 x 0.
    Grid({"a"});
    Click(At(0, 0), true);
    EXPECT_EQ(editor->gridWidth, 0);
    EXPECT_EQ(editor->gridHeight, 0);
}

TEST_F(LevelEditorTest, SavingWritesTheLevelAndKeepsTheFileBeforeInTheBackup)
{
    WriteLevels("<Level id='keep' time='90'><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line>"
                "<Line>aaaa</Line></Level>");
    const std::string original = ReadFile("match3Levels.xml");
    Open();
    // The proposed name counts one past the levels in the file: one level gives new_2, none gives
    // new_1.
    EXPECT_EQ(editor->levelId, "new_2");
    const IPoint ok(editor->okRect.x + 10, editor->okRect.y + 10);

    // 3 x n writes nothing and closes the dialog.
    Grid({"aaa", "aaa", "aaa", "aaa"});
    Click(LevelEditor::ButtonInfo(2).position);
    EXPECT_TRUE(editor->dialogOpen);
    EXPECT_TRUE(editor->saveDialog);
    // The dialog opens with the current id already in its edit box.
    EXPECT_EQ(editor->GetEditBox().GetText(), "new_2");
    Click(ok);
    EXPECT_FALSE(editor->dialogOpen);
    EXPECT_FALSE(std::filesystem::exists("match3Levels.xml.bak"));

    // A 4 x 4 level with chips in one row: lines top row first.
    Grid({"aaaa", "agaa", "aasa", "AAAA"});
    editor->chipRows[1] = std::string("1c++") + std::string(10, '+');
    editor->levelTime = 75;
    Click(LevelEditor::ButtonInfo(2).position);
    // Replaces the proposed id, and the level is saved under the text in the box.
    editor->GetEditBox().AcceptMessage(Message("Set", "mine"));
    Click(ok);
    const std::string first = ReadFile("match3Levels.xml");
    const std::string backup = ReadFile("match3Levels.xml.bak");
    // The levels were written with single quotes and the backup has double ones, so it is written
    // out again from the parsed levels. That is why it is searched here and not compared with the
    // original text.
    EXPECT_NE(backup.find("\"keep\""), std::string::npos) << backup;
    EXPECT_EQ(backup.find("\"mine\""), std::string::npos) << backup;
    EXPECT_NE(first.find("<Level id=\"mine\" time=\"75\" sub=\"6\">"), std::string::npos) << first;
    const size_t top = first.find("<Line>AAAA</Line>");
    const size_t chips = first.find("<Chip>1c++</Chip>");
    // The search starts at "mine", because the level "keep" before it has the same line.
    const size_t bottom = first.find("<Line>aaaa</Line>", first.find("mine"));
    EXPECT_TRUE(top < chips && chips < bottom) << first;
    // A new id is added behind the existing levels and becomes the selected one.
    EXPECT_EQ(editor->GetLevels().size(), 2u);
    EXPECT_EQ(editor->selectedLevel, 1);

    // Enter in developer mode acts as the dialog's OK. After the second save
    // the backup holds the file as the first left it.
    gameInfo.setGlobalBool("DevMode", true);
    editor->cellRows[0][0] = 's';
    Click(LevelEditor::ButtonInfo(2).position);
    editor->AcceptMessage(Key(-13));
    EXPECT_FALSE(editor->dialogOpen);
    EXPECT_EQ(ReadFile("match3Levels.xml.bak"), first);
    EXPECT_NE(ReadFile("match3Levels.xml").find("<Line>saaa</Line>"), std::string::npos);
    // Saving under an id already in the list replaces that level, so the count stays at two.
    EXPECT_EQ(editor->GetLevels().size(), 2u);
    EXPECT_NE(first, original);
}

TEST_F(LevelEditorTest, AFailedWriteKeepsTheFileAndIsLogged)
{
    WriteLevels("<Level id='keep' time='90'><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line>"
                "<Line>aaaa</Line></Level>");
    const std::string original = ReadFile("match3Levels.xml");
    Open();
    ASSERT_TRUE(editor->OpenLevel(0));
    editor->cellRows[0][0] = 'g';
    // SaveLevel is called without its dialog, so the id is put in the edit box by hand.
    editor->GetEditBox().AcceptMessage(Message("Set", "keep"));
    // A folder nobody may write to (the superuser may: a folder in the
    // backup's place stops the write then).
    if (::geteuid() == 0)
        std::filesystem::create_directory("match3Levels.xml.bak");
    else
        ::chmod(".", 0555);
    editor->SaveLevel();
    ::chmod(".", 0755);
    EXPECT_EQ(ReadFile("match3Levels.xml"), original);
    EXPECT_NE(Log().find("the change is not saved"), std::string::npos) << Log();
    // Once it can be written, the backup is the file as it was read.
    std::filesystem::remove_all("match3Levels.xml.bak");
    editor->SaveLevel();
    // The edit from the failed save must not have slipped into what counts as the earlier file.
    EXPECT_EQ(ReadFile("match3Levels.xml.bak").find("gaaa"), std::string::npos);
    EXPECT_NE(ReadFile("match3Levels.xml").find("<Line>gaaa</Line>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("match3Levels.xml.tmp"));
}

TEST_F(LevelEditorTest, OpeningReadsTheRowsBottomUpAndRefusesLevelsThatDoNotFit)
{
    // The file lists the top row first, so "aga" ends up as row 1 and "sAa" as row 0. A Chip
    // belongs to the Line before it, which gives "1+c" to row 1.
    WriteLevels("<Level id='good' time='80' sub='4.5'><Line>aga</Line><Chip>1+c</Chip><Line>sAa</Line></Level>"
                "<Level id='noLine'><Chip>111</Chip></Level>"
                "<Level id='wide'><Line>aaaaaaaaaaaaaaa</Line></Level>"
                "<Level id='ragged'><Line>aaa</Line><Line>aa</Line></Level>"
                "<Level id='chipFirst'><Chip>111</Chip><Line>aaa</Line></Level>"
                "<Level id='tall'>" + std::string(13 * 1, ' ') + "</Level>"
                "<Level id='empty'/>");
    // The tall level: thirteen lines.
    {
        std::string text = ReadFile("match3Levels.xml");
        std::string lines;
        for (int i = 0; i < 13; ++i)
            lines += "<Line>aaa</Line>";
        // The opening tag is 17 characters long and is followed by the 13 spaces written above,
        // which the lines replace.
        text.replace(text.find("<Level id='tall'>") + 17, 13, lines);
        std::ofstream("match3Levels.xml") << text;
    }
    Open();
    // Levels that do not fit are still listed; they are refused only when opened.
    ASSERT_EQ(editor->GetLevels().size(), 7u);
    ASSERT_TRUE(editor->OpenLevel(0));
    EXPECT_EQ(editor->levelId, "good");
    EXPECT_EQ(editor->levelTime, 80);
    EXPECT_FLOAT_EQ(editor->sub, 4.5f);
    EXPECT_EQ(Row(0), "sAa");
    EXPECT_EQ(Row(1), "aga");
    EXPECT_EQ(editor->chipRows[1].substr(0, 3), "1+c");
    // A Line without a Chip gets a full row of '+', so no chips are left from before.
    EXPECT_EQ(editor->chipRows[0], std::string(14, '+'));
    // A refused level must leave the opened one fully in place: its id, its selection and its
    // rows.
    for (int i = 1; i < 7; ++i) {
        EXPECT_FALSE(editor->OpenLevel(i)) << i;
        EXPECT_EQ(editor->levelId, "good");
        EXPECT_EQ(editor->selectedLevel, 0);
        EXPECT_EQ(Row(1), "aga");
    }
    const std::string log = Log();
    for (const char* fault : {"has no \"Line\"", "wider than 14", "not all 3 letters", "before the first \"Line\"",
                              "more than 12 lines"})
        EXPECT_NE(log.find(fault), std::string::npos) << fault << "\n" << log;
    // With seven levels the last index is 6, so these two lie just outside either end.
    EXPECT_FALSE(editor->OpenLevel(7));
    EXPECT_FALSE(editor->OpenLevel(-1));
}

TEST_F(LevelEditorTest, TheListOpensPlaysScrollsAndStaysInsideItsLevels)
{
    std::string levels;
    for (int i = 0; i < 30; ++i)
        levels += "<Level id='L" + std::to_string(i) + "' time='60'><Line>aaaa</Line><Line>aaaa</Line></Level>";
    WriteLevels(levels);
    UnloadAllFonts();  // earlier tests may have left fonts loaded
    Open();
    // No text table font: entries are 2 high, 312 to a column.
    EXPECT_EQ(editor->ListEntryAt(IPoint(10, 711)), 0);
    // Entries count down from y = 711 in steps of 2: (711 - 700) / 2 gives 5. At y = 88 the same
    // sum gives 311, the last place in the column but beyond the 30 levels, hence -1.
    EXPECT_EQ(editor->ListEntryAt(IPoint(10, 700)), 5);
    EXPECT_EQ(editor->ListEntryAt(IPoint(10, 88)), -1);
    EXPECT_EQ(editor->ListEntryAt(IPoint(970, 500)), -1);
    EXPECT_EQ(editor->ListEntryAt(IPoint(10, 80)), -1);

    editor->OpenList(1);
    // One wheel step moves the list by 10 entries. Five more would reach 60, so the scroll stops
    // at 29, the last level; seven back stop at 0.
    editor->MouseWheel(-1);
    EXPECT_EQ(editor->listScroll, 10);
    editor->MouseWheel(-5);
    EXPECT_EQ(editor->listScroll, 29);
    editor->MouseWheel(7);
    EXPECT_EQ(editor->listScroll, 0);

    // A click on an entry opens it; the list closes.
    Click(IPoint(10, 705));
    EXPECT_FALSE(editor->listOpen);
    EXPECT_EQ(editor->levelId, "L3");

    // In play mode an entry is played by the screen; a miss sends the close key.
    editor->OpenList(LevelEditor::kPlayReason);
    EXPECT_TRUE(editor->playFromList);
    Click(IPoint(10, 711));
    EXPECT_EQ(parent.seen, std::vector<std::string>{"start level"});
    // The default of -1 tells a stored level 0 from a value that was never set.
    EXPECT_EQ(gameInfo.getLocalInt("GardenLevelNumber", -1), 0);
    EXPECT_EQ(gameInfo.getLocalString("next level type", ""), "match3");
    EXPECT_FALSE(editor->playFromList);
    editor->OpenList(LevelEditor::kPlayReason);
    Click(IPoint(990, 50));
    EXPECT_EQ(parent.seen.back(), "KeyPress:-114");

    // The play button plays the opened level.
    Click(LevelEditor::ButtonInfo(12).position);
    // Playing entry 0 from the list did not change the opened level, so the button still plays
    // level 3.
    EXPECT_EQ(parent.seen.back(), "start level#3");
    EXPECT_EQ(gameInfo.getLocalInt("GardenLevelNumber", -1), 3);

    // Disabled, it neither listens nor opens.
    editor->SetDisabled(true);
    EXPECT_FALSE(editor->MouseDown(LevelEditor::ButtonInfo(0).position));
    EXPECT_EQ(editor->levelId, "L3");
}

TEST_F(LevelEditorTest, DeleteTimeAndNewLevel)
{
    WriteLevels("<Level id='a' time='60'><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line></Level>"
                "<Level id='b' time='70'><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line><Line>aaaa</Line></Level>");
    Open();
    const IPoint ok(editor->okRect.x + 10, editor->okRect.y + 10);
    const IPoint cancel(editor->cancelRect.x + 10, editor->cancelRect.y + 10);
    // Nothing is selected: the delete button opens nothing.
    Click(LevelEditor::ButtonInfo(3).position);
    EXPECT_FALSE(editor->dialogOpen);

    // Opening a level selects it, which the delete button needs.
    ASSERT_TRUE(editor->OpenLevel(0));
    Click(LevelEditor::ButtonInfo(4).position);
    EXPECT_TRUE(editor->timeDialog);
    EXPECT_EQ(editor->GetEditBox().GetText(), "60");
    editor->GetEditBox().AcceptMessage(Message("Set", "95"));
    // Cancel drops the typed 95, so the level keeps its 60 until the dialog is opened again and
    // confirmed.
    Click(cancel);
    EXPECT_FALSE(editor->dialogOpen);
    EXPECT_EQ(editor->levelTime, 60);
    Click(LevelEditor::ButtonInfo(4).position);
    editor->GetEditBox().AcceptMessage(Message("Set", "95"));
    Click(ok);
    EXPECT_EQ(editor->levelTime, 95);

    Click(LevelEditor::ButtonInfo(3).position);
    EXPECT_TRUE(editor->deleteDialog);
    EXPECT_EQ(editor->dialogText, "Delete current level?");
    Click(ok);
    EXPECT_EQ(editor->GetLevels().size(), 1u);
    // The editor goes on with a fresh level, named one past the single level left.
    EXPECT_EQ(editor->levelId, "new_2");
    EXPECT_EQ(ReadFile("match3Levels.xml").find("id=\"a\""), std::string::npos);
    EXPECT_NE(ReadFile("match3Levels.xml.bak").find("id=\"a\""), std::string::npos);
}

TEST_F(LevelEditorTest, AnUnreadableFileIsNeverWrittenOver)
{
    // The tags are never closed, so the text does not parse.
    std::ofstream("match3Levels.xml") << "<Match3Levels><Level id='x'>";
    Open();
    EXPECT_TRUE(editor->GetLevels().empty());
    EXPECT_EQ(editor->Caption(), "Level ID = \"new_1\"; W x H = (0 x 0)");
    // A 4 x 4 level is large enough to save, so its size cannot be what stops the write.
    Grid({"aaaa", "aaaa", "aaaa", "aaaa"});
    editor->SaveLevel();
    EXPECT_EQ(ReadFile("match3Levels.xml"), "<Match3Levels><Level id='x'>");
    EXPECT_NE(Log().find("not written over"), std::string::npos);
}

} // namespace

// ---- drawing ---------------------------------------------------------------------------------------

#include "../render/RenderFixture.h"

namespace {

// Draws with the real toolbar pictures, which are found relative to the current folder. That
// folder and the cell size belong to the whole process, so both are saved and put back.
class LevelEditorPixels : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Has to be read before the folder is changed below.
        previous = std::filesystem::current_path();
        previousCell = Match3Field::GetCellWidth();
        previousCellHeight = Match3Field::GetCellHeight();
        // The toolbar pictures of the shipped content.
        std::filesystem::current_path(std::string(HM_SOURCE_DIR) + "/content");
        Match3Field::SetCellSize(40, 40);
    }
    void TearDown() override
    {
        Match3Field::SetCellSize(previousCell, previousCellHeight);
        std::filesystem::current_path(previous);
        // The base class goes last, the reverse of SetUp.
        RenderTest::TearDown();
    }
    std::filesystem::path previous;
    int previousCell = 0;
    int previousCellHeight = 0;
};

TEST_F(LevelEditorPixels, CellsToolbarAndNothingWhileDisabled)
{
    auto editor = FromXml<LevelEditor>(kEditorXml);
    editor->gridWidth = 2;
    editor->gridHeight = 1;
    editor->cellRows[0] = "ag" + std::string(12, '0');
    // The editor starts disabled, so this draw must leave the picture black even where the toolbar
    // strip appears later.
    editor->Draw();
    EXPECT_EQ(rtest::Pixel(900, 50), 0xFF000000u);

    editor->SetDisabled(false);
    editor->Draw();
    // The grid is centred on the widget: plain blue at the left, golden at the right.
    const rtest::Rgba plain = rtest::PixelRgba(480, 420);
    const rtest::Rgba golden = rtest::PixelRgba(520, 420);
    EXPECT_GT(plain.b, 200);
    EXPECT_LT(plain.r, 120);
    EXPECT_GT(golden.r, 230);
    EXPECT_LT(golden.b, 120);
    // The grey toolbar strip, and the play button's picture on it.
    const rtest::Rgba strip = rtest::PixelRgba(900, 50);
    EXPECT_EQ(strip.r, 128);
    EXPECT_EQ(strip.g, 128);
    // Any green other than the strip's 128 shows that a picture lies over it.
    EXPECT_NE(rtest::PixelRgba(622, 22).g, 128);
}

} // namespace
