/*
 * Scene items that roll along a straight track when the pointer sweeps over them, either as a body
 * on turning wheels or as one turning picture, and a ball on a cord that can also be flicked off
 * its resting place. Each item keeps a RollTrack: MouseMove tests the hit and hands the pointer to
 * the track, Update steps the speed and place, and the draw, hit and position methods read that
 * place back. Turning is derived from the distance to the track's start and is not accumulated, so
 * it cannot drift away from the place. Pictures are drawn at the origin under a moved matrix, so
 * each HitTest first takes the same move off the point.
 */
#include "ispy/ISpyItemsRoll.h"

#include "ispy/ISpyKindAttributes.h"
#include "ispy/ISpyField.h"

#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <algorithm>
#include <cmath>

using namespace ispyattr;

namespace {

const float kPi = 3.14159265f;
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// Moves the value towards 0 by the step, not past it.
float Towards0(float value, float step)
{
    if (value > 0.0f)
        return std::max(0.0f, value - step);
    return std::min(0.0f, value + step);
}

// Dropping the fraction pulls both signs towards zero: 3.7 gives 3 and -3.7 gives -3.
int Whole(float v)
{
    return static_cast<int>(v); // towards zero
}

Render::Texture* Usable(Render::Texture* texture)
{
    return texture && texture->imageWidth > 0 && texture->imageHeight > 0 ? texture : nullptr;
}

// Gives null without an owner, for an empty name, or for a texture with no image area, so callers
// need only one null test before they draw or measure.
Render::Texture* FieldTexture(ISpyField* owner, const std::string& name)
{
    return owner && !name.empty() ? Usable(owner->GetTexture(name)) : nullptr;
}

void DrawAt(Render::Texture* texture, const IPoint& corner)
{
    texture->Bind(0, 0);
    texture->Draw(corner);
}

} // namespace

// ---- RollTrack ---------------------------------------------------------------------

