#pragma once
// A scrolling list of texts with one selected, glowing entry and two scroll
// buttons (layer type "ListBoxQuillet"). Scripts fill and query it by
// messages:
//   "Add" text, "Set" text (select and scroll into view), "ScrollUp",
//   "ScrollDown", "Delete" text, "Rename" with the values "oldItem" and
//   "newItem";
//   queries "size" (the count as the integer) and "CurrentItem" (the
//   selected text, empty when none).
// A press on a row selects it; a double click also posts (name,
// "DoubleClick"). After "Add", "Set" and the scrolls the two buttons named
// in "buttons" get "Active" 1 or 0.
//
// XML: "width", "step", "numOfItems" (128, 50, 5), "changeTime" (required);
// "font" normal/active; "buttons" up/down; "glow" maxAlpha/minAlpha/frequency.

#include "core/Spline.h"
#include "gui/Widget.h"

#include <string>
#include <vector>

class TiXmlElement;

class ListBox : public GUI::Widget
{
public:
    enum ScrollMode { Still = 0, ScrollingUp = 1, ScrollingDown = 2 };

    ListBox(const std::string& name, TiXmlElement* element);

    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& query) override;
    void Update(float dt) override;
    void Draw() override;
    bool MouseDown(const IPoint& point) override;
    void MouseDoubleClick(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;

    const std::vector<std::string>& GetItems() const { return items; }
    int GetCurrent() const { return current; }
    int GetFirst() const { return first; }
    int GetLast() const { return last; }
    int GetScrollMode() const { return scrollMode; }
    float GetScrollOffset() const { return scrollOffset; }
    float GetAlphaIn() const { return alphaIn; }
    float GetAlphaOut() const { return alphaOut; }

    // The rows drawn now, top first: item index, vertical position and alpha.
    struct Row
    {
        int index;
        float y;
        float alpha;
    };
    std::vector<Row> VisibleRows() const;

private:
    void Select(const std::string& text);
    void Delete(const std::string& text);
    void RefreshButtons();
    // The row under the point, -1 when none.
    int RowAt(const IPoint& point) const;
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }

    std::vector<std::string> items;
    int current = -1;
    int first = -1;
    int last = -2;
    int numOfItems = 5;
    int step = 50;
    int width = 128;
    float changeTime = 0.0f;
    std::string normalFont;
    std::string activeFont;
    std::string upName;
    std::string downName;
    GUI::Widget* upButton = nullptr;
    GUI::Widget* downButton = nullptr;
    int scrollMode = Still;
    float scrollTime = 0.0f;
    float scrollOffset = 0.0f;
    float alphaIn = 0.0f;
    float alphaOut = 0.0f;
    float glowTime = 0.0f;
    float minAlpha = 0.0f;
    float maxAlpha = 0.0f;
    float frequency = 4.0f;
    KeyedCurve curveIn;
    KeyedCurve curveOut;
};

GUI::Widget* CreateListBox(TiXmlElement* element);
