/*
 * Moves each butterfly through a small state machine: Update takes it from Sitting to TakingOff to
 * Flying and back, and MouseMove can put it into TakingOff from any state. Before a flight,
 * ChooseTarget picks the goal, reading startPoint and startHeading, so both must be set first.
 * FlyStep then works out the position, depth, size and tint that Draw uses. The point sets belong
 * to the caller, must outlive the butterfly, and are written to as well as read.
 */
#include "match3/background/BackButterfly.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <rapidxml.hpp>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const float kTanHalfView = 0.414213562f; // tan(22.5 degrees)
const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kYAxis(0.0f, 1.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);
// Neighbour draws before the first usable neighbour is taken instead.
const int kMaxNeighbourDraws = 10000;

// Size falls with depth: 0.7 at z = 0, 0.35 at z = 260 and 0 at z = 520. It is negative beyond
// that and above 1 for z below about -223, which is why FlyStep clamps it.
float SizeOf(float z)
{
    return (520.0f - z) / 520.0f * 0.7f;
}

// Whole degrees, keeping the sign, below 360 in magnitude.
float WholeDegrees(float degrees)
{
    // An infinite angle would keep the loops in ChooseTarget running for ever, since taking 360
    // from it changes nothing, and the integer cast needs a finite value.
    if (!std::isfinite(degrees))
        return 0.0f;
    // The cast cuts toward zero, so 725.9 gives 5 and -370.5 gives -10.
    return static_cast<float>(static_cast<long long>(degrees) % 360);
}

} // namespace

// All of these lie outside the 1024 by 768 picture. The line at y = -50 stands in the table twice,
// so it has two of the four draws.
const Vector3 M3BackButterfly::kExitLines[4][2] = {
    {Vector3(-100.0f, 0.0f, -250.0f), Vector3(-100.0f, 468.0f, 468.0f)},
    {Vector3(0.0f, -50.0f, -250.0f), Vector3(1024.0f, -50.0f, -250.0f)},
    {Vector3(1040.0f, 0.0f, -250.0f), Vector3(1100.0f, 368.0f, 368.0f)},
    {Vector3(0.0f, -50.0f, -250.0f), Vector3(1024.0f, -50.0f, -250.0f)},
};

// ---- perches --------------------------------------------------------------------------------

ButterflySegment::ButterflySegment(const BackNode* node)
    : first(BackXml::Float(node, "x"), BackXml::Float(node, "y"), BackXml::Float(node, "z")),
      second(BackXml::Float(node, "x2"), BackXml::Float(node, "y2"), BackXml::Float(node, "z2"))
{
    if (const char* text = BackXml::Attribute(node, "name"))
        name = text;
}

Vector3 ButterflySegment::RandomPoint() const
{
    return LerpVector3(first, second, RandomFloat(0.0f, 1.0f));
}

ButterflyPointSet::ButterflyPointSet(const BackNode* node)
    : number(BackXml::Int(node, "Number")), name(BackXml::Text(node, "name"))
{
    for (const BackNode* p = node->first_node("Point"); p; p = p->next_sibling("Point"))
        segments.emplace_back(p);
    for (const BackNode* o = node->first_node("OtherObject"); o; o = o->next_sibling("OtherObject"))
        neighbours.push_back(BackXml::Int(o, "num"));
}

// ---- the butterfly ------------------------------------------------------------------------------

M3BackButterfly::M3BackButterfly(std::vector<ButterflyPointSet>* pointSets) : tint(255, 255, 255, 255), sets(pointSets)
{
    wing = Core::resourceManager.GetTexture("#Wing" + std::to_string(RandomIntBelow(4) + 1) + "Right");
    if (wing)
        wing->SetAddressMode(1);
    phase = RandomFloat(0.0f, 7.0f);
    currentSet = RandomIntBelow(static_cast<int>(sets->size()));
    // Borrowed here to find the first perch, which lies in a usable neighbour of the random set,
    // or on an exit line when there is none. The heading it works out has no real start point yet,
    // so random ones replace it below.
    ChooseTarget();
    startPoint = target;
    position = FPoint(target.x, target.y);
    yBound = target.z;
    size = SizeOf(target.z);
    heading = RandomFloat(0.0f, 360.0f);
    startHeading = RandomFloat(0.0f, 360.0f);
    targetHeading = RandomFloat(0.0f, 360.0f);
    state = Sitting;
    sitTime = RandomFloat(0.0f, 10.0f);
}

