/*
 * Keeps a runner button on a row of x stops and converts between pointer positions, stop indices
 * and pixel offsets. Build fills the stops, and SetIndex and NearestStop with snap index into
 * them, so Build comes first. The runner appears at runnerPoint plus scrollOffset: a drag changes
 * the first, a scroll animation the second, and its mouse calls subtract both to get local points.
 * A press taken by either button starts a drag, and the release snaps and stores the new
 * currentStop.
 */
#include "hub/DesignStripScroller.h"

#include "controls/HandButton.h"

#include "core/IResourceManager.h"
#include "core/Math.h"
#include "core/Xml.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

HandButtonSimple* ReadCentredHandButton(TiXmlElement* element, void* owner, bool centreX)
{
    if (!element)
        return nullptr;
    TiXmlElement* state = element->FirstChildElement("state");
    TiXmlElement* position = element->FirstChildElement("position");
    int x = 0, y = 0;
    if (!state || !position || !ReadIntAttribute(position, "x", x) || !ReadIntAttribute(position, "y", y))
        return nullptr;
    Render::Texture* normal = Core::resourceManager.GetTexture(GetXmlAttributeString(state, "normal"), true);
    Render::Texture* active = Core::resourceManager.GetTexture(GetXmlAttributeString(state, "active"), true);
    Render::Texture* pressed = Core::resourceManager.GetTexture(GetXmlAttributeString(state, "pressed"), true);
    // Turns the file's corner position into a centre: x 100, y 40 with a 60 by 30 picture becomes
    // 130, 55 when centreX is set, else 100, 55. Without a normal picture the position stays as
    // read.
    if (normal) {
        if (centreX)
            x += normal->imageWidth / 2;
        y += normal->imageHeight / 2;
    }
    return new HandButtonSimple(GetXmlAttributeString(element, "name"), owner, x, y, normal, active, pressed);
}

// Both are defined here because the header only forward-declares HandButtonSimple, and unique_ptr
// needs the full type to delete it.
DesignStripScroller::DesignStripScroller() = default;
DesignStripScroller::~DesignStripScroller() = default;

void DesignStripScroller::Build(TiXmlElement* element, GUI::Widget* receiver, int startX, int startY, int endX,
                                int endY, int stopCount)
{
    runner.reset(ReadCentredHandButton(element, receiver, false));
    track.reset(element ? ReadCentredHandButton(element->FirstChildElement("Line"), receiver, true) : nullptr);
    startPoint = IPoint(startX, startY);
    endPoint = IPoint(endX, endY);
    stops.clear();
    if (stopCount < 2) {
        stops.push_back(startX);
    } else {
        // The division truncates, so the last stop is pushed separately to land exactly on endX: 0
        // to 100 with four stops has step 33 and gives 0, 33, 66, 100.
        const int step = (endX - startX) / (stopCount - 1);
        for (int k = 0; k < stopCount - 1; ++k)
            stops.push_back(startX + k * step);
        stops.push_back(endX);
    }
    Reset();
}

void DesignStripScroller::Reset()
{
    runnerPoint = startPoint;
    currentStop = 0;
    scrollOffset = 0.0f;
    dragging = false;
}

void DesignStripScroller::Update(float dt)
{
    if (runner)
        runner->Update(dt);
    if (track)
        track->Update(dt);
}

void DesignStripScroller::Draw()
{
    if (track)
        track->Draw(IPoint(0, 0), 1.0f);
    if (!runner)
        return;
    const float x = float(runnerPoint.x) + scrollOffset;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, float(runnerPoint.y), 0.0f));
    runner->alpha = 1.0f;
    runner->Draw(IPoint(int(x), runnerPoint.y), 1.0f);
    renderDevice.PopMatrix();
}

void DesignStripScroller::SetScrollFraction(float fraction, int step)
{
    scrollFraction = fraction;
    const int target = currentStop + step;
    const int count = int(stops.size());
    if ((step > 0 && target < count) || (step < 0 && target >= 0)) {
        // The distance is signed. With stops 0, 33, 66 and currentStop 1, a fraction of 0.5 gives
        // 16.5 for step 1 and -16.5 for step -1.
        const float d = float(stops[target] - stops[currentStop]);
        if (fraction <= 0.0f)
            scrollOffset = 0.0f;
        else if (fraction >= 1.0f)
            scrollOffset = d;
        else
            scrollOffset = d * fraction;
    }
}

void DesignStripScroller::SetIndex(int index)
{
    currentStop = std::max(0, std::min(index, int(stops.size()) - 1));
    runnerPoint.x = stops[currentStop];
    scrollOffset = 0.0f;
}

int DesignStripScroller::NearestStop(int x, bool snap)
{
    // The search starts at distance 1000, so index 0 is returned when no stop is closer than that.
    // For stops 0, 33, 66, 100 and x 50 the distances are 50, 17, 16, 50, which gives index 2.
    int best = 1000, index = 0;
    for (int i = 0; i < int(stops.size()); ++i) {
        const int d = std::abs(stops[i] - x);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (snap)
        runnerPoint.x = stops[index];
    return index;
}

int DesignStripScroller::GetNearestStop() const
{
    // With snap false NearestStop writes no member, so the cast does not break const.
    return const_cast<DesignStripScroller*>(this)->NearestStop(runnerPoint.x, false);
}

int DesignStripScroller::ClampX(int x) const
{
    return std::max(startPoint.x, std::min(x, endPoint.x));
}

bool DesignStripScroller::MouseDown(const IPoint& point)
{
    if (runner)
        runner->MouseDown(point - IPoint(runnerPoint.x + int(scrollOffset), runnerPoint.y));
    if (track)
        track->MouseDown(point);
    const bool taken = (runner && runner->pressed) || (track && track->pressed);
    if (!taken)
        return false;
    dragging = true;
    NearestStop(point.x, true);
    runnerPoint.x = ClampX(runnerPoint.x);
    // Since dragging is already set, this takes the drag branch and puts the runner under the
    // pointer in place of the snapped x.
    MouseMove(point, nullptr);
    return true;
}

void DesignStripScroller::MouseMove(const IPoint& point, bool* handled)
{
    if (dragging) {
        runnerPoint.x = ClampX(point.x);
        if (handled)
            *handled = true;
        return;
    }
    bool runnerTook = false;
    if (runner) {
        // Starts from the caller's flag, so that runnerTook becomes true only when the runner
        // itself set it; the track then gets (-1, -1) instead of the pointer.
        bool mine = handled ? *handled : false;
        runner->MouseMove(point - IPoint(runnerPoint.x + int(scrollOffset), runnerPoint.y), &mine);
        runnerTook = mine && !(handled && *handled);
        if (handled && mine)
            *handled = true;
    }
    if (track)
        track->MouseMove(runnerTook ? IPoint(-1, -1) : point, handled);
}

void DesignStripScroller::MouseUp(const IPoint& point)
{
    if (dragging) {
        // The stop comes from the pointer's x. Snapping first means the runner's MouseUp below is
        // measured from its final place.
        currentStop = NearestStop(point.x, true);
        dragging = false;
    }
    if (runner)
        runner->MouseUp(point - IPoint(runnerPoint.x + int(scrollOffset), runnerPoint.y));
    if (track)
        track->MouseUp(point);
}
