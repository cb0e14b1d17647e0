// The butterfly of the animated load screen: it flies between the scene's
// perches, lands on the boy and on the farmer's hand, circles the boy and
// flees from the mouse. Its wings open in depth under a perspective view;
// it casts a shadow while it sits.
//
// Every "Pos" child ("x", "y", "bound": the depth of the point) is a perch,
// in an order the flight relies on: 0 and 4 on the boy, 1 on the farmer's
// hand, 3 where it flies after circling, 8 where the circle starts. "texID"
// is one wing; the other is its mirror.
#pragma once

#include "frontend/LSObject.h"

#include "core/Math.h"

#include <memory>
#include <vector>

class LSButterfly : public LSObject
{
public:
    static constexpr int kLeastPerches = 9;
    enum { kSit = 0, kLand = 1, kTakeOff = 3, kLeg = 4, kCircle = 6 };
    // The boy the butterfly circles.
    static constexpr float kCircleX = 823.0f;
    static constexpr float kCircleY = 515.0f;

    // The butterfly of the element, or null (noted) with fewer than nine
    // perches.
    static std::unique_ptr<LSButterfly> Create(const LSNode* node);

    void Update(float dt) override;
    void Draw() override;

    // The widget's mouse: a sitting butterfly that may fly flees a cursor
    // within 15 units.
    void OnMouse(const IPoint& mouse);
    // Loading has ended: off it goes, and may fly from now on.
    void TakeOff();
    // Sent off at once (true) from a perch; ignored in flight.
    void Startle(bool hurry);
    IPoint GetPosition() const;

    // The parts of the drawing: the flat shadow, then the wings in depth.
    void DrawShadow();
    void DrawWings();

    // Points the heading at the next perch and times the leg.
    void AimHeading();
    // Truncates both headings to whole degrees in [0, 360) and moves the
    // target by a turn so that the way from the start is the short one.
    void NormaliseHeadings();
    // The end of a leg at perch `target`.
    void Arrive();

    std::vector<Vector3> perches;
    Render::Texture* texture = nullptr;
    int state = kSit;
    FPoint position;
    Vector3 from, to, legStart;
    // The perch `to` is.
    int target = 0;
    float wingPhase = 0.0f;
    float wingSpeed = 1.5f;
    // Degrees.
    float wing = 0.0f;
    float sitTimer = 5.0f;
    float legProgress = 0.0f;
    float landProgress = 0.0f;
    float takeOffProgress = 0.0f;
    float circleAngle = 0.0f;
    float legSpeed = 0.3f;
    bool hurry = false;
    float hurryTimer = 0.0f;
    float tilt = -45.0f;
    float alpha = 1.0f;
    float scale = 1.0f;
    float shadowAlpha = 0.0f;
    bool shadowOn = false;
    float headingStart = 90.0f;
    float headingTarget = 90.0f;
    float heading = 90.0f;
    bool mayFly = false;
    bool circling = false;
    // A message found no load screen to take it (logged once).
    bool noScreenNoted = false;

private:
    explicit LSButterfly(const LSNode* node);
};
