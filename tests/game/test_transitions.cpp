// Screen transitions: the fader's timing, colours, zoom and layer removal;
// the cross-fades' exchange under the cover; the ranch cross-fade's album
// time with its worker; the flyer's path; and missing layers or keys.
#include "program/GameTypes.h"
#include "controls/MyFader.h"
#include "frontend/LoadScreenAlbumWidget.h"
#include "program/Transitions.h"

#include "ControlsTestSupport.h"
#include "GuiScriptHooks.h"

#include "core/LoaderGate.h"
#include "core/LuaBridge.h"
#include "app/EngineScriptApi.h"
#include "gui/GuiBindings.h"
#include "gui/ControllerFactory.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "render/Image.h"
#include "gui/Widget.h"

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <atomic>
#include <chrono>
#include <thread>

using namespace controlstest;

namespace {

// Records every message a layer's handler gets as "<layer>:<name>:<data>".
class Recorder : public MessageFunc
{
public:
    Recorder(std::vector<std::string>& out, const std::string& layer) : out(out), layer(layer) {}
    void operator()(const Message& m) override
    {
        if (!m.is("Layer")) // not the stack's own Init and Deinit
            out.push_back(layer + ":" + m.getPublisher() + ":" + m.getData());
    }
    std::vector<std::string>& out;
    std::string layer;
};

class Transitions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Note(n) returns a closure that appends its own name and a semicolon to calls, so a test
        // can compare the order of script calls as one string, such as "reset;cross;".
        L = Core::OpenLuaState();
        // Script calls land in the global "calls", in order.
        RunLuaString("calls = ''\n"
                     "function Note(n) return function() calls = calls .. n .. ';' end end\n"
                     "ResetFadeScreens = Note('reset')\n"
                     "OnEnd = Note('end')\nOnCross = Note('cross')\nOnPush = Note('push')\n");
    }
    // The order matters. The album worker runs script code in L, so it has to be done before the
    // layers and the Lua state go. The stack is emptied before the layers it refers to are
    // deleted.
    void TearDown() override
    {
        WaitForAlbumWorker();
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        Core::CloseLuaState();
    }

    // Registers a layer by name without pushing it, which is how a test provides the layers that a
    // transition looks up and pushes itself.
    Layer* Make(const std::string& name)
    {
        Layer* layer = new Layer(name);
        layer->SetHandler(new Recorder(layerMessages, name));
        Core::guiManager().AddLayer(layer);
        return layer;
    }
    // The layer "MyCross" with its cover.
    MyFader* MakeCover()
    {
        // The cross-fades find the cover by these two names. The returned pointer lets a test run
        // the cover's clock separately from the transition's.
        Layer* cross = Make("MyCross");
        MyFader* cover = new MyFader("MyBlackScreen", nullptr);
        cross->AddWidget(cover);
        return cover;
    }
    // Names run from the bottom of the stack to the top, so the layer pushed last comes last.
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> names;
        for (Layer* l : Core::screen().GetStack())
            names.push_back(l->GetName());
        return names;
    }
    std::string Calls()
    {
        lua_getglobal(L, "calls");
        // The text is copied before the pop because Lua's pointer is good only while the value is
        // on the stack. A value that is neither string nor number gives a null pointer and becomes
        // an empty string.
        std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return s;
    }

    lua_State* L = nullptr;
    PictureShelf shelf;
    SoundLog sounds;
    std::vector<std::string> layerMessages;
};

// A widget with two children, white, faded to a colour.
struct FadedWidget
{
    GUI::Widget parent{"panel"};
    GUI::Widget a{"a"};
    GUI::Widget b{"b"};
    FadedWidget()
    {
        parent.AddChild(&a);
        parent.AddChild(&b);
        for (GUI::Widget* w : {&parent, &a, &b})
            w->setColor(Color(255, 255, 255, 255));
    }
    // The children are members, not heap objects, and b and a are destroyed before parent. Taking
    // them out first keeps parent from being left with pointers to dead widgets.
    ~FadedWidget()
    {
        parent.RemoveChild(&a);
        parent.RemoveChild(&b);
    }
};

