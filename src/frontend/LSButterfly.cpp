/*
 * Flies a butterfly between points read from XML and draws it with two beating wings and a shadow.
 * Update is a state machine: sitting leads to take-off, a leg to the next point, landing and
 * sitting again, while reaching point 8 leads through a take-off into circling. AimHeading sets
 * direction and speed during take-off, and Arrive picks the next point at the end of a leg.
 * TakeOff, Startle and OnMouse start a flight from outside. The wing angle, heading and shadow
 * strength that Update leaves behind are what Draw shows.
 */
#include "frontend/LSButterfly.h"

#include "frontend/LSFigures.h"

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

float Rand01()
{
    return static_cast<float>(RandomDraw()) / 32768.0f;
}

// One wing turned about its root by `angle` degrees, mirrored for the
// second.
void DrawWing(Render::Texture* texture, float angle, bool mirrored)
{
    // The picture's left edge lies on the turning axis, so the wing beats about its root, and half
    // the height is taken off to centre it: 64 pixels start at y = -32. The mirroring follows the
    // turn in code and so acts first on the picture.
    renderDevice.PushMatrix();
    renderDevice.Rotate(kYAxis, angle);
    if (mirrored)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    texture->Bind();
    texture->Draw(IPoint(0, -texture->GetBitmapRect().height / 2));
    renderDevice.PopMatrix();
}

// Swings between -70 and 70 degrees.
float Wave(float wingPhase)
{
    return 70.0f * std::sin(wingPhase);
}

} // namespace

// The count is checked before construction because the constructor takes the first point and
// Update uses point 3 by a fixed index. Counting stops once there are enough; with too few, null
// is returned.
std::unique_ptr<LSButterfly> LSButterfly::Create(const LSNode* node)
{
    int count = 0;
    for (const LSNode* p = LSXml::Child(node, "Pos"); p && count < kLeastPerches; p = p->next_sibling("Pos"))
        ++count;
    if (count < kLeastPerches) {
        LSXml::Note(node, "it has " + std::to_string(count) + " \"Pos\" of the " + std::to_string(kLeastPerches) +
                              " its flight uses; the butterfly is left out");
        return nullptr;
    }
    return std::unique_ptr<LSButterfly>(new LSButterfly(node));
}

LSButterfly::LSButterfly(const LSNode* node) : LSObject(0.0f), texture(LSXml::Texture(node, "texID"))
{
    for (const LSNode* p = LSXml::Child(node, "Pos"); p; p = p->next_sibling("Pos"))
        perches.emplace_back(LSXml::Float(p, "x"), LSXml::Float(p, "y"), LSXml::Float(p, "bound"));
    const Vector3& first = perches.front();
    position = FPoint(first.x, first.y);
    bound = first.z;
    // Start and goal coincide at first, so no leg has a direction until another goal is chosen.
    from = to = legStart = first;
}

