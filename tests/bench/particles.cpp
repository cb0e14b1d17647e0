// Particle costs without a drawing device:
// - 100 endless systems of 300 particles advanced and written into the shared
//   particle batch every frame, against a plain loop over flat arrays doing
//   the same arithmetic (particles per ms for both, and their ratio);
// - one effect observer pass over 1,250, 2,500 and 5,000 drawn effects of
//   which 10 % end (ms, and the time per effect against the smallest run),
//   with the effects advanced and with them paused (the observer's own
//   bookkeeping). The work per effect is the same at every count; the time
//   per effect grows a little once the effects no longer fit the caches;
// - FindLibraryEffect over a library of 500 names, against a linear search;
// - one third-version system of 300 particles, each running a nested system
//   of 300 particles (ms per frame), against the same 90,000 particles in
//   300 systems side by side;
// - 1,000,000 evaluations of a particle curve on its clock (ns each),
//   against piecewise linear interpolation over the same keys;
// - an emitter mask built from a 1024 x 1024 picture (ms), against one
//   plain pass over its alpha values.
//
//   bench_particles [frames]    (default 60)
#include "BenchMain.h"

#include "core/Random.h"
#include "core/Spline.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleSystem.h"
#include "gui/ParticleSystemVer1.h"
#include "gui/ParticleSystemVer3.h"
#include "core/Xml.h"
#include "render/VertexBuffer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Render::Texture* NoTexture(const std::string&)
{
	return nullptr;
}

const int kSystems = 100;
const int kParticles = 300;

// The systems' settings: drops thrown up and falling, growing and fading.
const char* const kSystemXml =
	"<Effects version='1'><Effect name='Bench'>"
	"<ParticleSystem numOfParticles='300' lifeInitial='1' lifeVariation='0.2' startTime='1' additive='false'>"
	"<Param name='x' d='0' dVariation='50'/><Param name='y' d='300' dVariation='40' d2='-300'/>"
	"<Param name='size'><spline><key initial='4'/><key initial='8'/><key initial='5'/></spline></Param>"
	"<Param name='alpha'><spline><key time='0' initial='0'/><key time='0.1' initial='255'/>"
	"<key time='1' initial='0'/></spline></Param>"
	"</ParticleSystem></Effect></Effects>";

// The same work over flat arrays: positions by rate and acceleration, size
// and the four colour channels on cubic curves (red, green and blue constant,
// as the systems' defaults), an angle, births when a life ends, one rotated
// quad each.
struct FlatParticles
{
	std::vector<float> age, life, x, y, vx, vy, ay, size, angle, red, green, blue, alpha;
	KeyedCurve sizeCurve, alphaCurve, whiteCurve;
	std::vector<Vertex> quads;

	FlatParticles()
	{
		const size_t n = kParticles;
		for (auto* v : {&age, &life, &x, &y, &vx, &vy, &ay, &size, &angle, &red, &green, &blue, &alpha}) {
			v->assign(n, 0.0f);
		}
		quads.resize(n * 4);
		sizeCurve.AddKey(0.0f, 4.0f);
		sizeCurve.AddKey(0.5f, 8.0f);
		sizeCurve.AddKey(1.0f, 5.0f);
		sizeCurve.CalculateGradient();
		alphaCurve.AddKey(0.0f, 0.0f);
		alphaCurve.AddKey(0.1f, 255.0f);
		alphaCurve.AddKey(1.0f, 0.0f);
		alphaCurve.CalculateGradient();
		whiteCurve.AddKey(0.0f, 255.0f);
		whiteCurve.AddKey(1.0f, 255.0f);
		whiteCurve.CalculateGradient();
		for (size_t i = 0; i < n; ++i) {
			age[i] = -RandomFloat(0.0f, 1.0f);
			Spawn(i);
		}
	}

	void Spawn(size_t i)
	{
		life[i] = RandomFloat(0.8f, 1.2f);
		x[i] = y[i] = 0.0f;
		vx[i] = RandomFloat(-50.0f, 50.0f);
		vy[i] = RandomFloat(260.0f, 340.0f);
		ay[i] = -300.0f;
	}

	void Update(float dt)
	{
		for (size_t i = 0; i < age.size(); ++i) {
			age[i] += dt;
			if (age[i] >= life[i]) {
				age[i] = 0.0f;
				Spawn(i);
			}
			if (age[i] < 0.0f) {
				continue;
			}
			const float t = age[i] / life[i];
			x[i] += dt * vx[i];
			y[i] += dt * vy[i];
			vy[i] += dt * ay[i];
			size[i] = sizeCurve.GetValue(t);
			red[i] = whiteCurve.GetValue(t);
			green[i] = whiteCurve.GetValue(t);
			blue[i] = whiteCurve.GetValue(t);
			alpha[i] = alphaCurve.GetValue(t);
		}
	}

