// Layered cut-scenes: loading "mults.xml" on the first "Upload", the script
// calls of the widget and its player, drawing layers into the window under
// the frame picture with the caption, and the four kinds of layer objects.
// Services record what is drawn and called; the script tests at the end run
// the real script state.
#include "EffectTestSupport.h"
#include "GuiTestSupport.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "gui/ControllerManager.h"
#include "gui/GuiBindings.h"
#include "gui/LayerObject.h"
#include "gui/LayeredAnimation.h"
#include "gui/ParticleEffect.h"
#include "render/Animation.h"
#include "render/RenderDevice.h"

extern "C" {
#include <lua.h>
}

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

using filestest::WriteFile;
using guitest::RecordingServices;

namespace {

// One layer of each object kind, and a second layer with a resource picture.
const char* const kMults =
	"<Mults><LayerSet name='Film'>"
	"<Layer name='Back'>"
	"<Texture name='plain' width='40' height='20'/>"
	"<Texture name='sky' texture='#sky'/>"
	"<Effect name='sparks' effect='Endless'/>"
	"<Symbol name='glyph' startFrame='0'/>"
	"<Animation name='bird' animation='birdAnim'/>"
	"<Unknown name='x'/>"
	"<Texture width='5' height='5'/>"
	"</Layer>"
	"<Layer name='Front'><Texture name='sun' texture='#sun'/></Layer>"
	"</LayerSet></Mults>";

// Counts entries equal to the whole text, so "script AnimationReset" does not match an entry with
// arguments added.
int Count(const std::vector<std::string>& v, const std::string& entry)
{
	return static_cast<int>(std::count(v.begin(), v.end(), entry));
}

// The part must occur within a single error, which may be any of those recorded since the list was
// last cleared.
bool HasError(const RecordingServices& rec, const std::string& part)
{
	for (const std::string& e : rec.errors) {
		if (e.find(part) != std::string::npos) return true;
	}
	return false;
}

class CutScene : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The caption is shared by the whole process, so the scene number, place or alpha set by
		// one test would otherwise be drawn in the next.
		cutSceneCaption() = CutSceneCaption();
		// Makes names that were not added below count as missing, which the tests of absent
		// pictures depend on.
		s.rec.unknownTexturesMissing = true;
		Render::Texture* sky = s.rec.AddTexture("#sky", 64, 32);
		sky->name = "sky";
		sky->group = "Mult";
		Render::Texture* sun = s.rec.AddTexture("#sun", 16, 16);
		sun->name = "sun";
		sun->group = "Sun";
		s.rec.AddTexture("#MultBackground", 800, 600)->name = "frame";
		s.rec.AddTexture("#ReceiversSymbols", 1024, 512)->name = "sheet";
		s.rec.animations["birdAnim"] = std::make_shared<Render::Animation>();
		WriteFile("fx.xml", effecttest::LibraryXml("<Effect name='Endless'><ParticleSystem numOfParticles='2'/></Effect>"));
		// The library has to be loaded before any upload, because the "sparks" object looks up
		// "Endless" there when it is built.
		ASSERT_TRUE(LoadEffectLibrary("fx.xml", "Common"));
		WriteFile("mults.xml", kMults);
	}
	// The manager is shared by all tests and holds the players. The widget is a member and is
	// destroyed later, so it must cope with its player already being gone.
	void TearDown() override { Core::controllerManager().Clear(); }

	LayeredAnimation* Make()
	{
		// The new widget is built before reset destroys the old one, so for a moment both exist
		// when a test calls this twice.
		widget.reset(new LayeredAnimation("film", nullptr));
		return widget.get();
	}
	LayeredAnimation* Uploaded()
	{
		Make()->AcceptMessage(Message("Upload"));
		return widget.get();
	}
	template <class T>
	T* Object(const std::string& layer, const std::string& name)
	{
		// Gives null when the object is missing or of another kind, but the layer itself must
		// exist, since getLayer returns null for an unknown name and is used unchecked. It works
		// only after an upload.
		return dynamic_cast<T*>(widget->GetLayerSet().getLayer(layer)->getObject(name));
	}

	effecttest::LibraryScope scope;
	guitest::ServicesScope s;
	// Declared last so that it is destroyed first, while the services and the effect library are
	// still there.
	std::unique_ptr<LayeredAnimation> widget;
};

} // namespace

