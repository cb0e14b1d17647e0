/*
 * Runs a beehive through two sets of states: the purchase, in which bees carry it in, drop it and
 * let it bounce, and the cover, which opens and closes by message or jolts on a click. Update
 * picks the set by highlightMode, and both measure their steps with the shared elapsed and
 * duration, so a timed state has to be entered with both set. The hive tells the garden when a
 * purchase or a disturbance starts and ends, and tells its children when to hide and show. Hives
 * bought together wait for one another through one global counter.
 */
#include "ranch/RanchHive.h"

#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "controls/JingleController.h"
#include "match3/Match3FlyEffects.h"
#include "ranch/Garden.h"

#include "app/Input.h"
#include "core/IResourceManager.h"
#include "core/Math.h"
#include "core/Random.h"
#include "core/Spline.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <cmath>

// Shared by the hives: one joins the count when its bounce ends and leaves it when SetHighlight
// starts a new purchase. BuyWaitOthers waits for it to reach 3, and constructing a hive sets it
// back to 0.
int landedHiveCount = 0;

namespace {

const float kPi = 3.14159265358979f;
const int kShiftKey = 0x10;
// SetHighlight uses bees[0] and bees[1] directly, so this must not go below 2.
const int kBeeCount = 5;
const int kForwardLoop = Render::StreamingAnimation::PlayLoop;
const int kBackwardLoop = Render::StreamingAnimation::PlayLoop | Render::StreamingAnimation::PlayBackwards;

// The line is a parameter because __LINE__ used in here would give the same number for all
// callers.
void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "GardenObjects", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

// A required child with x and y; reported and (0, 0) when it is missing.
Vector3 ReadOffset(const GardenXmlNode* element, const char* child, const std::string& owner)
{
    const GardenXmlNode* node = element ? element->first_node(child) : nullptr;
    if (!node) {
        Report("The hive " + owner + " has no " + child, __LINE__);
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    return Vector3(GardenFloatAttribute(node, "x", 0.0f), GardenFloatAttribute(node, "y", 0.0f), 0.0f);
}

void WriteOffset(TiXmlElement* element, const char* name, float x, float y)
{
    // The attributes must be set on the returned node, since InsertEndChild stores a copy of the
    // temporary.
    TiXmlElement* node = element->InsertEndChild(TiXmlElement(name))->ToElement();
    node->SetAttribute("x", GardenFloatText(x).c_str());
    node->SetAttribute("y", GardenFloatText(y).c_str());
}

// Forward or backward looping on the frame shown now.
void KeepFrame(Render::StreamingAnimation* animation, int mode)
{
    if (!animation)
        return;
    // The frame is read before the mode changes and put back afterwards, so turning the direction
    // round causes no visible jump.
    const int frame = animation->GetCurrentFrame();
    animation->SetPlayback(mode);
    animation->SetFrame(frame);
}

void SetFrameIfDifferent(Render::StreamingAnimation* animation, int frame)
{
    if (animation && animation->GetCurrentFrame() != frame)
        animation->SetFrame(frame);
}

void Rotate(float degrees) { renderDevice.Rotate(Vector3(0.0f, 0.0f, 1.0f), degrees); }

} // namespace

// ---- RanchHive ----------------------------------------------------------------------------

RanchHive::RanchHive(const GardenXmlNode* element, const std::string& objectName)
    : GardenStaticTexture(element, objectName)
{
    for (int i = 0; i < kBeeCount; ++i)
        bees.push_back(std::make_unique<HiveBee>());
    buySound = GardenAttribute(element, "buy_sound");
    downTextureName = HasGardenAttribute(element, "texIDDown") ? GardenAttribute(element, "texIDDown") : objectName;
    downTexture = Core::resourceManager.GetTexture(downTextureName, true);
    number = GardenIntAttribute(element, "number", 0);
    // A lacking attribute is only reported; loading goes on with whatever value the field has.
    for (const char* required : {"yBound", "name"})
        if (!HasGardenAttribute(element, required))
            Report("The hive " + objectName + " has no attribute " + required, __LINE__);
    // Home and the other flight points carry yBound as their z, so a single interpolation moves
    // the position and yBound together.
    home = Vector3(x, y, yBound);
    doorOffset = ReadOffset(element, "posDoor", objectName);
    door2Offset = ReadOffset(element, "posDoor2", objectName);
    eyeOffset = ReadOffset(element, "posEye", objectName);
    if (element) {
        for (const GardenXmlNode* node = element->first_node("BeePoints"); node; node = node->next_sibling("BeePoints"))
            beePoints.emplace_back(GardenFloatAttribute(node, "x", 0.0f), GardenFloatAttribute(node, "y", 0.0f));
        for (const GardenXmlNode* node = element->first_node("EffPoints"); node; node = node->next_sibling("EffPoints")) {
            if (!HasGardenAttribute(node, "right"))
                Report("An EffPoints of the hive " + objectName + " has no attribute right", __LINE__);
            HiveEffectPoint point;
            point.x = GardenFloatAttribute(node, "x", 0.0f);
            point.y = GardenFloatAttribute(node, "y", 0.0f);
            // Only the exact text "true" counts; other values, or none, mean left.
            point.right = GardenAttribute(node, "right") == "true";
            effectPoints.push_back(point);
        }
    }
    // SetHighlight reads beePoints[0] and beePoints[1] without a check, so a short list is filled
    // up to two with (0, 0).
    if (beePoints.size() < 2) {
        Report("The hive " + objectName + " has fewer than two BeePoints", __LINE__);
        beePoints.resize(2, FPoint(0.0f, 0.0f));
    }
    for (std::unique_ptr<HiveBee>& bee : bees)
        bee->LoadFromXml(element);
    const std::string coverName = GardenAttribute(element, "name");
    // An empty name leaves cover null. The code below allows for that: the cover states then run
    // without a picture and CoverOpening ends on its first update.
    if (!coverName.empty())
        cover = Core::resourceManager.GetStreamingAnimation(coverName);
    if (cover)
        cover->SetPlayback(kForwardLoop);
    current = from = to = home;
    state = Idle;
    landedHiveCount = 0;
}

// The destructor drops the sample id, so a buzz still playing has to be faded here or nothing
// could stop it by that id.
RanchHive::~RanchHive() { FadeBuzz(); }

// A negative id means no buzz. The id is forgotten as soon as the fade begins, so repeated calls
// do nothing and the next hover starts a new sample.
void RanchHive::FadeBuzz()
{
    if (buzzSoundId >= 0)
        gameSounds().FadeSampleTo(buzzSoundId, 0.5f, 0.0f);
    buzzSoundId = -1;
}

void RanchHive::ToRanch(const Message& message) const
{
    if (gardenInstance)
        gardenInstance->AcceptMessage(message);
}

void RanchHive::ToChildren(const char* name)
{
    for (GardenObject* child : children)
        child->AcceptMessage(Message(name));
}

// The part of the current step that has passed. It is not clamped and can exceed 1 after a long
// frame, so the steps test for f >= 1 rather than equality; a zero duration counts as done.
float RanchHive::Fraction() const { return duration > 0.0f ? elapsed / duration : 1.0f; }

void RanchHive::DrawBody() const
{
    if (!texture)
        return;
    texture->Bind();
    texture->Draw(IPoint(GardenTrunc(x), GardenTrunc(y)));
}

void RanchHive::Draw()
{
    // A hive whose purchase pause is still running is already placed at its starting point and
    // must not be seen yet.
    if (state == BuyWaiting)
        return;
    if (highlightMode) {
        DrawHighlighted();
        return;
    }
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (state == Idle) {
        if (texture) {
            texture->Bind();
            texture->Draw(IPoint(0, 0));
        }
    } else if (state >= CoverOpening && state <= ClickSettle && cover) {
        renderDevice.Translate(shakeOffset);
        // Turns the cover about the point (209, 188) of its picture: shift there, rotate, shift
        // back. A tilt of 1 gives 5 degrees.
        renderDevice.Translate(Vector3(209.0f, 188.0f, 0.0f));
        Rotate(5.0f * tilt);
        renderDevice.Translate(Vector3(-209.0f, -188.0f, 0.0f));
        // The developer's view of the neighbouring frames.
        if (gameInfo.getGlobalBool("DevMode", false) && Core::InputState::IsKeyDown(kShiftKey)) {
            const int frame = cover->GetCurrentFrame();
            PushAlpha(0.5f);
            if (frame > 0) {
                cover->SetFrame(frame - 1);
                cover->Draw();
            }
            if (frame < 2) {
                cover->SetFrame(frame + 1);
                cover->Draw();
            }
            PopAlpha();
            // Drawing the neighbours moved the real animation, and UpdateCover decides by its
            // current frame, so the frame must be restored.
            cover->SetFrame(frame);
        }
        PushAlpha(1.0f);
        cover->Draw();
        PopAlpha();
    }
    renderDevice.PopMatrix();
}

void RanchHive::DrawHighlighted()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    PushAlpha(buyAlpha);
    // The whole group, with grass, both textures and bees, swings about the point (205, 275) of
    // the hive's picture.
    renderDevice.Translate(Vector3(x + 205.0f, y + 275.0f, 0.0f));
    Rotate(angle);
    renderDevice.Translate(Vector3(-(x + 205.0f), -(y + 275.0f), 0.0f));

    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    landingEffects.Draw();
    if (downTexture) {
        downTexture->Bind();
        downTexture->Draw(IPoint(0, 0));
    }
    renderDevice.PopMatrix();

