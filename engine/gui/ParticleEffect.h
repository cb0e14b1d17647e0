#pragma once

// A particle effect started in a widget's effects container. Effects come
// from effect libraries; until those are loaded no effect is ever made, and
// scripts only see effects as opaque handles.
class ParticleEffect
{
public:
	virtual ~ParticleEffect() {}
};
