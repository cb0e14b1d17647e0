#pragma once
// The background pieces that sway by themselves and answer the mouse: a
// hanging piece swinging about its pivot, a branch, a windmill wheel, a
// vegetable bending on a grid with its shadow, and a rope waving in the wind.
// Each reads the still picture's attributes ("texID", "x", "y", "yBound")
// and its own ones. Angles are degrees, times seconds.

#include "match3/background/BackSprites.h"

#include "render/VertexBuffer.h"

// A piece hanging from the middle of its upper edge, pushed by random
// impulses and by the mouse sweeping over it; "angleMax" bounds the angle
// at which the mouse still pushes and the speed it can give.
class Pendent : public M3BackObject
{
public:
    explicit Pendent(const BackNode* node);
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;

    // `position` is the pivot.
    float timer = 0.0f;
    float nextImpulse = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    float angleMax = 0.0f;
    float velocity = 0.0f;
    IPoint lastMouse = IPoint(-1, -1);
};

// A branch swaying about a point inside its picture; the mouse over an
// opaque pixel shakes it faster for a while.
class Branch : public M3BackObject
{
public:
    explicit Branch(const BackNode* node);
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    float Angle() const;

    float phase = 0.0f;
    float timeScale = 0.0f;
    float amplitude = 0.0f;
    float disturb = 0.0f;
    float disturbance = 0.0f;
    FPoint centre;
    int width = 0;
    int height = 0;
};

// A wheel turning about its centre: gusts now and then, friction every
// update, and mouse strokes across it that pass within "radius" of the
// centre push it, harder the further from the centre and the longer the
// stroke.
class Windmill : public M3BackObject
{
public:
    explicit Windmill(const BackNode* node);
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;

    float angle = 0.0f;
    float speed = 0.0f;
    float speedMax = 0.0f;
    float radius = 0.0f;
    float friction = 0.0f;
    IPoint centre;
    IPoint lastMouse;
    float width = 0.0f;
    float height = 0.0f;
};

// A vegetable (type "Vegetable") laid on a grid of 2 x 5 vertices that bends
// in calm swings of 5 to 10 seconds; a touch of the mouse makes it bend
// hard for 2 seconds, and another touch counts only 5 seconds later. Unless
// "turnAbout" is 1 it casts a shadow; with it the bend runs from the top.
class FonPepper : public M3BackObject
{
public:
    explicit FonPepper(const BackNode* node);
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    // A new swing: a strong one after a touch, else a calm one.
    void StartSwing(bool touched);

    GridMesh mesh;
    float startAmplitude = 0.0f;
    float targetAmplitude = 0.0f;
    float bend = 0.0f;
    float maxBend = 0.0f;
    float amplitude = 0.0f;
    float elapsed = 0.0f;
    float duration = 1.0f;
    float phase = 0.0f;
    float frequency = 0.0f;
    float startFrequency = 0.0f;
    float targetFrequency = 0.0f;
    float cooldown = 1.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    FPoint base;
    float scale = 0.0f;
    bool turnAbout = false;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 2;
};

// A rope between two posts laid on a grid of 10 x 2 vertices: its middle
// rises and swings sideways as the wind's wave runs along it, the swing
// growing to "amplitude" over three seconds. A "lenWave" of 0 or less keeps
// the rope still.
class M3BackBrigeString : public M3BackObject
{
public:
    explicit M3BackBrigeString(const BackNode* node);
    void Update(float dt) override;
    void Draw() override;

    GridMesh mesh;
    int speedWind = 0;
    int lenWave = 0;
    float waveNumber = 0.0f;
    int amplitude = 0;
    float currentAmplitude = 0.0f;
    float growth = 0.0f;
    int width = 0;
    int height = 0;
    int segmentWidth = 0;
    float phase = 0.0f;
    static constexpr int kColumns = 10;
};
