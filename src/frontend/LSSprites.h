// The living scene of the animated load screen: still sprites, clouds
// drifting along a wide arc of sky, a tree whose branches sway, leaves the
// mouse can push, glints sweeping over pictures, background particle
// effects, and the bees that fly along a shared path; with the wind the
// scene reads and the glint drawing it shares with the loading sign.
//
// Every object reads "bound" (its depth) and its own attributes from its
// "Object" element of LoadScreen_Objects.xml. Angles in radians are turned
// into degrees for the matrix stack; angles in degrees are used as they are.
#pragma once

#include "fauna/BeeParts.h"
#include "frontend/LSObject.h"

#include "core/Spline.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <vector>

class ParticleEffect;

// The breeze the scene shares: gusts of 30 to 50 seconds with pauses of 2 to
// 4 seconds between them, each a curve of strengths one key a second.
class LSWind
{
public:
    // An empty curve, then the first gust.
    LSWind();

    void Update(float dt);
    void NewGust();
    // The gust's strength now, 0..1; a larger offset delays the gust early
    // in it.
    float Strength(float offset) const;

    float time = 0.0f;
    float duration = 0.0f;
    float pause = 0.0f;
    SplinePath<float> strength;
};

// A picture ("texID") with its lower-left corner at ("x", "y"), scaled and
// turned about its centre.
class LSSprite : public LSObject
{
public:
    explicit LSSprite(const LSNode* node);
    void Update(float /*dt*/) override {}
    void Draw() override;

    Render::Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    Color colour;
    float scale = 1.0f;
    // Radians.
    float angle = 0.0f;
    FPoint position;
};

// A cloud on the huge circle about (512, -2000): it moves "speed" / 1000
// radians a second (positive: leftwards) and comes back in at the other
// side once it has left the screen by half its diagonal. `angle` is its
// running arc angle; the picture is not turned.
class LSCloud : public LSSprite
{
public:
    static constexpr float kCentreX = 512.0f;
    static constexpr float kCentreY = -2000.0f;

    explicit LSCloud(const LSNode* node);
    void Update(float dt) override;

    FPoint centre;
    float speed = 0.0f;
    float halfDiagonal = 0.0f;
    float radius = 0.0f;
    // Radians.
    float phase = 0.0f;
};

// One "Branch" of a tree: a picture swaying about its pivot ("PosCenter")
// placed at "Pos". Branches sway by their clock and never answer the mouse.
struct LSBranch
{
    explicit LSBranch(const LSNode* node);
    void Draw() const;

    Render::Texture* texture = nullptr;
    float phase = 0.0f;
    float timeScale = 0.0f;
    // Degrees.
    float amp = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float wobbleBase = 0.0f;
    float angle = 0.0f;
    IPoint pos;
    IPoint pivot;
    // Kept as the format has them; nothing moves them.
    IPoint previousMouse{-1, -1};
    IPoint lastMouse{-1, -1};
    float maxAngle = 5.0f;
    float reaction = 0.5f;
    float offset = 0.0f;
    float velocity = 0.0f;
    bool mouseOver = false;
    float push = 0.006f;
    float spring = 0.2f;
    float friction = 2.0f;
};

// A trunk ("texID" at "x", "y") and its branches drawn over it.
class LSTree : public LSSprite
{
public:
    // The wind is the widget's and outlives the tree.
    LSTree(const LSNode* node, LSWind* wind);
    void Update(float dt) override;
    void Draw() override;

    std::vector<LSBranch> branches;
    float timeOffset = 0.0f;
    LSWind* wind = nullptr;
};

// A hanging bunch of leaves ("texID" at "x", "y", hung by "PosCenter") that
// sways by itself and swings away from a mouse moving over it, springing
// back to rest; it turns at most "maxAngle" degrees either way.
class LSLeaves : public LSObject
{
public:
    explicit LSLeaves(const LSNode* node);
    void Update(float dt) override;
    void Draw() override;
    void MouseMove(const IPoint& mouse) override;

