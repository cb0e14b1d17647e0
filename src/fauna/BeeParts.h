// The two drawing parts every bee of the game is made of: the body with its
// legs, which turns to face the way it flies, and the eyes, whose pupils
// look somewhere and whose lids blink. They know nothing of flight: the
// owner moves them, tells them where they are (`Update`), and draws them
// inside its own transform, the body first, then the eyes with the body's
// facing blend.
#pragma once

#include "core/Math.h"
#include "core/Types.h"

#include <memory>

namespace Render {
class StreamingAnimation;
class Texture;
}

class BeeBody
{
public:
    BeeBody() = default;
    // Copies every field; the animations become shared.
    BeeBody(const BeeBody&) = default;
    BeeBody& operator=(const BeeBody&) = default;
    virtual ~BeeBody() = default;

    // Both blocks (legs, body), each once unmirrored and once mirrored, by
    // the facing blend.
    virtual void Draw();
    // Shared copies of the animations "Bee" and "BeeLegs", looping.
    virtual void LoadTextures();

    // Per frame, with the owner's previous and new x: starts a pending turn
    // toward the way it moves, applies it after the delay, runs the turn
    // (a quarter of a second) and the legs blend, and advances the body.
    void Update(float dt, float oldX, float newX);
    // Turns at once toward x1 (mirrored when it lies left of x0); a body
    // that is turning already keeps turning.
    void UpdateWingState(float x0, float x1);
    // Advances the legs animation.
    void UpdateAnimation(float dt);
    // The facing blend: 0 normal, 1 mirrored.
    float GetWingOpen() const { return facingBlend; }
    void SetShowFlag(bool show) { showLegs = show; }
    bool GetShowFlag() const { return showLegs; }
    void SetStateDelay(float seconds) { delay = seconds; }

    // 3 normal, 1 turning to mirrored, 0 mirrored, 2 turning back.
    int facingState = 3;
    // 0 none; 1 or 2: the turn to start once the timer reaches the delay.
    int pendingState = 0;
    float pendingTimer = -1.0f;
    std::shared_ptr<Render::StreamingAnimation> body;
    std::shared_ptr<Render::StreamingAnimation> legs;
    bool lastTurn = false;
    float facingBlend = 0.0f;
    float legsBlend = 0.0f;
    bool showLegs = true;
    float delay = 2.0f;
};

class BeeEye
{
public:
    // Looks its six pictures up.
    BeeEye();
    // Without the pictures when told so: the owner loads them later.
    explicit BeeEye(bool loadPictures);
    BeeEye(const BeeEye&) = default;
    BeeEye& operator=(const BeeEye&) = default;
    virtual ~BeeEye() = default;

    // The whites (lid style 0 only) and both pupils, about the origin.
    virtual void DrawEye();
    // The four lids revealed to the closure, while the lids are shown.
    virtual void DrawLids();
    // "#ziriz_bee_eyes", "#ziriz_bee_zrachok" and the four lids.
    virtual void LoadTextures();
    // Both eyes, once for each facing, by the facing blend.
    virtual void Draw(float facing);

    // Lids shown; lid style 0 when on, 2 when off.
    void EnableBlink(bool on);
    // Lids shown; lid style 1 when style is 1, else 2.
    void SetBlinkMode(bool on, int style);
    // Where the pupils look from now on, for 6 to 10 s; mode 1 picks one of
    // 3, 2, 9, 6 and 5 (5 three times as often). The current mode again
    // changes nothing.
    void SetLookMode(const Vector3& a, const Vector3& b, int mode);
    // Per frame with the owner's position: the look, the blinks and the
    // pupils' glide.
    void Update(float dt, const Vector3& position);
    bool IsLidMoving() const;

    int lookMode = 0;
    // 0 open eyes with whites, blinking; 1 sleepy; 2 pupils only.
    int lidStyle = 2;
    float closure = 0.0f;
    Render::Texture* whites = nullptr;
    Render::Texture* pupil = nullptr;
    Render::Texture* lidLeftTop = nullptr;
    Render::Texture* lidLeftBottom = nullptr;
    Render::Texture* lidRightTop = nullptr;
    Render::Texture* lidRightBottom = nullptr;
    float lookTime = 0.0f;
    float lookPause = 100.0f;
    float blinkTime = 0.0f;
    float blinkDuration = 0.0f;
    float blinkPause = 0.0f;
    Vector3 lastPosition;
    bool lidsShown = false;
    float glideTime = -0.0f;
    float glideDuration = 1.0f;
    Vector3 lookA;
    Vector3 lookB;
    FPoint pupilOffset;
    FPoint pupilStart;
};
