#pragma once
// A findable clock whose hands tell the machine's local time. The hands are
// pictures or, when one of them is not given, thin drawn lines; their plane
// may be tilted about the vertical axis, and a cap may cover the pivot.

#include "ispy/ISpyPurchase.h"

class ISpyClock : public ISpyPurchase
{
public:
    enum Hand { HourHand = 0, MinuteHand = 1, SecondHand = 2 };

    ISpyClock(TiXmlElement* element, ISpyField* owner);

    void DrawTexture() override;

    // Hand angles in whole degrees, clockwise from twelve.
    static int HourAngle(int hour, int minute);
    static int MinuteAngle(int minute);
    static int SecondAngle(int second);
    // The angle of a hand at the local time read now.
    static int HandAngle(Hand hand);
    // The length of a line hand.
    float LineLength(Hand hand) const;

    float centreX = 0.0f;
    float centreY = 0.0f;
    Render::Texture* cap = nullptr;
    float tilt = 0.0f;
    Render::Texture* hands[3] = {nullptr, nullptr, nullptr};
    Render::Texture* face = nullptr;
    float pivotOffset = 0.0f;
    float handScale = 1.0f;
    bool lineHands = true;
    float radius = 0.0f;

private:
    void DrawLineHand(float length);
};
