#pragma once
// The game's way to the sound manager for sounds it starts by name and may
// look after by id (the board's chips, the level clock, jingles). The
// program's sounds go to the sound manager; tests install sounds of their
// own.

#include <string>

class GameSounds
{
public:
    typedef void (*FinishCallback)(void* argument);

    virtual ~GameSounds() = default;

    // A sample at volume 1.0; its id, -1 when it could not be played.
    virtual int PlaySample(const std::string& name, bool loop);
    virtual bool IsSamplePlaying(int id);
    // A time of 0 sets the volume at once; an unknown id does nothing.
    virtual void FadeSampleTo(int id, float time, float volume);
    // Sets a sample's volume factor at once; an unknown id does nothing.
    virtual void SetSampleVolume(int id, float volume);
    // A playing sample's stereo place, -1 left to 1 right; an unknown id
    // does nothing.
    virtual void SetSamplePan(int id, float pan);
    // Every sound but the music fades to silence over the seconds.
    virtual void FadeOutAllSample(float time);
    // The music track playing now, -1 when none.
    virtual int GetTrackId();
    // A sample's volume factor; 0 for an id not playing.
    virtual float GetSampleVolume(int id);
    virtual void SetTrackVolume(float volume);
    // Calls `callback` with `argument` once the sample has ended, and stops
    // its looping; false for an id not playing.
    virtual bool SetFinishCallback(int id, FinishCallback callback, void* argument);
    // The music track of that name starts silent and looping, and rises
    // over the seconds; the playing track fades out over the seconds.
    virtual void FadeInTrack(const std::string& name, float time);
    virtual void FadeOutTrack(float time);
};

// The sounds in force; never null.
GameSounds& gameSounds();
// Installs other sounds (null restores the program's); the caller keeps the
// object.
void SetGameSounds(GameSounds* sounds);
