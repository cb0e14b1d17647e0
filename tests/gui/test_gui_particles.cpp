// First-version particle systems and their parameters: pool, timing,
// emission directions, the readers of both file forms, curves and frame
// stepping.
#include "EffectTestSupport.h"

#include "core/Random.h"
#include "gui/ParticleParameter.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace effecttest;

namespace {

// The XML gives angles in degrees while the systems hold radians, so expected angles are written
// as degrees times this factor: 45 degrees become about 0.785.
const float kDeg = 3.14159265358979f / 180.0f;

// The writer starts empty, so the first byte returned is the first byte of the system's block.
// Tests that patch a byte count their offsets from there.
std::vector<unsigned char> BlockOf(const ParticleSystemVer1& s)
{
	BinaryWriter w;
	s.WriteBinaryBlock(w);
	return w.Bytes();
}

// Reads into a new system and hands it back even when the read fails, so what a failed read left
// behind can be examined. The result of the read goes only to ok; without that pointer a failure
// goes unnoticed here.
std::unique_ptr<ParticleSystemVer1> SystemFromBlock(const std::vector<unsigned char>& bytes, bool* ok = nullptr)
{
	std::unique_ptr<ParticleSystemVer1> s(new ParticleSystemVer1());
	BinaryReader r(bytes.data(), bytes.size());
	const bool read = s->LoadFromBinary(r);
	if (ok != nullptr) {
		*ok = read;
	}
	return s;
}

} // namespace

TEST(Particles, PoolSizeIsCappedAndNeverNegative)
{
	// Declared ahead of the systems because loading one already asks for its texture; the recorder
	// keeps those requests and answers them.
	TextureRecorder textures;
	const struct {
		// Above the cap, at the cap, below it, zero and negative: 500 is cut to 300 and -5 is
		// raised to 0.
		int asked, pool;
	} cases[] = {{500, 300}, {300, 300}, {7, 7}, {0, 0}, {-5, 0}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.asked);
		auto s = SystemFromXml("<ParticleSystem numOfParticles='" + std::to_string(c.asked) + "'/>");
		s->Reset();
		EXPECT_EQ(c.pool, static_cast<int>(s->particles.size()));
		// The setting itself is clamped along with the pool, so after Reset numOfParticles can
		// serve as the pool's size.
		EXPECT_EQ(c.pool, s->numOfParticles);
	}
}

TEST(Particles, ZeroParticlesFinishAtTheFirstUpdateAfterTheStartDelay)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem numOfParticles='0' bornTime='0.5'/>");
	s->Reset();
	// The delay of 0.5 s is only half over. An empty pool alone must not count as finished while
	// the system still waits to start.
	s->Update(0.25f);
	EXPECT_FALSE(s->IsFinished());
	// 0.25 + 0.25 is exactly 0.5 in binary floats, so the delay ends in this very update, and with
	// no particle to wait for the system finishes in it.
	s->Update(0.25f);
	EXPECT_TRUE(s->IsFinished());
}

TEST(Particles, StopBeforeTheStartFinishesAtOnceAndWhileRunningLetsParticlesRunOut)
{
	TextureRecorder textures;
	auto waiting = SystemFromXml("<ParticleSystem bornTime='1'/>");
	waiting->Reset();
	// No update has run since Reset, so the system is still inside its delay of 1 s and has no
	// live particle that would have to run out first.
	waiting->Stop();
	EXPECT_TRUE(waiting->IsFinished());

	// Without a dead counter the system has no end of its own; emission goes on until Stop is
	// called.
	auto running = SystemFromXml("<ParticleSystem numOfParticles='2' lifeInitial='1'/>");
	EXPECT_TRUE(running->IsEndless());
	running->Reset();
	running->Update(0.5f);
	// Stopping ends emission but not the particles: at 0.5 s of their life of 1 s they go on, are
	// still there at 0.75 s and gone at 1 s.
	running->Stop();
	EXPECT_FALSE(running->emitting);
	running->Update(0.25f);
	EXPECT_FALSE(running->IsFinished());
	running->Update(0.25f); // both particles reach their life of 1 s
	EXPECT_TRUE(running->IsFinished());
}

