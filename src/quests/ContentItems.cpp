/*
 * Builds a set of named value boxes from an XML file and lets a developer change their values with
 * mouse and keys. Open reads and parses the file and hands the root to Load, which fills the map.
 * UpdateHover marks the boxes under the pointer, Click makes a hovered box the selection, and
 * AcceptMessage turns key presses into Step calls on that selection, so the three depend on each
 * other in this order. Values are read and written by name through GetValue and SetValue.
 */
#include "quests/ContentItems.h"

#include "base/BoundedXml.h"
#include "base/GameInfo.h"

#include "core/Log.h"
#include "core/Message.h"
#include "core/NumberScan.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <rapidxml.hpp>

#include <vector>

void ContentItem::Draw() const
{
    Render::TextureUploader::SetTexturing(false);
    // Selected is tested first, so a selected box stays red while the pointer is over it.
    PushColor(selected ? Color(255, 0, 0) : hovered ? Color(0, 255, 0) : Color(0, 100, 0));
    DrawIRect(IRect(x, y, w, h));
    PopColor();
    Render::TextureUploader::SetTexturing(true);
    SetCurrentFont("arial");
    PrintText(x + w / 2, y + h / 2 - GetFontHeight("arial") / 2, text, 1.0f, 2, false);
}

std::unique_ptr<ContentItems> ContentItems::Open()
{
    // One flag serves both failures below, so a read error also silences a later parse error.
    static bool reported = false;
    std::vector<char> text;
    bool found = false;
    if (!ReadBoundedGameXmlText(kFileName, text, kMaxFileSize, kMaxFileDepth, found)) {
        if (!reported)
            appLog.WriteError("ContentItems", std::string(kFileName) + " cannot be read; quest items get no panel");
        reported = true;
        return nullptr;
    }
    rapidxml::xml_document<char> document;
    try {
        // rapidxml parses in place and its nodes point into text, so text has to outlive document.
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& e) {
        if (!reported)
            appLog.WriteError("ContentItems", std::string(kFileName) + ": Error while parsing XML-file: " + e.what());
        reported = true;
        return nullptr;
    }
    std::unique_ptr<ContentItems> panel(new ContentItems());
    panel->Load(document.first_node());
    return panel;
}

void ContentItems::Load(const GardenXmlNode* element)
{
    // An empty document has no first node; the panel then exists without boxes.
    if (!element)
        return;
    for (const GardenXmlNode* e = element->first_node("ContentItem"); e; e = e->next_sibling("ContentItem")) {
        std::unique_ptr<ContentItem> item(new ContentItem());
        item->x = GardenIntAttribute(e, "x", 0);
        item->y = GardenIntAttribute(e, "y", 0);
        item->w = GardenIntAttribute(e, "w", 0);
        item->h = GardenIntAttribute(e, "h", 0);
        item->text = GardenAttribute(e, "text");
        // The value itself is not read: it stays 0, even outside minVal to maxVal, until SetValue
        // or Step changes it.
        item->minVal = GardenFloatAttribute(e, "minVal", 0.0f);
        item->maxVal = GardenFloatAttribute(e, "maxVal", 0.0f);
        item->step = GardenFloatAttribute(e, "intVal", 0.0f);
        items[GardenAttribute(e, "name")] = std::move(item);
    }
}

float ContentItems::GetValue(const std::string& name) const
{
    const auto found = items.find(name);
    return found == items.end() ? 0.0f : found->second->value;
}

void ContentItems::SetValue(const std::string& name, float value)
{
    const auto found = items.find(name);
    if (found == items.end())
        return;
    ContentItem& item = *found->second;
    if (value > item.maxVal)
        value = item.maxVal;
    // The minimum is applied last and wins over a reversed range: with minVal 5 and maxVal 3, a
    // value of 4 becomes 3 and then 5.
    if (value < item.minVal)
        value = item.minVal;
    item.value = value;
}

void ContentItems::UpdateHover(const IPoint& p)
{
    for (auto& entry : items) {
        ContentItem& i = *entry.second;
        // In 64 bits: a box near the integer limits does not wrap.
        const long long px = p.x, py = p.y;
        // The edges do not count: x 10 and w 5 take 11 to 14, and a box without size is never
        // hovered.
        i.hovered = i.x < px && px < static_cast<long long>(i.x) + i.w && i.y < py &&
                    py < static_cast<long long>(i.y) + i.h;
    }
}

bool ContentItems::Click()
{
    ContentItem* chosen = nullptr;
    for (auto& entry : items)
        if (entry.second->hovered) {
            chosen = entry.second.get();
            break;
        }
    // A click beside the boxes keeps the earlier selection.
    if (!chosen)
        return false;
    for (auto& entry : items)
        entry.second->selected = entry.second.get() == chosen;
    return true;
}

void ContentItems::Step(int n)
{
    for (auto& entry : items) {
        ContentItem& i = *entry.second;
        if (!i.selected)
            continue;
        // Only the sign of n counts, not its size; 0 steps down.
        if (n > 0) {
            i.value += i.step;
            if (i.value > i.maxVal)
                i.value = i.maxVal;
        } else {
            i.value -= i.step;
            if (i.value < i.minVal)
                i.value = i.minVal;
        }
    }
}

void ContentItems::AcceptMessage(const Message& message)
{
    if (!message.is("KeyPress") || !gameInfo.getGlobalBool("DevMode", false))
        return;
    int key = 0;
    if (!Core::ScanInt(message.getData().c_str(), key))
        return;
    if (key == -38)
        Step(1);
    else if (key == -40)
        Step(-1);
}

void ContentItems::Draw(const IPoint& origin) const
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(origin.x), static_cast<float>(origin.y), 0.0f));
    for (const auto& entry : items)
        entry.second->Draw();
    renderDevice.PopMatrix();
}