	void Fill(float ox, float oy)
	{
		for (size_t i = 0; i < age.size(); ++i) {
			const float h = size[i];
			const float c = std::cos(angle[i]), s = std::sin(angle[i]);
			auto channel = [](float v) { return uint32_t(std::fmin(std::fmax(v, 0.0f), 255.0f)); };
			const uint32_t colour = channel(alpha[i]) << 24 | channel(red[i]) << 16 | channel(green[i]) << 8 |
			                        channel(blue[i]);
			const float cx = ox + x[i], cy = oy + y[i];
			const float dx[4] = {-h, h, -h, h}, dy[4] = {-h, -h, h, h};
			for (int k = 0; k < 4; ++k) {
				quads[i * 4 + k] = Vertex(cx + dx[k] * c - dy[k] * s, cy + dx[k] * s + dy[k] * c, 0.0f, colour,
				                          k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f);
			}
		}
	}
};

void BenchSystems(int frames)
{
	std::ofstream("/tmp/hm_bench_particles.xml") << kSystemXml;
	LoadEffectLibrary("/tmp/hm_bench_particles.xml", "Common");
	std::vector<std::unique_ptr<ParticleEffect>> effects;
	for (int i = 0; i < kSystems; ++i) {
		effects.emplace_back(new ParticleEffect(*FindLibraryEffect("Bench")));
		effects.back()->SetPosition(FPoint(float(i % 10) * 80.0f, 100.0f));
		effects.back()->Reset();
	}
	const float dt = 1.0f / 60.0f;
	auto start = Clock::now();
	for (int f = 0; f < frames; ++f) {
		for (auto& e : effects) {
			e->Update(dt);
			e->Draw();
		}
	}
	const double engineMs = MsSince(start);

	std::vector<FlatParticles> flat(kSystems);
	start = Clock::now();
	for (int f = 0; f < frames; ++f) {
		for (int i = 0; i < kSystems; ++i) {
			flat[size_t(i)].Update(dt);
			flat[size_t(i)].Fill(float(i % 10) * 80.0f, 100.0f);
		}
	}
	const double flatMs = MsSince(start);
	const double particles = double(kSystems) * kParticles * frames;
	std::printf("systems:   %d x %d particles, %d frames: engine %.0f particles/ms, flat loop %.0f particles/ms, "
	            "ratio %.2f\n",
	            kSystems, kParticles, frames, particles / engineMs, particles / flatMs, engineMs / flatMs);
}

// One run of passes over `count` drawn effects; with `paused` the effects
// ignore their updates, which leaves the observer's own bookkeeping.
double ObserverPassMs(int count, bool paused)
{
	Core::EffectObserver& observer = Core::effectObserver();
	// Containers of 100 effects, as owners hold them.
	std::vector<std::unique_ptr<EffectsContainer>> containers(size_t(count / 100));
	std::vector<ParticleEffect*> effects;
	for (auto& c : containers) {
		c.reset(new EffectsContainer());
		for (int i = 0; i < 100; ++i) {
			effects.push_back(c->AddEffect("Small"));
		}
	}
	double ms = 0.0;
	const int passes = 20;
	for (int p = 0; p < passes; ++p) {
		// A tenth ends in this pass; as many new ones take their places.
		for (size_t i = size_t(p); i < effects.size(); i += 10) {
			effects[i]->finished = true;
		}
		if (paused) {
			observer.PauseEffects();
		}
		for (auto& c : containers) {
			c->Draw();
		}
		const auto start = Clock::now();
		observer.Update(0.016f);
		ms += MsSince(start);
		for (size_t i = size_t(p); i < effects.size(); i += 10) {
			effects[i] = containers[i / 100]->AddEffect("Small");
		}
	}
	observer.DeleteAll();
	return ms / passes;
}

