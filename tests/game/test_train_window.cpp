// The tutorial window over a recording screen: when it shows and closes,
// its keys and Escape's order, clicks through, blocked, on and beside an
// aura and in the skip strip, its element (places, arrows, required and bad
// attributes), its alphas, and the bubble drawn offscreen. Time runs in
// fixed steps.
#include "GameTestSupport.h"
#include "HubTestSupport.h"

#include "base/GameGlobals.h"
#include "controls/CheckBox.h"
#include "controls/TrainWindow.h"
#include "people/TrainWindow.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/ScreenImpl.h"
#include "render/RenderDevice.h"
#include "../render/RenderFixture.h"
#include "render/Text.h"
#include "render/TextTable.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace hubtest;

namespace {

// One step of simulated time. Tests advance the window by whole steps of this length, so their
// timings don't depend on how fast the machine runs.
const float kTrainFrame = 1.0f / 60.0f;

// A screen widget that writes down what reaches it.
class ScreenRecorder : public GUI::Widget
{
public:
    ScreenRecorder(const std::string& name, std::vector<std::string>& log) : GUI::Widget(name), log(log) {}
    // Messages are logged as publisher, colon, data, so one with no data still ends in a colon, as
    // in "KillTrainWindow:".
    void AcceptMessage(const Message& m) override { log.push_back(m.getPublisher() + ":" + m.getData()); }
    bool MouseDown(const IPoint& p) override
    {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        // The answer is set by the test, which shows whether the window hands the screen's own
        // answer back to its caller.
        return takes;
    }
    void MouseMove(const IPoint& p) override
    {
        log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    // A reference to the test's list, not a copy. The list has to outlive each message or click
    // sent to this widget.
    std::vector<std::string>& log;
    bool takes = true;
};

class TrainWindowTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The globals outlive a single test, so both switches are removed before and after each
        // one. A leftover "DevMode" would make the developer keys act in tests that expect them to
        // do nothing.
        gameInfo.globals.erase("DevMode");
        gameInfo.globals.erase("IsSaveStat");
        // The aura is 40 by 40. Placed at 100,100 it contains the clicks at 120,120 and 110,130
        // but not the one at 50,50.
        shelf.Add("Aura", controlstest::Solid(40, 40, Color(200, 0, 0)));
        for (const char* n : {"Ok_Normal", "Ok_Active", "Ok_Pressed", "SkipTutorialNormal", "SkipTutorialActive",
                              "SkipTutorialPressed", "SkipTutorialPanel", "ARROW", "HintWindow", "HintWindowShade"})
            shelf.Add(n, controlstest::Solid(160, 160, Color(230, 220, 180)));
    }
    void TearDown() override
    {
        // The screen is emptied before the layers are deleted, so it lists no layer that is going
        // away. Tests that call Show more than once keep the same order between calls.
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
        gameInfo.globals.erase("DevMode");
        gameInfo.globals.erase("IsSaveStat");
        HubTest::TearDown();
    }
    // The screen layer "Screen" with the widget "Shop" under the tutorial
    // layer "Step", whose window is read from the element's text; with
    // `cover`, a layer of a picture alone lies between them (the ranch's
    // fading picture as the shop comes back from a level).
    TrainWindow* Show(const std::string& element, bool cover = false)
    {
        auto* screenLayer = new Layer("Screen");
        screen = new ScreenRecorder("Shop", heard);
        // Layers are registered with the manager by name first and put on the screen by that name
        // afterwards, lowest first.
        screenLayer->AddWidget(screen);
        Core::guiManager().AddLayer(screenLayer);
        if (cover) {
            auto* fade = new Layer("Fade");
            fade->AddWidget(new GUI::Widget("Picture"));
            Core::guiManager().AddLayer(fade);
        }
        TiXmlDocument doc;
        doc.Parse(element.c_str());
        window = static_cast<TrainWindow*>(CreateTrainWindow(doc.RootElement()));
        auto* step = new Layer("Step");
        step->AddWidget(window);
        Core::guiManager().AddLayer(step);
        Core::screen().pushLayer("Screen");
        if (cover)
            Core::screen().pushLayer("Fade");
        // The tutorial layer goes up through the game's own call and not a plain pushLayer,
        // because that call also tells the screen below that a window is showing.
        ShowTrainWindowLayer("Step", "");
        // Drops what the screen heard while the window opened, so tests compare only what follows.
        heard.clear();
        return window;
    }
    void Run(float seconds)
    {
        // The small margin absorbs rounding in the summed steps, so a whole number of frames
        // doesn't gain an extra one. Run(0.05f) makes exactly three steps, while Run(0.98f) rounds
        // up to 59.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTrainFrame)
            window->Update(kTrainFrame);
    }
    // Key codes travel as decimal text in the message's data, and the sign is part of the code:
    // -27 and 27 are different keys.
    void Key(int code) { window->AcceptMessage(Message("KeyPress", std::to_string(code))); }

