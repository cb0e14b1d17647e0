/*
 * Swings pictures in a scene when the pointer brushes them, in two ways. The first is a free
 * pendulum: Moving::Update turns the pointer's horizontal travel into angular speed, and
 * SwingPendulum moves, damps and settles it. The second is a bounded swing: MouseMove records two
 * pointer places and whether the item is hit, and UpdateSwing turns their gap into a position from
 * -1 to 1 that scales the largest angle. Drawing, hit tests and the offsets for children read the
 * same angle, so a change to the drawing's transforms has to be matched in HitTest and
 * GetShadePoint.
 */
#include "ispy/ISpyMovingPurchase.h"

#include "ispy/ISpyAttributes.h"
#include "ispy/ISpyField.h"

#include "app/Input.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265f;
const float kRadians = kPi / 180.0f;

// The screen the pointer pushes within.
bool OnScreen(const IPoint& p)
{
    return p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768;
}

void DrawAt(Render::Texture* texture, const IPoint& corner)
{
    texture->Bind(0, 0);
    texture->Draw(corner);
}

// (R(angle) v - v, angle): how far a point at v from a centre moves when it
// is turned by the angle (degrees) about that centre.
Vector3 TurnOffset(const FPoint& v, float angle)
{
    // The result is a displacement, so a point at the centre itself does not move. For example v =
    // (10, 0) turned by 180 degrees gives (-20, 0, 180).
    const FPoint turned = v.Rotated(angle * kRadians);
    return Vector3(turned.x - v.x, turned.y - v.y, angle);
}

float SignOf(float value)
{
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

} // namespace

// The angle moves first and the pull then uses the new angle; taking both from the old values
// would make the swing gain energy. With dt = 0.05, angle = 0 and speed = 2 the angle becomes 1,
// friction takes 0.075 and the pull 0.065, which leaves a speed of 1.86.
void SwingPendulum(float& angle, float& speed, float& time, float dt, float rest)
{
    const float h = dt < 0.1f ? dt : 0.1f;
    angle += speed * h * 10.0f;
    // Both branches hold the same formulas; the second has 0.1 in place of dt, so a long frame
    // moves the pendulum by no more than 0.1 s.
    if (dt < 0.1f) {
        // Friction takes a fixed amount, not a share of the speed. It is left out near standstill,
        // where it could carry the speed past zero and reverse it.
        if (std::fabs(speed) > 0.1f)
            speed -= SignOf(speed) * 1.5f * dt;
        speed -= dt * angle * 1.3f;
    } else {
        if (std::fabs(speed) > 0.1f)
            speed -= SignOf(speed) * 0.15f;
        speed -= angle * 1.3f * 0.1f;
    }
    // Both have to be small: the angle alone is small at each pass through the middle, the speed
    // alone at each turning point. The exact zeros matter, since IsMoving compares the speed with
    // 0.
    if (std::fabs(angle) < rest && std::fabs(speed) < rest) {
        angle = 0.0f;
        speed = 0.0f;
    }
    // The clock takes the whole dt, not the capped step.
    time += dt;
}

// ---- Moving ------------------------------------------------------------------------

Moving::Moving(TiXmlElement* element, ISpyField* owner)
    : field(owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    thingTexture = Texture(owner, attributes, "ThingResource");
    backTexture = Texture(owner, attributes, "ThingResource1");
    const char* const rectangle[] = {"CenterX",   "CenterY",           "RectHeight",
                                     "RectWidth", "TranslationPointX", "TranslationPointY"};
    // The rectangle is all or nothing: with one attribute absent, the centre, size and pivot keep
    // their defaults, and the constructor of ISpyMovingPurchase fills them in.
    rectangleRead = std::all_of(std::begin(rectangle), std::end(rectangle),
                                [attributes](const char* name) { return Has(attributes, name); });
    if (rectangleRead) {
        centre = IPoint(Int(attributes, "CenterX", 0), Int(attributes, "CenterY", 0));
        rectHeight = Float(attributes, "RectHeight", 0.0f);
        rectWidth = Float(attributes, "RectWidth", 0.0f);
        pivot = IPoint(Int(attributes, "TranslationPointX", 0), Int(attributes, "TranslationPointY", 0));
    }
    // The presence of "AddV" matters as well as its value: without it ISpyMovingPurchase::Update
    // never runs the pendulum.
    pushEnabled = Has(attributes, "AddV");
    pushFactor = Float(attributes, "AddV", 1.0f);
    if (Has(attributes, "xx") && Has(attributes, "yy"))
        shift = FPoint(Distance(Float(attributes, "xx", 0.0f)), Distance(Float(attributes, "yy", 0.0f)));
    drawScale = Float(attributes, "Scale", 1.0f);
    shadowTexture = Texture(owner, attributes, "ten");
    reversed = Has(attributes, "rev");
}

