/*
 * Runs a clickable hint jar as three small state machines, for the jar, its lid and its butterfly,
 * each stepping on its own timer. A click in QuestBanka::MouseDown asks the screen for a point,
 * then starts the butterfly's and the lid's flights in the same call. From there only their
 * durations keep them in step: QuestBanka::Update ends the flight after 9 s, when the butterfly's
 * route of about 7.9 s and the lid's of 5.9 s are over. Whoever changes one duration must check
 * the others. Lid and butterfly draw inside the frame that the jar's Draw sets up.
 */
#include "ispy/QuestBanka.h"

#include "base/GameGlobals.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/MyCursor.h"
#include "controls/TextureBlick.h"

#include "app/Application.h"
#include "app/Cursor.h"
#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ParticleEffect.h"
#include "gui/Widget.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;
const Vector3 kXAxis(1.0f, 0.0f, 0.0f);
const Vector3 kZAxis(0.0f, 0.0f, 1.0f);

// Dividing by 32768 turns a draw of 0 to 32767 into a value from 0 up to, but not including, 1.
float Fraction() { return static_cast<float>(RandomDraw()) / 32768.0f; }

Render::Texture* Picture(const char* name) { return Core::resourceManager.GetTexture(name); }

void DrawAt(Render::Texture* texture, float x, float y)
{
    // A null picture is skipped, so callers can pass their textures unchecked.
    if (!texture)
        return;
    texture->Bind();
    texture->Draw(IPoint(static_cast<int>(x), static_cast<int>(y)));
}

void Play(const char* sound) { gameSounds().PlaySample(sound, false); }

bool CustomCursor() { return Core::application && Core::application->useCustomCursor; }

// Rounding down, not toward zero, keeps the result in 0 to 1 for negative values too: -0.25 gives
// 0.75.
float Frac(float value) { return value - std::floor(value); }

// Scales about a point of the current frame.
void ScaleAbout(float cx, float cy, float sx, float sy)
{
    // The point (cx, cy) stays where it is while all else moves toward or away from it. Nothing is
    // pushed here, so the scale holds for everything drawn until the caller pops its matrix.
    renderDevice.Translate(Vector3(cx, cy, 0.0f));
    renderDevice.Scale(sx, sy, 1.0f);
    renderDevice.Translate(Vector3(-cx, -cy, 0.0f));
}

// The answer's "point" as a point of either kind; false when it has none
// or it is not finite.
bool ReadHintPoint(const Message& answer, FPoint& out)
{
    const auto& values = answer.getVariables().values();
    auto found = values.find("point");
    if (found == values.end())
        return false;
    // The pointer form of boost::get gives null for another type instead of throwing, so the two
    // kinds of point can be tried in turn.
    if (const FPoint* p = boost::get<FPoint>(&found->second))
        out = *p;
    else if (const IPoint* q = boost::get<IPoint>(&found->second))
        out = FPoint(static_cast<float>(q->x), static_cast<float>(q->y));
    else
        return false;
    // The caller converts the coordinates to int for its log line, which is undefined for NaN or
    // infinity. By now out has been written, so it counts only when the result is true.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// A text variable of the message; "" when it is absent or not a text.
std::string TextVariable(const Message& message, const char* name)
{
    const auto& values = message.getVariables().values();
    auto found = values.find(name);
    const std::string* text = found == values.end() ? nullptr : boost::get<std::string>(&found->second);
    return text ? *text : std::string();
}

GUI::Widget* FindWidget(const char* layerName, const char* widgetName)
{
    Core::GUIManager& manager = Core::guiManager();
    // Callers must expect null: it stands for a layer that is not loaded.
    if (!manager.HasLayer(layerName))
        return nullptr;
    Layer* layer = manager.getLayer(layerName);
    return layer ? layer->getWidget(widgetName) : nullptr;
}

} // namespace

// ---- the lid ---------------------------------------------------------------------------------

QuestBankaCover::QuestBankaCover()
    : hint(Picture("#BankaHint")), hintColor(Picture("#BankaHintColor")), hintColorAdd(Picture("#BankaHintColorAdd")),
      cord(Picture("#BankaCord")), cord2(Picture("#BankaCord2")), cover(Picture("#BankaCover"))
{
    Reset();
}

