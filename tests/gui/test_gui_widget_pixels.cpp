// The engine's widget types drawn offscreen through the real render device,
// read back pixel by pixel: the button's cross-fade, the mirrored panel and
// the progress bar's three parts.
#include "GuiTestSupport.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ProgressBar.h"
#include "gui/ScreenImpl.h"
#include "gui/SmoothButton.h"
#include "gui/WidgetFactory.h"
#include "core/Message.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>

namespace {

// The engine's own drawing with textures from a table; everything else
// quiet.
class PixelServices : public GUI::Services
{
public:
	// Owns the textures that widgets use by plain pointer. Adding a name again destroys the old
	// texture, so widgets using it must be gone by then.
	std::map<std::string, std::unique_ptr<Render::Texture>> textures;
	std::vector<std::string> errors;

	Render::Texture* GetTexture(const std::string& name) override
	{
		auto it = textures.find(name);
		return it != textures.end() ? it->second.get() : nullptr;
	}
	void PlaySample(const std::string&) override {}
	void PlaySound(const std::string&) override {}
	void LogError(const std::string& text) override { errors.push_back(text); }
	void RunLuaFile(const std::string&) override {}
	MessageFunc* MakeScriptHandler(const std::string&) override { return new MessageFunc(); }
	IPoint GetScreenSize() override { return IPoint(800, 600); }
};

struct Rgb { int r, g, b; };

Color Solid(int r, int g, int b) { return Color(r, g, b, 255); }

class WidgetPixels : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!guitest::EnsureRenderWindow()) {
			// Skipping leaves SetUp here and passes over the test body, but TearDown still runs,
			// so it has to cope with nothing having been set up.
			GTEST_SKIP() << "no offscreen GL";
		}
		GUI::SetServices(&services);
		GUI::RegisterEngineWidgetTypes();
		guitest::RegisterProbeType();
		// The colour stack is shared by the whole program; a colour left on it by an earlier test
		// could tint the pixels read here.
		while (GetColorStackDepth() > 0) {
			PopColor();
		}
		renderDevice.SetColorARGB(0xFFFFFFFF);
		renderDevice.SetAlphaBlending(true);
		renderDevice.SetBlendMode(0);
	}
	void TearDown() override
	{
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
		// The services are a member of the fixture, so the global pointer to them must be cleared
		// before they go, and after the layers that may use them.
		GUI::SetServices(nullptr);
	}

	void Add(const std::string& name, int w, int h, const std::function<Color(int, int)>& colour)
	{
		services.textures[name] = guitest::MakeGlTexture(w, h, colour);
	}

	// Textures have to be added before this call, because the widgets look them up while the layer
	// is built. The manager then holds the layer until TearDown.
	Layer* LoadFixture()
	{
		EXPECT_TRUE(doc.LoadFile(std::string(HM_TEST_DATA) + "/gui/widgets.xml"));
		Layer* layer = new Layer(doc.RootElement()->FirstChildElement("Layer"), "widgets.xml");
		Core::guiManager().AddLayer(layer);
		return layer;
	}

	// One frame on black with the widgets drawn in order.
	static void Frame(std::initializer_list<GUI::Widget*> widgets)
	{
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
		for (GUI::Widget* w : widgets) w->DrawAll();
		renderDevice.End2D();
		renderDevice.EndScene();
	}

	static Rgb At(int x, int y)
	{
		std::vector<uint8_t> p;
		renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
		if (p.size() < 4) return Rgb{-1, -1, -1};
		return Rgb{p[0], p[1], p[2]};
	}

	PixelServices services;
	TiXmlDocument doc;
};

// Each channel within 3 of the wanted value.
::testing::AssertionResult Near(int r, int g, int b, const Rgb& got)
{
	// The margin absorbs rounding in the blend, where half of 255 may come out as 127 or 128.
	if (std::abs(r - got.r) <= 3 && std::abs(g - got.g) <= 3 && std::abs(b - got.b) <= 3) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "wanted " << r << "," << g << "," << b << " got " << got.r << ","
		<< got.g << "," << got.b;
}

} // namespace

