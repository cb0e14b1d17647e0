/*
 * Flies one bird through a repeating cycle: it sits on a perch, takes off, cruises along a
 * wandering path, lands and sits again. Update dispatches on state, and progress is reused by each
 * phase: hop phase while sitting, path fraction in flight, descent fraction while landing. Disturb
 * does not fly the bird itself; it ends the sitting time so that the next update takes off.
 * FlyToPoint and BringLetter lay their own paths into this cycle for ordered flights and letter
 * deliveries. Draw reads the same state, progress and angles without changing them.
 */
#include "fauna/Bird.h"

#include "fauna/RanchCreatures.h"
#include "ranch/Garden.h"
#include "ranch/GardenLawn.h"

#include "app/Input.h"
#include "base/GameSounds.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/NumberScan.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
const float kPi = 3.14159265358979f;
const float kTwoPi = 6.2831855f;

float R() { return static_cast<float>(RandomDraw()) / 32768.0f; }

float Lerp(float a, float b, float t) { return Math::Lerp(a, b, t); }

// Flight paths are measured in the scene's plane: the depth of a perch or
// of the screen's margin (-1000) is no distance to fly.
float PlaneLength(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Render::Texture* LoadTexture(const std::string& name, bool clamp)
{
    Render::Texture* texture = Core::resourceManager.GetTexture(name, true);
    if (texture && clamp)
        texture->SetAddressMode(1);
    return texture;
}

// The "x" and "y" of a position child; a missing child is reported and
// reads as (0, 0).
FPoint ReadPosition(const GardenXmlNode* element, const char* name, bool integers, std::string& missing)
{
    const GardenXmlNode* child = element ? element->first_node(name) : nullptr;
    if (!child) {
        // Gathers the absent names into one list such as "posCenter, posWing", so the constructor
        // can report them in a single message.
        missing += missing.empty() ? name : std::string(", ") + name;
        return FPoint();
    }
    if (integers)
        return FPoint(static_cast<float>(GardenIntAttribute(child, "x", 0)),
                      static_cast<float>(GardenIntAttribute(child, "y", 0)));
    return FPoint(GardenFloatAttribute(child, "x", 0.0f), GardenFloatAttribute(child, "y", 0.0f));
}

std::string Number(float value) { return Core::FormatDouble("%g", value); }

void WritePoint(TiXmlElement* parent, const char* name, const FPoint& point)
{
    TiXmlElement* child = parent->InsertEndChild(TiXmlElement(name))->ToElement();
    child->SetAttribute("x", Number(point.x).c_str());
    child->SetAttribute("y", Number(point.y).c_str());
}

// Maps x from 0 to 1024 onto a pan of -0.7 to 0.7, with 512 in the middle at 0.
float Pan(float x) { return (x - 512.0f) / 512.0f * 0.7f; }

} // namespace

// Gives the heading from the first point to the second: 0 along +x, 90 along +y. atan covers only
// the right half, so a leftward move gets 180 added; dx = -1, dy = -1 gives 45 + 180 = 225. The
// result runs from -90 up to 270, and two equal points read as -90.
float DirectionAngleDeg(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f)
        return dy > 0.0f ? 90.0f : -90.0f;
    float a = std::atan(dy / dx) * 180.0f / kPi;
    if (dx < 0.0f)
        a += 180.0f;
    if (a > 270.0f)
        a -= 360.0f;
    if (a < -90.0f)
        a += 360.0f;
    return a;
}

// ---- construction -----------------------------------------------------------------------

Bird::Bird() : GardenObject("Bird"), effects(std::make_shared<EffectsContainer>()) {}

Bird::Bird(const GardenXmlNode* element, const std::string& objectName, int type, CreaturePoints* sets,
           std::vector<GardenObject*>* leavesObjects)
    : GardenObject(objectName), birdType(type), pointSets(sets), leavesList(leavesObjects),
      effects(std::make_shared<EffectsContainer>())
{
    number = GardenAttribute(element, "Number");
    wingTexture = LoadTexture("#BirdRight" + number, true);
    wingTipTexture = LoadTexture("#BirdRightRight" + number, true);
    bodyTexture = LoadTexture("#BirdBody" + number, true);
    standTexture = LoadTexture("#BirdStand" + number, true);
    headTexture = LoadTexture("#BirdHead" + number, true);
    headSideTexture = LoadTexture("#BirdHeadLeft" + number, true);
    shadowTexture = LoadTexture("BirdShadow", false);
    letterTexture = LoadTexture("BirdMessage", false);
    timeScale = GardenFloatAttribute(element, "timeScale", 0.0f);
    size = GardenFloatAttribute(element, "size", 0.0f);
    std::string missing;
    posCenter = ReadPosition(element, "posCenter", false, missing);
    posWing = ReadPosition(element, "posWing", false, missing);
    posWing2 = ReadPosition(element, "posWing2", false, missing);
    posHead = ReadPosition(element, "posHead", true, missing);
    posHeadLeft = ReadPosition(element, "posHeadLeft", true, missing);
    posHeadRight = ReadPosition(element, "posHeadRight", true, missing);
    posStandShadow = ReadPosition(element, "posStandShadow", true, missing);
    if (!missing.empty())
        appLog.WriteError("Bird", "a \"Bird\" element (Number \"" + number + "\") lacks " + missing +
                                      "; they read as (0, 0)");
    effName = GardenAttribute(element, "effName");
    wingPhase = R() * 7.0f;
    // Each start pairs with the end at the same index to form a line just outside one edge of the
    // 1024 by 768 scene: left, top, right, bottom. The two lists must stay the same length and
    // order.
    exitStarts = {Vector3(-100, 0, -1000), Vector3(0, 810, -1000), Vector3(1040, 0, -1000), Vector3(0, -50, -1000)};
    exitEnds = {Vector3(-10, 800, -1000), Vector3(1024, 800, -1000), Vector3(1100, 800, -1000),
                Vector3(1024, -10, -1000)};
    target = RandomExitPoint();
    hopStart = target;
    x = target.x;
    y = target.y;
    // Despite its name yBound holds the bird's depth: it becomes the z of the first point of each
    // new path.
    yBound = -1000.0f;
}

