// A bee to find in the ranch's hidden-object search: while hidden it rests
// and flies about inside a box, wobbling and tilting; once clicked it rises,
// escapes along a curve to one of the ranch's bee points, shrinking at the
// end, and only then counts as found.
#pragma once

#include "fauna/BeeParts.h"
#include "ranch/RanchISpyItem.h"

#include "core/Spline.h"

class RanchISpyBee : public RanchISpyItem
{
public:
    enum { Hidden = 0, Done = 2, Rising = 3, FlyingAway = 4 };
    enum { Resting = 0, Buzzing = 2 };

    RanchISpyBee(const GardenXmlNode* element, const std::string& name);
    RanchISpyBee() = default;

    void DrawItem() override;
    void DrawEditMarks() override;
    bool UpdateSearch(float dt) override;
    void MouseWheel(int steps) override;
    FPoint GetCenter() const override;
    bool IsHidden() const override;
    RanchISpyItem* Clone() const override;
    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void AcceptMessage(const Message& message) override;
    void SaveToXml(TiXmlElement* element) override;

    // The next rest or flight inside the box.
    void ChooseNextStep();
    void StartEscape();

    int beeState = Hidden;
    int kind = 0;
    KeyCurve path;
    BeeBody body;
    BeeEye eyes{false};
    int flightMode = Resting;
    float phase = 0.0f;
    float bodyPeriod = 0.0f;
    Vector3 start, target, offset;
    Vector3 box0, box1;
    float timer = 0.0f;
    float duration = 1.0f;
    float previousX = 0.0f;
    float swing = 4.0f;
    float rotation = 0.0f;
    float wobble = 10.0f;
    float timeScale = 0.5f;
};
