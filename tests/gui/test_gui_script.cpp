/*
 * Runs short Lua texts against the GUI objects and checks the effect from both sides: in globals
 * the script leaves behind and in the C++ widgets, screen and controllers it reached. The fixture
 * opens a Lua state with the script API for each test, and empties the shared layer and message
 * managers afterwards, since those outlive a test. Run returns the error text, so comparing it
 * with "" also prints the Lua error when a script fails. A script's locals end with its chunk, so
 * values for Global must be Lua globals.
 */
#include "GuiTestSupport.h"
#include "gui/ControllerFactory.h"
#include "gui/ControllerManager.h"
#include "gui/GUIManager.h"
#include "gui/GuiBindings.h"
#include "gui/ScreenImpl.h"
#include "core/LuaBridge.h"
#include "app/EngineScriptApi.h"
#include "core/ScriptApi.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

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
		// Script files are then really run besides being noted: the include test needs both the
		// "runfile" entries and the globals set by those files.
		s.rec.realScripts = true;
		ProbeWidget::sink = &s.rec;
	}
	void TearDown() override
	{
		// Layers can hold handlers that live in Lua, so they go while the state is still open.
		Core::guiManager().DeleteAllLayers();
		Core::messageManager.ClearAll();
		Core::CloseLuaState();
		// The sink is static and points into this fixture's recorder, so it must not outlive the
		// fixture.
		ProbeWidget::sink = nullptr;
	}

	// Runs script text; answers the error text, "" when it ran.
	std::string Run(const std::string& text)
	{
		if (luaL_dostring(L, text.c_str()) != 0) {
			// Copied before the pop, because Lua may free the string once it is off the stack. An
			// error value that is neither string nor number gives a null pointer, hence the "?".
			std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
			lua_pop(L, 1);
			return err;
		}
		return std::string();
	}

	// Reads a global as text and leaves the stack as it was. lua_isstring also accepts numbers, so
	// 5 comes back as "5"; an unset global gives "nil", which keeps it apart from an empty string,
	// and a table gives "?".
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
	// A missing layer is passed as nil, as a name and to a fade. None of these may raise a Lua
	// error or displace A. "before" is read after appendLayer and still says A.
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

	// The appended layer comes to the top during an update; a step of zero is enough because its
	// fade time was 0.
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
	// A null pointer from C++ must reach Lua as nil, or the "== nil" tests for the unknown widget
	// and effect would fail.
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
	// Read from the C++ object, which shows that the script changed this widget and not a copy.
	EXPECT_FALSE(w->isVisible());
	EXPECT_TRUE(w->getUpdate());
	EXPECT_EQ("true", Global("noEffect"));
}

namespace {

// Whether another thread could take the screen's lock now.
bool ScreenLockFree()
{
	// Asked from a new thread, because the caller may hold the lock itself: a recursive mutex
	// would let it in again, and with a plain one the attempt is undefined. try_lock does not
	// wait, so get() cannot deadlock.
	return std::async(std::launch::async, [] {
		if (!Core::ScreenLock().try_lock())
			return false;
		Core::ScreenLock().unlock();
		return true;
	}).get();
}

// A widget that answers the "Text" query with its own text, and notes
// whether the screen's lock was free while a script reached it.
class AnsweringWidget : public GUI::Widget
{
public:
	explicit AnsweringWidget(const std::string& name) : GUI::Widget(name) {}
	void AcceptMessage(const Message& m) override
	{
		received.push_back(m.getPublisher() + "/" + m.getData());
		// Counts the calls that came in without the lock, so the wanted total is 0.
		unlocked += ScreenLockFree() ? 1 : 0;
	}
	Message QueryState(const Message& q) override
	{
		unlocked += ScreenLockFree() ? 1 : 0;
		return q.is("Text") ? Message(getName(), "hello") : Message();
	}
	std::vector<std::string> received;
	int unlocked = 0;
};

// Goes up in the constructor and down in the destructor, so a leak leaves it above 0 and a second
// delete below.
int blinkAlive = 0;

class Blink : public IController
{
public:
	explicit Blink(const VariableSet& params) : IController("Blink"), _left(const_cast<VariableSet&>(params).getInt("frames"))
	{
		++blinkAlive;
	}
	~Blink() override { --blinkAlive; }
	void Update(float) override { --_left; }
	bool IsFinished() override { return _left <= 0; }

private:
	int _left;
};

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

} // namespace

