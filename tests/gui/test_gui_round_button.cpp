// The round button (hover on the circle, press and click messages, the
// press dip, glow and drawing order) and the video widget (its stream, the
// picture drawn offscreen, a file that cannot be played).
#include "EffectTestSupport.h"
#include "GuiTestSupport.h"

#include "core/Message.h"
#include "gui/RoundButton.h"
#include "gui/VideoWidget.h"
#include "gui/WidgetFactory.h"
#include "mm/OggStream.h"
#include "mm/VideoStream.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <memory>

using guitest::RecordingServices;

namespace {

// The common button for these tests; Make() fills in %ANGLE%. The first board has no texture, so
// only the second leaves a record when drawn. The library written in SetUp holds the effect
// 'Endless' but none called 'Nope'.
const char* const kButton =
	"<RoundButton name='round'>"
	"<position x='100' y='100'/><textOffset x='10' y='20'/><pressOffset x='2' y='-2'/>"
	"<ball core='core' core2='core2' text='caption' shadowText='captionShadow' angle='%ANGLE%'"
	" magic='Endless' activeMagic='Nope'/>"
	"<shadow normal='shadowN'/><shadow pressed='shadowP'/>"
	"<board x='1'/><board tex='board' x='-5' y='-6'/>"
	"</RoundButton>";

// The caller owns the widget. The document is destroyed on return, so a widget has to take what it
// needs from the element while it is being created.
std::unique_ptr<GUI::Widget> FromXml(const std::string& xml)
{
	TiXmlDocument doc;
	doc.Parse(xml.c_str());
	return std::unique_ptr<GUI::Widget>(GUI::CreateWidgetByType(doc.RootElement()));
}

// Lists the queued messages as "publisher:data" without removing them, so a later call in the same
// test also sees the earlier ones.
std::vector<std::string> Messages()
{
	std::vector<std::string> out;
	for (const Message& m : Core::messageManager.queued()) {
		out.push_back(m.getPublisher() + ":" + m.getData());
	}
	return out;
}

class RoundButtonTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GUI::RegisterEngineWidgetTypes();
		Core::messageManager.ClearAll();
		for (const char* t : {"core", "core2", "shadowN", "shadowP", "board"}) {
			// The name given to each texture is what identifies it in the "rect ..." records
			// compared below.
			s.rec.AddTexture(t, 40, 40)->name = t;
		}
		s.rec.AddTexture("caption", 20, 10)->name = "caption";
		s.rec.AddTexture("captionShadow", 20, 10)->name = "captionShadow";
		// The library file has to be written and loaded before a button is made, since the
		// button's XML refers to an effect by name.
		filestest::WriteFile("fx.xml",
			effecttest::LibraryXml("<Effect name='Endless'><ParticleSystem numOfParticles='2'/></Effect>"));
		ASSERT_TRUE(LoadEffectLibrary("fx.xml", "Common"));
	}
	void TearDown() override { Core::messageManager.ClearAll(); }

	// Each call replaces the fixture's widget, so a pointer from an earlier call is no longer
	// valid. The result is null if the XML didn't yield a RoundButton. The 7 is the length of
	// "%ANGLE%".
	GUI::RoundButton* Make(const std::string& angle = "0")
	{
		std::string xml = kButton;
		xml.replace(xml.find("%ANGLE%"), 7, angle);
		widget = FromXml(xml);
		return dynamic_cast<GUI::RoundButton*>(widget.get());
	}

	effecttest::LibraryScope scope;
	guitest::ServicesScope s;
	// Declared last and therefore destroyed first, while the services and the effect library are
	// still in place.
	std::unique_ptr<GUI::Widget> widget;
};

} // namespace

