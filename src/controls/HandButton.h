// Hand buttons: light picture buttons that a screen or panel owns and drives
// itself. They are not widgets of a layer: the owner creates them, forwards
// the mouse, updates and draws them every frame, and learns of clicks from
// the messages they queue under their own name ("down", then "press" and
// "up"), which the top layer's handler receives.
#pragma once

#include "core/Message.h"
#include "core/Types.h"

#include <memory>
#include <string>
#include <vector>

class SmoothStateVisual;
class TiXmlElement;

namespace Render {
class Texture;
}

class HandButton
{
public:
    HandButton(const std::string& name, void* owner, int x, int y);
    virtual ~HandButton();

    HandButton(const HandButton&) = delete;
    HandButton& operator=(const HandButton&) = delete;

    // The operations in this order make the table every member shares.
    virtual void SetPosition(const IPoint& centre);
    virtual bool MouseDown(const IPoint& point) = 0;
    // `handled`, when given and already true, means an earlier button took
    // the pointer; a button that finds the pointer over itself sets it.
    virtual void MouseMove(const IPoint& point, bool* handled) = 0;
    virtual void MouseUp(const IPoint& point) = 0;
    virtual void Update(float dt) = 0;
    // Draws in the owner's current frame; offset and scale describe that
    // frame on the screen and only serve to compute the hit rectangle.
    virtual void Draw(const IPoint& offset, float scale) = 0;
    virtual void AcceptMessage(const Message& message);
    virtual Message QueryState(const Message& query);
    virtual void SetParams(float first, float second, const std::string& firstText, const std::string& secondText);
    virtual void SetTextures(Render::Texture* normal, Render::Texture* active, Render::Texture* pressed);
    virtual IPoint GetPosition() const;
    // Turns the blink on or off: the picture is hidden for 1/speed seconds
    // of every (pause + 2)/speed, starting at `startPhase`. The last four
    // values are kept with the button for its owner.
    virtual void SetBlink(bool on, float speed, float pause, float startPhase, int extraInt, float extraFloat,
                          int extraSecond, int extraThird);

    const std::string& GetName() const { return name; }
    // The screen rectangle of the last Draw; empty before the first and
    // while hidden.
    const IRect& GetHitRect() const { return hitRect; }

    std::string name;
    float alpha = 1.0f;
    void* owner = nullptr;     // kept for the owner, never read here
    IPoint position;           // centre of the picture in the owner's frame
    bool hovered = false;
    bool pressed = false;
    IRect hitRect;
    // A hidden button draws nothing, has an empty hit rectangle and ignores
    // the mouse; the owner sets it directly.
    bool visible = true;

protected:
    // True when p lies in the hit rectangle (left and bottom edges in, right
    // and top out) over a pixel of `texture` that is not clear.
    bool IsOverPicture(const IPoint& p, Render::Texture* texture) const;
};

// A hand button with a normal, an active and a pressed picture that cross-fade
// as the state changes, sounds on hover and press, and an optional blink.
class HandButtonSimple : public HandButton
{
public:
    HandButtonSimple(const std::string& name, void* owner, int x, int y, Render::Texture* normal,
                     Render::Texture* active, Render::Texture* pressed);
    ~HandButtonSimple() override;

    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point, bool* handled) override;
    void MouseUp(const IPoint& point) override;
    void Update(float dt) override;
    void Draw(const IPoint& offset, float scale) override;
    void SetTextures(Render::Texture* normal, Render::Texture* active, Render::Texture* pressed) override;
    void SetBlink(bool on, float speed, float pause, float startPhase, int extraInt, float extraFloat,
                  int extraSecond, int extraThird) override;

    SmoothStateVisual& GetVisual() { return *visual; }
    // The texture the visual shows now (the one hit-tested).
    Render::Texture* GetCurrentTexture() const;
    // True while the blink hides the picture.
    bool IsBlinkHidden() const { return blinkOn && blinkPhase > 0.0f && blinkPhase < 1.0f; }

    std::unique_ptr<SmoothStateVisual> visual;
    Render::Texture* normalTexture = nullptr;
    Render::Texture* activeTexture = nullptr;
    Render::Texture* pressedTexture = nullptr;
    bool blinkOn = false;
    float blinkPhase = -1.0f;
    float blinkSpeed = 1.0f;
    float restartPhase = 0.0f;
    bool repeat = false;
    // The four further values of SetBlink, stored for the owner.
    int blinkExtraInt = 0;
    float blinkExtraFloat = 0.0f;
    int blinkExtraSecond = 0;
    int blinkExtraThird = 0;

protected:
    // Width and height of the normal picture (0 × 0 without one).
    void PictureSize(int& width, int& height) const;
    void SetHitRect(const IPoint& offset, float scale, int width, int height);
};

// A hand button whose picture glints while its name is BlickButtonName.
class HandButtonWithBlick : public HandButtonSimple
{
public:
    HandButtonWithBlick(const std::string& name, void* owner, int x, int y, Render::Texture* normal,
                        Render::Texture* active, Render::Texture* pressed);
    // From an element: "name", child "texture" ("normal", "active",
    // "pressed") and child "position" ("x", "y"); no owner. The caller
    // checks the children first (see ReadHandButtonParts).
    explicit HandButtonWithBlick(TiXmlElement* element);

    void Update(float dt) override;
    void Draw(const IPoint& offset, float scale) override;

    float glintLevel = 0.0f;

protected:
    // Simple's update only (no glint).
    void UpdateWithoutGlint(float dt) { HandButtonSimple::Update(dt); }
};

// The parts of a button element: false (with a log line naming the element)
// when the "texture" or "position" child is missing.
bool CheckHandButtonElement(TiXmlElement* element, const char* what);
// A texture named by an attribute of a button's "texture" child, with
// bilinear filtering; null when the attribute is missing or the name unknown.
Render::Texture* HandButtonTexture(TiXmlElement* textureElement, const char* attribute);

// The hand buttons of one owner, driven as one: every operation walks them
// from the first added to the last. The list owns the buttons.
class HandButtonList
{
public:
    HandButtonList() = default;
    ~HandButtonList();
    HandButtonList(const HandButtonList&) = delete;
    HandButtonList& operator=(const HandButtonList&) = delete;

    // Takes ownership; appended at the end.
    void Add(HandButton* button);

    void Update(float dt);
    // `alpha` is handed to each button's Draw as its scale.
    void Draw(const IPoint& offset, float alpha);
    // The same handled flag (or null) goes to every button.
    void MouseMove(const IPoint& point, bool* handled);
    // The press goes to the buttons in order until one takes it.
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    // 1 while the first button of that name is pressed, else 0 (also when
    // there is none).
    unsigned char GetButtonState(const std::string& name) const;
    void SetButtonPosition(const std::string& name, const IPoint& point);
    // Deletes every button.
    void Clear();

    const std::vector<HandButton*>& GetButtons() const { return buttons; }
    HandButton* Find(const std::string& name) const;

private:
    std::vector<HandButton*> buttons;
};