Moving::~Moving() = default;

bool Moving::IsAtTarget(const IPoint& p)
{
    // The comparison is strict, so a rectangle of zero size is never hit. With centre.x = 200 and
    // a width of 100, x from 151 to 249 lies inside.
    return std::fabs(static_cast<float>(centre.x - p.x)) < rectWidth / 2.0f &&
           std::fabs(static_cast<float>(centre.y - p.y)) < rectHeight / 2.0f;
}

void Moving::Draw()
{
    const float a = DrawnAngle();
    const Vector3 shiftBy(shift.x, shift.y, 0.0f);
    const Vector3 pivotAt(static_cast<float>(pivot.x), static_cast<float>(pivot.y), 0.0f);

    renderDevice.PushMatrix();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    // The scale covers all three pictures, while the shift and the swing below apply to the shadow
    // and the thing but not to the back.
    renderDevice.Scale(drawScale, drawScale, drawScale);
    if (backTexture)
        DrawAt(backTexture, IPoint(0, 0));

    if (shadowTexture) {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(shiftBy);
        // The shadow's offset is applied before the turn, so it falls to the same side whatever
        // the angle.
        renderDevice.Translate(pivotAt - Vector3(3.0f, 2.0f, 0.0f));
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), a);
        DrawAt(shadowTexture, IPoint(-pivot.x, -pivot.y));
        renderDevice.PopMatrix();
    }

    if (thingTexture) {
        renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
        renderDevice.PushMatrix();
        renderDevice.Translate(shiftBy);
        renderDevice.Translate(pivotAt);
        // The turn is about the current origin, which now stands at the pivot; drawing the picture
        // from minus the pivot keeps that point of it still.
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), a);
        DrawAt(thingTexture, IPoint(-pivot.x, -pivot.y));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

void Moving::Update(float dt)
{
    mouse = Core::InputState::GetMousePos();
    const IPoint m = mouse;
    if (OnScreen(m)) {
        const float dx = static_cast<float>(lastMouse.x - m.x);
        const float k = std::fabs(dx) * 0.25f;
        // A previous coordinate of 0 is taken as no earlier place, and the push becomes zero
        // instead of a jump from the screen's edge.
        const float e = lastMouse.x == 0 || lastMouse.y == 0 ? 0.0f : pushFactor * dx * dx;
        if (IsAtTarget(m)) {
            const float f = std::max(8.0f, std::sqrt(k));
            // A pendulum already at speed 2 or more gets no further push, so repeated brushing
            // cannot wind it up without bound.
            if (std::fabs(angularSpeed) < 2.0f) {
                // The push grows with the pointer's travel since the last update. For 30 units and
                // a factor of 1, sqrt(e) is 30 and f is 8, so l = 0.16 and the speed changes by
                // about 0.13. Travel long enough to bring l to 2 counts as a jump and is ignored.
                const float l = std::sqrt(e) / 30.0f * f * 0.5f / 25.0f * pushFactor;
                if (l < 2.0f)
                    PushPendulum(angularSpeed, l / 1.2f, lastMouse.x, m.x);
            }
        }
    }
    // Stored even when the pointer is off the screen or the target, so that the next push measures
    // one update's travel and not the whole way since the last touch.
    lastMouse = mouse;
    SwingPendulum(swingAngle, angularSpeed, time, dt, 0.1f);
}

bool Moving::IsMoving()
{
    return angularSpeed != 0.0f;
}

