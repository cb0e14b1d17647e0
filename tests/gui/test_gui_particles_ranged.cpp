// Second- and third-version particle systems: ranged parameter curves and
// their clocks, picture masks, both systems' timing, emitters and file
// forms, and the nesting of third-version systems.
#include "EffectTestSupport.h"

#include "core/Random.h"
#include "gui/ParticleEffect.h"
#include "gui/ParticleParam.h"
#include "gui/ParticleSystemVer2.h"
#include "gui/ParticleSystemVer3.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace effecttest;

namespace {

// Radians per degree; texts and parameters give degrees, while the systems' angles are compared in
// radians.
const float kDeg = 3.14159265358979f / 180.0f;

// The elements belong to the document, so a caller has to keep the result in a variable for as
// long as it uses RootElement().
TiXmlDocument Parse(const std::string& xml)
{
	TiXmlDocument doc;
	doc.Parse(xml.c_str());
	return doc;
}

// Also expects the reader to end exactly at the end of the data, so a field that is written but
// not read, or read twice, fails in each test that goes through here.
template <class System> std::unique_ptr<System> FromBinary(const std::vector<unsigned char>& bytes)
{
	std::unique_ptr<System> s(new System());
	BinaryReader r(bytes.data(), bytes.size());
	EXPECT_TRUE(s->LoadFromBinary(r));
	EXPECT_EQ(0u, r.Remaining());
	return s;
}

// Prints the saved element as text, which lets two systems be compared in all their written
// settings with one string comparison.
template <class System> std::string XmlOf(System& s)
{
	TiXmlElement e("ParticleSystem");
	s.SaveToXml(&e);
	TiXmlPrinter printer;
	e.Accept(&printer);
	return printer.CStr();
}

// Starts from an empty vector, so the size of the result is the size of the system's block alone.
template <class System> std::vector<unsigned char> BinaryOf(System& s)
{
	std::vector<unsigned char> bytes;
	s.SaveToBinary(bytes);
	return bytes;
}

// A "Param" element with two keys of fixed values (third version: with a
// loop type).
std::string Param(const std::string& name, float v0, float v1, int loopType = -1)
{
	// Both bounds get the same value, so the draw from the range has only one outcome and tests
	// can expect exact numbers.
	auto key = [](const char* time, float v) {
		return std::string("<Key time='") + time + "' valueLower='" + std::to_string(v) + "' valueUpper='" +
		       std::to_string(v) + "'/>";
	};
	// A negative loop type leaves the attribute out, which is the form that the second version
	// uses.
	const std::string loop = loopType >= 0 ? " loopType='" + std::to_string(loopType) + "'" : "";
	return "<Param name='" + name + "'" + loop + ">" + key("0", v0) + key("1", v1) + "</Param>";
}

// The twelve third-version Params in their order, each constant unless
// given.
std::string V3Params(std::map<std::string, std::pair<float, float>> given)
{
	// Parameters not named here or by the caller are 0, so a particle is opaque white with size 10
	// and neither moves nor turns unless a test asks for it.
	static const std::map<std::string, float> constant = {{"size", 10.0f}, {"red", 255.0f}, {"green", 255.0f},
	                                                      {"blue", 255.0f}, {"alpha", 255.0f}};
	std::string xml;
	// Follows the shared name table because the third version assigns Params by their position;
	// leaving one out would shift all that come after it.
	for (const char* name : kParticleParameterNames) {
		auto it = given.find(name);
		if (it != given.end()) {
			xml += Param(name, it->second.first, it->second.second, 0);
		} else {
			auto c = constant.find(name);
			const float v = c != constant.end() ? c->second : 0.0f;
			xml += Param(name, v, v, 0);
		}
	}
	return xml;
}

// Pixels of four bytes with the alpha values given, row by row from the
// bottom.
std::vector<uint8_t> AlphaPixels(const std::vector<int>& alphas)
{
	std::vector<uint8_t> pixels;
	for (int a : alphas) {
		// Alpha is the fourth byte of a pixel. The colour bytes stay 0, as the masks are built
		// from alpha alone.
		pixels.insert(pixels.end(), {0, 0, 0, static_cast<uint8_t>(a)});
	}
	return pixels;
}

// Searches all that the scope has logged so far, so the load under test has to happen after the
// scope is created.
bool Logged(const LibraryScope& scope, const std::string& text)
{
	return scope.log.Text().find(text) != std::string::npos;
}

} // namespace

// ---- ranged parameter curves --------------------------------------------------------

TEST(RangedCurves, EachEmissionDrawsACurveFromTheKeyRanges)
{
	// A fixed seed makes the draws repeatable, so the limits on their spread below cannot fail now
	// and then.
	SeedRandom(7);
	ParticleParam p;
	p.keys[0].valueLower = p.keys[0].valueUpper = 0.0f;
	p.keys[1].valueLower = -300.0f;
	p.keys[1].valueUpper = 300.0f;
	KeyedCurve curve;
	std::set<float> ends;
	for (int i = 0; i < 200; ++i) {
		// BuildCurve returns the value drawn for the first key, whose two bounds are both 0 here,
		// and replaces the keys left from the round before.
		EXPECT_EQ(0.0f, p.BuildCurve(curve));
		ASSERT_EQ(2u, curve.keys.size());
		const float end = curve.GetValueClamped(1.0f);
		// The lower bound can be drawn, the upper one cannot.
		EXPECT_GE(end, -300.0f);
		EXPECT_LT(end, 300.0f);
		ends.insert(end);
	}
	// Checks that the draws really fill the range: almost all differ, and each outer sixth, below
	// -200 and above 200, is hit at least once.
	EXPECT_GT(ends.size(), 150u);
	EXPECT_LT(*ends.begin(), -200.0f);
	EXPECT_GT(*ends.rbegin(), 200.0f);
}

TEST(RangedCurves, ASimilarParameterDrawsOneLevelForEveryKey)
{
	SeedRandom(3);
	// Both keys have the range 0 to 10. One shared level gives them equal values in all 50 curves;
	// separate draws are expected never to coincide.
	for (bool similar : {true, false}) {
		SCOPED_TRACE(similar);
		ParticleParam p;
		p.similar = similar;
		for (ParticleParamKey& k : p.keys) {
			k.valueLower = 0.0f;
			k.valueUpper = 10.0f;
		}
		KeyedCurve curve;
		int flat = 0;
		for (int i = 0; i < 50; ++i) {
			p.BuildCurve(curve);
			flat += curve.keys[0].value == curve.keys[1].value ? 1 : 0;
		}
		EXPECT_EQ(similar ? 50 : 0, flat);
	}
}