    // While the hive is carried and dropped the bees are drawn over its body; from the bounce on
    // they are drawn behind it.
    const bool underBees = state == BuyCarry || state == BuyDrop;
    if (underBees)
        DrawBody();
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(beeOffset, beeOffset, 0.0f));
    for (std::unique_ptr<HiveBee>& bee : bees)
        BeesEffect::DrawBee(*bee, angle);
    renderDevice.PopMatrix();
    if (!underBees)
        DrawBody();

    PopAlpha();
    renderDevice.PopMatrix();
}

void RanchHive::DrawAura(float time)
{
    if (!auraTexture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.SetBlendMode(2);
    // The pulse runs between 0 and 0.8 of alphaAura and repeats about every 0.9 s (2 pi / 7),
    // starting from 0 at time 0.
    PushAlpha(Math::Lerp(0.0f, alphaAura, Clamp01(0.4f - 0.4f * std::cos(7.0f * time))));
    auraTexture->Bind();
    auraTexture->Draw(posAura);
    PopAlpha();
    renderDevice.SetBlendMode(0);
    renderDevice.PopMatrix();
}

void RanchHive::Update(float dt)
{
    GardenObject::Update(dt);
    // During a purchase neither the hover clock nor the cover advances, since elapsed and duration
    // then belong to the purchase steps.
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    hoverTime += dt;
    UpdateCover(dt);
}

void RanchHive::StartLanding()
{
    for (const HiveEffectPoint& point : effectPoints) {
        if (ParticleEffect* effect = landingEffects.AddEffect(point.right ? "BenchBuyingGrass1" : "BenchBuyingGrass2")) {
            effect->SetPosition(FPoint(point.x, point.y));
            effect->Reset();
        }
    }
}

// Steps through BuyCarry, BuyDrop, BuyBounce, BuyWaitOthers and BuyFinish, at most one change per
// call. Where a step starts a new movement, from is taken from current, not from the old target,
// because the last frame may have stopped short of that target.
void RanchHive::UpdateBuy(float f)
{
    switch (state) {
    case BuyCarry:
        if (f < 1.0f) {
            current = LerpVector3(from, to, ease(f, 0.2f, 0.0f));
            // The tilt goes from 30 to -15 degrees with the amplitude set in SetHighlight; BuyDrop
            // picks it up at -15 and brings it to 0.
            angle = Math::Lerp(angleAmplitude, -angleAmplitude / 2.0f, ease(f, 0.7f, 0.3f));
        } else {
            elapsed = 0.0f;
            duration = 0.4f;
            state = BuyDrop;
            from = current;
            to = home;
            buyAlpha = 1.0f;
            wobbleTime = 0.0f;
            beeOffset = 0.0f;
            for (std::unique_ptr<HiveBee>& bee : bees)
                bee->FlyOut(FPoint(current.x, current.y));
        }
        break;
    case BuyDrop:
        if (f < 1.0f) {
            current = LerpVector3(from, to, f);
            // Only y is eased; x and yBound keep the even pace of the line above, so the fall
            // follows a curve.
            current.y = Math::Lerp(from.y, to.y, ease(f, 1.0f, 0.0f));
            angle = Math::Lerp(-angleAmplitude / 2.0f, 0.0f, f);
        } else {
            elapsed = 0.0f;
            duration = 0.3f;
            state = BuyBounce;
            from = current;
            to = home;
            beeOffset = 0.0f;
            StartLanding();
        }
        break;
    case BuyBounce:
        if (f < 1.0f) {
            current = LerpVector3(from, home, f);
            // The hop is half a sine wave, 0 at both ends and 10 at f = 0.5. yBound goes down by
            // as much as y goes up.
            const float lift = 10.0f * std::sin(kPi * f);
            current.y += lift;
            current.z -= lift;
        } else {
            from = current;
            to = home;
            elapsed = 0.0f;
            duration = 3.0f;
            state = BuyWaitOthers;
            buyAlpha = 1.0f;
            beeOffset = 0.0f;
            // The cap keeps the count from passing 3, which the waiting hives test for with
            // equality.
            if (landedHiveCount < 3)
                ++landedHiveCount;
        }
        break;
    case BuyWaitOthers:
        current = LerpVector3(from, home, f);
        // The normal way out needs this hive's own progress to be past 1 and three hives counted
        // as landed. The 8 s limit frees a hive bought alone, when the count may not reach 3.
        if ((highlightProgress > 1.0f && landedHiveCount == 3) || elapsed > 8.0f) {
            current = home;
            elapsed = 0.0f;
            state = BuyFinish;
            duration = 1.0f;
        }
        break;
    case BuyFinish:
        if (f < 1.0f) {
            beeOffset = 10.0f * f;
        } else {
            highlightProgress = 0.0f;
            // State and highlightMode are cleared before the messages go out, so a HiveCoverOpen
            // sent in reply would not be refused as coming during a purchase.
            state = Idle;
            highlightPause = 0.0f;
            highlightMode = 0;
            ToRanch(Message("HiveEndBuy"));
            ToChildren("HiveDownDraw");
        }
        break;
    default:
        break;
    }
}

// Waits out the pause, then advances the clocks, the step and the bees in that order, so the bees
// follow the position of this frame. The frame that uses up the pause still returns; the flight
// begins on the next one.
void RanchHive::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    if (state == BuyWaiting)
        state = BuyCarry;
    elapsed += dt;
    wobbleTime += dt;
    highlightProgress += dt * buyTimeScale;
    UpdateBuy(Fraction());
    for (std::unique_ptr<HiveBee>& bee : bees)
        bee->Update(dt, FPoint(current.x, current.y));
    // During a purchase current is the master position, and x, y and yBound are copies renewed
    // here on each running frame. A change made to them elsewhere is overwritten.
    x = current.x;
    y = current.y;
    yBound = current.z;
}