void BenchObserver()
{
	std::ofstream("/tmp/hm_bench_observer.xml")
		<< "<Effects version='1'><Effect name='Small'><ParticleSystem numOfParticles='1'/></Effect></Effects>";
	LoadEffectLibrary("/tmp/hm_bench_observer.xml", "Common");
	Core::effectObserver().Update(0.0f); // the controller manager's start
	ObserverPassMs(1250, false);
	for (bool paused : {false, true}) {
		double perEffectFirst = 0.0;
		for (int count : {1250, 2500, 5000}) {
			const double ms = ObserverPassMs(count, paused);
			const double perEffect = ms / count;
			if (perEffectFirst == 0.0) {
				perEffectFirst = perEffect;
			}
			std::printf("observer:  %d effects, 10 %% ending, %s: %.3f ms a pass, time per effect %.2f x that at "
			            "1250\n",
			            count, paused ? "bookkeeping only (effects paused)" : "effects advanced", ms,
			            perEffect / perEffectFirst);
		}
	}
}

void BenchLookups()
{
	std::string xml = "<Effects version='1'>";
	std::vector<std::string> names;
	for (int i = 0; i < 500; ++i) {
		names.push_back("Effect" + std::to_string(i * 7919 % 100000));
		xml += "<Effect name='" + names.back() + "'/>";
	}
	xml += "</Effects>";
	std::ofstream("/tmp/hm_bench_lookups.xml") << xml;
	LoadEffectLibrary("/tmp/hm_bench_lookups.xml", "Common");
	const int rounds = 200;
	size_t found = 0;
	auto start = Clock::now();
	for (int r = 0; r < rounds; ++r) {
		for (const std::string& n : names) {
			found += FindLibraryEffect(n) != nullptr ? 1 : 0;
		}
	}
	const double libraryMs = MsSince(start);
	start = Clock::now();
	for (int r = 0; r < rounds; ++r) {
		for (const std::string& n : names) {
			for (const std::string& candidate : names) {
				if (candidate == n) {
					++found;
					break;
				}
			}
		}
	}
	const double linearMs = MsSince(start);
	const double lookups = double(rounds) * names.size();
	std::printf("lookups:   500 names: library %.0f lookups/ms, linear search %.0f lookups/ms, ratio %.2f "
	            "(%zu found)\n",
	            lookups / libraryMs, lookups / linearMs, libraryMs / linearMs, found);
}

// The twelve Params of a third-version system: particles drifting up and
// out, growing and fading.
std::string DriftParams()
{
	const char* keys[12] = {
		"<Key time='0'/><Key time='1' valueLower='-40' valueUpper='40'/>",
		"<Key time='0'/><Key time='1' valueLower='60' valueUpper='120'/>",
		"<Key time='0' valueLower='2' valueUpper='3'/><Key time='1' valueLower='5' valueUpper='6'/>",
		"<Key time='0'/><Key time='1'/>",
		"<Key time='0'/><Key time='1'/>",
		"<Key time='0'/><Key time='1'/>",
		"<Key time='0' valueLower='255' valueUpper='255'/><Key time='1'/>",
		"<Key time='0' valueLower='200' valueUpper='200'/><Key time='1'/>",
		"<Key time='0' valueLower='90' valueUpper='90'/><Key time='1'/>",
		"<Key time='0' valueLower='255' valueUpper='255'/><Key time='0.7'/><Key time='1' valueLower='0' "
		"valueUpper='0'/>",
		"<Key time='0'/><Key time='1'/>",
		"<Key time='0'/><Key time='1'/>"};
	std::string xml;
	for (const char* k : keys) {
		xml += std::string("<Param loopType='1'>") + k + "</Param>";
	}
	return xml;
}

std::unique_ptr<ParticleSystemVer3> SystemOf(const std::string& xml)
{
	TiXmlDocument doc;
	doc.Parse(xml.c_str());
	std::unique_ptr<ParticleSystemVer3> s(new ParticleSystemVer3());
	if (doc.RootElement() == nullptr || !s->LoadFromXml(doc.RootElement())) {
		std::fprintf(stderr, "bench: the nested system was refused\n");
		std::exit(1);
	}
	return s;
}