bool M3BackButterfly::Usable(int set) const
{
    if (set < 0 || set >= static_cast<int>(sets->size()))
        return false;
    const ButterflyPointSet& s = (*sets)[static_cast<std::size_t>(set)];
    return s.available && !s.segments.empty();
}

// Scales a draw to an index: 16384 with three neighbours gives 1.5, so index 1. The neighbour list
// must not be empty; ChooseTarget calls this only after finding a usable entry in it. The result
// may still be unusable, so the caller checks it.
int M3BackButterfly::PickNeighbour() const
{
    const ButterflyPointSet& own = (*sets)[static_cast<std::size_t>(currentSet)];
    const int draw = RandomDraw();
    if (draw == 0)
        return own.number;
    const int n = static_cast<int>(own.neighbours.size());
    const int i = std::min(n - 1, static_cast<int>(static_cast<float>(draw) / 32768.0f * static_cast<float>(n)));
    return own.neighbours[static_cast<std::size_t>(i)];
}

// With no usable neighbour the target is an exit point and currentSet stays as it was, so the next
// call looks at the same neighbours again and the butterfly can return once one is available.
void M3BackButterfly::ChooseTarget()
{
    const bool haveSet = currentSet >= 0 && currentSet < static_cast<int>(sets->size());
    const ButterflyPointSet* own = haveSet ? &(*sets)[static_cast<std::size_t>(currentSet)] : nullptr;
    int usable = -1;
    if (own)
        for (int n : own->neighbours)
            if (Usable(n)) {
                usable = n;
                break;
            }
    if (usable < 0) {
        const Vector3* line = kExitLines[RandomIntBelow(4)];
        target = LerpVector3(line[0], line[1], RandomFloat(0.0f, 1.0f));
    } else {
        int chosen = -1;
        // Unusable draws are thrown away, which keeps the choice random among the usable
        // neighbours. The limit ends the loop if luck is bad, and the neighbour found above is
        // then taken.
        for (int draws = 0; draws < kMaxNeighbourDraws && chosen < 0; ++draws) {
            const int n = PickNeighbour();
            if (Usable(n))
                chosen = n;
        }
        if (chosen < 0)
            chosen = usable;
        ButterflyPointSet& set = (*sets)[static_cast<std::size_t>(chosen)];
        const int count = static_cast<int>(set.segments.size());
        int segment = RandomIntBelow(count);
        // lastSegment is kept in the set, not in the butterfly, so two butterflies choosing one
        // after the other get different segments. With a single segment the loop could not end,
        // hence the test.
        if (count >= 2)
            while (segment == set.lastSegment)
                segment = RandomIntBelow(count);
        segment = std::min(std::max(segment, 0), count - 1);
        set.lastSegment = segment;
        target = set.segments[static_cast<std::size_t>(segment)].RandomPoint();
        currentSet = chosen;
    }

    const float dx = target.x - startPoint.x;
    const float dy = target.y - startPoint.y;
    // atan covers only half the circle, so a leftward flight gets 180 added: dx = -10, dy = 10
    // gives -45 + 180 = 135. A zero dx is kept apart to avoid the division.
    if (dx == 0.0f)
        targetHeading = dy > 0.0f ? 90.0f : -90.0f;
    else
        targetHeading = std::atan(dy / dx) * 180.0f / kPi + (dx < 0.0f ? 180.0f : 0.0f);
    startHeading = WholeDegrees(startHeading);
    targetHeading = WholeDegrees(targetHeading);
    // Brings the target within half a turn of the start so that the blend in Update turns the
    // short way. From 350 to 10 the target becomes 370, a turn of 20 degrees instead of 340.
    while (targetHeading - startHeading > 180.0f)
        targetHeading -= 360.0f;
    while (targetHeading - startHeading < -180.0f)
        targetHeading += 360.0f;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Progress per second, so long flights take longer: 350 units at depthScale 1 give 0.2, about
    // five seconds. Below roughly 58 units the cap of 1.2 applies, and a zero distance is never
    // divided by.
    flightRate = distance > 0.0f ? std::min(1.2f, 70.0f / distance * depthScale) : 1.2f;
}