TEST_F(RoundButtonTest, OnlyTheCircleTakesTheMouse)
{
	GUI::RoundButton* b = Make();
	ASSERT_NE(b, nullptr);
	// The radius is half the 40 wide core texture. With the position at 100,100 the centre lies at
	// 120,120.
	EXPECT_FLOAT_EQ(b->GetRadius(), 20.0f);
	EXPECT_EQ(b->getHitRect().x, 100);
	EXPECT_EQ(b->getHitRect().width, 40);
	// Circle edges count; the square's corners do not.
	EXPECT_TRUE(b->IsOnFace(IPoint(140, 120)));
	// This point is exactly 20 from the centre, equal to the radius. The corner point 101,101 is
	// 19 off on both axes, about 26.9 away, and so outside.
	EXPECT_TRUE(b->IsOnFace(IPoint(120, 100)));
	EXPECT_FALSE(b->IsOnFace(IPoint(101, 101)));

	// A press on a corner: the move there leaves it unhovered, so no "down",
	// but the rectangle still takes the press.
	b->MouseMove(IPoint(101, 101));
	EXPECT_FALSE(b->isHovered());
	EXPECT_TRUE(b->MouseDown(IPoint(101, 101)));
	EXPECT_TRUE(Messages().empty());
	EXPECT_TRUE(s.rec.sounds.empty());
	b->MouseUp(IPoint(300, 300));

	// From the centre: the hover sound once, then the click.
	b->MouseMove(IPoint(120, 120));
	b->MouseMove(IPoint(121, 120));
	EXPECT_TRUE(b->MouseDown(IPoint(121, 120)));
	b->MouseUp(IPoint(121, 120));
	EXPECT_EQ(s.rec.sounds, (std::vector<std::string>{"sound RoundButtonOnMouse", "sound RoundButtonClick"}));
	// The queue was empty after the corner press and hasn't been cleared since, so this list
	// covers everything from the release at 300,300 onwards.
	EXPECT_EQ(Messages(), (std::vector<std::string>{"round:press", "round:down", "round:press"}));
	EXPECT_TRUE(b->IsClicking());

	// While the right button is held, even a press at the centre is not taken.
	s.rec.rightDown = true;
	EXPECT_FALSE(b->MouseDown(IPoint(120, 120)));
}

TEST_F(RoundButtonTest, AClickDipsTheFaceAndReturnsWithinFourTenths)
{
	GUI::RoundButton* b = Make();
	b->MouseMove(IPoint(120, 120));
	b->MouseDown(IPoint(120, 120));
	b->MouseUp(IPoint(120, 120));
	b->Update(0.1f);
	EXPECT_GT(b->GetHighlight(), 0);
	EXPECT_LT(b->GetHighlight(), 255);
	b->Update(0.1f);
	// After 0.2 of the 0.4 seconds the dip is at its deepest and the highlight is at its peak of
	// 255; from here it falls back to 0.
	EXPECT_EQ(b->GetHighlight(), 255);
	b->Update(0.1f);
	EXPECT_GT(b->GetHighlight(), 0);
	EXPECT_TRUE(b->IsClicking());
	b->Update(0.1f);
	EXPECT_FALSE(b->IsClicking());
	EXPECT_EQ(b->GetHighlight(), 0);
	EXPECT_FLOAT_EQ(b->GetPressAmount(), 0.0f);
	// Hovering lit it up meanwhile; outside it fades at half the speed.
	EXPECT_FLOAT_EQ(b->GetGlow(), 1.0f);
	// Leaving the circle has to come before the Update, because the glow follows the hover state.
	// The 0.2 seconds then take it from 1.0 down to 0.5.
	b->MouseMove(IPoint(0, 0));
	b->Update(0.2f);
	EXPECT_FLOAT_EQ(b->GetGlow(), 0.5f);
}

TEST_F(RoundButtonTest, ActiveAndBlendFactorMessages)
{
	GUI::RoundButton* b = Make();
	b->AcceptMessage(Message("Active", 0));
	b->MouseMove(IPoint(120, 120));
	EXPECT_FALSE(b->isHovered());
	// An inactive button still takes the press, so the return value is true, but it sends no
	// message and the cursor stays normal.
	EXPECT_TRUE(b->MouseDown(IPoint(120, 120)));
	EXPECT_TRUE(Messages().empty());
	EXPECT_EQ(s.rec.With("cursor").back(), "cursor normal");
	b->MouseUp(IPoint(0, 0));
	// Switched on again, it looks at where the mouse is now.
	s.rec.mouse = IPoint(0, 0);
	b->AcceptMessage(Message("Active", 1));
	EXPECT_FALSE(b->isHovered());
	s.rec.mouse = IPoint(125, 118);
	// Sending "Active" 1 to a button that is already active makes it read the mouse again. The
	// point 125,118 is about 5.4 from the centre, well inside the radius of 20, while 0,0 was far
	// outside.
	b->AcceptMessage(Message("Active", 1));
	EXPECT_TRUE(b->isHovered());

	b->AcceptMessage(Message("BlendFactor", 51));
	// The message carries the factor in steps of 1/255, so 51 becomes 0.2.
	EXPECT_FLOAT_EQ(b->GetBlendFactor(), 0.2f);
	s.rec.calls.clear();
	b->Draw();
	// Both the height, 40 * 0.2 = 8, and the last number of the record follow the blend factor,
	// while the width stays at the full 40.
	EXPECT_EQ(s.rec.With("rect core2"), std::vector<std::string>{"rect core2 -20 -20 40 8 0 1 0 0.2"});
}