Bird::~Bird() = default;

// Writes the tags and attributes that the constructor reads back, so a field added to one needs
// adding to the other. Number formats with %g, which keeps six significant digits.
void Bird::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement* bird = element->InsertEndChild(TiXmlElement("Bird"))->ToElement();
    bird->SetAttribute("Number", number.empty() ? "0" : number.c_str());
    bird->SetAttribute("type", birdType);
    bird->SetAttribute("timeScale", Number(timeScale).c_str());
    bird->SetAttribute("size", Number(size).c_str());
    bird->SetAttribute("effName", effName.c_str());
    WritePoint(bird, "posCenter", posCenter);
    WritePoint(bird, "posStandShadow", posStandShadow);
    WritePoint(bird, "posWing", posWing);
    WritePoint(bird, "posWing2", posWing2);
    WritePoint(bird, "posHead", posHead);
    WritePoint(bird, "posHeadLeft", posHeadLeft);
    WritePoint(bird, "posHeadRight", posHeadRight);
}

// ---- helpers ------------------------------------------------------------------------------

PurchasePoints* Bird::PerchSet() const { return pointSets ? pointSets->Find(pointSetIndex) : nullptr; }

std::string Bird::PerchSetName() const
{
    const PurchasePoints* set = PerchSet();
    return set ? set->name : std::string();
}

// perchLeaves is a borrowed pointer kept since landing. It is looked up in the list by address
// before use, so leaves that have been taken out of the list give null instead of being
// dereferenced.
GardenLeaves* Bird::CurrentLeaves() const
{
    if (!perchLeaves || !leavesList)
        return nullptr;
    for (GardenObject* object : *leavesList)
        if (object == perchLeaves)
            return perchLeaves;
    return nullptr;
}

void Bird::StartLeavesSwing()
{
    if (GardenLeaves* leaves = CurrentLeaves())
        leaves->StartShake(IPoint(GardenTrunc(x), GardenTrunc(y)), size);
}

void Bird::TellScene(const char* message, const std::string& setName) const
{
    if (gardenInstance)
        gardenInstance->AcceptMessage(Message(message, setName));
}

// Forgetting the sample after starting the fade makes a second call harmless, which matters
// because both Disturb and the take-off call this.
void Bird::FadeSong()
{
    if (songSample != -1) {
        gameSounds().FadeSampleTo(songSample, 0.5f, 0.0f);
        songSample = -1;
    }
}

int Bird::FindPointSet(const std::string& setName) const
{
    if (!pointSets)
        return -1;
    // Searching from the back means that, of several available sets with the same name, the last
    // one wins.
    for (int i = pointSets->Count() - 1; i >= 0; --i)
        if (pointSets->At(i).name == setName && pointSets->At(i).IsAvailable())
            return i;
    return -1;
}