void QuestBankaCover::Reset()
{
    restPoint = FPoint(104.0f, 82.0f);
    cordPoint = FPoint(15.0f, 5.0f);
    offset = startPoint = endPoint = FPoint(0.0f, 0.0f);
    angle1 = angle2 = cordAngle = 0.0f;
    cordClock = 0.0f;
    cordRate = 1.0f;
    // The effects are killed and the borrowed pointer cleared together, so startEffect never
    // points at a killed effect.
    effects.KillAll();
    startEffect = nullptr;
    state = Charging;
    timer = 0.0f;
    // Runs beside the jar's 30 s recharge after a flight: the bar is full 0.2 s before the jar
    // refills, and the flash then plays over the refill.
    duration = 29.8f;
    charge = 0.0f;
}

void QuestBankaCover::Open()
{
    state = FlyingOff;
    timer = 0.0f;
    duration = 0.7f;
    cordRate = 20.0f;
    cordClock = 0.0f;
    angle1 = angle2 = cordAngle = 0.0f;
    // The flight begins wherever the lid is now, so it does not jump. With restPoint.y at 82 the
    // end is 43 - 82 = -39.
    startPoint = offset;
    endPoint = FPoint(-110.0f, 43.0f - restPoint.y);
    startEffect = effects.AddEffect("ButterFlyStart");
    if (startEffect) {
        startEffect->SetPosition(FPoint(offset.x + 35.0f, offset.y + 15.0f));
        startEffect->Reset();
    }
}

// Each phase runs u from 0 to 1 over its duration. The frame that finds u at 1 or more only
// switches phase and poses nothing, so the lid keeps its last pose for that frame and the
// overshoot of the timer is dropped.
void QuestBankaCover::Update(float dt)
{
    timer += dt;
    cordClock += cordRate * dt;
    const float u = duration > 0.0f ? timer / duration : 1.0f;
    const float c = cordClock;
    // A wobble of two sine waves, at most 10 either way; the factor sin(pi * u) below brings it to
    // zero at both ends of a flight.
    const float w = 3.0f * std::sin(1.234f * c + 2.3424f) + 7.0f * std::sin(c);
    switch (state) {
    case Charging:
        if (u < 1.0f) {
            charge = u;
        } else {
            state = Flash;
            charge = 1.0f;
            timer = 0.0f;
            duration = 1.5f;
        }
        break;
    case Flash:
        if (u >= 1.0f) {
            state = Charged;
            charge = 1.0f;
        }
        break;
    case Charged: charge = 1.0f; break;
    case FlyingOff:
        if (u < 1.0f) {
            offset = LerpPoint(startPoint, endPoint, u);
            offset.y += 80.0f * std::sin(kPi * ease(u, 0.2f, 0.0f));
            angle1 = w * std::sin(kPi * u) - 20.0f * u;
            const float a = ease(u, 0.05f, 0.95f);
            angle2 = 40.0f * std::sin(kPi * a);
            cordAngle = -angle2 - 1.5f * angle1 - 65.0f * u + 60.0f * (1.0f - std::cos(kPi * a));
        } else {
            state = Dangling;
            timer = 0.0f;
            duration = 3.0f;
            // The last offset reached, not the planned end point, becomes the start of the way
            // back, because the final frame usually stops a little short of u = 1.
            startPoint = endPoint = offset;
            savedCordAngle = cordAngle;
            // With the clock at zero the swing's sine is zero too, so dangling starts exactly at
            // the saved cord angle. The swing of 30 then dies out as u reaches 1.
            cordClock = 0.0f;
        }
        break;
    case Dangling:
        if (u < 1.0f) {
            cordAngle = savedCordAngle - 30.0f * std::sin(0.5f * c) * (1.0f - std::sin(kPi * u / 2.0f));
        } else {
            state = ComingBack;
            timer = 0.0f;
            duration = 1.2f;
            endPoint = FPoint(0.0f, 0.0f);
            cordRate = 5.0f;
        }
        break;
    case ComingBack:
        if (u < 1.0f) {
            // The way back reuses the tilt and cord formulas of the flight out with v = 1 - u in
            // place of u. So angle1 starts at -20, the value at which the flight out ended, and
            // returns to 0.
            const float v = 1.0f - u;
            offset = LerpPoint(startPoint, endPoint, u);
            offset.y += 60.0f * std::sin(kPi * ease(u, 0.2f, 0.0f));
            angle1 = w * std::sin(kPi * u) - 20.0f * v;
            angle2 = 50.0f * std::sin(kPi * u);
            const float b = ease(v, 0.05f, 0.95f);
            cordAngle = -angle2 - 1.5f * angle1 - 65.0f * v + 60.0f * (1.0f - std::cos(kPi * b));
        } else {
            state = Settling;
            timer = 0.0f;
            duration = 0.5f;
        }
        break;
    case Settling:
        if (u < 1.0f) {
            // Blends from the current value, not from a stored start, so each frame removes the
            // share u of what is left: at u = 0.5 half of the remaining offset goes. This closes
            // in faster than a straight line and depends on the frame rate.
            offset = LerpPoint(offset, FPoint(0.0f, 0.0f), u);
            angle1 = Math::Lerp(angle1, 0.0f, u);
            angle2 = Math::Lerp(angle2, 0.0f, u);
            cordAngle = Math::Lerp(cordAngle, 0.0f, u);
        } else {
            state = Fading;
            timer = 0.0f;
            duration = 0.5f;
        }
        break;
    // No phase follows this one: the lid stays here with an empty bar until Reset starts the
    // charging again.
    case Fading: charge = u < 1.0f ? 1.0f - u : 0.0f; break;
    default: break;
    }
}