TEST_F(WidgetPixels, ButtonClickCrossFadesNormalPressedNormalActive)
{
	Add("btn_normal", 80, 40, [](int, int) { return Solid(255, 0, 0); });
	Add("btn_active", 80, 40, [](int, int) { return Solid(0, 255, 0); });
	Add("btn_pressed", 80, 40, [](int, int) { return Solid(0, 0, 255); });
	Layer* layer = LoadFixture();
	auto* b = dynamic_cast<GUI::SmoothButton*>(layer->getWidget("button"));
	ASSERT_NE(nullptr, b);
	const IPoint centre(240, 120);
	Frame({b});
	EXPECT_TRUE(Near(255, 0, 0, At(centre.x, centre.y)));

	b->MouseDown(centre);
	b->MouseUp(centre);
	// Half way into the first change the pressed look lies over the normal
	// one at half strength; later the normal one fades out over it.
	b->Update(1.0f / 14.0f);
	Frame({b});
	EXPECT_TRUE(Near(128, 0, 127, At(centre.x, centre.y)));
	// A change takes 1/7 of a second, so this brings it from 0.5 to 0.7. Red is left at 0.3 of
	// 255, about 77, and blue reaches 0.7, about 178.
	b->Update(0.2f / 7.0f);
	Frame({b});
	EXPECT_TRUE(Near(77, 0, 178, At(centre.x, centre.y)));
	// This is worth 0.35 of a change, so 0.7 passes 1 and the pressed look stands alone.
	b->Update(0.05f);
	Frame({b});
	EXPECT_TRUE(Near(0, 0, 255, At(centre.x, centre.y)));

	// The two changes still queued: pressed to normal, then normal to active, each seen half way
	// and at its end.
	const Rgb expected[] = {{128, 0, 127}, {255, 0, 0}, {127, 128, 0}, {0, 255, 0}};
	for (int i = 0; i < 4; ++i) {
		// Even steps go half way; odd ones add 0.56 of a change and overshoot by 0.06. The surplus
		// must not run into the next change, where it would shift a channel by about 15, far
		// beyond the margin.
		b->Update(i % 2 == 0 ? 1.0f / 14.0f : 0.08f);
		Frame({b});
		EXPECT_TRUE(Near(expected[i].r, expected[i].g, expected[i].b, At(centre.x, centre.y))) << "step " << i;
	}
	EXPECT_EQ(0u, b->GetVisual().GetPendingCount());
	// Each colour pushed while drawing has been popped again.
	EXPECT_EQ(0u, GetColorStackDepth());
}

TEST_F(WidgetPixels, FlippedPanelShowsItsPictureMirrored)
{
	// 100 x 50 lies padded in a 128 x 64 texture: yellow left, cyan right.
	Add("half", 100, 50, [](int x, int) { return x < 50 ? Solid(255, 255, 0) : Solid(0, 255, 255); });
	TiXmlDocument d;
	d.Parse("<Panels>"
	        "<Panel name='flip'><position x='100' y='100'/><texture name='half' flippedHor='true'/></Panel>"
	        "<Panel name='plain'><position x='300' y='100'/><texture name='half'/></Panel>"
	        "</Panels>");
	TiXmlElement* first = d.RootElement()->FirstChildElement();
	// These panels belong to no layer, so the test owns them itself.
	std::unique_ptr<GUI::Widget> flip(GUI::CreateWidgetByType(first));
	std::unique_ptr<GUI::Widget> plain(GUI::CreateWidgetByType(first->NextSiblingElement()));
	Frame({flip.get(), plain.get()});
	// The right half of the picture must appear at the left. Mirroring the full 128 columns of the
	// texture instead of the 100 in use would bring padding to this place.
	EXPECT_TRUE(Near(0, 255, 255, At(102, 120)));
	EXPECT_TRUE(Near(255, 255, 0, At(197, 120)));
	EXPECT_TRUE(Near(0, 0, 0, At(201, 120))) << "no padding drawn";
	EXPECT_TRUE(Near(255, 255, 0, At(302, 120)));
	EXPECT_TRUE(Near(0, 255, 255, At(397, 120)));
}

TEST_F(WidgetPixels, ProgressBarFillsBetweenItsMarksAndCarriesItsEnd)
{
	Add("bar_back", 128, 16, [](int, int) { return Solid(64, 64, 64); });
	// The colours mark the three parts: columns 0 to 9 are the start, 10 to 109 the stretch that
	// fills, and 110 to 127 the end piece.
	Add("bar_front", 128, 16, [](int x, int) {
		return x < 10 ? Solid(255, 0, 0) : x < 110 ? Solid(0, 255, 0) : Solid(0, 0, 255);
	});
	Layer* layer = LoadFixture();
	auto* bar = dynamic_cast<GUI::ProgressBar*>(layer->getWidget("bar"));
	ASSERT_NE(nullptr, bar);
	const int y = 28;
	bar->AcceptMessage(Message("SetProgress", "50"));
	Frame({bar});
	struct Probe { int x; Rgb c; };
	// The bar starts at x 300. At 50 percent come 10 pixels of start, 50 of the 100 in the middle
	// and the 18 of the end, so the front stops after 377 and the back shows up to 427.
	const Probe half[] = {
		{300, {255, 0, 0}}, {309, {255, 0, 0}}, {310, {0, 255, 0}}, {359, {0, 255, 0}},
		{360, {0, 0, 255}}, {377, {0, 0, 255}}, {378, {64, 64, 64}}, {427, {64, 64, 64}},
	};
	for (const Probe& p : half) EXPECT_TRUE(Near(p.c.r, p.c.g, p.c.b, At(p.x, y))) << "x " << p.x;

	// Above 100 the bar is simply full: the middle ends at 409 and the end piece at 427, so
	// nothing runs past the back.
	bar->AcceptMessage(Message("SetProgress", "150"));
	Frame({bar});
	EXPECT_TRUE(Near(0, 255, 0, At(409, y)));
	EXPECT_TRUE(Near(0, 0, 255, At(410, y)));
	EXPECT_TRUE(Near(0, 0, 255, At(427, y)));
}

