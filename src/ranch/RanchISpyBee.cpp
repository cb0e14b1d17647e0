/*
 * Moves a bee through its hidden, rising, flying and done states, with positions kept as offsets
 * from the item's x and y. ChooseNextStep sets up a rest or a flight, and UpdateSearch runs a
 * timer against its duration, asking for the next step when the time is up. A "Find" message
 * starts the escape through StartEscape, after which UpdateSearch alone drives the changes of
 * state. Drawing and hit testing read the offset that the last update left behind.
 */
#include "ranch/RanchISpyBee.h"

#include "fauna/HivePoints.h"
#include "fauna/RanchCreatures.h"
#include "hub/RanchISpyPanel.h"
#include "ranch/RanchISpy.h"

#include "core/Random.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

} // namespace

RanchISpyBee::RanchISpyBee(const GardenXmlNode* element, const std::string& name) : RanchISpyItem(element, name)
{
    // The box ends must be read before any random point is drawn from them, and ChooseNextStep
    // needs the box, the eyes and a target already in place.
    body.LoadTextures();
    eyes = BeeEye();
    ReadItemEnds(element, box0, box1);
    offset = start = RandomPointInBox(box0, box1);
    target = RandomPointInBox(box0, box1);
    timeScale = ReadItemTimeScale(element, 0.5f);
    ChooseNextStep();
    curveScale = 1.0f;
    phase = 0.0f;
    // With a period of zero the first buzzing update flips the show flag at once and draws a real
    // period.
    bodyPeriod = 0.0f;
}

// Copies the running state too, so a clone taken in mid-flight carries on from the same point. A
// field added to the class has to be added here as well, or clones keep its default.
RanchISpyItem* RanchISpyBee::Clone() const
{
    RanchISpyBee* copy = new RanchISpyBee();
    copy->CopyItemFields(*this);
    copy->beeState = beeState;
    copy->kind = kind;
    copy->path = path;
    copy->body = body;
    copy->eyes = eyes;
    copy->flightMode = flightMode;
    copy->phase = phase;
    copy->bodyPeriod = bodyPeriod;
    copy->start = start;
    copy->target = target;
    copy->offset = offset;
    copy->box0 = box0;
    copy->box1 = box1;
    copy->timer = timer;
    copy->duration = duration;
    copy->previousX = previousX;
    copy->swing = swing;
    copy->rotation = rotation;
    copy->wobble = wobble;
    copy->timeScale = timeScale;
    return copy;
}

void RanchISpyBee::ChooseNextStep()
{
    timer = 0.0f;
    int choice = RandomInt(0, 3);
    // Only a choice of 1 means rest. Leaving 0 in the range while the lid moves makes a rest less
    // likely.
    if (!eyes.IsLidMoving())
        choice = RandomInt(1, 3);
    flightMode = choice == 1 ? Resting : Buzzing;
    eyes.SetBlinkMode(true, 1);
    body.SetShowFlag(true);
    if (flightMode == Resting) {
        // 10 to 30 units of scaled time: at a time scale of 0.5 the rest lasts 20 to 60 seconds.
        // Start and target stay as they are for the next flight.
        duration = 10.0f + 20.0f * RandomFloat(0.0f, 1.0f);
        return;
    }
    duration = RandomFloat(3.0f, 5.0f);
    // Each new flight begins where the last one was heading, so consecutive flights join up.
    start = target;
    target = RandomPointInBox(box0, box1);
    eyes.SetLookMode(start, target, 1);
    body.SetStateDelay(0.0f);
    swing = RandomFloat(2.0f, 7.0f);
}

