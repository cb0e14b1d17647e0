#pragma once
// Fireworks over the screen once the player has finished the game. The hub
// owns one: it loads the effect names from "EndGameEffect_Settings.xml",
// starts, stops or clears the show, and updates and draws it every frame.
// While running, a firework of a name chosen by the profile's "FireWorkId"
// shuffle goes off every 0.2 to 2 seconds at a random place.

#include <memory>
#include <string>
#include <vector>

class EffectsContainer;

class EndGameFireworks
{
public:
    EndGameFireworks();
    ~EndGameFireworks();
    EndGameFireworks(const EndGameFireworks&) = delete;
    EndGameFireworks& operator=(const EndGameFireworks&) = delete;

    // Reads the effect names; a file that cannot be read or parsed changes
    // nothing.
    void Load(const std::string& fileName = "EndGameEffect_Settings.xml");
    // The first firework goes off at the next update.
    void Start();
    // No more launches; those in the air burn out, even an effect that
    // would otherwise go on for ever.
    void Stop();
    // No more launches, and the fireworks in the air are killed.
    void Clear();
    void Update(float dt);
    void Draw();

    bool IsRunning() const { return running; }
    float GetTimer() const { return timer; }
    const std::vector<std::string>& GetEffectNames() const { return effectNames; }
    EffectsContainer& GetEffects() { return *effects; }
    const EffectsContainer& GetEffects() const { return *effects; }

private:
    void Launch();

    bool running = false;
    float timer = 0.0f;
    std::unique_ptr<EffectsContainer> effects;
    std::vector<std::string> effectNames;
};
