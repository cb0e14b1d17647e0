/*
 * Forwards sound requests to the sound manager through an object that can be replaced. Callers
 * reach it through gameSounds(), which answers the installed object or, without one, the program's
 * own. Methods that take a sample id drop negative ones here, so the -1 of a failed PlaySample can
 * be passed on unchecked.
 */
#include "base/GameSounds.h"

#include "mm/Manager.h"

namespace {

GameSounds programSounds;
// Not owned: the object must outlive its installation, so install null or another one before
// destroying it.
GameSounds* installed = nullptr;

} // namespace

int GameSounds::PlaySample(const std::string& name, bool loop)
{
    return MM::Manager::Instance()->PlaySample(name, loop);
}

bool GameSounds::IsSamplePlaying(int id)
{
    return id >= 0 && MM::Manager::Instance()->IsSamplePlaying(id);
}

void GameSounds::FadeSampleTo(int id, float time, float volume)
{
    if (id >= 0)
        MM::Manager::Instance()->FadeSampleTo(id, time, volume);
}

void GameSounds::SetSampleVolume(int id, float volume)
{
    if (id >= 0)
        MM::Manager::Instance()->SetSampleVolume(id, volume);
}

void GameSounds::SetSamplePan(int id, float pan)
{
    if (id >= 0)
        MM::Manager::Instance()->SetSamplePan(id, pan);
}

void GameSounds::FadeOutAllSample(float time)
{
    MM::Manager::Instance()->FadeOutAllSample(time);
}

int GameSounds::GetTrackId()
{
    return MM::Manager::Instance()->GetTrackId();
}

float GameSounds::GetSampleVolume(int id)
{
    return id >= 0 ? MM::Manager::Instance()->GetSampleVolume(id) : 0.0f;
}

void GameSounds::SetTrackVolume(float volume)
{
    MM::Manager::Instance()->SetTrackVolume(volume);
}

bool GameSounds::SetFinishCallback(int id, FinishCallback callback, void* argument)
{
    return id >= 0 && MM::Manager::Instance()->SetFinishCallback(id, callback, argument);
}

void GameSounds::FadeInTrack(const std::string& name, float time)
{
    MM::Manager::Instance()->FadeInTrack(name, time, true);
}

void GameSounds::FadeOutTrack(float time)
{
    MM::Manager::Instance()->FadeOutTrack(time);
}

// The choice is made at each call, so a reference kept across SetGameSounds may name the former
// object.
GameSounds& gameSounds()
{
    return installed ? *installed : programSounds;
}

void SetGameSounds(GameSounds* sounds)
{
    installed = sounds;
}