TEST(RangedCurves, ScaleAndRemovalApplyToEveryDrawnValue)
{
	ParticleParam p;
	p.SetDefault(10.0f, 0.0f);
	p.removal = 5.0f;
	p.scale = 2.0f;
	KeyedCurve curve;
	// The removal is added before scaling: (10 + 5) × 2 = 30. The other order would give 25.
	EXPECT_EQ(30.0f, p.BuildCurve(curve));
	EXPECT_EQ(30.0f, curve.GetValueClamped(0.7f));
	// Fewer than two keys draw an empty curve: the property stays 0.
	p.keys.resize(1);
	EXPECT_EQ(0.0f, p.BuildCurve(curve));
	EXPECT_EQ(0.0f, curve.GetValueClamped(0.5f));
}

TEST(RangedCurves, XmlKeysCarryMissingAttributesAndBooleansTakeOnlyTrueOrOne)
{
	// An attribute missing from a key is taken from the key before it, so the second key has the
	// range 2 to 4, and the third still has the fixed gradient and the upper right gradient of the
	// first.
	TiXmlDocument doc = Parse("<Param name='alpha' similar='1' removal='2.5' loopType='2'>"
	                          "<Key time='0' valueLower='1' valueUpper='4' fixedGrad='true' rgradUpper='3'/>"
	                          "<Key time='0.5' valueLower='2'/><Key time='1'/></Param>");
	ParticleParam p;
	// The second argument says whether the loop type belongs to the form, as it does in the third
	// version.
	p.ReadXml(doc.RootElement(), true);
	EXPECT_EQ("alpha", p.name);
	EXPECT_TRUE(p.similar);
	EXPECT_EQ(2.5f, p.removal);
	EXPECT_EQ(2, p.loopType);
	ASSERT_EQ(3u, p.keys.size());
	EXPECT_EQ(4.0f, p.keys[1].valueUpper); // carried from the first key
	EXPECT_EQ(2.0f, p.keys[1].valueLower);
	EXPECT_TRUE(p.keys[2].fixedGrad);
	EXPECT_EQ(3.0f, p.keys[2].rgradUpper);
	EXPECT_EQ(1.0f, p.keys[2].time);

	TiXmlDocument other = Parse("<Param similar='yes'/>");
	// Reading into a used parameter must not leave old settings behind: similar, the loop type and
	// the keys start over. Only the name survives when the element gives none.
	p.ReadXml(other.RootElement(), true);
	EXPECT_FALSE(p.similar);
	EXPECT_EQ(0, p.loopType); // missing: run once
	EXPECT_TRUE(p.keys.empty());
	EXPECT_EQ("alpha", p.name);

	TiXmlElement written("Param");
	p.similar = true;
	// Without the loop type, this is the second version's form; the attribute must be absent and
	// not written as 0.
	p.WriteXml(&written, false);
	EXPECT_STREQ("1", written.Attribute("similar"));
	EXPECT_EQ(nullptr, written.Attribute("loopType"));
}

TEST(RangedCurves, BinaryFormRoundTripsAndACountBeyondTheDataFailsBeforeAllocating)
{
	ParticleParam p;
	p.name = "spin";
	p.similar = true;
	p.removal = -1.5f;
	p.loopType = 1;
	p.keys[1].fixedGrad = true;
	p.keys[1].lgradLower = 0.25f;
	BinaryWriter w;
	p.WriteBinary(w, true);
	// The name as length and text, one byte for the flag, then removal, loop type and key count of
	// four bytes each, then the keys. The key count therefore begins at byte 17.
	EXPECT_EQ(4u + 4 + 1 + 4 + 4 + 4 + 2 * ParticleParam::kBinaryKeySize, w.Bytes().size());
	ParticleParam q;
	BinaryReader r(w.Bytes().data(), w.Bytes().size());
	ASSERT_TRUE(q.ReadBinary(r, true));
	EXPECT_EQ("spin", q.name);
	EXPECT_TRUE(q.similar);
	EXPECT_EQ(-1.5f, q.removal);
	EXPECT_EQ(1, q.loopType);
	ASSERT_EQ(2u, q.keys.size());
	EXPECT_TRUE(q.keys[1].fixedGrad);
	EXPECT_EQ(0.25f, q.keys[1].lgradLower);

	filestest::LogCapture log;
	std::vector<unsigned char> cut(w.Bytes().begin(), w.Bytes().end() - 1);
	// The count was 2; setting its low and its high byte makes it more than two thousand million,
	// far beyond the two keys that follow.
	cut[4 + 4 + 1 + 4 + 4] = 0xFF; // the key count becomes huge
	cut[4 + 4 + 1 + 4 + 4 + 3] = 0x7F;
	BinaryReader bad(cut.data(), cut.size());
	EXPECT_FALSE(q.ReadBinary(bad, true));
	// The parameter still held two keys from the good read above. A failed read must empty the
	// list and not leave the old keys.
	EXPECT_TRUE(q.keys.empty());
}

TEST(RangedCurves, MovingAKeyKeepsItsSpread)
{
	ParticleParam p;
	p.keys[1].valueLower = 2.0f;
	p.keys[1].valueUpper = 6.0f;
	// The middle of the range moves, not one of its bounds: 2 to 6 has its middle at 4 and reaches
	// 2 to either side, so moving it to 10 gives 8 to 12.
	p.MoveKey(1, 10.0f);
	EXPECT_EQ(8.0f, p.keys[1].valueLower);
	EXPECT_EQ(12.0f, p.keys[1].valueUpper);
	p.MoveKey(2, 99.0f); // beyond the keys: nothing
	EXPECT_EQ(8.0f, p.keys[1].valueLower);
}

TEST(RangedCurves, ClocksStopRepeatOrRunBackAndForth)
{
	const struct {
		// The clock runs 1.5 + 1 = 2.5 s over a length of 2 s. Type 0 stops at 2, type 1 starts
		// over and stands at 0.5, type 2 turns at the end and stands at 1.5 on its way back. An
		// unknown type does not move at all.
		int loopType;
		float time;
		bool backward;
	} cases[] = {{0, 2.0f, false}, {1, 0.5f, false}, {2, 1.5f, true}, {7, 0.0f, false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.loopType);
		ParticleParam p;
		p.SetDefaultPairs(0.0f, 0.0f, 100.0f, 0.0f);
		p.loopType = c.loopType;
		ParticleCurve curve;
		// The second argument is the length of one run in seconds. The curve itself is defined
		// from 0 to 1, so the clock's time is divided by that length before it is looked up.
		p.BuildCurve(curve, 2.0f);
		curve.Advance(1.5f);
		curve.Advance(1.0f);
		EXPECT_FLOAT_EQ(c.time, curve.time);
		EXPECT_EQ(c.backward, curve.backward);
		EXPECT_FLOAT_EQ(curve.curve.GetValueClamped(c.time / 2.0f), curve.value);
	}
	// Back and forth turns forward again below 0.
	ParticleParam p;
	p.loopType = 2;
	ParticleCurve curve;
	p.BuildCurve(curve, 2.0f);
	curve.Advance(3.0f);  // 1, backward
	curve.Advance(1.5f);  // -0.5 → 0.5, forward
	EXPECT_FLOAT_EQ(0.5f, curve.time);
	EXPECT_FALSE(curve.backward);
}

