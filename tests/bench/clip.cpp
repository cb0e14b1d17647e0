// Clip player costs without a drawing device:
// - one movie of 50 animation objects, each with its 11 channels of five
//   keys, advanced by 0.25 s a frame (twelve steps of 0.02 and one of about
//   0.01) and drawn (every channel read once per object): ms per frame,
//   against a flat loop doing the same curve arithmetic and stepping over
//   plain arrays (and their ratio);
// - one channel Value: ns per reading, against the same keys kept in an
//   ordered map and looked up there (and their ratio).
//
//   bench_clip [frames]    (default 400; the best of five rounds is shown)
#include "BenchMain.h"

#include "gui/GuiServices.h"
#include "gui/MoviePlayerMovie.h"
#include "gui/MoviePlayerResources.h"

#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const int kObjects = 50;
const int kKeys = 5;
const int kFrameCount = 251;

// Drawing goes nowhere; the channels are still read.
class NoDrawing : public GUI::Services
{
public:
	void PushColor(const Color&) override {}
	void PopColor() override {}
	void PushAlpha(float) override {}
	void PopAlpha() override {}
	void PushMatrix() override {}
	void PopMatrix() override {}
	void Translate(float, float, float) override {}
	void Rotate(float) override {}
	void Scale(float, float, float) override {}
	void DrawTexture(Render::Texture*, const IPoint&) override {}
	void LogError(const std::string&) override {}
};

std::string ChannelKeys(int seed)
{
	std::string out;
	for (int k = 0; k < kKeys; ++k) {
		const int frame = k * (kFrameCount - 1) / (kKeys - 1);
		const float value = static_cast<float>((seed * 37 + k * 53) % 200);
		out += "<key t='" + std::to_string(frame) + "' value='" + std::to_string(value) + "' const='"
			+ (k == 2 ? "true" : "false") + "' linear='" + ((seed + k) % 3 == 0 ? "true" : "false") + "'/>";
	}
	return out;
}

std::string MovieText()
{
	const char* channels[] = {"x", "y", "centerX", "centerY", "xZoom", "yZoom", "alpha", "red", "green", "blue",
		"angle", "fps"};
	std::string objects;
	for (int i = 0; i < kObjects; ++i) {
		objects += "<animation id='o" + std::to_string(i) + "' resId='none' pingpong='false'><triggers>"
			"<trigger t='100' command='hide'/><trigger t='120' command='show'/></triggers>";
		int c = 0;
		for (const char* name : channels) {
			objects += std::string("<") + name + ">" + ChannelKeys(i * 12 + c++) + "</" + name + ">";
		}
		objects += "</animation>";
	}
	return "<movie duration='10' frameCount='" + std::to_string(kFrameCount) + "'><Resources>"
		"<FrameAnimation id='none' path='none/' prefix='f' extension='png' count='0'/></Resources><objects>" + objects
		+ "</objects></movie>";
}

float Hermite(float ya, float outA, float yb, float inB, float u)
{
	const float u2 = u * u, u3 = u2 * u;
	return ya * (2 * u3 - 3 * u2 + 1) + outA * (u3 - 2 * u2 + u) + yb * (-2 * u3 + 3 * u2) + inB * (u3 - u2);
}

// The flat form: per object 12 curves of five keys in plain arrays, a
// segment found by a short scan, the Hermite sum; per step a clock and a
// phase per object.
struct FlatMovie
{
	std::vector<float> times, values, tangents, phase;
	float time = 0.0f;

	FlatMovie()
	{
		for (int c = 0; c < kObjects * 12; ++c) {
			for (int k = 0; k < kKeys; ++k) {
				times.push_back(static_cast<float>(k) / (kKeys - 1));
				values.push_back(static_cast<float>((c * 37 + k * 53) % 200));
				tangents.push_back(10.0f);
			}
		}
		phase.assign(kObjects, 0.0f);
	}

	float Read(int curve, float f) const
	{
		const float* t = &times[static_cast<size_t>(curve) * kKeys];
		const float* v = &values[static_cast<size_t>(curve) * kKeys];
		const float* g = &tangents[static_cast<size_t>(curve) * kKeys];
		if (f <= t[0]) return v[0];
		if (f >= t[kKeys - 1]) return v[kKeys - 1];
		int a = 0;
		while (t[a + 1] <= f) ++a;
		return Hermite(v[a], g[a], v[a + 1], g[a + 1], (f - t[a]) / (t[a + 1] - t[a]));
	}