void QuestBankaCover::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(restPoint.x, restPoint.y, 0.0f));
    effects.Draw();
    renderDevice.Translate(Vector3(offset.x, offset.y, 0.0f));
    // Without a cover picture the halves are zero and both turns go about the same corner.
    const float halfW = cover ? cover->GetBitmapRect().width / 2.0f : 0.0f;
    const float halfH = cover ? cover->GetBitmapRect().height / 2.0f : 0.0f;
    renderDevice.Translate(Vector3(halfW, halfH, 0.0f));
    // Two turns with different pivots: angle1 tilts the lid about the middle of its picture, then
    // angle2 swings it about the picture's top-left corner. Swapping them changes the path of the
    // lid.
    renderDevice.Rotate(kZAxis, angle1);
    renderDevice.Translate(Vector3(-halfW, -halfH, 0.0f));
    renderDevice.Rotate(kZAxis, angle2);
    DrawAt(cover, 0.0f, 0.0f);
    DrawAt(cord2, -2.0f, 4.0f);

    // Pushed inside the lid's frame, so the tag follows every move of the lid and adds its own
    // swing about cordPoint.
    renderDevice.PushMatrix(); // the cord frame
    renderDevice.Translate(Vector3(cordPoint.x, cordPoint.y, 0.0f));
    renderDevice.Rotate(kZAxis, cordAngle);
    DrawAt(hint, -55.0f, -45.0f);
    if (hintColor && charge > 0.0f) {
        renderDevice.PushMatrix();
        renderDevice.Rotate(kZAxis, -64.9f);
        renderDevice.Translate(Vector3(-10.0f, -61.0f, 0.0f));
        const IRect size = hintColor->GetBitmapRect();
        hintColor->Bind();
        // Height and texture range are cut by the same share, so the bar is cropped rather than
        // squashed: at charge 0.5 a picture 100 high shows its first 50 rows at full scale.
        hintColor->DrawRectUV4(IRect(0, 0, size.width, static_cast<int>(size.height * std::min(charge, 1.0f))), 0.0f,
                               1.0f, 0.0f, std::min(charge, 1.0f));
        renderDevice.PopMatrix();
    }
    if (state == Flash && hintColorAdd) {
        const float u = duration > 0.0f ? timer / duration : 1.0f;
        renderDevice.SetBlendMode(2);
        // Gives two pulses over the 1.5 s: the alpha is 0 at u = 0, 0.5 and 1 and peaks at 0.3 at
        // u = 0.25 and 0.75.
        PushAlpha(0.15f * (1.0f - std::cos(4.0f * kPi * u)));
        DrawAt(hintColorAdd, -55.0f, -45.0f);
        PopAlpha();
        // The blend mode is set back at once, since the pictures drawn next rely on mode 0.
        renderDevice.SetBlendMode(0);
    }
    if (GlintNames.count("QuestCover") && hintColorAdd) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(-55.0f, -45.0f, 0.0f));
        const IRect size = hintColorAdd->GetBitmapRect();
        DrawTextureBlick(hintColorAdd, size.width / 5, size.height / 10, 6.0f,
                         0.5f - 0.5f * std::cos(kPi * Frac(SceneClock)), 150, Color(255, 255, 255, 255));
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();

    // Drawn after the tag's frame is popped, so the cord lies over the tag and moves with the lid
    // but does not swing.
    DrawAt(cord, 7.0f, -13.0f);
    renderDevice.PopMatrix();
}

