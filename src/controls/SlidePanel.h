// A slide panel: hand buttons, pictures and one text that slide as a whole
// between an "in" position on screen and an "out" position along a path,
// fading as they go out. The owner builds it from its settings, forwards the
// mouse, updates and draws it, and moves it with Slide; a message handed to a
// slide is delivered when the slide ends.
#pragma once

#include "controls/HandButton.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class TText;
class TiXmlElement;

namespace GUI {
class Widget;
}

namespace Render {
class Texture;
}

// The panel's glinting button that its owner can disable, showing a fourth
// picture. While disabled it takes no hover and no press; its glint never
// rises.
class EyeButton : public HandButtonWithBlick
{
public:
    // Texture names; an empty name leaves that picture out.
    EyeButton(const std::string& name, void* owner, int x, int y, const std::string& normal,
              const std::string& active, const std::string& pressed, const std::string& disable);

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point, bool* handled) override;
    // A release over the pressed button queues "press" and "up" but keeps
    // the picture it shows.
    void MouseUp(const IPoint& point) override;
    void Update(float dt) override;

    // Disabled: the disable picture and no input; enabled: the normal
    // picture again.
    void SetEnabled(bool on);

    Render::Texture* disableTexture = nullptr;
    bool enabled = true;
};

class SlidePanel
{
public:
    enum State { Out = 0, GoingIn = 1, In = 2, GoingOut = 3 };

    struct Picture
    {
        Render::Texture* texture = nullptr;
        IPoint position;                 // relative to the panel
        bool drawOnlyIfWideScreen = false;
    };

    // Reads the panel element: "time", "state", "Textures"/"Texture",
    // "path"/"key", "button" and "Text". Buttons of types "simple" and "eye"
    // get `owner` as their owner. Broken parts are logged and left out.
    SlidePanel(void* owner, TiXmlElement* element);
    ~SlidePanel();

    SlidePanel(const SlidePanel&) = delete;
    SlidePanel& operator=(const SlidePanel&) = delete;

    // Starts a slide "in" (always from fully out), "out" or "inIfNeed" (in
    // unless already in, turning back a slide going out). The message, when
    // given, is delivered when the slide ends (to the receiver, else to the
    // message queue) and replaces one still pending. True when something
    // started or changed. A panel without slide time jumps at once.
    bool Slide(const std::string& name, const Message* message, GUI::Widget* receiver);
    // "in" or "out" at once; a pending message stays.
    void SetStateNow(const std::string& name);
    void Update(float dt);

    void MouseMove(const IPoint& point, bool* handled);
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);

    // Everything, faded by the slide and with the wide-screen projection.
    void DrawButtons();
    // The pictures only.
    void Draw();
    // The buttons only.
    void DrawOverlay();

    // "" the current offset, "in" and "out" the ends of the path.
    FPoint GetPosition(const std::string& name) const;
    float GetSlideFraction() const;
    std::string GetStateName() const;
    HandButton* FindButton(const std::string& name) const;

    int state = Out;
    FPoint offset;
    std::vector<HandButton*> buttons;   // owned
    KeyedCurve pathX, pathY;
    float slideTime = 0.0f;
    float elapsed = 0.0f;
    std::vector<Picture> pictures;
    std::unique_ptr<Message> pendingMessage;
    GUI::Widget* messageReceiver = nullptr;
    TText* text = nullptr;
    IPoint textPosition;
    bool mouseOverPicture = false;

private:
    void ReadPictures(TiXmlElement* element);
    void ReadPath(TiXmlElement* element);
    void ReadButtons(void* owner, TiXmlElement* element);
    void ReadText(TiXmlElement* element);
    FPoint PathAt(float u) const;
    // Where the slide stands, 0 in to 1 out; without slide time 0 when in
    // and 1 otherwise.
    float Fraction() const;
    IPoint OffsetPoint() const;
    void DrawPictures();
    void Deliver(const Message& message, GUI::Widget* receiver);
};

// A new panel from its element (see SlidePanel::SlidePanel).
SlidePanel* CreateSlidePanel(void* owner, TiXmlElement* element);
