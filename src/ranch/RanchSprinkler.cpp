/*
 * Runs two kinds of watering: a sprinkler with an animated body and a looping sound, and a point
 * that only plays a particle effect. Both are driven by messages that set a work timer, which
 * Update counts down, and both hold normal work back while highlightMode is set. When the purchase
 * highlight ends, each one begins to work by itself. The sprinkler stops only at the end of an
 * animation cycle, while the watering point finishes its effect as soon as its timer falls below
 * 0.
 */
#include "ranch/RanchSprinkler.h"

#include "base/CrashReport.h"
#include "base/GameSounds.h"
#include "controls/JingleController.h"

#include "core/IResourceManager.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

void Report(const std::string& text, int line) { ReportAssertion("Assertion failed", text, "RanchSprinkler", line); }

float Clamp01(float value) { return value <= 0.0f ? 0.0f : value >= 1.0f ? 1.0f : value; }

const char* const kSprinklerSound = "Sprinkler";

} // namespace

// ---- RanchSprinkler -----------------------------------------------------------------------

RanchSprinkler::RanchSprinkler(const GardenXmlNode* element, const std::string& objectName)
    : RanchAppearObject(element, &effects, objectName)
{
    // Without a texID the object's own name is the animation's key. The base constructor was
    // handed the address of effects before that member was constructed, so it may keep the pointer
    // but must not use it yet.
    texID = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    if (std::shared_ptr<Render::StreamingAnimation> source = Core::resourceManager.GetStreamingAnimation(texID)) {
        animation = source;
        animation->SetPlayback(Render::StreamingAnimation::PlayLoop);
    } else {
        // The object lives on without a body: each use of the animation tests for null, and
        // Advance then reports a cycle end so that the work timer can still stop it.
        appLog.WriteError("RanchSprinkler", objectName + " has no body animation " + texID + "; it is not drawn");
    }
}

// The sample loops, so it would play on after the object is gone if it were not faded out here.
RanchSprinkler::~RanchSprinkler() { FadeLoop(); }

void RanchSprinkler::StartLoop()
{
    // One loop at a time: a running one is faded out before the next starts.
    FadeLoop();
    soundId = gameSounds().PlaySample(kSprinklerSound, true);
    // A negative id means no sample was started, the same value range that marks silence in
    // soundId.
    if (soundId >= 0)
        gameSounds().FadeSampleTo(soundId, 0.5f, 1.0f);
}

void RanchSprinkler::FadeLoop()
{
    if (soundId >= 0)
        gameSounds().FadeSampleTo(soundId, 0.5f, 0.0f);
    // Forgetting the id makes a second call harmless and keeps a later fade off a sample this
    // object has let go.
    soundId = -1;
}

bool RanchSprinkler::Advance(float dt)
{
    if (!animation)
        return true;
    animation->Update(dt);
    // Asked after the update, so the frame that completes the cycle already counts.
    return !animation->IsPlaying() || animation->HasCycled();
}

void RanchSprinkler::SetHighlight(uint8_t mode, float pause)
{
    RanchAppearObject::SetHighlight(mode, pause);
    if (animation)
        animation->SetFrame(0);
    // Stays 0 during the whole highlight, because Update returns before adding to it; the
    // crossfade in Draw therefore begins when the highlight ends.
    sinceBuilt = 0.0f;
}

void RanchSprinkler::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        // Plays once, on the step that takes the pause to 0 or below: from 0.1 a step of 0.15
        // leaves -0.05 and later calls pass this branch by. A pause that starts at 0 or less gives
        // no jingle.
        if (highlightPause <= 0.0f)
            PlayJingle("BuildSprinkler", 0.7f, 0.5f);
        return;
    }
    highlightProgress += dt * buyTimeScale;
    // Called before the reset below, so the base still sees the final progress above 1.
    RanchAppearObject::UpdateHighlight(dt);
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        // The finished sprinkler goes straight to work for 5 s.
        stopped = false;
        highlightPause = 0.0f;
        highlightMode = 0;
        workTimer = 5.0f;
    }
}

