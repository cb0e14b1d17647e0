// The flapping butterfly body: two textured wings drawn in 3D that open and
// close about the body axis. The ranch's free butterflies and the hint
// butterfly of the jar build on it.
#pragma once

#include "ranch/GardenObjects.h"

#include "core/Math.h"

#include <string>

class BaseButterfly : public GardenObject
{
public:
    explicit BaseButterfly(const std::string& name);
    ~BaseButterfly() override;

    // The wings in the ranch's perspective view: the plane at depth 0 shows
    // the 1024 by 768 screen, the depth is the object's yBound.
    void Draw() override;
    void Update(float dt) override;
    // Back to the first values: at (1000, 300, 0), at rest for up to 10 s.
    virtual void Respawn();
    // A resting butterfly acts at once.
    virtual void ClearSitFlag() { restTimer = 0.0f; }

    // The tilt of the wing plane about the x axis.
    float pitch = -45.0f;
    // Each wing's turn about the body axis (the flap).
    float wingAngle = 0.0f;
    float heading = 0.0f;
    float targetHeading = 0.0f;
    float startHeading = 0.0f;
    // Radians; grows by the wing-beat rate (radians per second).
    float wingPhase = 0.0f;
    float wingRate = 10.0f;
    // 0..1 along the current takeoff or flight.
    float progress = 1.0f;
    float scale = 1.0f;
    Vector3 startPoint;
    Vector3 targetPoint;
    float restTimer = 0.0f;
    // Progress gained per second of flight.
    float flightRate = 1.0f;

protected:
    // Both wings of the texture in the current matrix; each wing is turned
    // by the wing angle (the second mirrored) and then scaled by
    // `wingScale`. With `firstOnTop` the first wing is drawn last.
    void DrawWings(float wingScale, bool firstOnTop, bool truncateHalfHeight) const;
};
