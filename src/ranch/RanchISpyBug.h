// A crawling insect to find in the ranch's hidden-object search: while
// hidden it waits, then crawls between random points of a line, wobbling
// and tilting, and turns by cross-fading two animations when its vertical
// direction changes; once found it flies to the counter like a picture.
#pragma once

#include "ranch/RanchISpyItem.h"

#include <memory>

namespace Render {
class StreamingAnimation;
}

class RanchISpyBug : public RanchISpyItem
{
public:
    enum { Waiting = 0, Crawling = 1, TurningTo = 2, TurningFrom = 3 };
    enum { Line0 = 0, Line1 = 1, NoHandle = 2 };

    RanchISpyBug(const GardenXmlNode* element, const std::string& name);
    RanchISpyBug() = default;

    void DrawItem() override;
    void DrawEditMarks() override;
    bool UpdateSearch(float dt) override;
    FPoint GetCenter() const override;
    RanchISpyItem* Clone() const override;
    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // The point of the line at the fraction.
    Vector3 LinePoint(float fraction) const;
    // A crawl's rate: 30 units a second, a short one in one second.
    float CrawlRate() const;

    float totalTime = 0.0f;
    float heading = 0.0f;
    int handle = NoHandle;
    int crawlState = Waiting;
    bool upperHalf = false;
    float phaseTime = 0.0f;
    float rate = 1.0f;
    std::string animToName, animFromName;
    bool facingTo = false;
    std::shared_ptr<Render::StreamingAnimation> animTo, animFrom;
    Vector3 segmentStart, segmentEnd, offset;
    Vector3 line0, line1;
    float timeScale = 1.0f;
};
