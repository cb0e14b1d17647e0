#include "gui/EffectsContainer.h"

ParticleEffect* EffectsContainer::AddEffect(const std::string& /*name*/)
{
	return nullptr;
}

void EffectsContainer::Update(float /*dt*/)
{
}

void EffectsContainer::Draw()
{
}
