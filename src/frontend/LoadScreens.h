// What the game shows and counts while it loads: the plain progress bar
// drawn while the scripts load on the main thread, and the resource
// factory that counts uploads for the album's load screen.
#pragma once

#include "app/LoadScreen.h"
#include "app/ResourceFactory.h"

#include <atomic>
#include <string>

// Set by the splash phase when the scripts load on the main thread: only
// then does the load screen draw its progress frames.
extern std::atomic<bool> loadScreenDrawing;

class LoadScreen : public Core::LoadScreen
{
public:
    // The counter "loadScreenCalls" ("loadScreenCallsSS" in screensaver
    // mode) is the global int holding the number of frames the last
    // loading drew; 500 when missing or not above 0.
    LoadScreen();
    // Stores the number of frames drawn under the counter's name.
    ~LoadScreen() override;

    void Start() override;
    // Every third call on the main thread (while drawing is on) draws one
    // frame: a bar along the bottom, as long as the share of the expected
    // frames drawn so far.
    void ShowProgress() override;

    const std::string& GetCounterName() const { return counterName; }
    int GetExpectedSteps() const { return expectedSteps; }
    int GetStepCount() const { return stepCount; }

    static constexpr int kDefaultSteps = 500;

private:
    std::string counterName;
    int expectedSteps = kDefaultSteps;
    int stepCount = 0;
};

// The game's resource factory: counts the uploads of textures, animations
// and streaming animations (from any thread) so that a load screen can show
// how far an upload has come.
class RanchResourceFactory : public ResourceFactory
{
public:
    void UploadTexture(Render::Texture* texture) override;
    void UploadAnimation(Render::Animation* animation) override;
    void UploadStreamingAnimation(Render::StreamingAnimation* animation) override;

    int GetCount() const { return count.load(); }
    void ResetCount() { count = 0; }

private:
    std::atomic<int> count{0};
};
