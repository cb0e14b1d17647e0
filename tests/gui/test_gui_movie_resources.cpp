// The clip player's value channels and movie resources: key reading, the
// curves between keys (straight, Hermite, flat, along the shorter arc), sheet
// cells and numbered frame files, and what happens with bad resources.
#include "EffectTestSupport.h"
#include "MovieTestSupport.h"

#include "gui/MoviePlayerResources.h"
#include "gui/ParticleEffect.h"
#include "render/Image.h"
#include "render/Texture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace {

using movietest::Keys;

ValueChannel ChannelOf(const std::string& keys, int frameCount, bool angle = false)
{
	TiXmlDocument doc;
	doc.Parse(("<c>" + keys + "</c>").c_str());
	ValueChannel c(angle);
	c.Read(doc.RootElement(), frameCount, "test channel");
	return c;
}

} // namespace

TEST(MovieChannels, CurvesBetweenTwoKeys)
{
	// Keys at frames 0 and 10 of 11 frames: fractions 0 and 1.
	const std::string linear = Keys({{0, 0}, {10, 100}}, true);
	const std::string smooth = Keys({{0, 0}, {10, 100}});
	const std::string flat = Keys({{0, 0}, {10, 100}}, false, true);
	struct Case
	{
		const char* what;
		std::string keys;
		bool angle;
		float fraction;
		float expected;
	} cases[] = {
		{"linear middle", linear, false, 0.5f, 50.0f},
		{"linear before the first key", linear, false, -0.2f, 0.0f},
		{"linear after the last key", linear, false, 1.5f, 100.0f},
		{"Hermite middle", smooth, false, 0.5f, 50.0f},
		{"Hermite quarter", smooth, false, 0.25f, 20.3125f},
		{"const keys: smooth step", flat, false, 0.25f, 100.0f * (3 * 0.0625f - 2 * 0.015625f)},
		{"const keys: smooth step, late", flat, false, 0.8f, 100.0f * (3 * 0.64f - 2 * 0.512f)},
		{"angle 350 to 10 passes 0", Keys({{0, 350}, {10, 10}}, true), true, 0.5f, 0.0f},
		{"angle 350 to 10, a quarter", Keys({{0, 350}, {10, 10}}, true), true, 0.25f, 355.0f},
		{"angle 10 to 350 goes back", Keys({{0, 10}, {10, 350}}, true), true, 0.75f, 355.0f},
		{"angle keys read as stored", Keys({{0, 400}, {10, 10}}, true), true, 0.0f, 400.0f},
	};
	for (const Case& c : cases) {
		const ValueChannel channel = ChannelOf(c.keys, 11, c.angle);
		const float value = c.angle ? channel.AngleValue(c.fraction) : channel.Value(c.fraction);
		EXPECT_NEAR(c.expected, value, 1e-3f) << c.what;
	}
}

TEST(MovieChannels, KeysTakeTheirFramesAndTheFirstAtATimeStays)
{
	guitest::ServicesScope scope;
	// Without "t" the first key sits at the last frame and the next one at
	// the previous key's frame, which it cannot take; the frame-5 key of 11
	// frames sits at 0.5, and a second key at frame 5 is ignored.
	const ValueChannel c = ChannelOf("<key value='7' const='false' linear='true'/>"
	                                 "<key value='9' const='false' linear='true'/>"
	                                 "<key t='5' value='1' const='false' linear='true'/>"
	                                 "<key t='5' value='3' const='false' linear='true'/>"
	                                 "<key t='0' value='-1' const='false' linear='true'/>",
		11);
	ASSERT_EQ(3u, c.KeyCount());
	EXPECT_FLOAT_EQ(-1.0f, c.Value(0.0f));
	EXPECT_FLOAT_EQ(1.0f, c.Value(0.5f));
	EXPECT_FLOAT_EQ(7.0f, c.Value(1.0f));
	EXPECT_FLOAT_EQ(4.0f, c.Value(0.75f));
	EXPECT_TRUE(scope.rec.errors.empty());
}