void RanchHive::UpdateCover(float dt)
{
    elapsed += dt;
    const float f = Fraction();
    // A quarter turn: as f goes from 0 to 1, sin(g) rises from 0 to 1 and cos(g) falls from 1 to
    // 0.
    const float g = f * kPi / 2.0f;
    Render::StreamingAnimation* animation = cover.get();
    switch (state) {
    case CoverOpening: {
        // Opening ends by frame, not by time, so elapsed and duration play no part in it.
        // CoverOpen then holds until a message closes the cover.
        const int last = animation ? animation->GetFrameCount() - 1 : 0;
        if (animation && animation->GetCurrentFrame() < last) {
            animation->Update(dt);
            // A long frame may run past the end: the cover stops open.
            if (animation->HasCycled())
                animation->SetFrame(last);
        } else {
            state = CoverOpen;
        }
        break;
    }
    case CoverClosing:
        if (animation && animation->GetCurrentFrame() > 0) {
            animation->Update(dt);
            // Playback loops, so a long step backwards could wrap round to the last frames; frame
            // 0 is forced to end the closing.
            if (animation->HasCycled())
                animation->SetFrame(0);
        } else {
            state = Idle;
            ToChildren("HiveDownDraw");
            // Ends the alarm raised when the cover opened. Only the first five characters of the
            // name are sent; substr takes a shorter name whole.
            ToRanch(Message("UnScareButterflies", name.substr(0, 5)));
        }
        break;
    case ClickRise:
        shakeOffset = Vector3(0.0f, 10.0f * std::sin(g), 0.0f);
        wobbleTime += dt;
        // The factor f makes the shaking grow from nothing, so the tilt starts at 0 whatever
        // wobbleTime holds from earlier. ClickSettle uses 1 - f to bring it back to 0 in the same
        // way.
        tilt = std::sin(10.0f * wobbleTime) * f;
        if (f >= 1.0f) {
            state = ClickLift;
            elapsed = 0.0f;
            duration = 0.15f;
            KeepFrame(animation, kBackwardLoop);
        }
        break;
    case ClickLift:
        shakeOffset = Vector3(0.0f, 10.0f * std::cos(g), 0.0f);
        // The click opens the cover only as far as frame 2, and adding 0.5 rounds to the nearest
        // frame. At f = 0.5, 2 * 0.707 + 0.5 is 1.91, which gives frame 1; at f = 1, 2.5 gives
        // frame 2. ClickSettle runs the frames back to 0 with the cosine.
        SetFrameIfDifferent(animation, GardenTrunc(2.0f * std::sin(g) + 0.5f));
        wobbleTime += 1.5f * dt;
        tilt = std::sin(10.0f * wobbleTime);
        if (f >= 1.0f) {
            state = ClickSettle;
            elapsed = 0.0f;
            duration = 0.1f;
        }
        break;
    case ClickSettle:
        shakeOffset = Vector3(0.0f, 0.0f, 0.0f);
        SetFrameIfDifferent(animation, GardenTrunc(2.0f * std::cos(g) + 0.5f));
        wobbleTime += 1.5f * dt;
        tilt = std::sin(10.0f * wobbleTime) * (1.0f - f);
        if (f >= 1.0f) {
            tilt = 0.0f;
            state = Idle;
            ToChildren("HiveDownDraw");
            ToRanch(Message("UnScareButterflies", name.substr(0, 5)));
        }
        break;
    default:
        break;
    }
}