TEST_F(Transitions, FaderReachesItsTargetExactlyAndResetsTheTopScale)
{
    Layer* top = Make("Top");
    Core::screen().pushLayer(top);
    // An odd scale shows two things: an unscaled fade leaves it alone while it runs, and the end
    // of the fade sets it to 1 all the same.
    top->SetScale(1.3f);
    FadedWidget w;
    VariableSet p;
    p.setWidget("Widget", &w.parent);
    p.setColor("To", Color(0, 0, 0, 0));
    p.setString("EndHandler", "OnEnd");
    Fader fader(p);
    EXPECT_EQ("Fader varset", fader.name);

    // 3 per second: a step of 0.125 s moves t by 0.375.
    fader.Update(0.125f);
    EXPECT_EQ(Color(160, 160, 160, 160), w.a.getColor()); // 255 + trunc(0.375 * -255)
    EXPECT_FALSE(fader.IsFinished());
    fader.Update(0.125f);
    EXPECT_FALSE(fader.IsFinished());
    EXPECT_FLOAT_EQ(1.3f, top->GetScale()); // not scaled: the zoom is left alone
    // The third step takes t from 0.75 to 1.125, past the end. The colour must still be exactly
    // the target and not overshoot it.
    fader.Update(0.125f);
    ASSERT_TRUE(fader.IsFinished());
    for (GUI::Widget* x : {&w.parent, &w.a, &w.b})
        EXPECT_EQ(Color(0, 0, 0, 0), x->getColor());
    EXPECT_FLOAT_EQ(1.0f, top->GetScale());
    EXPECT_EQ("end;", Calls());
    EXPECT_EQ(std::vector<std::string>{"Top"}, Stack());
}

TEST_F(Transitions, ScaledFaderZoomsTheTopLayerAndPopsWhatItIsTold)
{
    Core::screen().pushLayer(Make("Under"));
    Core::screen().pushLayer(Make("Middle"));
    Layer* top = Make("Top");
    Core::screen().pushLayer(top);
    FadedWidget w;
    struct Case
    {
        bool pop;
        const char* layer;
        float midScale;
        std::vector<std::string> after;
    };
    // At t = 0.375 a fade that keeps its layer has zoomed from 1.2 down to 1.125, and one that
    // pops has zoomed from 1.0 up to 1.075. The last case names the bottom layer: Under is
    // removed, while the zoom is still applied to Top, which stays.
    const Case cases[] = {
        {false, nullptr, 1.2f - 0.2f * 0.375f, {"Under", "Middle", "Top"}},
        {true, nullptr, 1.0f + 0.2f * 0.375f, {"Under", "Middle"}},
        {true, "Under", 1.0f + 0.2f * 0.375f, {"Middle", "Top"}},
    };
    for (const Case& c : cases) {
        // The case before may have popped a layer, so the stack is built afresh from the
        // registered layers.
        Core::screen().Clear();
        for (const char* n : {"Under", "Middle", "Top"})
            Core::screen().pushLayer(Core::guiManager().getLayer(n));
        VariableSet p;
        p.setWidget("Widget", &w.parent);
        p.setColor("To", Color(1, 2, 3, 4));
        p.setString("FaderType", "Scaled");
        p.setBool("PopLayer", c.pop);
        if (c.layer)
            p.setString("Layer", c.layer);
        Fader fader(p);
        fader.Update(0.125f);
        EXPECT_NEAR(c.midScale, top->GetScale(), 1e-5f);
        // The steps take t from 0.375 to 1.125 and then 1.875. The last one lies beyond the end
        // and must not pop a second layer or move the scale away from 1.
        fader.Update(0.25f);
        fader.Update(0.25f);
        EXPECT_FLOAT_EQ(1.0f, top->GetScale());
        ASSERT_TRUE(fader.IsFinished());
        EXPECT_FLOAT_EQ(1.0f, top->GetScale());
        EXPECT_EQ(c.after, Stack());
        EXPECT_EQ(Color(1, 2, 3, 4), w.b.getColor());
    }
}

TEST_F(Transitions, MissingRequiredKeysFailWithTheBadGetErrorUpToTheScript)
{
    // The factory has to know the three type names before Create can reach their constructors,
    // where the missing keys are read.
    RegisterGameTypes();
    TControllerFactory& factory = Core::controllerFactory();
    VariableSet none;
    EXPECT_THROW(factory.Create("Fader", none), boost::bad_get);
    EXPECT_THROW(factory.Create("FadeBlock", none), boost::bad_get);
    EXPECT_THROW(factory.Create("Flyer", none), boost::bad_get);

    // From a script the error ends the script's call with a message.
    const testsupport::GuiScriptHooks hooks;
    Core::RegisterEngineScriptApi(L);
    // pcall catches the error, and calls is reused to carry the result out: "false:true" means
    // that the call failed and that an error value came with it.
    RunLuaString("ok, err = pcall(function() return controlFactory:Create('Flyer', VariableSet()) end)\n"
                 "calls = tostring(ok) .. ':' .. tostring(err ~= nil)");
    EXPECT_EQ("false:true", Calls());
}

