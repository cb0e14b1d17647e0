// Quest objects the player uses something on: an item held on the cursor
// or a plain click. An aura keeps a queue of use steps from its quest
// element; the front step is the open one (any step of a random aura). A
// fitting release sends the farmer there; on his arrival the step's
// commands and effects go to the quest controller. The moving kinds follow
// one of the ranch's characters.
#pragma once

#include "quests/QuestItems.h"

#include <string>
#include <utility>
#include <vector>

// One use step: who carries it out, the command name a script gives for it,
// and what it sends.
struct UseMessage
{
    std::vector<Message> effects;
    std::string from;
    std::string from2;
    std::string message;
    std::vector<OnFoundMessage> commands;
    bool byClick = false;

    bool Matches(const std::string& name) const { return name == from || name == from2; }
};

class QuestItemAura : public QuestItem
{
public:
    QuestItemAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                  QuestController* controller);

    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    std::string GetTypeName() const override;
    std::string GetCursorType() const override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;

    // The held item's cursor picture, centred on the mouse, covers an opaque
    // pixel of the object (or the mouse is over it).
    bool IsActiveItemOver(const std::string& itemName);
    // Where the object can be hit at all, in scene coordinates; the scan of
    // IsActiveItemOver looks only there. A kind whose hit test reaches
    // beyond its picture gives its own box.
    virtual IRect HitBox();

    std::vector<UseMessage> useMessages;

protected:
    // Sends the step's commands, then its effects, to the controller and
    // drops the step.
    void RunUseMessage(std::size_t index);
    // The hub's answer to "Get Active Item".
    Message QueryActiveItem();
    Message QueryHub(const Message& query);
    void SendToHub(const Message& message);
    void PlayWrong();
};

class MovingQuestItemAura : public QuestItemAura
{
public:
    MovingQuestItemAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                        QuestController* controller);
    void Update(float dt) override;

    std::string persName;
};

// Steps carried out in any order; with the last one gone the object sends
// its "OnUseAll" commands and calls its script functions, once.
class QuestItemRandomAura : public QuestItemAura
{
public:
    QuestItemRandomAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                        QuestController* controller);

    void MouseUp(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    std::string GetTypeName() const override;
    void SaveState(TiXmlElement* element) override;
    void LoadState(TiXmlElement* element) override;

    void RunOnUseAll();

    std::vector<OnFoundMessage> onUseAllCommands;
    // Script function, message name.
    std::vector<std::pair<std::string, std::string>> onUseAllScripts;
    // The "OnUseAll" actions ran (or a saved state had no step left).
    bool useAllRun = false;
};

class MovingQuestItemRandomAura : public QuestItemRandomAura
{
public:
    MovingQuestItemRandomAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                              QuestController* controller);
    void Update(float dt) override;

    std::string persName;
};

// Where a moving aura stands beside the character it follows; false when
// the name is none of the followed characters or the character is missing.
bool MovingAuraPosition(const std::string& persName, float dogDx, float dogDy, FPoint& position);

QuestItem* CreateQuestItemAura(const GardenXmlNode* element, const std::string& name, const std::string& scriptName,
                               QuestController* controller);
QuestItem* CreateMovingQuestItemAura(const GardenXmlNode* element, const std::string& name,
                                     const std::string& scriptName, QuestController* controller);
QuestItem* CreateQuestItemRandomAura(const GardenXmlNode* element, const std::string& name,
                                     const std::string& scriptName, QuestController* controller);
QuestItem* CreateMovingQuestItemRandomAura(const GardenXmlNode* element, const std::string& name,
                                           const std::string& scriptName, QuestController* controller);
