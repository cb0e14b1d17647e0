/*
 * Lets a bug crawl to and fro along a line, whose ends and the bug's own offset are relative to
 * the item's position. UpdateSearch cycles from waiting, through a turn if the direction changes,
 * to crawling and back to waiting. One counter, phaseTime, runs from 0 to 1 in each of these
 * phases at the current rate, so a phase lasts about 1 / rate seconds. DrawItem blends two
 * animations by the facing that results. Once the bug is found, the base class's flight takes over
 * and the offset fades away.
 */
#include "ranch/RanchISpyBug.h"

#include "ranch/RanchISpy.h"

#include "core/IResourceManager.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/TextureUpload.h"
#include "render/StreamingAnimation.h"

#include <tinyxml.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

// An empty name gives null, which Advance and DrawFaded both accept, so a bug may lack either
// animation.
std::shared_ptr<Render::StreamingAnimation> Animation(const std::string& name)
{
    return name.empty() ? nullptr : Core::resourceManager.GetStreamingAnimation(name);
}

void Advance(const std::shared_ptr<Render::StreamingAnimation>& animation, float dt)
{
    if (animation)
        animation->Update(dt);
}

void DrawFaded(const std::shared_ptr<Render::StreamingAnimation>& animation, float weight)
{
    if (!animation)
        return;
    PushAlpha(weight);
    renderDevice.PushMatrix();
    // Drawing from -16, -16 puts the centre of a 32 by 32 picture on the origin, so the bug turns
    // and flips about its middle.
    animation->DrawAt(IPoint(-16, -16));
    renderDevice.PopMatrix();
    PopAlpha();
}

// The reach of 5 on each side matches the 10 by 10 squares that DrawEditMarks draws at the ends.
bool NearEnd(const IPoint& r, const Vector3& end)
{
    return std::fabs(r.x - end.x) <= 5.0f && std::fabs(r.y - end.y) <= 5.0f;
}

} // namespace

RanchISpyBug::RanchISpyBug(const GardenXmlNode* element, const std::string& name) : RanchISpyItem(element, name)
{
    animToName = GardenAttribute(element, "name_anim_to");
    animFromName = GardenAttribute(element, "name_anim_from");
    animTo = Animation(animToName);
    animFrom = Animation(animFromName);
    textureRect = IRect(0, 0, 32, 32);
    ReadItemEnds(element, line0, line1);
    segmentStart = offset = RandomPointInBox(line0, line1);
    segmentEnd = RandomPointInBox(line0, line1);
    handle = NoHandle;
    crawlState = Waiting;
    phaseTime = 0.0f;
    // The first wait lasts between 0.1 and 1 second, which keeps several bugs from setting off
    // together.
    rate = 1.0f + 9.0f * RandomFloat(0.0f, 1.0f);
    upperHalf = RandomInt(0, 10) < 5;
    // Replaces the offset drawn from the box above, so that the bug starts on the line itself.
    // Fractions below 0.5 lie in the half next to line0.
    offset = LinePoint(upperHalf ? RandomFloat(0.0f, 0.5f) : RandomFloat(0.5f, 1.0f));
    heading = 0.0f;
    timeScale = ReadItemTimeScale(element, 1.0f);
    facingTo = false;
}

// The clone shares the animation objects with the original rather than loading its own. Fields
// added to the class must be copied here too.
RanchISpyItem* RanchISpyBug::Clone() const
{
    RanchISpyBug* copy = new RanchISpyBug();
    copy->CopyItemFields(*this);
    copy->totalTime = totalTime;
    copy->heading = heading;
    copy->handle = handle;
    copy->crawlState = crawlState;
    copy->upperHalf = upperHalf;
    copy->phaseTime = phaseTime;
    copy->rate = rate;
    copy->animToName = animToName;
    copy->animFromName = animFromName;
    copy->facingTo = facingTo;
    copy->animTo = animTo;
    copy->animFrom = animFrom;
    copy->segmentStart = segmentStart;
    copy->segmentEnd = segmentEnd;
    copy->offset = offset;
    copy->line0 = line0;
    copy->line1 = line1;
    copy->timeScale = timeScale;
    return copy;
}

Vector3 RanchISpyBug::LinePoint(float fraction) const { return line0 + (line1 - line0) * fraction; }