    std::vector<std::string> heard;
    ScreenRecorder* screen = nullptr;
    // Show overwrites this and `screen`. Once the layers are deleted, neither may be used until
    // the next Show.
    TrainWindow* window = nullptr;
};

std::string Element(const std::string& attributes, const std::string& children = "<pos x='300' y='400'/>")
{
    // The text id is left empty, so a window's size and behaviour come from the given attributes
    // and children alone. Single quotes inside the XML keep the C++ strings free of escapes.
    return "<TrainWindow name='TrainWindow' textId='' " + attributes + ">" + children + "</TrainWindow>";
}

} // namespace

TEST_F(TrainWindowTest, ADelayedWindowShowsAfterItsDelayAndAnEarlyHideEndsItAtOnce)
{
    Show(Element("continue='true' skip='false' delay_appear='1.5'"));
    // The delay is stored as a negative start of the show clock, which gains 1.5 a second while
    // opening. From -1.5 it reaches zero after one real second, not after one and a half.
    EXPECT_FLOAT_EQ(window->showTimer, -1.5f);
    // 59 steps add 1.475 to the clock, just short of zero. The three steps of the next Run bring
    // the sum to 1.55 and cross it.
    Run(0.98f);
    EXPECT_EQ(CountOf(sounds.Take(), "TrainIn"), 0);
    EXPECT_EQ(window->portraitAlpha, 0.0f);
    Run(0.05f);
    EXPECT_EQ(CountOf(sounds.Take(), "TrainIn"), 1) << "shows after one second";
    Run(1.0f);
    EXPECT_EQ(CountOf(sounds.Take(), "TrainIn"), 0) << "once";

    // Again from the start; hidden before it shows it is gone at once.
    window->AcceptMessage(Message("Init"));
    // Half a second takes the clock from -1.5 to -0.75. The window is still unseen, so Hide has no
    // closing to play and sends KillMe straight away.
    Run(0.5f);
    controlstest::TakeMessages();
    window->AcceptMessage(Message("Hide"));
    EXPECT_EQ(controlstest::TakeMessages(), std::vector<std::string>{"KillMe:"});
    EXPECT_TRUE(window->killed);
    // Longer than the half second of delay that was left, so a clock still running after the kill
    // would reach the show and sound "TrainIn".
    Run(2.0f);
    EXPECT_TRUE(controlstest::TakeMessages().empty()) << "no second KillMe";
    EXPECT_EQ(CountOf(sounds.Take(), "TrainIn"), 0) << "a killed window stays silent";
}

TEST_F(TrainWindowTest, ABadDelayReadsNone)
{
    // "nan" and "inf" are spellings that C number parsing accepts, so checking that the text is a
    // number is not enough. Each of the four must leave the window without a delay.
    for (const char* bad : {"nan", "-2", "inf", "x"}) {
        TiXmlDocument doc;
        doc.Parse(Element(std::string("continue='true' skip='false' delay_appear='") + bad + "'").c_str());
        TrainWindow w("TrainWindow", doc.RootElement());
        EXPECT_EQ(w.showDelay, 0.0f) << bad;
        EXPECT_EQ(w.showTimer, 0.0f) << bad;
    }
}