TEST(Particles, DeadCounterEndsEmissionAtItsTimeAndFinishesWhenTheLastParticleDies)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem numOfParticles='3' lifeInitial='1' needStartDeadCounter='true' "
	                       "deadCountTime='2'/>");
	EXPECT_FALSE(s->IsEndless());
	s->Reset();
	// Steps of a quarter second add up without rounding, so the comparisons with 2 and 3 change
	// exactly at steps 8 and 12. Between the two the system no longer emits but waits one full
	// life of 1 s for its last particles.
	for (int step = 1; step <= 12; ++step) {
		s->Update(0.25f);
		const float t = 0.25f * step;
		EXPECT_EQ(t < 2.0f, s->emitting) << t;
		EXPECT_EQ(t >= 3.0f, s->IsFinished()) << t;
	}
	// Each particle of the pool is counted once when it dies after emission has ended, so the
	// count ends at the pool size.
	EXPECT_EQ(3, s->deadCount);
}

TEST(Particles, EvenBirthTimesAndEvenDirections)
{
	TextureRecorder textures;
	// Births are spread evenly over startTime: particle i waits i × 1 s / 4. The wait is held as a
	// negative age, so the last one starts at -0.75.
	auto times = SystemFromXml("<ParticleSystem numOfParticles='4' startTime='1' isEqualCreateTime='true'/>");
	times->Reset();
	const float delays[] = {0.0f, 0.25f, 0.5f, 0.75f};
	for (int i = 0; i < 4; ++i) {
		EXPECT_FLOAT_EQ(-delays[i], times->particles[i].age) << i;
	}

	// The range is centred on the angle, so it begins at 90 - 180 / 2 = 0 degrees. The step is 180
	// / 4 = 45, which puts the last particle at 135 and leaves the far end of the range unused.
	auto directions = SystemFromXml("<ParticleSystem numOfParticles='4' isEqual='true' emitterAngle='90' "
	                                "emitterRange='180'/>");
	directions->Reset();
	for (int i = 0; i < 4; ++i) {
		EXPECT_NEAR(45.0f * i * kDeg, directions->particles[i].direction, 1e-5f) << i;
	}
	// A line emitter adds its base angle of a quarter turn.
	auto line = SystemFromXml("<ParticleSystem numOfParticles='4' isEqual='true' emitterAngle='90' "
	                          "emitterRange='180' emitterType='line'/>");
	line->Reset();
	EXPECT_NEAR(90.0f * kDeg, line->particles[0].direction, 1e-5f);
}

TEST(Particles, AdditiveIsOnWhenTheXmlLeavesItOutAndFollowsTheBinaryByte)
{
	TextureRecorder textures;
	// Only "true" and "1" switch the flag on and other text switches it off, but a missing
	// attribute means on.
	const struct {
		const char* attribute;
		bool additive;
	} cases[] = {{"", true}, {"additive='false'", false}, {"additive='1'", true}, {"additive='yes'", false}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.attribute);
		auto s = SystemFromXml(std::string("<ParticleSystem ") + c.attribute + "/>");
		EXPECT_EQ(c.additive, s->additive);
		// The block carries the flag itself, so a false value must come back as false although a
		// system read from XML without the attribute has it on.
		EXPECT_EQ(c.additive, SystemFromBlock(BlockOf(*s))->additive);
	}
}