TEST_F(Transitions, BlocksAndFlyersWithAnUnknownLayerTouchNoOtherLayer)
{
    Core::screen().pushLayer(Make("Keep"));
    VariableSet p;
    p.setString("Layer", "NoSuchLayer");
    p.setString("EndHandler", "OnEnd");
    // With no layer to show, the block is finished straight after construction, while the flyer is
    // given one step first. Both still run their EndHandler, so a script waiting for the end is
    // not left hanging.
    FadeBlock block(p);
    EXPECT_TRUE(block.IsFinished());
    Flyer flyer(p);
    flyer.Update(0.1f);
    EXPECT_TRUE(flyer.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"Keep"}, Stack());
    EXPECT_EQ("end;end;", Calls());
}

TEST_F(Transitions, FadeBlockShowsItsLayerForAThirdOfASecond)
{
    Core::screen().pushLayer(Make("Base"));
    Make("Block");
    VariableSet p;
    p.setString("Layer", "Block");
    // The constructor itself pushes the layer, before any step. At 0.3 s the block is still
    // running; at 0.35 s it is past a third of a second and the layer is gone again.
    FadeBlock block(p);
    EXPECT_EQ((std::vector<std::string>{"Base", "Block"}), Stack());
    block.Update(0.3f);
    EXPECT_FALSE(block.IsFinished());
    block.Update(0.05f);
    EXPECT_TRUE(block.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"Base"}, Stack());
}

TEST_F(Transitions, CrossFadeExchangesTheStackOneStepAfterTheCoverIsBlack)
{
    MyFader* cover = MakeCover();
    Core::screen().pushLayer(Make("Old"));
    Make("New1");
    Make("New3");
    VariableSet p;
    p.setString("Layer1", "New1");
    // No layer has this name. It is skipped, and New3 after it is still pushed.
    p.setString("Layer2", "NotLoaded");
    p.setString("Layer3", "New3");
    p.setString("CrossHandler", "OnCross");
    p.setString("OnPushLayers", "OnPush");
    p.setString("EndHandler", "OnEnd");
    CrossFade fade(p);
    EXPECT_EQ((std::vector<std::string>{"Old", "MyCross"}), Stack());
    EXPECT_EQ(MyFader::Closing, cover->GetMode());

    // The cover runs its own 0.8 s; the transition waits for it.
    cover->Update(0.8f);
    // Exactly 0.8 s does not finish the cover, as the limit has to be passed, so a little more
    // time is added.
    cover->Update(0.01f);
    ASSERT_TRUE(cover->IsFinished());
    // This step only notes that the cover is closed. The old layers stay for one step more, and
    // the exchange comes with the next Update.
    fade.Update(0.01f);
    EXPECT_TRUE(fade.IsDarkened());
    EXPECT_FALSE(fade.IsCrossed());
    EXPECT_EQ(Color(0, 0, 0, 255), cover->getColor());
    EXPECT_EQ((std::vector<std::string>{"Old", "MyCross"}), Stack());

    fade.Update(0.01f);
    EXPECT_TRUE(fade.IsCrossed());
    // Old is gone and the new layers lie under MyCross, which stays on top so that the cover can
    // open over them. The scripts run in a fixed order: the reset, then CrossHandler, then
    // OnPushLayers.
    EXPECT_EQ((std::vector<std::string>{"New1", "New3", "MyCross"}), Stack());
    EXPECT_EQ("reset;cross;push;", Calls());
    EXPECT_EQ(MyFader::Opening, cover->GetMode());
    EXPECT_FALSE(fade.IsFinished());

    cover->Update(0.81f);
    fade.Update(0.01f);
    ASSERT_TRUE(fade.IsFinished());
    EXPECT_EQ((std::vector<std::string>{"New1", "New3"}), Stack());
    EXPECT_EQ("reset;cross;push;end;", Calls());
}

