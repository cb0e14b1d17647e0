#pragma once
// Findable items the player can push along a straight track by sweeping the
// pointer across them: a cart on wheels ("Roll"), a ball that turns as it
// rolls ("RollRotate", "RollRotateWater") and a ball on a sagging cord that
// bounces when touched ("Bubble2"). All of them share one motion: a sweep
// pushes, friction slows, and the track's ends brake and send the item back.

#include "ispy/ISpyPurchase.h"

// A place on the track: the track parameter u runs over [-1, 1] and the
// item stands at |u| of the way from the start to the end.
struct RollTrack {
    FPoint start, end;
    float u = 0.5f;
    bool over = false;
    float speed = 0.0f;
    float push = 0.1f;
    float reaction = 1.0f;
    FPoint pointer, lastPointer;

    // Reads the track and its tunables from the picture's "attributes".
    void Read(TiXmlElement* element, const IPoint& position, const std::string& objectId);
    // One step of the motion (the step is capped at 0.01 s).
    void Step(float dt);
    void Pointer(const IPoint& point, bool hit);
    FPoint Point() const;
    // The distance from the track's start to the item's place.
    float Distance() const;
    // The place cut to whole units.
    IPoint WholePoint() const;
};

// A wheel of a "Roll": turns by the rolled distance over its radius.
class RollWheel
{
public:
    RollWheel(TiXmlElement* element, ISpyField* owner, const std::string& itemId);
    void Draw(float distance);
    // The wheel's turn in degrees after rolling the distance (0 for a wheel
    // without a usable radius).
    float Turn(float distance) const;

    Render::Texture* texture = nullptr;
    Vector3 place;
    float radius = 0.0f;
    ISpyField* owner = nullptr;
};

class ISpyRoll : public ISpyPurchase
{
public:
    ISpyRoll(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;
    IPoint GetDrawPosition() override;
    // Where it stands on its track now: the idle hint and the find's
    // sparkle come there.
    IPoint GetPosition() override;

    std::vector<RollWheel> wheels;
    RollTrack track;
    float bumpHeight = 0.0f;
    float bump = 0.0f;
    float bumpFrequency = 1.0f;
};

class ISpyRollRotate : public ISpyPurchase
{
public:
    ISpyRollRotate(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    IPoint GetPosition() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;
    IPoint GetDrawPosition() override;

    // The picture's turn in degrees for the rolled distance.
    float Turn() const;

    RollTrack track;
    float radius = 20.0f;
    Render::Texture* highlight = nullptr;

protected:
    void DrawRolling(float extraTurn);
};

class ISpyRollRotateWater : public ISpyRollRotate
{
public:
    ISpyRollRotateWater(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;

    float driftStep = 0.0f;
    float driftSpeed = 0.0f;
    float driftAcceleration = 1.0f;
    float driftScale = 1.0f;
};

// The ball's own motion (its drop, its swing and the fade of its cord) runs
// in steps of at most 0.01 s, as many as a frame's time needs, so that it
// moves as fast on a slow machine as on a fast one. The part of a pointer's
// move that passes over the ball pushes it once; a pointer resting on it
// does not push it away.
class ISpyBubble : public ISpyRoll
{
public:
    static constexpr float kStep = 0.01f;

    ISpyBubble(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    bool HitTest(const IPoint& point) override;
    IPoint GetPosition() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;
    IPoint GetDrawPosition() override;

    float size = 1.0f;
    float drop = 10.0f;
    bool ballOver = false;
    float dropSpeed = 0.0f;
    float sweepPush = 10.0f;
    FPoint ballPointer, ballLastPointer;
    float cordAlpha = 1.0f;
    float swingAngle = 0.0f;
    float swing = 0.5f;
    float swingTimeScale = 1.0f;
    float swingTime = 0.0f;
    float swingAmplitude = 30.0f;
    Render::Texture* cordPicture = nullptr;
    Vector3 cordPoint;
    Vector3 ballCentre;
    FPoint cordBase;
    // What the pointer's moves since the last update made over the ball: the
    // way up (y grows upwards) and the way across, in units.
    float sweepUp = 0.0f;
    float sweepAcross = 0.0f;

private:
    void DrawCord(float cordAlphaShare);
    // One step of the ball's motion, of h seconds at most kStep.
    void Step(float h);
    // The share of the way from one point to the next that lies over the
    // ball where it hangs.
    float ShareOver(const FPoint& from, const FPoint& to);
};
