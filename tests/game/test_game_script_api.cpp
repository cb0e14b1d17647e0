// The game's script API, driven by the Lua suites of tests/data/game_api/:
// each suite calls the bound functions and methods on stand-in people, a
// stand-in ranch scene and a test hub, and checks what reached them. The
// stand-ins record each call as one line, "Class.Operation(arguments)".
#include "fauna/Dog.h"
#include "base/GameInfo.h"
#include "program/GameScriptApi.h"
#include "program/GameScriptFunctions.h"
#include "ranch/Garden.h"
#include "people/Linda.h"
#include "people/LittlePeople.h"
#include "trophies/Morpher.h"
#include "program/MyApplication.h"
#include "people/Tom.h"

#include "GameTestSupport.h"

#include "app/EngineScriptApi.h"
#include "app/Timer.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "gui/Widget.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> calls;

std::string Arg(const std::string& text) { return text; }
// A bare char pointer passed to Arg would pick this overload, because pointer to bool is a
// standard conversion and beats the one to std::string. Text to be recorded therefore has to be a
// std::string already.
std::string Arg(bool value) { return value ? "true" : "false"; }
std::string Arg(int value) { return std::to_string(value); }
std::string Arg(float value)
{
    // "%g" keeps six significant digits and drops trailing zeros, so 1.0f is recorded as "1" and
    // 0.25f as "0.25". Expected lines in the suites have to use that form.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
// Written with a space between the coordinates, so that a comma separates whole arguments only: a
// walk to (3, 4) with 1 and 0.5 is recorded as "(3 4), 1, 0.5".
std::string Arg(const IPoint& p) { return "(" + Arg(p.x) + " " + Arg(p.y) + ")"; }
std::string Arg(const Message& m)
{
    // The two variables below are added only when the message carries them; other variables leave
    // no trace in the record. Publisher "A", data "B" and a true needAction give "Message(A, B,
    // needAction=true)".
    std::string text = "Message(" + m.getPublisher() + ", " + m.getData();
    VariableSet vars = m.getVariables();
    if (vars.findName("needAction"))
        text += ", needAction=" + Arg(vars.getBool("needAction"));
    if (vars.findName("time"))
        text += ", time=" + Arg(vars.getFloat("time"));
    return text + ")";
}

// Ends the recursion of the template below, and serves calls without arguments. It has to be
// declared before the template: the argument is a std::string, so lookup at instantiation would
// search namespace std and not this one.
void Join(std::string&) {}
template <class First, class... Rest>
void Join(std::string& out, const First& first, const Rest&... rest)
{
    // A non-empty list stands for "not the first argument". A leading empty text thus leaves no
    // mark: "" followed by 3 gives "3".
    if (!out.empty())
        out += ", ";
    out += Arg(first);
    Join(out, rest...);
}

// Builds the line that the suites compare: who "Tom", operation "ShowDream" and the text "x" give
// "Tom.ShowDream(x)", and no arguments give empty brackets.
template <class... Args>
void Record(const std::string& who, const char* operation, const Args&... args)
{
    std::string list;
    Join(list, args...);
    calls.push_back(who + "." + operation + "(" + list + ")");
}

// __func__ is expanded inside the overriding method, so the line carries that method's own name.
// The explicit this-> is needed because the base class of RecordingPerson is a template parameter.
// REC0 exists because an empty argument list would leave a stray comma in REC.
#define REC(...) Record(this->GetPersonName(), __func__, __VA_ARGS__)
#define REC0() Record(this->GetPersonName(), __func__)

// Every operation of a person, recorded.
template <class Base>
struct RecordingPerson : Base {
    // What GetState answers, so that a script asking for the state has a known text to compare.
    std::string state = "Recording";

    // These overrides do not call Base, so the person's real behaviour does not run. A method that
    // is not overridden here still runs Base's own code, and override turns a changed signature
    // into a compile error instead of an unrecorded call.
    void AcceptMessage(const Message& m) override { REC(m); }
    std::string GetState() override { REC0(); return state; }
    bool CanRunBehaviour(const std::string& b) override { REC(b); return true; }
    void FastFinishCurrentBehaviuor(bool all) override { REC(all); }
    void AddTakeAction(const std::string& o) override { REC(o); }
    void AddDropAction(const std::string& o) override { REC(o); }
    void AddDropActionInPoint(const std::string& o, const std::string& p, float s) override { REC(o, p, s); }
    void WalkTo(const IPoint& p, int f, float s) override { REC(p, f, s); }
    void WalkToNamedPoint(const std::string& p, int f, float s) override { REC(p, f, s); }
    void AddAnimByCountAction(const std::string& a, float f, int c, bool b) override { REC(a, f, c, b); }
    void AddReversedAnimAction(const std::string& a, float f, int c, bool b) override { REC(a, f, c, b); }
    void AddMessageToLastAction(const Message& m, float d) override { REC(m, d); }
    void AddStartMessageToLastAction(const Message& m) override { REC(m); }
    void AddEndMessageToLastAction(const Message& m) override { REC(m); }
    void AddTalkAction(const Message& m, float t) override { REC(m, t); }
    // The declared parameter types choose the form of each argument, not the Lua values: 2.5, 1,
    // true, 0, 0 is recorded just so, with the third as a word and the others as numbers.
    void AddWaitAction(float t, int v, bool f, int k, float x) override { REC(t, v, f, k, x); }
    bool RunRandomWalking(int c, const std::string& t) override { REC(c, t); return true; }
    void SetPosition(const IPoint& p) override { REC(p); }
    void ShowDream(const std::string& t) override { REC(t); }
    void AddTalkWindowToLastAction(float d, const std::string& t) override { REC(d, t); }
    void Wait(float t) override { REC(t); }
    void RunRandomAction(bool f) override { REC(f); }
    bool RunTalkingAboutPurchase(const std::string& p) override { REC(p); return true; }
    void WaitText() override { REC0(); }
    void WaitOtherPerson() override { REC0(); }
    bool RunNewAction() override { REC0(); return true; }
    void RunGoInHouse(const std::string& t, float f) override { REC(t, f); }
    bool InMainMenu() override { REC0(); return true; }
    void ClearTalkAction(float t) override { REC(t); }
    void AddTalkText(const std::string& t) override { REC(t); }
    void AddTalkTextByTime(const std::string& t, float f) override { REC(t, f); }
    void AddTalkActionByTime(const std::string& t, float f) override { REC(t, f); }
    void AddTextToFirstAction(const std::string& t) override { REC(t); }
    void SetPosInRain(const IPoint& p, int d) override { REC(p, d); }
};

struct RecordingLinda : RecordingPerson<Linda> {
    void SetActiveLinda(bool on) override { REC(on); }
};

// Adds Tom's own operations to the common ones. RunSprinkler cannot move into the shared template,
// since here it takes a text and a float and the ranch hand's version takes the text alone.
struct RecordingTom : RecordingPerson<Tom> {
    void RunCatchChicken(const std::string& t, float f) override { REC(t, f); }
    void RunPlayWithDog(const std::string& t, float f) override { REC(t, f); }
    void RunSprinkler(const std::string& t, float f) override { REC(t, f); }
    void RunFall(const std::string& t, int n) override { REC(t, n); }
    void RunKickBall(const std::string& a, const std::string& b) override { REC(a, b); }
    bool RunTalkChicken(const std::string& t) override { REC(t); return true; }
    bool RunRogatka(const std::string& a, const std::string& b, const std::string& c, const std::string& d) override
    {
        REC(a, b, c, d);
        return true;
    }
    void RunHunter() override { REC0(); }
    void RunTo(const IPoint& p, int f, float s) override { REC(p, f, s); }
    void SlinkTo(const IPoint& p, int f, float s) override { REC(p, f, s); }
    void RunChickenTo(const IPoint& p, int f, float s) override { REC(p, f, s); }
};

struct RecordingRanchHand : RecordingPerson<LittlePeople> {
    void PutInHouse(float t) override { REC(t); }
    void RunTalkPhone(const std::string& t) override { REC(t); }
    void RunWatercan(const std::string& t, int i) override { REC(t, i); }
    void RunRockingChair(const std::string& t) override { REC(t); }
    void RunGamak(const std::string& t) override { REC(t); }
    void RunHelloPlayer(const std::string& t) override { REC(t); }
    void RunSprinkler(const std::string& t) override { REC(t); }
    void RunFeedDog(const std::string& t) override { REC(t); }
    void PlayButterfly(const std::string& t) override { REC(t); }
    void RunDarts(const std::string& a, const std::string& b) override { REC(a, b); }
    void RunFeedHen(const std::string& a, const std::string& b) override { REC(a, b); }
    bool RunTalkWithDog(const std::string& a, const std::string& b) override { REC(a, b); return true; }
    void RunHoney(const std::string& a, const std::string& b) override { REC(a, b); }
    void RunShears(const std::string& a, const std::string& b) override { REC(a, b); }
};

// RunTo is repeated here and in RecordingTom because the other two people do not override it, and
// an override in the shared template would not compile for a base without such a virtual method.
struct RecordingDog : RecordingPerson<Dog> {
    void RunTo(const IPoint& p, int f, float s) override { REC(p, f, s); }
    void GoInKennel(float f) override { REC(f); }
    void RunPlayBall(float f) override { REC(f); }
};

#undef REC
#undef REC0
// The same macro names now record under the fixed name "Garden". The #undef lines above must come
// first, because a macro may not be redefined with a different body.
#define REC(...) Record("Garden", __func__, __VA_ARGS__)
#define REC0() Record("Garden", __func__)

// The ranch scene: records what it is told and keeps its own state.
struct RecordingGarden : Garden {
    // Rain may start, as on a ranch with "EnableRain" set.
    RecordingGarden() : Garden("Garden") { rainEnabled = true; }
    // Answered by GetPondPos until a suite moves it with Fixture("pond", x, y). The start value
    // has the same x of -1 that scripts get when there is no ranch.
    IPoint pond = IPoint(-1, -1);

    // Unlike the people, the ranch also passes this on to the real Garden, so its state changes as
    // well. Recording first keeps this line ahead of any that Garden's own code causes through the
    // overrides.
    void AcceptMessage(const Message& m) override { REC(m); Garden::AcceptMessage(m); }
    void StartRain(bool now, float l, float s, float lo, float hi) override
    {
        REC(now, l, s, lo, hi);
        Garden::StartRain(now, l, s, lo, hi);
    }
    void SetEnableRain(bool on) override { REC(on); Garden::SetEnableRain(on); }
    void SetNextRainPause(float s) override { REC(s); }
    IPoint GetPondPos() override { return pond; }
    // Fixed answers, not recorded: a suite checks the value that comes back to the script, and the
    // call list stays free of these queries.
    IPoint GetColActivePos() override { return IPoint(7, 8); }
    std::string GetColActiveName() override { return "Basket"; }
    bool MakeShowHintInQuest() override { return true; }
    void UpdateShowHintInQuest() override { REC0(); }
    void StartDialog(const std::string& d, int n, const std::string& p) override { REC(d, n, p); }
    void SetNewPurchases(int v) override { REC(v); Garden::SetNewPurchases(v); }
};

#undef REC
#undef REC0

// The hub's widget: answers the ranch time and prices (ten times the
// purchase number), and records each query.
struct TestShop : GUI::Widget {
    TestShop() : GUI::Widget("Shop") {}
    std::string ranchTime = "0";
    Message QueryState(const Message& query) override
    {
        // Recorded before it is answered, so queries that get the empty Message at the end show up
        // in the list too.
        Record("Shop", "QueryState", query);
        if (query.is("GetGardenTime"))
            return Message(ranchTime);
        // Data "4" is answered with "40". Text that does not start with a number counts as 0 in
        // atoi and gives "0".
        if (query.is("GetPrice"))
            return Message(std::to_string(std::atoi(query.getData().c_str()) * 10));
        return Message();
    }
};

// A counter that only moves when told.
struct StepCounter : Core::CounterSource {
    // Counts milliseconds, since Frequency answers 1000 ticks a second. Sleep can therefore add
    // its argument unchanged, and it moves the count on without blocking the test.
    uint64_t now = 0;
    uint64_t Now() override { return now; }
    uint64_t Frequency() override { return 1000; }
    void Sleep(int ms) override { now += static_cast<uint64_t>(ms); }
};

// A constant in place of a live reading, so that the expected text of characters.lua does not
// depend on the machine. The fixture's destructor takes the source back.
std::uint64_t FixedWorkingSet() { return 104903680ull; }

class GameScriptApi;
// Lua calls back plain functions that carry no object, so LuaTakeLog and LuaFixture find the
// running fixture through this pointer. It is set in the constructor and cleared in the
// destructor, and holds one fixture at a time.
GameScriptApi* current = nullptr;

// Gives each test a Lua state with the game's API, a scratch user folder and a log capture, and
// undoes the program-wide changes at the end. People and ranch are not there from the start: a
// test that needs them calls AddDoubles.
class GameScriptApi : public ::testing::Test {
protected:
    // The folder and the player name are saved in the initialiser list, before the body replaces
    // userFolder; the other way round, the destructor would put back the scratch folder.
    GameScriptApi() : previousFolder(userFolder), previousPlayer(gameInfo.getName())
    {
        userFolder = folder.path.string() + "/";
        current = this;
    }

    ~GameScriptApi() override
    {
        current = nullptr;
        RemoveDoubles();
        Core::guiManager().DeleteAllLayers();
        Core::CloseLuaState();
        GameScript::SetLocalTimeSource(nullptr);
        SetWorkingSetSource(nullptr);
        Core::SetCounterSource(nullptr);
        gameInfo.SetScreenSaverMode(false);
        // A name may already be gone, as after LuaInfoOutlivesItsProfile, which deletes its own
        // player; DeletePlayer is then called for it a second time.
        for (const std::string& name : addedPlayers)
            gameInfo.DeletePlayer(name);
        // The suites change the active profile's values (the dog's name);
        // other tests find the program's GameInfo as it was.
        gameInfo.setActivePlayer(previousPlayer);
        userFolder = previousFolder;
        calls.clear();
    }

    // Binds in the application's order: the game's API, the engine's, then the globals. The three
    // helpers registered last exist only for the suites.
    void SetUp() override
    {
        calls.clear();
        L = Core::OpenLuaState();
        RegisterGameScriptApi(L);
        Core::RegisterEngineScriptApi(L);
        SetGameScriptGlobals(L);
        lua_register(L, "Calls", &LuaCalls);
        lua_register(L, "TakeLog", &LuaTakeLog);
        lua_register(L, "Fixture", &LuaFixture);
    }

    void AddDoubles()
    {
        linda.reset(new RecordingLinda);
        tom.reset(new RecordingTom);
        hand.reset(new RecordingRanchHand);
        dog.reset(new RecordingDog);
        garden.reset(new RecordingGarden);
    }

    // Resetting an empty pointer does nothing, so the destructor can call this after a test has
    // already done so.
    void RemoveDoubles()
    {
        linda.reset();
        tom.reset();
        hand.reset();
        dog.reset();
        garden.reset();
    }

    // The fixture does not delete the layer or the widget; it keeps shop only to change the time
    // later. Fixture("shop") calls this once and after that just sets the new time, so no second
    // layer is added.
    void AddShop(const std::string& ranchTime)
    {
        auto* layer = new Layer("Shop");
        shop = new TestShop;
        shop->ranchTime = ranchTime;
        layer->AddWidget(shop);
        Core::guiManager().AddLayer(layer);
    }

    // Runs a suite file; a failed check inside it fails the test with the
    // suite's message.
    void RunSuite(const std::string& name)
    {
        const std::string support = std::string(HM_TEST_DATA) + "/game_api/support.lua";
        // support.lua is run before each suite because the suite builds on it. The assertion
        // leaves RunSuite only; the test body that called it goes on.
        ASSERT_EQ(luaL_dofile(L, support.c_str()), 0) << lua_tostring(L, -1);
        const std::string path = std::string(HM_TEST_DATA) + "/game_api/" + name;
        if (luaL_dofile(L, path.c_str()) != 0) {
            ADD_FAILURE() << name << ": " << lua_tostring(L, -1);
            // On failure the message is left on the Lua stack, and popping it keeps the stack
            // level for checks made after the suite.
            lua_pop(L, 1);
        }
    }

    // Log text written since the last call.
    std::string TakeLogText()
    {
        // The capture returns its whole text, and logRead marks how much was handed out: with 100
        // characters read and 130 there, the last 30 are returned. The size check is needed
        // because substr throws when it starts beyond the end.
        const std::string text = log.Text();
        const std::string fresh = text.size() > logRead ? text.substr(logRead) : std::string();
        logRead = text.size();
        return fresh;
    }

    static int LuaCalls(lua_State* L)
    {
        std::string text;
        // Each call ends with a line break, the last one too, and no calls give an empty text.
        // Since the list is emptied, a suite sees just what happened since it last asked.
        for (const std::string& call : calls)
            text += call + "\n";
        calls.clear();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }

    static int LuaTakeLog(lua_State* L)
    {
        const std::string text = current->TakeLogText();
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    }

    // Fixture(what, ...): lets a suite set up the scene around it.
    static int LuaFixture(lua_State* L)
    {
        // The first argument picks the branch and the rest belong to it. The branches that touch
        // hand or garden need AddDoubles first, as those pointers are not checked.
        const std::string what = luaL_checkstring(L, 1);
        GameScriptApi& t = *current;
        if (what == "handAt") {
            t.hand->x = static_cast<float>(luaL_checknumber(L, 2));
            t.hand->y = static_cast<float>(luaL_checknumber(L, 3));
        } else if (what == "bought") {
            // All records are reset first, so the arguments are the complete set of purchases and
            // not an addition: Fixture("bought", 2, 5) leaves level 1 at indices 2 and 5 only. The
            // indices count from 0 and must stay below kPurchaseKinds.
            t.garden->purchaseKinds.assign(PersParent::kPurchaseKinds, PurchaseRecord());
            for (int i = 2; i <= lua_gettop(L); ++i)
                t.garden->purchaseKinds[luaL_checkinteger(L, i)].level = 1;
        } else if (what == "pond") {
            t.garden->pond = IPoint(luaL_checkinteger(L, 2), luaL_checkinteger(L, 3));
        } else if (what == "shop") {
            if (t.shop)
                t.shop->ranchTime = luaL_checkstring(L, 2);
            else
                t.AddShop(luaL_checkstring(L, 2));
        } else if (what == "handSilence") {
            lua_pushnumber(L, t.hand->notShowPhraseTime);
            return 1;
        } else if (what == "gardenTalker") {
            lua_pushstring(L, t.garden->persController.activePerson.c_str());
            return 1;
        } else if (what == "addPlayer") {
            const std::string name = luaL_checkstring(L, 2);
            // Noted before the player is made, so the destructor removes it however the suite
            // ends.
            t.addedPlayers.push_back(name);
            gameInfo.AddNewPlayer(name);
        } else if (what == "clock") {
            std::tm time{};
            // Scripts count months from 1 and std::tm from 0, so 12 is stored as 11. The lambda
            // below holds its own copy of the time, because this local ends with the call.
            time.tm_mon = static_cast<int>(luaL_checkinteger(L, 2)) - 1;
            time.tm_mday = static_cast<int>(luaL_checkinteger(L, 3));
            time.tm_hour = static_cast<int>(luaL_checkinteger(L, 4));
            time.tm_min = static_cast<int>(luaL_checkinteger(L, 5));
            GameScript::SetLocalTimeSource([time] { return time; });
        } else if (what == "counter") {
            // Sets the count and does not add to it. The argument is in seconds: 2.5 becomes 2500
            // ticks.
            t.counter.now = static_cast<uint64_t>(luaL_checknumber(L, 2) * 1000.0);
            Core::SetCounterSource(&t.counter);
        } else if (what == "compress") {
            lua_pushboolean(L, renderDevice.GetCompressTextures());
            return 1;
        } else {
            // Raises a Lua error, so a misspelt name fails the suite instead of passing as a step
            // that did nothing.
            return luaL_error(L, "unknown fixture %s", what.c_str());
        }
        return 0;
    }

    gametest::RestoreGameInfoInstance restore;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    std::string previousFolder;
    std::string previousPlayer;
    std::size_t logRead = 0;
    std::vector<std::string> addedPlayers;
    StepCounter counter;
    lua_State* L = nullptr;
    std::unique_ptr<RecordingLinda> linda;
    std::unique_ptr<RecordingTom> tom;
    std::unique_ptr<RecordingRanchHand> hand;
    std::unique_ptr<RecordingDog> dog;
    std::unique_ptr<RecordingGarden> garden;
    TestShop* shop = nullptr;
};

TEST_F(GameScriptApi, CharacterFunctionsReachTheirPeople)
{
    AddDoubles();
    SetWorkingSetSource(&FixedWorkingSet);
    RunSuite("characters.lua");
}

TEST_F(GameScriptApi, TalkFunctionsReachTheRanchHandAndTheRanch)
{
    AddDoubles();
    RunSuite("talk.lua");
}

TEST_F(GameScriptApi, RanchClockAndUtilityFunctions)
{
    AddDoubles();
    RunSuite("ranch.lua");
}

TEST_F(GameScriptApi, ClassesAndGlobals)
{
    // The screensaver switch writes into the settings folder.
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the text that getenv returned. Afterwards the old
    // pointer is only compared with null, which tells a variable that was unset from one that was
    // empty.
    const std::string saved = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
    AddDoubles();
    const std::string morphs = std::string(HM_TEST_DATA) + "/game_api/morphs.xml";
    // The global has to be set before the suite runs, since a Lua file cannot see HM_TEST_DATA by
    // itself.
    lua_pushstring(L, morphs.c_str());
    lua_setglobal(L, "MORPHS");
    RunSuite("classes.lua");
    // A later element of a name wins; one without a name is left out.
    EXPECT_EQ(morphMap.Size(), 2u);
    ASSERT_NE(morphMap.Get("Face"), nullptr);
    EXPECT_FLOAT_EQ(morphMap.Get("Face")->lifetime, 2.0f);
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// lua_Info keeps the store of its player alive after the player is deleted.
TEST_F(GameScriptApi, LuaInfoOutlivesItsProfile)
{
    addedPlayers.push_back("Keeper");
    ASSERT_TRUE(gameInfo.AddNewPlayer("Keeper"));
    gameInfo.setActivePlayer("Keeper");
    // SetUp set the globals for the player active at that time. They are set again so that
    // lua_Info stands for Keeper's values.
    SetGameScriptGlobals(L);
    gameInfo.GetActivePlayer().scriptValues.setInt("kept", 5);
    gameInfo.DeletePlayer("Keeper");
    EXPECT_FALSE(gameInfo.isPlayerExist("Keeper"));
    gameInfo.setActivePlayer("");
    // The stored 5 plus 1 gives 6. If the store had been lost with the player, getInt would fall
    // back to its default 0 and the result would be 1.
    RunLuaString("lua_Info:setInt('after', lua_Info:getInt('kept', 0) + 1)\n"
                 "keptValue = lua_Info:getInt('after', 0)");
    lua_getglobal(L, "keptValue");
    EXPECT_EQ(lua_tointeger(L, -1), 6);
    lua_pop(L, 1);
}

TEST_F(GameScriptApi, WithoutPeopleRanchOrHubEveryFunctionAnswersNeutrally)
{
    RunSuite("neutral.lua");
    const IPoint pos = GameScript::LP_getPos();
    EXPECT_EQ(pos.x, 0);
    EXPECT_EQ(pos.y, 0);
    const IPoint place = GameScript::GetColActivePos();
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    // The pond answers -1 with FindPoint false, where the two positions above answer (0, 0), so a
    // script can tell "no pond" from a real point at the origin.
    VariableSet pond = GameScript::GetPondPos();
    EXPECT_EQ(pond.getPoint("Pos").x, -1);
    EXPECT_FALSE(pond.getBool("FindPoint"));
}

TEST_F(GameScriptApi, WrongArgumentsAreReportedAndTheScriptGoesOn)
{
    AddDoubles();
    RunSuite("bad_input.lua");
}

TEST_F(GameScriptApi, TheCurrentPeopleAndRanchAreForgottenWithThem)
{
    AddDoubles();
    EXPECT_EQ(tomInstance, tom.get());
    {
        // A second Tom takes over; the first one's end leaves him in place.
        RecordingTom second;
        EXPECT_EQ(tomInstance, &second);
        // The first Tom ends while the second is current, so a destructor that cleared the pointer
        // without comparing it with itself would fail here. When the second ends the pointer
        // becomes null; it does not go back to an earlier Tom.
        tom.reset();
        EXPECT_EQ(tomInstance, &second);
    }
    EXPECT_EQ(tomInstance, nullptr);
    RemoveDoubles();
    EXPECT_EQ(lindaInstance, nullptr);
    EXPECT_EQ(littlePeopleInstance, nullptr);
    EXPECT_EQ(dogInstance, nullptr);
    EXPECT_EQ(gardenInstance, nullptr);
}

// A layer's script handler that clears all layers while the screen is
// delivering to that layer: the layer lives until the delivery is over.
TEST_F(GameScriptApi, ClearLayerFromAHandlerLeavesNoDanglingLayer)
{
    Core::guiManager().AddLayer(new Layer("Busy"));
    Core::screen().pushLayer("Busy");
    RunLuaString("handled = 0\n"
                 "function BusyHandler(message) handled = handled + 1; ClearLayer() end");
    Core::guiManager().getLayer("Busy")->SetHandler(new LuaHandlerFunc("BusyHandler"));
    // Two messages are queued so that one is still waiting when the handler clears the layers.
    // Whether the second is delivered is left open, hence the check for at least one.
    Core::messageManager.putMessage(Message("Ping"));
    Core::messageManager.putMessage(Message("Pong"));
    Core::screen().DeliverMessages();
    Core::screen().Update(0.01f);
    EXPECT_FALSE(Core::guiManager().HasLayer("Busy"));
    EXPECT_EQ(Core::screen().GetTopLayer(), nullptr);
    lua_getglobal(L, "handled");
    EXPECT_GE(lua_tointeger(L, -1), 1);
    lua_pop(L, 1);
}

} // namespace

namespace {

// The application binds the game's API, the engine's after it, then the
// globals; a script sees all of them.
TEST_F(GameScriptApi, TheApplicationBindsTheWholeInterface)
{
    L = Core::OpenLuaState();
    MyApplication app(nullptr, 1, false);
    app.RegisterLua();
    RunLuaString("kinds = type(gameInfo) .. ' ' .. type(morphMap) .. ' ' .. type(lua_Info) .. ' ' ..\n"
                 "        type(Linda_WalkTo) .. ' ' .. type(GetWidgetNameUnderTrain) .. ' ' ..\n"
                 "        type(IPoint) .. ' ' .. type(Message) .. ' ' .. type(SetMaxFps)");
    lua_getglobal(L, "kinds");
    // A name that was not bound would give "nil" at its place, so the text shows which of the
    // eight is absent.
    EXPECT_STREQ(lua_tostring(L, -1), "userdata userdata userdata function function userdata userdata function");
    lua_pop(L, 1);
}

} // namespace
