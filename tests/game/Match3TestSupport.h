#pragma once
// Shared helpers of the match-3 tests: sounds that are noted instead of
// played, and settings that each test starts from.

#include "match3/Chip.h"
#include "base/GameSounds.h"
#include "match3/Match3Clock.h"
#include "match3/Match3Field.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace m3test {

// Notes every sample started; a sample plays until the test stops it.
class RecordingSounds : public GameSounds
{
public:
    RecordingSounds() { SetGameSounds(this); }
    ~RecordingSounds() override { SetGameSounds(nullptr); }

    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        if (missing.count(name))
            return -1;
        playing.insert(nextId);
        return nextId++;
    }
    bool IsSamplePlaying(int id) override { return playing.count(id) > 0; }
    void FadeSampleTo(int id, float time, float volume) override
    {
        fades.push_back(Fade{id, time, volume});
    }
    void FadeOutAllSample(float) override { ++fadeOuts; }
    int GetTrackId() override { return trackId; }
    float GetSampleVolume(int id) override { return id == trackId && id >= 0 ? trackVolume : 0.0f; }
    void SetTrackVolume(float volume) override { trackVolumes.push_back(volume); }
    bool SetFinishCallback(int id, FinishCallback callback, void* argument) override
    {
        if (!playing.count(id))
            return false;
        finishCallbacks.push_back(Finish{id, callback, argument});
        return true;
    }
    // The sample ends: it stops and its finish call, if any, is made.
    void End(int id)
    {
        playing.erase(id);
        for (const Finish& f : finishCallbacks)
            if (f.id == id)
                f.callback(f.argument);
    }
    void StopAll() { playing.clear(); }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& p : played)
            n += p == name;
        return n;
    }

    struct Fade
    {
        int id;
        float time, volume;
    };
    struct Finish
    {
        int id;
        FinishCallback callback;
        void* argument;
    };
    // Samples that cannot be played.
    std::set<std::string> missing;
    int trackId = -1;
    float trackVolume = 1.0f;
    std::vector<float> trackVolumes;
    std::vector<Finish> finishCallbacks;
    int fadeOuts = 0;
    std::vector<std::string> played;
    std::set<int> playing;
    std::vector<Fade> fades;
    int nextId = 1;
};

// Puts the program-wide board, cell, chip and frame settings back to their
// values before any settings file was read, when made and when gone.
struct FreshSettings
{
    FreshSettings() { Reset(); }
    ~FreshSettings() { Reset(); }
    static void Reset()
    {
        Match3Field::SetCellSize(0, 0);
        Chip::Settings() = ChipSettings();
        Cell::Settings() = CellSettings();
        FadeRect::Settings(FadeRect::Scope) = FrameSetSettings();
        FadeRect::Settings(FadeRect::GrassScope) = FrameSetSettings();
        match3Combo() = Match3Combo();
    }
};

// A tutorial that only notes what it is told and which steps it is asked to
// open; it opens those in `openableSteps`.
struct RecordingTutorial : Match3Tutorial {
    void AcceptMessage(const Message& message) override { received.push_back(message); }
    bool StartTrainWindow(const std::string& step) override
    {
        windowsAsked.push_back(step);
        return openableSteps.count(step) > 0;
    }
    std::vector<Message> received;
    std::vector<std::string> windowsAsked;
    std::set<std::string> openableSteps;
};

} // namespace m3test
