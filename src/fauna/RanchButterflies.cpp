// The ranch's free butterflies: rest, takeoff, the arc to the next spot,
// the called flights and dances, the startle and the rain flight.
#include "fauna/RanchCreatures.h"

#include "people/LittlePeople.h"
#include "ranch/Garden.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// The four lines just outside the 1024 by 768 view that butterflies come
// from and leave by.
const Vector3 kEdgeStarts[4] = {Vector3(-100, 0, -1000), Vector3(0, 780, -1000), Vector3(1040, 0, -1000),
                                Vector3(0, -50, -1000)};
const Vector3 kEdgeEnds[4] = {Vector3(-10, 768, -1000), Vector3(1024, 780, -1000), Vector3(1100, 768, -1000),
                              Vector3(1024, -10, -1000)};

float Draw01() { return static_cast<float>(RandomDraw()) / 32768.0f; }

// trunc(r * n), kept below n.
int DrawBelow(int n) { return std::min(static_cast<int>(Draw01() * static_cast<float>(n)), n - 1); }

// trunc(value) mod 360 with the sign of the value; 0 for what is not a number.
float WholeDegrees(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    // The fraction goes first, then the full turns: 725.9 becomes 725 and then 5, while -400.5
    // becomes -400 and then -40.
    return std::fmod(std::trunc(value), 360.0f);
}

} // namespace

Butterfly::Butterfly(const std::string& objectName, CreaturePoints* sets) : BaseButterfly(objectName), points(sets)
{
    texture = Core::resourceManager.GetTexture("#Butterfly" + std::to_string(1 + DrawBelow(4)) + "Right");
    if (texture)
        texture->SetAddressMode(1);
    // The edge lines must be in place before Respawn, which draws its starting place from them and
    // would get a zero vector from empty lists.
    lineStarts.assign(kEdgeStarts, kEdgeStarts + 4);
    lineEnds.assign(kEdgeEnds, kEdgeEnds + 4);
    Respawn();
}

Butterfly::~Butterfly() = default;

// Null without sets and also when currentSet is -1, because Find refuses positions outside the
// list.
const PurchasePoints* Butterfly::CurrentSet() const { return points ? points->Find(currentSet) : nullptr; }

bool Butterfly::Raining() const { return gardenInstance && gardenInstance->IsRaining(); }

Vector3 Butterfly::GetOwnRandomPoint() const
{
    const int lines = static_cast<int>(std::min(lineStarts.size(), lineEnds.size()));
    if (lines == 0)
        return Vector3();
    const int line = DrawBelow(lines);
    return LerpVector3(lineStarts[static_cast<std::size_t>(line)], lineEnds[static_cast<std::size_t>(line)], Draw01());
}

void Butterfly::Respawn()
{
    // Six sets are drawn among; a shorter list gives those it has.
    const int sets = points ? std::min(points->Count(), 6) : 0;
    currentSet = sets > 0 ? DrawBelow(sets) : -1;
    startPoint = GetOwnRandomPoint();
    targetPoint = startPoint;
    x = startPoint.x;
    y = startPoint.y;
    yBound = startPoint.z;
    flightRate = 1.0f;
    wingRate = 10.0f;
    heading = startHeading = targetHeading = 360.0f * Draw01();
    scale = 0.15f;
    state = Resting;
    restTimer = 10.0f * Draw01();
}

// The flag fleeing makes UpdateFlight run 1.5 times as fast and OnArrival set the long rest, until
// ResetTarget clears it. currentSet is left alone, so the next choice after the rain still starts
// from the links of the old set.
void Butterfly::StartFlight()
{
    progress = 0.0f;
    fleeing = true;
    state = TakingOff;
    wingRate = 10.0f + 4.0f * Draw01();
    startHeading = heading;
    startPoint = Vector3(x, y, yBound);
    targetPoint = GetOwnRandomPoint();
    AimAtTarget();
}

void Butterfly::FlyToPoint(const IPoint& point, int flag, bool withDance)
{
    if (ordered || Raining())
        return;
    progress = 0.0f;
    calledFlag = flag;
    calledPoint = point;
    dance = withDance;
    ordered = true;
    state = TakingOff;
    wingRate = 10.0f + 4.0f * Draw01();
    startHeading = heading;
    startPoint = Vector3(x, y, yBound);
    targetPoint = Vector3(static_cast<float>(point.x), static_cast<float>(point.y), flag != 0 ? -80.0f : 0.0f);
    AimAtTarget();
    const float dx = targetPoint.x - startPoint.x;
    const float dy = targetPoint.y - startPoint.y;
    // Must follow AimAtTarget, whose slower rate it replaces. A point 300 units away gives 150 /
    // 300 = 0.5, where AimAtTarget would give about 0.23; at zero distance the quotient is
    // infinite and the cap of 2 applies.
    flightRate = std::min(150.0f / std::sqrt(dx * dx + dy * dy), 2.0f);
}

