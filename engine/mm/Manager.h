#pragma once
// The sound and music manager: sound descriptions by name, playing samples
// under integer ids, three volume categories, fades, music track changes and
// streamed sounds, kept fed by an update thread every 50 ms.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MM {

struct SoundSource;
class OggStream;

// Called once when a playing sample is removed. Finish callbacks never run on
// the update thread and never with the manager's lock held: a sample removed
// by a call on the main thread (StopSample, Stop, Update) calls back when
// that call returns; one removed by the update thread (or any other thread)
// calls back from RunFinishCallbacks, which the main loop calls every frame.
// The main thread is the one that created the manager.
typedef void (*FinishCallback)(void* argument);

// Sound modes of a description.
enum SoundMode { SoundModeNone = 0, SoundModeStream = 1, SoundModeCache = 2, SoundModeStreamCache = 3 };
// Volume categories.
enum VolumeMode { VolumeModeNone = 0, VolumeModeSound = 1, VolumeModeMusic = 2, VolumeModeAmbience = 3 };

// One "sample" entry of a "Sounds" section, with the defaults of an entry
// that leaves attributes out.
struct SoundEntry {
    std::string id;
    std::string path;
    int mode = SoundModeNone;
    int mix = 2;
    float volumeFactor = 1.0f;
    float pan = 0.0f;
    std::string group;
    int volumeMode = VolumeModeNone;
};

// "stream" 1, "cache" 2, "stream+cache" 3, anything else 0 (exact words).
int ParseSoundMode(const std::string& word);
// "sound" 1, "music" 2, "ambience" 3, anything else 0 (exact words).
int ParseVolumeMode(const std::string& word);

// Fills an entry from the attributes of a "sample" element. `attribute`
// returns the attribute's text, or null when the element does not have it.
// Numbers are read in the "C" locale; an unreadable number keeps the default.
SoundEntry ReadSoundEntry(const std::function<const char*(const char* name)>& attribute);

class Manager {
public:
    // The program's single manager, created before main() runs.
    static Manager* Instance();

    // A separate manager (used by tests); the program uses Instance().
    Manager();
    ~Manager();
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    // Starts the update thread (Update(0.05) every 50 ms until shut-down).
    void StartUpdateThread();
    // Stops the update thread and waits for it to end. Safe to call twice.
    void StopUpdateThread();
    // Stops and joins the thread, ends the sounds still playing (without
    // their finish callbacks), frees every buffer, decoder and in-memory
    // file and closes the audio device when no source is alive any more.
    // The destructor calls it; the program calls it before leaving main().
    void Shutdown();

    // Registration of one sound description.
    bool AddSoundResource(const std::string& id, const std::string& path, int mode, int mix,
                          float volumeFactor, const std::string& group, int volumeMode, float pan);
    // The same from an entry of a "Sounds" section.
    bool AddSoundResource(const SoundEntry& entry);

    void UploadGroup(const std::string& group);
    void ReleaseGroup(const std::string& group);

    // The common play routine: the new sample id, -1 on failure.
    int Play(const std::string& name, bool loop, float volume, bool isTrack, float frequencyFactor);
    int PlaySample(const std::string& name, bool loop);
    bool PlayTrack(const std::string& name, bool loop, float volume);
    bool FadeInTrack(const std::string& name, float time, bool loop);
    bool FadeOutTrack(float time);
    void ChangeTrack(const std::string& name, float time);

    bool FadeSampleTo(int id, float time, float target);
    // Also the script method "FadeSample".
    void Fade(float time, float target);
    void FadeOutAllSample(float time);

    // Category volumes in percent (stored as percent * 0.01).
    void SetMusicVolume(float percent);
    void SetSoundVolume(float percent);
    void SetAmbienceVolume(float percent);
    float GetMusicVolume();
    float GetSoundVolume();
    float GetAmbienceVolume();

    void SetPause(bool pause);
    bool SetPauseSample(int id, bool pause);
    bool IsPaused();
    void Stop();
    bool StopSample(int id);

    bool IsSamplePlaying(int id);
    int GetTrackId();
    bool SetSampleVolume(int id, float volume);
    bool SetTrackVolume(float volume);
    float GetSampleVolume(int id);
    bool SetSamplePan(int id, float pan);
    bool SetFinishCallback(int id, FinishCallback callback, void* argument);

    // One step of the update thread (fades, track change, stream refills,
    // removal of finished samples).
    void Update(float dt);
    // Runs the finish callbacks queued since the last call, on the calling
    // thread, without the manager's lock. The main loop calls it every frame.
    void RunFinishCallbacks();

    // Kilobytes in sound buffers plus the size of the manager's records.
    int GetMemoryUsage();

    // The gain last set on a playing sample's source (0 when the id is unknown).
    float GetSampleGain(int id);
    // Number of playing samples.
    int GetPlayingCount();

private:
    struct Description;
    struct Playing;
    class Lock;
    friend class Lock;

    Description* FindCachedSample(const std::string& name);
    void ApplyVolume(int id, Playing& sample);
    // Sets one category's volume (in percent) and applies it to what plays.
    void SetCategoryVolume(float& category, float percent);
    // Runs change(sample) on a playing sample under the lock; false when the
    // device is missing or no sample has the id.
    template <class Change> bool ChangeSample(int id, Change change);
    void Release(int id, Playing& sample);
    bool FadeSampleToLocked(int id, float time, float target);
    void UpdateThreadMain();

    std::recursive_mutex lock_;
    int lockDepth_ = 0;
    std::thread::id mainThread_;
    std::vector<std::pair<FinishCallback, void*>> pendingCallbacks_; // for RunFinishCallbacks
    std::vector<std::pair<FinishCallback, void*>> removedCallbacks_; // removed on the main thread

    std::deque<std::unique_ptr<Description>> descriptions_;
    bool needsSort_ = false;
    std::map<int, std::unique_ptr<Playing>> playing_;
    std::map<std::string, int> instanceCounts_;
    bool paused_ = false;
    int trackId_ = -1;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
    float ambienceVolume_ = 1.0f;
    std::string nextTrackName_;
    float changeCountdown_ = 0.0f;
    float changeFadeInTime_ = 0.0f;
    int nextSampleId_ = 1;

    std::thread thread_;
    std::mutex threadLock_;
    std::condition_variable threadWake_;
    bool stopThread_ = false;
};

} // namespace MM
