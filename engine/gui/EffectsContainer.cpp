/*
 * Creates effects from library prototypes and shares a proxy for each with the effect observer.
 * Draw marks the proxies as drawn, and EffectProxy::Update uses up that mark, so an effect
 * advances at most once per draw mark.
 */
#include "gui/EffectsContainer.h"

#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/ParticleEffect.h"

void EffectProxy::Update(float dt)
{
	// After a draw, the first update leaves earlierDrawn true and drawn false; a second one
	// without a draw between leaves both false, which lets the observer remove a finite effect.
	earlierDrawn = drawn;
	if (drawn) {
		if (effect != nullptr) {
			effect->Update(dt);
		}
		drawn = false;
	}
}

void EffectProxy::Draw()
{
	if (effect != nullptr) {
		effect->Draw();
	}
	drawn = true;
}

EffectsContainer::~EffectsContainer()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect != nullptr) {
			proxy->effect->finished = true;
			// Keeps the observer from reaching into the destroyed container when it sweeps.
			proxy->container = nullptr;
		}
	}
}

ParticleEffect* EffectsContainer::AddEffect(const std::string& name)
{
	const ParticleEffect* prototype = GetLibraryEffect(name);
	if (prototype == nullptr) {
		return nullptr;
	}
	ParticleEffect* effect = new ParticleEffect(*prototype);
	effect->name = name;
	effect->Reset();
	auto proxy = std::make_shared<EffectProxy>();
	proxy->name = name;
	proxy->removableWhenUndrawn = !effect->IsEndless();
	proxy->effect = effect;
	proxy->container = this;
	Core::effectObserver().Add(proxy);
	proxies.push_back(proxy);
	return effect;
}

bool EffectsContainer::Holds(const ParticleEffect* effect) const
{
	// A proxy's effect can be null too, so null must not match. Only addresses are compared; the
	// effect is not read.
	if (effect == nullptr) {
		return false;
	}
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect == effect) {
			return true;
		}
	}
	return false;
}

void EffectsContainer::Draw()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		proxy->Draw();
	}
}

void EffectsContainer::KillAll()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect != nullptr) {
			proxy->effect->finished = true;
		}
	}
}

void EffectsContainer::FinishAll()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect != nullptr) {
			proxy->effect->Finish();
		}
	}
}