void M3BackButterfly::Update(float dt)
{
    // Runs from -60 degrees at y = 0 to -120 at y = 768, so the wings are seen from a different
    // side as the butterfly climbs.
    tilt = -60.0f - position.y * 60.0f / 768.0f;
    if (frightTime > 0.0f)
        frightTime -= dt;
    float step = dt;
    if (scared) {
        scaredTime -= dt;
        if (scaredTime < 0.0f)
            scared = false;
        else
            step = dt * 1.2f;
    }
    switch (state) {
    case Sitting:
        if (sitTime > 0.0f) {
            sitTime -= step;
            phase += step * 1.5f;
            // The product of two sines of unrelated speed makes the opening look irregular, and
            // fabs keeps the angle between 0 and 90.
            wingAngle = std::fabs(std::sin(phase * 0.13f) * std::sin(phase * 0.61f + 1.7f)) * 90.0f;
        } else {
            progress = 0.0f;
            state = TakingOff;
            // Must come before ChooseTarget, which unwraps targetHeading relative to startHeading.
            startHeading = heading;
            ChooseTarget();
        }
        break;
    case TakingOff:
        phase += step * flapSpeed;
        wingAngle = std::sin(phase) * 70.0f;
        // The turn takes half a second at depthScale 1 and longer at a smaller one. The position
        // does not change until Flying.
        progress += depthScale * step * 2.0f;
        if (progress > 1.0f) {
            state = Flying;
            progress = 0.0f;
            heading = startHeading = targetHeading;
            startPoint.y = position.y;
            startPoint.z = yBound;
        } else {
            heading = Math::Lerp(startHeading, targetHeading, progress);
        }
        break;
    case Flying:
        FlyStep(step);
        break;
    default:
        break;
    }
}

void M3BackButterfly::FlyStep(float step)
{
    phase += flapSpeed * step;
    wingAngle = std::sin(phase) * 70.0f;
    progress += flightRate * step * depthScale;
    // Landing snaps to the exact target and makes it the start of the next flight; the last step
    // would otherwise stop slightly short or keep some sway.
    if (progress > 1.0f) {
        progress = 0.0f;
        startPoint = target;
        position = FPoint(target.x, target.y);
        yBound = target.z;
        bob = 0.0f;
        shadowAlpha = 1.0f;
        state = Sitting;
        sitTime = RandomFloat(2.0f, 10.0f);
        return;
    }
    const float e = ease(progress, 0.2f, 0.2f);
    const float arc = std::sin(progress * kPi);
    position.x = Math::Lerp(startPoint.x, target.x, e) + std::sin(progress * kPi * 4.0f) * 5.0f;
    bob = arc * 50.0f * depthScale;
    position.y = Math::Lerp(startPoint.y, target.y, e) + bob - std::sin(phase) * 5.0f * depthScale;
    // Fades as the butterfly rises. Once arc passes 2/3, at about 0.23 of the way, the value is
    // negative and Draw leaves the shadow out until about 0.77.
    shadowAlpha = (1.0f - arc * 1.5f) * depthScale;
    const float z = Math::Lerp(startPoint.z, target.z, e) - arc * 30.0f;
    yBound = z;
    size = Math::Clamp(0.0f, 1.0f, SizeOf(z));
    // A size that is not finite must not reach the integer cast for the tint below.
    if (!std::isfinite(size))
        size = 0.0f;
    const float c = std::cos(size * kPi / 2.0f);
    // Distant butterflies are darker: size 0 gives 130, 0.5 gives 197 and 1 gives 235.
    const int g = static_cast<int>((1.0f - c * c * c) * 105.0f + 130.0f);
    tint = Color(g, g, g, 255);
    // Set last, so this step's height and speed used the previous value. It is 1 at z = 0 and 0.5
    // at z = 384.
    depthScale = Math::Clamp(0.0f, 1.0f, (768.0f - z) / 768.0f);
}