TEST(Particles, XmlSettingsExtentsAndEmitterTypes)
{
	TextureRecorder textures;
	// lineLength belongs to another emitter type and must not reach a rect's extents. The frame
	// sizes 0 and -3 try the lower bound of the getters.
	auto s = SystemFromXml("<ParticleSystem emitterType='rect' rectWidth='40' rectHeight='20' lineLength='99' "
	                       "emitterOrientation='90' frameWidth='0' frameHeight='-3' lifeInitial='2.5'/>");
	EXPECT_EQ(ParticleSystemVer1::EmitterRect, s->emitterType);
	EXPECT_FLOAT_EQ(40.0f, s->extentA);
	EXPECT_FLOAT_EQ(20.0f, s->extentB);
	EXPECT_FLOAT_EQ(0.0f, s->thickness);
	EXPECT_FLOAT_EQ(90.0f * kDeg, s->emitterOrientation);
	// The getters raise anything below 1 to 1, so neither a zero nor a negative frame size comes
	// out of them.
	EXPECT_EQ(1, s->GetFrameWidth());
	EXPECT_EQ(1, s->GetFrameHeight());
	EXPECT_FLOAT_EQ(2.5f, s->lifeInitial);

	// Another text keeps the type; the extents start from 0 before the
	// type's own are read.
	auto kept = SystemFromXml("<ParticleSystem emitterType='spiral' ellipseRHor='5'/>");
	EXPECT_EQ(ParticleSystemVer1::EmitterPoint, kept->emitterType);
	EXPECT_FLOAT_EQ(0.0f, kept->extentA);

	// Rect spawns stay inside the rotated rectangle: a quarter turn swaps the sides.
	s->numOfParticles = 50;
	s->Reset();
	// Unturned, the half sides are 20 and 10. The orientation of 90 degrees exchanges them, so x
	// stays within 10 and y within 20; the small margin covers rounding in the rotation.
	for (const auto& p : s->particles) {
		EXPECT_LE(std::fabs(p.spawnX), 10.0f + 1e-4f);
		EXPECT_LE(std::fabs(p.spawnY), 20.0f + 1e-4f);
	}
}

TEST(Particles, BinaryBlocksReadBackAndReportUnknownEmitterTypes)
{
	TextureRecorder textures;
	// Covers both forms of a parameter in one block: v as plain numbers with changes over time,
	// size as a curve with two keys and a removal.
	auto s = SystemFromXml("<ParticleSystem name='n' texture='t.png' numOfParticles='12' emitterType='ellipse' "
	                       "ellipseRHor='30' ellipseRVert='20' ellipseThickness='4' emitterAngle='45' "
	                       "isAnimation='true' frameWidth='16' frameHeight='8' additive='false'>"
	                       "<Param name='v' initial='3' variation='1' d='2' dVariation='0.5' d2='-1'/>"
	                       "<Param name='size'><spline yRemoval='2'><key time='0' initial='1'/>"
	                       "<key time='1' initial='9' variation='3'/></spline></Param></ParticleSystem>");
	bool ok = false;
	auto back = SystemFromBlock(BlockOf(*s), &ok);
	EXPECT_TRUE(ok);
	EXPECT_EQ("n", back->name);
	EXPECT_EQ("t.png", back->textureName);
	EXPECT_EQ(12, back->numOfParticles);
	EXPECT_EQ(ParticleSystemVer1::EmitterEllipse, back->emitterType);
	EXPECT_FLOAT_EQ(30.0f, back->extentA);
	EXPECT_FLOAT_EQ(20.0f, back->extentB);
	EXPECT_FLOAT_EQ(4.0f, back->thickness);
	EXPECT_FLOAT_EQ(45.0f * kDeg, back->emitterAngle);
	EXPECT_TRUE(back->isAnimation);
	EXPECT_EQ(16, back->frameWidth);
	EXPECT_FLOAT_EQ(-1.0f, back->params[ParamV].d2);
	ASSERT_EQ(2u, back->params[ParamSize].keys.size());
	EXPECT_FLOAT_EQ(3.0f, back->params[ParamSize].keys[1].variation);
	EXPECT_FLOAT_EQ(2.0f, back->params[ParamSize].yRemoval);

	// Emitter type: after the name (4 + 1), count, 5 floats, 6 bytes and the
	// texture (4 + 5).
	std::vector<unsigned char> bytes = BlockOf(*s);
	// 44 bytes lie before the type. The sum holds only for this name and texture, since each
	// string takes four bytes for its length and one for each character.
	const size_t typeAt = 5 + 4 + 20 + 6 + 9;
	// Proves the offset before it is used: if the layout changes, the test stops here and does not
	// overwrite some other field. An ellipse is stored as 3.
	ASSERT_EQ(3, bytes[typeAt]);
	bytes[typeAt] = 7;
	filestest::LogCapture log;
	auto unknown = SystemFromBlock(bytes, &ok);
	// An unknown type does not fail the read; it is logged and the rest of the block is still
	// taken.
	EXPECT_TRUE(ok);
	EXPECT_EQ(ParticleSystemVer1::EmitterPoint, unknown->emitterType); // as it was
	EXPECT_NE(std::string::npos, log.Text().find("Unknown emitter type 7"));
}