TEST(RangedCurves, KeysSharingATimeOrOutOfOrderEvaluateToNumbers)
{
	SeedRandom(11);
	// Two keys at one time, keys out of order, all keys at one time, only two keys in reverse, and
	// two sharing a time away from both ends. Interpolating between keys of equal time would
	// divide by zero.
	const std::vector<std::vector<float>> layouts = {{0.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.8f, 0.2f, 1.0f},
	                                                 {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f}, {0.3f, 0.3f}};
	for (const auto& times : layouts) {
		ParticleParam p;
		p.keys.clear();
		for (float t : times) {
			ParticleParamKey k;
			k.time = t;
			k.valueLower = -50.0f;
			k.valueUpper = 80.0f;
			p.keys.push_back(k);
		}
		ParticleCurve curve;
		p.BuildCurve(curve, 1.0f);
		// Runs from -0.2 to 1.2, so the clamping before the first key and after the last one is
		// tried as well.
		for (int i = -2; i <= 12; ++i) {
			const float x = i / 10.0f;
			EXPECT_TRUE(std::isfinite(curve.curve.GetValueClamped(x))) << x;
			EXPECT_TRUE(std::isfinite(curve.curve.GetTangentClamped(x))) << x;
		}
	}
}

// ---- emitter masks ------------------------------------------------------------------

TEST(EmitterMasks, AlphaStepsOfTenLevelsAndOfNone)
{
	EmitterMask mask;
	// Ten levels are 25.5 apart, and an alpha goes up to the end of its step, cut to a whole
	// number: 26 gives 51, 52 gives 76 and 128 gives 153. Alpha 0 belongs to the first step and
	// not to one of its own.
	const int expected[][2] = {{0, 25}, {1, 25}, {25, 25}, {26, 51}, {51, 51}, {52, 76}, {128, 153}, {255, 255}};
	for (const auto& e : expected) {
		EXPECT_EQ(e[1], mask.LevelOf(e[0])) << e[0];
	}
	// With no levels the rounding is off, and each alpha value is its own level.
	mask.levelCount = 0;
	EXPECT_EQ(37, mask.LevelOf(37));
}

TEST(EmitterMasks, OpaquePixelsMakeOneLevelWeightedByTheirCount)
{
	EmitterMask mask;
	// 3 x 2, four opaque pixels and two clear ones.
	const std::vector<uint8_t> pixels = AlphaPixels({255, 0, 255, 255, 255, 0});
	// The first pair of sizes is that of the pixel rows in memory, the second that of the picture
	// inside them; here they agree.
	mask.Build(pixels.data(), 3, 2, 3, 2);
	ASSERT_EQ(1u, mask.Levels().size());
	// A level's weight is its alpha times the number of its pixels, so a large faint area can
	// outweigh a small opaque one.
	EXPECT_EQ(255.0f * 4, mask.Levels()[0].level);
	EXPECT_EQ(255.0f * 4, mask.TotalWeight());
	SeedRandom(5);
	std::map<std::pair<int, int>, int> hits;
	for (int i = 0; i < 4000; ++i) {
		const FPoint p = mask.PickPoint(1.0f);
		// A picked point lies somewhere within its pixel, not on its corner. Rounding down, also
		// for negative numbers, gives the pixel back.
		++hits[{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))}];
	}
	// (c - 1, r - 1) of the opaque pixels, each about a quarter.
	ASSERT_EQ(4u, hits.size());
	for (auto [point, count] : hits) {
		EXPECT_TRUE(point == std::make_pair(-1, -1) || point == std::make_pair(1, -1) ||
		            point == std::make_pair(-1, 0) || point == std::make_pair(0, 0));
		// Four equal pixels share 4000 draws. The spread to be expected is about 27, so 150 leaves
		// ample room.
		EXPECT_NEAR(1000, count, 150);
	}
}

TEST(EmitterMasks, OpaqueAreasArePickedInProportionToTheirStep)
{
	EmitterMask mask;
	// Two faint pixels on the left, two opaque ones on the right. The points count from the
	// middle, so a negative x means a faint pixel.
	const std::vector<uint8_t> pixels = AlphaPixels({51, 51, 255, 255});
	mask.Build(pixels.data(), 4, 1, 4, 1);
	ASSERT_EQ(2u, mask.Levels().size());
	SeedRandom(2024);
	int faint = 0, opaque = 0;
	for (int i = 0; i < 60000; ++i) {
		(mask.PickPoint(1.0f).x < 0.0f ? faint : opaque) += 1;
	}
	// The areas are equally large, so only the levels decide: 255 / 51 = 5.
	EXPECT_NEAR(5.0, double(opaque) / faint, 0.25);
}

TEST(EmitterMasks, TheAlphaWindowAndUnsteppedLevelsChooseThePoints)
{
	const std::vector<uint8_t> pixels = AlphaPixels({0, 0, 7, 200, 7, 255});
	EmitterMask clearToo;
	// The default window leaves fully clear pixels out; lowering its minimum to 0 lets them in,
	// where they share the first step with the pixels of alpha 7.
	clearToo.alphaMin = 0;
	clearToo.Build(pixels.data(), 6, 1, 6, 1);
	ASSERT_EQ(3u, clearToo.Levels().size()); // 25 (the clear pixels with the 7s), 204, 255
	EXPECT_EQ(25.0f * 4, clearToo.Levels()[0].level);

	EmitterMask unstepped;
	// Without steps 7 and 200 stay levels of their own. The window still drops the clear pixels at
	// one end and the opaque one at the other.
	unstepped.levelCount = 0;
	unstepped.alphaMax = 200;
	unstepped.Build(pixels.data(), 6, 1, 6, 1);
	ASSERT_EQ(2u, unstepped.Levels().size());
	EXPECT_EQ(7.0f * 2, unstepped.Levels()[0].level);
	EXPECT_EQ(200.0f, unstepped.Levels()[1].level);
	SeedRandom(9);
	for (int i = 0; i < 2000; ++i) {
		const FPoint p = unstepped.PickPoint(1.0f);
		const int x = static_cast<int>(std::floor(p.x));
		// The pixels left are columns 2, 3 and 4 of 6; counted from the middle column 3 they are
		// -1, 0 and 1.
		EXPECT_TRUE(x == -1 || x == 0 || x == 1) << x;
	}

	EmitterMask none;
	// No pixel has an alpha from 250 to 254, so the mask stays without levels, and picking from it
	// has to give the origin.
	none.alphaMin = 250;
	none.alphaMax = 254;
	none.Build(pixels.data(), 6, 1, 6, 1);
	EXPECT_TRUE(none.Levels().empty());
	const FPoint origin = none.PickPoint(3.0f);
	EXPECT_EQ(0.0f, origin.x);
	EXPECT_EQ(0.0f, origin.y);
}

