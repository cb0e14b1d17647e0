/*
 * Draws a column of bars and turns a click on one into a stored value. MouseMove finds the bar
 * under the pointer and keeps it in selected; MouseDown acts on selected and ignores its own
 * point, so a move has to come before the press. RowRect and Draw each work out where a row
 * stands, and a change to one has to be made in the other. While hidden, the column neither draws
 * nor reacts to the mouse.
 */
#include "hub/LevelTypeSelector.h"

#include "base/ContentXml.h"
#include "base/CrashReport.h"
#include "base/GameInfo.h"

#include "core/NumberScan.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

namespace {

const int kRowHeight = 20;
const int kRowWidth = 100;

} // namespace

void LevelTypeSelector::Load(const std::string& file, const IPoint& at)
{
    position = at;
    TiXmlDocument doc;
    if (!LoadContentXml(file, doc) || !doc.RootElement()) {
        ReportAssertion("Assertion failed", "File " + file + " not found", "LevelTypeSelector", 21);
        return;
    }
    TiXmlElement* list = doc.RootElement()->FirstChildElement("Items");
    if (!list)
        return;
    // Without the attribute the name from an earlier Load stays in use.
    if (const char* name = list->Attribute("variableName"))
        variableName = name;
    for (TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
        const char* name = item->Attribute("name");
        const char* value = item->Attribute("value");
        // A missing attribute becomes an empty text, because a std::string must not be built from
        // null.
        items.emplace_back(name ? name : "", value ? value : "");
    }
}

void LevelTypeSelector::AcceptMessage(const Message& message)
{
    if (message.is("Show")) {
        hidden = 0;
    } else if (message.is("Hide")) {
        hidden = 1;
    } else if (message.is("KeyPress") && gameInfo.getGlobalBool("DevMode", false)) {
        int key = 0;
        // Data that is no number fails the scan and leaves the column as it is.
        if (Core::ScanInt(message.getData().c_str(), key) && key == -27)
            hidden = 1;
    }
}

void LevelTypeSelector::Update(float) {}

// Rows hang below the position: with y = 700, row 0 covers 680 to 700 and row 2 covers 640 to 660.
IRect LevelTypeSelector::RowRect(int i) const
{
    return IRect(position.x, position.y - kRowHeight * (i + 1), kRowWidth, kRowHeight);
}

void LevelTypeSelector::MouseMove(const IPoint& point)
{
    if (hidden)
        return;
    // Cleared first, so a pointer outside the column selects nothing.
    selected = -1;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const IRect r = RowRect(i);
        // Edges belong to the row.
        if (point.x >= r.x && point.x <= r.x + r.width && point.y >= r.y && point.y <= r.y + r.height) {
            // Neighbouring rows share an edge, and the upper row takes it because the search stops
            // here.
            selected = i;
            return;
        }
    }
}

void LevelTypeSelector::Draw()
{
    if (hidden || items.empty())
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(static_cast<float>(position.x), static_cast<float>(position.y), 0.0f));
    const int fontHeight = GetFontHeight("arial");
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const int top = -kRowHeight * (i + 1);
        Render::TextureUploader::SetTexturing(false);
        PushColor(Color(0, i == selected ? 100 : 200, 0, 255));
        // One less than the row's height, which leaves a thin gap between bars.
        DrawSizedRect(0.0f, static_cast<float>(top), static_cast<float>(kRowWidth), static_cast<float>(kRowHeight - 1));
        PopColor();
        Render::TextureUploader::SetTexturing(true);
        SetCurrentFont("arial");
        PrintText(0, top + (kRowHeight - fontHeight) / 2, items[i].first, 1.0f, 0, false);
    }
    renderDevice.PopMatrix();
}

bool LevelTypeSelector::MouseDown(const IPoint&)
{
    // The upper bound is checked too, since selected is used as an index.
    if (hidden || selected < 0 || selected >= static_cast<int>(items.size()))
        return false;
    gameInfo.setLocalString(variableName, items[selected].second);
    gameInfo.SetSavedLevel(nullptr);
    AcceptMessage(Message("Hide"));
    return true;
}

void LevelTypeSelector::MouseUp(const IPoint&) {}