bool Moving::HitTest(const IPoint&)
{
    // The bare pendulum claims no point; ISpyMovingPurchase overrides this together with the
    // HitTest of its other base.
    return false;
}

Vector3 Moving::GetMoveOffset(const FPoint& p, bool rotating)
{
    const float a = DrawnAngle();
    const FPoint pivotAt(pivot);
    if (rotating)
        return Vector3(pivotAt.x - p.x, pivotAt.y - p.y, a);
    return TurnOffset(p - pivotAt, a);
}

// ---- ISpyMovingPurchase ------------------------------------------------------------

ISpyMovingPurchase::ISpyMovingPurchase(TiXmlElement* element, ISpyField* owner)
    : Moving(element, owner)
    , ISpyPurchase(element, owner)
{
    using namespace ISpyAttributes;
    // Moving is the first base and is built before the item's own picture is known, so this
    // fallback has to wait until both bases exist.
    if (!thingTexture)
        thingTexture = texture;
    // Each coordinate falls back by itself, and a given value below 1 is replaced just like an
    // absent one.
    if (centre.x < 1)
        centre.x = position.x;
    if (centre.y < 1)
        centre.y = position.y;
    // Comparing a value with itself catches NaN, which would pass the size checks. Without a
    // picture the size becomes 0 and the pointer can no longer push the item.
    if (rectHeight < 1.0f || rectWidth < 1.0f || !(rectHeight == rectHeight) || !(rectWidth == rectWidth)) {
        rectHeight = texture ? static_cast<float>(texture->GetBitmapRect().height) : 0.0f;
        rectWidth = texture ? static_cast<float>(texture->GetBitmapRect().width) : 0.0f;
        TiXmlElement* attributes = Of(element);
        // Read again here because Moving takes the pivot only along with a complete rectangle.
        if (Has(attributes, "TranslationPointX") && Has(attributes, "TranslationPointY")) {
            pivot = IPoint(Int(attributes, "TranslationPointX", 0), Int(attributes, "TranslationPointY", 0));
        } else {
            pivot = IPoint(0, 0);
            Log("the swinging item \"" + objectId +
                "\" has no rectangle and no \"TranslationPointX\" and \"TranslationPointY\"; it swings about its "
                "corner");
        }
    }
}

void ISpyMovingPurchase::DrawTexture()
{
    Moving::Draw();
}

void ISpyMovingPurchase::Update(float dt)
{
    ISpyPurchase::Update(dt);
    if (pushEnabled)
        Moving::Update(dt);
}

bool ISpyMovingPurchase::HitTest(const IPoint& point)
{
    IPoint pixel;
    if (alwaysHit)
        return true;
    // HitTest divides by the scale, so a zero or non-finite one has to be turned away first.
    if (!PicturePoint(point, pixel) || drawScale == 0.0f || !std::isfinite(drawScale))
        return false;
    // Undo the drawing: scaled, the back picture as it is, the thing turned
    // about the pivot.
    const FPoint p = FPoint(pixel) / drawScale;
    IPoint back, thing;
    if (backTexture && ToPixel(p, back) && backTexture->IsOpaque(back.x, back.y))
        return true;
    const FPoint pivotAt(pivot);
    // Draw's steps undone in reverse order: the shift and pivot come off, the turn is reversed,
    // and the pivot is added back to reach the picture's own pixels. The shadow is not tested.
    return thingTexture && ToPixel((p - shift - pivotAt).Rotated(-DrawnAngle() * kRadians) + pivotAt, thing) &&
           thingTexture->IsOpaque(thing.x, thing.y);
}

Vector3 ISpyMovingPurchase::GetShadePoint(const FPoint& point, bool rotating)
{
    // The pivot is measured from the item's corner, so the point has to be brought to the same
    // base before the two are compared.
    const FPoint q = point - FPoint(origin);
    return GetMoveOffset(q, rotating) + ISpyPurchase::GetShadePoint(q, false);
}

// ---- ISpySwingingPurchase ----------------------------------------------------------