TEST_F(CutScene, UploadLoadsOnceInTheScriptOrder)
{
	LayeredAnimation* w = Make();
	EXPECT_EQ(w->getPosition().x, 70);
	EXPECT_EQ(w->getPosition().y, 520);
	w->AcceptMessage(Message("Upload"));
	// The second message must add nothing: both AnimationReset entries expected below belong to
	// the first upload, one before and one after AnimationInit. The layer set is published before
	// "mult.lua" runs, so the script can find it.
	w->AcceptMessage(Message("Upload"));
	const std::vector<std::string> expected{"publish Film", "runfile mult.lua", "script AnimationReset",
		"texture #MultBackground", "script AnimationInit", "script AnimationReset"};
	std::vector<std::string> seen;
	for (const std::string& c : s.rec.calls) {
		// Keeps only the steps whose order matters. Calls made for the pictures of single objects
		// are skipped, so a change there does not break the comparison.
		if (c == "publish Film" || c.rfind("runfile", 0) == 0 || c.rfind("script", 0) == 0 ||
			c == "texture #MultBackground") {
			seen.push_back(c);
		}
	}
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(Core::controllerManager().Count(), 1u);

	// Objects by element, in file order; unnamed and unknown ones are left out.
	LayerSet& set = w->GetLayerSet();
	ASSERT_EQ(set.layers.size(), 2u);
	std::vector<std::string> names;
	for (LayerObject* o : set.layers[0]->objects) names.push_back(o->name);
	EXPECT_EQ(names, (std::vector<std::string>{"plain", "sky", "sparks", "glyph", "bird"}));
	EXPECT_EQ(set.getLayer("Nope"), nullptr);
	EXPECT_EQ(set.layers[0]->getObject("nope"), nullptr);
	// The plain rectangle sits at half its size, the resource picture at half its image.
	EXPECT_FLOAT_EQ(Object<LoTexture>("Back", "plain")->x, 20.0f);
	// An object's position is the centre of its picture. For "sky", 64 x 32, that gives y = 32 / 2
	// = 16, so its lower-left corner starts at the layer's origin.
	EXPECT_FLOAT_EQ(Object<LoTexture>("Back", "sky")->y, 16.0f);
}

TEST_F(CutScene, PlayStopAndResetNeedAnUploadFirst)
{
	LayeredAnimation* w = Make();
	w->AcceptMessage(Message("Play"));
	w->AcceptMessage(Message("Reset"));
	w->Draw();
	// Play, Reset and Draw together log a single error, and none of them reaches the script, the
	// viewport or the controller manager.
	EXPECT_EQ(s.rec.errors.size(), 1u);
	EXPECT_TRUE(s.rec.With("script").empty());
	EXPECT_TRUE(s.rec.With("viewport").empty());
	EXPECT_EQ(Core::controllerManager().Count(), 0u);

	w->AcceptMessage(Message("Upload"));
	LayeredAnimationPlayer* player = w->GetPlayer();
	ASSERT_NE(player, nullptr);
	EXPECT_TRUE(player->stopped);
	// Release leaves the player in place, so a later Play still works without a new upload and the
	// pointer taken above stays valid.
	w->AcceptMessage(Message("Release"));
	w->AcceptMessage(Message("Play"));
	EXPECT_FALSE(player->stopped);
	s.rec.calls.clear();
	w->AcceptMessage(Message("Reset"));
	EXPECT_EQ(s.rec.With("script"), std::vector<std::string>{"script AnimationReset"});
	w->AcceptMessage(Message("Stop"));
	EXPECT_TRUE(player->stopped);
}

TEST_F(CutScene, ThePlayerAdvancesEveryObjectThenTheScript)
{
	LayeredAnimation* w = Uploaded();
	LayeredAnimationPlayer* player = w->GetPlayer();
	// Visibility concerns drawing only. The check at the end shows that hidden objects still keep
	// time, so they appear in the right phase when shown again.
	w->GetLayerSet().getLayer("Back")->visible = false;
	s.rec.calls.clear();
	// The player is still stopped, so this step must be lost: after the second update the glyph's
	// time is 0.25 and not 0.5.
	player->Update(0.25f);
	EXPECT_TRUE(s.rec.With("script").empty());

	w->AcceptMessage(Message("Play"));
	player->Update(0.25f);
	EXPECT_EQ(s.rec.With("script"), std::vector<std::string>{"script AnimationDo 0.25"});
	// Objects of a hidden layer go on too.
	EXPECT_FLOAT_EQ(Object<LoSymbol>("Back", "glyph")->GetTime(), 0.25f);
	EXPECT_FALSE(player->IsFinished());
}