TEST(Particles, CutOffBlocksAndHugeKeyCountsStopTheReader)
{
	TextureRecorder textures;
	// The curve puts key data into the block, so the cuts below also fall inside a list of keys.
	auto s = SystemFromXml("<ParticleSystem name='cut'><Param name='red'><spline><key initial='1'/>"
	                       "<key initial='2'/></spline></Param></ParticleSystem>");
	const std::vector<unsigned char> full = BlockOf(*s);
	filestest::LogCapture log;
	// Tries each proper prefix, from an empty block to one that lacks only its last byte. None may
	// be reported as read.
	for (size_t n = 0; n < full.size(); ++n) {
		bool ok = true;
		SystemFromBlock(std::vector<unsigned char>(full.begin(), full.begin() + n), &ok);
		EXPECT_FALSE(ok) << n;
	}

	// A key count far beyond the data: nothing is allocated for it.
	BinaryWriter w;
	w.WriteString("x");
	w.WriteInt32(1);
	w.WriteFloat32(0.0f);
	// Claims 2147483647 keys with only four bytes left after the count. The reader has to compare
	// the count with the remaining data before it makes room for keys.
	w.WriteInt32(0x7FFFFFFF);
	w.WriteFloat32(1.0f);
	BinaryReader r(w.Bytes().data(), w.Bytes().size());
	ParticleParameter p;
	ReadParameterBinary(p, r);
	EXPECT_TRUE(r.Failed());
	EXPECT_TRUE(p.keys.empty());
}

TEST(Particles, SheetFramesCountRowsFromTheTop)
{
	// A sheet of 256 × 128 holds 4 columns and 2 rows of 64. Frames count from the top but v
	// counts from the bottom, so the upper row has v from 0.5 to 1 and frame 5 lands in the lower
	// one.
	const struct {
		int frame, fw, fh, w, h;
		bool fits;
		float uA, uB, vA, vB;
	} cases[] = {
		{5, 64, 64, 256, 128, true, 0.25f, 0.5f, 0.0f, 0.5f},  // column 1, row 1
		{0, 64, 64, 256, 128, true, 0.0f, 0.25f, 0.5f, 1.0f},  // the upper left frame
		{3, 64, 64, 256, 128, true, 0.75f, 1.0f, 0.5f, 1.0f},
		{0, 128, 64, 100, 100, false, 0.0f, 1.0f, 0.0f, 1.0f}, // no column fits: whole texture
		{0, 64, 64, 0, 0, false, 0.0f, 1.0f, 0.0f, 1.0f},      // no texture
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.frame);
		float uA, uB, vA, vB;
		// The four coordinates are filled in even when the result is false; they then span the
		// whole texture from 0 to 1.
		EXPECT_EQ(c.fits, ParticleSystemVer1::SheetFrameUV(c.frame, c.fw, c.fh, c.w, c.h, uA, uB, vA, vB));
		EXPECT_FLOAT_EQ(c.uA, uA);
		EXPECT_FLOAT_EQ(c.uB, uB);
		EXPECT_FLOAT_EQ(c.vA, vA);
		EXPECT_FLOAT_EQ(c.vB, vB);
	}
}