// Picks one of the four edge lines, then a point along it. A first draw of 0.6 gives index 2, the
// right edge, and a second of 0.5 gives its middle, (1070, 400, -1000).
Vector3 Bird::RandomExitPoint() const
{
    const int i = static_cast<int>(R() * 4.0f);
    if (i >= static_cast<int>(exitStarts.size()) || i >= static_cast<int>(exitEnds.size()))
        return Vector3();
    const float t = R();
    const Vector3& a = exitStarts[i];
    const Vector3& b = exitEnds[i];
    return Vector3(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

// ---- mouse and messages ---------------------------------------------------------------------

void Bird::MouseMove(const IPoint& point)
{
    underMouse = false;
    if (!present)
        return;
    if (state != Perched) {
        // Away from a perch the target is a fixed box reaching 9 units each way from the bird's
        // centre. The 9 added to y is the same lift that Draw applies. The wide integers keep the
        // subtraction from overflowing.
        const long long dx = static_cast<long long>(point.x) - (static_cast<long long>(GardenTrunc(x)) - 10);
        const long long dy = static_cast<long long>(point.y) - (static_cast<long long>(GardenTrunc(y + 9.0f)) - 10);
        underMouse = dx >= 1 && dx <= 19 && dy >= 1 && dy <= 19;
        return;
    }
    if (!standTexture)
        return;
    // A sitting bird is tested by pixel: the point is moved into the standing texture's own
    // coordinates, with posCenter as the anchor, and transparent parts do not count as hits.
    const int lx = GardenTrunc(static_cast<float>(point.x) - x + posCenter.x);
    const int ly = GardenTrunc(static_cast<float>(point.y) - (y + 9.0f) + posCenter.y);
    if (lx > 0 && lx < standTexture->imageWidth && ly > 0 && ly < standTexture->imageHeight)
        underMouse = standTexture->IsOpaque(lx, ly);
}

// Relies on the underMouse flag left by the last MouseMove. A letter bird that is arriving
// (letterState 1) or leaving (3) ignores clicks, so a delivery cannot be broken off halfway.
bool Bird::MouseDown(const IPoint& point)
{
    if (!present || (letterMode && (letterState == 1 || letterState == 3)) ||
        Core::InputState::IsRightButtonDown() || !underMouse)
        return false;
    Disturb();
    // Set after Disturb for a click in any state; it holds the shadow at its far offset during the
    // take-off and is cleared when cruising begins.
    interrupted = true;
    const int sample = gameSounds().PlaySample("ClickOnBird" + std::to_string(RandomInt(1, 8)), false);
    gameSounds().SetSamplePan(sample, Pan(x));
    if (!effName.empty() && effects) {
        clickEffect = effects->AddEffect(effName);
        if (clickEffect) {
            clickEffect->SetPosition(FPoint(point));
            clickEffect->Reset();
        }
    }
    return true;
}

void Bird::OnPlaceMessage(const std::string& place, bool force)
{
    // Without force only an undirected sitting bird reacts; with force a directed or landing one
    // does too. In both cases the message must name the bird's own perch set, and "Trees" never
    // disturbs anyone.
    const bool reacts = force ? (state == Perched || state == Landing) : (state == Perched && !directed);
    if (reacts && present && PerchSetName() == place && place != "Trees")
        Disturb();
}

// Puts the bird into Perched with no sitting time left, whatever it was doing, so the next
// UpdateSitting goes straight to the take-off code. A bird caught in flight thus starts its new
// path from where it hangs in the air.
void Bird::Disturb()
{
    if (!present || (letterMode && (letterState == 1 || letterState == 3)))
        return;
    if (state == Landing)
        interrupted = true;
    progress = 0.0f;
    sitTime = 0.0f;
    state = Perched;
    if (songSample >= 0)
        FadeSong();
}

// ---- behaviour -----------------------------------------------------------------------------

void Bird::Update(float dt)
{
    if (!present)
        return;
    switch (state) {
    case Perched: UpdateSitting(dt); break;
    case TakingOff: UpdateTakeOff(dt); break;
    case Cruising: UpdateCruise(dt); break;
    case Landing: UpdateLanding(dt); break;
    default: break;
    }
}

// Advances the wing beat and derives both angles from one phase. The wing swings 60 degrees either
// way and the tip follows with its own amplitude and phase offset. One subtraction is enough to
// wrap the phase as long as a step stays below a full turn.
void Bird::Flap(float d, float tipPhase)
{
    wingPhase += d;
    if (wingPhase > kTwoPi)
        wingPhase -= kTwoPi;
    wingAngle = 60.0f * std::sin(wingPhase - 0.09f * kPi);
    wingTipAngle = wingTipAmplitude * std::sin(wingPhase - 0.09f * kPi + tipPhase);
}

void Bird::StartSongNote()
{
    // Restarting the timer here, before the effects check, makes notes repeat every 0.4 to 0.7
    // time units until the song ends.
    noteTimer = R() * 0.3f + 0.4f;
    const int n = RandomInt(1, 4);
    // True when the head points left. DrawPerched mirrors the whole bird when it faces right, so
    // head pose 1 then looks left, while for a bird facing left it is the one pose counted as
    // looking right. The note appears 8 units out on that side.
    bool second;
    if (FacingRight())
        second = headPose == 1;
    else
        second = headPose != 1;
    const float at = second ? x - 8.0f : x + 8.0f;
    if (!effects)
        return;
    noteEffect = effects->AddEffect((second ? "BirdSong2" : "BirdSong1") + std::to_string(n));
    if (noteEffect) {
        noteEffect->SetPosition(FPoint(at, y + 15.0f));
        noteEffect->Reset();
    }
}

// Uses progress as a three-part clock: below 0 it waits, from 0 to 1 it hops, and at 1 it settles
// and picks the next hop. A draw of -3 means three time units of waiting, then a hop of about a
// sixth of a unit. Returns false only when a directed bird has lost its point and was disturbed.
bool Bird::HopStep(float dt, bool inPlace)
{
    if (progress < 0.0f) {
        progress += dt;
        if (progress >= 0.0f)
            facing = x < target.x ? 70.0f : 110.0f;
    } else if (progress < 1.0f) {
        progress += 6.0f * dt;
        const Vector3 hop = target - hopStart;
        // A free bird whose next hop would cover less than 3 units has nowhere left to step to, so
        // its stay ends and the next update takes off.
        if (PlaneLength(hop) < 3.0f && !directed)
            sitTime = 0.0f;
        progress = std::min(progress, 1.0f);
        x = Lerp(hopStart.x, target.x, progress);
        y = Lerp(hopStart.y, target.y, progress);
        // The tilt rises and falls with the hop. A move of 20 to the right peaks at 20 degrees,
        // while leftward and very short hops peak at 7.
        hopTilt = std::sin(kPi * progress) * std::max(target.x - hopStart.x, 7.0f);
    } else {
        x = target.x;
        y = target.y;
        // The negative value is the wait before the next hop, between 2 and 7 time units.
        progress = RandomFloat(-7.0f, -2.0f);
        hopStart = target;
        PurchasePoints* set = inPlace ? nullptr : PerchSet();
        if (inPlace) {
            // The next hop is on the spot.
        } else if (directed) {
            const Vector3 next = set ? set->GetJitteredPoint(targetFraction, pointIndex) : Vector3();
            // A point at (0, 0) means there is no place to stand; a missing set gives the same
            // value through the default vector.
            if (next.x == 0.0f && next.y == 0.0f) {
                Disturb();
                return false;
            }
            target = next;
        } else if (set) {
            target = set->StepTowardPoint(Vector3(x, y, yBound), pointIndex);
        }
        if (headPose == 1)
            headPose = RandomInt(0, 2) != 0 ? 2 : 0;
        hopTilt = 0.0f;
    }
    return true;
}

void Bird::HeadStep(float dt)
{
    // The timer climbs from a negative start, so each head pose lasts between 0.5 and 4 time
    // units.
    headPoseTimer += dt;
    if (headPoseTimer > 0.0f) {
        headPoseTimer = RandomFloat(-4.0f, -0.5f);
        headPose = RandomInt(0, 3);
    }
}

void Bird::UpdateSitting(float dt)
{
    if (sitTime > 0.0f) {
        // Notes stop once 0.8 or less of the stay remains, and the song is then faded, so that it
        // dies away before the bird leaves.
        if (noteTimer > 0.0f && sitTime > 0.8f) {
            noteTimer -= dt;
            if (noteTimer <= 0.0f)
                StartSongNote();
        } else if (sitTime < 0.8f && singing) {
            singing = false;
            FadeSong();
        }
        sitTime -= dt;
        // A scared bird keeps using up its sitting time but neither hops nor moves its head.
        if (scared)
            return;
        // The departing letter bird has reached its target beyond the right edge, so it is taken
        // off the scene here and the delivery ends.
        if (letterMode && letterState == 3) {
            letterState = 4;
            letterMode = false;
            present = false;
            return;
        }
        if (HopStep(dt, false))
            HeadStep(dt);
        return;
    }

    // Take-off.
    FadeSong();
    directed = false;
    leaving = false;
    state = TakingOff;
    const std::string perch = PerchSetName();
    appLog.WriteBlack("Bird: " + name + " takes off" + (perch.empty() ? std::string() : " from " + perch));
    if (onLeaves) {
        StartLeavesSwing();
        onLeaves = false;
    }
    headPose = 0;
    // Must be sent before a new destination is chosen below, because PerchSetName reads
    // pointSetIndex, which still names the perch being left.
    TellScene("UnScareButterflies", PerchSetName());
    progress = 0.0f;

    // Also guards the random search further down: that loop redraws until it hits an available set
    // and would never end without one.
    bool anyAvailable = false;
    if (pointSets)
        for (int i = 0; i < pointSets->Count() && !anyAvailable; ++i)
            anyAvailable = pointSets->At(i).IsAvailable();

    // Builds an approach from above and one side. Point a lies 30 to 40 units beside the target
    // and 20 to 30 above it; b lies farther out on the same side. The path ends b, then a, and the
    // landing covers the rest, so target must be set before calling.
    auto arc = [this]() {
        const float s = static_cast<int>(R() * 2.0f) == 0 ? -1.0f : 1.0f;
        const Vector3 a = target + Vector3(s * (R() * 10.0f + 30.0f), R() * 10.0f + 20.0f, 0.0f);
        const Vector3 b = a + Vector3(s * (R() * 50.0f + 100.0f), R() * 30.0f + 70.0f, 0.0f);
        BuildPath(a, b);
    };
    // Handles take-off during a delivery. After the stay (letterState 2) it reopens the perch set
    // that BringLetter closed and flies out to the right; in state 3 it removes the bird;
    // otherwise it flies an ordinary arc.
    auto letterStep = [this, &arc]() {
        if (letterState == 2) {
            if (PurchasePoints* set = PerchSet())
                set->enabled = true;
            letterState = 3;
            path.Clear();
            path.AddPointTwice(Vector3(x, y, yBound));
            path.AddPointTwice(Vector3(1000.0f, R() * 100.0f + 200.0f, -100.0f));
            target = Vector3(R() * 49.0f + 1050.0f, R() * 100.0f + 100.0f, 0.0f);
            path.ComputeTangents(false);
            // A speed of one third makes the path last about three time units, and the equal
            // takeOffEnd lets the climb fill its first third.
            flightSpeed = takeOffEnd = 1.0f / 3.0f;
        } else if (letterState == 3) {
            letterState = 4;
            letterMode = false;
            present = false;
            letterSample = -1;
        } else {
            arc();
        }
    };

    if (!anyAvailable || scared) {
        if (letterMode) {
            letterStep();
        } else {
            const Vector3 a = RandomExitPoint();
            const Vector3 b = a + Vector3(R() * 50.0f + 100.0f, R() * 30.0f + 70.0f, 0.0f);
            target = a;
            pointSetIndex = pointIndex = 0;
            // Tells UpdateLanding that no perch is involved, so a change in set 0, which the index
            // now names, does not break off the exit.
            leaving = true;
            BuildPath(a, b);
        }
    } else if (letterMode) {
        letterStep();
    } else {
        int k = 0;
        do
            k = static_cast<int>(R() * static_cast<float>(pointSets->Count()));
        while (!pointSets->At(k).IsAvailable());
        pointSetIndex = k;
        PurchasePoints& set = pointSets->At(k);
        // Remembers which list of points the target came from. UpdateLanding compares it and gives
        // up the landing if the set has switched lists meanwhile.
        targetVariant = set.currentList;
        target = set.GetRandomPoint(&pointIndex);
        arc();
    }
}

// Offers two steps of 100 to 150 units, turned one radian (about 57 degrees) to either side of the
// current heading. A calm free bird takes each one blindly in a fifth of the cases and otherwise
// the one closer to the goal. Scared and directed birds always take the closer one, so they arrive
// by a shorter way.
Vector3 Bird::NextWanderPoint(const Vector3& prev, const Vector3& cur, const Vector3& goal) const
{
    const float theta = DirectionAngleDeg(prev.x, prev.y, cur.x, cur.y) * kPi / 180.0f;
    const float d = R() * 50.0f + 100.0f;
    const Vector3 c1 = cur + Vector3(d * std::cos(theta + 1.0f), d * std::sin(theta + 1.0f), 0.0f);
    const Vector3 c2 = cur + Vector3(d * std::cos(theta - 1.0f), d * std::sin(theta - 1.0f), 0.0f);
    const int k = static_cast<int>(R() * 5.0f);
    if (!scared && !directed) {
        if (k == 0)
            return c1;
        if (k == 1)
            return c2;
    }
    return PlaneLength(goal - c2) < PlaneLength(goal - c1) ? c2 : c1;
}

// Lays the flight from the present position: a first point ahead and above, wander points until
// one comes within 200 units of b or the limit is reached, then b and finally a. The straight
// distances are summed on the way, since the speed depends on them.
void Bird::BuildPath(const Vector3& a, const Vector3& b)
{
    path.Clear();
    const Vector3 p0(x, y, yBound);
    path.AddPointTwice(p0);
    const float e = FacingRight() ? R() * 20.0f + 50.0f : -(R() * 20.0f + 50.0f);
    const Vector3 p1(x + e, y + (R() * 20.0f + 50.0f), 0.0f);
    path.AddPointTwice(p1);
    float length = PlaneLength(p1 - p0);
    Vector3 prev = p0, cur = p1;
    for (int i = 0; i < kMaxWanderPoints; ++i) {
        const Vector3 next = NextWanderPoint(prev, cur, b);
        length += PlaneLength(next - cur);
        path.AddPointTwice(Vector3(next.x, next.y, 0.0f));
        prev = cur;
        cur = next;
        if (PlaneLength(b - next) <= 200.0f)
            break;
    }
    length += PlaneLength(b - cur);
    path.AddPointTwice(b);
    length += PlaneLength(a - b);
    path.AddPointTwice(a);
    // Progress per time unit. With timeScale 12 and a length of 1000 this is 0.1, so the flight
    // takes about ten time units; a zero length gives speed 0 instead of a division by zero.
    flightSpeed = length > 0.0f ? timeScale / 12.0f * 100.0f / length : 0.0f;
    // At the slightly raised rate used in UpdateTakeOff, this share of the path passes in a little
    // under 0.4 time units, whatever the length.
    takeOffEnd = 0.4f * flightSpeed;
    path.ComputeTangents(false);
}

void Bird::UpdateTakeOff(float dt)
{
    // Starts at 1.2 times the cruising speed and eases to exactly 1.0 at takeOffEnd, so there is
    // no jump when cruising begins.
    const float rate = takeOffEnd > 0.0f ? 1.2f - 0.2f * progress / takeOffEnd : 1.0f;
    progress += rate * flightSpeed * dt;
    Flap(timeScale * 1.7f * dt, 0.4f * kPi);
    if (progress > takeOffEnd) {
        state = Cruising;
        interrupted = false;
        flapTimer = 0.0f;
    } else {
        // Carries the depth from the target's value to -1000 over the climb, so a path laid later
        // in the flight starts at the right depth.
        yBound = Lerp(target.z, -1000.0f, takeOffEnd > 0.0f ? progress / takeOffEnd : 1.0f);
    }
    previousX = x;
    previousY = y;
    const Vector3 at = path.GetPoint(progress);
    x = at.x;
    y = at.y;
    facing = DirectionAngleDeg(previousX, previousY, x, y);
}

void Bird::UpdateCruise(float dt)
{
    // A scared bird gets half as much time again per step, which speeds up its wings and its
    // travel alike.
    if (CruiseStep(scared ? dt * 1.5f : dt))
        Arrive();
}

// Moves along the path and returns true once it is used up, leaving the last position in place.
// flapTimer alternates the wings: below 0 they beat for two to four time units, from 0 to 1 the
// bird glides for about 3.3. Take-off sets it to 0, so a cruise opens with a glide.
bool Bird::CruiseStep(float dt)
{
    if (flapTimer < 0.0f) {
        Flap(timeScale * dt, wingTipPhase);
        flapTimer += dt;
    } else {
        flapTimer += 0.3f * dt;
        if (flapTimer > 1.0f)
            flapTimer = R() * 2.0f - 4.0f;
        // While gliding the phase runs backwards to about 0, which brings the wings smoothly to
        // rest instead of freezing them mid-beat.
        if (wingPhase > 0.0f) {
            wingPhase -= timeScale * dt;
            wingAngle = 60.0f * std::sin(wingPhase - 0.09f * kPi);
            wingTipAngle = wingTipAmplitude * std::sin(wingPhase - 0.09f * kPi + wingTipPhase);
        }
    }
    progress += flightSpeed * dt;
    if (progress > 1.0f)
        return true;
    previousX = x;
    previousY = y;
    const Vector3 at = path.GetPoint(progress);
    x = at.x;
    y = at.y;
    facing = DirectionAngleDeg(previousX, previousY, x, y);
    return false;
}

void Bird::Arrive()
{
    // From here progress counts the descent from 0 to 1, no longer the path. landingFacing keeps
    // the arrival heading because Descend blends from it while overwriting facing.
    progress = 0.0f;
    state = Landing;
    headPose = 0;
    landingFacing = facing;
    if (!scared)
        TellScene("ScareButterflies", PerchSetName());
}

void Bird::UpdateLanding(float dt)
{
    PurchasePoints* set = PerchSet();
    // The perch may have changed its list of points since the target was chosen. Letter birds and
    // birds flying off the scene are exempt.
    if (!leaving && !letterMode && set && set->currentList != targetVariant) {
        Disturb();
        return;
    }
    // The descent takes about two time units.
    progress += dt * (letterMode ? 0.52f : 0.5f);
    Flap(2.0f * timeScale * dt, 0.4f * kPi);
    previousX = x;
    previousY = y;
    if (progress > 1.0f) {
        hopTilt = 0.0f;
        letterSample = -1;
        state = Perched;
        if (letterMode && letterState == 1)
            letterState = 2;
        // In this set a point carries the name of the object it sits on, so the bird can be tied
        // to that object and sway with it. A point called "noName" offers no perch, and the bird
        // leaves at once.
        if (set && set->name == "FruitGarden") {
            const std::string pointName = set->GetPointName(pointIndex);
            if (pointName == "noName") {
                Disturb();
                return;
            }
            perchLeaves = nullptr;
            if (leavesList)
                for (GardenObject* object : *leavesList)
                    if (object && object->GetName() == pointName) {
                        // Only the swaying crowns carry a bird along.
                        perchLeaves = dynamic_cast<GardenLeaves*>(object);
                        break;
                    }
            if (perchLeaves) {
                onLeaves = true;
                StartLeavesSwing();
            }
        }
        headPoseTimer = R() * 3.5f - 4.0f;
        // Stays in time units: 7 to 10 with a letter, 1000 when scared, 15 to 20 when directed, 2
        // to 10 otherwise. The order decides when several flags are set.
        if (letterMode)
            sitTime = R() * 3.0f + 7.0f;
        else if (scared)
            sitTime = 1000.0f;
        else if (directed)
            sitTime = RandomFloat(15.0f, 20.0f);
        else
            sitTime = RandomFloat(2.0f, 10.0f);
        if (static_cast<int>(R() * 4.0f) == 0) {
            noteTimer = R() * 0.3f + 0.4f;
            singing = true;
            // An invisible bird makes no sound, though its note timer still runs.
            if (alpha > 0.0f) {
                songSample = gameSounds().PlaySample("BirdSong", false);
                gameSounds().SetSamplePan(songSample, Pan(x));
                gameSounds().FadeSampleTo(songSample, 0.5f, 1.0f);
            }
        } else {
            noteTimer = 0.0f;
        }
        flapTimer = 0.0f;
        // Starting at 1 sends the first HopStep to its settling branch, which resets hopStart and
        // picks a fresh hop rather than replaying an old one.
        progress = 1.0f;
        x = target.x;
        y = target.y;
        return;
    }
    const float f = Descend();
    if (letterSample != -1) {
        // As the letter bird comes in, its sound moves from the right (1) to the centre (0),
        // swelling from silence to full volume at f = 0.5 and back.
        gameSounds().SetSamplePan(letterSample, 1.0f - f);
        gameSounds().SetSampleVolume(letterSample, std::sin(kPi * f));
    }
}

// Eases from the path's end to the target and returns the squared progress. The heading turns to
// 50 or 130, whichever side the bird came in on. The position runs 1.2 times ahead and is capped:
// progress 0.5 gives f = 0.25 and 30 percent of the way, and the target is reached at about 0.91.
float Bird::Descend()
{
    const float f = progress * progress;
    if (landingFacing > -90.0f && landingFacing < 90.0f)
        facing = Lerp(landingFacing, 50.0f, f);
    else if (landingFacing > 90.0f && landingFacing < 270.0f)
        facing = Lerp(landingFacing, 130.0f, f);
    const float h = std::min(1.2f * f, 1.0f);
    const Vector3 q = path.GetPoint(1.0f);
    x = Lerp(q.x, target.x, h);
    y = Lerp(q.y, target.y, h);
    yBound = Lerp(target.z - 70.0f, target.z, h);
    return f;
}

// Sends the bird to a fraction along a given point's perch. position is both input and output: on
// success it moves 0.25 past the fraction used, ready for another bird, and 1 means the perch is
// full. On a perch shorter than 70 units, 0.5 becomes 0.75 and returns 1, so the next call is
// refused. A refused or failed call leaves it unchanged.
void Bird::FlyToPoint(int setIndex, int point, float& position)
{
    if (scared || state == Landing || position == 1.0f || letterMode)
        return;
    PurchasePoints* set = pointSets ? pointSets->Find(setIndex) : nullptr;
    if (!set)
        return;
    targetFraction = position;
    pointSetIndex = setIndex;
    pointIndex = point;
    if (set->GetPointLength(point) < 70.0f && targetFraction == 0.5f)
        targetFraction = 0.75f;
    directed = true;
    path.Clear();
    const Vector3 p0(x, y, yBound);
    path.AddPointTwice(p0);
    float length = 0.0f;
    Vector3 p1;
    const float phi = facing * kPi / 180.0f;
    if (state == Perched) {
        progress = 0.0f;
        state = TakingOff;
        if (onLeaves) {
            StartLeavesSwing();
            onLeaves = false;
        }
        headPose = 0;
        TellScene("UnScareButterflies", set->name);
        const float dx = RandomFloat(50.0f, 70.0f);
        p1 = Vector3(FacingRight() ? x + dx : x - dx, y + RandomFloat(50.0f, 70.0f), 0.0f);
        path.AddPointTwice(p1);
        length = PlaneLength(p1 - p0);
    } else {
        // A cruising bird stays in its state and begins the new path from 0, while one still
        // taking off keeps its progress. In the air p1 serves just as a heading for the first
        // wander step and is not added to the path.
        if (state == Cruising)
            progress = 0.0f;
        p1 = Vector3(x + 50.0f * std::cos(phi), y + 50.0f * std::sin(phi), 0.0f);
    }
    const Vector3 t = set->GetJitteredPoint(targetFraction, pointIndex);
    target = t;
    if (t.x == 0.0f && t.y == 0.0f) {
        Disturb();
        return;
    }
    const float s = RandomInt(0, 2) == 0 ? -1.0f : 1.0f;
    const Vector3 a = Vector3(t.x, t.y, 0.0f) + Vector3(s * RandomFloat(30.0f, 40.0f), RandomFloat(20.0f, 30.0f), 0.0f);
    const Vector3 b = a + Vector3(s * RandomFloat(100.0f, 150.0f), RandomFloat(70.0f, 100.0f), 0.0f);
    Vector3 prev = p0, cur = p1;
    for (int i = 0; i < kMaxWanderPoints; ++i) {
        const Vector3 next = NextWanderPoint(prev, cur, b);
        length += PlaneLength(next - cur);
        path.AddPointTwice(Vector3(next.x, next.y, 0.0f));
        prev = cur;
        cur = next;
        if (PlaneLength(b - next) <= 200.0f)
            break;
    }
    length += PlaneLength(b - cur);
    path.AddPointTwice(b);
    length += PlaneLength(a - b);
    path.AddPointTwice(a);
    // Ordered flights cover about 100 units per time unit regardless of timeScale; a path of 500
    // gives 0.2.
    flightSpeed = length > 0.0f ? 100.0f / length : 0.0f;
    takeOffEnd = 0.4f * flightSpeed;
    path.ComputeTangents(false);
    position = targetFraction + 0.25f;
}

bool Bird::BringLetter()
{
    // Stage 1 is the delivery on its way in; a bird on the scene at stage 0 or 1 turns the request
    // down untouched.
    if (present && (letterState == 0 || letterState == 1))
        return false;
    letterMode = true;
    pointSetIndex = 0;
    int fence = -1;
    if (pointSets)
        for (int i = 0; i < pointSets->Count(); ++i)
            if (pointSets->At(i).name == "Fence") {
                fence = i;
                break;
            }
    // A null pointSets leaves fence at -1, so the first test also protects the second.
    if (fence < 0 || pointSets->At(fence).GetPointName(pointIndex).empty()) {
        present = false;
        return false;
    }
    if (present)
        return false;
    present = true;
    directed = true;
    sitTime = 0.0f;
    state = Perched;
    letterState = 1;
    // Starts beyond the right edge at 1024, out of sight.
    x = 1099.0f;
    y = R() * 100.0f + 300.0f;
    hopStart.x = x;
    hopStart.y = y;
    yBound = -200.0f;
    targetFraction = 0.5f;
    PurchasePoints& set = pointSets->At(fence);
    pointSetIndex = fence;
    targetVariant = set.currentList;
    if (set.GetPointName(pointIndex).empty()) {
        present = false;
    } else {
        target = set.GetJitteredPoint(R(), 0);
        // Keeps the fence set closed while the letter bird uses it; the take-off in letterStep
        // opens it again.
        set.enabled = false;
    }
    // The delivery enters directly in Landing, where Descend reads just the end of the path, so
    // the descent begins at (1054, 200).
    path.Clear();
    path.AddPointTwice(Vector3(1300.0f, 200.0f, -1000.0f));
    path.AddPointTwice(Vector3(1054.0f, 200.0f, -1000.0f));
    path.ComputeTangents(false);
    flightSpeed = takeOffEnd = 1.0f / 3.0f;
    headPose = 0;
    progress = 0.0f;
    state = Landing;
    // Pointing left and down puts the heading in the range that Descend turns towards 130.
    facing = landingFacing = 225.0f;
    // A step of zero time places the bird at the start of its descent, so it is never drawn at the
    // provisional position set above.
    UpdateLanding(0.0f);
    letterSample = gameSounds().PlaySample("BirdLetter", true);
    if (letterSample != -1)
        gameSounds().SetSamplePan(letterSample, 1.0f);
    return true;
}

// ---- drawing --------------------------------------------------------------------------------

void Bird::DrawPerched() const
{
    renderDevice.PushMatrix();
    // The art faces left, so one flip here mirrors shadow, body and head together.
    if (FacingRight())
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    if (shadowTexture) {
        shadowTexture->Bind();
        shadowTexture->Draw(IPoint(-GardenTrunc(posStandShadow.x), -GardenTrunc(posStandShadow.y)));
    }
    // Applied after the shadow has been drawn, so the shadow stays on the ground while the body
    // rises up to 3 units at mid-hop.
    if (sitTime > 0.0f && !scared && progress > 0.0f && progress < 1.0f)
        renderDevice.Translate(Vector3(0.0f, 3.0f * std::sin(kPi * progress), 0.0f));
    renderDevice.Rotate(kZAxis, hopTilt);
    if (standTexture) {
        standTexture->Bind();
        standTexture->Draw(IPoint(GardenTrunc(-posCenter.x), GardenTrunc(-posCenter.y)));
    }
    if (headPose == 0 && headSideTexture) {
        headSideTexture->Bind();
        headSideTexture->Draw(IPoint(GardenTrunc(posHeadLeft.x), GardenTrunc(posHeadLeft.y)));
    } else if (headPose == 1 && headSideTexture) {
        // Mirrors the head about its own middle. With a width of 20 it is shifted by 10, flipped
        // and drawn from -10, so it still fills 0 to 20.
        const float half = static_cast<float>(headSideTexture->imageWidth) / 2.0f;
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(posHeadRight.x, posHeadRight.y, 0.0f));
        renderDevice.Translate(Vector3(half, 0.0f, 0.0f));
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
        headSideTexture->Bind();
        headSideTexture->Draw(IPoint(GardenTrunc(-half), 0));
        renderDevice.PopMatrix();
    } else if (headPose == 2 && headTexture) {
        headTexture->Bind();
        headTexture->Draw(IPoint(GardenTrunc(posHead.x), GardenTrunc(posHead.y)));
    }
    renderDevice.PopMatrix();
}

// Draws one wing, the body and the other wing; the order depends on the side faced, so the nearer
// wing overlaps the body. fold turns the wings within their plane towards the body, in degrees,
// and wingScale shrinks them.
void Bird::DrawFlying(float fold, float wingScale) const
{
    const float wb = bodyTexture ? static_cast<float>(bodyTexture->imageWidth) : 0.0f;
    const float ww = wingTexture ? static_cast<float>(wingTexture->imageWidth) : 0.0f;
    const float hw = wingTexture ? static_cast<float>(wingTexture->imageHeight) : 0.0f;
    auto wing = [&](bool first) {
        const float side = first ? -1.0f : 1.0f;
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(side * (wb / 2.0f + posWing.x), posWing.y, 0.0f));
        // Shifting by half the wing's height before and after the turn makes the wing fold about
        // the middle of its inner edge rather than a corner.
        renderDevice.Translate(Vector3(0.0f, hw / 2.0f, 0.0f));
        renderDevice.Rotate(kZAxis, first ? fold : -fold);
        renderDevice.Translate(Vector3(0.0f, -hw / 2.0f, 0.0f));
        renderDevice.Rotate(kYAxis, first ? -wingAngle : wingAngle);
        renderDevice.Scale(first ? -wingScale : wingScale, wingScale, wingScale);
        if (wingTexture) {
            wingTexture->Bind();
            wingTexture->Draw(IPoint(0, 0));
        }
        // Still within the wing's transform, so the tip starts at the wing's outer end, follows
        // its fold and beat, and adds its own angle.
        renderDevice.Translate(Vector3(posWing2.x + ww, posWing2.y, 0.0f));
        renderDevice.Rotate(kYAxis, wingTipAngle);
        if (wingTipTexture) {
            wingTipTexture->Bind();
            wingTipTexture->Draw(IPoint(0, 0));
        }
        renderDevice.PopMatrix();
    };
    auto body = [&]() {
        if (!bodyTexture)
            return;
        bodyTexture->Bind();
        bodyTexture->Draw(IPoint(-(bodyTexture->imageWidth / 2), -(bodyTexture->imageHeight / 2)));
    };
    if (FacingRight()) {
        wing(true);
        body();
        wing(false);
    } else {
        wing(false);
        body();
        wing(true);
    }
}

