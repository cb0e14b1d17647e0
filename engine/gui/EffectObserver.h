// The engine's one effect observer: a controller held in a static object,
// added to the controller manager when the main loop starts. It never reports
// that it is finished, so the manager keeps running it.
//
// It owns every effect that a container created. Each pass (once a frame)
// advances the effects drawn since the previous pass and then removes those
// that are finished, killed, or removable and undrawn for a whole frame.
// While the application is loading, removed effects are parked and deleted at
// the first pass after loading. Everything runs on the main thread.
#pragma once

#include "gui/IController.h"

#include <memory>
#include <vector>

class EffectsContainer;
class ParticleEffect;
struct EffectProxy;

namespace Core {

class EffectObserver : public IController
{
public:
	EffectObserver() : IController("EffectObserver") {}
	~EffectObserver() override;

	void Update(float dt) override;
	bool IsFinished() override { return false; }
	// Pause or resume every observed effect (a paused effect ignores its
	// updates but is still drawn).
	virtual void PauseEffects();
	virtual void ResumeEffects();

	// Takes a new effect's proxy (EffectsContainer::AddEffect).
	void Add(const std::shared_ptr<EffectProxy>& proxy);
	// Deletes the parked effects and then every observed one (at shut-down,
	// while the resources and the drawing device are still there).
	void DeleteAll();

	size_t Count() const { return proxies.size(); }
	size_t DeferredCount() const { return deferred.size(); }

private:
	std::vector<std::shared_ptr<EffectProxy>> proxies;
	std::vector<ParticleEffect*> deferred;
	std::vector<EffectsContainer*> touched; // containers to sweep after a pass
	bool started = false;
};

EffectObserver& effectObserver();

} // namespace Core
