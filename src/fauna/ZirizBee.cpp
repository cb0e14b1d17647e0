/*
 * Drives one bee through numbered states, each with a start, a goal, a duration and a successor.
 * SetState picks the point set to fly to and has Enter fill from, to, the curve, the timing and
 * nextState; UpdateFlight then runs the clock, turns progress into a place on the line, arc or
 * curve and moves on when the time is up. The wobble is a separate offset with its own fades,
 * added on top of that place each frame, so position holds path plus wobble while from and to hold
 * the bare path. Draw and MouseMove work from x and y, which UpdateFlight copies from position at
 * the end of a frame. The point sets may be missing, in which case the bee falls back to state 0,
 * where it is not drawn.
 */
#include "fauna/ZirizBee.h"

#include "fauna/HivePoints.h"
#include "fauna/RanchCreatures.h"

#include "core/Log.h"
#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kBeeTurn = 3.14159265358979f;

float BeeRand() { return static_cast<float>(RandomDraw()) / 32768.0f; }

float BeeDistance(const Vector3& a, const Vector3& b) { return (b - a).Length(); }

float BeePlanarDistance(const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// A number that stays usable when an input was not (a zero-length move, a
// zero time step).
float BeeFiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

// ---- the hover wobble -------------------------------------------------------------------------

void BeeWobble::Reset()
{
    offset = Vector3();
    phase = fx = fy = ax = ay = 0.0f;
    fadeState = Off;
    startRequested = stopRequested = false;
    // Update treats a delay that is not above zero as due, so the negative value means no waiting.
    startDelay = stopDelay = -0.01f;
}

// The new kind goes to requestedKind and not to kind, because the motion under way goes on with
// its own kind until Update finds the start due.
void BeeWobble::Start(float delay, float fadeIn, int newKind)
{
    if (startRequested)
        return;
    startRequested = true;
    requestedKind = newKind;
    startDelay = delay;
    fadeInDuration = fadeIn;
    fadeInElapsed = 0.0f;
}

void BeeWobble::Stop(float delay, float fadeOut)
{
    // A wobble that is off or already fading out has nothing to stop, so the entry actions of the
    // states can call this without checking first.
    if (stopRequested || (fadeState != FadingIn && fadeState != Full))
        return;
    stopRequested = true;
    stopDelay = delay;
    fadeOutDuration = fadeOutLeft = fadeOut;
}

// Draws new random frequencies and widths for the kind just started. A kind sets just the values
// its motion reads: the sway of kind 3 has no y part and leaves fy and ay alone, and the swing of
// kind 2 uses ay with the swing fields.
void BeeWobble::DrawParameters()
{
    switch (kind) {
    case 1:
        fx = RandomFloat(5.0f, 10.0f) * 0.1f;
        fy = RandomFloat(7.0f, 14.0f) * 0.1f;
        ax = RandomFloat(20.0f, 40.0f) * 1.5f;
        ay = RandomFloat(16.0f, 35.0f) * 1.5f;
        break;
    case 2:
        ay = RandomFloat(5.0f, 20.0f);
        swingFrom = 0.0f;
        swingTo = RandomFloat(30.0f, 100.0f);
        if (RandomInt(0, 2) == 0)
            swingTo = -swingTo;
        // The first swing runs at 80 units a second, so a swing to 40 takes 0.5 seconds.
        swingDuration = std::fabs(swingTo - swingFrom) / 80.0f;
        swingTime = 0.0f;
        break;
    case 3:
        ax = RandomFloat(10.0f, 20.0f);
        fx = RandomFloat(5.0f, 10.0f) * 0.1f;
        break;
    default:
        fx = RandomFloat(5.0f, 10.0f) * 0.2f;
        fy = RandomFloat(7.0f, 14.0f) * 0.2f;
        ax = RandomFloat(20.0f, 40.0f) * 0.5f;
        ay = RandomFloat(16.0f, 35.0f) * 0.3f;
        break;
    }
}

// Works in three steps whose order matters: due requests change the fade state, the fade state
// gives the amplitude, and the amplitude scales the offset. The delays count down here, so they
// run from the call of Start or Stop and take no notice of the delay of the bee's state.
void BeeWobble::Update(float dt)
{
    phase += dt;

    if (startRequested) {
        if (startDelay > 0.0f) {
            startDelay -= dt;
        } else if (fadeState != FadingIn) {
            // (A fade-in under way finishes first.)
            phase = 0.0f;
            startRequested = false;
            fadeState = FadingIn;
            // A start that waited for a fade-in fades in anew.
            fadeInElapsed = 0.0f;
            kind = requestedKind;
            DrawParameters();
        }
    }

    if (stopRequested) {
        if (stopDelay > 0.0f) {
            stopDelay -= dt;
        } else if (fadeState != FadingOut) {
            stopRequested = false;
            fadeState = FadingOut;
        }
    }

    switch (fadeState) {
    case FadingIn:
        fadeInElapsed += dt;
        if (fadeInDuration < fadeInElapsed) {
            fadeState = Full;
            // Capping the elapsed time keeps the amplitude at 1 in the frame that overshoots the
            // fade.
            fadeInElapsed = fadeInDuration;
        }
        // With a fade of 2 seconds, 0.5 seconds in give an amplitude of 0.25. A fade without
        // length goes straight to 1 and avoids a division by zero.
        amplitude = fadeInDuration > 0.0f ? fadeInElapsed / fadeInDuration : 1.0f;
        break;
    case FadingOut:
        fadeOutLeft -= dt;
        if (fadeOutLeft <= 0.0f) {
            fadeOutLeft = 0.0f;
            fadeState = Off;
        }
        amplitude = fadeOutDuration > 0.0f ? fadeOutLeft / fadeOutDuration : 0.0f;
        break;
    case Full:
        amplitude = 1.0f;
        break;
    default:
        amplitude = 0.0f;
        break;
    }

    // Each axis multiplies two sines whose frequencies differ by the factor 1.22, which makes the
    // path look irregular. The product stays within -1 and 1, so ax and ay bound the offset, and
    // amplitude 0 brings it back to zero.
    if (kind != 2) {
        offset.z = 0.0f;
        offset.x = std::sin(fx * phase) * std::sin(1.22f * fx * phase + 1.54f) * ax * amplitude;
        offset.y = kind == 3 ? 0.0f : std::sin(fy * phase) * std::sin(1.22f * fy * phase + 2.12f) * ay * amplitude;
        return;
    }

    swingTime += dt;
    const float g = swingTime < 0.0f ? 0.0f : (swingDuration > 0.0f ? swingTime / swingDuration : 1.0f);
    // The swing has reached its side, so the next one goes to the other side, 30 or more from the
    // middle. Going from 50 to -70 covers 120 units; with a draw of 0.5 the speed is 0.5 * 200 =
    // 100 units a second and the swing takes 1.2 seconds. This frame keeps the offset of the one
    // before.
    if (g >= 1.0f) {
        const float previousTo = swingTo;
        swingFrom = swingTo;
        swingTo = 30.0f + 70.0f * BeeRand();
        if (previousTo >= 0.0f)
            swingTo = -swingTo;
        swingDuration = std::fabs(swingTo - swingFrom) / ((0.4f + 0.2f * BeeRand()) * 200.0f);
        swingTime = 0.0f;
        return;
    }
    offset.x = swingFrom + (swingTo - swingFrom) * ease(g, 0.4f, 0.4f);
    offset.y = (std::sin(phase) + 1.0f) * ay;
    // A fixed depth in front of everything near it: the bee still sorts
    // before the objects around it, and the value stays bounded.
    offset.z = -1000.0f;
    // Turns the linear fade into one with soft ends: amplitude 0 gives 0, 0.5 gives 0.5 and 1
    // gives 1. The depth is scaled as well, so z is -500 halfway through a fade.
    offset *= (1.0f - std::cos(kBeeTurn * amplitude)) / 2.0f;
}

// ---- the bee --------------------------------------------------------------------------------------

ZirizBee::ZirizBee(const GardenXmlNode* element, CreaturePoints* sets) : GardenObject("Bee"), points(sets)
{
    yBound = -100.0f;
    beeType = element ? GardenIntAttribute(element, "type", 0) : 0;
    visible = beeType == 0;
    eye.lidStyle = 2;
    if (points) {
        // A negative pick means that there is no hive to take. The bee is then placed at a start
        // point through the local variable, and SetState below settles currentSet itself when that
        // is still -1.
        currentSet = points->PickRandomHive();
        int set = currentSet;
        if (set < 0)
            set = points->PickRandomStartPoint();
        if (PurchasePoints* found = points->Find(set))
            position = found->GetRandomPoint();
    }
    // Without sets, state 0 leaves the position as it is, so the path and the drawn place have to
    // agree from here on.
    from = to = position;
    x = position.x;
    y = position.y;
    SetState(0);
}

// Covers both a bee without point sets and a set number that is not found, so that Enter can ask
// before it uses a set.
bool ZirizBee::HasSet(int set) const { return points && points->Find(set) != nullptr; }

// SetState starts stateTime at minus the delay, which makes the waiting time count as progress 0.
// With a delay of 2 and a duration of 4, the bee has progress 0 after 1 second and 0.5 after 4
// seconds. A state without duration counts as finished.
float ZirizBee::Progress() const
{
    if (stateTime < 0.0f)
        return 0.0f;
    return stateDuration > 0.0f ? stateTime / stateDuration : 1.0f;
}

void ZirizBee::Look(int mode) { eye.SetLookMode(from, to, mode); }

void ZirizBee::Turn() { body.UpdateWingState(from.x, to.x); }

void ZirizBee::PlainEyes()
{
    eye.lidStyle = 2;
    eye.lidsShown = false;
}

// First puts the look of the bee back to its defaults, so a state's entry needs to set just what
// differs. Then it chooses the set, which can turn the requested state into another one, and lets
// Enter do the rest.
bool ZirizBee::SetState(int s)
{
    body.SetStateDelay(2.0f);
    beeAlpha = 1.0f;
    scale = 1.0f;
    previousState = state;
    state = s;
    depthFromPosition = true;
    PlainEyes();
    swayRotation = 0.0f;
    // The flights out of a hive need the set the bee is leaving, and currentSet may change below.
    const int oldSet = currentSet;

    if (points) {
        // A bee that is nowhere and was not sent anywhere gets a start point, whatever state was
        // asked for. Enter then turns down a state that needs a hive if that set is not one.
        if (currentSet == -1 && returnTarget < 0) {
            currentSet = points->PickRandomStartPoint();
        } else if (s == 5 || s == 6 || s == 11) {
            currentSet = points->PickRandomHive();
        } else if (s == 3 || s == 8) {
            // A set given by SendTo goes before the free choice and is used up by it, so the
            // flight after this one chooses freely again.
            if (returnTarget >= 0) {
                currentSet = returnTarget;
                returnTarget = -1;
            } else {
                currentSet = points->ChooseNextSet(currentSet);
            }
            // Flying to a hive takes another path than flying to an open spot: a bee coming out of
            // a hive changes from 8 to 5, and one flying in the open from 3 to 6.
            if (points->IsHiveSet(currentSet))
                s = s == 8 ? 5 : 6;
        }
    }
    state = s;

    float duration = 0.0f, delay = 0.0f;
    if (!Enter(s, oldSet, duration, delay)) {
        // No hive or no set where the state needs one: the bee stays home
        // (unseen) until the swarm or its own timer sends it again.
        state = 0;
        if (!Enter(0, oldSet, duration, delay))
            return true;
    }
    if (state == 0 && stayHome)
        return true;
    if (previousState == 2 && state != 0)
        appLog.WriteBlack("Bee: a bee leaves its hive");
    stateDelay = delay;
    stateTime = -delay;
    stateDuration = duration;
    return false;
}

// T and D are the duration and the delay handed back to SetState, in seconds, and both come in as
// zero. Most states begin by taking over the last goal as their start, which joins the paths
// without a gap.
bool ZirizBee::Enter(int s, int oldSet, float& T, float& D)
{
    // Hives and spots the states fly to; without them the bee stays home.
    const bool needsSet = s == 3 || s == 5 || s == 6 || s == 7 || s == 8 || s == 11 || s == 15 || s == 16;
    if (needsSet && !HasSet(currentSet))
        return false;
    if ((s == 5 || s == 6 || s == 11) && !(points && points->IsHiveSet(currentSet)))
        return false;

    switch (s) {
    case 0: {
        // A bee with a return target can get here with currentSet still -1. The start point picked
        // then serves for the place alone and is not stored.
        const int set = currentSet == -1 && points ? points->PickRandomStartPoint() : currentSet;
        // Without any set the bee stays where it is.
        if (HasSet(set))
            position = points->GetStartPosition(set);
        wobble.Reset();
        to = from = position;
        x = position.x;
        y = position.y;
        yBound = position.z;
        beeAlpha = 0.0f;
        scale = 0.5f;
        LegsOn(true);
        // The duration stays zero, since a bee that stays home has no next state to wait for.
        if (stayHome)
            return true;
        T = RandomFloat(15.0f, 16.0f);
        D = 0.0f;
        nextState = RandomInt(0, 2) == 0 ? 2 : 1;
        return true;
    }
    case 1:
        from = to;
        position = from;
        beeAlpha = 0.8f;
        scale = 0.5f;
        Look(1);
        eye.EnableBlink(true);
        LegsOn(true);
        T = RandomFloat(2.0f, 5.0f);
        D = 0.0f;
        nextState = 2;
        return true;
    case 2:
        from = to;
        from.y += RandomFloat(-8.0f, 8.0f);
        position = from;
        beeAlpha = 0.0f;
        scale = 0.5f;
        body.SetStateDelay(0.0f);
        LegsOn(true);
        T = RandomFloat(0.7f, 1.0f);
        D = RandomFloat(0.5f, 2.0f);
        // Sets 0 to 2 are left along the curve of state 8, which leads out past the front of the
        // hive; from other sets the bee takes the plain arc of state 3.
        nextState = currentSet >= 0 && currentSet <= 2 ? 8 : 3;
        return true;
    case 3:
    case 6: {
        LegsOn(false);
        from = to;
        position = from;
        // The flight ends 50 away from the spot in y and -50 in z, where the bee hovers. State 13
        // takes exactly this offset back to land, and state 12 adds it again on leaving, so the
        // three have to change together.
        if (s == 3)
            to = points->GetPoint(currentSet, &pointIndex) + Vector3(0.0f, 50.0f, -50.0f);
        else
            to = GetRandomHivePoint(currentSet);
        arcHeight = 0.2f * BeeDistance(from, to);
        Turn();
        Look(1);
        body.SetStateDelay(0.0f);
        // Speed is 200 units a second, with a floor of 3 seconds and a spread of a tenth either
        // way. A distance of 1000 has an arc of 200 and takes 1200 / 200 = 6 seconds, between 5.4
        // and 6.6 after the spread; a distance of 400 gives 2.4, which the floor raises to 3.
        T = std::max((BeeDistance(from, to) + arcHeight) / 200.0f, 3.0f) * RandomFloat(0.9f, 1.1f);
        D = previousState == 10 ? RandomFloat(1.5f, 2.0f) : 0.0f;
        if (s == 6) {
            // With T = 5 the old wobble fades out between 1 and 2 seconds, and the new one starts
            // at 2.5 and is full at 4.5, before the bee turns into the hive in state 7.
            wobble.Stop(0.2f * T, 0.2f * T);
            wobble.Start(0.5f * T, 0.4f * T, 0);
            nextState = 7;
        } else {
            // A start point is where the bee goes out of sight, so it goes home there and needs no
            // hover. ChooseHover also schedules the wobble, so it must run after T is known.
            nextState = points->IsStartPointSet(currentSet) ? 0 : ChooseHover(T);
        }
        return true;
    }
    case 4:
        LegsOn(false);
        from = to;
        position = from;
        beeAlpha = 1.0f;
        scale = 0.5f;
        Look(1);
        body.SetStateDelay(0.0f);
        T = RandomFloat(0.5f, 0.7f);
        D = 0.0f;
        nextState = 0;
        return true;
    case 5:
        LegsOn(false);
        from = to;
        position = from;
        to = points->GetPoint(currentSet, &pointIndex);
        curve.Clear();
        curve.AddKey(from);
        // A bee that comes from another hive first moves clear of it; from an open spot it heads
        // straight for the front of the new one.
        if (points->IsHiveSet(oldSet))
            curve.AddKey(from + GetBeeFlightOffset(oldSet));
        curve.AddKey(GetHiveFrontPoint(currentSet));
        curve.AddKey(to + GetBeeFlightOffset(currentSet));
        curve.AddKey(to);
        curve.Build();
        arcHeight = 0.0f;
        Turn();
        // The floor is 5 seconds here: a curve of 800 units would take 4 and is stretched to 5,
        // while 1600 units take 8, before the random spread.
        T = std::max(curve.GetLength() / 200.0f, 5.0f) * RandomFloat(0.9f, 1.1f);
        D = 0.0f;
        wobble.Stop(0.0f, T / 2.0f);
        Look(1);
        body.SetStateDelay(0.0f);
        nextState = 4;
        return true;
    case 7:
        from = to;
        position = from;
        to = points->GetPoint(currentSet, &pointIndex);
        curve.Clear();
        curve.AddKey(from);
        curve.AddKey(to + GetBeeFlightOffset(currentSet));
        curve.AddKey(to);
        curve.Build();
        arcHeight = 0.0f;
        Turn();
        // The last stretch into the hive is flown at 40 units a second, so 120 units take 3
        // seconds.
        T = curve.GetLength() / 40.0f;
        D = RandomFloat(0.5f, 1.0f);
        wobble.Stop(0.0f, 0.3f * T);
        Look(1);
        body.SetStateDelay(1.0f);
        LegsOn(false);
        body.UpdateWingState(0.0f, 10.0f);
        nextState = 4;
        return true;
    case 8:
        LegsOn(false);
        from = to;
        position = from;
        to = points->GetPoint(currentSet, &pointIndex) + Vector3(0.0f, 50.0f, -50.0f);
        // The way in from state 5 run backwards: off the spot, past the front of the old hive,
        // then to the goal. It uses oldSet because currentSet already names the goal.
        curve.Clear();
        curve.AddKey(from);
        curve.AddKey(from + GetBeeFlightOffset(oldSet));
        curve.AddKey(GetHiveFrontPoint(oldSet));
        curve.AddKey(to);
        curve.Build();
        body.UpdateWingState(0.0f, -100.0f);
        Look(1);
        body.SetStateDelay(0.0f);
        T = curve.GetLength() / 40.0f;
        D = 0.0f;
        nextState = points->IsStartPointSet(currentSet) ? 0 : ChooseHover(T);
        return true;
    case 9: {
        LegsOn(false);
        from = to;
        const int start = points ? points->PickRandomStartPoint() : -1;
        // The start point is picked here, after the general check at the top, so it needs a check
        // of its own before it replaces currentSet.
        if (!HasSet(start))
            return false;
        currentSet = start;
        to = points->GetStartPosition(currentSet);
        arcHeight = 0.1f * BeeDistance(from, to);
        D = RandomFloat(1.5f, 2.0f);
        T = (BeeDistance(from, to) + arcHeight) / 400.0f;
        // The wobble clock runs during the delay too, so passing D lets the bee hover on while it
        // waits and begins the fade as it sets off.
        wobble.Stop(D, 0.8f * T);
        Look(1);
        body.SetStateDelay(0.0f);
        nextState = 4;
        return true;
    }
    case 10: {
        LegsOn(false);
        // The bee is disturbed in mid-motion, so it starts from where it is seen and not from its
        // last goal. That position already contains the wobble, which must be reset or it would be
        // added a second time.
        from = to = position;
        wobble.Reset();
        const int pick = RandomInt(0, 3);
        nextState = pick == 0 ? 9 : pick == 1 ? 11 : 3;
        const float side = RandomInt(0, 2) == 0 ? -1.0f : 1.0f;
        to.x += RandomFloat(80.0f, 150.0f) * side;
        to.y += RandomFloat(-20.0f, 20.0f) * side;
        to.z -= 100.0f;
        arcHeight = RandomFloat(30.0f, 70.0f);
        T = (BeeDistance(from, to) + arcHeight) / 140.0f;
        D = 0.0f;
        wobble.Start(0.1f * T, 0.9f * T, RandomInt(0, 2) == 0 ? 1 : 0);
        Look(9);
        body.SetStateDelay(0.0f);
        return true;
    }
    case 11:
        LegsOn(false);
        from = to;
        position = from;
        to = points->GetPoint(currentSet, &pointIndex);
        curve.Clear();
        curve.AddKey(from);
        curve.AddKey(GetHiveFrontPoint(currentSet));
        curve.AddKey(to + GetBeeFlightOffset(currentSet));
        curve.AddKey(to);
        curve.Build();
        arcHeight = 0.0f;
        Turn();
        T = std::max(curve.GetLength() / 200.0f, 5.0f);
        D = RandomFloat(1.5f, 2.0f);
        wobble.Stop(D, T / 2.0f);
        Look(1);
        body.SetStateDelay(0.0f);
        nextState = 4;
        return true;
    case 12:
        LegsOn(false);
        from = to;
        position = from;
        to = from + Vector3(0.0f, 50.0f, -50.0f);
        Look(9);
        wobble.Start(0.0f, 1.53f, 3);
        body.SetStateDelay(2.0f);
        T = 1.7f;
        D = 0.0f;
        nextState = 3;
        return true;
    case 13:
        LegsOn(false);
        from = to;
        position = from;
        to = from + Vector3(0.0f, -50.0f, 50.0f);
        wobble.Stop(0.0f, 0.85f);
        Look(3);
        T = 1.7f;
        D = 0.0f;
        nextState = RandomInt(0, 2) == 0 ? 16 : 15;
        return true;
    case 14:
        from = to;
        position = from;
        LegsOn(false);
        Look(6);
        body.SetStateDelay(2.0f);
        T = RandomFloat(2.0f, 3.0f);
        D = 0.0f;
        nextState = RandomInt(0, 10) < 6 ? 13 : 3;
        return true;
    case 15: {
        from = to;
        position = from;
        if (RandomInt(0, 10) < 6) {
            eye.lidStyle = 2;
            eye.lidsShown = true;
        }
        pointIndex = -1;
        const float t = RandomFloat(0.0f, 1.0f);
        to = points->GetPointOnSegment(currentSet, pointIndex, t);
        arcHeight = RandomFloat(10.0f, 50.0f);
        LegsOn(false);
        Look(6);
        body.SetStateDelay(2.0f);
        // Counts the arc twice, up and down, at 20 units a second. An arc of 30 over a distance of
        // 40 gives 100 / 20 = 5 seconds, and the random factor makes that 3.5 to 7.
        T = (2.0f * arcHeight + BeePlanarDistance(from, to)) / 20.0f * RandomFloat(0.7f, 1.4f);
        D = RandomFloat(2.0f, 8.0f);
        const int m = RandomInt(0, 10);
        nextState = m < 3 ? 16 : m < 6 ? 15 : 12;
        return true;
    }
    case 16: {
        from = to;
        position = from;
        if (RandomInt(0, 10) < 6) {
            eye.lidStyle = 2;
            eye.lidsShown = true;
        }
        // Alternates between the two ends of the segment so that a crawl covers some ground: from
        // 0.7 the next goal lies between 0 and 0.4, from 0.2 between 0.6 and 1. Two goals in a row
        // are at least 0.2 apart.
        driftFraction = driftFraction >= 0.5f ? RandomFloat(0.0f, 0.4f) : RandomFloat(0.6f, 1.0f);
        to = points->GetPointOnSegment(currentSet, pointIndex, driftFraction);
        LegsOn(true);
        Look(1);
        body.SetStateDelay(0.0f);
        swayFrequency = RandomFloat(2.0f, 7.0f);
        // Crawls at about 14 units a second: 70 units take 5 seconds, or 3.85 to 7 with the random
        // factor. The floor of 0.5 seconds covers goals that nearly coincide.
        T = std::max(BeePlanarDistance(from, to) / 14.0f * RandomFloat(0.77f, 1.4f), 0.5f);
        D = 1.0f;
        const int m = RandomInt(0, 10);
        nextState = m < 5 ? 16 : m < 7 ? 15 : 12;
        return true;
    }
    case 17:
        from = to;
        position = from;
        PlainEyes();
        to = from;
        Look(3);
        LegsOn(false);
        body.SetStateDelay(0.0f);
        T = RandomFloat(2.0f, 5.0f);
        D = 0.0f;
        nextState = RandomInt(0, 10) < 6 ? 13 : 3;
        return true;
    default:
        return false;
    }
}

int ZirizBee::ChooseHover(float T)
{
    // With T = 4 the old wobble is gone after 1 second, the new one starts at 2.8 and is full at
    // 3.8, just before the bee arrives.
    wobble.Stop(0.0f, T / 4.0f);
    const int c = static_cast<int>(100.0f * BeeRand());
    int kind = 3, result = 13;
    // The wobble has to match the state that follows. A draw of 0.25 gives c = 25, so the bee
    // swings from side to side and hovers in state 17; from 40 up it sways and goes on to land in
    // state 13.
    if (c >= 40) {
        kind = 3;
        result = 13;
    } else if (c >= 20) {
        kind = 2;
        result = 17;
    } else if (c >= 10) {
        kind = 0;
        result = 14;
    } else {
        kind = 1;
        result = 14;
    }
    wobble.Start(0.7f * T, T / 4.0f, kind);
    return result;
}

// Stores the target and leaves the choice to SetState, which takes it up at the next state 3 or 8.
void ZirizBee::SendTo(int set)
{
    returnTarget = set;
    if ((state == 1 || state == 2) && set == currentSet) {
        state = 0;
        return;
    }
    // The position includes the wobble, so both are settled together: the path restarts at the
    // visible place and the offset goes back to zero.
    from = to = position;
    wobble.Reset();
    // Set before SetState, because a flight that cannot start falls back to state 0, which reads
    // this flag.
    stayHome = true;
    eye.SetLookMode(position, position, 1);
    PlainEyes();
    // A bee in a hive has to come out through state 2 first and takes up the target in the state
    // after it; one in the open sets off at once.
    SetState(points && points->IsHiveSet(currentSet) ? 2 : 3);
}

void ZirizBee::OnSetChanged(const std::string& setName)
{
    // Bees at other sets, and those without a set, are not disturbed.
    if (!points || currentSet < 0 || setName != points->GetSetName(currentSet))
        return;
    if (points->IsHiveSet(currentSet)) {
        currentSet = points->PickRandomStartPoint();
        SetState(0);
    } else {
        SetState(10);
    }
}

bool ZirizBee::UpdateFlight(float dt)
{
    legsTime += dt;
    stateTime += dt;
    // The frame in which the time runs out just changes the state; the bee moves again with the
    // next call.
    if (stateTime > stateDuration) {
        // A held bee still runs through its states until it is home, then waits there. It reports
        // false in either case, so the caller is not told that it has come to stay.
        if (held) {
            if (state != 0)
                SetState(nextState);
            return false;
        }
        if (state == 0 && stayHome)
            return true;
        return SetState(nextState);
    }

    const float q = Progress();
    Vector3 pos = position;
    switch (state) {
    case 0:
        return false;
    case 1:
        pos = from;
        break;
    case 2:
        beeAlpha = q;
        scale = 0.5f;
        pos = to;
        break;
    case 3:
    case 6:
        pos = LerpVector3(from, to, ease(q, 0.3f, 0.3f));
        // The half sine is zero at both ends and 1 at progress 0.5, so the arc reaches its full
        // height midway and leaves start and goal exact. The depth follows the same curve, down to
        // -200.
        pos.y += std::sin(kBeeTurn * q) * arcHeight;
        pos.z -= 200.0f * std::sin(kBeeTurn * q);
        break;
    case 4:
        beeAlpha = 1.0f - q;
        scale = 0.5f;
        pos = to;
        break;
    case 5:
    case 7:
    case 11:
        if (stateDelay >= 0.01f && stateTime < 0.0f) {
            pos = curve.GetPoint(0.0f);
            break;
        }
        PlainEyes();
        pos = curve.GetPoint(ease(q, 0.3f, 0.3f));
        // Grows on the way out of the hive and shrinks on the way in: progress 0.1 after state 2
        // gives 0.3 + 0.7 * 0.5 = 0.65, and so does 0.9 at the other end.
        if (q < 0.2f && previousState == 2) {
            scale = 0.3f + 0.7f * q / 0.2f;
        } else if (q > 0.8f) {
            scale = 0.3f + 0.7f * (1.0f - q) / 0.2f;
        } else {
            scale = 1.0f;
            body.SetStateDelay(0.0f);
        }
        break;
    case 8:
        PlainEyes();
        pos = curve.GetPoint(ease(q, 0.3f, 0.3f));
        scale = q < 0.2f ? 0.3f + 0.7f * q / 0.2f : 1.0f;
        break;
    case 9:
        if (stateDelay >= 0.01f && stateTime < 0.0f) {
            pos = from;
            break;
        }
        PlainEyes();
        pos = LerpVector3(from, to, ease(q, 0.1f, 0.2f));
        pos.y += std::sin(kBeeTurn * q) * arcHeight;
        pos.z -= 1000.0f * std::sin(kBeeTurn * q);
        break;
    case 10:
        PlainEyes();
        pos = LerpVector3(from, to, ease(q, 0.1f, 0.5f));
        pos.y += std::sin(kBeeTurn * q) * arcHeight;
        break;
    case 12:
    case 13:
        pos = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
        break;
    case 14:
    case 17:
        pos = from;
        break;
    case 15: {
        // During the delay the bee keeps the eyelids that Enter may have put on, and opens its
        // eyes when it takes off.
        if (!(stateDelay >= 0.01f && stateTime < 0.0f)) {
            LegsOn(false);
            PlainEyes();
        }
        pos = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
        const float w = std::sin(1.4f * legsTime + 0.22f) * std::sin(legsTime) * 40.0f;
        // Weights the sideways sway as well as the arc, so the bee leaves and reaches its spots
        // without a jump.
        const float arc = std::sin(kBeeTurn * q);
        pos.x += arc * w;
        pos.y += arc * arcHeight;
        pos.z -= arc * arcHeight;
        break;
    }
    case 16: {
        pos = LerpVector3(from, to, ease(q, 0.2f, 0.2f));
        const Vector3 before = LerpVector3(from, to, ease(q - dt, 0.2f, 0.2f));
        body.UpdateAnimation(BeeDistance(pos, before) / 20.0f);
        const float w = swayFrequency * (legsTime + 1.0f);
        const float arc = std::sin(kBeeTurn * q);
        pos.y += std::sin(w) * arc;
        // Faster swaying turns the bee less: a frequency of 2 allows up to 5 degrees, a frequency
        // of 5 up to 2.
        swayRotation = std::cos(w) * (10.0f / swayFrequency) * arc;
        // While crawling, the show flag goes on for 8 to 15 seconds and off for under a second,
        // with legsTime measuring each stretch.
        if (legsTime > legsDuration) {
            const bool shown = !body.GetShowFlag();
            LegsOn(shown);
            legsDuration = shown ? RandomFloat(8.0f, 15.0f) : RandomFloat(0.3f, 0.7f);
            legsTime = 0.0f;
        }
        break;
    }
    default:
        break;
    }

    wobble.Update(dt);
    // Comes after the states above so that it overrides what they set: a bee that wobbles is in
    // the air.
    if (wobble.offset.Length() > 0.05f)
        LegsOn(false);
    pos += wobble.offset;
    position = pos;

    eye.Update(dt, position);
    // Here x is still the place of the last frame, which the body and the tilt compare with the
    // new one. It must not be updated before both are done.
    body.Update(dt, x, position.x);
    // A frame without time keeps the last tilt.
    if (dt > 0.0f)
        tilt = BeeFiniteOr((x - position.x) * 10.0f / dt / 200.0f, tilt);
    x = position.x;
    y = position.y;
    yBound = depthFromPosition ? position.z : -1000.0f;

    // Changes the look for the last fifth of a flight. Testing the mode first keeps it from being
    // set again each frame.
    if (Progress() > 0.8f && eye.lookMode != 3 && (state == 3 || state == 5 || state == 7 || state == 10))
        Look(3);
    return false;
}

void ZirizBee::Draw()
{
    if (state == 0 || !visible)
        return;
    renderDevice.PushMatrix();
    // The depth is left out here and takes effect through yBound. Moving before turning and
    // scaling makes the bee turn and grow about its own place.
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), tilt);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), swayRotation);
    PushAlpha(beeAlpha);
    renderDevice.ScaleUniform(scale);
    renderDevice.PushMatrix();
    // Only the eyes show while the bee peeps out.
    if (state != 1)
        body.Draw();
    eye.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
    PopAlpha();
    renderDevice.PopMatrix();
}

