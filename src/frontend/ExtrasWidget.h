// The premium edition's extras screen (widget type "ExtrasWidget"): large
// icons hanging on ropes that swing when the cursor brushes them, some with
// a sign below on a rope of its own, decorative items, the panel frame and
// a back button ("BonusBack"). Layout from "ExtrasWidget_Settings.xml",
// read on "Init".
//
// A released click on an icon queues (icon name, "press"). The script hands
// ("Wallpapers" | "Soundtracks" | "Screensaver", "press") back to the
// widget, which opens the path its "LinkSettings" give that name: only an
// existing file or folder inside the working folder, through the desktop's
// opener; anything else is refused and logged.
//
// Messages: "Init", "Appear", "Reset", "StartPause", "EndPause", the three
// link presses, "KeyPress" in developer mode ("r" reloads and appears).
#pragma once

#include "frontend/BonusItems.h"
#include "frontend/LinkNotice.h"
#include "frontend/ExtrasIconLayers.h"
#include "gui/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ExtrasWidget;
class HandButtonWithBlick;
class TiXmlElement;

extern const char* const kExtrasWidgetSettingsFile;

// The sign hanging below an icon on its own rope.
class ExtrasLimon
{
public:
    ExtrasLimon(const BonusXmlNode* element, ExtrasIcon* icon, BonusXmlGaps* gaps = nullptr);

    void Update(float dt);
    void Draw();
    void MouseMove(const IPoint& iconPoint);
    void StoreTransform();

    IPoint position;
    int width = 0;
    int height = 0;
    std::unique_ptr<ExtrasIconRope> rope;
    Render::Texture* texture = nullptr;
    float angle = 0.0f;
    FPoint hang;
};

class ExtrasIcon
{
public:
    // The element must hold an "ExtrasIcon_Rope1" item (see HasRope).
    ExtrasIcon(const BonusXmlNode* element, ExtrasWidget* owner, BonusXmlGaps* gaps = nullptr);
    ~ExtrasIcon();

    ExtrasIcon(const ExtrasIcon&) = delete;
    ExtrasIcon& operator=(const ExtrasIcon&) = delete;

    // Whether an icon element names its first rope.
    static bool HasRope(const BonusXmlNode* element);

    void Draw();
    void Update(float dt);
    void MouseMove(const IPoint& point);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    bool HitTest(const IPoint& point);
    void Reset();
    void Appear();
    bool IsHovered() const { return hovered; }
    FPoint HangPoint() const { return hang; }
    float Angle() const { return angle; }

    // The most layers an icon keeps; further ones are logged and skipped.
    static constexpr int kMaxLayers = 64;

    IPoint position;
    std::string name;
    bool pressed = false;
    bool hovered = false;
    int ropeMode = 1;
    std::shared_ptr<ExtrasIconRope> rope1;
    std::shared_ptr<ExtrasIconRope> rope2;
    std::vector<ExtrasIconLayerPtr> layers;
    int width = 0;
    int height = 0;
    FPoint hang;
    float angle = 0.0f;
    ExtrasWidget* owner = nullptr;
    float glow = 0.0f;
    float press = 0.0f;
    std::unique_ptr<ExtrasLimon> limon;

private:
    // The tilt and the hang point the ropes give now.
    void HangTransform(float& newAngle, FPoint& newHang) const;
    void StoreTransform();
    IPoint LocalPoint(const IPoint& point) const;
    bool AllLayersShown() const;
    void DrawContent();
};

class ExtrasWidget : public GUI::Widget
{
public:
    ExtrasWidget(const std::string& name, TiXmlElement* element);
    ~ExtrasWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Rebuilds items, icons and back button from the settings file (another
    // one for tests); links are added to. A file that cannot be read leaves
    // everything as it was.
    void LoadSettings(const std::string& file = kExtrasWidgetSettingsFile);
    void LoadSettingsText(std::vector<char>& text, const std::string& file);
    // Opens the path of the named link; an unknown name does nothing. A
    // link that cannot be opened is logged and shows the link notice where
    // the pointer was last.
    void OpenLink(const std::string& linkName);

    static const std::size_t kMaxSettingsSize = 1 << 20;
    static constexpr int kMaxSettingsDepth = 16;
    static constexpr int kMaxIcons = 100;
    // Nets across the screen; further ones are logged and skipped.
    static constexpr int kMaxNets = 16;

    const std::vector<BonusItemPtr>& Items() const { return items; }
    const std::vector<std::shared_ptr<ExtrasIcon>>& Icons() const { return icons; }
    const std::map<std::string, std::string>& Links() const { return links; }
    HandButtonWithBlick* BackButton() const { return backButton.get(); }
    bool Paused() const { return paused; }
    const LinkNotice& Notice() const { return notice; }

    // Counted while the settings are read; an icon asks before it builds a net.
    bool TakeNet();

private:
    std::vector<BonusItemPtr> items;
    std::vector<std::shared_ptr<ExtrasIcon>> icons;
    std::map<std::string, std::string> links;
    std::unique_ptr<HandButtonWithBlick> backButton;
    BonusScreenFrame frame;
    bool paused = false;
    int netsLeft = 0;
    IPoint lastMouse;
    LinkNotice notice;
};

GUI::Widget* CreateExtrasWidget(TiXmlElement* element);