TEST(Particles, SheetsGiveTheFrameRangeOfTheTexture)
{
	TextureRecorder textures;
	Render::Texture sheet;
	sheet.imageWidth = sheet.textureWidth = 256;
	sheet.imageHeight = sheet.textureHeight = 128;
	// From here on texture requests are answered with this sheet, so it has to be set before the
	// systems are loaded.
	textures.answer() = &sheet;
	auto s = SystemFromXml("<ParticleSystem texture='s.png' isAnimation='true' frameWidth='64' frameHeight='64'/>");
	s->Reset();
	// 4 columns × 2 rows give 8 frames, numbered from 0.
	EXPECT_EQ(7, s->particles[0].lastFrame);

	// A frame wider than the sheet: a single frame.
	auto wide = SystemFromXml("<ParticleSystem texture='s.png' isAnimation='true' frameWidth='300' "
	                          "frameHeight='64'/>");
	wide->Reset();
	EXPECT_EQ(0, wide->particles[0].lastFrame);
	// Without a texture there is no sheet to divide, and the range shrinks to frame 0.
	textures.answer() = nullptr;
	auto bare = SystemFromXml("<ParticleSystem isAnimation='true'/>");
	bare->Reset();
	EXPECT_EQ(0, bare->particles[0].lastFrame);
}

TEST(Particles, FrameSteppingMovesWholeTurnsAndNeverLoopsWithoutEnd)
{
	TextureRecorder textures;
	Render::Texture sheet;
	sheet.imageWidth = sheet.textureWidth = 256;
	sheet.imageHeight = sheet.textureHeight = 128;
	textures.answer() = &sheet;
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The sheet has 8 frames, so 19 steps are two whole turns and 3 more. -0.3 four times crosses
	// 0 twice, leaving 0.8. At 3e7 neighbouring floats are 2 apart, so taking 1 off changes
	// nothing and a loop that steps frame by frame would never end.
	const struct {
		float fps, dt;
		int updates;
	} cases[] = {{19.0f, 1.0f, 1}, {2.5f, 1.0f, 3}, {-19.0f, 1.0f, 1}, {-0.3f, 1.0f, 4},
	             {3e7f, 1.0f, 1},  {1e30f, 0.5f, 2}, {inf, 1.0f, 2},   {nan, 1.0f, 2}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.fps);
		auto s = SystemFromXml("<ParticleSystem texture='s.png' isAnimation='true' frameWidth='64' "
		                       "frameHeight='64' lifeInitial='1000'/>");
		// Set in the field so that infinity and NaN arrive unchanged, and before Reset, which
		// draws the start values.
		s->params[ParamFps].initial = c.fps;
		s->Reset();
		// An update of no time lets the system start, so the frame read next is the one that the
		// counting below begins from.
		s->Update(0.0f);
		const int start = s->particles[0].frame;
		// Stepping one frame at a time, where that ends in reasonable time.
		double accumulator = 0.0;
		long turns = 0;
		// Infinite and NaN rates get a step of 0. They pass as countable, and the frame is
		// therefore expected to stay where it was.
		const double step = std::isfinite(c.fps * c.dt) ? double(c.fps) * c.dt : 0.0;
		const bool countable = std::fabs(step) * c.updates < 1e6;
		for (int u = 0; u < c.updates; ++u) {
			s->Update(c.dt);
			accumulator += step;
			while (countable && step > 0 && accumulator >= 1) {
				accumulator -= 1;
				++turns;
			}
			while (countable && step < 0 && accumulator < 0) {
				accumulator += 1;
				--turns;
			}
		}
		const auto& p = s->particles[0];
		EXPECT_GE(p.frame, 0);
		EXPECT_LE(p.frame, 7);
		EXPECT_GE(p.frameAccumulator, 0.0f);
		EXPECT_LT(p.frameAccumulator, 1.0f);
		// Rates too large to count frame by frame are held only to the ranges above: a frame from
		// 0 to 7 and a remainder of at least 0 and below 1.
		if (countable) {
			// C++ remainders keep the sign, so 8 is added before the second one: -19 % 8 is -3,
			// which becomes frame 5.
			EXPECT_EQ(((start + turns) % 8 + 8) % 8, p.frame);
			EXPECT_NEAR(accumulator, p.frameAccumulator, 1e-4);
		}
	}
}

