#pragma once
// Findable items that swing when the mouse brushes over them. "Moving" is a
// damped pendulum about a pivot, pushed by the pointer's horizontal speed
// inside a rectangle; "Moving2" swings within a bound while the pointer is
// over it; "MovingWithLight" swings the same way and adds a pulsing light
// and a flickering tongue. Each gives attached children its swing.

#include "ispy/ISpyPurchase.h"

// One step of a damped pendulum (angle in degrees), its push already added:
// the angle moves by the speed, the speed is damped and pulled back, both
// snap to rest below `rest`, and the time runs on.
void SwingPendulum(float& angle, float& speed, float& time, float dt, float rest);
// The push of a pointer that moved from lastX to x: a leftward movement
// slows the speed, any other speeds it up.
inline void PushPendulum(float& speed, float push, int lastX, int x)
{
    if (lastX > x)
        speed -= push;
    else
        speed += push;
}

// The pendulum of a "Moving" item, independent of the scene item.
class Moving
{
public:
    Moving(TiXmlElement* element, ISpyField* owner);
    virtual ~Moving();

    // Whether a scene point lies in the sensitive rectangle about the centre.
    virtual bool IsAtTarget(const IPoint& point);
    // The back, shadow and thing pictures, relative to the item's corner.
    virtual void Draw();
    virtual void Update(float dt);
    virtual bool IsMoving();
    virtual bool HitTest(const IPoint& point);
    // The offset a child at `point` (relative to the item's corner) gets:
    // turning children the pivot seen from them, others the displacement of
    // the point turned about the pivot; z is the angle.
    virtual Vector3 GetMoveOffset(const FPoint& point, bool rotating);

    Render::Texture* thingTexture = nullptr;
    Render::Texture* backTexture = nullptr;
    IPoint centre;
    float time = 0.0f;
    float swingAngle = 0.0f;
    float angularSpeed = 0.0f;
    IPoint lastMouse;
    float rectHeight = 0.0f;
    float rectWidth = 0.0f;
    IPoint pivot;
    float pushFactor = 1.0f;
    bool pushEnabled = false;
    IPoint mouse;
    FPoint shift;
    float drawScale = 1.0f;
    Render::Texture* shadowTexture = nullptr;
    bool reversed = false;
    ISpyField* field = nullptr;

protected:
    // The angle as drawn: negated for reversed items.
    float DrawnAngle() const { return reversed ? -swingAngle : swingAngle; }
    bool rectangleRead = false; // all six rectangle attributes were given
};

// "Moving": a findable item drawn as its pendulum.
class ISpyMovingPurchase : public Moving, public ISpyPurchase
{
public:
    ISpyMovingPurchase(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    // The findable item's update, then the pendulum's (serves both bases).
    void Update(float dt) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;
    // The back picture, and the thing as it swings.
    bool HitTest(const IPoint& point) override;
};

// What "Moving2" and "MovingWithLight" share: the bounded swing, its
// sensitive rectangle and what it gives children.
class ISpySwingingPurchase : public ISpyPurchase
{
public:
    ISpySwingingPurchase(TiXmlElement* element, ISpyField* owner);

    bool HitTest(const IPoint& point) override;
    Vector3 GetShadePoint(const FPoint& point, bool rotating) override;

    // Frame steps are cut to this.
    static constexpr float kMaxStep = 0.01f;

    Vector3 pivot;
    float swingAngle = 0.0f;
    float maxAngle = 0.0f;
    float swingPosition = 0.0f; // -1..1
    bool mouseOver = false;
    float swingSpeed = 0.0f;
    float pushFactor = 1.0f;
    IPoint previousMouse;
    IPoint currentMouse;
    IRect sensitiveRect;
    float weight = 1.0f;
    float friction = 1.0f;
    float reaction = 1.0f;

protected:
    // The findable item's update, then one swing step; the step taken.
    float UpdateSwing(float dt);
    // The swing's turn about the pivot (the caller pops the matrix).
    void PushSwingMatrix();
};

// "Moving2".
class ISpyMovingPurchase2 : public ISpySwingingPurchase
{
public:
    ISpyMovingPurchase2(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;
};

// "MovingWithLight".
class ISpyMovingWithLight : public ISpySwingingPurchase
{
public:
    ISpyMovingWithLight(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;
    void Update(float dt) override;
    void MouseMove(const IPoint& point) override;

    Render::Texture* lightTexture = nullptr;
    Render::Texture* tongueTexture = nullptr;
    float time = 0.0f;
    float timeScale = 1.0f;
    Vector3 tonguePoint;
};