// ---- the butterfly -----------------------------------------------------------------------------

QuestButterfly::QuestButterfly() : BaseButterfly("quest_butterfly")
{
    texture = Picture("#ButterflyWing");
    Respawn();
}

void QuestButterfly::Respawn()
{
    state = Hidden;
    progress = 0.0f;
    rate = 0.1f + 0.1f * Fraction();
    wingPhase = 0.0f;
    wingRate = 1.0f + Fraction();
    startHeading = targetHeading = 20.0f + 140.0f * Fraction();
    pitch = -100.0f;
    roll = 2.0f;
    // StartSegment begins at the old segmentEnd, so zeroing it makes the next hover start at the
    // origin of the jar's frame. The trail is left alone; callers that want it gone call
    // RemoveTrail.
    segmentStart = segmentEnd = Vector3();
    hintPoint = Vector3(-500.0f, 100.0f, 0.0f);
    landingCuePlayed = false;
}

void QuestButterfly::RemoveTrail()
{
    trailEffects.KillAll();
    trail = nullptr;
}

void QuestButterfly::StartSegment(int newState)
{
    state = newState;
    startHeading = targetHeading = heading;
    // Chains the segments: a state that sets no new segmentEnd, such as Hover or AtHint, stays
    // where the last one ended.
    segmentStart = segmentEnd;
    progress = 0.0f;
    switch (newState) {
    case Hidden: Respawn(); break;
    case Hover:
        rate = RandomFloat(0.1f, 0.2f);
        wingRate = RandomFloat(1.0f, 2.0f);
        break;
    case Hop:
        rate = 0.2f + 0.1f * Fraction();
        wingRate = 7.0f + 2.0f * Fraction();
        // The target is measured from the jar's origin, not from the present place, so repeated
        // hops stay within 8 across and 3 in y and cannot drift out of the jar.
        segmentEnd.x = 16.0f * Fraction() - 8.0f;
        segmentEnd.y = 6.0f * Fraction() - 3.0f;
        segmentEnd.z = 0.0f;
        arcHeight = 10.0f + 10.0f * Fraction();
        targetHeading = heading + 200.0f * Fraction() - 100.0f;
        break;
    case Leave: {
        rate = 0.8f;
        wingRate = 16.0f;
        trailEffects.KillAll();
        trail = trailEffects.AddEffect("ShleifButterfly");
        if (trail) {
            trail->SetPosition(FPoint(x, y));
            trail->Reset();
        }
        wingPhase = std::asin(std::max(-1.0f, std::min(1.0f, wingAngle / 70.0f * kPi / 180.0f)));
        targetHeading = RandomFloat(190.0f, 220.0f);
        // A click may come in the middle of a hop, so the flight starts from the drawn position
        // instead of the end of the last segment.
        segmentStart = Vector3(x, y, 0.0f);
        const float dx = RandomFloat(-20.0f, 20.0f);
        const float dy = RandomFloat(80.0f, 120.0f);
        segmentEnd = segmentStart + Vector3(dx, dy, 0.0f);
        break;
    }
    case ToHint:
        rate = 0.4f;
        wingRate = 14.0f;
        landingCuePlayed = false;
        // The hint point is read only here, 1.25 s after the click, so it must not be reset by a
        // Respawn in between.
        segmentEnd = hintPoint;
        targetHeading = 210.0f;
        break;
    case AtHint:
        rate = 1.0f;
        wingRate = 10.0f;
        RemoveTrail();
        targetHeading = startHeading + 200.0f * Fraction() - 100.0f;
        break;
    case Rise:
        rate = 1.5f;
        wingRate = 16.0f;
        targetHeading = RandomFloat(150.0f, 210.0f);
        segmentEnd = segmentStart + Vector3(0.0f, RandomFloat(30.0f, 60.0f), 0.0f);
        break;
    case Away: {
        rate = 0.4f;
        wingRate = 14.0f;
        const float awayY = RandomFloat(100.0f, 500.0f);
        segmentEnd = Vector3(segmentStart.x < 512.0f ? -1400.0f : 200.0f, awayY, 0.0f);
        targetHeading = 220.0f;
        break;
    }
    default: break;
    }
}

