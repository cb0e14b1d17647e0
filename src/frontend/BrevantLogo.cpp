/*
 * Plays an animated logo assembled from picture lines and letters that are described in XML. Load
 * builds the items and curves but leaves the logo inactive; StartAppear sets it going, and Update
 * then takes it through Appear, Shown, Move and Hold, where it stays until StartDisappear fades it
 * out and the cycle begins again. The logo and each item run their own timer, which starts at
 * minus the pause, so a negative value means still waiting. Draw turns the timers into progress
 * values and reads the curves at them.
 */
#include "frontend/BrevantLogo.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Message.h"
#include "core/Random.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Text.h"
#include "render/TextTable.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const Vector3 kMakerViewAxis(0.0f, 0.0f, 1.0f);

void MakerTranslate(float x, float y) { renderDevice.Translate(Vector3(x, y, 0.0f)); }

// The keys of every child `element` as (t, value of `valueName`), then the
// tangents.
void MakerReadCurve(KeyedCurve& curve, const LogoXmlNode* parent, const char* element, const char* valueName,
               LogoXmlGaps* gaps)
{
    // Cleared first so that a second Load replaces the keys instead of adding to them.
    curve.Clear();
    for (const LogoXmlNode* key : LogoXmlChildren(parent, element))
        curve.AddKey(LogoXmlFloat(key, "t", gaps), LogoXmlFloat(key, valueName, gaps));
    // Tangents need at least two keys; CurveValue handles curves with fewer without using them.
    if (curve.keys.size() >= 2)
        curve.CalculateGradient();
}

Render::Texture* MakerPictureById(const std::string& id)
{
    return id.empty() ? nullptr : Core::resourceManager.GetTexture(id, true);
}

} // namespace

// The fallback is the value that changes nothing, 0 for offsets and angles and 1 for scales and
// alpha, so a missing curve leaves the drawing as it is. A single key acts as a constant.
float CurveValue(const KeyedCurve& curve, float t, float fallback)
{
    if (curve.keys.empty())
        return fallback;
    if (curve.keys.size() == 1)
        return curve.keys[0].value;
    // Keys a hair apart in time extrapolate beyond any float.
    const float value = curve.GetValue(t);
    return std::isfinite(value) ? value : fallback;
}

// ---- BrevantLogoBase ------------------------------------------------------------------------

BrevantLogoBase::BrevantLogoBase(const LogoXmlNode* element, BrevantLogo* owner_, LogoXmlGaps* gaps) : owner(owner_)
{
    pause = LogoXmlFloat(element, "pause", gaps);
    // With a pause of 0.5 the timer starts at -0.5 and reaches 0 after half a second of updates.
    timer = -pause;
    effTime = LogoXmlFloat(element, "effTime", gaps);
    position = IPoint(LogoXmlInt(element, "x", gaps), LogoXmlInt(element, "y", gaps));
    state = Inactive;
}

void BrevantLogoBase::Draw() {}

void BrevantLogoBase::Update(float dt)
{
    if (state == Inactive)
        return;
    timer += dt;
    // The test for 0 makes the pause run out even when effTime is 0 or less; such an item then
    // finishes at once.
    if (timer >= 0.0f && (timer > effTime || effTime <= 0.0f)) {
        // Holding the timer at effTime keeps Progress at 1 from here on: with effTime 2, a step
        // from 1.9 to 2.1 is set back to 2.
        timer = std::max(0.0f, effTime);
        if (state == Appear)
            state = Shown;
    }
}

void BrevantLogoBase::MouseMove(const IPoint&) {}

// Restarts from any state, pause included; Reset differs only in leaving the item inactive.
void BrevantLogoBase::StartAppear()
{
    state = Appear;
    timer = -pause;
}

void BrevantLogoBase::Reset()
{
    state = Inactive;
    timer = -pause;
}

bool BrevantLogoBase::IsShown() const { return state == Shown; }

// Negative during the pause, for example -0.25 at timer -0.5 with effTime 2, which is why the Draw
// methods ask Visible() first. Without a positive effTime the item counts as complete.
float BrevantLogoBase::Progress() const { return effTime > 0.0f ? timer / effTime : 1.0f; }

// ---- BrevantLine ----------------------------------------------------------------------------

BrevantLine::BrevantLine(const LogoXmlNode* element, BrevantLogo* owner, LogoXmlGaps* gaps)
    : BrevantLogoBase(element, owner, gaps)
{
    picture = MakerPictureById(LogoXmlText(element, "textureId", gaps));
}

void BrevantLine::Draw()
{
    if (!Visible())
        return;
    DrawTextureWipe1(picture, float(position.x), float(position.y), Progress(), 2.0f);
}

// ---- BrevantLetter --------------------------------------------------------------------------

