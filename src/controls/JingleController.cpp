/*
 * Lowers the music, plays one sound and raises the music again, one step at each Update call.
 * PlayJingle packs the parameters and hands a new controller to the manager; the constructor notes
 * the music's volume and restarts the phase that the controllers share. Update then moves that
 * phase on, while JingleEnded may store the fade-up from outside the updates.
 */
#include "controls/JingleController.h"

#include "base/GameSounds.h"

#include "core/Log.h"
#include "gui/ControllerManager.h"

#include <boost/variant/get.hpp>

#include <atomic>
#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// Written by the sound manager's end-of-jingle call, read by the controllers.
std::atomic<int> sharedPhase{JingleController::Finished};

float Lerp(float a, float b, float t)
{
    // Written as a negated test so that a NaN share also ends at `a`.
    if (!(t > 0.0f))
        return a;
    if (t >= 1.0f)
        return b;
    return a + t * (b - a);
}

// The share of the fade done; a fade of no length is done at once.
float FadeShare(float elapsed, float fadeTime)
{
    if (!(fadeTime > 0.0f))
        return 1.0f;
    return elapsed / fadeTime;
}

} // namespace

JingleController::JingleController(const VariableSet& parameters) : IController("Jingle")
{
    VariableSet values(parameters);
    // The reads stop at the first value of a wrong type, so the fields after it keep the 0 or
    // empty text they start with.
    try {
        jingleName = values.getString("jingleName");
        fadeTime = values.getFloat("fadeTime");
        factor = values.getFloat("factor");
    } catch (const boost::bad_get&) {
        appLog.WriteError("Jingle", "A jingle's parameters are not a name and two decimals; \"" + jingleName +
                                        "\" plays without fades");
    }
    GameSounds& sounds = gameSounds();
    const int track = sounds.GetTrackId();
    musicVolume = track >= 0 ? sounds.GetSampleVolume(track) : 0.0f;
    sharedPhase = FadingDown;
}

int JingleController::GetPhase()
{
    return sharedPhase;
}

void JingleController::JingleEnded(void*)
{
    sharedPhase = FadingUp;
}

void JingleController::Update(float dt)
{
    GameSounds& sounds = gameSounds();
    switch (sharedPhase.load()) {
    case FadingDown: {
        elapsed += dt;
        if (elapsed > fadeTime) {
            elapsed = fadeTime;
            // The phase is stored before the sound starts, so an end call that comes at once and
            // stores FadingUp is not overwritten.
            sharedPhase = Playing;
            sampleId = sounds.PlaySample(jingleName, false);
            started = true;
            sounds.SetFinishCallback(sampleId, &JingleController::JingleEnded, nullptr);
        }
        const float u = std::min(std::max(FadeShare(elapsed, fadeTime), 0.0f), 1.0f);
        // With musicVolume 0.8 and factor 0.25 the volume is 0.8 at u = 0, about 0.38 at u = 0.5
        // and 0.2 at u = 1.
        sounds.SetTrackVolume(Lerp(factor * musicVolume, musicVolume, 1.0f + std::sin(kPi + u * kPi / 2.0f)));
        break;
    }
    case Playing:
        elapsed = 0.0f;
        // A jingle that could not be played, or that went without telling,
        // would keep the music down for good: the fade-up follows at once.
        if (started && (sampleId < 0 || !sounds.IsSamplePlaying(sampleId)))
            sharedPhase = FadingUp;
        break;
    case FadingUp: {
        elapsed += dt;
        // The volume reaches 1.0 after one fadeTime; Lerp holds it there for a second one before
        // the phase finishes.
        if (elapsed > 2.0f * fadeTime) {
            elapsed = fadeTime;
            sharedPhase = Finished;
        }
        const float angle = Lerp(1.5f * kPi, 2.0f * kPi, FadeShare(elapsed, fadeTime));
        sounds.SetTrackVolume(Lerp(factor * musicVolume, 1.0f, 1.0f + std::sin(angle)));
        break;
    }
    default:
        break;
    }
}

bool JingleController::IsFinished()
{
    return sharedPhase == Finished;
}

void PlayJingle(const std::string& name, float fadeTime, float factor)
{
    VariableSet parameters;
    parameters.setString("jingleName", name);
    parameters.setFloat("fadeTime", fadeTime);
    parameters.setFloat("factor", factor);
    Core::controllerManager().addController(new JingleController(parameters));
}