bool RanchHive::MouseDown(const IPoint&)
{
    // A click counts only on a resting hive, so it cannot restart a running jolt or break into a
    // purchase. Returning false leaves the click unclaimed.
    if (questHold || !underMouse || state != Idle || highlightMode)
        return false;
    state = ClickRise;
    KeepFrame(cover.get(), kForwardLoop);
    elapsed = 0.0f;
    duration = 0.15f;
    // The children hide while the cover moves; ClickSettle sends the matching HiveDownDraw and
    // UnScareButterflies when it ends.
    ToChildren("HiveDownNoDraw");
    ToRanch(Message("ScareButterflies", name.substr(0, 5)));
    return true;
}

void RanchHive::MouseMove(const IPoint& point)
{
    GardenStaticTexture::MouseMove(point);
    const double dx = static_cast<double>(point.x) - (x + 200.0f);
    const double dy = static_cast<double>(point.y) - (y + 220.0f);
    const double d2 = dx * dx + dy * dy;
    // The buzz belongs to a circle of radius about 31.6 (the root of 1000) around the point (200,
    // 220) of the picture. Leaving it also restarts the hover delay.
    if (!(d2 < 1000.0)) {
        hoverTime = 0.0f;
        FadeBuzz();
        return;
    }
    if (hoverTime <= 0.25f)
        return;
    // Full volume at the centre and none at the rim, faded in between 0.25 and 0.75 s of hovering.
    // A cursor 10 units off gives (1000 - 100) / 1000 = 0.9, and after 0.5 s of hovering half of
    // that, 0.45.
    float v = static_cast<float>((1000.0 - d2) / 1000.0);
    if (hoverTime < 0.75f)
        v = (hoverTime - 0.25f) * 2.0f * v;
    v = Clamp01(v);
    if (buzzSoundId < 0)
        buzzSoundId = gameSounds().PlaySample("Bee2", true);
    if (buzzSoundId >= 0)
        gameSounds().SetSampleVolume(buzzSoundId, v);
}

