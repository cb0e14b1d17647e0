/*
 * Shows a window of rows, `first` to `last`, over a list of texts and slides it one row at a time.
 * Messages change the texts, the selection and the window; a scroll moves the window at once, and
 * Update then only runs the offset and the alphas that make the move look gradual. VisibleRows
 * turns this state into positions for Draw, while RowAt does the reverse for the mouse. Index -1
 * means that no text is selected.
 */
#include "controls/ListBox.h"

#include "core/Xml.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"

#include <boost/variant/get.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

void LogProblem(const std::string& list, const std::string& text)
{
    GUI::services().LogError("ListBoxQuillet " + list + ": " + text);
}

// Reads the attribute; a missing one is reported and leaves the value.
template <class T>
void ReadRequired(const TiXmlElement* element, const char* attribute, T& value, const std::string& list)
{
    bool found = false;
    if constexpr (std::is_same<T, float>::value)
        found = ReadFloatAttribute(element, attribute, value);
    else if constexpr (std::is_same<T, int>::value)
        found = ReadIntAttribute(element, attribute, value);
    else {
        const char* text = element->Attribute(attribute);
        found = text != nullptr;
        if (found)
            value = text;
    }
    if (!found)
        LogProblem(list, std::string("no \"") + attribute + "\" in <" + element->ValueStr() + ">");
}

} // namespace

ListBox::ListBox(const std::string& name, TiXmlElement* element) : GUI::Widget(name, element)
{
    setFreeze(true);
    // The row coming in stays hidden until 0.6 of the scroll and the one going out is gone by 0.4,
    // so the two are not seen together.
    curveIn.AddKey(0.0f, 0.0f);
    curveIn.AddKey(0.6f, 0.0f);
    curveIn.AddKey(1.0f, 1.0f);
    curveIn.CalculateGradient();
    curveOut.AddKey(0.0f, 1.0f);
    curveOut.AddKey(0.4f, 0.0f);
    curveOut.AddKey(1.0f, 0.0f);
    curveOut.CalculateGradient();
    if (!element)
        return;
    ReadIntAttribute(element, "width", width);
    ReadIntAttribute(element, "step", step);
    ReadIntAttribute(element, "numOfItems", numOfItems);
    // The window arithmetic in Select needs at least one row, or `last` would fall before `first`.
    if (numOfItems < 1) {
        LogProblem(name, "\"numOfItems\" below 1; one row is shown");
        numOfItems = 1;
    }
    // Without a "changeTime" the value stays 0 and Update ends each scroll at its next call.
    ReadRequired(element, "changeTime", changeTime, name);
    if (const TiXmlElement* font = element->FirstChildElement("font")) {
        ReadRequired(font, "normal", normalFont, name);
        ReadRequired(font, "active", activeFont, name);
    } else {
        LogProblem(name, "no <font>");
    }
    if (const TiXmlElement* buttons = element->FirstChildElement("buttons")) {
        ReadRequired(buttons, "up", upName, name);
        ReadRequired(buttons, "down", downName, name);
    }
    if (const TiXmlElement* glow = element->FirstChildElement("glow")) {
        ReadRequired(glow, "maxAlpha", maxAlpha, name);
        ReadRequired(glow, "minAlpha", minAlpha, name);
        ReadRequired(glow, "frequency", frequency, name);
    }
}

// Selects the first entry equal to the text and moves the window just far enough to show it. A
// text not in the list clears the selection and leaves the window alone. The first successful call
// also opens the window, which starts as -1 to -2 and shows nothing.
void ListBox::Select(const std::string& text)
{
    auto it = std::find(items.begin(), items.end(), text);
    if (it == items.end()) {
        current = -1;
        return;
    }
    // With 7 texts, 5 rows and the window 0 to 4, choosing index 5 makes `first` 5 + 1 - 5 = 1 and
    // `last` 5, so the choice becomes the bottom row.
    current = static_cast<int>(it - items.begin());
    if (current < first)
        first = current;
    else if (current > last)
        first = std::max(0, current + 1 - numOfItems);
    last = std::min(first + numOfItems - 1, static_cast<int>(items.size()) - 1);
}

