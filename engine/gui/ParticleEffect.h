// A particle effect: a named bundle of particle systems that start, run and
// stop together at one position. Effects are read from effect libraries;
// everything on screen is a copy of a library effect. Scripts see effects as
// the class "Effect", without operations of their own.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

class AbstractParticleSystem;
class BinaryReader;
class TiXmlElement;

class ParticleEffect
{
public:
	ParticleEffect();
	explicit ParticleEffect(const std::string& group);
	// Copies clone every particle system.
	ParticleEffect(const ParticleEffect& other);
	ParticleEffect& operator=(const ParticleEffect& other);
	virtual ~ParticleEffect();

	// Advances every system; sets the finished flag once every system has
	// finished (at once without systems). Nothing while paused.
	virtual void Update(float dt);
	// Draws every system at the effect's position.
	virtual void Draw();

	// Elapsed time 0, not finished; every system placed and reset; then an
	// update by 0.
	void Reset();
	// Every system stops emitting; the living particles run out.
	void Finish();
	// True when some system never ends by itself.
	bool IsEndless() const;
	void SetAlpha(float alpha);
	void SetPosition(const FPoint& point)
	{
		x = point.x;
		y = point.y;
	}
	void Pause() { paused = true; }

	// Read the effect's systems from its "Effect" element, or from its
	// record of a binary library (after the name), for the library's version.
	// False when a binary record was cut off.
	void ReadXml(TiXmlElement* element, int version);
	bool ReadBinary(BinaryReader& reader, int version);

	const std::vector<AbstractParticleSystem*>& Systems() const { return systems; }
	// Takes ownership of a system.
	void AddSystem(AbstractParticleSystem* system) { systems.push_back(system); }

	float x = 0.0f;
	float y = 0.0f;
	float elapsed = 0.0f;
	bool finished = false;
	std::string name;
	std::string group = "Common";
	bool paused = false;

private:
	void DeleteSystems();

	std::vector<AbstractParticleSystem*> systems;
};