TEST_F(CutScene, ScriptFailuresAreLoggedUnderTheirCaller)
{
	// Makes the recorder report these texts as the errors of the two functions, without running
	// any real script.
	s.rec.scriptErrors["AnimationInit"] = "init broke";
	s.rec.scriptErrors["AnimationDo"] = "do broke";
	LayeredAnimation* w = Uploaded();
	// Errors during the upload carry the widget's name, while the player's call in each frame logs
	// with nothing between the brackets. The upload carries on after the failure, which is why
	// both AnimationReset calls are counted below.
	EXPECT_TRUE(HasError(s.rec, "LUA Error calling [film] init broke"));
	w->AcceptMessage(Message("Play"));
	w->GetPlayer()->Update(0.1f);
	EXPECT_TRUE(HasError(s.rec, "LUA Error calling [] do broke"));
	// Loading went on after the failure.
	EXPECT_EQ(Count(s.rec.calls, "script AnimationReset"), 2);
}

TEST_F(CutScene, AMissingOrEmptyLayerFileGivesAnEmptySet)
{
	for (const char* content : {"", "<Mults><Other/></Mults>", "<Mults"}) {
		SCOPED_TRACE(content);
		if (*content == '\0') {
			// This row stands for a missing file, so the one written by SetUp has to be removed.
			// The others are a file without a layer set and one that breaks off.
			std::remove("mults.xml");
		} else {
			WriteFile("mults.xml", content);
		}
		s.rec.errors.clear();
		LayeredAnimation* w = Uploaded();
		EXPECT_TRUE(w->GetLayerSet().layers.empty());
		EXPECT_TRUE(HasError(s.rec, "the cut-scene has no layers"));
		// The player is made even for an empty set, so later messages and Draw need no special
		// case.
		ASSERT_NE(w->GetPlayer(), nullptr);
		w->Draw();
		// Each turn starts from nothing: the widget goes first, then the manager drops the player.
		widget.reset();
		Core::controllerManager().Clear();
	}
}

TEST_F(CutScene, DrawsTheLayersInTheWindowThenTheFrameAndTheCaption)
{
	LayeredAnimation* w = Uploaded();
	// Moves the layer and not the object, so it must show up as a translation around "sun", whose
	// own rectangle stays centred on 0.
	w->GetLayerSet().getLayer("Front")->x = 7;
	SetIdTextScene(8, 100, 50);
	s.rec.calls.clear();
	w->Draw();
	const std::vector<std::string>& c = s.rec.calls;
	// Gives the index of the first equal entry, or c.size() when there is none, which is what the
	// check for "rect none" below compares against. Comparing two indexes tells which call came
	// first.
	auto at = [&c](const std::string& entry) { return std::find(c.begin(), c.end(), entry) - c.begin(); };
	// The viewport is opened before anything else, so the layers are clipped to the window. The
	// frame and the caption come after "viewport end" and are free to cover the whole screen.
	EXPECT_EQ(at("viewport 150 28 500 340"), 0);
	EXPECT_LT(at("uploadgroup Mult"), at("rect sky -32 -16 64 32 0 1 0 1"));
	EXPECT_LT(at("translate 7 0"), at("rect sun -8 -8 16 16 0 1 0 1"));
	EXPECT_LT(at("rect sun -8 -8 16 16 0 1 0 1"), at("viewport end"));
	EXPECT_LT(at("viewport end"), at("background 0 0"));
	EXPECT_LT(at("background 0 0"), at("text Scene_9"));
	// A picture without a texture: its own size, untextured, about its centre.
	EXPECT_NE(at("rect none -20 -10 40 20 0 1 0 1"), static_cast<long>(c.size()));
	EXPECT_EQ(s.rec.With("uploadres"), std::vector<std::string>{"uploadres birdAnim"});

	// The caption table: 8 and 9 cross, 30 is "Scene_3a", 0 has none.
	const std::pair<int, const char*> captions[] = {
		{1, "Scene_1"}, {7, "Scene_7"}, {8, "Scene_9"}, {9, "Scene_8"}, {10, "Scene_10"}, {30, "Scene_3a"},
		{0, ""}, {11, ""}, {3, "Scene_3"}};
	for (const auto& entry : captions) {
		EXPECT_EQ(SceneCaptionTextId(entry.first), entry.second) << entry.first;
	}
	// Scene 0 has no caption, so neither text nor alpha may be touched. An alpha pushed without
	// text would be needless work on the shared drawing state.
	SetIdTextScene(0, 0, 0);
	s.rec.calls.clear();
	w->Draw();
	EXPECT_TRUE(s.rec.With("text").empty());
	EXPECT_TRUE(s.rec.With("pushAlpha").empty());
	EXPECT_EQ(w->QueryState(Message("GetCurrentScene")).getVariables().getInt("SceneNumber"), 0);
}