TEST_F(Transitions, CrossFadeWithoutItsCoverStillExchangesAndEnds)
{
    Core::screen().pushLayer(Make("Old"));
    Make("New1");
    VariableSet p;
    p.setString("Layer1", "New1");
    CrossFade fade(p);
    // Neither MyCross nor its cover exists here, so there is no fade to wait for and three steps
    // are enough. The bound keeps a transition that never ends from hanging the test.
    for (int i = 0; i < 3 && !fade.IsFinished(); ++i)
        fade.Update(0.1f);
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"New1"}, Stack());
}

TEST_F(Transitions, MultCrossFadeExchangesAtOnceAndFadesTheMovieOverOneSecond)
{
    Layer* movieLayer = Make("MoviePlayer");
    GUI::Widget* movie = new GUI::Widget("MoviePlayerWidget");
    movieLayer->AddWidget(movie);
    Core::screen().pushLayer(Make("Old"));
    Make("New1");
    VariableSet p;
    p.setString("Layer1", "New1");
    p.setFloat("timeScale", 10.0f); // not used
    // The constructor has already made the exchange: New1 replaces Old and the movie layer lies on
    // top, with no cover involved. The steps then only fade the movie out.
    MultCrossFade fade(p);
    EXPECT_EQ((std::vector<std::string>{"New1", "MoviePlayer"}), Stack());
    EXPECT_EQ("reset;", Calls());
    fade.Update(0.5f);
    // Half of the second leaves half of 255, that is 127.5, which comes out as 128.
    EXPECT_EQ(128, movie->getColor().alpha);
    EXPECT_FALSE(fade.IsFinished());
    fade.Update(0.5f);
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"New1"}, Stack());
}

// The states run in order. In 0 the cover closes over the old layers; in 1 it opens over the
// album; in 2 the worker runs CrossHandler with the album alone on the stack. In 3 the worker is
// done and the album waits out its time; in 4 the cover closes again; in 5 it opens over the new
// layers, and then the transition ends. Steps make these moves, except that from 2 to 3, which the
// worker makes itself.
TEST_F(Transitions, RanchCrossFadeKeepsTheAlbumTwoSecondsAfterTheLoadingBegins)
{
    MyFader* cover = MakeCover();
    // The album's page hears the transition's three messages too.
    auto* page = new LoadScreenAlbumWidget("LoadScreenAlbum", nullptr);
    Make("LoadScreenAlbum")->AddWidget(page);
    Core::screen().pushLayer(Make("Old"));
    Make("New1");
    VariableSet p;
    p.setString("Layer1", "New1");
    p.setString("CrossHandler", "OnCross");
    p.setString("EndHandler", "OnEnd");
    RanchCrossFade fade(p);
    EXPECT_EQ((std::vector<std::string>{"Old", "MyCross"}), Stack());

    cover->Update(0.9f);
    // Unlike CrossFade, one step after the cover has closed is enough here: the state and the
    // stack change together.
    fade.Update(0.01f);
    EXPECT_EQ(1, fade.GetState());
    EXPECT_EQ((std::vector<std::string>{"LoadScreenAlbum", "MyCross"}), Stack());
    cover->Update(0.9f);
    fade.Update(0.01f);
    // The loading script returns at once, so the worker may already have
    // finished (state 3, the cross layer back on top) by the time we look.
    const int loading = fade.GetState();
    ASSERT_TRUE(loading == 2 || loading == 3) << loading;
    if (loading == 2) {
        EXPECT_EQ(std::vector<std::string>{"LoadScreenAlbum"}, Stack());
    }

    // Wait for the worker without steps.
    // A loaded machine may keep the worker waiting for a while.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Update is not called in this loop, so the album's time stands still and the step count below
    // does not depend on how long the worker took.
    while (fade.GetState() != 3 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(3, fade.GetState());
    EXPECT_EQ("cross;", Calls());
    EXPECT_EQ((std::vector<std::string>{"LoadScreenAlbum", "MyCross"}), Stack());
    // OnPushLayer carries the name of the CrossHandler, from which the page makes its key
    // "Album_OnCross". The other two messages enclose the upload and carry no data.
    EXPECT_EQ((std::vector<std::string>{"LoadScreenAlbum:OnPushLayer:OnCross", "LoadScreenAlbum:OnBeginUpload:",
                                        "LoadScreenAlbum:OnEndUpload:"}),
              layerMessages);
    EXPECT_EQ("Album_OnCross", page->Progress().key);
    EXPECT_TRUE(page->Progress().finishing);

    // The first step that sees the worker done gives the decoder's work
    // memory back: its pages read as zeros again.
    uint8_t* work = SharedImageBuffer() + (1 << 20);
    *work = 7;
    fade.Update(0.125f);
    EXPECT_EQ(0, *work);
    // The step above counts as the first. The limit of 100 ends the loop if the state never leaves
    // 3.
    int steps = 1;
    while (fade.GetState() == 3 && steps < 100) {
        fade.Update(0.125f);
        ++steps;
    }
    EXPECT_EQ(16, steps); // 2.0 s of steps of 0.125 s
    EXPECT_EQ(4, fade.GetState());
    cover->Update(0.9f);
    fade.Update(0.01f);
    EXPECT_EQ(5, fade.GetState());
    EXPECT_EQ((std::vector<std::string>{"New1", "MyCross"}), Stack());
    cover->Update(0.9f);
    fade.Update(0.01f);
    ASSERT_TRUE(fade.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"New1"}, Stack());
    // Here CrossHandler runs before the reset, the reverse of CrossFade, because the loading is
    // done behind the album and the stack is exchanged afterwards.
    EXPECT_EQ("cross;reset;end;", Calls());
}