TEST_F(WidgetPixels, WidgetsWithoutTheirTexturesDrawWhatTheyHave)
{
	Layer* layer = LoadFixture();
	EXPECT_FALSE(services.errors.empty()) << "a button and a panel without textures are reported";
	renderDevice.ResetViewport();
	renderDevice.BeginScene();
	renderDevice.Begin2D();
	// Updating and drawing must work with null textures, and the colour stack must still balance.
	layer->Update(0.1f);
	layer->Draw();
	renderDevice.End2D();
	renderDevice.EndScene();
	EXPECT_EQ(0u, GetColorStackDepth());
}

// A layer whose background is an opaque picture over the whole screen hides
// the layers under it: they send nothing to GL, and the frame is the one
// they would have left hidden anyway. A background with one clear pixel, or
// one pixel short of the screen, hides nothing.
TEST_F(WidgetPixels, AnOpaqueFullScreenBackgroundHidesTheLayersUnderIt)
{
	Add("red", 800, 600, [](int, int) { return Solid(255, 0, 0); });
	struct Case { const char* what; int width; bool clearPixel; bool hides; };
	const Case cases[] = {
		{"opaque over the screen", 800, false, true},
		{"one clear pixel", 800, true, false},
		{"a column short", 799, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Replaces the wall of the case before, which is possible because that case deleted its
		// layers at its end.
		Add("wall", c.width, 600, [&](int x, int y) {
			return c.clearPixel && x == 40 && y == 30 ? Color(0, 0, 255, 0) : Solid(0, 0, 255);
		});
		TiXmlDocument layers;
		layers.Parse("<Layers><Layer name=\"Under\" background=\"red\"><Controls/></Layer>"
			"<Layer name=\"Cover\" background=\"wall\"><Controls/></Layer></Layers>");
		TiXmlElement* under = layers.RootElement()->FirstChildElement("Layer");
		Layer* bottom = new Layer(under, "test");
		Layer* top = new Layer(under->NextSiblingElement("Layer"), "test");
		Core::guiManager().AddLayer(bottom);
		Core::guiManager().AddLayer(top);
		Core::ScreenImpl& screen = Core::screen();
		screen.pushLayer(bottom);
		screen.pushLayer(top);
		// Flushes the batch so that the draw count is complete when it is read. EndScene waits
		// until the pixels of the case have been checked.
		auto frame = [&] {
			renderDevice.ResetViewport();
			renderDevice.BeginScene();
			renderDevice.Begin2D();
			screen.Draw();
			renderDevice.End2D();
			renderDevice.GetDevice().FlushBatch();
		};
		frame();   // the pictures go to GL on their first drawing
		// The first frame is left out of the count, so that it covers a frame with the pictures
		// already in place.
		renderDevice.GetDevice().ResetDrawCalls();
		frame();
		const long draws = renderDevice.GetDevice().GlDrawCalls();
		EXPECT_EQ(top->CoversScreen(), c.hides);
		// Each background costs one draw, so a hidden lower layer leaves 1 and a visible one makes
		// 2.
		EXPECT_EQ(draws, c.hides ? 1 : 2);
		EXPECT_TRUE(Near(0, 0, 255, At(20, 20)));
		if (c.clearPixel)
			EXPECT_TRUE(Near(255, 0, 0, At(40, 30)));
		// A picture 799 wide covers columns 0 to 798, so the red layer must show in column 799.
		if (c.width < 800)
			EXPECT_TRUE(Near(255, 0, 0, At(799, 300)));
		EXPECT_FALSE(renderDevice.GetDevice().BackBufferDrawsHidden());
		renderDevice.EndScene();
		// The screen lets go of the layers before the manager deletes them, or it would be left
		// holding dead pointers in the next case.
		screen.Clear();
		Core::guiManager().DeleteAllLayers();
	}
}