void Bird::DrawLetter() const
{
    // The letter is drawn up to its delivery; from stage 2 on the bird flies without it.
    if (!letterMode || (letterState != 0 && letterState != 1) || !letterTexture)
        return;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(-static_cast<float>(letterTexture->GetTextureRect().width) / 2.0f, 14.0f, 0.0f));
    letterTexture->Bind();
    letterTexture->Draw(IPoint(0, 0));
    renderDevice.PopMatrix();
}

void Bird::DrawFlightShadow(float offsetY, float shadowAlpha, bool withAlpha) const
{
    renderDevice.PushMatrix();
    if (withAlpha)
        PushAlpha(shadowAlpha);
    renderDevice.Translate(Vector3(-10.0f, offsetY, 0.0f));
    renderDevice.Rotate(kXAxis, flightTilt);
    // Flying art points up, which is heading 90, so subtracting 90 leaves it unturned at that
    // heading.
    renderDevice.Rotate(kZAxis, facing - 90.0f);
    renderDevice.ScaleUniform(0.6f);
    PushColor(Color(0, 0, 0, 70));
    DrawFlying(0.0f, 1.0f);
    PopColor();
    if (withAlpha)
        PopAlpha();
    renderDevice.PopMatrix();
}

void Bird::Draw()
{
    if (!present)
        return;
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    // Sets up a perspective view in which depth 0 matches the 1024 by 768 scene unit for unit. The
    // half angle is 22.5 degrees, so at a distance of 384 / tan, about 927, the view is 384 high
    // on either side of the centre. Perspective is what makes the turning wings look
    // foreshortened.
    const float tanEighth = std::tan(kPi / 8.0f);
    const float h = 100.0f * tanEighth;
    const float w = h * 1024.0f / 768.0f;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    renderDevice.SetProjectionOffCenter(-w, w, -h, h, 100.0f, 10000.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    renderDevice.Translate(Vector3(0.0f, 0.0f, -384.0f / tanEighth));
    renderDevice.Translate(Vector3(x - 512.0f, y - 384.0f + 9.0f, 0.0f));
    renderDevice.ScaleUniform(size);
    if (onLeaves) {
        if (GardenLeaves* leaves = CurrentLeaves()) {
            const float lx = static_cast<float>(GardenTrunc(leaves->x));
            const float ly = static_cast<float>(GardenTrunc(leaves->y));
            const float px = static_cast<float>(leaves->basePoint.x), py = static_cast<float>(leaves->basePoint.y);
            float ox = 0.0f, oy = 0.0f, degrees = 0.0f;
            leaves->GetSway(ox, oy, degrees);
            // Moves to the pivot of the leaves plus their sway, turns by the sway angle and moves
            // back, so a bird away from the pivot swings along with the crown.
            renderDevice.Translate(Vector3(lx - x + px + ox, ly - y + py + oy, 0.0f));
            renderDevice.Rotate(kZAxis, degrees);
            renderDevice.Translate(Vector3(x - lx - px, y - ly - py, 0.0f));
        }
    }
    switch (state) {
    case Perched: DrawPerched(); break;
    case Cruising:
        renderDevice.Rotate(kXAxis, flightTilt);
        renderDevice.Rotate(kZAxis, facing - 90.0f);
        DrawLetter();
        DrawFlying(0.0f, 1.0f);
        break;
    case TakingOff: {
        const float m = takeOffEnd > 0.0f ? progress / takeOffEnd : 1.0f;
        // The standing picture fades out over the first tenth of the take-off while the wings
        // unfold over the first quarter. At m = 0.05 it is half visible; at m = 0.125 the fold is
        // 52.5 degrees and the wing scale 0.9.
        const float s = m < 0.1f ? 1.0f - m / 0.1f : 0.0f;
        float fold = 0.0f, k = 1.0f;
        if (m < 0.25f) {
            const float u = 1.0f - 4.0f * m;
            fold = 105.0f * u;
            k = 1.0f - 0.2f * u;
        }
        // The shadow slides away from -10 to -180 as the bird climbs. An interrupted bird keeps
        // the far offset throughout.
        const float shadowY = interrupted ? -180.0f : -10.0f + (-180.0f + 10.0f) * m;
        DrawFlightShadow(shadowY, 1.0f - m, true);
        renderDevice.PushMatrix();
        renderDevice.Rotate(kXAxis, flightTilt);
        renderDevice.Rotate(kZAxis, facing - 90.0f);
        DrawLetter();
        DrawFlying(fold, k);
        renderDevice.PopMatrix();
        PushAlpha(s);
        DrawPerched();
        PopAlpha();
        break;
    }
    case Landing: {
        const float p = progress;
        // The take-off in reverse: wings fold from 0.8 on, and from 0.93 the flying picture gives
        // way to the standing one, each half visible at 0.965.
        const float s = p > 0.93f ? (p - 0.93f) / 0.07f : 0.0f;
        float fold = 0.0f, k = 1.0f;
        if (p > 0.8f) {
            const float u = (p - 0.8f) / 0.2f;
            fold = 105.0f * u;
            k = 1.0f - 0.2f * u;
        }
        DrawFlightShadow(-180.0f + (-10.0f + 180.0f) * p, 1.0f, false);
        renderDevice.PushMatrix();
        PushAlpha(1.0f - s);
        renderDevice.Rotate(kXAxis, flightTilt);
        renderDevice.Rotate(kZAxis, facing - 90.0f);
        DrawLetter();
        DrawFlying(fold, k);
        PopAlpha();
        renderDevice.PopMatrix();
        PushAlpha(s);
        DrawPerched();
        PopAlpha();
        break;
    }
    default: break;
    }
    renderDevice.PopMatrix();
    // The projection was pushed before the world matrix and has its own stack, so it is popped in
    // its own mode, and world mode is restored for whatever is drawn next.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (faded)
        PopAlpha();
    // Drawn after the matrices and alpha are restored, so notes and click effects use scene
    // coordinates and do not fade, scale or sway with the bird.
    if (effects)
        effects->Draw();
}