TEST(EmitterMasks, PointsCountFromTheCentreAndSkipThePadding)
{
	// A 5 x 3 picture padded to 8 x 4, the padding opaque.
	std::vector<int> alphas(8 * 4, 255);
	EmitterMask mask;
	const std::vector<uint8_t> pixels = AlphaPixels(alphas);
	mask.Build(pixels.data(), 8, 4, 5, 3);
	ASSERT_EQ(1u, mask.Levels().size());
	const auto& points = mask.Levels()[0].points;
	ASSERT_EQ(15u, points.size());
	int minX = 99, maxX = -99, minY = 99, maxY = -99;
	for (const EmitterMaskPoint& p : points) {
		minX = std::min<int>(minX, p.x);
		maxX = std::max<int>(maxX, p.x);
		minY = std::min<int>(minY, p.y);
		maxY = std::max<int>(maxY, p.y);
	}
	EXPECT_EQ(-2, minX);
	EXPECT_EQ(2, maxX);
	EXPECT_EQ(-1, minY);
	EXPECT_EQ(1, maxY);

	// The decoded picture of a texture gives the same.
	Render::Texture texture;
	// The texture only borrows the vector's memory. image holds the padded size, imageWidth and
	// imageHeight that of the picture itself.
	texture.image.pixels = const_cast<uint8_t*>(pixels.data());
	texture.image.width = 8;
	texture.image.height = 4;
	texture.image.bytesPerPixel = 4;
	texture.imageWidth = 5;
	texture.imageHeight = 3;
	EmitterMask fromTexture;
	fromTexture.Build(texture);
	EXPECT_EQ(15u, fromTexture.Levels()[0].points.size());
	// The vector owns the pixels, so the texture gives up its pointer before both go out of scope.
	texture.image.pixels = nullptr;
}

// ---- second version -----------------------------------------------------------------

TEST(ParticlesVer2, PoolSizeIsCappedAndANegativeSizeIsEmpty)
{
	TextureRecorder textures;
	const struct {
		// A negative size gives an empty pool here, while the third version turns it into the full
		// 300.
		int asked, pool;
	} cases[] = {{1000, 300}, {300, 300}, {4, 4}, {0, 0}, {-5, 0}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.asked);
		auto s = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='" + std::to_string(c.asked) + "'/>");
		s->Reset();
		EXPECT_EQ(c.pool, static_cast<int>(s->particles.size()));
		EXPECT_EQ(c.pool, s->numOfParticles);
	}
	// An empty pool finishes at its first update after the start.
	auto empty = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='-5' bornTime='0.5'/>");
	empty->Reset();
	empty->Update(0.25f);
	EXPECT_FALSE(empty->IsFinished());
	empty->Update(0.25f);
	EXPECT_TRUE(empty->IsFinished());
}

TEST(ParticlesVer2, DefaultsAndMissingSettingsAreLogged)
{
	LibraryScope scope;
	// Leaves out two of the mask settings and all Params but x, so that the log can be checked for
	// naming exactly what is missing.
	auto s = FromXml<ParticleSystemVer2>("<ParticleSystem name='S' emitterType='mask' emitterMask='Textures\\"
	                                     "Particles\\m.png' emitterAlphaMin='296' emitterScaleX='-2'>" +
	                                     Param("x", 1, 2) + "</ParticleSystem>");
	EXPECT_TRUE(s->additive); // absent from the XML
	EXPECT_EQ(1, s->numOfParticles);
	// Only one byte is kept: 296 - 256 = 40.
	EXPECT_EQ(40, s->mask.alphaMin); // the low byte of 296
	EXPECT_EQ(255, s->mask.alphaMax);
	// A negative scale is raised to 0; the missing one for y keeps its default of 1.
	EXPECT_EQ(0.0f, s->mask.scale.x);
	EXPECT_EQ(1.0f, s->mask.scale.y);
	EXPECT_EQ("m.png", s->emitterMask);
	// The mask name follows the rule of the texture names: it is kept without the prefix, and the
	// request is made with the full path.
	EXPECT_EQ(std::vector<std::string>{"Textures/Particles/m.png"}, MaskRecorder::requests());
	EXPECT_TRUE(Logged(scope, "Particle system \"S\": mask settings missing, their defaults stay: emitterAlphaMax "
	                          "emitterScaleY"));
	EXPECT_TRUE(Logged(scope, "Particle system \"S\": no Param for y size angle red green blue alpha spin v fps "
	                          "ySize; their defaults stay"));
	// Parameters that the XML does not give hold the second version's own defaults, including the
	// factor that turns degrees into radians for angle.
	EXPECT_EQ(5.0f, s->params[ParamSize].keys[1].valueUpper);
	EXPECT_EQ(-300.0f, s->params[ParamY].keys[1].valueLower);
	EXPECT_EQ(kDeg, s->params[ParamAngle].scale);
	EXPECT_EQ(2.0f, s->params[ParamX].keys[1].valueLower);
}

TEST(ParticlesVer2, LivesStartAgesAndTheStartDelay)
{
	TextureRecorder textures;
	auto shortLived = FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='3' lifeInitial='0.00001' emitterType='line' lineLength='100'/>");
	shortLived->Reset();
	for (const ParticleVer2& p : shortLived->particles) {
		// A life of 0.00001 s is raised to the minimum of 0.0001 s.
		EXPECT_EQ(0.0001f, p.life);
	}
	const FPoint before = shortLived->particles[0].emitterOffset;
	// The update leaves far more time than a new life of 0.0001 s lasts, so no particle is
	// emitted. The offset on the line is drawn at emission, and its old value shows that no new
	// draw was made.
	shortLived->Update(0.001f); // every particle dies; the new lives are too short to emit
	EXPECT_EQ(0.0f, shortLived->particles[0].age);
	EXPECT_EQ(before.x, shortLived->particles[0].emitterOffset.x);

	auto spread = FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='4' startTime='2' isEqualCreateTime='true' lifeInitial='5'/>");
	spread->Reset();
	// Births are spread over startTime: 2 s / 4 particles = 0.5 s between them, held as negative
	// ages.
	const float ages[] = {0.0f, -0.5f, -1.0f, -1.5f};
	for (int i = 0; i < 4; ++i) {
		EXPECT_FLOAT_EQ(ages[i], spread->particles[static_cast<size_t>(i)].age);
	}

	auto late = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='2' bornTime='1' lifeInitial='5'/>");
	late->Reset();
	// The delay takes 1 s of this update; the other 0.5 s is passed on to the particles and not
	// lost.
	late->Update(1.5f);
	EXPECT_FLOAT_EQ(0.5f, late->particles[0].age);
}