void LSButterfly::Update(float dt)
{
    // Advanced before dt is stretched below, so a hurry speeds up the movement but not this part
    // of the wing beat.
    wingPhase += wingSpeed * dt;
    if (hurry) {
        hurryTimer -= dt;
        if (hurryTimer < 0.0f) {
            hurry = false;
            legSpeed = 0.3f;
        } else {
            // A step of 0.02 s counts as 0.024 s in the states below.
            dt *= 1.2f;
        }
    }

    switch (state) {
    case kSit:
        sitTimer -= dt;
        if (sitTimer > 0.0f) {
            // Two sines of different rates multiplied give an irregular, slow opening and closing;
            // the absolute value keeps the angle within 0 to 70 degrees.
            wing = 70.0f * std::fabs(std::sin(0.13f * wingPhase) * std::sin(0.61f * wingPhase + 1.7f));
        } else if (mayFly) {
            state = kTakeOff;
            sitTimer = 5.0f + 5.0f * Rand01();
            wingSpeed = 10.0f;
            legSpeed = 0.3f;
        } else {
            // Without leave to fly it sits for another 5 to 10 seconds and asks again.
            sitTimer = 5.0f + 5.0f * Rand01();
        }
        break;
    case kLand:
        wingPhase += dt;
        landProgress += dt;
        if (landProgress < 1.0f) {
            // During the first second of landing it turns to heading 90, while the shadow grows to
            // half strength.
            headingTarget = 90.0f;
            NormaliseHeadings();
            heading = Math::Lerp(headingStart, headingTarget, landProgress);
            wing = Wave(wingPhase);
            shadowOn = true;
            shadowAlpha = 0.5f * landProgress;
        } else if (wing < 0.0f || std::fabs(wing) > 7.0f) {
            // The wings close on their next beat.
            wingSpeed = 1.5f;
            wing = Wave(wingPhase);
        } else {
            // Reached only with the wings between 0 and 7 degrees. Sitting starts at phase 0,
            // where its wing angle is 0, so the change is hardly seen.
            shadowAlpha = 0.5f;
            landProgress = 0.0f;
            state = kSit;
            sitTimer = RandomFloat(5.0f, 10.0f);
            wingPhase = 0.0f;
            wingSpeed = 1.5f;
            headingStart = headingTarget;
        }
        break;
    case kTakeOff:
        // A take-off lasts two seconds, or a little less in a hurry.
        takeOffProgress += 0.5f * dt;
        if (takeOffProgress <= 1.0f) {
            wingSpeed = 10.0f;
            // Before circling, the heading has been set to 90 and must not be aimed at the next
            // point.
            if (!circling)
                AimHeading();
            wing = Wave(wingPhase);
            // The hop is 0 at both ends, so the leg begins where the take-off ends. The bob with
            // the wing beat is the same as in the leg and carries on without a jump.
            position = FPoint(legStart.x, legStart.y + 6.0f * std::sin(kPi * takeOffProgress) -
                                              5.0f * std::sin(wingPhase));
            heading = Math::Lerp(headingStart, headingTarget, takeOffProgress);
            shadowAlpha = 0.5f * (1.0f - takeOffProgress);
        } else {
            takeOffProgress = 0.0f;
            shadowAlpha = 0.0f;
            shadowOn = false;
            state = circling ? kCircle : kLeg;
            circling = false;
        }
        break;
    case kLeg:
        legProgress += legSpeed * dt;
        wing = Wave(wingPhase);
        if (legProgress <= 1.0f) {
            const float e = ease(legProgress, 0.2f, 0.2f);
            const Vector3 at = Lerp(legStart, to, e);
            position = FPoint(at.x, at.y);
            if (!circling) {
                // Two full sways to the side and one arch upwards, all 0 at the ends of the leg.
                // Halfway the sway is 0 and the arch 10.
                position.x += 3.0f * std::sin(4.0f * kPi * legProgress);
                position.y += 10.0f * std::sin(kPi * legProgress) - 5.0f * std::sin(wingPhase);
            }
            bound = Math::Lerp(legStart.z, to.z, ease(legProgress, 0.2f, 0.8f));
        } else {
            // Set before Arrive, which may replace it: on reaching point 8 it asks for circling,
            // and the lines below put a take-off in front of that.
            state = kLand;
            heading = headingStart = headingTarget;
            legProgress = 0.0f;
            Arrive();
            if (circling) {
                state = kTakeOff;
                headingTarget = 90.0f;
                headingStart = heading;
            }
        }
        break;
    case kCircle:
        circleAngle += dt;
        // One radian a second, so four rounds take about 25 seconds.
        if (circleAngle <= 8.0f * kPi) {
            const float theta = circleAngle;
            wing = Wave(wingPhase);
            position = FPoint(kCircleX + 130.0f * std::cos(theta),
                              kCircleY + 40.0f * std::sin(theta) - 5.0f * std::sin(wingPhase));
            // The direction of flight is a quarter turn ahead of the angle on the ellipse. At
            // angle 0 this is 90, the heading the take-off ended with.
            heading = theta * 180.0f / kPi + 90.0f;
            bound = 300.0f * std::sin(theta);
        } else {
            // The next leg starts wherever the circling stopped, and it leads to point 3.
            from = legStart = Vector3(position.x, position.y, 0.0f);
            target = 3;
            to = perches[target];
            circleAngle = 0.0f;
            takeOffProgress = 0.0f;
            state = kTakeOff;
            headingStart = heading;
        }
        break;
    default:
        break;
    }
}

void LSButterfly::AimHeading()
{
    const Vector3 d = to - from;
    // Avoids a division by zero. A goal equal to the start also lands here and gives -90.
    if (d.x == 0.0f)
        headingTarget = d.y > 0.0f ? 90.0f : -90.0f;
    else
        headingTarget = std::atan(d.y / d.x) * 180.0f / kPi + (d.x < 0.0f ? 180.0f : 0.0f);
    NormaliseHeadings();
    const float length = d.Length();
    // Speed is the share of the leg flown per second: a length of 350 gives 0.2, or five seconds.
    // The cap of 0.9 keeps short legs from being over at once. The length includes the difference
    // in bound.
    legSpeed = length > 0.0f ? std::min(70.0f / length, 0.9f) : 0.9f;
}

// Cuts both headings to whole degrees, then moves the target by a full turn if needed, so the turn
// takes the shorter way: from 350 to 10 the target becomes 370, a turn of 20.
void LSButterfly::NormaliseHeadings()
{
    headingStart = static_cast<float>(LSTrunc(headingStart) % 360);
    headingTarget = static_cast<float>(LSTrunc(headingTarget) % 360);
    if (headingTarget - headingStart > 180.0f)
        headingTarget -= 360.0f;
    else if (headingTarget - headingStart < -180.0f)
        headingTarget += 360.0f;
}

