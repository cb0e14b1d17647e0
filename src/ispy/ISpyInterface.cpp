/*
 * Builds and runs the panels around the scene: sliding panels with buttons, the hint jar and a
 * tool-tip. Load fills the panel list in layer order, Start tells the panels to come in and
 * switches the interface on, and Reset puts them out of sight at once. While active, Update moves
 * the panels' progress, which gives the slide offset for drawing and decides when hovering reaches
 * the buttons. Panels draw in two passes, behind and in front, picked by their "up" flag.
 */
#include "ispy/ISpyInterface.h"

#include "controls/HintWindow.h"
#include "ispy/ISpyItem.h"
#include "controls/WideScreen.h"

#include "core/Convert.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSource = "ISpyInterface";

void LogInterface(const std::string& text)
{
    appLog.WriteError(kSource, text);
}

std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

bool Has(const TiXmlElement* element, const char* name)
{
    return element && element->Attribute(name);
}

// Limited to 100000 either way, so that subtracting a panel position from a mouse point stays far
// from integer overflow.
int Coordinate(const TiXmlElement* element, const char* name)
{
    return std::max(-100000, std::min(100000, StringToInt(Attribute(element, name))));
}

Render::Texture* TextureOf(const std::string& name)
{
    return name.empty() ? nullptr : Core::resourceManager.GetTexture(name);
}

float Clamped01(float value)
{
    return std::max(0.0f, std::min(1.0f, value));
}

} // namespace

// ---- IterfaceItem ------------------------------------------------------------------

IterfaceItem::IterfaceItem(const TiXmlElement* element, void* owner) : owner(owner)
{
    // A missing attribute is only reported; the panel is still built.
    for (const char* name : {"x", "y", "up", "shiftY", "deltaTime"})
        if (!Has(element, name))
            LogInterface(std::string("an interface layer has no \"") + name + "\"; it reads as 0");
    up = Attribute(element, "up") == "true";
    position = IPoint(Coordinate(element, "x"), Coordinate(element, "y"));
    texture = TextureOf(Attribute(element, "textureId"));
    appearSpeed = StringToFloat(Attribute(element, "deltaTime"));
    if (!std::isfinite(appearSpeed))
        appearSpeed = 0.0f;
    slideOffset = StringToFloat(Attribute(element, "shiftY"));
    // An infinite offset times the zero left by a fully shown panel would be NaN and spoil the
    // drawing position, so only finite values are kept.
    if (!std::isfinite(slideOffset))
        slideOffset = 0.0f;
    onlyInWideScreen = Attribute(element, "drawOnlyInWideScreen") == "true";

    const TiXmlElement* list = element ? element->FirstChildElement("Buttons") : nullptr;
    for (const TiXmlElement* button = list ? list->FirstChildElement("Button") : nullptr; button;
         button = button->NextSiblingElement("Button")) {
        const TiXmlElement* at = button->FirstChildElement("position");
        const TiXmlElement* pictures = button->FirstChildElement("textures");
        if (!Has(button, "name") || !at || !pictures) {
            LogInterface("an interface button without \"name\", \"position\" or \"textures\" is left out");
            continue;
        }
        // Button coordinates are relative to the panel: Draw paints them under the panel's
        // translation and the mouse methods subtract its position. A picture that is not named
        // gives a null texture, not a skipped button.
        buttons.Add(new HandButtonSimple(Attribute(button, "name"), owner, Coordinate(at, "x"), Coordinate(at, "y"),
                                         TextureOf(Attribute(pictures, "normal")),
                                         TextureOf(Attribute(pictures, "active")),
                                         TextureOf(Attribute(pictures, "pressed"))));
    }
}

IterfaceItem::~IterfaceItem() = default;

void IterfaceItem::DrawContent()
{
    if (texture) {
        texture->Bind(0, 0);
        texture->Draw(IPoint(0, 0));
    }
}

void IterfaceItem::Draw()
{
    if (onlyInWideScreen && !IsWideScreen())
        return;
    // With a slide offset of 100 and progress 0.25, 75 is added to the panel's y. Rounding keeps
    // it on whole pixels.
    const FPoint shift = GetAppearOffset();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(float(position.x + Math::Round(shift.x)), float(position.y + Math::Round(shift.y)), 0.0f));
    DrawContent();
    buttons.Draw(IPoint(0, 0), 1.0f);
    renderDevice.PopMatrix();
}