    Render::Texture* texture = nullptr;
    float phase = 0.0f;
    float timeScale = 0.0f;
    float amp = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    float wobbleBase = 0.0f;
    // Degrees.
    float angle = 0.0f;
    IPoint pos;
    IPoint pivot;
    IPoint previousMouse{-1, -1};
    IPoint lastMouse{0, 0};
    float maxAngle = 10.0f;
    float reaction = 3.0f;
    float offset = 0.0f;
    float velocity = 0.0f;
    bool mouseOver = false;
    float push = 0.01f;
    float spring = 1.5f;
    float friction = 1.0f;
};

// A band of light sweeping over a picture ("texID" at "x", "y"): "row" x
// "col" cells (at most 256 each way), the additive sweep at "alpha_add"
// (255) and the blended one at "alpha_real" (0); a sweep takes
// 1 / "time_scale" seconds, then a pause between "pause_down" and
// "pause_up"; "Loaded" starts it again after "pause_start".
class LoadScreenBlick : public LSObject
{
public:
    static constexpr int kMaxCells = 256;

    explicit LoadScreenBlick(const LSNode* node);
    void Update(float dt) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;

    int rows = 20;
    int cols = 60;
    int alphaReal = 0;
    int alphaAdd = 255;
    Vector3 position;
    // Negative while pausing, 0..1 while sweeping.
    float t = 0.0f;
    float timeScale = 0.0f;
    float pauseDown = 0.0f;
    float pauseUp = 0.0f;
    float pauseStart = 0.0f;
    bool active = true;
    Render::Texture* texture = nullptr;
};

// A particle effect of the effect libraries ("name") at ("x", "y"); with
// "StartAfterLoading" it shows its first state until the engine resumes its
// effects. The engine advances it while it is drawn.
class LSBackPartition : public LSObject
{
public:
    explicit LSBackPartition(const LSNode* node);
    // The effect stops emitting; its particles run out.
    ~LSBackPartition() override;
    void Update(float /*dt*/) override {}
    void Draw() override;

    ParticleEffect* Effect() const { return effects.Holds(effect) ? effect : nullptr; }

private:
    EffectsContainer effects;
    ParticleEffect* effect = nullptr;
};

// One bee of the load screen's bee group; hidden (drawn nowhere) until the
// group flies it.
class LSBee2 : public LSObject
{
public:
    explicit LSBee2(float amplitude);
    void Update(float /*dt*/) override {}
    void Draw() override;

    // Moves the bee about the target; the target's z is its depth. A fade
    // of 0 keeps it on the path's height.
    void Fly(float dt, const Vector3& target, float fade);

    BeeBody body;
    BeeEye eyes;
    Vector3 position{-1000.0f, -1000.0f, -1000.0f};
    float previousTargetX = 0.0f;
    float phase = 0.0f;
    float phaseSpeed = 0.0f;
    float amplitude = 0.0f;
};

// The bees that follow the loading sign out of the screen: each later one
// further behind along the shared path and swinging less, for 7 seconds
// after the start flag is raised.
class LSBee2Flight
{
public:
    static constexpr int kMaxBees = 100;
    static constexpr float kFlightTime = 7.0f;
    static constexpr float kIdle = -1000.0f;

    LSBee2Flight() = default;
    LSBee2Flight(const LSBee2Flight&) = delete;
    LSBee2Flight& operator=(const LSBee2Flight&) = delete;

    // "bee_count" (2; kept to 0..100), "scale_x" (1) and "scale_y" (as
    // "scale_x"); without an element two bees of scale 1.
    void Load(const LSNode* node);
    // Appends the bees to the list; the group keeps them.
    void CollectBees(std::vector<LSObject*>& objects) const;
    void Update(float dt);

    int Count() const { return count; }
    const std::vector<std::unique_ptr<LSBee2>>& Bees() const { return bees; }

    // The path the bees fly and the flag that starts them: the loading
    // sign writes both.
    static HermitePath path;
    static bool start;

    float scaleX = 1.0f;
    int count = 2;
    float time = kIdle;

private:
    std::vector<std::unique_ptr<LSBee2>> bees;
};

// The picture at the origin cut into cols x rows cells whose corners follow
// a diagonal band of light `width` wide that sweeps over it as t runs from 0
// (additive: added to what lies below).
void DrawGlintGrid(Render::Texture* texture, int cols, int rows, float width, float t, int alphaMax,
                   const Color& colour, bool additive);