void LSButterfly::Arrive()
{
    // From here on target still names the point just reached, which the tests below depend on; the
    // next one is drawn at the end.
    from = to;
    if (target == 8) {
        if (state == kCircle) {
            target = static_cast<int>(static_cast<float>(perches.size() - 1) * Rand01());
            to = perches[target];
            state = kLeg;
        } else {
            legStart = Vector3(position.x, position.y, 0.0f);
            HandToLoadScreen("FlyAroundBoy", noScreenNoted);
            state = kCircle;
            circling = true;
        }
        return;
    }
    if (target == 1) {
        shadowOn = true;
        HandToLoadScreen("OnHand", noScreenNoted);
    } else if (target == 0 || target == 4) {
        HandToLoadScreen("OnBoy", noScreenNoted);
    }
    legStart = from;
    position = FPoint(from.x, from.y);
    bound = from.z;
    // The draw may give the same point again; AimHeading copes with a leg of no length.
    target = static_cast<int>(static_cast<float>(perches.size()) * Rand01());
    to = perches[target];
}

void LSButterfly::TakeOff()
{
    state = kTakeOff;
    wingSpeed = 10.0f;
    mayFly = true;
    legSpeed = 0.3f;
}

void LSButterfly::Startle(bool b)
{
    // In the air this does nothing, so a flight is not restarted halfway.
    if (state == kTakeOff || state == kLeg || state == kCircle)
        return;
    hurry = b;
    if (!b)
        return;
    hurryTimer = RandomFloat(0.3f, 0.5f);
    wingSpeed = 10.0f;
    state = kTakeOff;
    mayFly = true;
    legSpeed = 0.3f;
}

void LSButterfly::OnMouse(const IPoint& mouse)
{
    // With these states ruled out, the pointer only startles a butterfly that sits and has been
    // given leave to fly.
    if (!mayFly || state == kLand || state == kTakeOff || state == kLeg || state == kCircle)
        return;
    const float mx = static_cast<float>(mouse.x);
    const float my = static_cast<float>(mouse.y);
    if (position.x - 15.0f < mx && mx < position.x + 15.0f && position.y - 15.0f < my && my < position.y + 15.0f) {
        hurry = true;
        hurryTimer = RandomFloat(0.3f, 0.5f);
        TakeOff();
    }
}

IPoint LSButterfly::GetPosition() const
{
    return IPoint(LSTrunc(position.x), LSTrunc(position.y));
}

void LSButterfly::Draw()
{
    if (!texture)
        return;
    // The shadow goes first, so that the wings cover it.
    if (shadowOn)
        DrawShadow();
    DrawWings();
}

void LSButterfly::DrawShadow()
{
    if (!texture)
        return;
    PushColor(Color(0, 0, 0, static_cast<int>(std::floor(255.0f * shadowAlpha))));
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(position.x, position.y, 0.0f));
    // The higher bound is, the further the shadow drops below the body: 20 puts it 40 lower.
    renderDevice.Translate(Vector3(0.0f, -2.0f * bound, 0.0f));
    renderDevice.ScaleUniform(scale + 0.08f);
    renderDevice.Rotate(kXAxis, tilt);
    // The picture points along heading 90, which therefore needs no turn.
    renderDevice.Rotate(kZAxis, heading - 90.0f);
    DrawWing(texture, -0.9f * wing, false);
    // Close to the ground, with wings at or below level, one wing's shadow is enough.
    if (wing > 0.0f || bound > 10.0f)
        DrawWing(texture, 0.9f * wing, true);
    renderDevice.PopMatrix();
    PopColor();
}

void LSButterfly::DrawWings()
{
    if (!texture)
        return;
    const bool faded = alpha < 1.0f;
    if (faded)
        PushAlpha(alpha);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PushMatrix();
    const float halfHeight = 100.0f * kTanHalfView;
    const float halfWidth = halfHeight * 1024.0f / 768.0f;
    // A perspective for the wings alone: at the distance set below, half the view is 384 units
    // high and 512 wide, so one unit is one pixel of a 1024 x 768 screen.
    renderDevice.SetProjectionOffCenter(-halfWidth, halfWidth, -halfHeight, halfHeight, 100.0f, 10000.0f);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.LoadIdentity();
    renderDevice.SetDepthTest(true);
    renderDevice.Translate(Vector3(0.0f, 0.0f, -384.0f / kTanHalfView));
    renderDevice.PushMatrix();
    // The view is centred on the origin, so the middle of the screen is subtracted from the
    // position.
    renderDevice.Translate(Vector3(position.x - 512.0f, position.y - 384.0f, 0.0f));
    renderDevice.ScaleUniform(scale);
    renderDevice.Rotate(kXAxis, tilt);
    renderDevice.Rotate(kZAxis, heading - 90.0f);
    // Opposite angles raise both wings together, because the second one is mirrored.
    DrawWing(texture, -wing, false);
    DrawWing(texture, wing, true);
    renderDevice.PopMatrix();
    renderDevice.SetDepthTest(false);
    renderDevice.PopMatrix();
    // A matrix must be popped in the mode it was pushed in; world mode is set again afterwards for
    // whatever draws next.
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeProjection);
    renderDevice.PopMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    if (faded)
        PopAlpha();
}