// A segment lasts 1 / rate seconds: Leave 1.25 s, ToHint 2.5 s, AtHint 1 s, Rise about 0.67 s and
// Away 2.5 s. When one ends, the next is started and the position is kept until the following
// frame.
void QuestButterfly::Update(float dt)
{
    if (state == Hidden)
        return;
    progress += rate * dt;
    wingPhase += wingRate * dt;
    const float s = std::sin(wingPhase);
    const float e = ease(progress, 0.2f, 0.2f);
    const Vector3 at = LerpVector3(segmentStart, segmentEnd, e);
    const float h = Math::Lerp(startHeading, targetHeading, e);
    const bool ended = progress >= 1.0f;
    switch (state) {
    case Hover:
        if (ended) {
            StartSegment(Hop);
            break;
        }
        x = segmentStart.x;
        y = segmentStart.y;
        wingAngle = 50.0f - 30.0f * std::sin(wingPhase + 0.34f);
        heading = h;
        break;
    case Hop:
        if (ended) {
            StartSegment(Hover);
            break;
        }
        // The sideways sway is multiplied by sin(pi * progress), so it vanishes at both ends and
        // the hop lands on its target.
        x = at.x + 10.0f * std::sin(kPi * progress) * std::sin(0.3f * wingPhase);
        y = Math::Lerp(segmentStart.y, segmentEnd.y, e) + arcHeight * std::sin(kPi * progress);
        wingRate = Math::Lerp(7.0f, 9.0f, ease(progress, 0.1f, 0.9f));
        wingAngle = 50.0f - 30.0f * std::sin(wingPhase + 0.34f);
        heading = h;
        roll = 2.0f * (2.0f - std::sin(kPi * progress));
        break;
    case Leave:
        if (ended) {
            StartSegment(ToHint);
            break;
        }
        x = at.x;
        // The flutter of 5 grows in over the first fifth of the segment, half of it at progress
        // 0.1, so the butterfly does not jump as it leaves.
        y = progress >= 0.2f ? at.y - 5.0f * s : at.y - 5.0f * s * progress / 0.2f;
        wingAngle = 70.0f * s;
        heading = h;
        roll = Math::Lerp(2.0f, 0.0f, progress);
        pitch = Math::Lerp(-100.0f, -130.0f, progress);
        break;
    case ToHint:
    case Away: {
        if (ended) {
            StartSegment(state == ToHint ? AtHint : Hidden);
            break;
        }
        const Vector3 along = LerpVector3(segmentStart, segmentEnd, ease(progress, 0.3f, 0.3f));
        x = along.x;
        y = along.y + 100.0f * std::sin(kPi * progress) - 5.0f * s;
        wingAngle = 70.0f * s;
        heading = h;
        // Fires once, a quarter of a second before arrival: at rate 0.4 that is when progress
        // passes 0.9. The flag stops it repeating on the remaining frames.
        if (state == ToHint && !landingCuePlayed && rate > 0.0f && (1.0f - progress) / rate < 0.25f) {
            Play("HintButterflyStand");
            lidEffect = lidEffects.AddEffect("CoverEff");
            if (lidEffect) {
                lidEffect->SetPosition(FPoint(segmentEnd.x, segmentEnd.y));
                lidEffect->Reset();
            }
            landingCuePlayed = true;
        }
        break;
    }
    case AtHint:
        if (ended) {
            StartSegment(Rise);
            break;
        }
        // No position is written here, so the butterfly flaps on the spot where ToHint left it.
        wingAngle = 70.0f * s;
        heading = h;
        break;
    case Rise:
        if (ended) {
            StartSegment(Away);
            break;
        }
        x = at.x;
        yBound = at.z;
        y = at.y - 5.0f * s;
        wingAngle = 70.0f * s;
        heading = h;
        break;
    default: break;
    }
    // One turn is enough: a hop changes the heading by less than 100 either way. The blend works
    // from startHeading and targetHeading, so wrapping does not disturb it.
    if (heading < 0.0f)
        heading += 360.0f;
    else if (heading > 360.0f)
        heading -= 360.0f;
    // The container is asked first, because it may no longer hold the effect that this pointer
    // names.
    if (trail && trailEffects.Holds(trail))
        trail->SetPosition(FPoint(x, y));
}