void RollTrack::Read(TiXmlElement* element, const IPoint& position, const std::string& objectId)
{
    // Without attributes the track shrinks to the item's own position: Distance stays 0, so
    // nothing turns. With attributes the position is ignored, and a missing coordinate counts as 0
    // and is logged.
    TiXmlElement* a = Attributes(element);
    if (!a) {
        start = end = FPoint(position);
        return;
    }
    std::string missing;
    for (const char* name : {"pos0_x", "pos0_y", "pos1_x", "pos1_y"})
        if (!Has(a, name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        Log(objectId, "has a track without " + missing + "; 0 is used");
    start = FPoint(Place(Float(a, "pos0_x", 0.0f)), Place(Float(a, "pos0_y", 0.0f)));
    end = FPoint(Place(Float(a, "pos1_x", 0.0f)), Place(Float(a, "pos1_y", 0.0f)));
    push = Float(a, "AddV", 0.1f);
    reaction = Float(a, "reaction", 1.0f);
}

// The place on the track is the absolute value of u: 0 is the start, and both 1 and -1 are the
// end. A steady positive speed therefore carries the item from the start to the end, jumps u from
// 1 to -1 without a visible leap, and brings it back as u climbs to 0. Because of this folding a
// sweep must be multiplied by the sign of u, or the same stroke would push opposite ways on the
// two halves.
void RollTrack::Step(float dt)
{
    // The step is capped, so a long frame slows the roll down instead of throwing the item along
    // the track.
    const float c = std::min(dt, 0.01f);
    // Only sweeps across the track push, and always towards the side swept to.
    if (over)
        speed += Sign(u) * push * (pointer.x - lastPointer.x);
    // Friction takes 100 per second, and a speed under 1 stops dead so that the item comes to
    // rest. With c at 0.01 a speed of 60 falls to 59, and u then moves by 0.0001 * 59 = 0.0059
    // times the reaction.
    if (std::fabs(speed) < 1.0f)
        speed = 0.0f;
    else
        speed = Towards0(speed, 100.0f * c);
    u += c * c * speed * reaction;
    if (std::fabs(u) > 1.0f) {
        // Past an end: the place stays at the end and the same speed now
        // carries the item back, braked hard.
        u = u > 1.0f ? -1.0f : 1.0f;
        // The turn at the end costs twenty times the usual friction: with c at 0.01 a speed of 59
        // leaves as 39, and one of 20 or less stops there.
        if (std::fabs(speed) < 1.0f)
            speed = 0.0f;
        else
            speed = Towards0(speed, 2000.0f * c);
    }
    if (std::fabs(speed) > 100.0f)
        speed = Sign(speed) * 100.0f;
    if (std::isnan(u) || std::isnan(speed)) {
        u = 0.5f; // a tunable that is no number: back to the middle, at rest
        speed = 0.0f;
    }
}

void RollTrack::Pointer(const IPoint& point, bool hit)
{
    over = hit;
    // The old pointer must be saved before it is overwritten, since Step pushes by the difference
    // of the two.
    lastPointer = pointer;
    pointer = FPoint(point);
}

FPoint RollTrack::Point() const
{
    return LerpPoint(start, end, std::fabs(u));
}

float RollTrack::Distance() const
{
    return (Point() - start).Length();
}

IPoint RollTrack::WholePoint() const
{
    const FPoint p = Point();
    return IPoint(Whole(p.x), Whole(p.y));
}

// ---- RollWheel ---------------------------------------------------------------------

RollWheel::RollWheel(TiXmlElement* element, ISpyField* field, const std::string& itemId)
    : owner(field)
{
    const std::string name = Text(element, "texture");
    texture = FieldTexture(owner, name);
    if (!texture)
        Log(itemId, "has a wheel without a usable texture (\"" + name + "\"); it is not drawn");
    place = Vector3(static_cast<float>(PlaceInt(Int(element, "x", 0))), static_cast<float>(PlaceInt(Int(element, "y", 0))),
                    0.0f);
    radius = Float(element, "radius", 0.0f);
    // The negated comparison also catches a radius that is not a number. Turn repeats the test, so
    // such a wheel is still drawn but stays at angle 0.
    if (!(radius > 0.0f) || !std::isfinite(radius))
        Log(itemId, "has a wheel of radius \"" + Text(element, "radius") + "\"; it does not turn");
}

float RollWheel::Turn(float distance) const
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return 0.0f;
    // Rolling without slipping: the arc covered, divided by the radius, is the angle. A distance
    // of 10 on a radius of 20 gives -28.6 degrees.
    return -distance * 180.0f / (radius * kPi);
}

void RollWheel::Draw(float distance)
{
    if (!texture)
        return;
    const Vector3 half(static_cast<float>(texture->textureWidth) / 2.0f,
                       static_cast<float>(texture->textureHeight) / 2.0f, 0.0f);
    renderDevice.PushMatrix();
    renderDevice.Translate(place);
    // Moving to the middle, rotating and moving back makes the wheel turn about its own centre;
    // without the pair of moves it would swing round its corner.
    renderDevice.Translate(half);
    renderDevice.Rotate(kZAxis, Turn(distance));
    renderDevice.Translate(-half);
    DrawAt(texture, IPoint(0, 0));
    renderDevice.PopMatrix();
}

// ---- ISpyRoll ----------------------------------------------------------------------

ISpyRoll::ISpyRoll(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    for (TiXmlElement* wheel = a ? a->FirstChildElement("koleso") : nullptr; wheel;
         wheel = wheel->NextSiblingElement("koleso"))
        wheels.emplace_back(wheel, field, objectId);
    track.Read(element, position, objectId);
    bumpHeight = Float(a, "vibration", 0.0f);
    bumpFrequency = Float(a, "vibration_scale", 1.0f);
}

void ISpyRoll::Update(float dt)
{
    ISpyPurchase::Update(dt);
    track.Step(dt);
    // The bump follows the distance rolled, not the time, so an item at rest does not shake. A
    // value that is not finite is dropped because both the drawing and the hit test add it to the
    // place.
    bump = bumpHeight * std::sin(track.Distance() * bumpFrequency);
    if (!std::isfinite(bump))
        bump = 0.0f;
}

void ISpyRoll::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    // HitTest is virtual, so for a derived item the track is told about a hit on that item's own
    // shape.
    track.Pointer(point, HitTest(point));
}

