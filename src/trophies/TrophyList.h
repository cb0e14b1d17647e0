// The developer's list of all trophies with their progress states: one row
// per character of the player's trophy progress, named by the script
// function "GetNameTrophyById". The mouse wheel steps the states of the rows
// under the mouse and the list writes them back as the progress.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class TrophyList
{
public:
    struct Row {
        std::string name;
        int state = 0;
        bool hovered = false;
    };

    // Built from the stored progress; hidden.
    TrophyList();

    // One row per character of the progress (state = character − '0').
    void Build();
    // Builds the rows again and shows them.
    void Show();
    void Hide() { shown = false; }
    bool IsShown() const { return shown; }

    // While shown: row i is hovered inside the open box
    // 310 < x < 340, 100 + 31·i < y < 130 + 31·i.
    void HoverRows(const IPoint& mouse);
    // Steps every hovered row's state up (3 wraps to 0) or down (−1 to 2).
    void CycleHovered(bool up);
    // Stores one digit per row as the player's "TrophyProgress".
    void WriteProgress();
    void Draw();

    const std::vector<Row>& Rows() const { return rows; }

private:
    std::vector<Row> rows;
    bool shown = false;
};
