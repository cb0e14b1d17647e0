// Effect libraries from outside: any bytes are loaded as a binary library and
// as an XML library, and every effect they yield is copied, reset, advanced,
// stopped and drawn. Systems that save themselves are saved in both forms and
// read back; the binary form must come out the same when saved again. No
// texture or mask picture is opened and nothing reaches a device.
#include "gui/EffectLibrary.h"
#include "gui/EmitterMask.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystem.h"
#include "gui/ParticleSystemVer2.h"
#include "gui/ParticleSystemVer3.h"
#include "core/BinaryStream.h"
#include "core/Xml.h"
#include "render/VertexBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

Render::Texture* NoTexture(const std::string&)
{
	return nullptr;
}

std::shared_ptr<Render::Texture> NoMask(const std::string&, EmitterMask&)
{
	return nullptr;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if (f == nullptr) {
		return false;
	}
	std::fwrite(data, 1, size, f);
	return std::fclose(f) == 0;
}

// A new, empty system of the same class, or null for one that cannot save.
AbstractParticleSystem* EmptyLike(AbstractParticleSystem* system)
{
	if (dynamic_cast<ParticleSystemVer2*>(system) != nullptr) {
		return new ParticleSystemVer2();
	}
	if (dynamic_cast<ParticleSystemVer3*>(system) != nullptr) {
		return new ParticleSystemVer3();
	}
	return nullptr;
}

void SaveAndReadBack(AbstractParticleSystem* system)
{
	std::unique_ptr<AbstractParticleSystem> fromXml(EmptyLike(system));
	if (!fromXml) {
		return;
	}
	TiXmlElement element("ParticleSystem");
	system->SaveToXml(&element);
	fromXml->LoadFromXml(&element);

	std::vector<unsigned char> bytes;
	system->SaveToBinary(bytes);
	std::unique_ptr<AbstractParticleSystem> fromBinary(EmptyLike(system));
	BinaryReader reader(bytes.data(), bytes.size());
	if (!fromBinary->LoadFromBinary(reader) || reader.Remaining() != 0) {
		std::abort(); // a system's own block must read back whole
	}
	std::vector<unsigned char> again;
	fromBinary->SaveToBinary(again);
	if (again != bytes) {
		std::abort();
	}
}

// Nested trees may run up to 90,000 particles; running those takes most of
// a second here, so they are copied and saved but not run (the unit tests
// and the particle bench run the largest trees).
bool TooLargeToRun(const ParticleEffect& effect)
{
	double particles = 0.0;
	for (AbstractParticleSystem* system : effect.Systems()) {
		if (const auto* v3 = dynamic_cast<const ParticleSystemVer3*>(system)) {
			particles += v3->RunningParticleBound();
		}
	}
	return particles > 5000.0;
}

void Exercise()
{
	for (const std::string& name : LibraryEffectNames()) {
		for (AbstractParticleSystem* system : FindLibraryEffect(name)->Systems()) {
			system->SetParameterKey("alpha", 1, 128.0f);
			SaveAndReadBack(system);
		}
		if (TooLargeToRun(*FindLibraryEffect(name))) {
			ParticleEffect copy(*FindLibraryEffect(name));
			continue;
		}
		ParticleEffect effect(*FindLibraryEffect(name));
		effect.SetPosition(FPoint(100.0f, 100.0f));
		effect.Reset();
		effect.IsEndless();
		for (int i = 0; i < 3; ++i) {
			effect.Update(0.25f);
			effect.Draw();
		}
		effect.SetAlpha(0.5f);
		effect.Finish();
		effect.Update(10.0f);
		effect.Draw();
		ParticleEffect other;
		other = effect;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static const std::string base = "/tmp/hm_fuzz_effects_" + std::to_string(getpid());
	static bool once = [] {
		SetParticleTextureSource(&NoTexture);
		SetEmitterMaskSource(&NoMask);
		particleBatch.Resize(1200, 0); // the batch the device would size
		return true;
	}();
	(void)once;

	const std::string binary = base + "_b.pbi";
	const std::string xml = base + "_x.xml";
	if (!WriteBytes(binary, data, size) || !WriteBytes(xml, data, size)) {
		return 0;
	}
	ClearEffectLibrary();
	LoadEffectLibrary(binary, "Common");
	Exercise();
	ClearEffectLibrary();
	LoadEffectLibrary(xml, "Common");
	Exercise();
	ClearEffectLibrary();
	return 0;
}