void ZirizBee::MouseMove(const IPoint& point)
{
    underMouse = false;
    if (!visible)
        return;
    const float dx = static_cast<float>(point.x) - x;
    const float dy = static_cast<float>(point.y) - y;
    const float d2 = dx * dx + dy * dy;
    // State 10 is left out, so a bee that is already fleeing is not startled again.
    const bool flying = state == 3 || state == 8 || state == 9 || state == 12 || (state >= 14 && state <= 17);
    // The cursor has to be within 10 units. A bee on its way to a set given by SendTo does not
    // react, so the mouse cannot turn it aside.
    if (d2 < 100.0f && flying)
        underMouse = returnTarget < 0;
    // Within 50 units the eyes change their look, even when the bee does not fly off.
    if (d2 < 2500.0f && eye.lookMode != 2)
        eye.SetLookMode(from, to, 2);
    if (!underMouse)
        return;
    // About one time in ten the bee ignores the cursor.
    if (static_cast<int>(10.0f * BeeRand()) == 9)
        return;
    if (RandomInt(0, 2) == 0) {
        SetState(10);
    } else {
        // As in SendTo, the wobble is already part of the position and has to be cleared when the
        // path restarts there.
        from = to = position;
        wobble.Reset();
        SetState(3);
    }
}

void ZirizBee::SaveToXml(TiXmlElement* parent)
{
    if (!parent)
        return;
    // State and place are not stored, since the constructor picks a new place from the type and
    // the sets. InsertEndChild adds a copy, so the local element may go out of scope.
    TiXmlElement element("Bee");
    element.SetAttribute("name", "bee");
    element.SetAttribute("type", beeType);
    parent->InsertEndChild(element);
}