TEST_F(TrainWindowTest, ClosingRunsTheShowBackwardsThenKillMeTellsTheScreen)
{
    Show(Element("continue='true' skip='false'"));
    Run(1.0f);
    EXPECT_FLOAT_EQ(window->portraitAlpha, 1.0f);
    window->AcceptMessage(Message("Hide"));
    EXPECT_TRUE(window->closing);
    // The closing clock starts 0.171 behind the show clock's value at the moment of Hide, and that
    // head start shortens the closing time worked out below.
    EXPECT_NEAR(window->closeStart, window->showTimer - 0.171f, 1e-5f);
    float seconds = 0.0f;
    // TakeMessages empties the queue, so the loop ends on the first step that posts something and
    // uses that message up. The two second cap stops a window that never closes from hanging the
    // test.
    while (controlstest::TakeMessages().empty() && seconds < 2.0f) {
        window->Update(kTrainFrame);
        seconds += kTrainFrame;
    }
    // 0.65 on the show clock at 1.3 a second, the first 0.171 already gone.
    EXPECT_NEAR(seconds, (0.65f - 0.171f) / 1.3f, 2.0f * kTrainFrame);
    EXPECT_TRUE(window->killed);
    Run(0.2f);
    EXPECT_EQ(window->portraitAlpha, 0.0f);

    // The window's own KillMe only landed in the test's queue, so it is delivered by hand here.
    // The data must reach the screen unchanged.
    window->AcceptMessage(Message("KillMe", "press_q"));
    EXPECT_EQ(heard, std::vector<std::string>{"KillTrainWindow:press_q"});
}

TEST_F(TrainWindowTest, AWindowShownOverAFadingPictureStillTellsTheScreenBelowIt)
{
    // The shop under the picture hears that the window shows and that it
    // has closed: its tutorial step ends, and its buttons answer again.
    Show(Element("continue='true' skip='false'"), true);
    window->AcceptMessage(Message("KillMe", ""));
    EXPECT_EQ(heard, std::vector<std::string>{"KillTrainWindow:"});
}

TEST_F(TrainWindowTest, KeysWaitForTheDelayAndEscapePrefersSkipThenOkThenSkipWithoutButton)
{
    struct Case {
        // An empty `escape` or `enter` means that the key sends nothing.
        const char* attributes;
        const char* escape;
        const char* enter;
    };
    // The rows go down Escape's order: skip wins over OK, OK over the click without a button, and
    // with none of them Escape is silent. Enter presses OK only, even where skip is offered.
    for (const Case c : {Case{"continue='true' skip='true'", "Train-Skip:press", "Train-OK:press"},
                         Case{"continue='true' skip='false'", "Train-OK:press", "Train-OK:press"},
                         Case{"continue='false' skip='false' continueWithoutButton='1'", "SkipWithoutButton:", ""},
                         Case{"continue='false' skip='false'", "", ""}}) {
        Show(Element(c.attributes));
        Run(1.3f); // 1.95 on the show clock
        controlstest::TakeMessages();
        Key(-27);
        Key(-13);
        Key(-32);
        EXPECT_TRUE(controlstest::TakeMessages().empty()) << c.attributes << ": keys before 1.33 s";
        // Three more steps lift the show clock from 1.95 to 2.025, past the 2.0 at which keys
        // begin to count.
        Run(0.05f);
        Key(-27);
        std::vector<std::string> escape = controlstest::TakeMessages();
        EXPECT_EQ(escape, *c.escape ? std::vector<std::string>{c.escape} : std::vector<std::string>{})
            << c.attributes;
        Key(-13);
        Key(-32);
        std::vector<std::string> enter = controlstest::TakeMessages();
        // Key -13 and key -32 both stand for OK, so the same message is expected twice.
        const std::vector<std::string> twice =
            *c.enter ? std::vector<std::string>(2, c.enter) : std::vector<std::string>();
        EXPECT_EQ(enter, twice) << c.attributes;
        Key(115); // developer keys do nothing outside developer mode
        EXPECT_FALSE(window->closing) << c.attributes;
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
    }
}