	float Frame(float dt)
	{
		float sum = 0.0f;
		for (float left = dt; left > 1e-6f; left -= 0.02f) {
			const float step = std::min(left, 0.02f);
			time = std::fmod(time + step, 10.0f);
			const float f = time / 10.0f;
			for (int o = 0; o < kObjects; ++o) {
				phase[o] += Read(o * 12 + 11, f) * step; // the fps channel
				if (phase[o] >= 1.0f) phase[o] -= 1.0f;
			}
		}
		const float f = time / 10.0f;
		for (int o = 0; o < kObjects; ++o) {
			for (int c = 0; c < 11; ++c) sum += Read(o * 12 + c, f);
		}
		return sum;
	}
};

void BenchFrames(int frames)
{
	char folder[] = "/tmp/hm_bench_clip_XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		return;
	}
	const std::string file = std::string(folder) + "/movie.xml";
	std::ofstream(file) << MovieText();

	MoviePlayerMovie movie;
	movie.Load(file);
	movie.looped = true;
	movie.paused = false;
	movie.ResetObjects();
	std::remove(file.c_str());
	rmdir(folder);
	if (movie.objects.size() != static_cast<size_t>(kObjects)) {
		std::printf("frames:    the bench movie did not load\n");
		return;
	}

	// Warm both up, then time them in turn.
	for (int i = 0; i < 20; ++i) {
		movie.Advance(0.25f);
		movie.Draw(1.0f);
	}
	FlatMovie flat;
	volatile float sink = 0.0f;
	for (int i = 0; i < 20; ++i) sink = sink + flat.Frame(0.25f);

	// The best of five rounds each, taken in turn (the machine is shared).
	double engine = 1e30, reference = 1e30;
	for (int round = 0; round < 5; ++round) {
		Clock::time_point start = Clock::now();
		for (int i = 0; i < frames; ++i) {
			movie.Advance(0.25f);
			movie.Draw(1.0f);
		}
		engine = std::min(engine, MsSince(start) / frames);
		start = Clock::now();
		for (int i = 0; i < frames; ++i) sink = sink + flat.Frame(0.25f);
		reference = std::min(reference, MsSince(start) / frames);
	}
	std::printf("frames:    %d objects x 11 channels, 0.25 s a frame (13 steps), %d frames: engine %.4f ms a frame, "
	            "flat loop %.4f ms a frame, ratio %.2f\n",
		kObjects, frames, engine, reference, reference > 0 ? engine / reference : 0.0);
}

void BenchValue()
{
	TiXmlDocument doc;
	doc.Parse(("<c>" + ChannelKeys(7) + "</c>").c_str());
	ValueChannel channel;
	channel.Read(doc.RootElement(), kFrameCount, "bench");
	std::map<float, ChannelKey> byTime;
	for (int k = 0; k < kKeys; ++k) {
		byTime[static_cast<float>(k) / (kKeys - 1)] = channel.KeyAt(static_cast<size_t>(k));
	}
	auto mapValue = [&byTime](float f) {
		auto b = byTime.upper_bound(f);
		if (b == byTime.begin()) return b->second.value;
		if (b == byTime.end()) return std::prev(b)->second.value;
		auto a = std::prev(b);
		return Hermite(a->second.value, a->second.outTangent, b->second.value, b->second.inTangent,
			(f - a->first) / (b->first - a->first));
	};

	const int n = 1000000;
	volatile float sink = 0.0f;
	double engine = 1e30, reference = 1e30;
	for (int round = 0; round < 5; ++round) {
		Clock::time_point start = Clock::now();
		for (int i = 0; i < n; ++i) sink = sink + channel.Value(static_cast<float>(i % 1000) * 0.001f);
		engine = std::min(engine, MsSince(start) * 1.0e6 / n);
		start = Clock::now();
		for (int i = 0; i < n; ++i) sink = sink + mapValue(static_cast<float>(i % 1000) * 0.001f);
		reference = std::min(reference, MsSince(start) * 1.0e6 / n);
	}
	std::printf("values:    one channel of %d keys: engine %.2f ns a reading, ordered map %.2f ns, ratio %.2f\n", kKeys,
		engine, reference, reference > 0 ? engine / reference : 0.0);
}

} // namespace

HM_BENCH(clip)
{
	const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
	NoDrawing quiet;
	GUI::SetServices(&quiet);
	BenchFrames(frames);
	BenchValue();
	GUI::SetServices(nullptr);
	return 0;
}