void QuestButterfly::Draw()
{
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(QuestBanka::kButterflyX, QuestBanka::kButterflyY, 0.0f));
    // Effects are drawn even when the butterfly is hidden, and outside its turned and scaled
    // frame, since their positions are given in the jar's frame.
    trailEffects.Draw();
    lidEffects.Draw();
    if (state != Hidden) {
        renderDevice.PushMatrix();
        renderDevice.Translate(Vector3(x, y, 0.0f));
        renderDevice.ScaleUniform(0.75f * scale);
        renderDevice.Rotate(kXAxis, pitch);
        renderDevice.Rotate(kZAxis, heading - 90.0f);
        renderDevice.Rotate(kXAxis, roll);
        DrawWings(0.7f, heading > 90.0f && heading < 270.0f, true);
        renderDevice.PopMatrix();
    }
    renderDevice.PopMatrix();
}

// ---- the jar ---------------------------------------------------------------------------------

QuestBanka::QuestBanka()
    : back(Picture("#BankaBack")), front(Picture("#BankaFront")), shadow(Picture("#BankaShadow")),
      lightOver(Picture("#BankaLightOver")), blick(Picture("#BankaBlick"))
{
    Reset();
}

QuestBanka::~QuestBanka() = default;

void QuestBanka::SetMode(const std::string& modeName, const std::string& historyName)
{
    if (modeName == "ispy")
        mode = Ispy;
    else if (modeName == "quest")
        mode = Quest;
    else if (modeName == "ranch_ispy")
        mode = RanchIspy;
    if (historyName != "Iter1History2") {
        Reset();
        return;
    }
    // Unlike Reset, this path leaves the hover flag, the kept messages, the running effects and
    // the lid's offset as they are.
    timer = 0.0f;
    jarState = Ready;
    duration = 0.2f;
    butterfly.RemoveTrail();
    butterfly.StartSegment(QuestButterfly::Hover);
    lid.charge = 1.0f;
    lid.state = QuestBankaCover::Charged;
}

void QuestBanka::Reset()
{
    butterfly.Respawn();
    lid.Reset();
    // Must follow lid.Reset, which empties the bar and starts the charging; a reset jar is usable
    // at once.
    lid.charge = 1.0f;
    lid.state = QuestBankaCover::Charged;
    timer = 0.0f;
    jarState = Ready;
    duration = 1.0f;
    butterfly.RemoveTrail();
    // Must follow Respawn, which hides the butterfly and moves its segment end to the origin where
    // this hover begins.
    butterfly.StartSegment(QuestButterfly::Hover);
    mouseOver = false;
    effects.KillAll();
    refillEffect = nullptr;
    afterFlight.clear();
}