BrevantLetter::BrevantLetter(const LogoXmlNode* element, BrevantLogo* owner, LogoXmlGaps* gaps)
    : BrevantLogoBase(element, owner, gaps)
{
    // Picture and caption are both optional and are read without gaps; either may be null, and
    // Draw tests each one.
    picture = MakerPictureById(LogoXmlOptionalText(element, "textureId"));
    const std::string textId = LogoXmlOptionalText(element, "textId");
    caption = textId.empty() ? nullptr : Core::GetTextTable().GetText(textId);
    const LogoXmlNode* textPos = LogoXmlChild(element, "TextPos", gaps);
    captionPosition = IPoint(LogoXmlInt(textPos, "x", gaps), LogoXmlInt(textPos, "y", gaps));
    captionAngle = LogoXmlFloat(element, "angleText", gaps);
    // The key times of these curves are on the scale of Progress, 0 at the start of the appearance
    // and 1 at its end.
    MakerReadCurve(xCurve, element, "SplineX", "x", gaps);
    MakerReadCurve(yCurve, element, "SplineY", "y", gaps);
    MakerReadCurve(angleCurve, element, "SplineAngle", "angle", gaps);
    MakerReadCurve(alphaCurve, element, "SplineAlpha", "alpha", gaps);
    MakerReadCurve(xScaleCurve, element, "SplineXScale", "scale", gaps);
    MakerReadCurve(yScaleCurve, element, "SplineYScale", "scale", gaps);
}

void BrevantLetter::Update(float dt) { BrevantLogoBase::Update(dt); }
void BrevantLetter::StartAppear() { BrevantLogoBase::StartAppear(); }
void BrevantLetter::Reset() { BrevantLogoBase::Reset(); }