void Butterfly::CancelFlight(int flag)
{
    if (!ordered || calledFlag != flag)
        return;
    progress = 0.0f;
    ordered = false;
    calledFlag = 0;
    dance = false;
    startPoint = Vector3(x, y, yBound);
    // A timer of zero lets the next UpdateRest without rain choose a new destination at once.
    restTimer = 0.0f;
    state = Resting;
}

void Butterfly::StopAtPosition()
{
    restTimer = 0.0f;
    state = Resting;
    startPoint = targetPoint = Vector3(x, y, yBound);
    startHeading = targetHeading = heading;
}

void Butterfly::ResetTarget()
{
    progress = 0.0f;
    fleeing = false;
    startPoint = Vector3(x, y, yBound);
    restTimer = 0.0f;
    state = Resting;
}

// ChooseDestination stores the new set already at takeoff, so this also halts a butterfly that is
// still on its way to the named set.
void Butterfly::OnPointName(const std::string& setName)
{
    const PurchasePoints* set = CurrentSet();
    if (!set || set->name != setName)
        return;
    progress = 0.0f;
    startPoint = Vector3(x, y, yBound);
    restTimer = 0.0f;
    state = Resting;
}

void Butterfly::Update(float dt)
{
    if (startled) {
        // The startle runs down in unscaled time; only what is left of the update is sped up by a
        // fifth. Landing ends it early, in OnArrival.
        startleTime -= dt;
        if (startleTime < 0.0f)
            startled = false;
        else
            dt *= 1.2f;
    }
    switch (state) {
    case Resting: UpdateRest(dt); break;
    case Flying: UpdateFlight(dt); break;
    case TakingOff: UpdateTakeoff(dt); break;
    case Dancing: UpdateDance(dt); break;
    default: break;
    }
}

void Butterfly::UpdateTakeoff(float dt)
{
    wingPhase += wingRate * dt;
    wingAngle = 70.0f * std::sin(wingPhase);
    // Progress grows by 2 per unit of dt, so takeoff lasts about half a unit and moves y and depth
    // by about 10 each while the heading turns.
    progress += 2.0f * dt;
    if (progress <= 1.0f) {
        heading = Math::Lerp(startHeading, targetHeading, progress);
        y += 20.0f * dt;
        yBound -= 20.0f * dt;
        return;
    }
    state = Flying;
    progress = 0.0f;
    heading = startHeading = targetHeading;
    // The arc has to begin where the takeoff ended; with the old resting place as its start the
    // butterfly would jump back.
    startPoint.y = y;
    startPoint.z = yBound;
}

void Butterfly::UpdateRest(float dt)
{
    // Rain holds the timer as well as the wings, so the remaining rest goes on when the rain
    // stops.
    if (Raining())
        return;
    if (restTimer > 0.0f) {
        restTimer -= dt;
        wingPhase += 1.5f * dt;
        const float p = wingPhase;
        wingAngle = 90.0f * std::fabs(std::sin(0.61f * p + 1.7f) * std::sin(0.13f * p));
        return;
    }
    progress = 0.0f;
    ordered = false;
    calledFlag = 0;
    state = TakingOff;
    appLog.WriteBlack("Butterfly: " + name + " takes off");
    wingRate = 10.0f + 4.0f * Draw01();
    // startPoint is not set here: every path into Resting has to leave it at the butterfly's
    // place, since AimAtTarget measures from it and the arc starts there.
    startHeading = heading;
    ChooseDestination();
    AimAtTarget();
}

void Butterfly::ChooseDestination()
{
    PurchasePoints* set = points ? points->Find(currentSet) : nullptr;
    std::vector<int> available;
    if (set)
        for (int other : set->otherPurchases)
            if (const PurchasePoints* linked = points->Find(other))
                if (linked->IsAvailable())
                    available.push_back(other);
    // Flying to an edge keeps currentSet, so the next choice is made from the same links again.
    if (available.empty()) {
        targetPoint = GetOwnRandomPoint();
        return;
    }
    // The set's own draw first; when it names a set that cannot be taken,
    // one of the available ones.
    int next = set->GetOtherPurchase(-1);
    PurchasePoints* linked = points->Find(next);
    if (!linked || !linked->IsAvailable()) {
        next = available[static_cast<std::size_t>(DrawBelow(static_cast<int>(available.size())))];
        linked = points->Find(next);
    }
    targetPoint = linked->GetRandomPoint();
    currentSet = next;
}