TEST(ParticleParameters, KeysWithoutTimesSpreadEvenlyAndLaterOnesTakeTheTimeBefore)
{
	TextureRecorder textures;
	// When no key has a time, key i of n gets i / (n - 1). When the first has one, a key without a
	// time takes that of the key before it. The unknown parameter name must not disturb the
	// others.
	auto s = SystemFromXml("<ParticleSystem>"
	                       "<Param name='size'><spline><key initial='1'/><key initial='2'/><key initial='3'/>"
	                       "</spline></Param>"
	                       "<Param name='alpha'><spline><key time='0.2' initial='1'/><key initial='2'/>"
	                       "<key time='0.9' initial='3'/></spline></Param>"
	                       "<Param name='nonsense' initial='4'/></ParticleSystem>");
	const auto& even = s->params[ParamSize].keys;
	ASSERT_EQ(3u, even.size());
	EXPECT_FLOAT_EQ(0.0f, even[0].time);
	EXPECT_FLOAT_EQ(0.5f, even[1].time);
	EXPECT_FLOAT_EQ(1.0f, even[2].time);
	const auto& timed = s->params[ParamAlpha].keys;
	ASSERT_EQ(3u, timed.size());
	EXPECT_FLOAT_EQ(0.2f, timed[1].time);
	EXPECT_FLOAT_EQ(0.9f, timed[2].time);
}

TEST(ParticleParameters, StartValuesAndDefaults)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem numOfParticles='20'>"
	                       "<Param name='size' initial='10' variation='0.0005'/>"
	                       "<Param name='angle' initial='90'/></ParticleSystem>");
	s->Reset();
	for (const auto& p : s->particles) {
		// Floats near 10 lie about a millionth apart, so a drawn variation of 0.0005 would show.
		// Exact equality means that so small a variation is not drawn at all.
		EXPECT_EQ(10.0f, p.params[ParamSize].value);
		EXPECT_FLOAT_EQ(90.0f * kDeg, p.params[ParamAngle].value);
		EXPECT_EQ(255.0f, p.params[ParamAlpha].value); // the default constant white
	}
	// A system that has read nothing: its parameters already hold usable values, units and curves.
	ParticleSystemVer1 fresh;
	EXPECT_FLOAT_EQ(300.0f, fresh.params[ParamX].dVariation);
	EXPECT_FLOAT_EQ(5.0f, fresh.params[ParamSize].initial);
	EXPECT_FLOAT_EQ(kDeg, fresh.params[ParamSpin].unit);
	EXPECT_TRUE(fresh.params[ParamRed].curveOn);
}

TEST(ParticleParameters, CurvesRunInTimeOrderAndRedrawsKeepEachKeyAtItsTime)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem><Param name='size'><spline>"
	                       "<key time='1' initial='10'/><key time='0' initial='0'/></spline></Param>"
	                       "</ParticleSystem>");
	// A copy, so drawing and advancing leave the system's own parameter as it was read.
	ParticleParameter p = s->params[ParamSize];
	// The second round draws on a parameter whose curve has already been put in time order. Were
	// values given to keys by their place in the text, 0 and 10 would now change ends.
	for (int draw = 0; draw < 2; ++draw) {
		SCOPED_TRACE(draw);
		DrawParameterStart(p);
		EXPECT_EQ(10.0f, p.value); // the first key as written
		AdvanceParameter(p, 0.1f, 0.0f);
		EXPECT_FLOAT_EQ(0.0f, p.value);
		AdvanceParameter(p, 0.1f, 1.0f);
		EXPECT_FLOAT_EQ(10.0f, p.value);
	}
}