void ListBox::Delete(const std::string& text)
{
    const std::size_t before = items.size();
    // Removes all entries equal to the text, not just one.
    items.erase(std::remove(items.begin(), items.end(), text), items.end());
    if (items.size() == before)
        return;
    const int count = static_cast<int>(items.size());
    // The window reached past the new end, so it moves back by one: with 6 texts and the window 1
    // to 5, one removal gives 0 to 4.
    if (last >= count) {
        first = std::max(0, first - 1);
        --last;
        if (current > last)
            current = last;
    }
    if (count == 0) {
        current = -1;
        return;
    }
    // The index is kept rather than the text, so after the selected entry is removed the one that
    // followed it is taken, or the last one. Select then fits the window to the new count.
    current = std::min(std::max(current, 0), count - 1);
    Select(items[static_cast<std::size_t>(current)]);
}

void ListBox::RefreshButtons()
{
    // The buttons are looked up by name when first needed and kept; one not found yet is looked
    // for again at the next call.
    if ((!upButton || !downButton) && Core::guiManager().HasLayer(getLayerName())) {
        Layer* layer = Core::guiManager().getLayer(getLayerName());
        if (!upButton && !upName.empty())
            upButton = layer->getWidget(upName);
        if (!downButton && !downName.empty())
            downButton = layer->getWidget(downName);
    }
    const int count = static_cast<int>(items.size());
    int up = 0;
    int down = 0;
    // With no more texts than rows both buttons are off. Otherwise the selection decides, not the
    // window: of 7 texts in 5 rows, index 0 turns only "down" on and index 6 only "up".
    if (count > numOfItems) {
        up = current != 0 ? 1 : 0;
        down = current != count - 1 ? 1 : 0;
    }
    if (upButton)
        upButton->AcceptMessage(Message("Active", up));
    if (downButton)
        downButton->AcceptMessage(Message("Active", down));
}

void ListBox::AcceptMessage(const Message& message)
{
    if (message.is("Add")) {
        items.push_back(message.getData());
        RefreshButtons();
    } else if (message.is("Set")) {
        Select(message.getData());
        RefreshButtons();
    } else if (message.is("ScrollUp")) {
        // A scroll asked for while another runs is dropped, not queued.
        if (scrollMode != Still || first <= 0)
            return;
        --first;
        --last;
        // The selection is pulled along so that it stays inside the window.
        if (current > last)
            current = last;
        scrollMode = ScrollingUp;
        scrollTime = 0.0f;
        // The window has already moved, so the offset starts at a full step to draw the old rows
        // where they were; it shrinks to 0 in Update.
        scrollOffset = static_cast<float>(step);
        RefreshButtons();
    } else if (message.is("ScrollDown")) {
        if (scrollMode != Still || first < 0 || last + 1 >= static_cast<int>(items.size()))
            return;
        ++first;
        ++last;
        // The test for 0 or more keeps -1, no selection, from turning into a selected row.
        if (current >= 0 && current < first)
            current = first;
        scrollMode = ScrollingDown;
        scrollTime = 0.0f;
        scrollOffset = 0.0f;
        RefreshButtons();
    } else if (message.is("Delete")) {
        Delete(message.getData());
    } else if (message.is("Rename")) {
        VariableSet values(message.getVariables());
        if (!values.findName("oldItem") || !values.findName("newItem")) {
            LogProblem(_name, "\"Rename\" without \"oldItem\" and \"newItem\"; ignored");
            return;
        }
        // Both values are read before the list is touched, so a wrong type changes nothing. All
        // entries equal to the old text are renamed.
        try {
            const std::string oldItem = values.getString("oldItem");
            const std::string newItem = values.getString("newItem");
            std::replace(items.begin(), items.end(), oldItem, newItem);
        } catch (const boost::bad_get&) {
            LogProblem(_name, "\"Rename\" values that are not texts; ignored");
        }
    }
}

Message ListBox::QueryState(const Message& query)
{
    if (query.is("size"))
        return Message(static_cast<int>(items.size()));
    if (query.is("CurrentItem"))
        return Message(_name, Valid(current) ? items[static_cast<std::size_t>(current)] : std::string());
    return Message();
}

