/*
 * Builds the board's short-lived effects, reads their settings from XML and runs the list that
 * owns them. A constructor copies its timed effects out of the bonus entry, then
 * Match3EffectList::Add takes the object and gives it a layer. The base Update only marks an
 * effect finished, and the list deletes it on its following Update. The golden-piece and
 * level-opening classes have empty update and draw methods.
 */
#include "Match3FlyEffects.h"

#include "Chip.h"

#include "core/Convert.h"
#include "core/Xml.h"
#include "render/Animation.h"

#include <rapidxml.hpp>
#include <tinyxml.h>


// ---- curves ---------------------------------------------------------------------

void ReadValueCurve(const TiXmlElement* element, SplinePath<float>& curve)
{
    // Returning before Clear keeps the curve's existing keys when the element is missing.
    if (!element)
        return;
    curve.Clear();
    for (const TiXmlElement* key = element->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        float value = 0.0f;
        ReadFloatAttribute(key, "value", value);
        curve.addKey(value);
    }
    // The gradient depends on the neighbouring keys, so it is computed once after the last key is
    // in.
    curve.CalculateGradient(false);
}

// ---- the effect family ----------------------------------------------------------------

namespace {

// The children "effect" of the entry's list element, in file order.
void ReadTimedEffects(const BonusEntry* entry, const char* list, std::vector<TimedEffect>& out)
{
    // A null entry or an absent list gives a null group, the loop does not run and the output
    // stays as it was.
    const BonusEntry* group = entry ? entry->first_node(list) : nullptr;
    for (const BonusEntry* e = group ? group->first_node("effect") : nullptr; e; e = e->next_sibling("effect")) {
        // A fresh record for each element, so a missing attribute keeps its default, such as a
        // delay of 0, and takes nothing from the element before.
        TimedEffect timed;
        if (const rapidxml::xml_attribute<char>* name = e->first_attribute("name"))
            timed.name = name->value();
        if (const rapidxml::xml_attribute<char>* time = e->first_attribute("time"))
            timed.delay = StringToFloat(time->value());
        if (const rapidxml::xml_attribute<char>* x = e->first_attribute("x"))
            timed.offset.x = StringToInt(x->value());
        if (const rapidxml::xml_attribute<char>* y = e->first_attribute("y"))
            timed.offset.y = StringToInt(y->value());
        out.push_back(timed);
    }
}

} // namespace

BaseMatch3Effect::BaseMatch3Effect(const IPoint& position_, std::shared_ptr<Render::Animation> animation_,
                                   const BonusEntry* entry, float life_)
    : position(position_), animation(std::move(animation_)), life(life_)
{
    // Names and numbers are copied here, so the entry is needed only during construction.
    ReadTimedEffects(entry, "EffectsUp", effectsUp);
    ReadTimedEffects(entry, "EffectsDown", effectsDown);
}

BaseMatch3Effect::~BaseMatch3Effect()
{
    upParticles.KillAll();
    downParticles.KillAll();
}

void BaseMatch3Effect::Draw()
{
}

void BaseMatch3Effect::DrawOverlay()
{
}

void BaseMatch3Effect::Update(float)
{
    // Finishing does not destroy the object; the list still holds it, and can draw it, until its
    // next Update.
    finished = true;
}

// The base class gets the large life value 100000, while the effect's own time is kept apart in
// duration.
HidePieceEffect::HidePieceEffect(const IPoint& corner, std::shared_ptr<Render::Animation> animation_,
                                 float duration_, const BonusEntry* entry_)
    : BaseMatch3Effect(corner, std::move(animation_), entry_, 100000.0f), duration(duration_)
{
}

BeesEffectHide::BeesEffectHide(const IPoint& centre, std::shared_ptr<Render::Animation> animation_,
                               float duration_, const BonusEntry* entry_)
    : BaseMatch3Effect(centre, std::move(animation_), entry_, 100000.0f), duration(duration_)
{
}