// The part of the segment covered in a second, for about 30 units a second: a segment of 120 gives
// 0.25, or 4 seconds at a time scale of 1. Segments under 30 take a full second, and the minimum
// length of 1 avoids a division by zero.
float RanchISpyBug::CrawlRate() const
{
    return std::min(30.0f / std::max(segmentStart.Distance(segmentEnd), 1.0f), 1.0f);
}

// Returns true when the base class's UpdateFlight does. That call comes first, so the states
// tested below are the ones it leaves.
bool RanchISpyBug::UpdateSearch(float dt)
{
    totalTime += dt;
    if (UpdateFlight(dt))
        return true;
    if (searchState == Flying) {
        Advance(animTo, dt);
        Advance(animFrom, dt);
        // Blends from the current offset, not from the one at take-off, so the steps add up: at a
        // flightTime of 0.5 each update halves what is left.
        offset = LerpVector3(offset, Vector3(), flightTime);
        return false;
    }
    if (searchState != Hidden)
        return false;
    switch (crawlState) {
    case Waiting:
        phaseTime += rate * dt;
        if (phaseTime > 1.0f) {
            phaseTime = 0.0f;
            segmentStart = offset;
            // Switching halves sends each crawl into the other half of the line.
            upperHalf = !upperHalf;
            segmentEnd = LinePoint(upperHalf ? RandomFloat(0.0f, 0.5f) : RandomFloat(0.5f, 1.0f));
            // The rate for a turn, about a seventh of a second. If no turn is needed, the crawl
            // rate replaces it below.
            rate = 7.0f;
            // A turn is needed only when the vertical direction changes; a level segment keeps the
            // present facing. The flag is set to the new facing at once, while DrawItem does the
            // gradual blend.
            if (segmentStart.y > segmentEnd.y && !facingTo) {
                crawlState = TurningTo;
                facingTo = true;
            } else if (segmentStart.y < segmentEnd.y && facingTo) {
                crawlState = TurningFrom;
                facingTo = false;
            } else {
                rate = CrawlRate();
                crawlState = Crawling;
            }
        }
        break;
    case Crawling: {
        Advance(animTo, rate * dt);
        Advance(animFrom, rate * dt);
        offset = LerpVector3(segmentStart, segmentEnd, phaseTime);
        // The sway and heading fade out at both ends of the segment. Slow crawls turn further: up
        // to 20 degrees at a rate of 0.25, but 5 at a rate of 1.
        const float w = rate + 3.0f * totalTime * rate;
        const float arc = std::sin(kPi * phaseTime);
        offset.y += arc * std::sin(w);
        heading = std::cos(w) * (5.0f / rate) * arc;
        // The time scale affects only the progress along the line, not the waits, the turns or the
        // speed of the animations.
        phaseTime += rate * dt * timeScale;
        if (phaseTime > 1.0f) {
            phaseTime = 0.0f;
            // A pause of 2 to 10 seconds.
            rate = 0.5f - RandomFloat(0.0f, 0.4f);
            crawlState = Waiting;
        }
        break;
    }
    // Both turning states end here, and the crawl starts on the segment already chosen while
    // waiting.
    default:
        phaseTime += rate * dt;
        if (phaseTime > 1.0f) {
            phaseTime = 0.0f;
            rate = CrawlRate();
            crawlState = Crawling;
        }
        break;
    }
    return false;
}

void RanchISpyBug::AcceptMessage(const Message& message)
{
    RanchISpyItem::AcceptMessage(message);
    // Set after the base class has handled the message, so this target is the one that stands.
    if (message.is("Find"))
        flightTarget = RanchISpyFindTarget;
}

void RanchISpyBug::DrawItem()
{
    // The weight of animTo, with animFrom getting the rest. During a turn it follows phaseTime: at
    // 0.3 it is 0.3 when turning to and 0.7 when turning from.
    float v = facingTo ? 1.0f : 0.0f;
    if (crawlState == TurningTo)
        v = phaseTime;
    else if (crawlState == TurningFrom)
        v = 1.0f - phaseTime;
    PushAlpha(alpha);
    // Drawn before the bug's matrix is set, so the effects do not move or turn with it.
    effects.Draw();
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(drawPosition + offset);
    renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), heading + angle);
    renderDevice.ScaleUniform(curveScale * size);
    if (mirrored)
        renderDevice.Scale(-1.0f, 1.0f, 1.0f);
    DrawFaded(animTo, v);
    DrawFaded(animFrom, 1.0f - v);
    renderDevice.PopMatrix();
    PopAlpha();
}

