// The help overlay: a widget that dims the whole screen but for textured
// holes over the parts it explains, and pops up hint boxes with a text,
// small pictures and arrows pointing at those parts. A click anywhere is
// reported ("HelpWindow" "press") and fades the dimming out; the layer's
// script then sends "Hide", and once a hint has finished hiding the window
// reports "HelpWindow" "hidden". Its content is the entry of its layer in
// "Help_GUI.xml".
#pragma once

#include "controls/FadeRectList.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "gui/Widget.h"

#include <rapidxml.hpp>

#include <string>
#include <vector>

class TiXmlElement;
class TText;
namespace Render {
class Texture;
}

// A picture beside a hint's text.
struct HelpImage
{
    Render::Texture* texture = nullptr;
    IPoint position;   // relative to the box
    std::string side;  // "up", "down", "left", "right" or anything else
};

// An arrow from a hint's box: straight, or bent once (kind 1).
struct HelpArrow
{
    HelpArrow();
    // Reads "direction", "lenght1", "lenght2", "xOffset" and "yOffset";
    // missing or non-finite numbers keep their defaults.
    explicit HelpArrow(const rapidxml::xml_node<char>* element);

    // Drawn against a box of the given size whose origin is the current origin.
    void Draw(int width, int height) const;

    // The shaft, the corner, the head and the cap ("#HelpArrow1" to "4").
    Render::Texture* textures[4] = {};
    float xOffset = 0.0f, yOffset = 0.0f;
    float length1 = 0.0f, length2 = 0.0f;
    int kind = -1;
    std::string direction;

private:
    void DrawStraight(int width, int height) const;
    void DrawBent(int width, int height) const;
};

// One hint box: it grows in over 0.3 s after "Init" and shrinks away over
// 0.3 s after "Hide".
class HelpFade
{
public:
    HelpFade();
    explicit HelpFade(const rapidxml::xml_node<char>* element);
    virtual ~HelpFade() = default;
    HelpFade(const HelpFade&) = default;
    HelpFade& operator=(const HelpFade&) = default;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint&) {}
    virtual bool MouseDown(const IPoint&) { return false; }
    virtual void MouseUp(const IPoint&) {}
    virtual void AcceptMessage(const Message& message);
    virtual Message QueryState(const Message&) { return Message(""); }

    // Margins from the pictures, then the box's size and place from the text.
    void Layout();
    bool IsFinished() const { return finished; }

    static constexpr float kDuration = 0.3f;
    static constexpr int kBorderLeft = 28, kBorderRight = 30, kBorderBottom = 29, kBorderTop = 30;
    static constexpr int kMarginLeft = 25, kMarginRight = 25, kMarginLower = 0, kMarginUpper = 40;
    static constexpr int kMinHeight = 59;

    std::vector<HelpImage> images;
    std::vector<HelpArrow> arrows;
    Render::Texture* frame = nullptr;
    IPoint position = IPoint(-1, -1);
    int width = 0, minWidth = 0, height = -1;
    float time = 0.0f;
    Spline scaleCurve;
    IPoint anchor;
    bool hiding = false;
    float hideStart = -1.0f;
    bool finished = false;
    float scale = 0.5f;
    float alpha = 0.0f;
    int marginLeft = kMarginLeft, marginRight = kMarginRight, marginLower = kMarginLower, marginUpper = kMarginUpper;
    IRect frameRect = IRect(-1, -1, -1, -1);
    TText* text = nullptr;   // owned by the text table

private:
    void DrawFrame();
    IPoint TextExtent() const;
};

class HelpWindow : public GUI::Widget
{
public:
    enum State { Shown = 1, Closing = 2, Hidden = 3 };

    static const char* const kSettingsFile;   // "Help_GUI.xml"
    static const std::size_t kMaxSettingsSize = 1024 * 1024;
    static const int kMaxSettingsDepth = 32;
    // At most this many hints, arrows and pictures per entry.
    static const int kMaxHints = 64;
    static const int kMaxParts = 64;

    explicit HelpWindow(const std::string& name, TiXmlElement* element = nullptr);

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Reads the window's entry of the settings file; false (logged where it
    // is the file's fault) when there is none.
    bool LoadSettings();
    // Rebuilds the hints and the shade from an entry's "HelpWindow" element.
    void Rebuild(const rapidxml::xml_node<char>* element);

    int state = Hidden;
    std::vector<HelpFade> hints;
    FadeRectList shade;
    bool settingsPending = true;
    float dim = 0.0f;

private:
    void ReportHidden();
};

GUI::Widget* CreateHelpWindow(TiXmlElement* element);