IRect RanchHive::GetRect() const { return TextureRect(); }

void RanchHive::AcceptMessage(const Message& message)
{
    if (message.is("HiveCoverOpen")) {
        if (highlightMode)
            return;
        ToRanch(Message("ScareButterflies", name.substr(0, 5)));
        state = CoverOpening;
        KeepFrame(cover.get(), kForwardLoop);
        ToChildren("HiveDownNoDraw");
    } else if (message.is("HiveCoverClose")) {
        // A repeated message must not restart a closing under way, because the code below jumps
        // back to frame 9.
        if (highlightMode || state == CoverClosing)
            return;
        elapsed = 0.0f;
        duration = 0.4f;
        state = CoverClosing;
        if (cover) {
            cover->SetPlayback(kBackwardLoop);
            cover->SetFrame(9);
        }
    } else if (message.is("HiveStopForQuest")) {
        // The hold blocks only clicks; the cover messages still work, so a quest can open and
        // close the cover itself.
        questHold = true;
    } else if (message.is("HiveQuestEnd")) {
        questHold = false;
    }
}

void RanchHive::SetHighlight(uint8_t mode, float pause)
{
    GardenStaticTexture::SetHighlight(mode, pause);
    if (!buySound.empty())
        PlayJingle(buySound, 0.7f, 0.5f);
    highlightPause = pause;
    // This hive is in the air again and must not count as landed until its next bounce ends. The
    // check keeps the count from going below 0.
    if (landedHiveCount > 0)
        --landedHiveCount;
    ToRanch(Message("HiveStartBuy"));
    state = BuyWaiting;
    // Hives 0, 1 and the rest come in at heights 300, 150 and 0, so hives bought together fly on
    // separate paths.
    const float height = number == 0 ? 300.0f : number == 1 ? 150.0f : 0.0f;
    current = Vector3(1240.0f, height, -1000.0f);
    angleAmplitude = 30.0f;
    // The carry ends up and to the right of home: 1240 / 1224 * 100 - 50 is about 51.3, so a home
    // of (400, 200) gives (451.3, 300). BuyDrop covers the rest.
    to = Vector3(1240.0f / 1224.0f * 100.0f + home.x - 50.0f, home.y + 100.0f, 0.0f);
    // Shifts the start so that the posDoor point, not the picture's origin, lies at (1240,
    // height).
    current = current - doorOffset;
    from = current;
    x = current.x;
    y = current.y;
    yBound = current.z;
    beeOffset = 0.0f;
    buyAlpha = 1.0f;
    elapsed = 0.0f;
    // The speed is 1000 units a second, and the length includes the yBound change from -1000 to 0,
    // so the flight takes at least 1 s. With 800 across and no height difference it takes about
    // 1.28 s.
    duration = (to - from).Length() / 1000.0f;
    wobbleTime = 0.0f;
    angle = 0.0f;
    // Only the first two bees start with the hive, each with its own bee point; the drop then
    // calls FlyOut on all five.
    bees[0]->Start(0, beePoints[0], FPoint(from.x, from.y));
    bees[1]->Start(1, beePoints[1], FPoint(from.x, from.y));
}