TEST_F(Transitions, RanchCrossFadeWorkerOutlivesADeletedTransition)
{
    MakeCover();
    Make("LoadScreenAlbum");
    Make("New1");
    // The script spins until 0.05 s of processor time have passed, so the transition can be
    // deleted while the worker is still inside it.
    RunLuaString("function SlowLoad() local t = os.clock() while os.clock() - t < 0.05 do end "
                 "calls = calls .. 'loaded;' end");
    VariableSet p;
    p.setString("CrossHandler", "SlowLoad");
    {
        RanchCrossFade fade(p);
        fade.Update(0.0f); // the cover is not finished: state 0
        // Each pass runs the cover past its 0.8 s and then gives the transition one step: the
        // first pass leads from state 0 to 1, the second from 1 to 2, where the worker starts.
        for (int state = 0; state < 2; ++state) {
            dynamic_cast<MyFader*>(Core::guiManager().getLayer("MyCross")->getWidget("MyBlackScreen"))->Update(1.0f);
            fade.Update(0.01f);
        }
        EXPECT_EQ(2, fade.GetState());
    } // deleted while its worker loads
    // The wait comes before Calls because the worker uses the same Lua state; reading it earlier
    // would race with the script.
    WaitForAlbumWorker();
    EXPECT_EQ("loaded;", Calls());
}