bool ISpyRoll::HitTest(const IPoint& point)
{
    // Where it stands on its track, bumping as it rolls.
    IPoint standing;
    if (!ToPixel(track.Point() + FPoint(0.0f, bump), standing))
        return false;
    const IPoint moved = point - standing;
    // The body's picture is tried first. Only a miss goes on to the wheels, which are placed
    // relative to the same corner.
    if (ISpyItem::HitTest(moved))
        return true;
    IPoint pixel;
    if (!PicturePoint(moved, pixel))
        return false;
    // The wheels turn: each takes a click on its whole disc.
    for (const RollWheel& wheel : wheels) {
        if (!wheel.texture)
            continue;
        // The disc's radius is half the image width, while its centre comes from the texture size,
        // the same centre that Draw rotates about.
        const float half = static_cast<float>(wheel.texture->imageWidth) / 2.0f;
        const float dx = static_cast<float>(pixel.x) - wheel.place.x - static_cast<float>(wheel.texture->textureWidth) / 2.0f;
        const float dy = static_cast<float>(pixel.y) - wheel.place.y - static_cast<float>(wheel.texture->textureHeight) / 2.0f;
        if (dx * dx + dy * dy <= half * half)
            return true;
    }
    return false;
}

Vector3 ISpyRoll::GetShadePoint(const FPoint&, bool)
{
    const FPoint p = track.Point();
    return Vector3(p.x, p.y, 0.0f);
}

IPoint ISpyRoll::GetDrawPosition()
{
    // Whole units, and without the bump: whoever asks for the position gets a steady place while
    // the picture itself shakes.
    return track.WholePoint() + effectPoint;
}

IPoint ISpyRoll::GetPosition()
{
    return GetDrawPosition();
}

void ISpyRoll::DrawTexture()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(track.Point().ToVector3());
    renderDevice.Translate(Vector3(0.0f, bump, 0.0f));
    if (texture)
        DrawAt(texture, IPoint(0, 0));
    const float distance = track.Distance();
    for (RollWheel& wheel : wheels)
        wheel.Draw(distance);
    renderDevice.PopMatrix();
}

// ---- ISpyRollRotate ----------------------------------------------------------------

ISpyRollRotate::ISpyRollRotate(TiXmlElement* element, ISpyField* field)
    : ISpyPurchase(element, field)
{
    TiXmlElement* a = Attributes(element);
    track.Read(element, position, objectId);
    radius = Float(a, "Radius", 20.0f);
    if (!(radius > 0.0f) || !std::isfinite(radius))
        Log(objectId, "rolls with the radius \"" + Text(a, "Radius") + "\"; it does not turn");
    const std::string blick = Text(a, "blick");
    highlight = FieldTexture(owner, blick);
    if (!blick.empty() && !highlight)
        Log(objectId, "names the highlight \"" + blick + "\", which is not there");
}

float ISpyRollRotate::Turn() const
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return 0.0f;
    // With the default radius of 20, a distance of 62.8 is half the circumference and gives half a
    // turn, -180 degrees.
    return -(track.Distance() * 180.0f / radius / kPi);
}

void ISpyRollRotate::Update(float dt)
{
    ISpyPurchase::Update(dt);
    track.Step(dt);
}

void ISpyRollRotate::MouseMove(const IPoint& point)
{
    track.Pointer(point, HitTest(point));
}

bool ISpyRollRotate::HitTest(const IPoint& point)
{
    // The picture's turn is not undone here, so the point is tested against the picture as it lies
    // unturned.
    return ISpyItem::HitTest(point - track.WholePoint());
}

IPoint ISpyRollRotate::GetPosition()
{
    return GetDrawPosition();
}

Vector3 ISpyRollRotate::GetShadePoint(const FPoint&, bool)
{
    const FPoint p = track.Point();
    return Vector3(p.x, p.y, 0.0f);
}

IPoint ISpyRollRotate::GetDrawPosition()
{
    return track.WholePoint() + effectPoint;
}

void ISpyRollRotate::DrawRolling(float extraTurn)
{
    renderDevice.PushMatrix();
    renderDevice.Translate(track.Point().ToVector3());
    if (texture) {
        // The inner matrix holds the rotation about the picture's middle. It is popped before the
        // highlight is drawn, so the highlight travels with the item but does not turn with it.
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(static_cast<float>(texture->textureWidth) / 2.0f,
                                       static_cast<float>(texture->textureHeight) / 2.0f, 0.0f));
        renderDevice.Rotate(kZAxis, Turn());
        if (extraTurn != 0.0f)
            renderDevice.Rotate(kZAxis, extraTurn);
        DrawAt(texture, IPoint(-(texture->textureWidth / 2), -(texture->textureHeight / 2)));
        renderDevice.PopMatrix();
    }
    if (highlight)
        DrawAt(highlight, IPoint(0, 0));
    renderDevice.PopMatrix();
}

