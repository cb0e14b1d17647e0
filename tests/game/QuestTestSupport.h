#pragma once
// Quest items for tests: an item kind that writes what it is given into the
// ranch tests' journal ("Quest <what> <name>"), put in place of a known item
// type while a RecordingItemType lives, and the quest file written into the
// current folder.

#include "controls/HintWindow.h"
#include "quests/QuestController.h"
#include "quests/QuestItems.h"
#include "RanchTestObjects.h"

#include <fstream>
#include <functional>
#include <string>

namespace questtest {

using ranchtest::Journal;

class RecordingItem : public QuestItem
{
public:
    using QuestItem::QuestItem;
    ~RecordingItem() override { Journal().push_back("Quest Delete " + name); }
    void AcceptMessage(const Message& message) override
    {
        Journal().push_back("Quest Message " + name + " " + message.getPublisher());
        last = message;
        if (onMessage)
            onMessage(message);
        QuestItem::AcceptMessage(message);
    }
    void Update(float dt) override
    {
        Journal().push_back("Quest Update " + name);
        QuestItem::Update(dt);
    }
    bool MouseDown(const IPoint& point) override
    {
        Journal().push_back("Quest Down " + name);
        return QuestItem::MouseDown(point) || takes;
    }
    void MouseUp(const IPoint& point) override
    {
        Journal().push_back("Quest Up " + name);
        QuestItem::MouseUp(point);
    }
    void MouseMove(const IPoint& point) override
    {
        Journal().push_back("Quest Move " + name);
        QuestItem::MouseMove(point);
    }
    void StepContentValue(int step) override { Journal().push_back("Quest Wheel " + std::to_string(step)); }
    std::string GetTypeName() const override { return typeName.empty() ? QuestItem::GetTypeName() : typeName; }
    Message QueryState(const Message& query) override
    {
        return query.is("Get Hint Parametres") ? hintAnswer : Message();
    }

    bool takes = false;
    std::string typeName;
    Message last;
    std::function<void(const Message&)> onMessage;
    Message hintAnswer;
};

inline QuestItem* CreateRecordingItem(const GardenXmlNode* element, const std::string& name,
                                      const std::string& script, QuestController* controller)
{
    return new RecordingItem(element, name, script, controller);
}

// Makes the type's items recording ones while it lives.
class RecordingItemType
{
public:
    explicit RecordingItemType(const std::string& kind = "FindQuestItem")
        : type(kind), previous(QuestController::SetItemCreator(kind, &CreateRecordingItem))
    {
    }
    ~RecordingItemType() { QuestController::SetItemCreator(type, previous); }
    RecordingItemType(const RecordingItemType&) = delete;
    RecordingItemType& operator=(const RecordingItemType&) = delete;

private:
    std::string type;
    QuestItemCreator previous;
};

// An item element with the attributes every item needs; `extra` adds or
// replaces attributes and `children` adds children.
inline std::string ItemXml(const std::string& type, const std::string& name, const std::string& extra = "",
                           const std::string& children = "")
{
    std::string attributes = extra;
    const char* const defaults[][2] = {{"x", "100"},   {"y", "50"},      {"yBound", "0"}, {"angle", "0"},
                                       {"size", "1"},  {"alpha", "255"}, {"r", "255"},    {"g", "255"},
                                       {"b", "255"},   {"state", "SHOW"}};
    for (const auto& d : defaults)
        if ((" " + extra).find(std::string(" ") + d[0] + "=") == std::string::npos)
            attributes += std::string(" ") + d[0] + "='" + d[1] + "'";
    return "<Items type='" + type + "' name='" + name + "' " + attributes + ">" + children + "</Items>";
}

inline void WriteQuestFile(const std::string& quests)
{
    std::ofstream("Quest_Settings.xml", std::ios::binary | std::ios::trunc) << "<Quests>" << quests << "</Quests>";
}

// One quest with one recording item "QItem" (no picture, shown).
inline std::string OneItemQuest(const std::string& quest, const std::string& script = "QTest")
{
    return "<Quest name='" + quest + "' scriptName='" + script +
           "'><Items type='FindQuestItem' name='QItem' x='10' y='20' yBound='0' angle='0' size='1' alpha='255' "
           "r='255' g='255' b='255'><ToolTip x='5' y='5' textId=''/></Items></Quest>";
}

} // namespace questtest
