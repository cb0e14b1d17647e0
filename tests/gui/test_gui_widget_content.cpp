// The content folder's widget layer as a player meets it: the first layer's
// button opens it, and its script wires the slider to the bar, Enter in the
// edit box to the list, and "Back" to the layer below. Resources, layers and
// scripts are the real ones, drawn offscreen.
#include "GuiTestSupport.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/ProgressBar.h"
#include "gui/ScreenImpl.h"
#include "gui/TextList.h"
#include "gui/WidgetFactory.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "core/ScriptApi.h"
#include "app/EngineScriptApi.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "GuiContentTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The engine's own services, with sounds noted and errors kept.
class ContentServices : public GUI::Services
{
public:
	std::vector<std::string> sounds;
	std::vector<std::string> errors;
	void PlaySample(const std::string& name) override { sounds.push_back(name); }
	void LogError(const std::string& text) override
	{
		errors.push_back(text);
		GUI::Services::LogError(text);
	}
};

class WidgetContent : public testsupport::GuiContentTest<ContentServices>
{
};

} // namespace

TEST_F(WidgetContent, FirstLayerButtonOpensTheWidgetLayerAndItsScriptWiresIt)
{
	Core::screen().Clear();
	RunLuaFile("start.lua");
	ASSERT_EQ("Main", Core::screen().getMainLayerName());

	Click(IPoint(512, 228)); // "openWidgets"
	ASSERT_EQ("Widgets", Core::screen().getMainLayerName());
	EXPECT_EQ((std::vector<std::string>{"ButtonOnMouse", "ButtonClick"}), services.sounds);
	Layer* layer = Core::guiManager().getLayer("Widgets");
	auto* list = dynamic_cast<GUI::TextList*>(layer->getWidget("list"));
	auto* bar = dynamic_cast<GUI::ProgressBar*>(layer->getWidget("bar"));
	ASSERT_NE(nullptr, list);
	ASSERT_NE(nullptr, bar);
	EXPECT_EQ("Apple", list->QueryState(Message("CurrentItem")).getData());

	// The knob (24 pixels) sits at the track's start (600, 290); half of the
	// 276-pixel track is 138 pixels.
	Core::screen().MouseDown(IPoint(612, 300));
	Core::screen().MouseMove(IPoint(750, 300));
	Core::screen().MouseUp(IPoint(750, 300));
	Core::screen().DeliverMessages();
	EXPECT_FLOAT_EQ(0.5f, bar->GetTarget());

	for (int key : {-72, int{'h'}, int{'i'}, -13, 13}) Core::screen().KeyPress(key);
	Core::screen().DeliverMessages();
	EXPECT_EQ("hi", list->QueryState(Message("CurrentItem")).getData());
	EXPECT_EQ(7u, list->GetItems().size());

	renderDevice.ResetViewport();
	renderDevice.BeginScene();
	renderDevice.Begin2D();
	Core::screen().Update(0.1f);
	Core::screen().Draw();
	renderDevice.End2D();
	renderDevice.EndScene();

	Click(IPoint(820, 124)); // "back"
	EXPECT_EQ("Main", Core::screen().getMainLayerName());
	EXPECT_TRUE(services.errors.empty()) << services.errors.front();
}
