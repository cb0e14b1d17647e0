#pragma once
// The scene item the player can find. A click on a wanted item asks the
// hidden-object screen where its shopping-list line is, makes the item's
// shadows fade, lifts the item for a second and flies it along a curved path
// to that line with a particle trail and a flying shadow; at the end of the
// flight the screen hears "Find Item" and the item is gone.

#include "ispy/ISpyItem.h"

#include "core/Spline.h"

// The scale curves of a found item ("ScaleSpline" while it lifts,
// "FlyScaleSpline" while it flies), from ISpySettings.xml. A curve given
// fewer than two points is constant: its one point, or 1 without any.
struct ISpyFlightCurves {
    SplinePath<float> scale;
    SplinePath<float> flyScale;

    ISpyFlightCurves();
    // Reads both curves from the settings file; what is missing is logged
    // and left constant.
    void Read(const std::string& settingsFile = "ISpySettings.xml");
};

class ISpyPurchase : public ISpyItem
{
public:
    // State values.
    enum { Idle = 0, Lifting = 1, Flying = 2, Gone = 4 };

    ISpyPurchase(TiXmlElement* element, ISpyField* owner);

    void Draw() override;
    void DrawShade() override;
    void UpdateShade(float dt) override;
    bool OnClick(const IPoint& point) override;
    void SetMousePoint(const IPoint& point) override;
    void AcceptParentMessage(const Message& message) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    bool IsFound() override;
    void HideShade() override;
    bool IsWanted() override;

    // Added after the item operations.
    virtual void DrawFound();
    virtual void StartFlight();

    int state = Idle;          // negative: hidden, not updated
    float phaseTime = 0.0f;    // 0..1 while lifting and again while flying
    float scale = 1.0f;
    Vector3 flightPosition;    // where the corner is drawn while found
    Vector3 customerPoint;
    IPoint mousePoint;
    float width = 0.0f;
    float height = 0.0f;
    HermitePath flightPath;
    float wobbleTime = 0.0f;
    float flightSpeed = 1.0f;
    SplinePath<float> scaleCurve;
    SplinePath<float> flightScaleCurve;
    EffectsContainer foundEffects;
    ParticleEffect* trail = nullptr; // owned by foundEffects
    FPoint trailOffset;
    bool trailOn = false;
    float trailAlpha = 0.0f;
    float flightAlpha = 1.0f;
    float wobbleAngle = 0.0f;
    float shadowLift = 0.0f;
    float shadowFade = 0.0f;
    bool noFlyingShadow = false;
};
