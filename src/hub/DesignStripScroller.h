// The slider under the hub's design strip: a track button ("Line") with a
// runner button ("Begunok") that moves along it between fixed stops, one per
// strip position. The player drags the runner and it snaps to the nearest
// stop on release; when the hub scrolls the strip itself it animates the
// runner towards the next stop. The scroller never moves the strip: the hub
// reads the runner's stop and scrolls.
#pragma once

#include "core/Types.h"

#include <memory>
#include <vector>

class HandButtonSimple;
class TiXmlElement;

namespace GUI {
class Widget;
}

class DesignStripScroller
{
public:
    DesignStripScroller();
    ~DesignStripScroller();

    DesignStripScroller(const DesignStripScroller&) = delete;
    DesignStripScroller& operator=(const DesignStripScroller&) = delete;

    // Reads the runner from the element itself and the track from its child
    // "Line"; either may be missing (logged by the caller) and is then left
    // out. The stops run from startX to endX; fewer than two stops make one
    // at startX.
    void Build(TiXmlElement* element, GUI::Widget* receiver, int startX, int startY, int endX, int endY,
               int stopCount);
    // Runner on the first stop, no offset, not dragging.
    void Reset();
    void Update(float dt);
    void Draw();

    // Animates the runner from the current stop towards the stop `step`
    // places away; a step that leaves the stops keeps the offset.
    void SetScrollFraction(float fraction, int step);
    // Puts the runner on a stop (clamped) with no offset.
    void SetIndex(int index);
    // The stop nearest to the runner, first of two equal ones.
    int GetNearestStop() const;
    // The stop index nearest to an x; `snap` moves the runner there.
    int NearestStop(int x, bool snap);

    bool MouseDown(const IPoint& point);
    void MouseMove(const IPoint& point, bool* handled);
    void MouseUp(const IPoint& point);

    std::unique_ptr<HandButtonSimple> runner;
    std::unique_ptr<HandButtonSimple> track;
    std::vector<int> stops;
    IPoint runnerPoint;
    IPoint startPoint;
    IPoint endPoint;
    bool dragging = false;
    int currentStop = 0;
    float scrollFraction = 0.0f;
    float scrollOffset = 0.0f;

private:
    int ClampX(int x) const;
};

// A hand button read from an element with "name", "state" (normal, active,
// pressed) and "position" (x, y); null when any of them is missing.
// `centreX` adds half the normal picture's width to x, y always gets half
// its height.
HandButtonSimple* ReadCentredHandButton(TiXmlElement* element, void* owner, bool centreX);
