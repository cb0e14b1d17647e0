// The loading sign of the load screen's progress bar: it shows its loading
// picture while the game loads; once the bar is full two bees fly in from
// the screen's edges, the sign turns to its loaded picture and the bees
// carry it off the screen, while the scene's bee group follows the way this
// sign lays for it. A shine sweeps over the click picture all the while.
//
// Read from the bar's "Bar" element: the pictures "TexLoading",
// "TexLoaded", "TexClick" and "TexClick2" (each by its "ID"), and the
// places "PosLoading" and "PosClick" ("x", "y").
#pragma once

#include "fauna/BeeParts.h"
#include "frontend/LSObject.h"

#include "core/Math.h"
#include "core/Types.h"

#include <memory>

class SmoothStateVisual;

// One of the two bees that hold the sign, placed by an offset from its
// anchor on the sign.
class SignBee
{
public:
    explicit SignBee(const Vector3& anchor);

    // The arrival flight at the eased progress e: an arc 60 units above the
    // straight way, with a slight tremble.
    void MoveIn(float e, float dt);
    // The eyes look and the body turns towards the target.
    void Follow(float dt, const FPoint& target);
    // Inside the sign's transform.
    void Draw();

    BeeBody body;
    BeeEye eyes;
    Vector3 offset;
    Vector3 anchor;
    float previousX = 0.0f;
    Vector3 from;
    Vector3 to;
    float phase = 0.0f;
};

class LoadingSign
{
public:
    enum { Resting = 0, Arriving = 1, CarriedOff = 2 };

    explicit LoadingSign(const LSNode* bar);
    ~LoadingSign();
    LoadingSign(const LoadingSign&) = delete;
    LoadingSign& operator=(const LoadingSign&) = delete;

    void Update(float dt);
    void Draw();
    // The bees come in from the edges and the scene's bee group sets out.
    void StartFlight();
    // Back at its loading place, a new way out, and the bees come at once.
    void Restart();

    // Where the sign leaves to: the right or the left of the screen.
    void DrawAwayPos();
    // Degrees the sign is turned about its pivot while carried off (0 at
    // rest): towards -40 leaving right, 40 leaving left, with a swing.
    float TiltAngle() const;

    Render::Texture* loadingTexture = nullptr;
    Render::Texture* loadedTexture = nullptr;
    std::unique_ptr<SmoothStateVisual> visual;
    // The click line: the scene shows it behind the sign; the sign draws it
    // in front of itself once it is carried off.
    Render::Texture* clickTexture = nullptr;
    Render::Texture* clickShineTexture = nullptr;
    FPoint position;
    FPoint clickPos;
    FPoint awayPos;
    FPoint loadingPos;
    // Progress of the current flight, 0..1.
    float t = 0.0f;
    float clock = 0.0f;
    // Phase of the shine's brightness.
    float pulse = 0.0f;
    float pause = 0.0f;
    int state = Resting;
    bool pausing = false;
    // The bees have taken the sign off its place (until a restart).
    bool carried = false;
    SignBee bees[2];
    // How many pairs of start places the last flight drew (at most 10).
    int startDraws = 0;
};