TEST_F(RoundButtonTest, DrawsBoardFaceCaptionAndShadowsInOrder)
{
	// An angle of 1 or less leaves the face unrotated.
	for (const char* angle : {"0.5", "1.0", "30"}) {
		SCOPED_TRACE(angle);
		GUI::RoundButton* b = Make(angle);
		// Cleared on each pass, so after the loop the records are those of the last button alone,
		// the one with angle 30.
		s.rec.calls.clear();
		b->Draw();
		const bool turned = std::atof(angle) > 1.0;
		EXPECT_EQ(s.rec.With("rotate").size(), turned ? 2u : 0u);
	}
	std::vector<std::string> rects = s.rec.With("rect");
	// The board is placed relative to the button: 100 - 5 and 100 - 6 give 95,94. The caption lies
	// at the position plus textOffset, 110,120. The face and its shadows are drawn around the
	// origin after a translate to the centre, hence -20,-20. The caption's shadow appears both
	// before and after the caption, and both button shadows are drawn although nothing is pressed.
	const std::vector<std::string> expected{
		"rect board 95 94 40 40 0 1 0 1",
		"rect core -20 -20 40 40 0 1 0 1",
		"rect captionShadow 110 120 20 10 0 1 0 1",
		"rect caption 110 120 20 10 0 1 0 1",
		"rect captionShadow 110 120 20 10 0 1 0 1",
		"rect shadowN -20 -20 40 40 0 1 0 1",
		"rect shadowP -20 -20 40 40 0 1 0 1"};
	EXPECT_EQ(rects, expected);
	EXPECT_EQ(s.rec.With("translate").front(), "translate 120 120");
}

TEST_F(RoundButtonTest, WithoutACoreItNeverTakesTheMouse)
{
	// Without a core texture there is no size to take a radius from, so it stays 0 and the mouse
	// never hovers.
	widget = FromXml("<RoundButton name='bare'><ball magic='Nope'/></RoundButton>");
	auto* b = dynamic_cast<GUI::RoundButton*>(widget.get());
	ASSERT_NE(b, nullptr);
	EXPECT_FLOAT_EQ(b->GetRadius(), 0.0f);
	b->MouseMove(IPoint(0, 0));
	EXPECT_FALSE(b->isHovered());
	EXPECT_FALSE(s.rec.errors.empty());
	// Nothing is checked after these two calls; they only have to get through without a core
	// picture.
	b->Update(0.1f);
	b->Draw();
}

// ---- the video widget ---------------------------------------------------------------