TEST_F(TrainWindowTest, DeveloperKeysSkipTheStepAndQAlsoKillsIt)
{
    gameInfo.globals["DevMode"].setBool(true);
    Show(Element("continue='true' skip='false'"));
    // Only 0.75 on the show clock, well before ordinary keys count: developer keys don't wait for
    // the delay.
    Run(0.5f);
    Key(83);
    EXPECT_EQ(heard, std::vector<std::string>{"TrainSkip:"});
    EXPECT_TRUE(window->closing);

    Core::screen().Clear();
    Core::guiManager().DeleteAllLayers();
    Show(Element("continue='true' skip='false'"));
    Run(0.5f);
    controlstest::TakeMessages();
    Key(113);
    EXPECT_EQ(heard, std::vector<std::string>{"TrainSkip:"});
    // KillMe is queued by the key itself, with no Update in between, so this key doesn't wait for
    // the closing to play out. Its data marks the cause for whoever hears it.
    EXPECT_EQ(controlstest::TakeMessages(), std::vector<std::string>{"KillMe:press_q"});
}

TEST_F(TrainWindowTest, SkipAndNoSkipTellTheScreenAndHide)
{
    for (const char* name : {"TrainSkip", "TrainNoSkip", "TrainSkipPressed"}) {
        Show(Element("continue='true' skip='true'"));
        Run(0.5f);
        window->AcceptMessage(Message(name));
        // The message goes on to the screen under its own name, so the screen can tell the three
        // apart, while the window reacts to all of them by closing.
        EXPECT_EQ(heard, std::vector<std::string>{std::string(name) + ":"});
        EXPECT_TRUE(window->closing) << name;
        Core::screen().Clear();
        Core::guiManager().DeleteAllLayers();
    }
}

TEST_F(TrainWindowTest, ClicksPassThroughOrAreBlockedByTheWindowsKind)
{
    // Let through: the screen below answers.
    Show(Element("continue='true' skip='false'"));
    screen->takes = false;
    // The window returns whatever the screen returned. No time has run yet, so clicks that pass
    // through don't wait for the delay.
    EXPECT_FALSE(window->MouseDown(IPoint(50, 60)));
    screen->takes = true;
    EXPECT_TRUE(window->MouseDown(IPoint(50, 60)));
    EXPECT_EQ(heard, (std::vector<std::string>{"down 50,60", "down 50,60"}));
    Core::screen().Clear();
    Core::guiManager().DeleteAllLayers();

    // Blocked: swallowed; after the delay the click is the OK button.
    Show(Element("continue='true' skip='false' mouse_block='true'"));
    controlstest::TakeMessages();
    // True although nothing happens: the click counts as used, so nobody else acts on it.
    EXPECT_TRUE(window->MouseDown(IPoint(50, 60)));
    EXPECT_TRUE(controlstest::TakeMessages().empty());
    Run(1.4f);
    EXPECT_TRUE(window->MouseDown(IPoint(50, 60)));
    EXPECT_EQ(controlstest::TakeMessages(), std::vector<std::string>{"Train-OK:press"});
    // The skip panel's strip reaches the screen even so.
    EXPECT_TRUE(window->MouseDown(IPoint(600, 740)));
    // The list holds this one click, which also proves that neither of the two blocked clicks
    // before it reached the screen.
    EXPECT_TRUE(heard == std::vector<std::string>{"down 600,740"});
    window->AcceptMessage(Message("Hide"));
    EXPECT_FALSE(window->MouseDown(IPoint(50, 60))) << "nothing while closing";
    Core::screen().Clear();
    Core::guiManager().DeleteAllLayers();

    // A click beside continues: nothing before the delay, afterwards it
    // counts and reaches the screen too.
    Show(Element("continue='false' skip='false' continueWithoutButton='true'"));
    controlstest::TakeMessages();
    // Unlike the blocking window, this one answers false during the delay, yet still keeps the
    // click from the screen.
    EXPECT_FALSE(window->MouseDown(IPoint(50, 60)));
    EXPECT_TRUE(heard.empty());
    Run(1.4f);
    EXPECT_TRUE(window->MouseDown(IPoint(50, 60)));
    EXPECT_EQ(controlstest::TakeMessages(), std::vector<std::string>{"SkipWithoutButton:"});
    EXPECT_EQ(heard, std::vector<std::string>{"down 50,60"});
}

