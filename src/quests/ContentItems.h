// The developer's value panel of a quest item: named boxes read from
// "QuestEditorContent.xml", selected with the mouse and stepped with Up and
// Down, whose values the item takes over on every update.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Types.h"

#include <map>
#include <memory>
#include <string>

class Message;

struct ContentItem
{
    bool selected = false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    float value = 0.0f;
    float maxVal = 0.0f;
    float minVal = 0.0f;
    bool hovered = false;
    float step = 0.0f;

    void Draw() const;
};

class ContentItems
{
public:
    static constexpr const char* kFileName = "QuestEditorContent.xml";
    static constexpr std::size_t kMaxFileSize = 256u << 10;
    static constexpr int kMaxFileDepth = 16;

    // A panel from the file, or null when it cannot be read (said in the
    // log once per run).
    static std::unique_ptr<ContentItems> Open();

    // One entry per "ContentItem" child; a later name replaces an earlier.
    void Load(const GardenXmlNode* element);
    bool Has(const std::string& name) const { return items.count(name) != 0; }
    // 0 for a name the panel lacks.
    float GetValue(const std::string& name) const;
    // Limited to the maximum, then raised to the minimum; a name the panel
    // lacks is left out.
    void SetValue(const std::string& name, float value);
    void UpdateHover(const IPoint& point);
    // Selects the first hovered box (name order) alone; false when none is
    // hovered.
    bool Click();
    void Step(int n);
    // Up and Down step the selection while "DevMode" is set.
    void AcceptMessage(const Message& message);
    void Draw(const IPoint& origin) const;

    std::map<std::string, std::unique_ptr<ContentItem>> items;
};
