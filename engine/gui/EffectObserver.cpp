#include "gui/EffectObserver.h"

#include "gui/EffectsContainer.h"
#include "gui/GuiServices.h"
#include "gui/ParticleEffect.h"

#include <algorithm>

namespace Core {

EffectObserver& effectObserver()
{
	static EffectObserver observer;
	return observer;
}

EffectObserver::~EffectObserver()
{
	DeleteAll();
}

void EffectObserver::Add(const std::shared_ptr<EffectProxy>& proxy)
{
	proxies.push_back(proxy);
}

void EffectObserver::Update(float dt)
{
	// The controller manager starts a new controller with a step of 0. That
	// call is no frame: were it a pass, an effect added before the main loop
	// began would count as undrawn for a whole frame and go before it was
	// ever drawn.
	if (!started) {
		started = true;
		if (dt == 0.0f) {
			return;
		}
	}
	// Advance what was drawn since the previous pass. An update may add
	// effects (a game object reacting to its effect); those wait for the
	// next pass.
	const size_t count = proxies.size();
	for (size_t i = 0; i < count; ++i) {
		proxies[i]->Update(dt);
	}

	// Sweep, keeping the order of the survivors. The containers that lose
	// proxies are swept once each afterwards, so a pass stays linear however
	// many effects one container holds.
	const bool loading = GUI::services().IsApplicationLoading();
	size_t kept = 0;
	for (size_t i = 0; i < proxies.size(); ++i) {
		std::shared_ptr<EffectProxy>& proxy = proxies[i];
		ParticleEffect* effect = proxy->effect;
		const bool gone = effect == nullptr || effect->finished ||
		                  (!proxy->drawn && !proxy->earlierDrawn && proxy->removableWhenUndrawn);
		if (!gone) {
			if (kept != i) {
				proxies[kept] = std::move(proxy);
			}
			++kept;
			continue;
		}
		if (EffectsContainer* c = proxy->container) {
			if (!c->sweepPending) {
				c->sweepPending = true;
				touched.push_back(c);
			}
		}
		if (effect != nullptr) {
			if (loading) {
				deferred.push_back(effect);
			} else {
				delete effect;
			}
		}
		proxy->effect = nullptr;
	}
	proxies.resize(kept);
	for (EffectsContainer* c : touched) {
		auto& list = c->proxies;
		list.erase(std::remove_if(list.begin(), list.end(),
		                          [](const std::shared_ptr<EffectProxy>& p) { return p->effect == nullptr; }),
		           list.end());
		c->sweepPending = false;
	}
	touched.clear();

	if (!deferred.empty() && !loading) {
		for (ParticleEffect* effect : deferred) {
			delete effect;
		}
		deferred.clear();
	}
}

void EffectObserver::PauseEffects()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect != nullptr) {
			proxy->effect->Pause();
		}
	}
}

void EffectObserver::ResumeEffects()
{
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		if (proxy->effect != nullptr) {
			proxy->effect->paused = false;
		}
	}
}

void EffectObserver::DeleteAll()
{
	for (ParticleEffect* effect : deferred) {
		delete effect;
	}
	deferred.clear();
	for (const std::shared_ptr<EffectProxy>& proxy : proxies) {
		delete proxy->effect;
		proxy->effect = nullptr;
	}
	proxies.clear();
}

} // namespace Core
