#pragma once
// The developer's level editor of the match-3 screen. It shows the level
// being edited as a grid of small pictures around the widget's position, a
// toolbar along the bottom (new, open, save, delete, time, the cell and
// cover tools, born flag, coin, chip colours, play), a list of the levels of
// "match3Levels.xml" and small dialogs with a text box. It edits one array
// of cell letters and one of chip letters (row 0 at the bottom) and writes
// them as the "Line" and "Chip" texts of a "Level".
//
// The screen creates it disabled and enables it with the developer keys;
// while disabled it neither draws nor listens. Saving keeps the file as it
// was before the change in "match3Levels.xml.bak" and replaces the level
// file only through a complete new copy, so a failed write loses nothing.

#include "core/Xml.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace GUI {
class EditBox;
}

namespace Render {
class Texture;
}

class LevelEditor : public GUI::Widget
{
public:
    static constexpr int kColumns = 14;
    static constexpr int kRows = 12;
    static constexpr int kButtons = 18;
    // OpenList's reason of the screen's play-a-level key.
    static constexpr int kPlayReason = 1000;

    enum Action { NewLevel, OpenLevelList, SaveDialog, DeleteDialog, TimeDialog, ChooseTool, PlayLevel };

    struct Button
    {
        IPoint position;
        const char* picture;
        Action action;
        char tool;
    };

    LevelEditor(const std::string& name, TiXmlElement* element);
    ~LevelEditor() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Disabling also closes the level list and leaves its play mode.
    void SetDisabled(bool value);
    // Opens the level list; kPlayReason opens it for playing.
    void OpenList(int reason);

    // The parts the toolbar and the dialogs reach, open for the screen's
    // tests and the developer's tools.
    void StartNewLevel();
    // False (logged, the current level kept) for an index outside the list
    // or a level that does not fit the arrays.
    bool OpenLevel(int index);
    void SaveLevel();
    void DeleteLevel();
    void SaveTime();
    // Chooses the tool of a toolbar button (5..11, 13..17).
    void ChooseToolButton(int index);
    // The cell the point lies in: column and row, floored.
    IPoint GridCellAt(const IPoint& point) const;
    // The list entry under a point; -1 for none.
    int ListEntryAt(const IPoint& point) const;
    // The first button whose square of 44 holds the point; -1 for none.
    int ButtonAt(const IPoint& point) const;
    // The caption line under the grid.
    std::string Caption() const;
    const std::vector<TiXmlElement*>& GetLevels() const { return levels; }
    static const Button& ButtonInfo(int index);

    // Fields, named as the tools and tests know them.
    float sub = 6.0f;
    bool disabled = true;
    std::string fontName;
    bool listOpen = false;
    bool playFromList = false;
    int listScroll = 0;
    int selectedLevel = -1;
    bool dialogOpen = false;
    IRect dialogRect = IRect(350, 350, 350, 150);
    IRect okRect = IRect(400, 370, 100, 50);
    IRect cancelRect = IRect(550, 370, 100, 50);
    std::string dialogText = "Test message";
    std::string okLabel = "YES";
    std::string cancelLabel = "NO";
    bool dragging = false;
    IPoint mousePos;
    int selectedButton = -1;
    char tool = 0;
    bool saveDialog = false;
    bool timeDialog = false;
    bool deleteDialog = false;
    std::string levelId;
    int levelTime = 0;
    int gridWidth = 0;
    int gridHeight = 0;
    std::vector<IPoint> pendingCells;
    std::string cellRows[kRows];
    std::string chipRows[kRows];

    GUI::EditBox& GetEditBox() { return *editBox; }

private:
    void LoadLevelFile();
    // Writes the backup and then the level file; false (logged) when either
    // write fails, and the in-memory backup then stays as it was.
    bool WriteLevelFiles();
    void RebuildLevelList();
    void ResetRows();
    void CloseDialog();
    void OpenTextDialog(const std::string& text, bool time);
    void RunButton(int index);
    void SendToParent(const Message& message);

    // The cell tool and the erase at a grid cell.
    void ApplyTool(const IPoint& cell);
    void Erase(const IPoint& cell);
    void ApplyPendingCells();
    void Trim();
    // Every letter of both arrays moved by the shift; vacated places are
    // empty.
    void ShiftRows(const IPoint& shift);
    bool InsideGrid(const IPoint& cell) const;
    static bool InsideArrays(const IPoint& cell);
    bool RowEmpty(int row) const;
    bool ColumnEmpty(int column) const;

    int CellWidth() const;
    void LoadPictures();
    void DrawCellPictures(char letter, const IRect& rect);
    void DrawPicture(Render::Texture* texture, const IRect& rect);
    void DrawList();
    void DrawDialog();

    std::unique_ptr<GUI::EditBox> editBox;
    Xml::TiXmlDocument backupDoc;
    Xml::TiXmlDocument levelsDoc;
    std::vector<TiXmlElement*> levels;
    // The level file is there but could not be read: it is never written
    // over.
    bool fileUnreadable = false;
    bool picturesLoaded = false;
    std::vector<std::unique_ptr<Render::Texture>> pictures;
};