TEST(ParticlesVer2, StoppingAndTheDeadCountEndTheSystem)
{
	TextureRecorder textures;
	auto waiting = FromXml<ParticleSystemVer2>("<ParticleSystem bornTime='1'/>");
	waiting->Reset();
	waiting->Stop();
	EXPECT_TRUE(waiting->IsFinished());
	// A system stopped during its delay must stay ended: even an update well past the delay does
	// not start it.
	waiting->Update(5.0f);
	EXPECT_TRUE(waiting->waiting);

	auto counted = FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='3' lifeInitial='1' needStartDeadCounter='true' deadCountTime='3'/>");
	EXPECT_FALSE(counted->IsEndless());
	counted->Reset();
	// Six steps of 0.75 s make 4.5 s, beyond the dead count of 3 s, so emission has to be over
	// afterwards. The fixed number of steps keeps the test finite even if the system never ends.
	for (int i = 0; i < 6 && !counted->IsFinished(); ++i) {
		counted->Update(0.75f);
	}
	EXPECT_FALSE(counted->respawn);
	// Up to 3 s more, several times the life of 1 s, in which the last particles run out.
	for (int i = 0; i < 4 && !counted->IsFinished(); ++i) {
		counted->Update(0.75f);
	}
	EXPECT_TRUE(counted->IsFinished());
}

TEST(ParticlesVer2, EmitterShapesAndDirections)
{
	TextureRecorder textures;
	// The range begins at 90 - 180 / 2 = 0 degrees and is cut into four steps of 45.
	auto even = FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='4' isEqual='true' emitterAngle='90' emitterRange='180'/>");
	even->Reset();
	for (int i = 0; i < 4; ++i) {
		EXPECT_NEAR(45.0f * i * kDeg, even->particles[static_cast<size_t>(i)].direction, 1e-5f);
	}

	// Turned by 90 degrees the line stands upright, so the offsets lie along y, at most half the
	// length from the centre. The direction is the line's own quarter turn plus the orientation:
	// 180 degrees.
	auto line = FromXml<ParticleSystemVer2>(
		"<ParticleSystem numOfParticles='50' emitterType='line' lineLength='100' emitterOrientation='90'/>");
	line->Reset();
	float low = 0.0f, high = 0.0f;
	for (const ParticleVer2& p : line->particles) {
		EXPECT_NEAR(0.0f, p.emitterOffset.x, 1e-4f);
		EXPECT_LE(std::fabs(p.emitterOffset.y), 50.0f);
		EXPECT_NEAR(180.0f * kDeg, p.direction, 1e-5f);
		low = std::min(low, p.emitterOffset.y);
		high = std::max(high, p.emitterOffset.y);
	}
	// Fifty particles should reach well towards both ends; without this check a line whose
	// particles all start at the centre would pass.
	EXPECT_LT(low, -30.0f);
	EXPECT_GT(high, 30.0f);

	auto ring = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='50' emitterType='ellipse' "
	                                        "ellipseRHor='40' ellipseRVert='20' ellipseThickness='4'/>");
	ring->Reset();
	for (const ParticleVer2& p : ring->particles) {
		// Dividing by the radii turns the ellipse into a circle of radius 1. The thickness of 4
		// reaches 2 px to either side, at most 2 / 20 = 0.1 on the shorter radius.
		const float r = std::hypot(p.emitterOffset.x / 40.0f, p.emitterOffset.y / 20.0f);
		EXPECT_NEAR(1.0f, r, 0.11f);
	}
}

TEST(ParticlesVer2, SheetFramesOfTheTexture)
{
	TextureRecorder textures;
	Render::Texture sheet;
	sheet.imageWidth = 256;
	sheet.imageHeight = 128;
	// The answer is reached through the class and is not tied to this object, so it is cleared
	// again at the end, before the local sheet goes away.
	TextureRecorder::answer() = &sheet;
	auto s = FromXml<ParticleSystemVer2>("<ParticleSystem texture='sheet.png' isAnimation='true' frameWidth='64' "
	                                     "frameHeight='64'/>");
	s->Reset();
	EXPECT_EQ(7, s->particles[0].lastFrame);
	float uA, uB, vA, vB;
	// Four columns to a row put frame 5 in column 1 of the second row from the top, which is the
	// lower half in v.
	s->FrameUV(5, uA, uB, vA, vB);
	EXPECT_FLOAT_EQ(0.25f, uA);
	EXPECT_FLOAT_EQ(0.5f, uB);
	EXPECT_FLOAT_EQ(0.0f, vA);
	EXPECT_FLOAT_EQ(0.5f, vB);
	TextureRecorder::answer() = nullptr;
}

TEST(ParticlesVer2, CurvesMoveParticlesInBothModes)
{
	TextureRecorder textures;
	auto position = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='1' lifeInitial='2'>" +
	                                            Param("x", 0, 100) + Param("y", 0, 0) + "</ParticleSystem>");
	// Set before Reset, so the particle's point of emission already holds the system's position.
	position->SetPosition(10.0f, 20.0f);
	position->Reset();
	position->Update(1.0f);
	// One of two seconds is half the life, and the curve from 0 to 100 stands at 50. The offset is
	// kept apart from the point of emission.
	EXPECT_FLOAT_EQ(50.0f, position->particles[0].values[ParamX]);
	EXPECT_EQ(10.0f, position->particles[0].emission.x);

	// Velocity mode: 10 px/s along the direction (90°), turned by the spin.
	auto velocity = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='1' lifeInitial='100' "
	                                            "isVelocity='true' emitterAngle='90'>" +
	                                            Param("v", 10, 10) + "</ParticleSystem>");
	velocity->Reset();
	velocity->Update(0.0f);
	// 10 px/s for 2 s along 90 degrees is 20 px in y and, but for rounding, nothing in x.
	velocity->Update(2.0f);
	EXPECT_NEAR(0.0f, velocity->particles[0].movement.x, 1e-3f);
	EXPECT_NEAR(20.0f, velocity->particles[0].movement.y, 1e-3f);
}

TEST(ParticlesVer2, ParameterKeysMoveForLaterEmissions)
{
	TextureRecorder textures;
	auto s = FromXml<ParticleSystemVer2>("<ParticleSystem/>");
	// Has to come before Reset, because the curves are drawn from the key ranges when a particle
	// is emitted. An unknown name and an index beyond the keys, as in the next two calls, change
	// nothing.
	s->SetParameterKey("size", 0, 12.0f);
	s->SetParameterKey("nothing", 0, 12.0f);
	s->SetParameterKey("size", 5, 12.0f);
	EXPECT_EQ(12.0f, s->params[ParamSize].keys[0].valueLower);
	s->Reset();
	EXPECT_EQ(12.0f, s->particles[0].values[ParamSize]);
}