// Going in, progress grows by dt times the panel's own speed: at speed 2, a step of 0.1 adds 0.2.
// Going out it falls by plain dt. The clamp lands on exactly 1, which the equality test in
// MouseMove relies on.
void IterfaceItem::Update(float dt)
{
    buttons.Update(dt);
    if (state == 0)
        progress = std::min(1.0f, progress + dt * appearSpeed);
    else if (state == 1)
        progress = std::max(0.0f, progress - dt);
}

FPoint IterfaceItem::GetAppearOffset()
{
    return FPoint(0.0f, slideOffset * (1.0f - Clamped01(progress)));
}

void IterfaceItem::MouseMove(const IPoint& point)
{
    // The point is shifted by the panel's resting position only, which matches the drawn buttons
    // once the slide offset has come down to zero.
    if (state == 0 && progress == 1.0f)
        buttons.MouseMove(IPoint(point.x - position.x, point.y - position.y), nullptr);
}

bool IterfaceItem::MouseDown(const IPoint& point)
{
    return buttons.MouseDown(IPoint(point.x - position.x, point.y - position.y));
}

void IterfaceItem::MouseUp(const IPoint& point)
{
    buttons.MouseUp(IPoint(point.x - position.x, point.y - position.y));
}

void IterfaceItem::AcceptMessage(const Message& message)
{
    if (message.is("In"))
        state = 0;
    else if (message.is("Out"))
        state = 1;
}

std::string IterfaceItem::GetTypeName()
{
    return "IterfaceItem";
}

int IterfaceItem::GetState()
{
    return state;
}

// ---- ISpyHintButterfly -------------------------------------------------------------

ISpyHintButterfly::ISpyHintButterfly(const TiXmlElement* element, void* owner) : IterfaceItem(element, owner) {}

void ISpyHintButterfly::DrawContent()
{
    // The qualified name matters: a plain Draw here would call the override below, which leads
    // back to DrawContent without end.
    QuestBanka::Draw();
}

void ISpyHintButterfly::Draw()
{
    IterfaceItem::Draw();
}

void ISpyHintButterfly::Update(float dt)
{
    QuestBanka::Update(dt);
    IterfaceItem::Update(dt);
}

void ISpyHintButterfly::MouseMove(const IPoint& point)
{
    QuestBanka::MouseMove(point);
    IterfaceItem::MouseMove(point);
}

bool ISpyHintButterfly::MouseDown(const IPoint& point)
{
    const bool hinted = QuestBanka::MouseDown(point);
    GUI::Widget* screen = FindISpyScreen();
    // The screen hears of a click on the jar even when no hint came of it. Only a given hint ends
    // the click here; otherwise the panel's buttons still get their chance.
    if (screen && (IsMouseOver() || hinted))
        screen->AcceptMessage(Message("ClickOnHint", hinted ? "true" : "false"));
    if (hinted)
        return true;
    return IterfaceItem::MouseDown(point);
}

void ISpyHintButterfly::AcceptMessage(const Message& message)
{
    // The mode is set before the jar and the panel see the message, so both handle "In" with the
    // jar already in hidden-object mode.
    if (message.is("In"))
        SetMode("ispy", "");
    QuestBanka::AcceptMessage(message);
    IterfaceItem::AcceptMessage(message);
}

std::string ISpyHintButterfly::GetTypeName()
{
    return "ISpyHintButterfly";
}

// ---- ISpyInterface -----------------------------------------------------------------

ISpyInterface::ISpyInterface()
    : toolTip(new HintWindow(std::string(), IPoint(0, 0), IPoint(0, 0), 200, "#QuestTooltipTexture", true))
{
}

ISpyInterface::~ISpyInterface() = default;

// Rebuilds the panel list and leaves the interface inactive until Start. Layer order counts:
// UpdateToolTip takes the fourth panel kept, and layers of other types are skipped without using
// up a place.
void ISpyInterface::Load(const TiXmlElement* element, void* newOwner)
{
    items.clear();
    active = false;
    owner = newOwner;
    const TiXmlElement* layers = element ? element->FirstChildElement("Layers") : nullptr;
    if (!layers)
        LogInterface("the interface has no \"Layers\"; it has no panels");
    for (const TiXmlElement* layer = layers ? layers->FirstChildElement("layer") : nullptr; layer;
         layer = layer->NextSiblingElement("layer")) {
        const std::string type = Attribute(layer, "type");
        if (type == "panel")
            items.emplace_back(new IterfaceItem(layer, owner));
        else if (type == "hintbank")
            items.emplace_back(new ISpyHintButterfly(layer, owner));
    }
    leftPanel = Core::resourceManager.GetTexture("LeftPanel");
    rightPanel = Core::resourceManager.GetTexture("RightPanel");
    topPanel = Core::resourceManager.GetTexture("TopPanel");
    bottomPanel = Core::resourceManager.GetTexture("BottomPanel");
}

