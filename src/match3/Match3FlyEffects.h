#pragma once
// The board's short-lived effects: a chip blown away, bees carrying chips
// off, boxes and ice breaking, chips flying in a reshuffle, a bomb's bonus
// picture, the count of an explosion streak; the golden pieces flying to the
// customers and the level's opening effect.
//
// Positions are board coordinates; the board draws the effects translated
// to its origin. The golden pieces and the opening effect draw in screen
// coordinates.

#include "fauna/BeeParts.h"

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
#include "core/Xml.h"
#include "gui/EffectsContainer.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class Chip;
namespace Render {
class Animation;
class Texture;
}
namespace rapidxml {
template <class Ch> class xml_node;
}

// An entry of the bonus-effect file: one child of its "Bonuses" element.
typedef rapidxml::xml_node<char> BonusEntry;

// Empties the curve, adds the attribute "value" of each child "key" as the
// next key and computes the gradient. Nothing changes without an element.
void ReadValueCurve(const TiXmlElement* element, SplinePath<float>& curve);

// A particle effect an effect starts after a delay, offset from its position.
struct TimedEffect
{
    std::string name;
    float delay = 0.0f;
    IPoint offset;
    bool armed = true;
};

// An effect reads what it needs from its entry while it is built and keeps
// no pointer to it: the board may read its effect settings again (a
// developer key) while effects run. A missing entry gives no timed effects.
class BaseMatch3Effect
{
public:
    BaseMatch3Effect(const IPoint& position, std::shared_ptr<Render::Animation> animation, const BonusEntry* entry,
                     float life);
    virtual ~BaseMatch3Effect();
    BaseMatch3Effect(const BaseMatch3Effect&) = delete;
    BaseMatch3Effect& operator=(const BaseMatch3Effect&) = delete;

    virtual void Draw();
    virtual void DrawOverlay();
    virtual void Update(float dt);
    virtual bool IsFinished() const { return finished; }

    int GetLayer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    IPoint position;
    std::shared_ptr<Render::Animation> animation;
    bool finished = false;
    int layer = 1;
    std::vector<TimedEffect> effectsUp;
    std::vector<TimedEffect> effectsDown;
    EffectsContainer upParticles;
    EffectsContainer downParticles;
    float life;
};

class HidePieceEffect : public BaseMatch3Effect
{
public:
    HidePieceEffect(const IPoint& corner, std::shared_ptr<Render::Animation> animation, float duration,
                    const BonusEntry* entry);
    void Draw() override;
    void Update(float dt) override;
    // 1 at the start, 0 at the end.
    float Progress() const { return duration > 0.0f ? remaining / duration : 0.0f; }

    SplinePath<float> scale, alpha;
    float duration;
    float remaining;
    float dir;

protected:
    // The chip scaled, turned by up to `wobble` degrees and flashing.
    void DrawChip(float wobble);
};

class BeesEffectHide : public HidePieceEffect
{
public:
    BeesEffectHide(const IPoint& centre, std::shared_ptr<Render::Animation> animation, float duration,
                   const BonusEntry* entry);
    void Draw() override;
};

// The bee that carries a chip away: a body with beating wings and an eye,
// drawn from the "bee" picture (body, then eye: two frames side by side).
// The board's own simple bee, apart from the animated BeeBody and BeeEye
// of the ranch and the load screen.
class BoardBeeBody
{
public:
    void Update(float dt) { wingTime += dt; }
    // 0 … 1: how far the wings are open now.
    float GetWingOpen() const;
    void Draw() const;
    float wingTime = 0.0f;
};

class BoardBeeEye
{
public:
    void Draw(float wingOpen) const;
};

// A bee that flies on its own path: it carries something (state 0, at a
// fixed offset from what it carries), leaves it (1), flies into the hive's
// entrance along a curve (2) and stays there (3); 4 is idle. The ranch hive's
// bees draw with the ranch's animated body and eyes; the board's bee keeps
// its own simple picture (boardLook).
class HiveBee
{
public:
    enum State { Carry = 0, Leaving = 1, FlyIn = 2, InEntrance = 3, Inactive = 4 };

    HiveBee();
    // Inactive; the hive's place and entrance points from the hive's element
    // (x, y, posDoor, posDoor2, posEye; a missing one reads (0, 0)).
    void LoadFromXml(const rapidxml::xml_node<char>* element);
    // Starts carrying at the offset, looking between the point and the door.
    // The ranch bee's pictures are looked up at its first start.
    void Start(int index, const FPoint& carryOffset, const FPoint& lookPoint);
    // Leaves what it carries, rising away from the door.
    void FlyOut(const FPoint& anchor);
    // One frame; the anchor is the position of what it carries.
    void Update(float dt, const FPoint& anchor);

    int state = Inactive;
    BeeBody body;
    BeeEye eye{false};
    FPoint position;
    FPoint segmentStart, segmentEnd;
    FPoint carryOffset;
    FPoint eyeOffset;
    FPoint hivePosition;
    FPoint door, door2;
    bool active = false;
    float time = 0.0f;
    float duration = 0.0f;
    int index = 0;
    KeyCurve curve;
    float freqX = 0.0f, freqY = 0.0f, ampX = 0.0f, ampY = 0.0f;
    float wobbleTime = 0.0f;
    float previousX = 0.0f;
    float scale = 1.0f;
    // The board's bee: drawn from the board's "bee" picture.
    bool boardLook = false;
    bool picturesLoaded = false;
    BoardBeeBody boardBody;
    BoardBeeEye boardEye;

private:
    void Wobble(float weight);
};