void QuestBanka::EndFlight()
{
    butterfly.Respawn();
    lid.Reset();
    timer = 0.0f;
    duration = 30.0f;
    jarState = Recharging;
    // The pointer has to move over the jar again before a click counts, even if it never left.
    mouseOver = false;
    effects.KillAll();
    refillEffect = nullptr;
    afterFlight.clear();
}

GUI::Widget* QuestBanka::ModeWidget() const
{
    // The ranch mode shares the "Shop" widget with the quest mode.
    return mode == Ispy ? FindWidget("ISpyField", "ISpyField") : FindWidget("Shop", "Shop");
}

void QuestBanka::Update(float dt)
{
    timer += dt;
    const float f = duration > 0.0f ? timer / duration : 1.0f;
    butterfly.Update(dt);
    lid.Update(dt);
    switch (jarState) {
    case Recharging:
        if (f >= 1.0f) {
            Play("HintButterflyReady");
            timer = 0.0f;
            jarState = Refilled;
            duration = 1.0f;
            butterfly.RemoveTrail();
            butterfly.StartSegment(QuestButterfly::Hover);
            refillEffect = effects.AddEffect("BankaEff");
            if (refillEffect) {
                refillEffect->SetPosition(FPoint(146.0f, 40.0f));
                refillEffect->Reset();
            }
        }
        break;
    case Refilled:
        if (f >= 1.0f) {
            jarState = Ready;
            timer = 0.0f;
            duration = 0.2f;
        }
        break;
    case Launching:
        if (f >= 1.0f) {
            Play("HintButterflyFly");
            timer = 0.0f;
            jarState = Flying;
            duration = 8.0f;
        }
        break;
    case Flying:
        // The 8 s count from the end of the 1 s launch, while the butterfly has been under way
        // since the click.
        if (f >= 1.0f)
            EndFlight();
        break;
    default: break;
    }
    // Arrival sends the kept messages once, as the list is emptied right after, even when no hub
    // was there to receive them. In the other modes they wait unsent until a reset or the end of
    // the flight clears them.
    if (mode == Quest && butterfly.state == QuestButterfly::AtHint && !afterFlight.empty()) {
        GUI::Widget* hub = FindWidget("Shop", "Shop");
        for (const auto& pair : afterFlight)
            if (hub)
                hub->AcceptMessage(Message("Start Quest Item Glow", pair.first));
        afterFlight.clear();
    }
}

void QuestBanka::Draw()
{
    const float f = duration > 0.0f ? timer / duration : 1.0f;
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(kFrameX, 0.0f, 0.0f));
    if (jarState == Launching && f < 0.5f) {
        // Half a sine wave, so the jar stretches once and returns: at f = 0.25 it is 1.03 high and
        // 0.979 wide.
        const float q = 0.03f * std::sin(2.0f * kPi * f);
        ScaleAbout(143.0f, 22.0f, 1.0f - 0.7f * q, 1.0f + q);
    }
    if (jarState == Recharging) {
        // The light reaches full strength after 9 of the 30 s and fades out again during the
        // refill.
        PushAlpha(std::min(1.0f, f / 0.3f));
        DrawAt(lightOver, 0.0f, 0.0f);
        PopAlpha();
    } else if (jarState == Refilled) {
        PushAlpha(std::max(0.0f, 1.0f - f));
        DrawAt(lightOver, 0.0f, 0.0f);
        PopAlpha();
        // The shift by pi makes the jar sink before it stretches: 0.97 high at f = 0.25, 1.03 at f
        // = 0.75, and 1 again at the end.
        const float q = 0.03f * std::sin(2.0f * kPi * f + kPi);
        ScaleAbout(143.0f, 22.0f, 0.5f * q + 1.0f, q + 1.0f);
    }
    DrawAt(shadow, 0.0f, 0.0f);
    DrawAt(back, 0.0f, 0.0f);
    // The butterfly is drawn between back and front so that it appears behind the glass; after a
    // recharge it fades in over 1 s.
    if (jarState == Refilled) {
        PushAlpha(std::min(1.0f, std::max(0.0f, f)));
        butterfly.Draw();
        PopAlpha();
    } else {
        butterfly.Draw();
    }
    DrawAt(front, 0.0f, 0.0f);
    effects.Draw();
    lid.Draw();
    if (GlintNames.count("Butterfly") && blick) {
        const IRect size = blick->GetBitmapRect();
        DrawTextureBlick(blick, size.width / 5, size.height / 5, 5.0f, Frac(SceneClock), 150,
                         Color(255, 255, 255, 255));
    }
    renderDevice.PopMatrix();
}