TEST_F(CutScene, HidingALayerReleasesItAndShowingItUploadsAgain)
{
	LayeredAnimation* w = Uploaded();
	AnimLayer* back = w->GetLayerSet().getLayer("Back");
	w->Draw();
	w->Draw();
	// Two draws give one upload: the layer remembers that its resources are in and asks again only
	// after a change.
	EXPECT_EQ(Count(s.rec.calls, "uploadgroup Mult"), 1);
	back->visible = false;
	s.rec.calls.clear();
	w->Draw();
	w->Draw();
	// The release happens in the first draw after hiding and is not repeated in the second.
	// Changing the flag alone does nothing until the next Draw.
	EXPECT_EQ(Count(s.rec.calls, "releasegroup Mult"), 1);
	EXPECT_TRUE(s.rec.With("rect sky").empty());
	back->visible = true;
	w->Draw();
	// The list was cleared after hiding, so this counts just the upload caused by showing the
	// layer again.
	EXPECT_EQ(Count(s.rec.calls, "uploadgroup Mult"), 1);
	EXPECT_EQ(s.rec.With("rect sky").size(), 1u);
}

TEST_F(CutScene, PicturesMirrorOnceAndBlendAsTold)
{
	Uploaded();
	LoTexture* sky = Object<LoTexture>("Back", "sky");
	// The 64 x 32 picture becomes 128 x 64 about its centre, so unmirrored it would start at -64,
	// -32. Mirroring starts it at the opposite edge with a negative width: 64, -32, -128, 64.
	sky->scale = 2.0f;
	sky->Do("WrapH");
	sky->Draw();
	const std::vector<std::string> once = s.rec.With("rect sky");
	// Setting the mirror again must not turn the picture back, so a script may send "WrapH" in
	// every frame. The unknown command after it is ignored.
	sky->Do("WrapH");
	sky->Do("Nonsense");
	sky->Draw();
	// The list was not cleared, so it holds the rectangles of both draws.
	const std::vector<std::string> twice = s.rec.With("rect sky");
	ASSERT_EQ(twice.size(), 2u);
	EXPECT_EQ(once.front(), "rect sky 64 -32 -128 64 0 1 0 1");
	EXPECT_EQ(twice[0], twice[1]);

	sky->Do("WrapV");
	sky->Do("Additive");
	s.rec.calls.clear();
	sky->Draw();
	EXPECT_EQ(s.rec.With("rect sky"), std::vector<std::string>{"rect sky 64 32 -128 -64 0 1 0 1"});
	EXPECT_EQ(s.rec.calls.front(), "additive");
	// Normal blending is restored as the last call, so an additive picture does not affect
	// whatever is drawn after it.
	EXPECT_EQ(s.rec.calls.back(), "normal blend");
	sky->Do("Alpha");
	EXPECT_FALSE(sky->IsAdditive());

	// Rotation about the pivot: moved there, turned, then the rectangle
	// widened by the pivot offset.
	sky->rotX = 4.0f;
	sky->angle = 30.0f;
	s.rec.calls.clear();
	sky->Draw();
	// The pivot offset is scaled too: 4 * 2 = 8. The translation is 32 + 8 = 40, and the
	// rectangle's edge moves from 64 to 72, which cancels the shift when the angle is 0.
	EXPECT_EQ(s.rec.With("translate"), std::vector<std::string>{"translate 40 16"});
	EXPECT_EQ(s.rec.With("rotate"), std::vector<std::string>{"rotate 30"});
	EXPECT_EQ(s.rec.With("rect sky"), std::vector<std::string>{"rect sky 72 32 -128 -64 0 1 0 1"});
}

