#pragma once
// Jingles: short sounds played over the music. The music is faded down to a
// share of its volume, the jingle plays, and when it has ended the music is
// faded up to full volume again.
//
// All jingle controllers share one phase: 0 fading the music down, 1 the
// jingle playing, 2 fading the music up, 3 finished. A new controller starts
// the phase over, so jingles that overlap run one sequence together. The
// sound manager's end-of-jingle call only stores the phase; the controllers
// read it in their updates on the main thread.

#include "core/Message.h"
#include "gui/IController.h"

#include <string>

class JingleController : public IController
{
public:
    enum Phase { FadingDown = 0, Playing = 1, FadingUp = 2, Finished = 3 };

    // From "jingleName" (text), "fadeTime" and "factor" (decimals).
    explicit JingleController(const VariableSet& parameters);

    void Update(float dt) override;
    bool IsFinished() override;

    // The shared phase.
    static int GetPhase();
    // What the sound manager calls when a jingle has ended: the fade-up.
    static void JingleEnded(void* argument);

    std::string jingleName;
    float musicVolume = 0.0f;
    float elapsed = 0.0f;
    float fadeTime = 0.0f;
    float factor = 0.0f;
    int sampleId = 0;
    // This controller started the jingle that plays (or failed to start it).
    bool started = false;
};

// Plays the jingle `name`, lowering the music to `factor` of its volume over
// `fadeTime` seconds first; the controller manager runs it.
void PlayJingle(const std::string& name, float fadeTime, float factor);
