// The quest running on the ranch: its items, their hints and tool-tips, and
// the quest's commands. The ranch scene owns one.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <string>
#include <vector>

class GardenObject;

class QuestController
{
public:
    QuestController() = default;
    virtual ~QuestController() = default;
    QuestController(const QuestController&) = delete;
    QuestController& operator=(const QuestController&) = delete;

    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    virtual bool MouseMove(const IPoint& point);
    virtual void MouseWheel(int steps);
    virtual void MouseDoubleClick(const IPoint& point);
    // The quest's "Cursor" command switched the cursor off: clicks go to the
    // quest alone.
    virtual bool IsCursorDisabled() const;
    // The quest's "considerMouse" command: the persons get clicks first.
    virtual bool ConsidersMouse() const;
    virtual void Update(float dt);
    // The developer's text about the quest.
    virtual void Draw();
    // Answers nothing while no quest runs.
    virtual Message QueryState(const Message& query);
    virtual void AcceptMessage(const Message& message);

    // ---- the quest's course, as the ranch asks for it --------------------------
    // Reads the named quest and places its items; it becomes `questName`.
    virtual void LoadQuest(const std::string& name);
    // Ends the quest: its items go; `questName` stays until the next quest.
    virtual void ClearQuest();
    // Hides the items' tool-tips fading, or at once, and resets the cursor.
    virtual void HideAllToolTips();
    virtual void HideAllToolTipsNow();
    // Writes the quest's state into the player's record.
    virtual void SaveQuest();
    // Takes the mouse again and walks the persons back to a stored quest's
    // points.
    virtual void MovePersons();

    // The quest's items on the ranch.
    int ItemCount() const { return static_cast<int>(items.size()); }
    GardenObject* Item(int i) const { return items[i]; }

    // The name of the running quest; empty when none runs.
    std::string questName;
    // The quest's mouse commands ("Cursor" "disable", "considerMouse").
    bool cursorDisabled = false;
    bool considerMouse = false;
    // What the quest was given until quests run here: message names and
    // "Down", "Up", "Move", "Wheel N", "Double" for the mouse; "LoadQuest
    // Name", "ClearQuest", "HideAllToolTips", "HideAllToolTipsNow",
    // "SaveQuest" and "MovePersons" for the ranch's calls.
    std::vector<std::string> heard;

protected:
    std::vector<GardenObject*> items;
};
