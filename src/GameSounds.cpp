/*
 * Passes sample calls on to the media manager through an object that can be swapped at run time.
 */
#include "GameSounds.h"

#include "mm/Manager.h"

namespace {

GameSounds programSounds;
GameSounds* installed = nullptr;

} // namespace

int GameSounds::PlaySample(const std::string& name, bool loop)
{
    return MM::Manager::Instance()->PlaySample(name, loop);
}

bool GameSounds::IsSamplePlaying(int id)
{
    // Negative ids are answered here and never reach the manager.
    return id >= 0 && MM::Manager::Instance()->IsSamplePlaying(id);
}

void GameSounds::FadeSampleTo(int id, float time, float volume)
{
    if (id >= 0)
        MM::Manager::Instance()->FadeSampleTo(id, time, volume);
}

GameSounds& gameSounds()
{
    return installed ? *installed : programSounds;
}

// Only the pointer is kept, so the object must outlive its use here; null brings back
// `programSounds`.
void SetGameSounds(GameSounds* sounds)
{
    installed = sounds;
}
