// The screen drawn offscreen through the real render device: transitions and
// widget drawing checked by the pixels they leave.
#include "GuiTestSupport.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "core/Log.h"
#include "core/Message.h"
#include "app/ResourceManager.h"
#include "render/Draw2D.h"
#include "render/RenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>


namespace {

// A filled rectangle in its own colour at its position and size.
class Box : public GUI::Widget
{
public:
	Box(const std::string& name, const IRect& r, const Color& c) : GUI::Widget(name), _fill(c) { SetRect(r); }
	void Draw() override
	{
		// The push and the pop must balance, because tests in this file expect
		// GetColorStackDepth() to be 0 after a frame.
		PushColor(_fill);
		DrawIRect(IRect(_position.x, _position.y, _size.x, _size.y));
		PopColor();
	}

private:
	Color _fill;
};

struct Rgb { int r, g, b; };

class GuiRenderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(guitest::EnsureRenderWindow());
		// The colour stack belongs to the renderer, not to the fixture, so entries left by an
		// earlier test are popped here. Otherwise the depth checks would count them.
		while (GetColorStackDepth() > 0) {
			PopColor();
		}
		renderDevice.SetColorARGB(0xFFFFFFFF);
		renderDevice.SetAlphaBlending(true);
		renderDevice.SetBlendMode(0);
		Platform::GlDevice& gl = renderDevice.GetDevice();
		// With no texture bound and the texture stage disabled, a box leaves its plain colour,
		// which the pixel checks compare by number.
		gl.SetTexture(0, 0);
		gl.SetTextureStageState(0, Platform::StageState::ColorOp, Platform::OpDisable);
	}
	void TearDown() override
	{
		// The manager owns the layers that the tests create with new, so this call frees them and
		// also takes them off the shared screen.
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
	}

	// Registers a layer holding one Box but doesn't show it; a test still has to push it or start
	// a transition with it. The returned pointer stays owned by the manager.
	Layer* MakeLayer(const std::string& name, const IRect& r, const Color& c)
	{
		Layer* l = new Layer(name);
		l->AddWidget(new Box(name + "box", r, c));
		Core::guiManager().AddLayer(l);
		return l;
	}

	// Draws one whole frame without advancing time. A transition moves only through the test's own
	// Update calls, so its progress at each read-back is exact.
	void Frame()
	{
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
		Core::screen().Draw();
		renderDevice.End2D();
		renderDevice.EndScene();
	}

	static Rgb At(int x, int y)
	{
		std::vector<uint8_t> p;
		renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
		// A failed read-back gives -1 in each part, which can't be mistaken for an expected 0 or
		// 255.
		if (p.size() < 4) return Rgb{-1, -1, -1};
		return Rgb{p[0], p[1], p[2]};
	}

	Core::ScreenImpl& screen = Core::screen();
};

} // namespace

TEST_F(GuiRenderTest, FadeBlendsIncomingLayerOverTheStackThenReplacesIt)
{
	MakeLayer("Blue", IRect(0, 0, 800, 600), Color(0, 0, 255));
	MakeLayer("Red", IRect(0, 0, 800, 600), Color(255, 0, 0));
	screen.pushLayer("Blue");
	screen.fadeToLayer("Red", "", Core::ScreenImpl::FADE);
	screen.Update(0.25f); // half way
	Frame();
	const Rgb mid = At(400, 300);
	// At half alpha, red contributes 255 * 0.5, about 128, and the blue below keeps the rest,
	// about 127. The tolerance of 3 absorbs rounding.
	EXPECT_NEAR(128, mid.r, 3);
	EXPECT_EQ(0, mid.g);
	EXPECT_NEAR(127, mid.b, 3);
	EXPECT_EQ(0u, GetColorStackDepth());

	// The second quarter of a second completes the 0.5 second fade, so Red is now the whole stack
	// instead of lying over Blue.
	screen.Update(0.25f);
	Frame();
	const Rgb end = At(400, 300);
	EXPECT_EQ(255, end.r);
	EXPECT_EQ(0, end.b);
	ASSERT_EQ(1u, screen.GetStack().size());
	EXPECT_EQ("Red", screen.getMainLayerName());
}

TEST_F(GuiRenderTest, EliminatedLayerSlidesOutToTheRight)
{
	MakeLayer("Blue", IRect(0, 0, 800, 600), Color(0, 0, 255));
	MakeLayer("Left", IRect(0, 0, 400, 600), Color(0, 255, 0));
	screen.pushLayer("Blue");
	screen.pushLayer("Left");
	screen.eliminateLayer("", Core::ScreenImpl::SLIDE | 2);
	screen.Update(0.25f); // visible amount 0.5: moved right by half the width
	Frame();
	// The green layer covered x from 0 to 400 and is now drawn 400 further right, so x = 100 shows
	// the blue below it and x = 500 shows green.
	EXPECT_EQ(255, At(100, 300).b);
	EXPECT_EQ(0, At(100, 300).g);
	EXPECT_EQ(255, At(500, 300).g);
	EXPECT_EQ(0, At(500, 300).b);
}

