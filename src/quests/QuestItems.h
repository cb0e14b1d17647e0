// The things a quest places on the ranch: a picture with a name that fades
// in and out with pauses and speeds of its own, an optional tool-tip, an
// optional fixed hint point and a pixel-exact hit test. The quest controller
// makes one per item element of the quest and owns it; the kinds of items
// build on QuestItem.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class ContentItems;
class HintWindow;
class QuestController;
namespace Render {
class Texture;
}

class QuestItem : public GardenObject
{
public:
    // Reads the element (its "type" and "name" were read by the controller);
    // an item that starts shown tells the quest's script at once.
    QuestItem(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
              QuestController* controller);
    ~QuestItem() override;
    QuestItem(const QuestItem&) = delete;
    QuestItem& operator=(const QuestItem&) = delete;

    void Draw() override;
    void DrawAura(float time) override;
    void DrawBlinking() override;
    void Update(float dt) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    IRect GetRect() const override;
    void AcceptMessage(const Message& message) override;

    // The point hints and arrows aim at.
    virtual IPoint GetHintPoint();
    virtual void DrawHint();
    // Edit mode with an open panel: the panel's selected values one step up
    // or down.
    virtual void StepContentValue(int step);
    // True on an opaque pixel of the rotated and scaled picture.
    virtual bool HitTestPixel(const IPoint& point);
    virtual bool HasContentPanel() const;
    virtual void CloseContentPanel();
    virtual void OnLeaveEditMode();
    virtual bool IsTaken() const;
    // "SHOW" and fully faded in.
    virtual bool IsShown() const;
    virtual std::string GetTypeName() const;
    // The picture's size; 0 without one.
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    // The cursor shown over the item; "none" when the element named none.
    virtual std::string GetCursorType() const;
    // The item's part of the saved quest.
    virtual void SaveState(TiXmlElement* element);
    virtual void LoadState(TiXmlElement* element);

    // The notification "PersMessage" to the quest's script.
    void SendPersMessage(const std::string& itemName, const std::string& auraName, bool foundItem,
                         bool acceptChoose);
    // Starts showing the tool-tip while the mouse is over a shown item;
    // true when it did.
    bool ShowToolTip();
    void HideToolTip();
    void HideToolTipNow();
    // A release on the item was consumed: the controller offers it no
    // further.
    bool IsMouseUpHandled() const;

    bool hasHintPoint = false;
    IPoint hintPoint;
    std::string cursorType;
    QuestController* controller = nullptr;
    std::string textureName;
    Render::Texture* texture = nullptr;
    float angle = 0.0f;
    float scale = 1.0f;
    float alpha = 255.0f;
    Color color;
    // 1 in play, 0 in the developer's edit mode.
    int locked = 1;
    bool contentPanelOpen = false;
    bool pressed = false;
    bool mouseOver = false;
    IPoint lastMousePos;
    bool taken = false;
    std::string scriptName;
    // "SHOW", "HIDE" or the "state" attribute as written.
    std::string showState;
    float showProgress = 0.0f;
    // Seconds left before the fade; -1 once spent.
    float appearPause = 0.0f;
    float disappearPause = 0.0f;
    // Fade speeds, progress per second.
    float appearTimeScale = 1.0f;
    float disappearTimeScale = 1.0f;
    bool drawSelf = true;
    bool showNotified = false;
    bool playSample = true;
    bool playSampleWrong = true;
    std::unique_ptr<HintWindow> toolTip;
    // The developer's value panel while open (edit mode only).
    std::unique_ptr<ContentItems> contentPanel;
    bool findSelf = false;
    bool ignoreHint = false;
    bool clickHandled = false;

protected:
    // "OnShowQuestItem" to the quest's script.
    void NotifyShown();
    // Where the value panel stands: left of the item.
    IPoint ContentPanelOrigin() const;
    void OpenContentPanel();
    // The panel's values into the item, those the panel has.
    void ApplyContentPanel();
    // The panel and the depth value in edit mode.
    void DrawContentPanel();
};

// A quest command an item runs once it is found: sent to the quest
// controller as a "Quest Command"; x and y of -1000 are left out.
struct OnFoundMessage
{
    std::string to;
    std::string message;
    int x = -1000;
    int y = -1000;
    bool inMousePos = false;
};

// An item the player finds on the ranch: a click sends the farmer there
// ("GoToFindItem"); "Find Quest Item" (or "OnFindQuestItem" with its name)
// hands it to the hub's panel, tells the script and runs its commands.
class QuestItemFind : public QuestItem
{
public:
    QuestItemFind(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                  QuestController* controller);

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    bool IsShown() const override;
    std::string GetTypeName() const override;
    std::string GetCursorType() const override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;

    std::vector<OnFoundMessage> onFoundMessages;
    int countClicks = 1;
    std::string effectName;

protected:
    // The find; `found` fills the hub's "Find Item" beyond the common keys.
    void Found(const Message& message);
    virtual void AddFoundValues(Message&) {}
};

// One way the hub may change a found item: the item it waits for, what it
// becomes, its picture and effect, and how many clicks it takes.
struct AuraOption
{
    std::string nameWaitItem;
    std::string nextName;
    std::string nextTex;
    std::string nextEffect;
    int countClick = -1;
};

class QuestItemFindWithAura : public QuestItemFind
{
public:
    QuestItemFindWithAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                          QuestController* controller);

    void AcceptMessage(const Message& message) override;
    std::string GetTypeName() const override;

    std::vector<std::vector<AuraOption>> actions;

protected:
    void AddFoundValues(Message& found) override;
};

// A bench a quest puts on the ranch: clicked like a findable item, never
// found; the ranch hears when it comes and goes.
class QuestBench : public QuestItemFind
{
public:
    QuestBench(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
               QuestController* controller);

    void AcceptMessage(const Message& message) override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;
};

// A decimal number of the saved quest ("%d"): 0 when absent or unreadable.
int SavedQuestInt(const TiXmlElement* element, const char* name);

// Hands the command to the controller at once as a "Quest Command"; x and
// y of -1000 are left out.
void SendQuestCommand(QuestController* controller, const OnFoundMessage& command);
// A command element: "to", "message", "x", "y" (-1000 when absent) and,
// when asked for, "inMousePos"; missing names are said in the log.
OnFoundMessage ReadQuestCommand(const GardenXmlNode* element, const std::string& itemName, bool readInMousePos);

// The makers the quest controller uses for the three kinds.
QuestItem* CreateQuestItemFind(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                               QuestController* controller);
QuestItem* CreateQuestItemFindWithAura(const GardenXmlNode* element, const std::string& name,
                                       const std::string& scriptName, QuestController* controller);
QuestItem* CreateQuestBench(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                            QuestController* controller);
