// The developer's chooser of the next level's type: a column of green bars
// read from a small settings file. A click on a bar stores the bar's value
// in one of the player's local values and drops the saved level, so that
// the next level starts fresh as the chosen kind. Hidden until "Show".
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <utility>
#include <vector>

class LevelTypeSelector
{
public:
    // Takes the position (the upper left corner of the column) and appends
    // one row per "Item" of the file's "Items"; rows already there stay. A
    // file that cannot be read is reported and adds nothing.
    void Load(const std::string& file, const IPoint& position);
    // "Show", "Hide", and Escape in developer mode hide it.
    void AcceptMessage(const Message& message);
    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& point);
    // Takes the click on the selected row: stores its value, drops the
    // saved level and hides the column.
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    // Row i: (x, y - 20 (i + 1), 100, 20).
    IRect RowRect(int i) const;

    IPoint position;
    // (name, value) in file order.
    std::vector<std::pair<std::string, std::string>> items;
    std::string variableName;
    int selected = -1;
    int hidden = 1;
};