ISpySwingingPurchase::ISpySwingingPurchase(TiXmlElement* element, ISpyField* owner)
    : ISpyPurchase(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    if (Has(attributes, "TranslationPointX") && Has(attributes, "TranslationPointY"))
        pivot = Vector3(Float(attributes, "TranslationPointX", 0.0f), Float(attributes, "TranslationPointY", 0.0f),
                        0.0f);
    // Without "angle_max" the picture stays upright, because the swing position is multiplied by
    // 0.
    maxAngle = Float(attributes, "angle_max", 0.0f);
    pushFactor = Float(attributes, "AddV", 1.0f);
    if (Has(attributes, "rect_x") && Has(attributes, "rect_y") && Has(attributes, "rect_w") &&
        Has(attributes, "rect_h"))
        sensitiveRect = IRect(Int(attributes, "rect_x", 0), Int(attributes, "rect_y", 0),
                              Int(attributes, "rect_w", 0), Int(attributes, "rect_h", 0));
    weight = Float(attributes, "ves", 1.0f);
    friction = Float(attributes, "trenie", 1.0f);
    reaction = Float(attributes, "reaction", 1.0f);
}

bool ISpySwingingPurchase::HitTest(const IPoint& point)
{
    // This rectangle is compared with the scene point directly and does not swing along with the
    // picture. Both edges count: x = 10 with a width of 5 takes 10 to 15. An empty rectangle is
    // skipped and leaves the decision to the picture.
    const IRect& r = sensitiveRect;
    // Wide for the sum: the rectangle comes from the scene file as it is.
    const bool inside = r.width > 0 && r.height > 0 && point.x >= r.x && point.y >= r.y &&
                        static_cast<long long>(point.x) <= static_cast<long long>(r.x) + r.width &&
                        static_cast<long long>(point.y) <= static_cast<long long>(r.y) + r.height;
    if (inside || alwaysHit)
        return true;
    // The picture as it swings: turned back about the pivot.
    IPoint pixel;
    if (!texture || !PicturePoint(point, pixel))
        return false;
    const FPoint pivotAt(pivot.x, pivot.y);
    IPoint q;
    return ToPixel((FPoint(pixel) - pivotAt).Rotated(-swingAngle * kRadians) + pivotAt, q) &&
           texture->IsOpaque(q.x, q.y);
}

Vector3 ISpySwingingPurchase::GetShadePoint(const FPoint& point, bool rotating)
{
    const FPoint q = point - FPoint(origin);
    if (rotating)
        return Vector3(pivot.x - q.x, pivot.y - q.y, swingAngle) + ISpyPurchase::GetShadePoint(q, true);
    return TurnOffset(q - FPoint(pivot.x, pivot.y), swingAngle) + ISpyPurchase::GetShadePoint(q, false);
}

// Speed, position and angle are advanced in this order, once per call. A frame of 0.03 s still
// moves the swing by 0.01 s, so it runs slower at low frame rates; the returned step lets the
// caller keep its own clock in time with it.
float ISpySwingingPurchase::UpdateSwing(float dt)
{
    ISpyPurchase::Update(dt);
    const float h = dt <= kMaxStep ? dt : kMaxStep;
    // The push is the gap between the two places MouseMove stored. A gap of 5 at h = 0.01 and a
    // factor of 1 adds 50 to the speed, which then moves the position by 0.025 at a reaction of 1.
    if (mouseOver)
        swingSpeed += h * static_cast<float>(currentMouse.x - previousMouse.x) * pushFactor * 1000.0f;
    swingPosition += h * swingSpeed * 0.05f * reaction;
    const float s = std::sin(std::fabs(swingAngle) * kRadians);
    // The pull towards the middle grows with the sine of the angle from the previous step; the
    // added 0.01 keeps some pull when the angle is near zero.
    swingSpeed += SignOf(-swingPosition) * weight * h * 500.0f * (s + 0.01f);
    swingSpeed += SignOf(-swingSpeed) * h * friction * 5.0f;
    // The ends stop the swing dead: the speed is cleared, and the pull brings the item back from
    // there.
    if (std::fabs(swingPosition) > 1.0f) {
        swingPosition = SignOf(swingPosition);
        swingSpeed = 0.0f;
    }
    swingAngle = maxAngle * swingPosition;
    return h;
}