void BrevantLetter::Draw()
{
    if (!Visible())
        return;
    const float t = Progress();
    // A letter without a picture is 0 wide (its caption still turns about
    // the origin).
    const float w = picture ? float(picture->imageWidth) : 0.0f;
    // A curve can overshoot between its keys, so the alpha is clamped to 0..1.
    PushAlpha(Math::Clamp(0.0f, 1.0f, CurveValue(alphaCurve, t, 1.0f)));
    renderDevice.PushMatrix();
    MakerTranslate(CurveValue(xCurve, t, 0.0f) + float(position.x), CurveValue(yCurve, t, 0.0f) + float(position.y));
    renderDevice.PushMatrix();
    // Rotation and scale work about the middle of the picture's top edge. For a picture 100 wide
    // at scale 2, x = 50 stays where it is and x = 0 moves to -50.
    MakerTranslate(w / 2.0f, 0.0f);
    renderDevice.Rotate(kMakerViewAxis, CurveValue(angleCurve, t, 0.0f));
    renderDevice.Scale(CurveValue(xScaleCurve, t, 1.0f), CurveValue(yScaleCurve, t, 1.0f), 1.0f);
    MakerTranslate(-w / 2.0f, 0.0f);
    if (picture)
        picture->Draw(IPoint(0, 0));
    // Drawn inside the letter's matrix and alpha, so the caption moves, turns, scales and fades
    // with the letter; captionAngle comes on top of that.
    if (caption) {
        renderDevice.PushMatrix();
        MakerTranslate(float(captionPosition.x), float(captionPosition.y));
        renderDevice.Rotate(kMakerViewAxis, captionAngle);
        caption->Draw(0.0f, 0.0f);
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
    renderDevice.PopMatrix();
    PopAlpha();
}

// ---- BrevantLogo ----------------------------------------------------------------------------

void BrevantLogo::Load(const LogoXmlNode* element, GUI::Widget* owner_, LogoXmlGaps* gaps)
{
    // Kept as a bare pointer and used later by Update, so the widget must outlive the logo or at
    // least its updates.
    owner = owner_;
    position = IPoint(LogoXmlInt(element, "x", gaps), LogoXmlInt(element, "y", gaps));
    // The new items store this as their owner, so the logo must stay at the same address while
    // they live.
    items.clear();
    for (const LogoXmlNode* item : LogoXmlChildren(element, "Item")) {
        const std::string type = LogoXmlText(item, "type", gaps);
        if (type == "BrevantLetter")
            items.push_back(std::make_shared<BrevantLetter>(item, this, gaps));
        else if (type == "BrevantLine")
            items.push_back(std::make_shared<BrevantLine>(item, this, gaps));
        else
            appLog.WriteError("Credits", "a maker-logo item of the unknown type \"" + type + "\" is skipped");
    }
    pause = LogoXmlFloat(element, "pause", gaps);
    scaleTime = LogoXmlFloat(element, "scaleTime", gaps);
    timeDisappear = LogoXmlFloat(element, "timeDisappear", gaps);
    timeNormal = LogoXmlFloat(element, "timeNormal", gaps);
    timeAppear = LogoXmlFloat(element, "timeAppear", gaps);
    const LogoXmlNode* splines = LogoXmlChild(element, "LogoSplines", gaps);
    MakerReadCurve(xCurve, splines, "SplineX", "x", gaps);
    MakerReadCurve(yCurve, splines, "SplineY", "y", gaps);
    MakerReadCurve(angleCurve, splines, "SplineAngle", "angle", gaps);
    MakerReadCurve(scaleCurve, splines, "SplineScale", "scale", gaps);
    width = LogoXmlFloat(element, "width", gaps);
    height = LogoXmlFloat(element, "height", gaps);
    state = Inactive;
    timer = 0.0f;
}

// Item pauses run after the logo's own, because Update does not reach the items while the logo's
// timer is negative. With a logo pause of 1 and an item pause of 0.5, the item starts after about
// 1.5.
void BrevantLogo::StartAppear()
{
    timer = -pause;
    state = Appear;
    for (const auto& item : items)
        item->StartAppear();
}

void BrevantLogo::Reset()
{
    timer = -pause;
    state = Inactive;
    for (const auto& item : items)
        item->Reset();
}

void BrevantLogo::StartDisappear()
{
    state = FadeOut;
    timer = 0.0f;
}

void BrevantLogo::MouseMove(const IPoint& point)
{
    if (state == Inactive || timer < 0.0f)
        return;
    for (const auto& item : items)
        item->MouseMove(point);
}

// Hold and FadeOut get 1, which keeps the logo at the end of its curves after the move. A
// scaleTime of 0 or less also gives 1.
float BrevantLogo::MoveProgress() const
{
    if (state == Move)
        return scaleTime > 0.0f ? timer / scaleTime : 1.0f;
    return 1.0f;
}

void BrevantLogo::Update(float dt)
{
    const State entry = state;
    if (state == Inactive)
        return;
    if (timer < 0.0f) {
        timer += dt;
        return;
    }
    timer += dt;
    if (timer > timeAppear && entry == Appear) {
        // Each change of state restarts the timer at 0 and drops the excess: 2.03 with a
        // timeAppear of 2 does not carry 0.03 over.
        timer = 0.0f;
        state = Shown;
        // The owner's handler runs in the middle of Update, and the checks below go on with
        // whatever state and timer it leaves.
        if (owner)
            owner->AcceptMessage(Message("StartScence"));
    }
    if (timer > timeNormal && state == Shown) {
        timer = 0.0f;
        state = Move;
    }
    // A scaleTime of 0 or less ends the move in the same call that began it.
    if (state == Move && (timer > scaleTime || scaleTime <= 0.0f)) {
        timer = 0.0f;
        state = Hold;
    }
    if (state == FadeOut && (timer > timeDisappear || timeDisappear <= 0.0f)) {
        timer = 0.0f;
        // The end of the fade starts the whole appearance again, pauses included, for the logo and
        // its items.
        Reset();
        StartAppear();
    }
    for (const auto& item : items)
        item->Update(dt);
}

void BrevantLogo::Draw()
{
    if (state == Inactive || timer < 0.0f)
        return;
    FPoint offset;
    float angle = 0.0f;
    float scale = 1.0f;
    // Before Move the curves are not applied, so a curve that does not begin at 0, or at 1 for the
    // scale, makes the logo jump when the move starts.
    if (state == Move || state == Hold || state == FadeOut) {
        const float t = MoveProgress();
        offset = FPoint(CurveValue(xCurve, t, 0.0f), CurveValue(yCurve, t, 0.0f));
        angle = CurveValue(angleCurve, t, 0.0f);
        scale = CurveValue(scaleCurve, t, 1.0f);
    }
    const bool fading = state == FadeOut;
    // The alpha falls evenly: with timeDisappear 2, a timer of 0.5 gives 0.75.
    if (fading)
        PushAlpha(timeDisappear > 0.0f ? Math::Clamp(0.0f, 1.0f, 1.0f - timer / timeDisappear) : 0.0f);
    renderDevice.PushMatrix();
    // Moving to the centre of the width by height box and back below makes the logo turn and scale
    // about its middle.
    MakerTranslate(float(position.x) + offset.x + width / 2.0f, float(position.y) + offset.y + height / 2.0f);
    renderDevice.Rotate(kMakerViewAxis, angle);
    renderDevice.Scale(scale, scale, 1.0f);
    MakerTranslate(-width / 2.0f, -height / 2.0f);
    for (const auto& item : items)
        item->Draw();
    renderDevice.PopMatrix();
    if (fading)
        PopAlpha();
}