TEST_F(TrainWindowTest, AnAuraSwallowsClicksBesideItAndRunsItsScriptOnIt)
{
    lua_State* L = Core::OpenLuaState();
    Core::RegisterEngineScriptApi(L);
    // The handler stores the message's publisher and data in a Lua global, which the test reads
    // back after the click.
    RunLuaString("function AuraClicked(m) aura = m:getPublisher() .. ' ' .. m:getData() end");
    std::vector<std::string> gardenHeard;
    // Deleting the layers between the two halves removes the garden too, so it is built again each
    // time. It is never pushed on the screen: the tool tip message finds it by its layer name.
    auto addGarden = [&] {
        auto* garden = new Layer("Garden");
        garden->AddWidget(new ScreenRecorder("Garden", gardenHeard));
        Core::guiManager().AddLayer(garden);
    };
    addGarden();

    Show(Element("continue='true' skip='false'",
                 "<pos x='300' y='400'/><Aura texture='Aura' x='100' y='100' script='' name='Bush'/>"));
    Run(1.5f);
    // The click is taken but not passed on, although a window with these attributes and no aura
    // would let it through.
    EXPECT_TRUE(window->MouseDown(IPoint(50, 50)));
    EXPECT_TRUE(heard.empty()) << "beside the aura";
    EXPECT_TRUE(window->MouseDown(IPoint(120, 120)));
    EXPECT_EQ(heard, std::vector<std::string>{"down 120,120"}) << "on an aura without a script";
    Core::screen().Clear();
    Core::guiManager().DeleteAllLayers();
    addGarden();

    Show(Element("continue='true' skip='false' mouse_block='false'",
                 "<pos x='300' y='400'/><Aura texture='Aura' x='100' y='100' script='AuraClicked' name='Bush'/>"));
    Run(1.5f);
    // With an aura present, a mouse move goes no further than the window and hides the garden's
    // quest tool tips instead.
    window->MouseMove(IPoint(10, 10));
    EXPECT_EQ(gardenHeard, std::vector<std::string>{"HideAllQuestToolTips:"});
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), "move 10,10") == heard.end()) << "stops at the aura";
    gardenHeard.clear();
    EXPECT_TRUE(window->MouseDown(IPoint(110, 130)));
    EXPECT_TRUE(window->closing);
    EXPECT_EQ(gardenHeard, std::vector<std::string>{"HideAllQuestToolTips:"});
    lua_getglobal(L, "aura");
    // The script gets the event as publisher and the aura's name attribute as data.
    EXPECT_STREQ(lua_tostring(L, -1), "OnClickTutorialAura Bush");
    // Takes the value pushed by lua_getglobal off again, leaving the Lua stack as it was.
    lua_pop(L, 1);
    Core::CloseLuaState();
}