TEST(ParticlesVer2, BinaryAnglesAreWholeDegreesTruncated)
{
	TextureRecorder textures;
	const struct {
		const char* degrees;
		float stored;
	} cases[] = {{"12.7", 12.0f}, {"-12.7", -12.0f}, {"90", 90.0f}, {"37", 37.0f}, {"359.99", 359.0f}};
	// Degrees are cut towards zero, so -12.7 becomes -12 and not -13. The whole numbers are there
	// because of the way through radians: 37 could come back as a little less and be cut to 36.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.degrees);
		auto s = FromXml<ParticleSystemVer2>(std::string("<ParticleSystem emitterAngle='") + c.degrees + "'/>");
		auto back = FromBinary<ParticleSystemVer2>(BinaryOf(*s));
		EXPECT_FLOAT_EQ(c.stored * kDeg, back->emitterAngle);
	}
}

TEST(ParticlesVer2, XmlThroughTheBinaryFormAndBackIsUnchanged)
{
	LibraryScope scope;
	const std::string xml =
		"<ParticleSystem name='Glow' numOfParticles='40' lifeInitial='1.5' lifeVariation='0.25' startTime='2' "
		"bornTime='0.5' needStartDeadCounter='true' deadCountTime='7' linkedParticles='true' additive='false' "
		"orientParticles='true' isVelocity='true' isEqual='true' texture='spark.png' emitterType='mask' "
		"emitterMask='heart.png' showEmitter='1' emitterAlphaMin='30' emitterAlphaMax='200' emitterScaleX='1.5' "
		"emitterScaleY='0.5' emitterAngle='45' emitterRange='-30' emitterOrientation='270' isAnimation='true' "
		"frameWidth='16' frameHeight='32' isScaledNonproportional='true' isEqualCreateTime='true'>" +
		Param("x", 1, 2) + Param("y", 3, 4) + Param("size", 5, 6) + Param("angle", 7, 8) + Param("red", 9, 10) +
		Param("green", 11, 12) + Param("blue", 13, 14) + Param("alpha", 15, 16) + Param("spin", 17, 18) +
		Param("v", 19, 20) + Param("fps", 21, 22) + Param("ySize", 23, 24) + "</ParticleSystem>";
	auto s = FromXml<ParticleSystemVer2>(xml);
	const std::string written = XmlOf(*s);
	auto back = FromBinary<ParticleSystemVer2>(BinaryOf(*s));
	// Comparing the written texts covers all saved settings at once. The first comparison goes
	// through the binary form, the second through the XML alone.
	EXPECT_EQ(written, XmlOf(*back));
	auto again = FromXml<ParticleSystemVer2>(written);
	EXPECT_EQ(written, XmlOf(*again));
	EXPECT_NE(std::string::npos, written.find("emitterAngle=\"45\""));
	// The size of an emitter type that is not in use is still written, as 0.
	EXPECT_NE(std::string::npos, written.find("rectWidth=\"0\""));
	// Parameters are written in the binary order, not the reading order.
	EXPECT_LT(written.find("<Param name=\"angle\""), written.find("<Param name=\"v\""));
	EXPECT_LT(written.find("<Param name=\"spin\""), written.find("<Param name=\"red\""));
}

TEST(ParticlesVer2, ClonesShareTheMaskPictureThatTheOriginalReplaces)
{
	LibraryScope scope;
	// Watches the first picture without keeping it alive, so the test can tell when its last owner
	// has let go.
	std::weak_ptr<Render::Texture> first;
	MaskRecorder::answer() = std::make_shared<Render::Texture>();
	first = MaskRecorder::answer();
	const std::string mask = "<ParticleSystem emitterType='mask' emitterMask='a.png' emitterAlphaMin='1' "
	                         "emitterAlphaMax='255' emitterScaleX='1' emitterScaleY='1'/>";
	auto s = FromXml<ParticleSystemVer2>(mask);
	std::unique_ptr<AbstractParticleSystem> clone(s->Clone());
	// Also drops the recorder's hold on the first picture. When the original then loads its new
	// mask, the clone is the only owner left.
	MaskRecorder::answer() = std::make_shared<Render::Texture>();
	TiXmlDocument doc = Parse(mask);
	s->LoadFromXml(doc.RootElement());
	MaskRecorder::answer().reset();
	EXPECT_NE(first.lock(), s->maskImage);
	ASSERT_FALSE(first.expired()); // the clone still draws it
	EXPECT_EQ(first.lock(), static_cast<ParticleSystemVer2*>(clone.get())->maskImage);
	// Without the clone nobody holds the first picture, so it is freed here and no sooner.
	clone.reset();
	EXPECT_TRUE(first.expired());
}

TEST(ParticlesVer2, MaskEmittersStartParticlesOnThePicture)
{
	LibraryScope scope;
	// Row by row from the bottom, only the middle and the right pixel of the middle row are
	// opaque.
	std::vector<uint8_t> pixels = AlphaPixels({0, 0, 0, 0, 255, 255, 0, 0, 0});
	auto picture = std::make_shared<Render::Texture>();
	picture->image.pixels = pixels.data();
	picture->image.width = picture->imageWidth = 3;
	picture->image.height = picture->imageHeight = 3;
	picture->image.bytesPerPixel = 4;
	MaskRecorder::answer() = picture;
	auto s = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='100' emitterType='mask' "
	                                     "emitterMask='m.png' emitterAlphaMin='1' emitterAlphaMax='255' "
	                                     "emitterScaleX='2' emitterScaleY='1' emitterOrientation='90'/>");
	// The mask's points must have been taken from the picture while loading, because the particles
	// are placed only afterwards, when the pixels can no longer be reached.
	picture->image.pixels = nullptr;
	MaskRecorder::answer().reset();
	s->Reset();
	for (const ParticleVer2& p : s->particles) {
		// Pixels (1, 1) and (2, 1) are points (0, 0) and (1, 0): x 0 … 4
		// after the scale, y 0 … 1, then turned by 90°.
		EXPECT_GE(p.emitterOffset.x, -1.0f - 1e-4f);
		EXPECT_LE(p.emitterOffset.x, 1e-4f);
		EXPECT_GE(p.emitterOffset.y, -1e-4f);
		EXPECT_LE(p.emitterOffset.y, 4.0f + 1e-4f);
		// The direction adds the orientation of 90 degrees to a quarter turn of its own, as for a
		// line emitter.
		EXPECT_NEAR(180.0f * kDeg, p.direction, 1e-5f);
	}
}

