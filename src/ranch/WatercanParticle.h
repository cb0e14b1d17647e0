// The stream of drops that pours from the ranch hand's watering can: a fixed
// set of drops, each born at the emitter, flying off along the stream with
// some scatter, falling, and born again when its life ends. A looped
// "Watercan" sound plays while the stream runs.
#pragma once

#include "core/Types.h"

#include <vector>

namespace Render {
class Texture;
}

class WatercanParticle
{
public:
    struct Drop
    {
        Vector3 prevPos;
        bool hasPrev = false;
        float scale = 0.0f;
        Vector3 pos;
        Vector3 vel;
        float lifeSpeed = 0.0f;
        // Below 0 the drop waits (counted up to 0); 0..1 it lives; at 1 it
        // is born again.
        float life = 0.0f;
        float fadeIn = 0.0f;
    };

    // Stopped, with 50 waiting drops, the "#Kaplya" sprite and the emitter
    // at (400, 300).
    WatercanParticle();
    WatercanParticle(const WatercanParticle&) = delete;
    WatercanParticle& operator=(const WatercanParticle&) = delete;

    // Replaces the drops by `count` new ones, each waiting up to half a second.
    void Init(int count);
    // Starts the stream and its sound; a running stream only reports.
    void Start();
    // Stops the stream: the sound fades out over half a second; drops in
    // flight finish their lives and none is born again.
    void StopSound();
    bool IsFinished() const { return finished; }
    // Moves the emitter; waiting drops are born anew there.
    void SetEmitter(const Vector3& position, float streamDirection);
    void Update(float dt);
    // The living drops, in the caller's coordinates.
    void Draw();

    // The alpha a living drop is drawn with.
    static int DropAlpha(const Drop& drop);
    // The angle (radians) a living drop's sprite is turned by.
    float DropAngle(const Drop& drop) const;

    float time = 0.0f;
    Render::Texture* texture = nullptr;
    Vector3 emitterPos;
    // Radians.
    float direction = 0.0f;
    std::vector<Drop> drops;
    bool finished = true;
    int soundId = -1;

private:
    void Respawn(Drop& drop);
};