namespace {

// These are atomic because the worker, the frame thread and the test's own thread share them. The
// first tells that the script is inside HoldForFrame, the second that a frame got its turn, and
// the third keeps what the second was when the hold ended.
std::atomic<bool> holding{false};
std::atomic<bool> frameRan{false};
std::atomic<bool> frameRanDuringHold{false};

// An engine function the loading script calls, half-way through its work
// until a frame has had the time to run beside it.
int HoldForFrame(lua_State*)
{
    holding = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until a frame has run or is queued at the gate, so the hold really overlaps with a
    // frame that wants its turn. The 30 s limit ends the wait if no frame comes.
    while (!frameRan && !Core::LoaderGate::FrameWaiting() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Past the loader's slice of work: a frame that may run here runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    frameRanDuringHold = frameRan.load();
    return 0;
}

} // namespace

// The loading script builds what the frames use: the frames take turns with
// it and never run while one of its calls is at work.
TEST_F(Transitions, RanchCrossFadeLoadsInTurnsWithTheFrames)
{
    MakeCover();
    Make("LoadScreenAlbum");
    lua_register(L, "hold_for_frame", &HoldForFrame);
    RunLuaString("function HoldingLoad() hold_for_frame() calls = calls .. 'loaded;' end");
    holding = false;
    frameRan = false;
    // Starts as true, so the check for false at the end also proves that HoldForFrame ran to the
    // line that stores it.
    frameRanDuringHold = true;
    VariableSet p;
    p.setString("CrossHandler", "HoldingLoad");
    RanchCrossFade fade(p);
    for (int state = 0; state < 2; ++state) {
        dynamic_cast<MyFader*>(Core::guiManager().getLayer("MyCross")->getWidget("MyBlackScreen"))->Update(1.0f);
        fade.Update(0.01f);
    }
    ASSERT_EQ(2, fade.GetState());
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The frame thread may start only once the script is inside its call. Started earlier, it
    // could take its turn before the hold and the test would show nothing.
    while (!holding && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This check stands before the thread is created: a failed ASSERT returns from the test, and
    // destroying a thread that has not been joined ends the program.
    ASSERT_TRUE(holding.load());
    std::thread frame([] {
        // The turn is held for the life of this object, and frameRan is set only after it has been
        // granted. A frame that is kept out therefore leaves the flag false.
        Core::MainTurn turn;
        frameRan = true;
    });
    WaitForAlbumWorker();
    frame.join();
    EXPECT_FALSE(frameRanDuringHold.load());
    EXPECT_TRUE(frameRan.load());
    EXPECT_EQ("loaded;", Calls());
    EXPECT_EQ(3, fade.GetState());
}

TEST_F(Transitions, FlyerSlidesInFromAboveAndOutBelow)
{
    Core::screen().pushLayer(Make("Base"));
    Layer* window = Make("Window");
    Make("MyTransperentLayer");
    VariableSet in;
    in.setString("Layer", "Window");
    Core::screen().pushLayer(window);
    Flyer flyIn(in);
    // The two sounds are checked one at a time; the later check finds just WindowMovingOut, so
    // Take also empties the log.
    EXPECT_EQ(std::vector<std::string>{"WindowMovingIn"}, sounds.Take());
    EXPECT_FLOAT_EQ(768.0f, window->GetPositionY());
    flyIn.Update(1.0f / 6.0f);
    EXPECT_EQ((std::vector<std::string>{"Base", "Window", "MyTransperentLayer"}), Stack());
    // A straight path from 768 to 0 would be at 384 after the first of two equal steps. The window
    // is already at 50, so it covers most of the way early.
    EXPECT_NEAR(50.0f, window->GetPositionY(), 1e-3f);
    flyIn.Update(1.0f / 6.0f);
    ASSERT_TRUE(flyIn.IsFinished());
    EXPECT_FLOAT_EQ(0.0f, window->GetPositionY());
    // MyTransperentLayer lay on top during the flight and is taken off when it ends.
    EXPECT_EQ((std::vector<std::string>{"Base", "Window"}), Stack());

    // The copy keeps the layer's name, and PopLayer turns the flight round: the window leaves from
    // 0 to -768 and is taken off the stack at the end.
    VariableSet out(in);
    out.setBool("PopLayer", true);
    Flyer flyOut(out);
    EXPECT_EQ(std::vector<std::string>{"WindowMovingOut"}, sounds.Take());
    flyOut.Update(0.2f);
    flyOut.Update(0.2f);
    ASSERT_TRUE(flyOut.IsFinished());
    EXPECT_EQ(std::vector<std::string>{"Base"}, Stack());
    EXPECT_FLOAT_EQ(-768.0f, window->GetPositionY());
}

} // namespace

namespace {

TEST(FadeCover, EachFadeRunsEightTenthsOfASecondFromItsOwnStart)
{
    PictureShelf shelf;
    MyFader cover("cover", nullptr);
    cover.Update(5.0f); // idle: nothing runs
    EXPECT_FALSE(cover.IsFinished());
    EXPECT_EQ(0, cover.HoleHalfSize());

    cover.AcceptMessage(Message("Fade_In"));
    EXPECT_EQ(MyFader::kOpenSize, cover.HoleHalfSize());
    EXPECT_FLOAT_EQ(0.0f, cover.VeilAlpha());
    cover.Update(0.4f);
    // At half of the 0.8 s the veil is at 0.75, which equals 1 - 0.5 * 0.5; a linear veil would be
    // at 0.5.
    EXPECT_FLOAT_EQ(0.75f, cover.VeilAlpha());
    // A fade-out half way starts from a closed hole under an opaque veil.
    cover.AcceptMessage(Message("Fade_Out"));
    EXPECT_EQ(0, cover.HoleHalfSize());
    EXPECT_FLOAT_EQ(1.0f, cover.VeilAlpha());
    cover.Update(0.8f);
    EXPECT_FALSE(cover.IsFinished()); // not beyond 0.8 s yet
    cover.Update(0.01f);
    EXPECT_TRUE(cover.IsFinished());
    // The size is a whole number, so a difference of 1 from rounding is allowed.
    EXPECT_NEAR(MyFader::kOpenSize, cover.HoleHalfSize(), 1); // far beyond the screen
    EXPECT_FLOAT_EQ(0.0f, cover.VeilAlpha());
    // A new fade clears the finished mark of the last one; otherwise a transition would take the
    // cover as closed at once.
    cover.AcceptMessage(Message("Fade_In"));
    EXPECT_FALSE(cover.IsFinished());
}

} // namespace