// The target is stored twice, as the base position and as target; changing one later does not move
// the other.
BeesEffect::BeesEffect(const IPoint& target_, const IPoint& source_, const IPoint& halfBoard_,
                       std::shared_ptr<Render::Animation> animation_, bool golden_, float duration_, float delay_,
                       bool near_, const BonusEntry* entry_)
    : BaseMatch3Effect(target_, std::move(animation_), entry_, 100000.0f), target(target_), source(source_),
      halfBoard(halfBoard_), golden(golden_), duration(duration_), delay(delay_), near(near_)
{
}

ReshuffleEffect::ReshuffleEffect(const IPoint& position_, std::shared_ptr<Render::Animation> oldAnimation,
                                 float flightTime_, const BonusEntry* entry_)
    : BaseMatch3Effect(position_, std::move(oldAnimation), entry_, 100000.0f), flightTime(flightTime_)
{
}

// Called separately from construction, so newChip is null until then. The chip is only pointed to
// and is not deleted by this class.
void ReshuffleEffect::SetTarget(const IPoint& target_, Chip* chip)
{
    target = target_;
    newChip = chip;
}

// Has no animation, so any code that draws it must allow for a null pointer.
BoomEffect::BoomEffect(const IPoint& position_, int count_, const BonusEntry* entry_)
    : BaseMatch3Effect(position_, nullptr, entry_, 100000.0f), count(count_)
{
}

HideRectangle::HideRectangle(const IPoint& corner, Render::Texture* texture_, const BonusEntry* entry_)
    : BaseMatch3Effect(corner, nullptr, entry_, 100000.0f), texture(texture_)
{
}

SpadeEffect::SpadeEffect(const BonusEntry* entry_, const IPoint& corner, std::shared_ptr<Render::Animation> animation_)
    : BaseMatch3Effect(corner, std::move(animation_), entry_, 100000.0f)
{
}

// ---- the effect list ----------------------------------------------------------------------

Match3EffectList::~Match3EffectList()
{
    Clear();
}

// The list owns the effect from here on. Adding the same pointer twice would make Update or Clear
// delete it twice.
void Match3EffectList::Add(int layer, BaseMatch3Effect* effect)
{
    if (!effect)
        return;
    // Only layers 1 and 2 are drawn; an effect on another layer would still be updated and
    // deleted, but stay invisible.
    effect->SetLayer(layer);
    list.push_back(effect);
}

void Match3EffectList::Draw()
{
    // One pass over the list per layer puts layer 2 on top while keeping insertion order within a
    // layer.
    for (int layer = 1; layer <= 2; ++layer)
        for (BaseMatch3Effect* effect : list)
            if (effect->GetLayer() == layer)
                effect->Draw();
}

void Match3EffectList::DrawOverlay()
{
    for (int layer = 1; layer <= 2; ++layer)
        for (BaseMatch3Effect* effect : list)
            if (effect->GetLayer() == layer)
                effect->DrawOverlay();
}

void Match3EffectList::Update(float dt)
{
    // Survivors are moved down over the deleted ones in a single pass, in their old order. With A,
    // B finished and C, A stays at 0, C moves to 1 and the list shrinks to 2.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        BaseMatch3Effect* effect = list[i];
        // Tested before Update, so an effect that finishes during this pass remains in the list
        // until the next one.
        if (effect->IsFinished()) {
            delete effect;
            continue;
        }
        effect->Update(dt);
        list[kept++] = effect;
    }
    // Drops the tail, whose pointers are either deleted or already moved to a lower slot.
    list.resize(kept);
}

void Match3EffectList::Clear()
{
    for (BaseMatch3Effect* effect : list)
        delete effect;
    // Without this the destructor's own Clear would delete the same effects again.
    list.clear();
}

// ---- golden pieces and the opening effect ---------------------------------------------------

void FlyPieceEffect::Load()
{
}

void FlyPieceEffect::Add(const Message&, float)
{
}

void FlyPieceEffect::Update(float)
{
}

void FlyPieceEffect::Draw()
{
}

void FlyPieceEffect::DrawMoneyTexts()
{
}

void FlyPieceEffect::Clear()
{
}

void StartLevelEffect::Reset()
{
    // A new object starts out stopped; Reset is what lifts that.
    stopped = false;
}

void StartLevelEffect::Update(float)
{
}

void StartLevelEffect::Draw()
{
}
