#pragma once
// Boxes of a hidden-object scene that the player opens and closes with a
// click, and the findable items inside them. "Box" slides its picture by an
// offset while its closed and open pictures cross-fade; "ISpyBoxAnim" turns
// in place, cross-fading along a quarter sine; "BoxAnimNew" is one picture
// that fades and slides, and two of them linked as parent and child swap
// their states. "BoxChild" shows during the second half of its box's
// opening; "BoxAnimNewChild" fades and slides with its box.
//
// The boxes draw themselves whole: no turn, zoom, opacity, fade or effects.

#include "ispy/ISpyPurchase.h"

#include <string>

// A box's click toggles it only once this long after the last toggle.
constexpr float kISpyBoxClickPause = 0.2f;

class ISpyBox : public ISpyItem
{
public:
    ISpyBox(TiXmlElement* element, ISpyField* owner);

    void Draw() override;
    bool OnClick(const IPoint& point) override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    // (slide x, slide y, openness): 0 closed, 1 open.
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;

    bool mouseOver = false;
    float eased = 1.0f;
    float progress = 1.0f; // 1 closed, 0 open
    int state = 0;         // 0 closing or closed, 1 opening or open
    Vector3 offsetNow;
    Vector3 offset;
    Render::Texture* secondTexture = nullptr; // the closed picture
    Render::Texture* aura = nullptr;          // the clickable shape
    float clickTimer = -1.0f;
};

class ISpyBoxAnim : public ISpyItem
{
public:
    ISpyBoxAnim(TiXmlElement* element, ISpyField* owner);

    void Draw() override;
    bool OnClick(const IPoint& point) override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    float clickTimer = -1.0f;
    int state = 0;
    bool mouseOver = false;
    float progress = 1.0f; // 1 closed, 0 open
    Render::Texture* secondTexture = nullptr;
};

class ISpyBoxAnimNew : public ISpyItem
{
public:
    ISpyBoxAnimNew(TiXmlElement* element, ISpyField* owner);

    void Draw() override;
    bool OnClick(const IPoint& point) override;
    void AcceptParentMessage(const Message& message) override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    // (0, 0, progress): 0 shown, 1 hidden.
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;

    std::string outSound;
    std::string inSound;
    bool soundOn = true;
    Render::Texture* aura = nullptr;
    Vector3 offset;
    float clickTimer = -1.0f;
    int state = 1;
    bool mouseOver = false;
    float progress = 0.0f; // 0 shown, 1 hidden
    bool first = false;
};

class ISpyBoxChild : public ISpyPurchase
{
public:
    ISpyBoxChild(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    IPoint GetPosition() override;
    void Update(float dt) override;

    Vector3 revealShift;

private:
    // The box it lies in; null (and logged once) when its parent is none.
    ISpyBox* Box();
    bool reported = false;
};

class ISpyBoxAnimNewChild : public ISpyPurchase
{
public:
    ISpyBoxAnimNewChild(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;

    float revealAlpha = 0.0f;
    Vector3 revealOffset;

private:
    bool reported = false;
};