void M3BackButterfly::MouseMove(const IPoint& point)
{
    // Reacts within 10 units on both axes. frightTime blocks a new fright for about a second, or
    // each mouse event nearby would restart the take-off.
    if (!(std::fabs(static_cast<float>(point.x) - position.x) < 10.0f &&
          std::fabs(static_cast<float>(point.y) - position.y) < 10.0f && frightTime <= 0.0f))
        return;
    frightTime = RandomFloat(0.9f, 1.1f);
    progress = 0.0f;
    // The flight may be broken off midway, so the new one starts from the present point and depth.
    // ChooseTarget measures from here and must run after this.
    startPoint = Vector3(position.x, position.y, yBound);
    sitTime = 0.0f;
    scared = true;
    scaredTime = RandomFloat(1.0f, 3.0f);
    state = TakingOff;
    flapSpeed = RandomFloat(12.0f, 17.0f);
    startHeading = heading;
    ChooseTarget();
}

// One picture serves both wings. Its left edge is the hinge on the y axis, and the second wing is
// the same picture mirrored by a scale of -1 and turned the other way.
void M3BackButterfly::DrawWings(float angle)
{
    if (!wing)
        return;
    const int down = -wing->GetBitmapRect().height / 2;
    renderDevice.PushMatrix();
    renderDevice.Rotate(kYAxis, -angle);
    renderDevice.Scale(1.0f, 1.0f, 1.0f);
    wing->Bind();
    wing->Draw(IPoint(0, down));
    renderDevice.PopMatrix();
    renderDevice.PushMatrix();
    renderDevice.Rotate(kYAxis, angle);
    renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    wing->Bind();
    wing->Draw(IPoint(0, down));
    renderDevice.PopMatrix();
}

void M3BackButterfly::DrawShadow()
{
    PushColor(Color(0, 0, 0, 80));
    PushAlpha(shadowAlpha);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    // Taking bob off again keeps the shadow near the ground while the butterfly rises: at bob 50
    // and depthScale 1 it moves 25 left and 50 down.
    renderDevice.Translate(Vector3(-bob * depthScale / 2.0f, -bob * depthScale, 0.0f));
    renderDevice.Scale(1.0f, 0.5f, 1.0f);
    renderDevice.Rotate(kZAxis, 45.0f);
    renderDevice.ScaleUniform(size * 0.3f);
    renderDevice.Rotate(kXAxis, -(position.y * 50.0f / 768.0f));
    renderDevice.Rotate(kZAxis, heading - 90.0f - 45.0f);
    // Changes the member itself, so the wings that Draw paints next use the reduced angle too,
    // 66.5 instead of 70.
    wingAngle *= 0.95f;
    DrawWings(wingAngle);
    renderDevice.PopMatrix();
    PopAlpha();
    PopColor();
}

void M3BackButterfly::Draw()
{
    if (shadowAlpha > 0.0f && size > 0.3f)
        DrawShadow();
    PushColor(tint);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    // With this view angle and the distance of 384 / kTanHalfView set below, the plane z = 0 shows
    // exactly 1024 by 768 units, so positions match the flat sprites.
    const float halfHeight = 100.0f * kTanHalfView;
    const float halfWidth = halfHeight * 1024.0f / 768.0f;
    renderDevice.SetProjectionOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, 100.0f, 10000.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    // Lets the nearer wing cover the other whichever is drawn first. It is switched off again
    // below because the other sprites rely on draw order.
    renderDevice.SetDepthTest(true);
    renderDevice.Translate(Vector3(0.0f, 0.0f, -384.0f / kTanHalfView));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x - 512.0f, position.y - 384.0f, 0.0f));
    renderDevice.ScaleUniform(size * 0.3f);
    renderDevice.Rotate(kXAxis, tilt);
    renderDevice.Rotate(kZAxis, heading - 90.0f);
    DrawWings(wingAngle);
    renderDevice.SetDepthTest(false);
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    // Each matrix must be popped in the mode it was pushed in, and the world mode must be left
    // active for the next sprite.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    PopColor();
}
