#pragma once
// The board's short-lived effects: a chip blown away, bees carrying chips
// off, boxes and ice breaking, chips flying in a reshuffle, a bomb's bonus
// picture, the count of an explosion streak; the golden pieces flying to the
// customers and the level's opening effect.
//
// For now the effects keep what they were made with and finish at their
// first update without drawing anything, and no golden piece flies. The
// effect list and the curve reader are complete.

#include "core/Message.h"
#include "core/Spline.h"
#include "core/Types.h"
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
    float duration;
};

class BeesEffectHide : public BaseMatch3Effect
{
public:
    BeesEffectHide(const IPoint& centre, std::shared_ptr<Render::Animation> animation, float duration,
                   const BonusEntry* entry);
    float duration;
};

class BeesEffect : public BaseMatch3Effect
{
public:
    BeesEffect(const IPoint& target, const IPoint& source, const IPoint& halfBoard,
               std::shared_ptr<Render::Animation> animation, bool golden, float duration, float delay, bool near,
               const BonusEntry* entry);
    IPoint target, source, halfBoard;
    bool golden;
    float duration, delay;
    bool near;
};

class ReshuffleEffect : public BaseMatch3Effect
{
public:
    ReshuffleEffect(const IPoint& position, std::shared_ptr<Render::Animation> oldAnimation, float flightTime,
                    const BonusEntry* entry);
    void SetTarget(const IPoint& target, Chip* chip);
    float flightTime;
    IPoint target;
    Chip* newChip = nullptr;
};

class BoomEffect : public BaseMatch3Effect
{
public:
    BoomEffect(const IPoint& position, int count, const BonusEntry* entry);
    int count;
};

class HideRectangle : public BaseMatch3Effect
{
public:
    HideRectangle(const IPoint& corner, Render::Texture* texture, const BonusEntry* entry);
    Render::Texture* texture;
};

class SpadeEffect : public BaseMatch3Effect
{
public:
    SpadeEffect(const BonusEntry* entry, const IPoint& corner, std::shared_ptr<Render::Animation> animation);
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

// The golden pieces flying from cleared golden cells.
class FlyPieceEffect
{
public:
    void Load();
    void Add(const Message& message, float delay);
    void Update(float dt);
    void Draw();
    void DrawMoneyTexts();
    void Clear();
    bool IsEmpty() const { return true; }
};

// The particles that open a level after a pause.
class StartLevelEffect
{
public:
    StartLevelEffect() = default;
    void Reset();
    void Update(float dt);
    void Draw();

    bool stopped = true;
};
