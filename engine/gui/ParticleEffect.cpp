/*
 * Runs a group of owned particle systems as one object, passing each call on to all of them.
 * Copying clones the systems, so no two effects share one, and the destructor deletes them. Reset
 * starts a run, Update advances it and raises the finished flag, and Draw places the systems anew
 * on each call.
 */
#include "gui/ParticleEffect.h"

#include "core/BinaryStream.h"
#include "gui/EffectLibrary.h"
#include "gui/ParticleSystem.h"

#include <tinyxml.h>

ParticleEffect::ParticleEffect() = default;

ParticleEffect::ParticleEffect(const std::string& group_) : group(group_) {}

ParticleEffect::ParticleEffect(const ParticleEffect& other)
	: x(other.x), y(other.y), elapsed(other.elapsed), finished(other.finished), name(other.name),
	  group(other.group), paused(other.paused)
{
	systems.reserve(other.systems.size());
	for (AbstractParticleSystem* s : other.systems) {
		systems.push_back(s->Clone());
	}
}

ParticleEffect& ParticleEffect::operator=(const ParticleEffect& other)
{
	// Without this test a self-assignment would delete the very systems it is about to clone.
	if (this == &other) {
		return *this;
	}
	DeleteSystems();
	x = other.x;
	y = other.y;
	elapsed = other.elapsed;
	finished = other.finished;
	name = other.name;
	group = other.group;
	paused = other.paused;
	systems.reserve(other.systems.size());
	for (AbstractParticleSystem* s : other.systems) {
		systems.push_back(s->Clone());
	}
	return *this;
}

ParticleEffect::~ParticleEffect()
{
	DeleteSystems();
}

void ParticleEffect::DeleteSystems()
{
	for (AbstractParticleSystem* s : systems) {
		delete s;
	}
	systems.clear();
}

void ParticleEffect::Reset()
{
	elapsed = 0.0f;
	finished = false;
	for (AbstractParticleSystem* s : systems) {
		s->SetPosition(x, y);
		s->Reset();
	}
	// The zero step finishes an effect without systems at once. While paused it does nothing,
	// since Update returns early.
	Update(0.0f);
}

void ParticleEffect::Update(float dt)
{
	if (paused) {
		return;
	}
	elapsed += dt;
	// Starts true, so a single unfinished system is enough to clear it and an empty list leaves it
	// set. The finished flag is only raised here; Reset lowers it.
	bool all = true;
	for (AbstractParticleSystem* s : systems) {
		s->Update(dt);
		if (!s->IsFinished()) {
			all = false;
		}
	}
	if (all) {
		finished = true;
	}
}

void ParticleEffect::Draw()
{
	for (AbstractParticleSystem* s : systems) {
		// The position is public and may change between frames, so it is handed down before each
		// draw.
		s->SetPosition(x, y);
		s->Draw();
	}
}

void ParticleEffect::Finish()
{
	for (AbstractParticleSystem* s : systems) {
		s->Stop();
	}
}

bool ParticleEffect::IsEndless() const
{
	for (AbstractParticleSystem* s : systems) {
		if (s->IsEndless()) {
			return true;
		}
	}
	return false;
}

void ParticleEffect::SetAlpha(float alpha)
{
	for (AbstractParticleSystem* s : systems) {
		s->SetAlpha(alpha);
	}
}

void ParticleEffect::ReadXml(TiXmlElement* element, int version)
{
	if (const char* value = element->Attribute("name")) {
		name = value;
	}
	for (TiXmlElement* e = element->FirstChildElement("ParticleSystem"); e != nullptr;
	     e = e->NextSiblingElement("ParticleSystem")) {
		AbstractParticleSystem* system = CreateParticleSystem(version);
		// Systems read before this point stay in the effect.
		if (system == nullptr) {
			return;
		}
		// A system that refuses its element (one too large to run) is left out.
		if (!system->LoadFromXml(e)) {
			delete system;
			continue;
		}
		systems.push_back(system);
	}
}

bool ParticleEffect::ReadBinary(BinaryReader& reader, int version)
{
	const int32_t count = reader.ReadInt32();
	// Every block takes some bytes, so a count the data cannot hold ends with
	// the data, not with an allocation.
	for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
		AbstractParticleSystem* system = CreateParticleSystem(version);
		if (system == nullptr) {
			return false;
		}
		system->LoadFromBinary(reader);
		// The system is stored even when its block was cut off, so the effect owns and later
		// deletes it; the result below reports the failure.
		systems.push_back(system);
	}
	return !reader.Failed();
}