TEST(MovieChannels, BadKeysAndShortTimeLines)
{
	guitest::ServicesScope scope;
	// A key without "value", "const" or "linear" is skipped and logged.
	const ValueChannel partial = ChannelOf("<key t='0' const='false' linear='true'/>"
	                                       "<key t='2' value='5' linear='true'/>"
	                                       "<key t='4' value='6' const='false'/>"
	                                       "<key t='6' value='8' const='false' linear='false'/>",
		11);
	EXPECT_EQ(1u, partial.KeyCount());
	EXPECT_EQ(3u, scope.rec.errors.size());
	EXPECT_FLOAT_EQ(8.0f, partial.Value(0.0f));

	// No key reads 0; a time line of fewer than two frames puts every key
	// at 0 (the first key read stays there) without a division by zero.
	EXPECT_FLOAT_EQ(0.0f, ChannelOf("", 11).Value(0.3f));
	for (int frames : {0, 1, -4}) {
		const ValueChannel c = ChannelOf(Keys({{3, 5}, {7, 9}}), frames);
		EXPECT_EQ(1u, c.KeyCount()) << frames;
		EXPECT_FLOAT_EQ(5.0f, c.Value(0.5f)) << frames;
		EXPECT_FALSE(std::isnan(c.Value(0.0f))) << frames;
	}
}

TEST(MovieChannels, MiddleKeysBendThroughTheirNeighbours)
{
	// Three smooth keys 0, 100, 0: the middle key is a peak (flat tangents)
	// and the curve is symmetric about it.
	const ValueChannel peak = ChannelOf(Keys({{0, 0}, {5, 100}, {10, 0}}), 11);
	EXPECT_FLOAT_EQ(0.0f, peak.KeyAt(1).inTangent);
	EXPECT_FLOAT_EQ(0.0f, peak.KeyAt(1).outTangent);
	EXPECT_NEAR(56.25f, peak.Value(0.25f), 1e-4f);
	EXPECT_NEAR(56.25f, peak.Value(0.75f), 1e-4f);

	// Angles 350, 10, 30 climb by 20 and 20 along the shorter arcs: the
	// middle tangents are 40 a unit of time, 20 over each half, and the
	// first half climbs from 350 over 360 (not back down through 180).
	const ValueChannel turn = ChannelOf(Keys({{0, 350}, {5, 10}, {10, 30}}), 11, true);
	EXPECT_FLOAT_EQ(20.0f, turn.KeyAt(1).inTangent);
	EXPECT_FLOAT_EQ(20.0f, turn.KeyAt(1).outTangent);
	EXPECT_FLOAT_EQ(10.0f, turn.KeyAt(0).outTangent);
	EXPECT_NEAR(358.75f, turn.AngleValue(0.25f), 1e-3f);
	EXPECT_NEAR(21.25f, turn.AngleValue(0.75f), 1e-3f);
}

TEST(MovieResources, NumberedFrameNamesArePaddedToTheDigitsOfTheirEnd)
{
	struct Case
	{
		int count, start, step;
		std::vector<std::string> firstAndLast;
	} cases[] = {
		{12, 1, 1, {"anim/walk01.png", "anim/walk12.png"}},
		{9, 1, 1, {"anim/walk01.png", "anim/walk09.png"}},
		{5, 0, 2, {"anim/walk0.png", "anim/walk8.png"}},
		{3, 98, 1, {"anim/walk098.png", "anim/walk100.png"}},
	};
	for (const Case& c : cases) {
		const std::vector<std::string> names =
			MoviePlayerResources::NumberedFrameNames("anim/", "walk", "png", c.count, c.start, c.step);
		ASSERT_EQ(static_cast<size_t>(c.count), names.size());
		EXPECT_EQ(c.firstAndLast[0], names.front());
		EXPECT_EQ(c.firstAndLast[1], names.back());
	}
	EXPECT_TRUE(MoviePlayerResources::NumberedFrameNames("a/", "f", "png", 0, 1, 1).empty());
	EXPECT_TRUE(MoviePlayerResources::NumberedFrameNames("a/", "f", "png", 10001, 1, 1).empty());
}

class MovieResourceFiles : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!guitest::EnsureRenderWindow()) {
			GTEST_SKIP() << "no offscreen GL";
		}
	}

	void Read(const std::string& children)
	{
		TiXmlDocument doc;
		doc.Parse(("<Resources>" + children + "</Resources>").c_str());
		resources.Read(doc.RootElement(), "test movie");
	}

	guitest::ServicesScope scope;
	effecttest::TextureRecorder particleTextures;
	MoviePlayerResources resources;
};

