/*
 * Draws a clock face with three hands at the machine's local time. The constructor reads the
 * pictures and measures once and settles whether the hands are pictures or drawn lines; the choice
 * is made for all three together. Each DrawTexture call then asks HandAngle for the time afresh,
 * so no angle is kept between frames. Angles count clockwise from twelve and are negated when
 * handed to the renderer.
 */
#include "ispy/ISpyClock.h"

#include "ispy/ISpyAttributes.h"
#include "ispy/ISpyField.h"

#include "core/IResourceManager.h"
#include "platform/LocalTime.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"

#include <tinyxml.h>

// A missing "tx", "ty" or "addY" is logged by name but does not stop the clock: the same names are
// read below with 0 as their default.
ISpyClock::ISpyClock(TiXmlElement* element, ISpyField* owner)
    : ISpyPurchase(element, owner)
{
    using namespace ISpyAttributes;
    TiXmlElement* attributes = Of(element);
    std::string missing;
    for (const char* name : {"tx", "ty", "addY"})
        if (!Has(attributes, name))
            missing += std::string(missing.empty() ? "" : ", ") + "\"" + name + "\"";
    if (!missing.empty())
        Log("the clock \"" + objectId + "\" has no " + missing + "; 0 is used");
    centreX = Distance(Float(attributes, "tx", 0.0f));
    centreY = Distance(Float(attributes, "ty", 0.0f));
    if (Has(attributes, "center")) {
        // A cap with no width or height is dropped here, so DrawTexture needs to test only the
        // pointer.
        cap = Core::resourceManager.GetTexture("#center", false);
        if (cap && (cap->imageWidth <= 0 || cap->imageHeight <= 0))
            cap = nullptr;
    }
    tilt = Float(attributes, "angle_y", 0.0f);
    const char* const handNames[3] = {"h", "m", "s"};
    lineHands = false;
    for (int i = 0; i < 3; ++i) {
        hands[i] = Texture(owner, attributes, handNames[i]);
        if (Has(attributes, handNames[i]) && !hands[i])
            Log("the clock \"" + objectId + "\": the hand picture \"" + Text(attributes, handNames[i]) +
                "\" is not in the level; the hands are drawn as lines");
        // One missing hand picture turns all three hands into lines, so DrawTexture may use
        // hands[i] without a null test whenever lineHands is false.
        lineHands = lineHands || !hands[i];
    }
    face = Has(attributes, "clock") ? Texture(owner, attributes, "clock") : nullptr;
    if (Has(attributes, "clock") && !face)
        Log("the clock \"" + objectId + "\": the face \"" + Text(attributes, "clock") +
            "\" is not in the level; its own picture is the face");
    if (!face)
        face = texture;
    pivotOffset = Distance(Float(attributes, "addY", 0.0f));
    handScale = Float(attributes, "scale_strelki", 1.0f);
    // Picture hands take their size from the picture, so the radius is read for line hands alone
    // and otherwise stays 0.
    if (lineHands)
        radius = Float(attributes, "Radius", 0.0f);
}

// At 15:20 the hour becomes 3 and the result is (180 + 20) / 2 = 100 degrees. Hour 12 is kept, so
// 12:30 gives 375, which points the same way as 15.
int ISpyClock::HourAngle(int hour, int minute)
{
    const int h = hour > 12 ? hour - 12 : hour;
    // (h + minute / 60) * 30, cut to whole degrees.
    return (h * 60 + minute) / 2;
}

int ISpyClock::MinuteAngle(int minute)
{
    return minute * 6;
}

int ISpyClock::SecondAngle(int second)
{
    return second * 6;
}

int ISpyClock::HandAngle(Hand hand)
{
    const Platform::TimeOfDay now = Platform::LocalTimeOfDay();
    switch (hand) {
    case HourHand:
        return HourAngle(now.hour, now.minute);
    case MinuteHand:
        return MinuteAngle(now.minute);
    default:
        return SecondAngle(now.second);
    }
}

// With a radius of 20 the hour, minute and second hands are 17, 19 and 20 long.
float ISpyClock::LineLength(Hand hand) const
{
    switch (hand) {
    case HourHand:
        return radius - 3.0f;
    case MinuteHand:
        return radius - 1.0f;
    default:
        return radius;
    }
}

// The shift by -4 lets the hand stick out behind the pivot, so its tip lies at length - 4. It is
// not undone here: the caller must wrap the call in PushMatrix and PopMatrix.
void ISpyClock::DrawLineHand(float length)
{
    renderDevice.Translate(Vector3(0.0f, -4.0f, 0.0f));
    Render::TextureUploader::SetTexturing(false);
    PushColor(Color(0, 0, 0, 10));
    DrawSizedRect(1.0f, 0.0f, 1.0f, length - 1.0f);
    PopColor();
    PushColor(Color(0, 0, 0, 100));
    DrawSizedRect(0.0f, 0.0f, 1.0f, length);
    PopColor();
    PushColor(Color(0, 0, 0, 10));
    DrawSizedRect(-1.0f, 0.0f, 1.0f, length - 1.0f);
    PopColor();
    Render::TextureUploader::SetTexturing(true);
}

void ISpyClock::DrawTexture()
{
    if (face) {
        face->Bind(0, 0);
        face->Draw(IPoint(0, 0));
    }
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(centreX, centreY, 0.0f));
    renderDevice.Scale(handScale, handScale, handScale);
    // The tilt is applied before each hand's own turn, so the hands turn within the tilted plane.
    renderDevice.Rotate(Vector3(0.0f, 1.0f, 0.0f), tilt);
    for (int i = HourHand; i <= SecondHand; ++i) {
        const Hand hand = static_cast<Hand>(i);
        const int angle = HandAngle(hand);
        renderDevice.PushMatrix();
        renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), -static_cast<float>(angle));
        if (!lineHands) {
            Render::Texture* picture = hands[i];
            const int w = picture->GetTextureRect().width;
            const int h = picture->GetTextureRect().height;
            // The hand is centred across the pivot in whole pixels, so a width of 7 starts at -3,
            // and begins pivotOffset before the pivot along its length.
            picture->DrawRectUVF(static_cast<float>(-(w / 2)), -pivotOffset, static_cast<float>(w),
                                 static_cast<float>(h), FRect(0.0f, 1.0f, 0.0f, 1.0f));
        } else {
            DrawLineHand(LineLength(hand));
        }
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();

    // The cap is drawn last to cover the hands, and after the matrix is restored, so neither
    // handScale nor tilt affects it.
    if (cap) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(centreX - static_cast<float>(cap->GetBitmapRect().width / 2),
                                       centreY - static_cast<float>(cap->GetBitmapRect().height / 2), 0.0f));
        cap->Bind(0, 0);
        cap->Draw(IPoint(0, 0));
        renderDevice.PopMatrix();
    }
}