void Butterfly::AimAtTarget()
{
    const float dx = targetPoint.x - startPoint.x;
    const float dy = targetPoint.y - startPoint.y;
    if (dx == 0.0f)
        targetHeading = dy > 0.0f ? 90.0f : -90.0f;
    else
        targetHeading = std::atan(dy / dx) * 180.0f / kPi + (dx < 0.0f ? 180.0f : 0.0f);
    NormalizeHeadings();
    // The rate is the share of the way per unit of dt, about 70 units of distance: 350 units give
    // 0.2, and anything nearer than about 117 is held at 0.6.
    flightRate = std::min(70.0f / std::sqrt(dx * dx + dy * dy), 0.6f);
    if (!std::isfinite(flightRate))
        flightRate = 0.6f;
}

void Butterfly::NormalizeHeadings()
{
    startHeading = WholeDegrees(startHeading);
    targetHeading = WholeDegrees(targetHeading);
    // Shifting the target by a full turn avoids the long way round in UpdateTakeoff: from 350 to
    // 10 the difference is -340, so the target becomes 370 and the turn is 20 degrees.
    if (targetHeading - startHeading > 180.0f)
        targetHeading -= 360.0f;
    if (targetHeading - startHeading < -180.0f)
        targetHeading += 360.0f;
}

void Butterfly::UpdateFlight(float dt)
{
    if (fleeing)
        dt *= 1.5f;
    wingPhase += wingRate * dt;
    const float s = std::sin(wingPhase);
    wingAngle = 70.0f * s;
    progress += flightRate * dt;
    // Landing sets the exact target, which drops the wing bob still present in y, and moves
    // startPoint there for the next flight.
    if (progress > 1.0f) {
        progress = 0.0f;
        startPoint = targetPoint;
        x = targetPoint.x;
        y = targetPoint.y;
        yBound = targetPoint.z;
        OnArrival();
        return;
    }
    const float e = ease(progress, 0.2f, 0.2f);
    const Vector3 at = LerpVector3(startPoint, targetPoint, e);
    // Two full sideways waves over the flight, zero at both ends. The arc in y and depth is a half
    // wave that peaks at 30 units when progress is 0.5.
    x = at.x + 5.0f * std::sin(4.0f * kPi * progress);
    y = at.y + 30.0f * std::sin(kPi * progress) - 5.0f * s;
    yBound = at.z - 30.0f * std::sin(kPi * progress);
}

void Butterfly::OnArrival()
{
    startled = false;
    yBound = targetPoint.z;
    if (ordered) {
        // This timer is the rest after a called flight and also the length of the dance, which
        // UpdateDance counts down.
        restTimer = 100.0f;
        if (dance) {
            state = Dancing;
            return;
        }
        state = Resting;
        if (calledFlag == 0)
            return;
        if (littlePeopleInstance) {
            littlePeopleInstance->AcceptMessage(Message("ButterflyIsSat"));
        } else {
            // One flag shared by all butterflies, so the line is logged once per run and not at
            // each landing.
            static bool told = false;
            if (!told)
                appLog.Write(name + ": no farmer hears that the butterfly sat", "Gray");
            told = true;
        }
        return;
    }
    state = Resting;
    restTimer = fleeing ? 300.0f : RandomFloat(2.0f, 10.0f);
}

void Butterfly::UpdateDance(float dt)
{
    wingPhase += wingRate * dt;
    const float s = std::sin(wingPhase);
    wingAngle = 70.0f * s;
    restTimer -= dt;
    if (restTimer <= 0.0f) {
        // Ends the call only if its flag was 1. For another flag, ordered and calledFlag stay set
        // until UpdateRest clears them at the next takeoff.
        CancelFlight(1);
        startPoint = Vector3(x, y, yBound);
        state = Resting;
        startHeading = heading;
        return;
    }
    // Here progress is a running phase that may pass 1, and startPoint is the fixed centre the
    // dance swings around.
    progress += flightRate * dt;
    const float t = progress;
    x = startPoint.x + 15.0f * std::sin(1.2f * t) * std::sin(0.7f * t);
    y = startPoint.y + 15.0f * std::sin(2.0f * t) - 5.0f * s;
    yBound = startPoint.z - 30.0f * std::sin(2.0f * t) + 5.0f * s;
    if (std::fabs(t) >= 1.0f)
        heading = startHeading + 360.0f * std::sin(0.35f * t) * std::sin(0.11f * t);
}

void Butterfly::MouseMove(const IPoint& point)
{
    if (ordered || startled || Raining())
        return;
    // The reach is a square of less than 10 units each way, not a circle.
    if (std::fabs(static_cast<float>(point.x) - x) >= 10.0f || std::fabs(static_cast<float>(point.y) - y) >= 10.0f)
        return;
    progress = 0.0f;
    // The butterfly may be hit in mid-flight, so the new flight has to start from its present
    // place.
    startPoint = Vector3(x, y, yBound);
    restTimer = 0.0f;
    startled = true;
    startleTime = RandomFloat(1.0f, 3.0f);
    state = TakingOff;
    wingRate = RandomFloat(10.0f, 14.0f);
    startHeading = heading;
    ChooseDestination();
    AimAtTarget();
}