void ISpyRollRotate::DrawTexture()
{
    DrawRolling(0.0f);
}

// ---- ISpyRollRotateWater -----------------------------------------------------------

ISpyRollRotateWater::ISpyRollRotateWater(TiXmlElement* element, ISpyField* field)
    : ISpyRollRotate(element, field)
{
    TiXmlElement* a = Attributes(element);
    driftAcceleration = Float(a, "speed_scale", 1.0f);
    driftScale = Float(a, "path_scale", 1.0f);
}

// The base update must come first, because the track's new speed picks the branch. Rolling with a
// positive speed keeps driftSpeed at or below 0, and a negative one keeps it at or above 0; at
// rest it falls back to 0 by 1 per second.
void ISpyRollRotateWater::Update(float dt)
{
    ISpyRollRotate::Update(dt);
    const float rolling = track.speed;
    if (rolling > 0.001f) {
        driftSpeed += driftAcceleration * dt;
        if (driftSpeed > 0.0f)
            driftSpeed = 0.0f;
    } else if (rolling < -0.001f) {
        driftSpeed -= driftAcceleration * dt;
        if (driftSpeed < 0.0f)
            driftSpeed = 0.0f;
    } else {
        driftSpeed = Towards0(driftSpeed, dt);
        if (std::fabs(driftSpeed) < 0.001f)
            driftSpeed = 0.0f;
    }
    // This is the extra turn for the current frame only. It is replaced on each update and added
    // to the rolling angle when drawn, never summed up.
    driftStep = dt * driftSpeed * driftScale;
    if (!std::isfinite(driftStep))
        driftStep = 0.0f;
}

void ISpyRollRotateWater::DrawTexture()
{
    DrawRolling(driftStep);
}

// ---- ISpyBubble --------------------------------------------------------------------

ISpyBubble::ISpyBubble(TiXmlElement* element, ISpyField* field)
    : ISpyRoll(element, field)
{
    TiXmlElement* a = Attributes(element);
    swingTimeScale = Float(a, "rotate_time_scale", 1.0f);
    swingAmplitude = Float(a, "rotate_angle", 30.0f);
    const std::string cord = Text(a, "cord_tex");
    cordPicture = FieldTexture(owner, cord);
    if (!cord.empty() && !cordPicture)
        Log(objectId, "names the cord picture \"" + cord + "\", which is not there");
    cordPoint = Vector3(Place(Float(a, "cord_x", 0.0f)), Place(Float(a, "cord_y", 0.0f)), 0.0f);
    ballCentre = Vector3(Place(Float(a, "center_x", 0.0f)), Place(Float(a, "center_y", 0.0f)), 0.0f);
    // The cord is fastened at a place of the scene, kept relative to the
    // ball's corner.
    if (Has(a, "base_x") || Has(a, "base_y"))
        cordBase = FPoint(Place(Float(a, "base_x", 0.0f)) - static_cast<float>(origin.x),
                          Place(Float(a, "base_y", 0.0f)) - static_cast<float>(origin.y));
}

// Moves the ball along its track once, spends the collected sweeps once, and then runs the lift
// and the swing in short steps. Applying the sweeps inside the loop would make one stroke push
// harder on a slow frame.
void ISpyBubble::Update(float dt)
{
    ISpyRoll::Update(dt);
    if (state == Flying)
        size = 1.0f - phaseTime;

    // The sweeps made since the last update push once.
    if (sweepUp != 0.0f || sweepAcross != 0.0f) {
        // A negative sweepUp, a stroke towards smaller y, raises dropSpeed when sweepPush is
        // positive. Sideways strokes help only near the resting place: with sweepUp -10 and
        // sweepAcross 5, s is -11 at drop 0 but -10 at drop 2.
        float s = sweepUp;
        if (drop < 1.0f)
            s -= 0.2f * sweepAcross;
        dropSpeed -= sweepPush * s;
        sweepUp = 0.0f;
        sweepAcross = 0.0f;
    }

    // A frame longer than a step runs as many steps as it holds.
    const float total = std::isfinite(dt) ? dt : 0.0f;
    // The small subtraction stops rounding from adding a step when the frame is an exact multiple
    // of kStep. A frame of 2.5 steps runs 3 equal ones, so the whole time is still covered; past
    // 1000 steps each one grows longer instead.
    const int steps = total > kStep ? std::min(1000, static_cast<int>(std::ceil(total / kStep - 1.0e-4f))) : 1;
    const float h = total / static_cast<float>(std::max(1, steps));
    for (int i = 0; i < steps; ++i)
        Step(h);
}