bool RanchISpyBug::HitTest(const IPoint& point)
{
    underMouse = false;
    if (size != 0.0f && std::isfinite(size)) {
        const Vector3 at = drawPosition + offset;
        // Undoes the move, rotation and size used for drawing, so the radius of 20 grows with the
        // bug: at size 2 it covers 40 units on screen. The check above keeps a zero size from
        // being divided by.
        FPoint q = (FPoint(point) - FPoint(at.x, at.y)).Rotated(-(heading + angle) * kDegrees) / size;
        if (mirrored)
            q.x = -q.x;
        underMouse = q.Length() < 20.0f;
    }
    return underMouse;
}

FPoint RanchISpyBug::GetCenter() const
{
    const Vector3 at = drawPosition + offset;
    return FPoint(at.x, at.y);
}

// In edit mode the line's ends are tried before the item itself, and line0 wins where they
// overlap. Both drag fields are cleared first, so an earlier drag cannot carry on.
bool RanchISpyBug::MouseDown(const IPoint& point)
{
    dragging = false;
    handle = NoHandle;
    if (RanchISpyEditMode) {
        const IPoint r = (FPoint(point) - FPoint(x, y)).ToIPoint();
        const Vector3* ends[2] = {&line0, &line1};
        for (int end = Line0; end <= Line1; ++end) {
            if (!NearEnd(r, *ends[end]))
                continue;
            handle = end;
            dragging = true;
            // The drag offset includes the item's position, so MouseMove gets a relative end
            // straight away. With x at 100 and an end at 20, a click at 122 stores 102, and moving
            // to 132 puts the end at 30.
            dragOffset = (FPoint(point) - FPoint(ends[end]->x, ends[end]->y)).ToIPoint();
            return true;
        }
    }
    return RanchISpyItem::MouseDown(point);
}

void RanchISpyBug::MouseMove(const IPoint& point)
{
    if (!editing || !dragging)
        return;
    // With no end grabbed, the drag belongs to the whole item.
    if (handle == NoHandle) {
        RanchISpyItem::MouseMove(point);
        return;
    }
    Vector3& end = handle == Line0 ? line0 : line1;
    end.x = point.x - dragOffset.x;
    end.y = point.y - dragOffset.y;
}

void RanchISpyBug::DrawEditMarks()
{
    Render::TextureUploader::SetTexturing(false);
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f) + offset);
    PushColor(Color(0, 0, 255));
    DrawLine(0.0f, yBound, static_cast<float>(textureRect.width), yBound);
    PopColor();
    PushColor(Color(0, 255, 0));
    DrawOutline(textureRect);
    PopColor();
    renderDevice.PopMatrix();

    // The first marks follow the crawling bug; the line is drawn from the item's position alone,
    // so it stays put.
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    PushColor(Color(255, 0, 0));
    DrawLine(line0.x, line0.y, line1.x, line1.y);
    const Vector3* ends[2] = {&line0, &line1};
    for (int end = Line0; end <= Line1; ++end) {
        const IPoint corner = FPoint(ends[end]->x - 5.0f, ends[end]->y - 5.0f).ToIPoint();
        if (handle == end)
            DrawSizedRect(static_cast<float>(corner.x), static_cast<float>(corner.y), 10.0f, 10.0f);
        else
            DrawRectOutline(corner.x, corner.y, 10, 10);
    }
    PopColor();
    renderDevice.PopMatrix();
    Render::TextureUploader::SetTexturing(true);
}

void RanchISpyBug::SaveToXml(TiXmlElement* element)
{
    WriteItemAttributes(element);
    // The line is written about its midpoint, the position moved to it.
    const Vector3 middle = (line0 + line1) * 0.5f;
    // Written after the common attributes, so these replace any x and y set there. With x at 100
    // and ends at 10 and 50, it stores x 130 and ends -20 and 20, which is the same line. The live
    // bug is not moved.
    element->SetAttribute("x", GardenFloatText(x + middle.x).c_str());
    element->SetAttribute("y", GardenFloatText(y + middle.y).c_str());
    element->SetAttribute("name_anim_to", animToName.c_str());
    element->SetAttribute("name_anim_from", animFromName.c_str());
    WriteItemEnds(element, line0 - middle, line1 - middle);
    element->SetAttribute("time_scale", GardenFloatText(timeScale).c_str());
}