TEST_F(MovieResourceFiles, SheetCellsBecomeFramesInOrder)
{
	// The mill sheet: 512 x 256, cells of 128 x 128, four to a row.
	const std::string sheet = movietest::ClipPicture("mill_sheet.png");
	Read("<Animation id='mill' path='" + sheet + "' width='128' height='128' first='2' last='5' count='1'/>"
	     "<Animation id='backwards' path='" + sheet + "' width='128' height='128' first='5' last='2'/>");
	auto frames = resources.FrameList("mill");
	ASSERT_NE(nullptr, frames);
	ASSERT_EQ(4u, frames->frames.size());
	EXPECT_EQ(0u, resources.FrameList("backwards")->frames.size());
	EXPECT_TRUE(scope.rec.errors.empty());

	// Frame i holds cell 2 + i: column (2 + i) mod 4 of row (2 + i) div 4,
	// counted from the top of the picture (the decoded rows run bottom up).
	ImageBuffer decoded;
	ASSERT_TRUE(LoadImageFile(sheet, decoded));
	std::vector<uint8_t> whole(SharedImageBuffer(), SharedImageBuffer() + 512 * 256 * 4);
	for (int i = 0; i < 4; ++i) {
		Render::Texture* t = frames->frames[static_cast<size_t>(i)];
		EXPECT_EQ(128, t->imageWidth);
		EXPECT_EQ(1, t->filter);
		EXPECT_EQ(1, t->addressMode);
		const uint8_t* pixels = t->LockPixels();
		ASSERT_NE(nullptr, pixels);
		const int column = (2 + i) % 4, row = (2 + i) / 4;
		bool same = true;
		for (int y = 0; y < 128 && same; ++y) {
			const uint8_t* expected = &whole[(static_cast<size_t>(256 - 128 * (row + 1) + y) * 512 + 128 * column) * 4];
			same = std::memcmp(expected, pixels + static_cast<size_t>(y) * 128 * 4, 128 * 4) == 0;
		}
		EXPECT_TRUE(same) << "frame " << i;
	}
}

TEST_F(MovieResourceFiles, BadAnimationsGiveNoFrameAndSayWhy)
{
	const std::string sheet = movietest::ClipPicture("mill_sheet.png");
	Read("<Animation id='flat' path='" + sheet + "' width='0' height='128' first='0' last='3'/>"
	     "<Animation id='past' path='" + sheet + "' width='128' height='128' first='6' last='40'/>"
	     "<Animation id='wide' path='" + sheet + "' width='600' height='128' first='0' last='0'/>"
	     "<FrameAnimation id='many' path='x/' prefix='f' extension='png' count='10001'/>"
	     "<FrameAnimation id='hen' path='" + movietest::ClipPicture("hen/") + "' prefix='hen' extension='png'"
	     " count='13' start='1' step='1'/>");
	EXPECT_EQ(0u, resources.FrameList("flat")->frames.size());
	EXPECT_EQ(2u, resources.FrameList("past")->frames.size()) << "cells 6 and 7 lie on the sheet";
	EXPECT_EQ(0u, resources.FrameList("wide")->frames.size());
	EXPECT_EQ(0u, resources.FrameList("many")->frames.size());
	// hen01 .. hen12 exist, hen13 does not.
	EXPECT_EQ(12u, resources.FrameList("hen")->frames.size());
	EXPECT_EQ(5u, scope.rec.errors.size());
}

TEST_F(MovieResourceFiles, TexturesEffectsAndLaterDefinitions)
{
	Read("<texture id='sun' path='" + movietest::ClipPicture("moon.png") + "'/>"
	     "<texture id='sun' path='" + movietest::ClipPicture("sun.png") + "'/>"
	     "<texture id='gone' path='no/such.png'/>"
	     "<texture id='nopath'/>"
	     "<textures id='ignored' path='" + movietest::ClipPicture("sun.png") + "'/>"
	     "<Effect id='e' name='E'><ParticleSystem name='a' numOfParticles='3'/></Effect>");
	ASSERT_NE(nullptr, resources.Texture("sun"));
	EXPECT_EQ(96, resources.Texture("sun")->imageWidth) << "the later texture replaces the earlier";
	EXPECT_EQ(nullptr, resources.Texture("gone"));
	EXPECT_EQ(nullptr, resources.Texture("nopath"));
	EXPECT_EQ(nullptr, resources.Texture("ignored"));

	EXPECT_EQ(1u, resources.Effect("e").Systems().size());
	EXPECT_FALSE(resources.HasEffect("other"));
	EXPECT_EQ(0u, resources.Effect("other").Systems().size());
	EXPECT_TRUE(resources.HasEffect("other")) << "the lookup enters the empty effect";

	resources.Clear();
	EXPECT_EQ(nullptr, resources.Texture("sun"));
	EXPECT_FALSE(resources.HasEffect("e"));
}