TEST_F(CutScene, SymbolsStepThroughTheSheet)
{
	// (start cell, time) -> cell: 40 cells a cycle, 0.7 cycles a second.
	const struct { int start; float time; int cell; } cases[] = {
		{0, 0.0f, 0}, {0, 0.5f, 14}, {0, 1.0f, 28}, {0, 1.5f, 2}, {19, 0.0f, 19}, {5, 0.5f, 19}};
	for (const auto& c : cases) {
		// 40 * 0.7 = 28 cells a second, cut to one cycle of 40. At 1.5 s that is 42, so cell 2,
		// and a start cell of 5 at 0.5 s gives 5 + 14 = 19.
		EXPECT_EQ(LoSymbol::CellAt(c.start, c.time), c.cell) << c.start << " at " << c.time;
	}
	Uploaded();
	LoSymbol* glyph = Object<LoSymbol>("Back", "glyph");
	glyph->Update(0.5f);
	// Pictures enlarge their rectangle, but a symbol keeps its 52 x 52 one and scales through the
	// transform, so the recorder shows "scale 2" beside an unchanged size.
	glyph->scale = 2.0f;
	glyph->Draw();
	// Cell 14: column 14 of the top row.
	EXPECT_EQ(s.rec.With("rect sheet"),
		std::vector<std::string>{"rect sheet -26 -26 52 52 0.7109 0.7617 0.8984 1"});
	EXPECT_EQ(s.rec.With("scale"), std::vector<std::string>{"scale 2"});
	// A row holds 19 cells, so cell 19 begins the second row and cell 20 is its second column,
	// starting at 52 pixels. The row's upper edge lies one cell below the top of the sheet.
	const FRect second = LoSymbol::CellUV(20);
	EXPECT_NEAR(second.xStart, 52.0f / 1024.0f, 1e-6);
	EXPECT_NEAR(second.yEnd, 1.0f - 52.0f / 512.0f, 1e-6);
}

TEST_F(CutScene, EffectsFinishAndComeBackOnReset)
{
	Uploaded();
	LoEffect* sparks = Object<LoEffect>("Back", "sparks");
	ASSERT_NE(sparks->GetEffect(), nullptr);
	sparks->Do("Finish");
	EXPECT_EQ(sparks->GetEffect(), nullptr);
	// Without an effect, drawing and updating must simply do nothing, as a script may finish an
	// effect at any time.
	sparks->Draw();
	sparks->Update(0.1f);
	// Set while there is no effect, so the one made by "Reset" has to take its place from the
	// object and not from an earlier effect.
	sparks->x = 12.0f;
	sparks->Do("Reset");
	ASSERT_NE(sparks->GetEffect(), nullptr);
	EXPECT_FLOAT_EQ(sparks->GetEffect()->x, 12.0f);
	EXPECT_EQ(sparks->GetEffect()->elapsed, 0.0f);
	sparks->GetEffect()->Update(0.5f);
	// With a living effect, "Reset" starts it over: its time goes from 0.5 back to 0.
	sparks->Do("Reset");
	EXPECT_EQ(sparks->GetEffect()->elapsed, 0.0f);
}

TEST_F(CutScene, BrokenObjectsAreLeftOutOrDrawNothing)
{
	WriteFile("mults.xml",
		"<Mults><LayerSet name='Bad'><Layer name='L'>"
		"<Symbol name='noStart'/><Symbol name='minus' startFrame='-3'/>"
		"<Texture name='gone' texture='#gone'/><Effect name='fx' effect='Nope'/>"
		"<Animation name='anim' animation='nope'/>"
		"</Layer></LayerSet></Mults>");
	s.rec.textures.erase("#MultBackground");
	LayeredAnimation* w = Uploaded();
	AnimLayer* l = w->GetLayerSet().getLayer("L");
	// Of the five elements only the two symbols are dropped, for want of a usable start cell. The
	// picture, the effect and the animation stay as objects that draw nothing, so a script can
	// still address them by name.
	ASSERT_EQ(l->objects.size(), 3u);
	EXPECT_TRUE(HasError(s.rec, "Symbol \"noStart\" has no usable \"startFrame\""));
	EXPECT_TRUE(HasError(s.rec, "Symbol \"minus\" has no usable \"startFrame\""));
	EXPECT_TRUE(HasError(s.rec, "there is no texture \"#gone\""));
	EXPECT_TRUE(HasError(s.rec, "there is no animation \"nope\""));
	EXPECT_TRUE(HasError(s.rec, "no frame picture \"#MultBackground\""));
	EXPECT_EQ(Object<LoEffect>("L", "fx")->GetEffect(), nullptr);
	// Resetting looks the effect up again, and an unknown name must leave the object empty.
	Object<LoEffect>("L", "fx")->Do("Reset");
	EXPECT_EQ(Object<LoEffect>("L", "fx")->GetEffect(), nullptr);
	s.rec.calls.clear();
	w->Draw();
	EXPECT_TRUE(s.rec.With("rect").empty());
	EXPECT_TRUE(s.rec.With("background").empty());
}