// Sets up the rise from the current offset to a hive point. The kind drawn here is used again in
// UpdateSearch to pick the bee point and the shape of the second flight, so it must not change in
// between.
void RanchISpyBee::StartEscape()
{
    timeScale = 1.0f;
    eyes.SetBlinkMode(RandomInt(0, 10) < 6, 0);
    offset.z = yBound;
    beeState = Rising;
    start = offset;
    kind = RandomInt(0, 3);
    // The hive point is in scene coordinates; taking off x and y makes it an offset like start.
    target = GetRandomHivePoint(kind) - Vector3(x, y, 0.0f);
    const float d = start.Distance(target);
    wobble = 0.2f * d;
    // A distance of 1000 gives 1200 / 250 = 4.8 seconds; below 625 the minimum of 3 applies. The
    // random factor then varies the result by up to a tenth.
    duration = std::max((0.2f * d + d) / 250.0f, 3.0f) * RandomFloat(0.9f, 1.1f);
    body.SetShowFlag(false);
    body.UpdateWingState(start.x, target.x);
    body.SetStateDelay(0.0f);
    eyes.SetLookMode(start, target, 1);
    timer = 0.0f;
}

// Returns true only on calls after the bee is done; the update that finishes the flight still
// returns false.
bool RanchISpyBee::UpdateSearch(float dt)
{
    phase += dt;
    if (beeState == Done)
        return true;
    timer += dt * timeScale;
    // A step of no length is over at once.
    const float u = duration > 0.0f ? timer / duration : 2.0f;
    if (beeState == Hidden) {
        if (u >= 1.0f) {
            ChooseNextStep();
        } else if (flightMode == Buzzing) {
            offset = LerpVector3(start, target, ease(u, 0.2f, 0.2f));
            const Vector3 before = LerpVector3(start, target, ease(u - dt, 0.2f, 0.2f));
            body.UpdateAnimation((offset - before).Length() / 50.0f);
            // The sway and tilt are multiplied by an arc that is zero at both ends, so a flight
            // starts and ends level. A larger swing sways faster but tilts less: up to 5 at a
            // swing of 2, about 1.4 at 7.
            const float w = swing + 0.5f * phase * swing;
            const float arc = std::sin(kPi * u);
            offset.y += arc * std::sin(w);
            rotation = swing != 0.0f ? std::cos(w) * (10.0f / swing) * arc : 0.0f;
            // The flag stays on for 8 to 15 seconds and off for 0.3 to 0.7. The phase counts
            // unscaled time and also runs during rests.
            if (phase >= bodyPeriod) {
                body.SetShowFlag(!body.GetShowFlag());
                phase = 0.0f;
                bodyPeriod = body.GetShowFlag() ? RandomFloat(8.0f, 15.0f) : RandomFloat(0.3f, 0.7f);
            }
        }
    } else if (beeState == Rising) {
        if (u > 1.0f) {
            beeState = FlyingAway;
            start = offset;
            // Without bee points the target is the scene's origin.
            target = (RanchISpyBeePoints ? RanchISpyBeePoints->GetPoint(kind) : Vector3()) - Vector3(x, y, 0.0f);
            path.Clear();
            path.AddKey(start);
            path.AddKey(target + GetBeeFlightOffset(kind));
            path.AddKey(target);
            path.Build();
            wobble = 0.0f;
            // The speed averages 50 units a second, so a path of 400 takes 8 seconds. A path of no
            // length ends on the next update.
            duration = path.GetLength() / 50.0f;
            body.UpdateWingState(start.x, target.x);
            eyes.SetLookMode(start, target, 1);
            body.SetShowFlag(false);
            body.SetStateDelay(1.0f);
            body.UpdateWingState(0.0f, 10.0f);
            timer = 0.0f;
            return false;
        }
        const float arc = std::sin(kPi * u);
        offset = LerpVector3(start, target, ease(u, 0.3f, 0.3f));
        offset.y += arc * wobble;
        offset.z -= 200.0f * arc;
        yBound = offset.z + offset.y;
    } else if (beeState == FlyingAway) {
        // Done is set in the same step as the message, so the counter goes down once for each bee.
        if (u > 1.0f) {
            beeState = Done;
            if (CurrentRanchISpyPanel)
                CurrentRanchISpyPanel->AcceptMessage(Message("DecrementItems"));
        }
        eyes.SetBlinkMode(false, 0);
        offset = path.GetPoint(ease(std::min(u, 1.0f), 0.3f, 0.3f));
        if (u > 0.8f) {
            // Shrinks over the last fifth of the flight: full size at 0.8, 0.65 at 0.9 and 0.3 at
            // the end.
            curveScale = 0.3f + 0.7f * (1.0f - std::min(u, 1.0f)) / 0.2f;
        } else {
            body.SetStateDelay(0.0f);
            curveScale = 1.0f;
        }
        yBound = offset.z + offset.y;
    }
    body.Update(dt, previousX, offset.x);
    eyes.Update(dt, offset);
    previousX = offset.x;
    return false;
}