TEST(ParticleParameters, CurvesOfFewerThanTwoKeysStayConstant)
{
	TextureRecorder textures;
	// The warnings are issued while the XML is read, so the capture has to exist before the system
	// is loaded.
	filestest::LogCapture log;
	auto s = SystemFromXml("<ParticleSystem><Param name='size'><spline/></Param>"
	                       "<Param name='alpha'><spline><key initial='7'/></spline></Param></ParticleSystem>");
	EXPECT_NE(std::string::npos, log.Text().find("\"size\": a curve of 0 key(s)"));
	EXPECT_NE(std::string::npos, log.Text().find("\"alpha\": a curve of 1 key(s)"));
	s->Reset();
	s->Update(0.5f);
	const auto& p = s->particles[0];
	// A curve without keys yields 0, and a single key holds its value of 7 after half a second
	// too.
	EXPECT_EQ(0.0f, p.params[ParamSize].value);
	EXPECT_EQ(7.0f, p.params[ParamAlpha].value);
}

TEST(ParticleParameters, SetParameterKeyMovesExistingKeysForParticlesBornAfterwards)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem lifeInitial='1'/>");
	s->SetParameterKey("alpha", 2, 9.0f); // one past the keys: nothing
	s->SetParameterKey("glow", 0, 9.0f);  // no such parameter: nothing
	EXPECT_EQ(255.0f, s->params[ParamAlpha].keys[0].initial);
	s->Reset();
	s->SetParameterKey("alpha", 0, 100.0f);
	// The living particle keeps the keys drawn at its emission; the moved key shows only once the
	// life of 1 s is over and new keys are drawn.
	EXPECT_EQ(255.0f, s->particles[0].params[ParamAlpha].value);
	s->Update(1.0f); // the particle is born again
	EXPECT_EQ(100.0f, s->particles[0].params[ParamAlpha].keys[0].value);
}

TEST(Particles, ClonesAreIndependent)
{
	TextureRecorder textures;
	auto s = SystemFromXml("<ParticleSystem numOfParticles='3'><Param name='y' d='10'/></ParticleSystem>");
	s->Reset();
	std::unique_ptr<AbstractParticleSystem> copy(s->Clone());
	// The clone took over the pool built by Reset, so it can run on its own: one second at 10 per
	// second moves its y to 10 while the original stays at 0.
	copy->Update(1.0f);
	copy->Stop();
	EXPECT_FLOAT_EQ(0.0f, s->particles[0].params[ParamY].value);
	EXPECT_TRUE(s->emitting);
	EXPECT_FLOAT_EQ(10.0f, static_cast<ParticleSystemVer1*>(copy.get())->particles[0].params[ParamY].value);
}

TEST(ParticleTextures, NamesLoseThePrefixInAnyCaseAndBindOneTexture)
{
	// The prefix is dropped only at the start of the path, whatever its case or slashes. In what
	// remains, backslashes become slashes and doubled ones collapse; a path that is only the
	// prefix leaves an empty name.
	const struct {
		const char* path;
		const char* name;
	} cases[] = {{"TEXTURES\\Particles\\a.png", "a.png"},
	             {"textures//particles//b.png", "b.png"},
	             {"Textures/Particles/", ""},
	             {"fx\\\\c.png", "fx/c.png"},
	             {"my/textures/particles/d.png", "my/textures/particles/d.png"}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.name, ParticleTextureName(c.path)) << c.path;
	}

	TextureRecorder textures;
	auto upper = SystemFromXml("<ParticleSystem texture='TEXTURES\\Particles\\a.png'/>");
	auto bare = SystemFromXml("<ParticleSystem texture='a.png'/>");
	auto none = SystemFromXml("<ParticleSystem texture=''/>");
	// Both spellings lead to one full path, rebuilt from the shortened name. There are two entries
	// for three systems because an empty name requests nothing.
	const std::vector<std::string> expected = {"Textures/Particles/a.png", "Textures/Particles/a.png"};
	EXPECT_EQ(expected, textures.requests());
	EXPECT_EQ(upper->textureName, bare->textureName);
	EXPECT_EQ(nullptr, none->texture);
}