TEST_F(TrainWindowTest, TheElementPlacesTheWindowAndItsArrows)
{
    struct Case {
        const char* children;
        IPoint anchor;
        // Null means that the log is not looked at for this row, not that it must be empty.
        const char* logged;
    };
    // For a pos of 300,400 the anchor is 33 lower and 144 to one side: 444 by default, 156 with
    // Left='false'. A pos tied to an arrow takes that arrow's point as it is, counting from zero,
    // so arrow='1' gives 70,80. Unusable places fall back to 0,0 and are logged.
    for (const Case c :
         {Case{"<pos x='300' y='400'/>", IPoint(444, 367), nullptr},
          // A name of its own: an unknown face is reported once a run.
          Case{"<Avatar name='NobodyOfTheTrainWindow' Left='false' speechPause='0.2'/><pos x='300' y='400'/>",
               IPoint(156, 367), "NobodyOfTheTrainWindow"},
          Case{"<arrow x='5' y='6'/><arrow x='70' y='80' direction='up' size='2'/><pos rel='1' arrow='1'/>",
               IPoint(70, 80), nullptr},
          Case{"<arrow x='5' y='6'/><pos rel='1' arrow='9'/>", IPoint(0, 0), "names arrow 9"},
          Case{"", IPoint(0, 0), "has no \"pos\""},
          Case{"<pos z='1'/>", IPoint(0, 0), "neither x and y"}}) {
        TiXmlDocument doc;
        doc.Parse(Element("continue='false' skip='false'", c.children).c_str());
        TrainWindow w("TrainWindow", doc.RootElement());
        EXPECT_EQ(w.anchor, c.anchor) << c.children;
        EXPECT_EQ(w.position, c.anchor) << c.children;
        if (c.logged) {
            EXPECT_NE(Log().find(c.logged), std::string::npos) << c.children;
        }
    }
    TiXmlDocument doc;
    // Required attributes that are missing are logged, but the window is still built and can be
    // used.
    doc.Parse("<TrainWindow name='TrainWindow'><arrow x='1' y='2' size='3'/><arrow x='4' y='5'/></TrainWindow>");
    TrainWindow w("TrainWindow", doc.RootElement());
    for (const char* required : {"\"continue\"", "\"textId\"", "\"skip\""})
        EXPECT_NE(Log().find(std::string("has no ") + required), std::string::npos) << required;
    // An arrow without a direction points down.
    EXPECT_EQ(w.arrowDirections, (std::vector<std::string>{"down", "down"}));
    // SetArrow replaces the whole list with a single arrow. It has no size argument, so the size
    // is carried over from the first arrow of the element.
    w.SetArrow(IPoint(9, 9), "left");
    EXPECT_EQ(w.arrowPoints, std::vector<IPoint>{IPoint(9, 9)});
    EXPECT_EQ(w.arrowSizes, std::vector<float>{3.0f}) << "the first arrow's size";
    w.AcceptMessage(Message("SetPos"));
    EXPECT_EQ(w.position, IPoint(0, 0)) << "no point: unchanged";

    struct Angle {
        const char* direction;
        float degrees;
    };
    // Angles are measured from an arrow pointing down, which is zero. An unknown direction gives
    // zero as well, so it draws like "down".
    for (const Angle a : {Angle{"left", -90.0f}, Angle{"up-right", 135.0f}, Angle{"up-left", 225.0f},
                          Angle{"up", 180.0f}, Angle{"down-right", 45.0f}, Angle{"down-left", -45.0f},
                          Angle{"right", 90.0f}, Angle{"down", 0.0f}, Angle{"sideways", 0.0f}})
        EXPECT_EQ(TrainWindow::ArrowAngle(a.direction), a.degrees) << a.direction;
}