void ISpySwingingPurchase::PushSwingMatrix()
{
    // Moves the pivot to the origin, turns, and moves it back. The matrix stays pushed so that a
    // caller can draw more pictures that swing along.
    renderDevice.PushMatrix();
    renderDevice.Translate(pivot);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), swingAngle);
    renderDevice.Translate(-pivot);
    if (texture) {
        texture->Bind(0, 0);
        texture->Draw(IPoint(0, 0));
    }
}

// ---- ISpyMovingPurchase2 -----------------------------------------------------------

ISpyMovingPurchase2::ISpyMovingPurchase2(TiXmlElement* element, ISpyField* owner)
    : ISpySwingingPurchase(element, owner)
{
}

void ISpyMovingPurchase2::DrawTexture()
{
    PushSwingMatrix();
    renderDevice.PopMatrix();
}

void ISpyMovingPurchase2::Update(float dt)
{
    UpdateSwing(dt);
}

void ISpyMovingPurchase2::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    mouseOver = HitTest(point);
    // The first move over the item after the pointer was off the screen's
    // left edge starts from here, not from there.
    if (mouseOver && (previousMouse.x <= 0 || currentMouse.x <= 0)) {
        // With both places equal, the shift below leaves a gap of zero and this move gives no
        // push.
        previousMouse = point;
        currentMouse = point;
    }
    previousMouse = currentMouse;
    currentMouse = point;
}

// ---- ISpyMovingWithLight -----------------------------------------------------------

ISpyMovingWithLight::ISpyMovingWithLight(TiXmlElement* element, ISpyField* owner)
    : ISpySwingingPurchase(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    lightTexture = Texture(owner, attributes, "light");
    // The time scale is read only together with a light; a tongue without one flickers at a scale
    // of 1.
    if (Has(attributes, "light"))
        timeScale = Float(attributes, "time_scale", 1.0f);
    tongueTexture = Texture(owner, attributes, "tongue");
    if (Has(attributes, "tongue"))
        tonguePoint = Vector3(Float(attributes, "tongue_x", 0.0f), Float(attributes, "tongue_y", 0.0f), 0.0f);
}

void ISpyMovingWithLight::DrawTexture()
{
    PushSwingMatrix();
    const float T = time;
    const float b = std::sin(T + 0.34f);
    // The slow part runs from 0.6 to 0.9 and the fast one adds up to 0.1 either way, so the value
    // stays between 0.5 and 1. At T = 0 it is 0.75. It sets both the light's opacity and the
    // tongue's size, which keeps them in step.
    const float l = std::min(1.0f, (std::sin(0.43f * T) * b + 1.0f) * 0.15f + 0.6f +
                                       0.1f * std::sin(10.0f * T) * std::sin(7.39f * T + 0.01f * swingAngle));
    if (tongueTexture) {
        PushAlpha(ISpyAttributes::Opacity(0.75f + 0.25f * std::sin(0.3f * T) * b));
        renderDevice.PushMatrix();
        renderDevice.Translate(tonguePoint);
        renderDevice.Scale(l, l, l);
        tongueTexture->Bind(0, 0);
        // Centred across and starting at the tongue's point, so the scaling stretches it from
        // where it is attached.
        tongueTexture->Draw(IPoint(-tongueTexture->GetTextureRect().width / 2, 0));
        renderDevice.PopMatrix();
        PopAlpha();
    }
    if (lightTexture) {
        PushAlpha(ISpyAttributes::Opacity(l));
        lightTexture->Bind(0, 0);
        lightTexture->Draw(IPoint(0, 0));
        PopAlpha();
    }
    // Closes the matrix left open by PushSwingMatrix; the light and tongue above had to be drawn
    // before this to swing with the item.
    renderDevice.PopMatrix();
}

void ISpyMovingWithLight::Update(float dt)
{
    // The flicker advances by the capped step, so after a long frame it does not leap ahead of the
    // swing.
    const float h = UpdateSwing(dt);
    time += h * timeScale;
}

void ISpyMovingWithLight::MouseMove(const IPoint& point)
{
    ISpyPurchase::MouseMove(point);
    mouseOver = HitTest(point);
    previousMouse = currentMouse;
    currentMouse = point;
}