void ListBox::Update(float dt)
{
    glowTime += dt;
    if (scrollMode == Still)
        return;
    scrollTime += dt;
    // This also guards the division below against a changeTime of 0.
    if (!(changeTime > 0.0f) || scrollTime > changeTime) {
        scrollMode = Still;
        scrollTime = 0.0f;
        scrollOffset = 0.0f;
        return;
    }
    const float u = scrollTime / changeTime;
    alphaIn = Clamp01(curveIn.GetValue(u));
    alphaOut = Clamp01(curveOut.GetValue(u));
    const float s = static_cast<float>(step);
    // With step 50, a quarter of the way through gives 37.5 when scrolling up and 12.5 when
    // scrolling down.
    scrollOffset = scrollMode == ScrollingUp ? s * (1.0f - u) : s * u;
}

std::vector<ListBox::Row> ListBox::VisibleRows() const
{
    std::vector<Row> rows;
    int from = first;
    int to = last;
    // During a scroll the row that has just left the window is drawn too: moving up to the window
    // 2 to 6 gives rows 2 to 7, with 2 fading in and 7 fading out.
    if (scrollMode == ScrollingUp)
        to = last + 1;
    else if (scrollMode == ScrollingDown)
        from = first - 1;
    for (int i = from; i <= to; ++i) {
        if (!Valid(i))
            continue;
        float alpha = 1.0f;
        if (scrollMode == ScrollingUp)
            alpha = i == first ? alphaIn : (i == last + 1 ? alphaOut : 1.0f);
        else if (scrollMode == ScrollingDown)
            alpha = i == first - 1 ? alphaOut : (i == last ? alphaIn : 1.0f);
        // Rows go down from the widget's position: at y 300 with step 50 they lie at 300, 250,
        // 200.
        const float y = static_cast<float>(_position.y) - static_cast<float>((i - from) * step) + scrollOffset;
        rows.push_back(Row{i, y, alpha});
    }
    return rows;
}

void ListBox::Draw()
{
    const bool glowing = scrollMode == Still || minAlpha != 0.0f || maxAlpha != 0.0f;
    const float x = static_cast<float>(_position.x);
    for (const Row& row : VisibleRows()) {
        const std::string& text = items[static_cast<std::size_t>(row.index)];
        const bool selected = row.index == current;
        PushAlpha(row.alpha);
        SetCurrentFont(selected ? activeFont : normalFont);
        PrintTextAt(x, row.y, text, 1.0f, 2, true);
        if (selected && glowing) {
            // The sine is brought into 0 to 1, so the glow swings between minAlpha and maxAlpha;
            // the text is printed a second time over itself with that alpha.
            const float g = (std::sin(glowTime * frequency) + 1.0f) * 0.5f;
            renderDevice.SetBlendMode(2);
            PushAlpha(Clamp01(minAlpha + (maxAlpha - minAlpha) * g));
            PrintTextAt(x, row.y, text, 1.0f, 2, true);
            PopAlpha();
            // The blend mode and both alphas must be put back here, or the next rows would be
            // drawn with them.
            renderDevice.SetBlendMode(0);
        }
        PopAlpha();
    }
}

// Boxes are centred on the resting rows and do not overlap: at (400, 300) with width 128 and step
// 50, the first row takes x 336 to 464 and y 275 to 324, the second y 225 to 274.
int ListBox::RowAt(const IPoint& point) const
{
    for (int k = first; k <= last; ++k) {
        if (!Valid(k))
            continue;
        const int left = _position.x - width / 2;
        const int bottom = _position.y - step / 2 - (k - first) * step;
        if (point.x >= left && point.x <= left + width && point.y >= bottom && point.y <= bottom + step - 1)
            return k;
    }
    return -1;
}

bool ListBox::MouseDown(const IPoint& point)
{
    // RowAt ignores the scroll offset, so presses are refused until the rows rest.
    if (scrollMode != Still)
        return false;
    const int row = RowAt(point);
    if (row < 0)
        return false;
    current = row;
    return true;
}

void ListBox::MouseDoubleClick(const IPoint& point)
{
    if (scrollMode != Still)
        return;
    const int row = RowAt(point);
    if (row < 0)
        return;
    current = row;
    Core::messageManager.putMessage(Message(_name, "DoubleClick"));
}

void ListBox::MouseUp(const IPoint&) {}

void ListBox::MouseMove(const IPoint&) {}

GUI::Widget* CreateListBox(TiXmlElement* element)
{
    return GUI::CreateWidgetOf<ListBox>(element);
}