TEST(ParticlesVer2, CurvesWithSharedKeyTimesNeverGiveUnusableValues)
{
	TextureRecorder textures;
	// Two keys share 0.5 and a later one goes back to 0.2. The upper value 50 is carried along, so
	// the key with the lower value 90 even has its bounds in reverse.
	const std::string shared = "<Param name='x'><Key time='0' valueLower='0' valueUpper='50'/>"
	                           "<Key time='0.5' valueLower='10'/><Key time='0.5' valueLower='90'/>"
	                           "<Key time='0.2' valueLower='40'/><Key time='1'/></Param>";
	auto s = FromXml<ParticleSystemVer2>("<ParticleSystem numOfParticles='20' lifeInitial='1' "
	                                     "orientParticles='true'>" +
	                                     shared + "</ParticleSystem>");
	s->Reset();
	// 30 × 0.07 s = 2.1 s spans two ends of a life of 1 s, so curves drawn again for later
	// emissions are checked too.
	for (int i = 0; i < 30; ++i) {
		s->Update(0.07f);
		for (const ParticleVer2& p : s->particles) {
			for (float v : p.values) {
				ASSERT_TRUE(std::isfinite(v));
			}
		}
	}
}

// ---- third version -----------------------------------------------------------------

TEST(ParticlesVer3, ANewSystemHasTenSmallParticles)
{
	TextureRecorder textures;
	// Nothing is loaded, so the built-in settings show: ten particles, with size and ySize
	// starting from different values.
	ParticleSystemVer3 s;
	s.Reset();
	s.Update(0.01f);
	ASSERT_EQ(10u, s.particles.size());
	for (const ParticleVer3& p : s.particles) {
		EXPECT_TRUE(p.emitted);
		EXPECT_EQ(1.0f, p.curves[ParamSize].value);
		EXPECT_EQ(5.0f, p.curves[ParamYSize].value);
	}
	const struct {
		int asked, pool;
	} cases[] = {{-5, 300}, {1000, 300}, {0, 0}};
	for (const auto& c : cases) {
		auto sized = FromXml<ParticleSystemVer3>("<ParticleSystem numOfParticles='" + std::to_string(c.asked) + "'/>");
		sized->Reset();
		EXPECT_EQ(c.pool, static_cast<int>(sized->particles.size())) << c.asked;
	}
}

TEST(ParticlesVer3, ParamsAreTakenByPositionAndFewerKeepTheirDefaults)
{
	LibraryScope scope;
	// The Param is called y but comes first, so it fills the slot of x, name and loop type
	// included. The slot of y keeps its default.
	auto s = FromXml<ParticleSystemVer3>("<ParticleSystem name='P'>" + Param("y", 7, 8, 1) + "</ParticleSystem>");
	EXPECT_EQ("y", s->params[ParamX].name);
	EXPECT_EQ(7.0f, s->params[ParamX].keys[0].valueLower);
	EXPECT_EQ(1, s->params[ParamX].loopType);
	EXPECT_EQ(-100.0f, s->params[ParamY].keys[1].valueLower); // the default
	EXPECT_TRUE(Logged(scope, "Particle system \"P\": 1 of 12 Params; the rest keep their defaults"));
}

TEST(ParticlesVer3, PositionModeMovesInTheParticlesOwnFrame)
{
	TextureRecorder textures;
	auto s = FromXml<ParticleSystemVer3>(
		"<ParticleSystem numOfParticles='1' lifeInitial='1' emitterType='line' lineLength='0'>" +
		V3Params({{"x", {0, 100}}}) + "</ParticleSystem>");
	s->SetPosition(200.0f, 100.0f);
	s->Reset();
	s->Update(0.5f);
	const ParticlePose at = s->WorldPose(s->particles[0]);
	EXPECT_NEAR(200.0f, at.x, 1e-3f);
	EXPECT_NEAR(150.0f, at.y, 1e-3f);
	EXPECT_NEAR(90.0f * kDeg, at.angle, 1e-5f);
}

TEST(ParticlesVer3, ReEmissionRestartsTheClocks)
{
	TextureRecorder textures;
	auto s = FromXml<ParticleSystemVer3>("<ParticleSystem numOfParticles='1' lifeInitial='2'>" +
	                                     V3Params({{"alpha", {0, 200}}}) + "</ParticleSystem>");
	s->Reset();
	s->Update(0.5f);
	s->Update(1.0f);
	EXPECT_FLOAT_EQ(1.5f, s->particles[0].curves[ParamAlpha].time);
	// The update goes from 1.5 s to 2.5 s, past the life of 2 s.
	s->Update(1.0f); // dies at 2 and is emitted again; the clock starts anew
	const ParticleCurve& alpha = s->particles[0].curves[ParamAlpha];
	EXPECT_FLOAT_EQ(0.5f, s->particles[0].age);
	// The age keeps only the 0.5 s left after the death, but the new clock runs the whole update
	// of 1 s. That is half the life, so alpha stands at 100 on its way to 200.
	EXPECT_FLOAT_EQ(1.0f, alpha.time);
	EXPECT_FLOAT_EQ(100.0f, alpha.value);
}

TEST(ParticlesVer3, NestedSystemsAreReadFirstAndLostInTheBinaryForm)
{
	LibraryScope scope;
	// The nested system comes after the Params here but is written before them. Reading the
	// written text must then give the same text again.
	const std::string xml = "<ParticleSystem name='Rocket' numOfParticles='3'>" + V3Params({}) +
	                        "<ParticleSystem name='Spark' numOfParticles='20' additive='true'>" + V3Params({}) +
	                        "</ParticleSystem></ParticleSystem>";
	auto s = FromXml<ParticleSystemVer3>(xml);
	ASSERT_EQ(1u, s->children.size());
	EXPECT_EQ("Spark", s->children[0].name);
	const std::string written = XmlOf(*s);
	EXPECT_LT(written.find("<ParticleSystem name=\"Spark\""), written.find("<Param"));
	EXPECT_EQ(written, XmlOf(*FromXml<ParticleSystemVer3>(written)));

	auto back = FromBinary<ParticleSystemVer3>(BinaryOf(*s));
	// The binary form has no place for nested systems; the outer settings still come back.
	EXPECT_TRUE(back->children.empty());
	EXPECT_EQ("Rocket", back->name);

	// Every particle runs its own copy of each nested system; clones copy them.
	s->Reset();
	for (const ParticleVer3& p : s->particles) {
		ASSERT_EQ(1u, p.childCopies.size());
		EXPECT_EQ(20u, p.childCopies[0].particles.size());
	}
	std::unique_ptr<AbstractParticleSystem> clone(s->Clone());
	auto* copy = static_cast<ParticleSystemVer3*>(clone.get());
	// A clone has to copy the nested systems of its particles as well. If it shared them, running
	// one tree would move the particles of the other.
	EXPECT_NE(&s->particles[0].childCopies[0], &copy->particles[0].childCopies[0]);
	EXPECT_EQ(20u, copy->particles[0].childCopies[0].particles.size());
}