// Here drop is how far the ball is from its resting place, where 1 stands for 20 units towards
// smaller y. A constant pull brings it back to 0, where it bounces with 0.7 of its speed: -100
// becomes 70.
void ISpyBubble::Step(float h)
{
    if (dropSpeed > -1200.0f)
        dropSpeed -= 1000.0f * h;
    if (std::fabs(dropSpeed) > 1500.0f)
        dropSpeed = Sign(dropSpeed) * 1500.0f;
    // The step enters squared, so the motion depends on the step's length, which is why Update
    // cuts long frames up. With h at 0.01 a dropSpeed of 500 adds 0.05, drawn as 1 unit.
    drop += h * h * dropSpeed;
    if (drop < 0.0f && dropSpeed < 0.0f)
        dropSpeed = -0.7f * dropSpeed; // the bounce
    else if (drop > 15.0f)
        dropSpeed -= 10000.0f * h;     // the cord pulls it back
    // This has to follow the bounce test, which needs to see the value below 0.
    drop = std::max(drop, 0.0f);
    if (!std::isfinite(drop) || !std::isfinite(dropSpeed)) {
        drop = 0.0f; // at rest in its place
        dropSpeed = 0.0f;
    }

    // Only a value strictly between 0 and 1 fades, so a cord at full strength stays until
    // AcceptMessage sets it to 0.99. It is then gone in about a second.
    if (cordAlpha > 0.0f && cordAlpha < 1.0f)
        cordAlpha = std::max(0.0f, cordAlpha - h);

    swingTime += h * swingTimeScale;
    const float raw = std::sin(swingTime + swingTimeScale) * swingAmplitude;
    // The share of the swing grows by 4 per second under the pointer and always loses 0.15 per
    // second while above 0, so it fills in about a quarter of a second and dies away in under 7.
    // The sine runs on regardless; with an amplitude of 30 and a share of 0.5 the ball swings up
    // to 15 degrees.
    if (ballOver)
        swing = std::min(1.0f, swing + 4.0f * h);
    if (swing > 0.0f)
        swing -= 0.15f * h;
    swingAngle = raw * swing;
    if (!std::isfinite(swingAngle))
        swingAngle = 0.0f;
}

// Tells what part of the pointer's way lay over the ball, so a fast stroke that jumps across it
// between two events still counts. A move of 40 units with 10 samples on the ball gives 0.25.
float ISpyBubble::ShareOver(const FPoint& from, const FPoint& to)
{
    // The way is looked at in steps of a unit (at most 2048 of them).
    const FPoint way = to - from;
    const float length = std::max(std::fabs(way.x), std::fabs(way.y));
    if (!std::isfinite(length))
        return 0.0f;
    const int samples = std::max(1, std::min(2048, static_cast<int>(std::ceil(length))));
    int over = 0;
    // The starting point is left out, as it was the last sample of the move before. A move of no
    // length tests just its end.
    for (int i = 1; i <= samples; ++i) {
        IPoint at;
        if (ToPixel(from + way * (static_cast<float>(i) / static_cast<float>(samples)), at) && HitTest(at))
            ++over;
    }
    return static_cast<float>(over) / static_cast<float>(samples);
}

void ISpyBubble::MouseMove(const IPoint& point)
{
    ISpyRoll::MouseMove(point);
    ballOver = HitTest(point);
    const FPoint to(point);
    const float share = ShareOver(ballPointer, to);
    if (share > 0.0f) {
        // Moves add up until the next Update, each weighted by the part that touched the ball: 20
        // units towards smaller y with a share of 0.5 add -10. Across counts the size alone, so
        // strokes to and fro do not cancel out.
        sweepUp += (to.y - ballPointer.y) * share;
        sweepAcross += std::fabs(to.x - ballPointer.x) * share;
    }
    ballLastPointer = ballPointer;
    ballPointer = to;
}

bool ISpyBubble::HitTest(const IPoint& point)
{
    if (state == Flying)
        return false;
    // Takes off the lift here and leaves the track place and bump to the base. At drop 1.5 the
    // ball is drawn 30 units towards smaller y, so 30 is added to the point's y.
    return ISpyRoll::HitTest(point - IPoint(0, Whole(-20.0f * drop)));
}