TEST_F(CutScene, ADeletedWidgetEndsItsPlayer)
{
	LayeredAnimation* w = Uploaded();
	w->AcceptMessage(Message("Play"));
	// The player has to be running and known to the manager here, or the missing AnimationDo below
	// would prove nothing about the deleted widget.
	Core::controllerManager().FlushNew();
	s.rec.calls.clear();
	widget.reset();
	Core::controllerManager().Update(0.1f);
	EXPECT_EQ(Core::controllerManager().Count(), 0u);
	EXPECT_TRUE(s.rec.With("script AnimationDo").empty());

	// And the other way round: a cleared manager leaves the widget without player.
	w = Uploaded();
	Core::controllerManager().Clear();
	EXPECT_EQ(w->GetPlayer(), nullptr);
	// A widget whose player was taken away must ignore this message.
	w->AcceptMessage(Message("Play"));
}

// ---- with the script state -------------------------------------------------------

namespace {

class CutSceneScript : public CutScene
{
protected:
	void SetUp() override
	{
		// The base fixture goes first, as it installs the services and writes the layer file. The
		// script state is opened and given the engine's functions before realScripts lets the
		// recorder run anything in it.
		CutScene::SetUp();
		InstallGuiScriptHooks();
		L = Core::OpenLuaState();
		Core::RegisterEngineScriptApi(L);
		s.rec.realScripts = true;
	}
	void TearDown() override
	{
		// The widget and its player go while the script state is still open, since both may call
		// into it. The base TearDown clears the manager again, which is harmless when it is empty.
		widget.reset();
		Core::controllerManager().Clear();
		Core::CloseLuaState();
		CutScene::TearDown();
	}
	lua_State* L = nullptr;
};

} // namespace

TEST_F(CutSceneScript, TheScriptMovesObjectsAndLayersThroughTheSetTable)
{
	WriteFile("mult.lua",
		"function AnimationInit() inits = (inits or 0) + 1 end\n"
		"function AnimationReset() Film.Back.sky.x = 1 end\n"
		"function AnimationDo(dt)\n"
		"  local back = Film.Back.layer\n"
		"  back.isVisible = false\n"
		"  back:getObject('sky').angle = 45\n"
		"  Film.Front.sun.color = Color(255, 255, 255, 128)\n"
		"  Film.Front.sun:Do('WrapH')\n"
		"  missingObject = back:getObject('nope') == nil\n"
		"  SetIdTextScene(30, 12, 34)\n"
		"  SetAlpha(100)\n"
		"  SetSpeed(9)\n"
		"  step = dt\n"
		"end\n");
	LayeredAnimation* w = Uploaded();
	w->AcceptMessage(Message("Upload"));
	// The text after << is evaluated only if the check fails, and then there is at least one
	// error, so front() is never called on an empty list.
	EXPECT_TRUE(s.rec.errors.empty()) << s.rec.errors.front();
	// The script's AnimationReset put "sky" at 1, replacing its starting position of 64 / 2 = 32.
	EXPECT_FLOAT_EQ(Object<LoTexture>("Back", "sky")->x, 1.0f);
	w->AcceptMessage(Message("Play"));
	w->GetPlayer()->Update(0.5f);
	EXPECT_TRUE(s.rec.errors.empty()) << s.rec.errors.front();

	// The script changed a field of the layer table, and the C++ layer itself shows it, so the
	// tables refer to the live objects and not to copies.
	EXPECT_FALSE(w->GetLayerSet().getLayer("Back")->visible);
	EXPECT_FLOAT_EQ(Object<LoTexture>("Back", "sky")->angle, 45.0f);
	EXPECT_EQ(Object<LoTexture>("Front", "sun")->color.alpha, 128);
	EXPECT_TRUE(Object<LoTexture>("Front", "sun")->IsMirroredH());
	EXPECT_EQ(w->QueryState(Message("GetCurrentScene")).getVariables().getInt("SceneNumber"), 30);
	const CutSceneCaption& c = cutSceneCaption();
	EXPECT_EQ(c.x, 12);
	EXPECT_EQ(c.y, 34);
	EXPECT_EQ(c.alpha, 100);
	EXPECT_EQ(c.speed, 9);
	lua_getglobal(L, "inits");
	// Two uploads were sent, but AnimationInit ran once.
	EXPECT_EQ(lua_tointeger(L, -1), 1);
	lua_getglobal(L, "missingObject");
	EXPECT_TRUE(lua_toboolean(L, -1));
	lua_getglobal(L, "step");
	EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), 0.5f);
	// Each lua_getglobal above left one value on the stack, so three are taken off.
	lua_pop(L, 3);

	s.rec.calls.clear();
	w->Draw();
	EXPECT_EQ(s.rec.With("text"), std::vector<std::string>{"text Scene_3a"});
	// The script's alpha of 100 is passed on as a fraction: 100 / 255 = 0.3922.
	EXPECT_EQ(s.rec.With("pushAlpha"), std::vector<std::string>{"pushAlpha 0.3922"});
}