TEST_F(GuiScriptTest, IncludesRunBeforeLayersAndScriptHandlersGetInitAndDeinit)
{
	guitest::RegisterProbeType();
	// The include paths are made absolute so the test does not depend on
	// the working folder.
	const std::string dir = std::string(HM_TEST_DATA) + "/gui";
	std::string text = ReadText(dir + "/scripted.xml");
	for (size_t p; (p = text.find("@DIR@")) != std::string::npos;) {
		text.replace(p, 5, dir);
	}
	const std::string path = std::string(HM_BINARY_DIR) + "/gui_scripted_layers.xml";
	// The temporary stream closes at the end of this statement, so the file is complete before
	// LoadLayers opens it.
	std::ofstream(path) << text;

	Core::guiManager().LoadLayers(path);
	EXPECT_EQ("first;second;", Global("order"));
	const std::vector<std::string> runs = s.rec.With("runfile");
	ASSERT_EQ(2u, runs.size());
	// The first two calls of the whole record are the includes, so no other recorded call came
	// before them.
	EXPECT_EQ("runfile", s.rec.calls[0].substr(0, 7));
	EXPECT_EQ("runfile", s.rec.calls[1].substr(0, 7));

	EXPECT_EQ("", Run("Screen:pushLayer('Scripted')\nScreen:popLayer()"));
	EXPECT_EQ("first;second;Layer:Init;Layer:Deinit;", Global("order"));
}

TEST_F(GuiScriptTest, ScriptsTalkToTheWidgetsOwnHandlers)
{
	Layer* a = Make("A");
	auto* w = new AnsweringWidget("w");
	a->AddWidget(w);
	EXPECT_EQ("", Run(
		"local w = GUI:getLayer('A'):getWidget('w')\n"
		"w:AcceptMessage(Message('Set', 'abc'))\n"
		"local answer = w:QueryState(Message('Text'))\n"
		"answerName = answer:getPublisher()\n"
		"answerData = answer:getData()\n"
		"empty = w:QueryState(Message('Other')):getPublisher()\n"
		"w:setPosition(IPoint(3, 4))\n"
		"w:setColor(Color(1, 2, 3, 4))\n"));
	EXPECT_EQ(std::vector<std::string>{"Set/abc"}, w->received);
	EXPECT_EQ("w", Global("answerName"));
	EXPECT_EQ("hello", Global("answerData"));
	EXPECT_EQ("", Global("empty"));
	EXPECT_EQ(3, w->getPosition().x);
	EXPECT_EQ(4, w->getHitRect().y);
	EXPECT_EQ(4, w->getColor().alpha);
	// Scripts run on the loading thread too, beside the main thread's
	// update and drawing: they reach a widget under the screen's lock.
	EXPECT_EQ(0, w->unlocked);
}

TEST_F(GuiScriptTest, ControllersMadeByNameRunUntilFinishedUnderTheManager)
{
	Core::controllerFactory().Register("Blink", [](const VariableSet& p) -> IController* { return new Blink(p); });
	EXPECT_EQ("", Run(
		"missing = controlFactory:Create('NoSuchType', VariableSet()) == nil\n"
		"local p = VariableSet()\n"
		"p:setInt('frames', 2)\n"
		"kernel:addController(controlFactory:Create('Blink', p))\n"));
	EXPECT_EQ("true", Global("missing"));
	EXPECT_EQ(1, blinkAlive);
	Core::ControllerManager& m = Core::controllerManager();
	m.FlushNew();   // its first step, with no time: one frame left
	m.Update(0.1f); // the last frame
	// With 2 frames the count went 2, 1, 0. The manager asks before it steps, so the controller
	// outlives its last frame until the next update.
	EXPECT_EQ(1, blinkAlive);
	m.Update(0.1f); // reports finished and is deleted in the same update
	EXPECT_EQ(0, blinkAlive);
	// The script's reference is gone with the state, without a second delete.
	lua_gc(L, LUA_GCCOLLECT, 0);
	EXPECT_EQ(0, blinkAlive);
}

TEST_F(GuiScriptTest, SnapshotsCallTheTwoScriptFunctions)
{
	Make("A");
	Make("B");
	// Clear and the push of B change the screen between storing and loading, so A on top can only
	// come from the snapshot. The 5 travels from the first function into the second.
	EXPECT_EQ("", Run(
		"function GetFadeScreensNumber() return 5 end\n"
		"function SetFadeScreensNumber(n) restored = n end\n"
		"Screen:pushLayer('A')\n"
		"Screen:StoreSnapShot()\n"
		"Screen:Clear()\n"
		"Screen:pushLayer('B')\n"
		"Screen:LoadSnapShot()\n"
		"top = Screen:getMainLayerName()\n"));
	EXPECT_EQ("5", Global("restored"));
	EXPECT_EQ("A", Global("top"));

	// Without the functions both calls still return.
	EXPECT_EQ("", Run(
		"GetFadeScreensNumber = nil\nSetFadeScreensNumber = nil\n"
		"Screen:StoreSnapShot()\nScreen:LoadSnapShot()\nafter = Screen:getMainLayerName()\n"));
	EXPECT_EQ("A", Global("after"));
}
