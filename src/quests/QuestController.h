// The quest running on the ranch: it reads the quest from
// "Quest_Settings.xml", makes and owns its items, passes them time, the
// mouse and messages, keeps the item status table, plays effects after a
// pause, points at a findable item every 10 seconds and chooses the quest's
// cursor. The ranch scene owns one.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Message.h"
#include "core/Types.h"
#include "gui/EffectsContainer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class GardenObject;
class QuestController;
class QuestItem;
namespace GUI {
class Widget;
}

// An entry of the status table: kind ("find item", "aura"), status, name.
struct StringTriple
{
    std::string kind;
    std::string status;
    std::string name;
};

struct QueuedEffect
{
    std::string name;
    int x = 0;
    int y = 0;
    float pause = 0.0f;
};

// Particle effects waiting for their pause, and the running ones.
class QuestEffectQueue
{
public:
    void Add(const std::string& name, const IPoint& point, float pause);
    // Starts every effect whose pause has dropped below 0.
    void Update(float dt);
    // Kills the running effects and drops the waiting ones.
    void Clear();
    void Draw();

    std::vector<QueuedEffect> queued;
    EffectsContainer container;
};

// Makes one item from its element of the quest.
typedef QuestItem* (*QuestItemCreator)(const GardenXmlNode* element, const std::string& name,
                                       const std::string& scriptName, QuestController* controller);

class QuestController
{
public:
    // The item types a quest may name, in the quest file's words.
    static const char* const kItemTypes[15];
    // Puts the maker of a known item type in place (the item kinds and the
    // tests use it); answers the one it replaced. Unknown types: nothing.
    static QuestItemCreator SetItemCreator(const std::string& type, QuestItemCreator creator);

    QuestController();
    ~QuestController();
    QuestController(const QuestController&) = delete;
    QuestController& operator=(const QuestController&) = delete;

    // ---- the quest's course, as the ranch asks for it --------------------------
    // Reads the named quest and places its items; it becomes `questName`.
    void LoadQuest(const std::string& name);
    // Ends the quest: its items go; the names and the status table stay until
    // the next quest.
    void ClearQuest();
    void Update(float dt);
    // The running effects and the developer's text about the quest.
    void Draw();
    // The items' tool-tips, after the ranch's objects.
    void DrawHints();
    // Hides the items' tool-tips fading, or at once, and resets the cursor.
    void HideAllToolTips();
    void HideAllToolTipsNow();
    // Writes the quest's state into the player's record.
    void SaveQuest();
    // Puts a stored quest's items in their saved states.
    void RestoreSavedQuest();
    // Takes the mouse again and walks the persons back to a stored quest's
    // points.
    void MovePersons();

    // ---- the mouse --------------------------------------------------------------
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    // The quest's mouse move (cursor, tool-tips, the items' moves); true when
    // an item is under the point.
    bool MouseMove(const IPoint& point);
    void MouseWheel(int steps);
    void MouseDoubleClick(const IPoint& point);
    void UpdateCursor(const IPoint& point);
    bool IsMouseOverItem(const IPoint& point);
    // The quest's "Cursor" command switched the cursor off: clicks go to the
    // quest alone.
    bool IsCursorDisabled() const { return cursorDisabled; }
    // The quest's "considerMouse" command: the persons get clicks first.
    bool ConsidersMouse() const { return considerMouse; }

    // ---- messages ---------------------------------------------------------------
    void AcceptMessage(const Message& message);
    // Answers an empty message when it does not know the query.
    Message QueryState(const Message& query);
    void RegisterItemStatus(const std::string& name, const std::string& kind, const std::string& status);
    void SetItemStatus(const std::string& name, const std::string& status);
    // True the first time a key is given: what is reported only once.
    bool FirstReport(const std::string& key) { return reported.insert(key).second; }
    // The player holds an item of the hub's quest panel.
    bool HasActiveItem();
    // The hub widget "Shop" of the layer "Shop", or null (logged once).
    GUI::Widget* Hub();
    void SendToHub(const Message& message);

    // ---- the items ----------------------------------------------------------------
    int ItemCount() const { return static_cast<int>(items.size()); }
    // The feed's "quest": each shown item not yet taken and a point on it.
    void LogItemsForFeed() const;
    QuestItem* Item(int i) const;
    QuestItem* FindItem(const std::string& name) const;

    std::string questName;
    std::string scriptName;
    std::map<std::string, StringTriple> itemStatus;
    // In controller order: by y + depth offset, document order among equals.
    std::vector<QuestItem*> items;
    QuestEffectQueue effects;
    float hintTimer = 0.0f;
    GUI::Widget* hub = nullptr;
    bool cursorDisabled = false;
    bool considerMouse = false;
    // A quest was read and not cleared since.
    bool questLoaded = false;

    // The quest file's limits.
    static constexpr std::size_t kMaxSettingsSize = 4u << 20;
    static constexpr int kMaxSettingsDepth = 64;

private:
    void DoClear();
    void DoLoad(const std::string& name);
    void DeleteItems();
    void ShowFoundHint();
    void QuestCommand(const Message& message);
    void ToItemsNamed(const std::string& name, const Message& message);
    void ToEveryItem(const Message& message);
    void SetCursorKind(int kind);
    void CallScript(const Message& message);
    Message QueryHub(const Message& query);
    // Walks over the items count this up; a clear or load asked for meanwhile
    // waits for the walk to end.
    void EndWalk();

    int walking = 0;
    enum Pending { None, PendingClear, PendingLoad };
    Pending pending = None;
    std::string pendingName;
    std::set<std::string> reported;

    friend class QuestWalk;
};