TEST_F(TrainWindowTest, TheLayoutFollowsTheTextButtonsCheckBoxAndMinimumWidth)
{
    Core::GetTextTable().texts["TrainWindowTestText"] = new TText("", "Two words");
    TiXmlDocument doc;
    doc.Parse("<TrainWindow name='TrainWindow' continue='true' skip='false' textId='TrainWindowTestText'>"
              "<pos x='0' y='0'/><posOk x='30' y='40'/></TrainWindow>");
    TrainWindow w("TrainWindow", doc.RootElement());
    TText* text = Core::GetTextTable().GetText("TrainWindowTestText");
    // The frame adds a fixed 110 to the text's width. The height also grows with the text but
    // never falls below 125.
    EXPECT_EQ(w.width, text->GetSize().width + 110);
    EXPECT_EQ(w.height, std::max(text->GetSize().height + 50 + 38, 125));
    ASSERT_NE(w.buttons.Find("Train-OK"), nullptr);
    EXPECT_EQ(w.buttons.Find("Train-OK")->GetPosition(), IPoint(30, 40));
    // Changing the minimum does nothing by itself; the size is only worked out again by Layout.
    w.minWidth = 900;
    w.Layout();
    EXPECT_EQ(w.width, 900);

    TiXmlDocument plain;
    plain.Parse("<TrainWindow name='TrainWindow' continue='false' skip='false' textId=''><pos x='0' y='0'/>"
                "<CheckBoxQuillet name='x'/></TrainWindow>");
    TrainWindow boxed("TrainWindow", plain.RootElement());
    EXPECT_EQ(boxed.width, 110);
    EXPECT_EQ(boxed.height, 125) << "at least the frame's two slices";
    ASSERT_NE(boxed.checkBox, nullptr);
    // The box gets a fixed name, whatever the element's own name attribute says.
    EXPECT_EQ(boxed.checkBox->getName(), "TrainCheckBox");
}

TEST_F(TrainWindowTest, AlphasAnswerTheQueriesAndTheStatisticCountsTheTime)
{
    Show(Element("continue='true' skip='false'"));
    gameInfo.globals["IsSaveStat"].setBool(true);
    // Six steps, or 0.15 on the show clock, which catches the window about half faded in.
    Run(0.1f);
    auto alpha = [&](const char* query) {
        Message answer = window->QueryState(Message(query));
        EXPECT_EQ(answer.getPublisher(), "Alpha") << query;
        return answer.getVariables().getFloat("alpha");
    };
    EXPECT_NEAR(alpha("GetAlpha"), 0.5f, 0.06f);
    EXPECT_NEAR(alpha("GetStartAlpha"), 0.5f, 0.06f);
    // While opening, only the start alpha moves and the end alpha stays at one. Hide swaps the
    // roles: start becomes one and end follows the fade.
    EXPECT_EQ(alpha("GetEndAlpha"), 1.0f);
    window->AcceptMessage(Message("Hide"));
    EXPECT_EQ(alpha("GetStartAlpha"), 1.0f);
    EXPECT_NEAR(alpha("GetEndAlpha"), 0.5f, 0.06f);
    EXPECT_EQ(window->QueryState(Message("Other")).getPublisher(), "");
    // Stays zero if the statistic is missing or not a number, and the check below then fails.
    float time = 0.0f;
    std::sscanf(gameInfo.GetStatValue("Tutorial", "Time").c_str(), "%f", &time);
    // The statistic counts real seconds: 0.1 for six steps, not the 0.15 that the show clock
    // gained.
    EXPECT_NEAR(time, 0.1f, 0.02f);
    EXPECT_EQ(gameInfo.GetStatValue("Tutorial", "Name"), "TrainWindow");
}

TEST_F(TrainWindowTest, TheShownWindowDrawsItsBubbleAndSkipPanel)
{
    Show(Element("continue='true' skip='true'", "<pos x='300' y='400'/>"));
    // Long enough for the fade to finish, so the pixels below aren't read from a half transparent
    // window.
    Run(1.5f);
    renderDevice.BeginScene();
    window->Draw();
    // The bubble (left of its anchor by 46, above it by 34) and the panel
    // at the top edge, both of the pale test picture.
    EXPECT_GT(rtest::PixelRgba(window->position.x, window->position.y + 60).r, 150);
    EXPECT_GT(rtest::PixelRgba(512, 760).r, 150);
    // A point away from both bubble and panel must stay dark, or a picture covering the whole
    // scene would pass the two checks above.
    EXPECT_LT(rtest::PixelRgba(900, 100).r, 20);
}