TEST(ParticlesVer3, TreesThatCouldRunTooManyParticlesAreRefused)
{
	LibraryScope scope;
	auto nest = [](int outer, const std::vector<int>& inner) {
		std::string xml = "<ParticleSystem name='Tree' numOfParticles='" + std::to_string(outer) + "'>";
		for (int n : inner) {
			xml += "<ParticleSystem numOfParticles='" + std::to_string(n) + "'/>";
		}
		return xml + "</ParticleSystem>";
	};
	const struct {
		int outer;
		std::vector<int> inner;
		// Up to 300 × 300 = 90000 nested particles are allowed, with siblings added up: 150 + 150
		// passes, 300 + 1 gives 90300 and does not. A negative count weighs as 300, and an inner
		// count of 0 still adds to the sum, so {-1, {-1, 0}} is refused.
		bool loads;
	} cases[] = {{300, {300}, true}, {300, {150, 150}, true}, {300, {300, 1}, false}, {-1, {-1}, true},
	             {-1, {-1, 0}, false}, {0, {300}, true}};
	for (const auto& c : cases) {
		SCOPED_TRACE(nest(c.outer, c.inner));
		bool loaded = false;
		FromXml<ParticleSystemVer3>(nest(c.outer, c.inner), &loaded);
		EXPECT_EQ(c.loads, loaded);
	}
	EXPECT_TRUE(Logged(scope, "Particle system \"Tree\": its nested systems could run 90300 particles at once, "
	                          "more than 90000; the system is not loaded"));

	// Counts of 1 keep the number of particles tiny, so only the nine levels below the outer
	// system can cause the refusal.
	std::string deep = "<ParticleSystem name='Deep' numOfParticles='1'>";
	for (int i = 0; i < 9; ++i) {
		deep += "<ParticleSystem numOfParticles='1'>";
	}
	for (int i = 0; i < 9; ++i) {
		deep += "</ParticleSystem>";
	}
	bool loaded = true;
	auto refused = FromXml<ParticleSystemVer3>(deep + "</ParticleSystem>", &loaded);
	EXPECT_FALSE(loaded);
	// A refused system keeps none of its nested systems, so no part of the tree could run by
	// accident.
	EXPECT_TRUE(refused->children.empty());
	EXPECT_TRUE(Logged(scope, "Particle system \"Deep\": nested more than 8 levels deep; the system is not loaded"));

	// An effect leaves a refused system out and keeps the others.
	filestest::WriteFile("trees.xml", "<Effects version='3'><Effect name='E'>" + nest(300, {300, 300}) +
	                           "<ParticleSystem/></Effect></Effects>");
	ASSERT_TRUE(LoadEffectLibrary("trees.xml", "Common"));
	// Only the plain system after the refused tree is left; one bad tree does not cost the effect
	// its other systems.
	EXPECT_EQ(1u, FindLibraryEffect("E")->Systems().size());
}

TEST(ParticlesVer3, CopiesFollowTheirParticleAndTakeItsColour)
{
	TextureRecorder textures;
	// A life of 0.05 s ends within the second update of 0.1 s, which makes the copies emit anew
	// with the colour they have been given by then.
	const std::string child = "<ParticleSystem numOfParticles='5' lifeInitial='0.05'>" + V3Params({}) +
	                          "</ParticleSystem>";
	const std::string linked = "<ParticleSystem numOfParticles='5' lifeInitial='0.05' linkedParticles='true'>" +
	                           V3Params({}) + "</ParticleSystem>";
	// The parent has no green, the size 4 and a moving x, so colour, scale and place each differ
	// from what the copies would have by themselves.
	auto s = FromXml<ParticleSystemVer3>("<ParticleSystem numOfParticles='1' lifeInitial='10'>" + child + linked +
	                                     V3Params({{"green", {0, 0}}, {"size", {4, 4}}, {"x", {0, 100}}}) +
	                                     "</ParticleSystem>");
	s->SetPosition(50.0f, 60.0f);
	s->Reset();
	s->Update(0.01f);
	s->Update(0.1f); // the copies' particles are emitted again, after the colour reached them
	const ParticleVer3& p = s->particles[0];
	ASSERT_EQ(2u, p.childCopies.size());
	const ParticleSystemVer3& plain = p.childCopies[0];
	// For a nested system that is not linked, the parent's colour goes into the scale of the
	// colour parameters. It acts when curves are drawn, so particles emitted afterwards carry it:
	// green 255 × 0 = 0, red unchanged.
	EXPECT_EQ(0.0f, plain.params[ParamGreen].scale);
	EXPECT_EQ(1.0f, plain.params[ParamRed].scale);
	for (const ParticleVer3& q : plain.particles) {
		EXPECT_EQ(0, q.colour.green);
		EXPECT_EQ(255, q.colour.red);
	}
	const ParticleSystemVer3& follower = p.childCopies[1];
	// A linked system keeps the parent's colour in separate factors, green being the second, and
	// leaves its own parameters as they are.
	EXPECT_EQ(0.0f, follower.colourFactors[1]);
	EXPECT_EQ(1.0f, follower.params[ParamGreen].scale);
	// The copies stand where their particle is, scaled by its size.
	const ParticlePose at = s->WorldPose(p);
	EXPECT_EQ(at.x, plain.pose.x);
	EXPECT_EQ(at.y, plain.pose.y);
	EXPECT_EQ(4.0f, plain.emitterScale);
	EXPECT_EQ(s.get(), plain.parent);
}

TEST(ParticlesVer3, SettingsOfTheSecondVersionReadTheSame)
{
	TextureRecorder textures;
	// One text is given to both versions, so a setting that either reads differently shows up when
	// the two are compared.
	const std::string settings = "name='S' numOfParticles='7' lifeInitial='2' emitterType='ellipse' "
	                             "ellipseRHor='30' ellipseRVert='10' emitterAngle='12.7' isVelocity='true'";
	auto v2 = FromXml<ParticleSystemVer2>("<ParticleSystem " + settings + "/>");
	auto v3 = FromXml<ParticleSystemVer3>("<ParticleSystem " + settings + "/>");
	EXPECT_EQ(v2->numOfParticles, v3->numOfParticles);
	EXPECT_EQ(v2->emitterType, v3->emitterType);
	EXPECT_EQ(v2->emitterSize[1], v3->emitterSize[1]);
	EXPECT_EQ(v2->emitterAngle, v3->emitterAngle);
	// The third version's binary block carries the loop types.
	v3->params[ParamFps].loopType = 2;
	EXPECT_EQ(2, FromBinary<ParticleSystemVer3>(BinaryOf(*v3))->params[ParamFps].loopType);
	// Both blocks hold the same fields except for a four-byte loop type in each of the third
	// version's twelve parameters.
	EXPECT_EQ(BinaryOf(*v2).size() + 12 * 4, BinaryOf(*v3).size());
}
