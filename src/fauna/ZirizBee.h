// One bee of the ranch's hive and the hover wobble it flies with. The bee
// peeks out of a hive entrance, comes out, flies in arcs and curves to the
// spots of the bee point sets, hovers, lands, crawls along a spot, flees
// from the cursor or from a change of the object it sits on, and goes back
// into a hive or leaves the scene through a start point. The swarm makes
// and drives the bees; the ranch sorts them by depth with its objects.
#pragma once

#include "fauna/BeeParts.h"
#include "ranch/GardenObjects.h"

#include "core/Math.h"
#include "core/Spline.h"

class CreaturePoints;
class TiXmlElement;

// The offset a hovering bee adds to its position: four kinds of motion
// (0 small quick wobble, 1 large slow wobble, 2 swing from side to side,
// 3 sideways sway), started after a delay with a fade-in and stopped after
// a delay with a fade-out.
class BeeWobble
{
public:
    // Off at once, both requests dropped; the kind, the swing and the fade
    // timings stay.
    void Reset();
    // Ignored while a start is pending.
    void Start(float delay, float fadeIn, int kind);
    // Ignored while a stop is pending and unless fading in or full.
    void Stop(float delay, float fadeOut);
    void Update(float dt);

    enum { FadingIn = 0, Full = 1, FadingOut = 2, Off = 3 };

    Vector3 offset;
    float amplitude = 0.0f;
    float stopDelay = -0.01f;
    float fadeOutLeft = 0.0f;
    float fadeOutDuration = 0.0f;
    float startDelay = -0.01f;
    float fadeInElapsed = 0.0f;
    float fadeInDuration = 0.0f;
    float phase = 0.0f;
    float fx = 0.0f, fy = 0.0f;
    float ax = 0.0f, ay = 0.0f;
    bool stopRequested = false;
    bool startRequested = false;
    float swingTime = 0.0f;
    float swingDuration = 0.0f;
    float swingFrom = 0.0f;
    float swingTo = 0.0f;
    int fadeState = Off;
    int kind = 0;
    int requestedKind = 0;

private:
    void DrawParameters();
};

class ZirizBee : public GardenObject
{
public:
    // From its "Bee" element ("type", 0 when missing) and the swarm's point
    // sets (not owned): at a random spot of a hive, or of a start point
    // when no hive is open, at home.
    ZirizBee(const GardenXmlNode* element, CreaturePoints* points);

    // One frame of the bee's own flight; true when it is home and stays.
    bool UpdateFlight(float dt);
    // Enters a state; true only when it is home (0) and stays there.
    bool SetState(int state);
    // Flies to the set and stays there.
    void SendTo(int set);
    // The set of that name changed: a bee at it flies off (leaves a hive
    // through a start point).
    void OnSetChanged(const std::string& setName);
    // The hover for a flight to a spot of duration T: the wobble that fades
    // in near its end and the state that follows.
    int ChooseHover(float duration);

    void Draw() override;
    void MouseMove(const IPoint& point) override;
    void SaveToXml(TiXmlElement* parent) override;
    // A bee ignores every message.
    void AcceptMessage(const Message&) override {}

    // The state's progress: 0 while its time is negative.
    float Progress() const;

    int state = 0;
    int nextState = 0;
    int previousState = 0;
    BeeWobble wobble;
    BeeBody body;
    BeeEye eye;
    // Degrees, from the horizontal speed.
    float tilt = 0.0f;
    float scale = 0.5f;
    Vector3 position, from, to;
    float arcHeight = 0.0f;
    float stateTime = 0.0f;
    float stateDuration = 0.0f;
    float stateDelay = 0.0f;
    float beeAlpha = 0.0f;
    bool visible = true;
    bool depthFromPosition = false;
    CreaturePoints* points = nullptr;
    int currentSet = -1;
    KeyCurve curve;
    float legsTime = -0.0f;
    float legsDuration = 1.0f;
    int pointIndex = -1;
    float driftFraction = 0.0f;
    float swayRotation = 0.0f;
    float swayFrequency = 4.0f;
    // Kept in a hive by the swarm.
    bool held = false;
    // 0 for the swarm's bees; others stay hidden and still.
    int beeType = 0;
    // The set the swarm sent the bee to, -1 for none.
    int returnTarget = -1;
    // A bee that reaches home stays there.
    bool stayHome = false;

private:
    // Runs the entry actions of a state; false when it needs a set that is
    // not there (the bee then stays home).
    bool Enter(int s, int oldSet, float& duration, float& delay);
    bool HasSet(int set) const;
    void Look(int mode);
    void Turn();
    void LegsOn(bool on) { body.SetShowFlag(on); }
    void PlainEyes();
};