void RanchISpyBee::DrawItem()
{
    if (beeState == Done)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x + offset.x, y + offset.y, 0.0f));
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), rotation);
    renderDevice.ScaleUniform(curveScale);
    body.Draw();
    eyes.Draw(body.GetWingOpen());
    renderDevice.PopMatrix();
}

// In edit mode the whole box can be clicked, which needs box0 to be the smaller corner on both
// axes. In play only a circle of radius 20 around the bee counts.
bool RanchISpyBee::HitTest(const IPoint& point)
{
    if (RanchISpyEditMode) {
        underMouse = point.x >= x + box0.x && point.x <= x + box1.x && point.y >= y + box0.y && point.y <= y + box1.y;
        return underMouse;
    }
    const FPoint centre = FPoint(x + offset.x, y + offset.y).ToIPoint();
    underMouse = FPoint(point).Distance(centre) < 20.0f;
    return underMouse;
}

FPoint RanchISpyBee::GetCenter() const { return FPoint(x + offset.x, y + offset.y); }

bool RanchISpyBee::IsHidden() const { return beeState == Hidden; }

// Clicks are refused once the escape has begun, so a bee on its way cannot be found again by
// clicking it.
bool RanchISpyBee::MouseDown(const IPoint& point) { return IsHidden() && RanchISpyItem::MouseDown(point); }

void RanchISpyBee::AcceptMessage(const Message& message)
{
    // "Find" is handled here alone and does not reach the base class, whose own handling is
    // replaced by the escape.
    if (message.is("Find"))
        StartEscape();
    else
        RanchISpyItem::AcceptMessage(message);
}

void RanchISpyBee::MouseWheel(int steps)
{
    if (!editing)
        return;
    if (editMode == 2) {
        // Both sides move, so the box keeps its centre: 3 steps widen it by 6.
        box0.x -= steps;
        box1.x += steps;
    } else if (editMode == 1) {
        box0.y -= steps;
        box1.y += steps;
    } else {
        yBound += 5.0f * steps;
    }
}

void RanchISpyBee::DrawEditMarks()
{
    // Plain lines are drawn with texturing off; it must be switched on again at the end for
    // whatever is drawn next.
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    PushColor(Color(0, 0, 255));
    DrawLine(0.0f, yBound, box1.x - box0.x, yBound);
    PopColor();
    PushColor(Color(0, 255, 0));
    DrawLine(box0.x, box0.y, box1.x, box0.y);
    DrawLine(box1.x, box0.y, box1.x, box1.y);
    DrawLine(box1.x, box1.y, box0.x, box1.y);
    DrawLine(box0.x, box1.y, box0.x, box0.y);
    PopColor();
    renderDevice.PopMatrix();
    Render::TextureUploader::SetTexturing(true);
}

// Stores the box and time scale that the constructor reads back. The place inside the box is not
// stored but drawn anew on loading.
void RanchISpyBee::SaveToXml(TiXmlElement* element)
{
    WriteItemAttributes(element);
    WriteItemEnds(element, box0, box1);
    element->SetAttribute("time_scale", GardenFloatText(timeScale).c_str());
}