void QuestBanka::MouseMove(const IPoint& p)
{
    const float dx = static_cast<float>(p.x - kJarX), dy = static_cast<float>(p.y - kJarY);
    // The edge is outside: the pointer at (961, 89) is 24 and 32 away, exactly 40, and does not
    // count as over the jar.
    if (std::sqrt(dx * dx + dy * dy) < kReach) {
        mouseOver = true;
        if (CustomCursor()) {
            if (myCursor)
                myCursor->SetCursorKind(2);
        } else if (Core::guiManager().HasLayer("Shop")) {
            if (Core::Cursor* cursor = Core::GetCurrentCursor())
                cursor->ShowActive();
        }
        return;
    }
    mouseOver = false;
    if (CustomCursor() && myCursor)
        myCursor->SetCursorKind(0);
}

bool QuestBanka::MouseDown(const IPoint&)
{
    // The hover flag of the last MouseMove decides, not the point passed in, so a click without a
    // move before it is ignored.
    if (!mouseOver || jarState != Ready)
        return false;
    GUI::Widget* screen = ModeWidget();
    if (CustomCursor()) {
        if (myCursor)
            myCursor->SetCursorKind(0);
    } else if (screen) {
        if (Core::Cursor* cursor = Core::GetCurrentCursor())
            cursor->ShowNormal();
    }
    Play("HintButterflyClick");
    // With neither a callback nor a widget to ask, the jar still launches, toward the point the
    // butterfly already holds, (-500, 100) after a Respawn.
    if (askScreen || screen) {
        const Message query("GetHintPosition");
        const Message answer = askScreen ? askScreen(query) : screen->QueryState(query);
        // Leaving here or below keeps the jar ready and the lid closed, so a click that yields no
        // hint costs no charge, though its sound has played.
        if (!answer.is("NotEmpty"))
            return false;
        FPoint at;
        if (!ReadHintPoint(answer, at)) {
            appLog.WriteError("QuestBanka", "The screen named a hint without a point; the butterfly stays in the jar");
            return false;
        }
        point = at;
        if (mode == Quest && CurrentTrainStep == "TrainQuestDialog21")
            if (GUI::Widget* hub = FindWidget("Shop", "Shop"))
                hub->AcceptMessage(Message("HideTrainWindow"));
        // From screen to butterfly coordinates: a hint at (500, 300) becomes (500 - 799 - 143, 300
        // - 25) = (-442, 275).
        butterfly.SetHintPosition(at.x - kFrameX - kButterflyX, at.y - kButterflyY);
        appLog.WriteBlack("The hint butterfly flies to (" + std::to_string(int(at.x)) + ", " +
                          std::to_string(int(at.y)) + ")");
    }
    timer = 0.0f;
    jarState = Launching;
    duration = 1.0f;
    mouseOver = false;
    butterfly.StartSegment(QuestButterfly::Leave);
    lid.Open();
    if (gameInfo.GetActivePlayerShared())
        gameInfo.ShowHint("TrainQuestDialog20");
    return true;
}

void QuestBanka::OnClick(const Message& message)
{
    if (message.is("Clear Messages")) {
        afterFlight.clear();
    } else if (message.is("ClickOnQuestButterfly")) {
        // Forces the hover test in MouseDown to pass; the jar must still be ready, or nothing is
        // launched.
        mouseOver = true;
        MouseDown(Core::InputState::GetMousePos());
    }
}

void QuestBanka::AcceptMessage(const Message& message)
{
    // A missing "message" variable is stored as an empty text, so the entry is kept either way.
    if (message.is("Add After Fly Message"))
        afterFlight.emplace_back(message.getData(), TextVariable(message, "message"));
}
