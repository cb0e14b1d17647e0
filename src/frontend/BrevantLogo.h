// The maker's logo of the credits: its letters fly in one after another
// along key curves while fading, turning and stretching, its lines are drawn
// in by a wipe, then the whole logo moves, turns and scales along its own
// curves to a resting pose, holds, and later fades out and plays again. It
// tells its owner "StartScence" once per appearance, when it has appeared.
//
// States: Inactive → (StartAppear, after the pause) Appear → Shown → Move →
// Hold → (StartDisappear) FadeOut → Appear again.
#pragma once

#include "core/Spline.h"
#include "core/Types.h"
#include "frontend/LogoXml.h"

#include <memory>
#include <vector>

class BrevantLogo;
class TText;

namespace GUI {
class Widget;
}

namespace Render {
class Texture;
}

class BrevantLogoBase
{
public:
    enum State { Inactive, Appear, Shown };

    // "pause", "effTime", "x", "y".
    BrevantLogoBase(const LogoXmlNode* element, BrevantLogo* owner, LogoXmlGaps* gaps);
    virtual ~BrevantLogoBase() = default;

    virtual void Draw();
    virtual void Update(float dt);
    virtual void MouseMove(const IPoint& point);
    virtual void StartAppear();
    virtual void Reset();
    virtual bool IsShown() const;

    // The item's appearing progress, timer / effTime (1 when effTime is not
    // above 0).
    float Progress() const;
    // Drawn now: active and past its pause.
    bool Visible() const { return state != Inactive && timer >= 0.0f; }

    State state = Inactive;
    float pause = 0.0f;
    float timer = 0.0f;
    float effTime = 0.0f;
    IPoint position;
    BrevantLogo* owner = nullptr;
};

// A line drawn in from the left.
class BrevantLine : public BrevantLogoBase
{
public:
    BrevantLine(const LogoXmlNode* element, BrevantLogo* owner, LogoXmlGaps* gaps);
    void Draw() override;

    Render::Texture* picture = nullptr;
};

// A letter that flies in along six curves (x, y, angle, alpha, x scale,
// y scale over t = 0..1), with an optional caption.
class BrevantLetter : public BrevantLogoBase
{
public:
    BrevantLetter(const LogoXmlNode* element, BrevantLogo* owner, LogoXmlGaps* gaps);
    void Draw() override;
    void Update(float dt) override;
    void StartAppear() override;
    void Reset() override;

    KeyedCurve xCurve, yCurve, angleCurve, alphaCurve, xScaleCurve, yScaleCurve;
    Render::Texture* picture = nullptr;
    TText* caption = nullptr;
    IPoint captionPosition;
    float captionAngle = 0.0f;
};

class BrevantLogo
{
public:
    enum State { Inactive, Appear, Shown, Move, Hold, FadeOut };

    // Reads the "BrevantLogo" element; state Inactive, timer 0.
    void Load(const LogoXmlNode* element, GUI::Widget* owner, LogoXmlGaps* gaps);
    void Update(float dt);
    void Draw();
    void StartAppear();
    void Reset();
    void StartDisappear();
    void MouseMove(const IPoint& point);

    // The pose's progress in Move (1 when scaleTime is not above 0).
    float MoveProgress() const;

    IPoint position;
    float width = 0.0f;
    float height = 0.0f;
    State state = Inactive;
    float pause = 0.0f;
    float timer = 0.0f;
    float timeAppear = 0.0f;
    float scaleTime = 0.0f;
    float timeNormal = 0.0f;
    float timeDisappear = 0.0f;
    KeyedCurve xCurve, yCurve, angleCurve, scaleCurve;
    GUI::Widget* owner = nullptr;
    std::vector<std::shared_ptr<BrevantLogoBase>> items;
};

// A curve's value at t, or `fallback` when the curve has no keys or its
// value is not finite (one key gives its value).
float CurveValue(const KeyedCurve& curve, float t, float fallback);