void RanchSprinkler::Update(float dt)
{
    // Calls GardenObject directly, passing over the Update of RanchAppearObject.
    GardenObject::Update(dt);
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    sinceBuilt += dt;
    // The work timer is frozen while paused, so the time left is used up after the pause.
    if (paused) {
        // The cycle running ends; then the body stands still.
        if (animation && animation->IsPlaying() && !animation->HasCycled())
            animation->Update(dt);
        return;
    }
    if (stopped)
        return;
    const bool cycleEnd = Advance(dt);
    workTimer -= dt;
    // Both conditions are needed so that the body never freezes in mid-cycle. With 5 s of work and
    // a cycle of 2 s it stops at about 6 s, and the sound lasts until then too.
    if (cycleEnd && workTimer < 0.0f) {
        stopped = true;
        FadeLoop();
    }
}

void RanchSprinkler::AcceptMessage(const Message& message)
{
    RanchAppearObject::AcceptMessage(message);
    if (message.is("AddBroken")) {
        // Acts as a switch: a still sprinkler works for 4 s, a working one is sent to its stop at
        // the next cycle end.
        if (stopped) {
            workTimer = 4.0f;
            stopped = false;
            StartLoop();
        } else {
            workTimer = 0.0f;
        }
    } else if (message.is("On")) {
        if (paused)
            return;
        workTimer = 5.0f;
        // Remembered before the flag is cleared, so that a sprinkler already at work only gets its
        // time renewed and its sound is not restarted.
        const bool wasStill = stopped;
        stopped = false;
        if (wasStill)
            StartLoop();
    } else if (message.is("Off")) {
        // Only ends the time; Update does the stopping, at the end of the cycle.
        workTimer = 0.0f;
    } else if (message.is("StopAnimationPurchase")) {
        paused = true;
    } else if (message.is("StartAnimationPurchase")) {
        paused = false;
    }
}

// Expects the origin at the sprinkler, which Draw sets before calling it.
void RanchSprinkler::DrawHighlighted() { DrawBoughtHighlighted(); }

void RanchSprinkler::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    if (highlightMode) {
        DrawHighlighted();
    } else {
        // The field starts equal to fadeTime, so a loaded sprinkler shows its body at once. The
        // flag also guards the divisions: with a fadeTime of 0 it is false.
        const bool fading = sinceBuilt < fadeTime;
        if (fading) {
            // The two pictures overlap at full alpha so that the ground does not show through
            // halfway. With a fadeTime of 3, at 0.75 s the body has 0.5 and the bought picture 1;
            // at 1.5 s both have 1; at 2.25 s the bought picture is down to 0.5.
            PushAlpha(std::min(2.0f * (1.0f - sinceBuilt / fadeTime), 1.0f));
            // Named with its class to get the base picture; a plain call would reach the override
            // above.
            RanchAppearObject::DrawHighlighted();
            PopAlpha();
        }
        if (animation) {
            PushAlpha(fading ? std::min(2.0f * sinceBuilt / fadeTime, 1.0f) : 1.0f);
            animation->DrawAt(IPoint(0, 0));
            PopAlpha();
        }
    }
    // Inside the translation, so positions of effects are relative to the sprinkler.
    effects.Draw();
    renderDevice.PopMatrix();
}

void RanchSprinkler::DrawAura(float time)
{
    if (!auraTexture)
        return;
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    renderDevice.SetBlendMode(2);
    // Pulses between 0 and 0.8 times alphaAura, about once every 0.9 s if time is in seconds, and
    // starts from 0.
    PushAlpha(Clamp01(alphaAura * (0.4f - 0.4f * std::cos(7.0f * time))));
    auraTexture->Bind();
    auraTexture->Draw(posAura);
    PopAlpha();
    renderDevice.SetBlendMode(0);
    renderDevice.PopMatrix();
}

void RanchSprinkler::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    // Written even when it came from the object's name, so the animation stays the same if the
    // name changes.
    element->SetAttribute("texID", texID.c_str());
    element->SetAttribute("type", "RanchSprinkler");
    WriteTexturedAura(element, alphaAura, true);
}

// ---- RanchPolivalka -----------------------------------------------------------------------