TEST_F(CutSceneScript, AMissingScriptFunctionIsReportedWithTheWidgetsName)
{
	WriteFile("mult.lua", "function AnimationReset() end\n");
	Uploaded();
	EXPECT_TRUE(HasError(s.rec, "LUA Error calling [film]"));
	// AnimationReset exists and runs before and after the failed AnimationInit, so exactly one
	// error is expected.
	EXPECT_EQ(s.rec.errors.size(), 1u);
}

// ---- drawn offscreen -------------------------------------------------------------

namespace {

// The engine's drawing with textures from a table; scripts quiet.
class PixelServices : public GUI::Services
{
public:
	std::map<std::string, std::unique_ptr<Render::Texture>> textures;
	Render::Texture* GetTexture(const std::string& name) override
	{
		auto it = textures.find(name);
		// Unknown names give null. The map owns the textures, so a pointer stays good as long as
		// the services live.
		return it != textures.end() ? it->second.get() : nullptr;
	}
	void RunLuaFile(const std::string&) override {}
	// Reports success for any function, so the widget goes through its upload without a script
	// file or logged script errors.
	bool CallScriptFunction(const std::string&, const std::vector<float>&, std::string&) override { return true; }
	void PublishLayerSet(LayerSet&) override {}
	void UploadGroup(const std::string&) override {}
	void ReleaseGroup(const std::string&) override {}
};

std::vector<uint8_t> PixelAt(int x, int y)
{
	std::vector<uint8_t> p;
	// Reads one pixel from the finished picture, with x and y counted from the lower-left corner
	// of the screen.
	renderDevice.GetDevice().ReadBackBuffer(x, y, 1, 1, p);
	return p;
}

} // namespace

