// The content folder's cut-scene as a player meets it: the first layer's
// round button opens it, mult.lua moves its layers through the set's table
// while it plays, and its own round button leads back. Resources, layers and
// scripts are the real ones, drawn offscreen.
#include "GuiTestSupport.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/LayerObject.h"
#include "gui/LayeredAnimation.h"
#include "gui/ScreenImpl.h"
#include "gui/VideoWidget.h"
#include "gui/WidgetFactory.h"
#include "core/LuaBridge.h"
#include "core/Message.h"
#include "app/EngineScriptApi.h"
#include "mm/VideoStream.h"
#include "render/RenderDevice.h"
#include "GuiContentTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The engine's own services with the errors kept.
class ContentServices : public GUI::Services
{
public:
	std::vector<std::string> errors;
	void PlaySound(const std::string&) override {}
	void LogError(const std::string& text) override
	{
		errors.push_back(text);
		GUI::Services::LogError(text);
	}
	void LogErrorTitled(const std::string& title, const std::string& text) override
	{
		errors.push_back(title + " " + text);
		GUI::Services::LogErrorTitled(title, text);
	}
};

class CutSceneContent : public testsupport::GuiContentTest<ContentServices>
{
protected:
	// One frame: controllers, the screen's update and, when asked, its
	// drawing.
	void Frame(float dt, bool draw)
	{
		Core::controllerManager().FlushNew();
		Core::controllerManager().Update(dt);
		Core::screen().DeliverMessages();
		if (!draw) {
			return;
		}
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
		Core::screen().Update(dt);
		Core::screen().Draw();
		renderDevice.End2D();
		renderDevice.EndScene();
	}
};

} // namespace

TEST_F(CutSceneContent, TheRoundButtonOpensTheCutSceneWhichPlaysAndLeadsBack)
{
	Core::screen().Clear();
	RunLuaFile("start.lua");
	ASSERT_EQ("Main", Core::screen().getMainLayerName());
	auto* video = dynamic_cast<GUI::VideoWidget*>(Core::guiManager().getLayer("Main")->getWidget("meadowVideo"));
	ASSERT_NE(video, nullptr);
	EXPECT_NE(video->GetStream(), nullptr);

	Click(IPoint(926, 88));  // "openCutScene"
	ASSERT_EQ("CutScene", Core::screen().getMainLayerName());
	auto* film = dynamic_cast<LayeredAnimation*>(Core::guiManager().getLayer("CutScene")->getWidget("film"));
	ASSERT_NE(film, nullptr);
	ASSERT_TRUE(film->IsLoaded());
	ASSERT_NE(film->GetPlayer(), nullptr);
	EXPECT_FALSE(film->GetPlayer()->stopped);
	LayerSet& set = film->GetLayerSet();
	EXPECT_EQ(set.name, "Meadow");
	EXPECT_EQ(set.layers.size(), 4u);

	const float sunStart = set.getLayer("Sky")->getObject("sun")->x;
	for (int i = 0; i < 12; ++i) {
		Frame(0.5f, i == 0 || i == 11);
	}
	// Six seconds in: the second scene, the sun higher up the sky.
	EXPECT_EQ(film->QueryState(Message("GetCurrentScene")).getVariables().getInt("SceneNumber"), 2);
	EXPECT_GT(set.getLayer("Sky")->getObject("sun")->x, sunStart);
	EXPECT_TRUE(set.getLayer("Actors")->visible);
	// A clear morning: none of the storm's weather.
	for (const char* name : {"rain1", "bolt", "flash"})
		EXPECT_FALSE(set.getLayer("Weather")->getObject(name)->visible) << name;
	EXPECT_FALSE(set.getLayer("Sky")->getObject("night")->visible);

	Click(IPoint(844, 138));  // "closeCutScene"
	EXPECT_EQ("Main", Core::screen().getMainLayerName());
	EXPECT_TRUE(film->GetPlayer()->stopped);
	EXPECT_TRUE(services.errors.empty()) << services.errors.front();
}

// The storm's story shows its own scenes (captions 7 to 10): the night comes
// with rain and lightning and hides the sun, and the morning after is clear
// again.
TEST_F(CutSceneContent, TheStormsScenesBringTheirWeather)
{
	Core::screen().Clear();
	RunLuaFile("start.lua");
	RunLuaString("CutSceneStory = 'Iter5History3'");
	Click(IPoint(926, 88));  // "openCutScene"
	auto* film = dynamic_cast<LayeredAnimation*>(Core::guiManager().getLayer("CutScene")->getWidget("film"));
	ASSERT_NE(film, nullptr);
	ASSERT_TRUE(film->IsLoaded());
	LayerSet& set = film->GetLayerSet();
	ASSERT_NE(set.getLayer("Weather"), nullptr);
	ASSERT_NE(set.getLayer("Sky")->getObject("night"), nullptr);
	auto object = [&set](const char* layer, const char* name) { return set.getLayer(layer)->getObject(name); };
	auto scene = [film] { return film->QueryState(Message("GetCurrentScene")).getVariables().getInt("SceneNumber"); };

	// 11 s in: the night, a flash of lightning over the rain.
	for (int i = 0; i < 22; ++i)
		Frame(0.5f, i == 21);
	EXPECT_EQ(scene(), 9);
	EXPECT_TRUE(object("Sky", "night")->visible);
	EXPECT_GT(object("Sky", "night")->color.alpha, 180);
	EXPECT_FALSE(object("Sky", "sun")->visible);
	EXPECT_TRUE(object("Weather", "rain1")->visible);
	EXPECT_TRUE(object("Weather", "flash")->visible);
	EXPECT_TRUE(object("Weather", "bolt")->visible);
	EXPECT_FALSE(set.getLayer("Actors")->visible);

	// 17.5 s in: the morning after, the sun up and the rain gone.
	for (int i = 0; i < 13; ++i)
		Frame(0.5f, i == 12);
	EXPECT_EQ(scene(), 10);
	EXPECT_TRUE(object("Sky", "sun")->visible);
	EXPECT_LT(object("Sky", "night")->color.alpha, 100);
	EXPECT_FALSE(object("Weather", "rain1")->visible);
	EXPECT_FALSE(object("Weather", "flash")->visible);
	EXPECT_TRUE(services.errors.empty()) << services.errors.front();
}