RanchPolivalka::RanchPolivalka(const GardenXmlNode* element, const std::string& objectName)
    : GardenObject(element, objectName)
{
    effectName = HasGardenAttribute(element, "texID") ? GardenAttribute(element, "texID") : objectName;
    if (const GardenXmlNode* params = element ? element->first_node("AdditionalParams") : nullptr) {
        // Only an AdditionalParams element without timeWork is reported; with no such element the
        // default of 1 stands silently.
        if (HasGardenAttribute(params, "timeWork"))
            timeWork = GardenFloatAttribute(params, "timeWork", 1.0f);
        else
            Report("The watering point " + objectName + " has no timeWork; it works 1 s", __LINE__);
    }
    timer = 10.0f * static_cast<float>(RandomDraw()) / 32768.0f;
}

RanchPolivalka::~RanchPolivalka() = default;

// The container may have dropped the effect by itself, which leaves the stored pointer stale. Go
// through this test before using the pointer.
ParticleEffect* RanchPolivalka::Running() const { return effects.Holds(effect) ? effect : nullptr; }

void RanchPolivalka::FinishEffect()
{
    if (ParticleEffect* running = Running())
        running->Finish();
    effect = nullptr;
}

void RanchPolivalka::StartEffect()
{
    timer = timeWork;
    // The old effect is released first, as the pointer is about to be overwritten and nothing else
    // here could end it.
    FinishEffect();
    effect = effects.AddEffect(effectName);
    if (effect) {
        // The origin is right because Draw has already moved to x and y.
        effect->SetPosition(FPoint(0.0f, 0.0f));
        effect->Reset();
    }
}

void RanchPolivalka::Draw()
{
    renderDevice.SetMatrixMode(RenderDeviceImpl::ModeWorld);
    renderDevice.PushMatrix();
    renderDevice.Translate(Vector3(x, y, 0.0f));
    effects.Draw();
    renderDevice.PopMatrix();
}

void RanchPolivalka::Update(float dt)
{
    if (highlightMode) {
        UpdateHighlight(dt);
        return;
    }
    // Covers an effect that ended before its time as well as one that was never started.
    if (!Running()) {
        effect = nullptr;
        return;
    }
    timer -= dt;
    if (timer < 0.0f)
        FinishEffect();
}

void RanchPolivalka::UpdateHighlight(float dt)
{
    if (highlightPause > 0.0f) {
        highlightPause -= dt;
        return;
    }
    // Takes 1 / 0.75, about 1.33 s, after the pause, and then the watering starts by itself.
    highlightProgress += 0.75f * dt;
    if (highlightProgress > 1.0f) {
        highlightProgress = 0.0f;
        highlightPause = 0.0f;
        highlightMode = 0;
        StartEffect();
    }
}

// Depends on x and y alone with fixed extents, not on how far the effect spreads.
IRect RanchPolivalka::GetRect() const { return IRect(GardenTrunc(x), GardenTrunc(y), 50, 50); }

void RanchPolivalka::AcceptMessage(const Message& message)
{
    if (message.is("On") || message.is("AddBroken"))
        StartEffect();
    else if (message.is("Off"))
        timer = 0.0f;
}

void RanchPolivalka::SetHighlight(uint8_t mode, float)
{
    // The pause argument is ignored in favour of the object's own buyPause.
    highlightPause = buyPause;
    highlightMode = mode;
    highlightProgress = 0.0f;
    FinishEffect();
}

void RanchPolivalka::SaveToXml(TiXmlElement* element)
{
    if (!element)
        return;
    GardenObject::SaveToXml(element);
    element->SetAttribute("texID", effectName.c_str());
    element->SetAttribute("type", "RanchPolivalka");
    // The time goes into the same child element the constructor reads it from, not onto the
    // object's element.
    TiXmlElement* params = element->InsertEndChild(TiXmlElement("AdditionalParams"))->ToElement();
    params->SetAttribute("timeWork", GardenFloatText(timeWork).c_str());
}

// The caller owns the object returned, here and below.
GardenObject* CreateRanchSprinkler(const GardenXmlNode* e, const std::string& n) { return new RanchSprinkler(e, n); }
GardenObject* CreateRanchPolivalka(const GardenXmlNode* e, const std::string& n) { return new RanchPolivalka(e, n); }