IPoint ISpyBubble::GetPosition()
{
    return GetDrawPosition();
}

Vector3 ISpyBubble::GetShadePoint(const FPoint&, bool)
{
    const FPoint p = track.Point();
    return Vector3(p.x, p.y - 20.0f * drop, 0.0f) * size;
}

IPoint ISpyBubble::GetDrawPosition()
{
    const IPoint p = ISpyRoll::GetDrawPosition() + IPoint(0, Whole(-20.0f * drop));
    // The size scales the place as well, so while the ball flies its position closes in on the
    // origin as the size falls from 1.
    return (FPoint(p) * size).ToIPoint();
}

void ISpyBubble::AcceptMessage(const Message& message)
{
    if (message.is("ShadowDisapp") && message.getData() == objectId)
        cordAlpha = 0.99f; // the cord starts to fade
    ISpyRoll::AcceptMessage(message);
}

void ISpyBubble::DrawCord(float share)
{
    const FPoint p = track.Point();
    FPoint end(cordPoint.x + p.x, cordPoint.y + p.y - 20.0f * drop);
    // The end follows the cord's place on the ball as the ball swings.
    const FPoint d(cordPoint.x - ballCentre.x, cordPoint.y - ballCentre.y);
    // Taking d away gives the ball's centre, and adding it back rotated gives the fastening point
    // as DrawTexture turns it. Without this the cord would come loose from a swinging ball.
    end = end - d + d.Rotated(swingAngle * kPi / 180.0f);

    renderDevice.PushMatrix();
    PushAlpha(cordAlpha * share);
    PushColor(Color(104, 81, 47, 255));
    // The curve's bend is 0 at both ends and greatest halfway, where a drop of 2 shifts it by 20
    // units. Twenty straight pieces approximate it.
    auto at = [&](float t) { return LerpPoint(cordBase, end, t) - FPoint(0.0f, std::sin(t * kPi) * 10.0f * drop); };
    for (int i = 1; i <= 20; ++i) {
        const FPoint a = at(static_cast<float>(i - 1) / 20.0f);
        const FPoint b = at(static_cast<float>(i) / 20.0f);
        // Lines are drawn untextured, and texturing must be back on before the pictures that
        // follow.
        Render::TextureUploader::SetTexturing(false);
        DrawLine(a.x, a.y, b.x, b.y);
        Render::TextureUploader::SetTexturing(true);
    }
    PopColor();
    PopAlpha();
    renderDevice.PopMatrix();
}

void ISpyBubble::DrawTexture()
{
    renderDevice.PushMatrix();
    // A soft line: three strokes side by side.
    renderDevice.PushMatrix();
    const float shifts[3] = {-0.5f, 0.0f, 0.5f};
    const float shares[3] = {0.25f, 0.5f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(shifts[i], 0.0f, 0.0f));
        // The cord is drawn before the matrix moves to the ball, since its points already include
        // the track place and the lift. It thus lies beneath the ball's picture.
        DrawCord(shares[i]);
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();

    const FPoint p = track.Point();
    renderDevice.Translate(Vector3(0.0f, -20.0f * drop * size, 0.0f));
    renderDevice.Translate(Vector3(p.x, p.y, 0.0f) * size);
    renderDevice.Translate(ballCentre);
    renderDevice.Rotate(kZAxis, swingAngle);
    renderDevice.Translate(-ballCentre);
    if (cordPicture) {
        renderDevice.PushMatrix();
        renderDevice.Translate(cordPoint);
        // Subtracting swingAngle cancels the ball's rotation, leaving the picture a swing of its
        // own: half as wide and 0.785 radians, an eighth of a cycle, behind. With an amplitude of
        // 30 and a full share, when the ball stands at 30 degrees this picture stands at about
        // 10.6.
        renderDevice.Rotate(kZAxis, swingAmplitude * 0.5f * std::sin(swingTime + swingTimeScale - 0.785f) * swing -
                                        swingAngle);
        DrawAt(cordPicture, IPoint(-(cordPicture->textureWidth / 2), -cordPicture->textureHeight));
        renderDevice.PopMatrix();
    }
    if (texture)
        DrawAt(texture, IPoint(0, 0));
    renderDevice.PopMatrix();
}