void ISpyInterface::Start()
{
    if (toolTip)
        toolTip->HideNow();
    // The message goes straight to the panels, because AcceptMessage drops everything while the
    // interface is inactive.
    for (auto& item : items)
        item->AcceptMessage(Message("In"));
    active = true;
}

void ISpyInterface::Reset()
{
    active = false;
    for (auto& item : items) {
        // State and progress are set directly, since an "Out" message would need further updates
        // to slide the panel away and Update does nothing while inactive.
        item->state = 1;
        item->progress = 0.0f;
    }
    if (toolTip)
        toolTip->HideNow();
}

void ISpyInterface::Update(float dt)
{
    if (!active)
        return;
    if (toolTip)
        toolTip->Update(dt);
    for (auto& item : items) {
        // Once sent out, the jar is left as it stands: neither its panel progress nor the jar
        // itself is updated until "In" sets the state back to 0.
        if (item->GetTypeName() == "ISpyHintButterfly" && item->GetState() == 1)
            continue;
        item->Update(dt);
    }
}

void ISpyInterface::DrawFrame()
{
    const struct {
        Render::Texture* texture;
        IPoint at;
    } frame[] = {{leftPanel, IPoint(0, 0)}, {rightPanel, IPoint(996, 0)}, {topPanel, IPoint(28, 741)},
                 {bottomPanel, IPoint(28, 0)}};
    for (const auto& piece : frame) {
        if (!piece.texture)
            continue;
        piece.texture->Bind(0, 0);
        piece.texture->Draw(piece.at);
    }
}

void ISpyInterface::DrawBack()
{
    if (!active)
        return;
    for (auto& item : items)
        if (!item->up)
            item->Draw();
}

void ISpyInterface::DrawFront()
{
    if (!active)
        return;
    for (auto& item : items)
        if (item->up)
            item->Draw();
    // Drawn last, so that no panel covers the tip.
    if (toolTip)
        toolTip->Draw();
}

void ISpyInterface::MouseMove(const IPoint& point)
{
    for (auto& item : items)
        item->MouseMove(point);
    UpdateToolTip(point);
    lastMouse = point;
}

void ISpyInterface::UpdateToolTip(const IPoint& point)
{
    if (!toolTip)
        return;
    // The fourth panel carries the menu and the help button.
    std::string textId;
    if (items.size() > 3) {
        HandButton* menu = items[3]->buttons.Find("MenuButton");
        HandButton* help = items[3]->buttons.Find("HelpButton");
        // Both buttons must exist for either tip to show; if both are hovered, the menu's text
        // wins.
        if (menu && help) {
            if (menu->hovered)
                textId = "Match3MenuButtonToolTip";
            else if (help->hovered)
                textId = "Match3HelpButtonToolTip";
        }
    }
    if (textId.empty()) {
        toolTip->Hide(0.0f);
        toolTipShown = false;
        return;
    }
    toolTip->SetPosition(point);
    toolTipShown = toolTip->drawAlpha > 0.0f;
    // The tip follows the mouse on each move, but its text and Show are set only while it is
    // neither visible nor already asked for, so that moving on does not start it again.
    if (!toolTipShown && !toolTip->shown) {
        toolTip->SetText(Core::GetTextTable().GetText(textId));
        toolTip->Show(false);
        toolTipShown = false;
    }
}

bool ISpyInterface::MouseDown(const IPoint& point)
{
    if (!active)
        return false;
    for (auto& item : items)
        if (item->MouseDown(point))
            return true;
    return false;
}

void ISpyInterface::MouseUp(const IPoint& point)
{
    if (!active)
        return;
    if (toolTip && toolTip->drawAlpha > 0.0f) {
        toolTip->HideNow();
        toolTip->Update(0.0f);
    }
    // Unlike a press, which stops at the first panel that takes it, a release reaches every panel,
    // so a button pressed earlier hears of it wherever the mouse now is.
    for (auto& item : items)
        item->MouseUp(point);
}

void ISpyInterface::AcceptMessage(const Message& message)
{
    if (!active)
        return;
    for (auto& item : items)
        item->AcceptMessage(message);
}

// The tool-tip is made only in the constructor, so after this the interface runs without one, even
// if Load is called again. The other methods test it for null for that reason.
void ISpyInterface::Clear()
{
    items.clear();
    toolTip.reset();
}