class BeesEffect : public BaseMatch3Effect
{
public:
    BeesEffect(const IPoint& target, const IPoint& source, const IPoint& halfBoard,
               std::shared_ptr<Render::Animation> animation, bool golden, float duration, float delay, bool near,
               const BonusEntry* entry);
    void Draw() override;
    void DrawOverlay() override;
    void Update(float dt) override;
    // Nothing for an inactive bee; else at its place, turned back by the
    // angle and scaled: the body (not in the entrance), then the eyes.
    static void DrawBee(HiveBee& bee, float angle);
    // 1 at the start of the flight, 0 at its end.
    float Progress() const { return duration > 0.0f ? remaining / duration : 0.0f; }

    IPoint target, source, halfBoard;
    bool golden;
    float duration, delay;
    bool near;
    float remaining;
    SplinePath<float> scale, pathX, pathY;
    HiveBee bee;
};

class ReshuffleEffect : public BaseMatch3Effect
{
public:
    ReshuffleEffect(const IPoint& position, std::shared_ptr<Render::Animation> oldAnimation, float flightTime,
                    const BonusEntry* entry);
    void SetTarget(const IPoint& target, Chip* chip);
    void Draw() override;
    void Update(float dt) override;
    // Ends the flight at once: the new chip is no longer read.
    void Finish();

    SplinePath<float> rotation, pathX, pathY;
    float flightTime;
    float startDelay;
    float remaining;
    IPoint target;
    std::shared_ptr<Render::Animation> newAnimation;
    Chip* newChip = nullptr;
};

class BoomEffect : public BaseMatch3Effect
{
public:
    BoomEffect(const IPoint& position, int count, const BonusEntry* entry);
    void Draw() override;
    void Update(float dt) override;
    // The whole picture's scale at time t.
    float ScaleAt(float t) const;

    SplinePath<float> scale, alpha;
    float t = 0.0f;
    Render::Texture* texture;
    int count;
};

class HideRectangle : public BaseMatch3Effect
{
public:
    HideRectangle(const IPoint& corner, Render::Texture* texture, const BonusEntry* entry);
    void Draw() override {}
    void Update(float dt) override;
    Render::Texture* texture;
    float t = 0.0f;
    float rate = 0.0f;
};

class SpadeEffect : public BaseMatch3Effect
{
public:
    SpadeEffect(const BonusEntry* entry, const IPoint& corner, std::shared_ptr<Render::Animation> animation);
    void Draw() override;
    void Update(float dt) override;
    float t = 0.0f;
    float rate = 1.0f;
    KeyedCurve x, y, scale, alpha;
};

// The board's effects in two drawing layers; it owns them.
class Match3EffectList
{
public:
    Match3EffectList() = default;
    ~Match3EffectList();
    Match3EffectList(const Match3EffectList&) = delete;
    Match3EffectList& operator=(const Match3EffectList&) = delete;

    // Takes the effect (null is ignored) and puts it on the layer.
    void Add(int layer, BaseMatch3Effect* effect);
    // Layer 1 in list order, then layer 2.
    void Draw();
    void DrawOverlay();
    // Destroys the effects that have finished and advances the others.
    void Update(float dt);
    void Clear();
    bool IsEmpty() const { return list.empty(); }
    std::size_t Size() const { return list.size(); }
    const std::vector<BaseMatch3Effect*>& Effects() const { return list; }

private:
    std::vector<BaseMatch3Effect*> list;
};

// A golden piece flashing up over a cleared golden cell with its money value.
class FlyPiece
{
public:
    FlyPiece();
    // From the element "GoldCell" of the settings' root; without it the
    // piece lasts 1 s at full size and opacity.
    void LoadSettings(const TiXmlElement* root);
    void Start(const Message& message, float delay);
    void Update(float dt);
    void Draw() const;
    void DrawMoneyText() const;

    KeyedCurve scale, alpha;
    Render::Texture* texture = nullptr;
    float time = 0.0f;
    float duration = 1.0f;
    bool finished = false;
    float delay = 0.0f;
    IPoint start;
    std::string money;
};

// The golden pieces flying from cleared golden cells.
class FlyPieceEffect
{
public:
    FlyPieceEffect() = default;
    ~FlyPieceEffect();
    FlyPieceEffect(const FlyPieceEffect&) = delete;
    FlyPieceEffect& operator=(const FlyPieceEffect&) = delete;

    // Reads "FlyPieceEffect.xml" (a missing file is reported) and empties
    // the list.
    void Load();
    void Add(const Message& message, float delay);
    void Update(float dt);
    void Draw();
    void DrawMoneyTexts();
    void Clear();
    bool IsEmpty() const { return pieces.empty(); }
    const std::vector<FlyPiece*>& Pieces() const { return pieces; }

private:
    Xml::TiXmlDocument document;
    bool loaded = false;
    std::vector<FlyPiece*> pieces;
};

// The particles that open a level after a pause.
class StartLevelEffect
{
public:
    // Reads "StartLevelEffect.xml"; without it the show waits 0 s and runs
    // 10 s at (0, 0).
    StartLevelEffect();
    ~StartLevelEffect();
    StartLevelEffect(const StartLevelEffect&) = delete;
    StartLevelEffect& operator=(const StartLevelEffect&) = delete;

    void Load();
    void Reset();
    void Update(float dt);
    void Draw();

    bool stopped = true;
    IPoint position;
    float pauseCounter = 0.0f;
    float elapsed = 0.0f;
    bool started = false;
    EffectsContainer particles;
    float effectTime = 10.0f;
    float pause = 0.0f;
};