void RanchHive::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // A save during a purchase must record the resting place, not a point in the air. If the
    // flight is running, the next UpdateHighlight sets x, y and yBound from current again.
    x = home.x;
    y = home.y;
    yBound = home.z;
    GardenStaticTexture::SaveToXml(element);
    if (!buySound.empty())
        element->SetAttribute("buy_sound", buySound.c_str());
    element->SetAttribute("texIDDown", downTextureName.c_str());
    element->SetAttribute("number", number);
    WriteOffset(element, "posDoor", doorOffset.x, doorOffset.y);
    WriteOffset(element, "posDoor2", door2Offset.x, door2Offset.y);
    WriteOffset(element, "posEye", eyeOffset.x, eyeOffset.y);
    // The order must be kept, because the first two points are assigned to bees by index.
    for (const FPoint& point : beePoints)
        WriteOffset(element, "BeePoints", point.x, point.y);
    for (const HiveEffectPoint& point : effectPoints) {
        TiXmlElement* node = element->InsertEndChild(TiXmlElement("EffPoints"))->ToElement();
        node->SetAttribute("x", GardenFloatText(point.x).c_str());
        node->SetAttribute("y", GardenFloatText(point.y).c_str());
        node->SetAttribute("right", point.right ? "true" : "false");
    }
}

// ---- HiveChildren -------------------------------------------------------------------------

HiveChildren::HiveChildren(const GardenXmlNode* element, const std::string& objectName)
    : GardenStandartObject(element, objectName)
{
}

// A picture belonging to the hive, hidden while the cover animation or the purchase replaces the
// resting view. The hive switches it through HiveDownDraw and HiveDownNoDraw.
void HiveChildren::Draw()
{
    if (visible)
        GardenStandartObject::Draw();
}

void HiveChildren::AcceptMessage(const Message& message)
{
    GardenStandartObject::AcceptMessage(message);
    if (message.is("HiveDownDraw"))
        visible = true;
    else if (message.is("HiveDownNoDraw"))
        visible = false;
}

void HiveChildren::SetHighlight(uint8_t mode, float pause)
{
    GardenStandartObject::SetHighlight(mode, pause);
    // Stays hidden until the hive sends HiveDownDraw, which it does when its purchase ends. A mode
    // of 0 leaves the flag as it is.
    if (mode)
        visible = false;
}

GardenObject* CreateRanchHive(const GardenXmlNode* element, const std::string& name)
{
    return new RanchHive(element, name);
}

GardenObject* CreateHiveChildren(const GardenXmlNode* element, const std::string& name)
{
    return new HiveChildren(element, name);
}
