#pragma once
// The timer corner of the match-3 level interface: a backdrop, a glass jar
// whose contents shrink as the level clock runs down, a marker riding on the
// edge of the contents, a cap, a plate hanging beside the jar that swings
// when the mouse brushes it, and the chicken perched on top. The corner
// keeps no time of its own: it reads the clock's remaining fraction every
// frame, fills the jar in at a level's start and empties it for the
// statistics, and reports once when the time has just run out.

#include "match3/InterfaceCharacter.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"

class Match3Clock;
class TiXmlElement;
namespace Render {
class Texture;
}

class TimerPlate
{
public:
    // Fetches the pictures again and brings the plate to rest.
    void Reset();
    void Update(float dt);
    // The mouse brushing the plate pushes it.
    void MouseMove(const IPoint& m);
    void Draw();
    void AcceptMessage(const Message& message);

    Render::Texture* plateTexture = nullptr;
    Render::Texture* plateEndTexture = nullptr;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    IPoint position = IPoint(82, 415);
    IPoint pivot = IPoint(53, 76);
    IPoint lastMouse = IPoint(400, 300);
    Match3Clock* clock = nullptr;
    float glow = 0.0f;
};

class TimerJar
{
public:
    enum State { Filling = 0, Running = 1, Frozen = 2, Emptying = 3, Idle = 4 };

    // The "Timer" element; `bonusLevel` reads "bonusPause" for "pause".
    void Load(const TiXmlElement* element, bool bonusLevel);
    void Update(float dt);
    void Draw();
    void AcceptMessage(const Message& message);
    // The share of the time the jar shows now.
    float DisplayedFraction() const;
    // The clock's fraction; 1 without a clock or when it is not finite.
    float ClockFraction() const;

    Render::Texture* contentsTexture = nullptr;
    Render::Texture* markerTexture = nullptr;
    Render::Texture* markerGlowTexture = nullptr;
    Render::Texture* capTexture = nullptr;
    float phase = 0.0f;
    float glow = 0.0f;
    IPoint position = IPoint(26, 306);
    KeyedCurve size;
    Match3Clock* clock = nullptr;
    int state = Idle;
    float frozenFraction = 0.0f;
    float pause = 0.0f;

private:
    void DrawContents(float angle);
    float MarkerScale(float f) const;
};

class TimerCorner
{
public:
    TimerCorner();
    TimerCorner(const TimerCorner&) = delete;
    TimerCorner& operator=(const TimerCorner&) = delete;

    // From the "match3Clock" element (null: nothing but the plate's reset).
    void Load(const TiXmlElement* element, bool bonusLevel);
    void LoadBackdrop();
    void SetClock(Match3Clock* clock);
    float GetTimeLeft() const;
    // True once, when the clock's time is over while the jar is running.
    bool CheckTimeOut();
    void AcceptMessage(const Message& message);
    void Update(float dt);
    // `relax`: only the relax backdrop and the chicken.
    void Draw(bool relax);
    bool MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point);

    Render::Texture* underTimer = nullptr;
    Render::Texture* underTimerRelax = nullptr;
    TimerPlate plate;
    InterfaceCharacter chicken;
    TimerJar jar;
};