TEST_F(GuiRenderTest, NestedWidgetsDrawInTheirParentsFrameAndHiddenOnesNot)
{
	Layer* l = MakeLayer("Base", IRect(0, 0, 800, 600), Color(0, 0, 0));
	auto* parent = new Box("p", IRect(100, 100, 200, 200), Color(255, 0, 0));
	auto* child = new Box("c", IRect(50, 50, 20, 20), Color(0, 255, 0));
	auto* hidden = new Box("h", IRect(500, 500, 50, 50), Color(255, 255, 255));
	parent->AddChild(child);
	hidden->setVisible(false);
	l->AddWidget(parent);
	// The child is added to the layer as well as to its parent, yet it must be drawn only within
	// the parent. Its rectangle at 50,50 then covers 150 to 170 on both axes, so 160,160 is green
	// while 60,60 stays black.
	l->AddWidget(child);
	l->AddWidget(hidden);
	screen.pushLayer("Base");
	Frame();
	EXPECT_EQ(255, At(120, 120).r);           // the parent
	EXPECT_EQ(255, At(160, 160).g);           // the child, moved by the parent's position
	EXPECT_EQ(0, At(60, 60).g);               // not at its own position on the layer
	EXPECT_EQ(0, At(520, 520).r);             // the hidden one
}

TEST_F(GuiRenderTest, LayerGroupsAreResidentExactlyWhileALayerUsingThemIsShown)
{
	Core::resourceManager.LoadTexture("GuiTestBox", "GuiTestGroup", std::string(HM_TEST_DATA) + "/gui/box.png", false);
	auto uploaded = [] {
		for (const std::string& g : Core::resourceManager.GetUploadedGroups()) {
			if (g == "GuiTestGroup") return true;
		}
		return false;
	};
	TiXmlDocument doc;
	doc.Parse("<Layers>"
		"<Layer name='One'><Resource><group>GuiTestGroup</group></Resource></Layer>"
		"<Layer name='Two'><Resource><group>GuiTestGroup</group></Resource></Layer>"
		"</Layers>");
	TiXmlElement* first = doc.RootElement()->FirstChildElement("Layer");
	Core::guiManager().AddLayer(new Layer(first));
	Core::guiManager().AddLayer(new Layer(first->NextSiblingElement("Layer")));

	// Neither loading the texture nor creating layers that name its group uploads it; only showing
	// such a layer does.
	EXPECT_FALSE(uploaded());
	screen.pushLayer("One");
	EXPECT_TRUE(uploaded());
	screen.pushLayer("Two");
	// Both layers use the group, so popping Two leaves one user, and popping One afterwards leaves
	// none.
	screen.popLayer();
	EXPECT_TRUE(uploaded()); // still counted by the layer below
	screen.popLayer();
	EXPECT_FALSE(uploaded());
}

TEST_F(GuiRenderTest, DebugOverlayDimsTheScreen)
{
	MakeLayer("White", IRect(0, 0, 800, 600), Color(255, 255, 255));
	screen.pushLayer("White");
	// The steps of Frame() are written out because the debug overlay has to be drawn after the
	// screen but within the same scene.
	renderDevice.ResetViewport();
	renderDevice.BeginScene();
	renderDevice.Begin2D();
	screen.Draw();
	screen.DrawDebugInfo("no such font");
	renderDevice.End2D();
	renderDevice.EndScene();
	// White dimmed by a quarter is 255 * 0.75, about 191.
	EXPECT_NEAR(191, At(700, 100).r, 2);
	EXPECT_EQ(0u, GetColorStackDepth());
}

TEST_F(GuiRenderTest, SolidRectFromItsElementFillsItsRectangleInItsColour)
{
	TiXmlDocument doc;
	doc.Parse("<SolidRect name=\"bar\"><color r=\"0\" g=\"200\"/>"
	          "<rectangle x=\"100\" y=\"50\" width=\"200\" height=\"100\"/></SolidRect>");
	ASSERT_NE(nullptr, doc.RootElement());
	// The widget types have to be registered before CreateWidgetByType can build one from the
	// element.
	GUI::RegisterEngineWidgetTypes();
	GUI::Widget* w = GUI::CreateWidgetByType(doc.RootElement());
	ASSERT_NE(nullptr, w);
	EXPECT_EQ("bar", w->getName());
	EXPECT_TRUE(w->isFrozen());
	EXPECT_TRUE(w->isStatic());
	EXPECT_EQ(255, w->getColor().blue) << "a missing colour part is 255";

	Layer* l = MakeLayer("Back", IRect(0, 0, 800, 600), Color(0, 0, 0));
	// Added after the black box of the same layer, so the bar is drawn over it. It covers x 100 to
	// 300 and y 50 to 150, which puts 150,100 inside and 350,100 outside.
	l->AddWidget(w);
	screen.pushLayer("Back");
	Frame();
	const Rgb inside = At(150, 100);
	EXPECT_EQ(0, inside.r);
	EXPECT_EQ(200, inside.g);
	EXPECT_EQ(255, inside.b);
	const Rgb outside = At(350, 100);
	EXPECT_EQ(0, outside.g);
	EXPECT_EQ(0, outside.b);
}
