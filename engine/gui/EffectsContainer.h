#pragma once

#include <string>

class ParticleEffect;

// The particle effects attached to a widget. Until effect libraries are
// available it holds nothing: AddEffect answers null (nil to scripts) and
// drawing and updating do nothing, so no caller ever gets a dangling effect.
class EffectsContainer
{
public:
	EffectsContainer() = default;
	EffectsContainer(const EffectsContainer&) = delete;
	EffectsContainer& operator=(const EffectsContainer&) = delete;

	ParticleEffect* AddEffect(const std::string& name);
	void Update(float dt);
	void Draw();
	bool IsEmpty() const { return true; }
};