namespace {

// The time in milliseconds that the stream sees. It is a global because SetClockFunction takes a
// plain function pointer, which can't carry fixture state.
int64_t g_videoMs = 0;
int64_t VideoClock() { return g_videoMs; }

// The engine's drawing; everything else quiet.
class VideoServices : public GUI::Services
{
public:
	std::vector<std::string> errors;
	void LogError(const std::string& text) override { errors.push_back(text); }
};

class VideoWidgetTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// GoogleTest still runs TearDown after a skip here, so TearDown may only do what is
		// harmless when nothing was set.
		if (!guitest::EnsureRenderWindow()) {
			GTEST_SKIP() << "no offscreen GL";
		}
		GUI::SetServices(&services);
		GUI::RegisterEngineWidgetTypes();
		renderDevice.SetColorARGB(0xFFFFFFFF);
		renderDevice.SetAlphaBlending(true);
		renderDevice.SetBlendMode(0);
		g_videoMs = 100000;
		MM::OggStream::SetClockFunction(&VideoClock);
	}
	void TearDown() override
	{
		MM::OggStream::SetClockFunction(nullptr);
		// The services object is a member of the fixture and dies with it, so the GUI must not
		// keep the pointer beyond the test.
		GUI::SetServices(nullptr);
	}

	// frameDrop is the whole attribute text with its leading space, or empty to leave the
	// attribute out.
	std::unique_ptr<GUI::Widget> Make(const std::string& path, const std::string& frameDrop)
	{
		return FromXml("<VideoWidget name='v'" + frameDrop + "><file path='" + path +
			"'/><rectangle x='100' y='50' width='128' height='96'/></VideoWidget>");
	}
	// Draws the one widget directly, without a layer or the screen.
	static void Frame(GUI::Widget* w)
	{
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
		w->DrawAll();
		renderDevice.End2D();
		renderDevice.EndScene();
	}
	static std::vector<uint8_t> At(int x, int y)
	{
		std::vector<uint8_t> p;
		renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
		return p;
	}

	VideoServices services;
};

} // namespace

TEST_F(VideoWidgetTest, PlaysTheFileIntoItsRectangle)
{
	const std::string clip = std::string(HM_TEST_DATA) + "/video/quad420.ogg";
	// Frames are dropped unless frameDrop says otherwise.
	const struct { const char* attribute; bool drops; } cases[] = {
		{"", true}, {" frameDrop='true'", true}, {" frameDrop='false'", false}, {" frameDrop='1'", false}};
	for (const auto& c : cases) {
		auto w = Make(clip, c.attribute);
		auto* video = dynamic_cast<GUI::VideoWidget*>(w.get());
		ASSERT_NE(video, nullptr);
		// Only 'true' or a missing attribute turns dropping on; '1' counts as false.
		EXPECT_EQ(video->DropsFrames(), c.drops) << c.attribute;
	}

	auto w = Make(clip, "");
	ASSERT_NE(dynamic_cast<GUI::VideoWidget*>(w.get())->GetStream(), nullptr);
	EXPECT_TRUE(w->isStatic());
	for (int i = 0; i < 10; ++i) {
		// The clock and the Update step advance together, 50 ms and 0.05 s, so after ten rounds
		// both stand half a second further.
		g_videoMs += 50;
		w->Update(0.05f);
	}
	Frame(w.get());
	// The picture upright in the rectangle: grey top left, blue-ish bottom
	// left (the clip's quadrants, see tests/data/video/README.md).
	const std::vector<uint8_t> topLeft = At(110, 140);
	// Here y grows upwards from the bottom. The rectangle spans y 50 to 146, so y = 60 is near its
	// lower edge and y = 140 near its upper one. The point at x = 90 lies left of the rectangle,
	// which starts at 100.
	const std::vector<uint8_t> bottomLeft = At(110, 60);
	const std::vector<uint8_t> outside = At(90, 60);
	ASSERT_EQ(topLeft.size(), 4u);
	EXPECT_NEAR(topLeft[0], 128, 12);
	EXPECT_NEAR(topLeft[2], 128, 12);
	EXPECT_GT(bottomLeft[2], bottomLeft[0] + 40);
	EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
	EXPECT_TRUE(services.errors.empty());
}

TEST_F(VideoWidgetTest, AFileThatCannotBePlayedLeavesItEmpty)
{
	// Two kinds of failure: a file that doesn't exist, and one that exists but holds text instead
	// of video.
	for (const std::string& path : {std::string("nowhere.ogv"), std::string(HM_TEST_DATA) + "/video/README.md"}) {
		services.errors.clear();
		auto w = Make(path, "");
		EXPECT_EQ(dynamic_cast<GUI::VideoWidget*>(w.get())->GetStream(), nullptr);
		ASSERT_EQ(services.errors.size(), 1u);
		EXPECT_NE(services.errors[0].find("cannot be played"), std::string::npos);
		// Updating and drawing without a stream has to work and leave the rectangle black.
		w->Update(0.1f);
		Frame(w.get());
		const std::vector<uint8_t> inside = At(150, 100);
		ASSERT_EQ(inside.size(), 4u);
		EXPECT_EQ(inside[0] + inside[1] + inside[2], 0);
	}
}
