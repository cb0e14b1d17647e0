#pragma once
// The game's way to the sound manager for sounds it starts by name and may
// look after by id (the board's chips, the level clock). The program's
// sounds go to the sound manager; tests install sounds of their own.

#include <string>

class GameSounds
{
public:
    virtual ~GameSounds() = default;

    // A sample at volume 1.0; its id, -1 when it could not be played.
    virtual int PlaySample(const std::string& name, bool loop);
    virtual bool IsSamplePlaying(int id);
    // A time of 0 sets the volume at once; an unknown id does nothing.
    virtual void FadeSampleTo(int id, float time, float volume);
};

// The sounds in force; never null.
GameSounds& gameSounds();
// Installs other sounds (null restores the program's); the caller keeps the
// object.
void SetGameSounds(GameSounds* sounds);
