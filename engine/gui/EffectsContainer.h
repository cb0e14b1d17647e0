// Particle effects shown by an owner (every widget has a container; game
// objects embed their own). The owner asks its container for effects by name
// and draws the container when it draws itself. The container neither
// advances nor deletes its effects: the effect observer (EffectObserver.h)
// sees every effect ever created, advances those drawn since its previous
// pass and removes those that have ended, were killed, or - for effects that
// end by themselves - were not drawn for a whole frame. So an effect on a
// hidden owner freezes if it is endless and goes away if it is finite.
#pragma once

#include <memory>
#include <string>
#include <vector>

class EffectsContainer;
class ParticleEffect;
namespace Core {
class EffectObserver;
}

// The link between one effect, its container and the observer, shared by
// both lists. Freeing a proxy never deletes its effect.
struct EffectProxy
{
	std::string name;
	bool removableWhenUndrawn = false; // no endless system; fixed at creation
	ParticleEffect* effect = nullptr;  // null once the observer deleted it
	EffectsContainer* container = nullptr; // null once the container is gone
	bool drawn = true;        // set by every draw, cleared by the observer's advance
	bool earlierDrawn = true; // the drawn flag at the observer's last visit

	// Remembers the drawn flag; advances the effect when it was drawn.
	void Update(float dt);
	void Draw();
};

class EffectsContainer
{
public:
	EffectsContainer() = default;
	EffectsContainer(const EffectsContainer&) = delete;
	EffectsContainer& operator=(const EffectsContainer&) = delete;
	// Kills the effects still alive and lets go of them; the observer deletes
	// them at its next pass.
	virtual ~EffectsContainer();

	// A reset copy of the library effect under that name, placed by the
	// caller with SetPosition in the frame the container is drawn in. It
	// stays valid until the observer removes it. Null (logged) when the
	// library has no such effect; nothing is created then.
	ParticleEffect* AddEffect(const std::string& name);
	void Draw();
	// Marks every effect finished: they are still drawn until the observer's
	// next pass removes them.
	void KillAll();
	// Every system of every effect stops emitting; the effects end when
	// their particles have run out.
	void FinishAll();

	// Whether the effect is one of this container's that is still alive.
	bool Holds(const ParticleEffect* effect) const;

	bool IsEmpty() const { return proxies.empty(); }
	size_t Size() const { return proxies.size(); }

private:
	friend class Core::EffectObserver;
	std::vector<std::shared_ptr<EffectProxy>> proxies;
	bool sweepPending = false; // the observer removed some of its proxies
};