void BenchNested(int frames)
{
	const std::string leaf =
		"<ParticleSystem numOfParticles='300' lifeInitial='1' lifeVariation='0.3'>" + DriftParams() +
		"</ParticleSystem>";
	// Every particle is born at the start, so all 90,000 run from the first
	// frame on.
	auto nested = SystemOf("<ParticleSystem numOfParticles='300' lifeInitial='2'>" + leaf +
	                       DriftParams() + "</ParticleSystem>");
	std::vector<std::unique_ptr<ParticleSystemVer3>> flat;
	for (int i = 0; i < 300; ++i) {
		flat.push_back(SystemOf(leaf));
	}
	const float dt = 1.0f / 60.0f;
	auto start = Clock::now();
	nested->Reset();
	const double resetMs = MsSince(start);
	// The first frame emits every particle (its curves get their keys).
	start = Clock::now();
	nested->Update(dt);
	const double firstMs = MsSince(start);
	start = Clock::now();
	for (int f = 0; f < frames; ++f) {
		nested->Update(dt);
		nested->Draw();
	}
	const double nestedMs = MsSince(start) / frames;
	for (auto& s : flat) {
		s->Reset();
		s->Update(dt);
	}
	start = Clock::now();
	for (int f = 0; f < frames; ++f) {
		for (auto& s : flat) {
			s->Update(dt);
			s->Draw();
		}
	}
	const double flatMs = MsSince(start) / frames;
	std::printf("nested:    300 particles x 300-particle copies: %.2f ms a frame (reset %.0f ms, first frame %.0f ms), "
	            "the same particles in 300 systems %.2f ms, ratio %.2f\n",
	            nestedMs, resetMs, firstMs, flatMs, nestedMs / flatMs);
}

void BenchCurves()
{
	ParticleParam param;
	param.keys.clear();
	for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
		ParticleParamKey k;
		k.time = t;
		k.valueLower = 10.0f + 100.0f * t;
		k.valueUpper = 30.0f + 120.0f * t;
		param.keys.push_back(k);
	}
	param.loopType = ParticleCurve::Repeat;
	ParticleCurve curve;
	param.BuildCurve(curve, 1.3f);
	const int n = 1000000;
	const float dt = 0.0007f;
	double sum = 0.0;
	auto start = Clock::now();
	for (int i = 0; i < n; ++i) {
		curve.Advance(dt);
		sum += curve.value;
	}
	const double curveNs = MsSince(start) * 1e6 / n;
	// The same keys, straight lines between them, on the same clock.
	const std::vector<KeyedCurve::Key>& keys = curve.curve.keys;
	float time = 0.0f;
	start = Clock::now();
	for (int i = 0; i < n; ++i) {
		time += dt;
		if (time > 1.3f) {
			time -= 1.3f;
		}
		const float x = time / 1.3f;
		size_t k = 1;
		while (k + 1 < keys.size() && keys[k].time < x) {
			++k;
		}
		const float u = (x - keys[k - 1].time) / (keys[k].time - keys[k - 1].time);
		sum += Math::Lerp(keys[k - 1].value, keys[k].value, u);
	}
	const double lineNs = MsSince(start) * 1e6 / n;
	std::printf("curves:    1,000,000 clocked curve evaluations: %.1f ns each, linear interpolation %.1f ns, "
	            "ratio %.2f (%.0f)\n",
	            curveNs, lineNs, curveNs / lineNs, sum);
}

void BenchMask()
{
	// Rings of alpha around the centre: every step in use, most pixels count.
	const int size = 1024;
	std::vector<uint8_t> pixels(size_t(size) * size * 4);
	for (int y = 0; y < size; ++y) {
		for (int x = 0; x < size; ++x) {
			const double d = std::hypot(x - size / 2.0, y - size / 2.0);
			pixels[(size_t(y) * size + size_t(x)) * 4 + 3] = uint8_t(int(d) % 256);
		}
	}
	EmitterMask mask;
	auto start = Clock::now();
	const int rounds = 5;
	for (int r = 0; r < rounds; ++r) {
		mask.Build(pixels.data(), size, size, size, size);
	}
	const double buildMs = MsSince(start) / rounds;
	start = Clock::now();
	uint64_t alphaSum = 0;
	for (int r = 0; r < rounds; ++r) {
		for (size_t i = 3; i < pixels.size(); i += 4) {
			alphaSum += pixels[i];
		}
	}
	const double passMs = MsSince(start) / rounds;
	std::printf("mask:      1024 x 1024 picture, %zu steps: built in %.2f ms, one pass over the alpha %.2f ms, "
	            "ratio %.1f (%llu)\n",
	            mask.Levels().size(), buildMs, passMs, buildMs / passMs, (unsigned long long)alphaSum);
}

} // namespace

HM_BENCH(particles)
{
	const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
	SetParticleTextureSource(&NoTexture);
	particleBatch.Resize(1200, 0); // as the device sizes it; nothing is sent to a device
	BenchSystems(frames);
	BenchObserver();
	BenchLookups();
	BenchNested(std::max(1, frames / 6));
	BenchCurves();
	BenchMask();
	ClearEffectLibrary();
	return 0;
}
