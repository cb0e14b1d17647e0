#include "GuiTestSupport.h"
#include "gui/ControllerFactory.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/ScreenImpl.h"
#include "core/LuaBridge.h"
#include "core/ScriptApi.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

using guitest::ProbeWidget;
using guitest::RecordingHandler;
using guitest::ServicesScope;

namespace {

class GuiScriptTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		InstallGuiScriptHooks();
		L = Core::OpenLuaState();
		Core::RegisterEngineScriptApi(L);
		s.rec.realScripts = true;
		ProbeWidget::sink = &s.rec;
	}
	void TearDown() override
	{
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
		Core::CloseLuaState();
		ProbeWidget::sink = nullptr;
	}

	// Runs script text; answers the error text, "" when it ran.
	std::string Run(const std::string& text)
	{
		if (luaL_dostring(L, text.c_str()) != 0) {
			std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
			lua_pop(L, 1);
			return err;
		}
		return std::string();
	}

	std::string Global(const char* name)
	{
		lua_getglobal(L, name);
		std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1)
			: lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
			: lua_isnil(L, -1) ? "nil" : "?";
		lua_pop(L, 1);
		return v;
	}

	Layer* Make(const std::string& name)
	{
		Layer* l = new Layer(name);
		l->SetHandler(new RecordingHandler(s.rec, name));
		Core::guiManager().AddLayer(l);
		return l;
	}

	ServicesScope s;
	lua_State* L = nullptr;
};

} // namespace

TEST_F(GuiScriptTest, ScreenAndLayerManagerWorkFromScripts)
{
	Make("A");
	Make("B");
	EXPECT_EQ("", Run(
		"missing = GUI:getLayer('Nope') == nil\n"
		"empty = Screen:getMainLayerName()\n"
		"Screen:pushLayer(GUI:getLayer('A'))\n"
		"Screen:pushLayer(GUI:getLayer('Nope'))\n"
		"Screen:pushLayer('Nope')\n"
		"Screen:fadeToLayer(GUI:getLayer('Nope'), '', 0)\n"
		"Screen:appendLayer('B', '', 0)\n"
		"before = Screen:getMainLayerName()\n"));
	EXPECT_EQ("true", Global("missing"));
	EXPECT_EQ("", Global("empty"));
	EXPECT_EQ("A", Global("before"));
	EXPECT_EQ("Слой Nope не найден!", s.rec.errors.back());

	Core::screen().Update(0.0f);
	EXPECT_EQ("", Run(
		"top = Screen:getMainLayerName()\n"
		"shown = Screen:isLayerOnScreen('A')\n"
		"Screen:eliminateLayers(1, '', 0)\n"
		"Screen:RemoveLayer('A')\n"
		"gone = Screen:isLayerOnScreen('A')\n"));
	EXPECT_EQ("B", Global("top"));
	EXPECT_EQ("true", Global("shown"));
	EXPECT_EQ("false", Global("gone"));
}

TEST_F(GuiScriptTest, WidgetsAreReachedThroughTheirLayer)
{
	Layer* a = Make("A");
	auto* w = new ProbeWidget("w", IRect(0, 0, 10, 10), nullptr);
	a->AddWidget(w);
	EXPECT_EQ("", Run(
		"local layer = GUI:getLayer('A')\n"
		"local w = layer:getWidget('w')\n"
		"none = layer:getWidget('x') == nil\n"
		"w:setVisible(false)\n"
		"vis = w:isVisible()\n"
		"w:setUpdate(true)\n"
		"noEffect = w:AddEffect('Sparkle') == nil\n"));
	EXPECT_EQ("true", Global("none"));
	EXPECT_EQ("false", Global("vis"));
	EXPECT_FALSE(w->isVisible());
	EXPECT_TRUE(w->getUpdate());
	EXPECT_EQ("true", Global("noEffect"));
}