TEST(CutScenePixels, LayersShowThroughTheFramesWindowAndSymbolsCountFromTheTopLeft)
{
	if (!guitest::EnsureRenderWindow()) {
		GTEST_SKIP() << "no offscreen GL";
	}
	filestest::ScratchFolder folder;
	PixelServices services;
	GUI::SetServices(&services);
	const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), grey(90, 90, 90, 255);
	services.textures["#pic"] = guitest::MakeGlTexture(20, 20, [&](int, int) { return red; });
	// The sheet's top-left cell is green, the one below it blue.
	services.textures["#ReceiversSymbols"] = guitest::MakeGlTexture(1024, 512, [&](int x, int y) {
		// The texture's y counts from the bottom, so the top cell starts at 512 - 52 = 460 and the
		// one below it at 460 - 52 = 408.
		if (x < 52 && y >= 460) return green;
		if (x < 52 && y >= 408) return blue;
		return Color(0, 0, 0, 255);
	});
	// The frame covers everything but the window: 500 x 340 at 150 from
	// the left and 28 from the top.
	services.textures["#MultBackground"] = guitest::MakeGlTexture(800, 600, [&](int x, int y) {
		// The same window counted from the bottom: its top is at 600 - 28 = 572 and its lower edge
		// at 572 - 340 = 232. Inside it the frame is fully transparent, so the layers show
		// through.
		const bool window = x >= 150 && x < 650 && y >= 232 && y < 572;
		return window ? Color(0, 0, 0, 0) : grey;
	});
	WriteFile("mults.xml",
		"<Mults><LayerSet name='P'><Layer name='L'>"
		"<Texture name='pic' texture='#pic'/><Texture name='edge' texture='#pic'/>"
		"<Symbol name='glyph' startFrame='0'/><Symbol name='below' startFrame='19'/>"
		"</Layer></LayerSet></Mults>");
	{
		LayeredAnimation w("cut", nullptr);
		w.AcceptMessage(Message("Upload"));
		AnimLayer* l = w.GetLayerSet().getLayer("L");
		ASSERT_EQ(l->objects.size(), 4u);
		l->getObject("pic")->x = 100;
		l->getObject("pic")->y = 100;
		// The picture is 20 wide, so it covers -15 to 5 in the layer, which is 135 to 155 on the
		// screen. The window begins at 150, and both sides of that edge are tested below.
		l->getObject("edge")->x = -5;  // half outside the window
		l->getObject("edge")->y = 100;
		l->getObject("glyph")->x = 300;
		l->getObject("glyph")->y = 200;
		l->getObject("below")->x = 400;
		l->getObject("below")->y = 200;

		// Earlier drawing may have left any colour, blend mode or viewport on the shared device,
		// so each is set before the scene begins.
		renderDevice.SetColorARGB(0xFFFFFFFF);
		renderDevice.SetAlphaBlending(true);
		renderDevice.SetBlendMode(0);
		renderDevice.ResetViewport();
		renderDevice.BeginScene();
		renderDevice.Begin2D();
		w.DrawAll();
		renderDevice.End2D();
		renderDevice.EndScene();
	}
	// The widget is gone by now, since its block has ended. The services are a local object, so
	// the pointer to them must not outlive this test.
	GUI::SetServices(nullptr);
	Core::controllerManager().Clear();

	auto is = [](const std::vector<uint8_t>& p, int r, int g, int b) {
		// Allows a difference of 3 in each channel for rounding on the graphics card, and treats a
		// failed read with too few bytes as no match.
		return p.size() >= 3 && std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 && std::abs(p[2] - b) <= 3;
	};
	// The window's lower-left corner is the layers' origin.
	EXPECT_TRUE(is(PixelAt(250, 332), 255, 0, 0));   // the picture, moved into the window
	EXPECT_TRUE(is(PixelAt(152, 332), 255, 0, 0));   // the part of "edge" inside the window
	EXPECT_TRUE(is(PixelAt(146, 332), 90, 90, 90));  // the rest lies under the frame
	EXPECT_TRUE(is(PixelAt(450, 432), 0, 255, 0));   // cell 0
	EXPECT_TRUE(is(PixelAt(550, 432), 0, 0, 255));   // cell 19, the next row down
	// This point is below the window's lower edge at 232, so it shows the frame.
	EXPECT_TRUE(is(PixelAt(400, 100), 90, 90, 90));
}

TEST(CutScenePixels, AFilePictureGoesBackToItsPlaceWhenItsLayerShowsAgain)
{
	if (!guitest::EnsureRenderWindow()) {
		GTEST_SKIP() << "no offscreen GL";
	}
	filestest::ScratchFolder folder;
	PixelServices services;
	GUI::SetServices(&services);
	WriteFile("mults.xml", "<Mults><LayerSet name='F'><Layer name='L'><Texture name='box' texture='" +
		std::string(HM_TEST_DATA) + "/gui/box.png'/></Layer></LayerSet></Mults>");
	{
		LayeredAnimation w("cut", nullptr);
		w.AcceptMessage(Message("Upload"));
		AnimLayer* l = w.GetLayerSet().getLayer("L");
		auto* box = dynamic_cast<LoTexture*>(l->getObject("box"));
		ASSERT_NE(box, nullptr);
		// A picture named by a file has no size until the first draw loads it, so its centre
		// position cannot be set at the "Upload" message as it is for resource pictures.
		EXPECT_EQ(box->GetTexture(), nullptr);  // made at the first upload
		w.Draw();
		ASSERT_NE(box->GetTexture(), nullptr);
		const float homeX = box->GetTexture()->imageWidth / 2.0f;
		EXPECT_GT(homeX, 0.0f);
		EXPECT_FLOAT_EQ(box->x, homeX);
		box->x = 300.0f;
		l->visible = false;
		w.Draw();
		// Hiding the layer frees the device texture but keeps the Texture object, and the position
		// of 300 is left alone until the next upload.
		EXPECT_EQ(box->GetTexture()->deviceTexture, 0u);
		EXPECT_FLOAT_EQ(box->x, 300.0f);
		l->visible = true;
		w.Draw();
		EXPECT_NE(box->GetTexture()->deviceTexture, 0u);
		// Loading the picture again sets its position again, so a move made before hiding is lost.
		// A script that relies on its own position must set it after the layer is shown.
		EXPECT_FLOAT_EQ(box->x, homeX);
	}
	GUI::SetServices(nullptr);
	Core::controllerManager().Clear();
}
