#pragma once
// The interface around the hidden-object scene: four frame pictures, panels
// that slide in from above or below and carry buttons (menu, help and
// others), a tool-tip for the menu and help buttons, and the hint jar with
// its butterfly. The screen owns one, loads it with the level, starts it
// when play begins and forwards its update, drawing, mouse and messages.

#include "controls/HandButton.h"
#include "ispy/QuestBanka.h"

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class HintWindow;
class TiXmlElement;
namespace Render {
class Texture;
}

// One panel of the interface (the name is the settings' own).
class IterfaceItem
{
public:
    // From a "layer" element: "up", "x", "y", "textureId", "deltaTime",
    // "shiftY", "drawOnlyInWideScreen" and "Buttons"/"Button" children.
    IterfaceItem(const TiXmlElement* element, void* owner);
    virtual ~IterfaceItem();
    IterfaceItem(const IterfaceItem&) = delete;
    IterfaceItem& operator=(const IterfaceItem&) = delete;

    virtual void Draw();
    virtual void Update(float dt);
    // (0, slide offset × (1 − progress)).
    virtual FPoint GetAppearOffset();
    // To the buttons only while the panel is fully in.
    virtual void MouseMove(const IPoint& point);
    virtual bool MouseDown(const IPoint& point);
    virtual void MouseUp(const IPoint& point);
    // "In" and "Out".
    virtual void AcceptMessage(const Message& message);
    virtual std::string GetTypeName();
    virtual int GetState();

    bool up = false;
    IPoint position;
    Render::Texture* texture = nullptr;
    float appearSpeed = 1.0f;
    float slideOffset = 0.0f;
    void* owner = nullptr;
    float progress = 0.0f;
    bool onlyInWideScreen = false;
    HandButtonList buttons;
    int state = 1; // 0 in, 1 out

protected:
    // The panel's picture, in its own transform.
    virtual void DrawContent();
};

// The hint jar's panel: the jar with its butterfly in place of a picture.
// A click on the jar tells the screen ("ClickOnHint") whether it gave a hint.
class ISpyHintButterfly : public IterfaceItem, public QuestBanka
{
public:
    ISpyHintButterfly(const TiXmlElement* element, void* owner);

    void Draw() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    // "In" (the screen starts) puts the jar into the hidden-object mode,
    // ready; "Add After Fly Message" goes to the jar.
    void AcceptMessage(const Message& message) override;
    std::string GetTypeName() override;

protected:
    void DrawContent() override;
};

class ISpyInterface
{
public:
    ISpyInterface();
    ~ISpyInterface();
    ISpyInterface(const ISpyInterface&) = delete;
    ISpyInterface& operator=(const ISpyInterface&) = delete;

    // Replaces the panels by those of the element's "Layers" ("layer" of type
    // "panel" or "hintbank"; others are skipped) and becomes inactive.
    void Load(const TiXmlElement* element, void* owner);
    // Every panel slides in; the interface becomes active.
    void Start();
    // Ready for a new level: inactive, every panel out of sight.
    void Reset();
    void Update(float dt);
    // The four frame pictures (always).
    void DrawFrame();
    // The panels below and above the shopping list (while active).
    void DrawBack();
    void DrawFront();
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    void AcceptMessage(const Message& message);
    void Clear();

    bool active = false;
    std::vector<std::unique_ptr<IterfaceItem>> items;
    void* owner = nullptr;
    std::unique_ptr<HintWindow> toolTip;
    bool toolTipShown = false;
    IPoint lastMouse{-1, -1};
    Render::Texture* leftPanel = nullptr;
    Render::Texture* rightPanel = nullptr;
    Render::Texture* topPanel = nullptr;
    Render::Texture* bottomPanel = nullptr;

private:
    void UpdateToolTip(const IPoint& point);
};
