// The game's application object: what it installs, its types by name, the
// window-mode switch, pausing, the pause screen, the developer overlay and
// the save at exit.
#include "program/MyApplication.h"

#include "base/GameInfo.h"
#include "GameTestSupport.h"
#include "frontend/LoadScreens.h"
#include "match3/Match3Widget.h"
#include "controls/MyCursor.h"
#include "controls/RandomTexture.h"
#include "controls/Slider.h"
#include "controls/SolidRect.h"
#include "program/SplashesWidget.h"
#include "controls/TestLayer.h"

#include "../core/FilesTestUtil.h"
#include "../render/RenderFixture.h"
#include "../render/TextTestUtil.h"

#include "app/ResourceFactory.h"
#include "core/Message.h"
#include "gui/ControllerFactory.h"
#include "gui/GUIManager.h"
#include "gui/GuiServices.h"
#include "gui/Layer.h"
#include "gui/Slider.h"
#include "gui/SolidRect.h"
#include "gui/WidgetFactory.h"
#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/TextureUpload.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A widget that notes the messages it is given.
class Recorder : public GUI::Widget
{
public:
    Recorder(const std::string& name, std::vector<std::string>& notes) : GUI::Widget(name), notes(notes) {}
    // A note is the widget's name, the publisher and the data joined by single spaces. A message
    // with empty data therefore leaves a trailing space, which the expected strings in the tests
    // must include.
    void AcceptMessage(const Message& m) override { notes.push_back(getName() + " " + m.getPublisher() + " " + m.getData()); }

private:
    // Only a reference to the fixture's list, so that list has to outlive every recorder.
    std::vector<std::string>& notes;
};

// A scratch user folder for the program's GameInfo, and the program-wide
// state these tests touch put back afterwards.
class GameApplication : public ::testing::Test
{
protected:
    // The old folder is copied in the initialiser, before the body overwrites the global; the
    // destructor needs that copy to put it back.
    GameApplication() : previousFolder(userFolder)
    {
        // The slash is added here because file names are appended by plain concatenation, as in
        // userFolder + "GameInfo.xml".
        userFolder = folder.path.string() + "/";
        ResetGameState();
    }
    ~GameApplication() override
    {
        // The layers go first, while notes still exists: members are destroyed only after this
        // body, and the recorders in the layers write to that list.
        Core::guiManager().DeleteAllLayers();
        Core::messageManager.ClearAll();
        ResetGameState();
        userFolder = previousFolder;
    }
    static void ResetGameState()
    {
        // Run both before and after each test, because gameInfo is a global and a switch left on
        // by one test would change the next.
        gameInfo.SetScreenSaverMode(false);
        for (const char* name : {"ScreensaverFromGame", "FullScreen", "DevMode", "GoToSite"})
            gameInfo.setGlobalBool(name, false);
    }

    // A loaded layer holding recorders of the given names.
    void AddLayer(const std::string& name, const std::vector<std::string>& widgets)
    {
        // Layer and widgets are made with new and handed over by raw pointer. The fixture keeps no
        // pointer to them and relies on DeleteAllLayers in its destructor.
        Layer* layer = new Layer(name);
        for (const std::string& w : widgets)
            layer->AddWidget(new Recorder(w, notes));
        Core::guiManager().AddLayer(layer);
    }
    // Reads the publishers in queue order and removes nothing, so a test that checks the queue
    // more than once has to clear it in between.
    std::vector<std::string> Queued() const
    {
        std::vector<std::string> names;
        for (const Message& m : Core::messageManager.queued())
            names.push_back(m.getPublisher());
        return names;
    }

    gametest::RestoreGameInfoInstance restore;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    std::string previousFolder;
    std::vector<std::string> notes;
};

TEST_F(GameApplication, InstallsTheGameCursorFactoryAndNamesForTexts)
{
    // Declared outside the inner block so that it outlives the application, which must find it
    // again when it is destroyed.
    ResourceFactory before;
    SetResourceFactory(&before);
    {
        // The block ends the application's life before the test does, so the check after it sees
        // what the destructor put back.
        MyApplication app(nullptr, 1, false);
        EXPECT_NE(dynamic_cast<MyCursor*>(app.cursor), nullptr);
        EXPECT_EQ(myCursor, app.cursor);
        EXPECT_NE(dynamic_cast<RanchResourceFactory*>(GetResourceFactory()), nullptr);
        EXPECT_NE(dynamic_cast<LoadScreen*>(app.loadScreen), nullptr);
        EXPECT_EQ(gameInfo.getValueText("local:ActivePlayer", "?"), gameInfo.getName());
        EXPECT_EQ(gameInfo.getValueText("local:DogName", "?"), "Bobik");
    }
    // The factory installed before is in force again.
    EXPECT_EQ(GetResourceFactory(), &before);
    // The global pointer still refers to a local variable here and would dangle once the test
    // returns.
    SetResourceFactory(nullptr);
}

TEST_F(GameApplication, GameTypesComeFirstAndKeepTheirNames)
{
    MyApplication app(nullptr, 1, false);
    // Emptied first, so that every type found below was registered by the RegisterTypes call and
    // not left over from elsewhere.
    GUI::ClearWidgetTypes();
    app.RegisterTypes();
    struct Case
    {
        const char* xml;
        // Tells by dynamic_cast which class was really made. The leading :: picks the class at
        // global scope, so a widget of another class registered under the same element name fails
        // the check.
        std::function<bool(GUI::Widget*)> isGame;
    } cases[] = {
        {"<Slider name=\"a\"/>", [](GUI::Widget* w) { return dynamic_cast<::Slider*>(w) != nullptr; }},
        {"<SolidRect name=\"a\"/>", [](GUI::Widget* w) { return dynamic_cast<::SolidRect*>(w) != nullptr; }},
        {"<RandomTexture name=\"a\"/>", [](GUI::Widget* w) { return dynamic_cast<RandomTexture*>(w) != nullptr; }},
        {"<SplashesWidget name=\"a\"/>", [](GUI::Widget* w) { return dynamic_cast<SplashesWidget*>(w) != nullptr; }},
        {"<TestLayer name=\"a\"/>", [](GUI::Widget* w) { return dynamic_cast<TestLayer*>(w) != nullptr; }},
        {"<Match3Widget name=\"a\"><Clock name=\"Clock\"/><Editor name=\"Editor\"/></Match3Widget>",
         [](GUI::Widget* w) { return dynamic_cast<Match3Widget*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        doc.Parse(c.xml);
        std::unique_ptr<GUI::Widget> widget(GUI::CreateWidgetByType(doc.RootElement()));
        // A fatal check, because the lines below dereference the widget.
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(c.isGame(widget.get()));
        EXPECT_EQ(widget->getName(), "a");
    }
    // Engine types whose names the game leaves alone are there too.
    EXPECT_TRUE(GUI::IsWidgetTypeRegistered("Button"));
    // Game types whose widgets need their own files to be made.
    for (const char* name : {"BusketEditor", "CaptionDialog", "CaptionDialogNew", "CheckBoxQuillet", "EggButton",
                             "ChickenPanel"})
        EXPECT_TRUE(GUI::IsWidgetTypeRegistered(name)) << name;
    // An element without a name still makes its widget.
    TiXmlDocument doc;
    doc.Parse("<Slider/>");
    std::unique_ptr<GUI::Widget> unnamed(GUI::CreateWidgetByType(doc.RootElement()));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getName(), "");
    // The registry is shared by the whole program, so it is left empty for the tests that follow.
    GUI::ClearWidgetTypes();
}

TEST_F(GameApplication, FullScreenSwitchInScreensaverModeMeansLeaving)
{
    MyApplication app(nullptr, 1, false);
    gameInfo.SetScreenSaverMode(true);
    struct Case
    {
        bool fromGame;
        const char* message;
        // Whether the switch is expected to leave a line with "alt+enter" in the log: not when the
        // screensaver was started from the game, but yes when it runs on its own.
        bool logged;
    } cases[] = {{true, "ExitScreenSaverPreview", false}, {false, "CloseWindow", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture for each pass, so that a line logged in one case cannot be counted in
        // another.
        filestest::LogCapture lines;
        gameInfo.setGlobalBool("ScreensaverFromGame", c.fromGame);
        app.OnFullScreenToggle(false);
        EXPECT_EQ(Queued(), std::vector<std::string>{c.message});
        EXPECT_EQ(lines.Text().find("alt+enter") != std::string::npos, c.logged);
        EXPECT_FALSE(gameInfo.getGlobalBool("FullScreen", false));
        // Without this the second pass would find the first pass's message still queued ahead of
        // its own and the comparison would fail.
        Core::messageManager.ClearAll();
    }
}

TEST_F(GameApplication, FullScreenSwitchIsRememberedAndShownOnTheOptionsScreen)
{
    MyApplication app(nullptr, 1, false);
    // Without the hub the options screen is left alone.
    AddLayer("Options", {"Fullscreen"});
    app.OnFullScreenToggle(true);
    EXPECT_TRUE(gameInfo.getGlobalBool("FullScreen", false));
    EXPECT_TRUE(notes.empty());

    // The Options layer is still in place from above, so the added Shop layer is the only thing
    // that changes between the silent call and the two that reach the box.
    AddLayer("Shop", {});
    app.OnFullScreenToggle(false);
    app.OnFullScreenToggle(true);
    EXPECT_TRUE(gameInfo.getGlobalBool("FullScreen", false));
    // The new state travels as the message's data, 0 or 1. Exactly two notes for three switches
    // confirm that the one made before the Shop layer existed was not delivered later.
    EXPECT_EQ(notes, (std::vector<std::string>{"Fullscreen SetState 0", "Fullscreen SetState 1"}));
    // The box got its messages without the queue being processed, and nothing was put there
    // either.
    EXPECT_TRUE(Queued().empty());
}

TEST_F(GameApplication, OptionsScreenWithoutItsBoxIsReported)
{
    MyApplication app(nullptr, 1, false);
    // With both layers present, the missing "Fullscreen" widget is the only reason left for the
    // message not to arrive.
    AddLayer("Shop", {});
    AddLayer("Options", {"Other"});
    app.OnFullScreenToggle(true);
    EXPECT_TRUE(notes.empty());
    EXPECT_NE(log.Text().find("no widget \"Fullscreen\""), std::string::npos);
}

TEST_F(GameApplication, PausePassesToTheMoviePlayer)
{
    MyApplication app(nullptr, 1, false);
    app.SetPause(true);   // no movie layer: nothing to tell
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(app.paused);

    AddLayer("MoviePlayer", {"MoviePlayerWidget"});
    // The application is already paused from the call above, yet Pause is still expected: the
    // message goes out on each call, not just when the state changes.
    app.SetPause(true);
    app.SetPause(false);
    EXPECT_FALSE(app.paused);
    EXPECT_EQ(notes, (std::vector<std::string>{"MoviePlayerWidget Pause ", "MoviePlayerWidget Unpause "}));
}

TEST_F(GameApplication, MoviePlayerLayerWithoutItsWidgetIsReported)
{
    MyApplication app(nullptr, 1, false);
    AddLayer("MoviePlayer", {"Something"});
    app.SetPause(true);
    EXPECT_TRUE(notes.empty());
    EXPECT_NE(log.Text().find("no widget \"MoviePlayerWidget\""), std::string::npos);
    app.SetPause(false);  // the pause reaches the program's sound
}

TEST_F(GameApplication, RunsTheGameScriptsInTheirOrder)
{
    const std::vector<std::string> game = MyApplication::GameScripts(false);
    // Fatal, because the fixed indexes up to 18 below would read past the end of a shorter list.
    ASSERT_EQ(game.size(), 19u);
    EXPECT_EQ(game.front(), "history.lua");
    EXPECT_EQ(game[16], "RanchISpy_Logic.lua");
    EXPECT_EQ(game[17], "start.lua");
    EXPECT_EQ(game[18], "SkeletalAnimation.lua");
    // The flag changes the start script in slot 17: start.lua for the game, start_ss.lua for the
    // screensaver.
    EXPECT_EQ(MyApplication::GameScripts(true)[17], "start_ss.lua");
}

TEST_F(GameApplication, ExitSaveKeepsTheLoadScreensCount)
{
    gameInfo.setGlobalInt("loadScreenCalls", 77);
    { MyApplication app(nullptr, 1, false); }
    // A second object reads the file back, so the check is on what was written at exit and not on
    // the values still in memory. The fallback -1 tells a missing value from a saved 0.
    GameInfo saved;
    saved.Load();
    // The load screen drew no frame this time: the saved count is 0, not
    // the 77 it started from.
    EXPECT_EQ(saved.getGlobalInt("loadScreenCalls", -1), 0);
}

TEST_F(GameApplication, ScreensaverModeSavesNothingAtExit)
{
    // Set before the application is made and still on when it is destroyed, which is when the save
    // would happen.
    gameInfo.SetScreenSaverMode(true);
    { MyApplication app(nullptr, 1, false); }
    EXPECT_FALSE(std::filesystem::exists(userFolder + "GameInfo.xml"));
}

// ---- drawing -------------------------------------------------------------------------------

// Texts served by the test, with a count of the lookups.
class TextServices : public GUI::Services
{
public:
    const TText* GetText(const std::string& id) override
    {
        ++lookups;
        // The returned pointer is to this one member, so each lookup replaces the text an earlier
        // caller was given. Any id other than "PAUSED" gives an empty string.
        shown = TText("", id == "PAUSED" ? pausedText : std::string());
        return &shown;
    }
    int lookups = 0;
    std::string pausedText = "PAUSED";
    TText shown;
};

class GameOverlays : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        userFolder = folder.path.string() + "/";   // where the app saves when it goes
        std::filesystem::create_directories("font");
        UnloadAllFonts();
        texttest::LoadTestFont("BigMoney", 10);
        texttest::LoadTestFont("arial", 10);
        app.reset(new MyApplication(nullptr, 1, false));
        // The pixel boxes in the tests below are worked out for this logical size of 1024 by 768.
        app->logicalWidth = 1024;
        app->logicalHeight = 768;
        GUI::SetServices(&texts);
        gameInfo.setGlobalBool("DevMode", false);
    }
    void TearDown() override
    {
        gameInfo.setGlobalBool("DevMode", false);
        GUI::SetServices(nullptr);
        // The application saves as it is destroyed, so it must go while userFolder still names the
        // scratch folder. Restoring the folder first would send that save to the previous one.
        app.reset();
        UnloadAllFonts();
        userFolder = previousFolder;
        RenderTest::TearDown();
    }
    // Pixels brighter than 200 in the box (x0..x1, y0..y1).
    static int BrightPixels(int x0, int y0, int x1, int y1)
    {
        // Both ends of the box are included, and only the red channel is looked at, which is
        // enough for white or nearly white text.
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (rtest::PixelRgba(x, y).r > 200)
                    ++n;
        return n;
    }

    gametest::RestoreGameInfoInstance restore;
    filestest::ScratchFolder folder;
    // Copied when the fixture is constructed, before SetUp changes the global.
    std::string previousFolder = userFolder;
    TextServices texts;
    std::unique_ptr<MyApplication> app;
};

TEST_F(GameOverlays, PauseDarkensTheScreenAndShowsTheTextLookedUpOnce)
{
    // A plain white screen gives the darkening a known start. Texturing is off while it is drawn,
    // so the rectangle takes this colour alone, and is switched on again for the text.
    renderDevice.SetColorARGB(0xFFFFFFFF);
    Render::TextureUploader::SetTexturing(false);
    DrawSizedRect(0, 0, 1024, 768);
    Render::TextureUploader::SetTexturing(true);

    app->DrawPause();
    const rtest::Rgba corner = rtest::PixelRgba(5, 5);
    // Black at 175 of 255 leaves 80 of 255 of the white, so 255 becomes 80; the 3 allows for
    // rounding.
    EXPECT_NEAR(corner.r, 80, 3);   // white under black at 175 of 255
    EXPECT_NEAR(corner.g, 80, 3);
    // The box is centred on x 512, half of 1024, and its rows 380 to 396 take in the middle row,
    // 384.
    EXPECT_GT(BrightPixels(480, 380, 544, 396), 0);   // the text, centred
    EXPECT_EQ(app->GetPauseText(), "PAUSED");

    // The source changes after the first drawing, so the old text and a lookup count of 1 together
    // show that the second drawing used the kept text.
    texts.pausedText = "PAUSE";   // a later language change
    app->DrawPause();
    EXPECT_EQ(app->GetPauseText(), "PAUSED");
    EXPECT_EQ(texts.lookups, 1);
}

TEST_F(GameOverlays, DeveloperOverlayShowsOnlyInDeveloperMode)
{
    app->DrawDebugInfo();
    // Also shows that this corner is dark to begin with, so bright pixels found there later must
    // come from the overlay.
    EXPECT_EQ(BrightPixels(960, 730, 1012, 762), 0);

    gameInfo.setGlobalBool("DevMode", true);
    app->DrawDebugInfo();
    // Right-aligned at x 1010: "fps 0" on 750, "mem …" on 735.
    EXPECT_GT(BrightPixels(970, 750, 1010, 760), 0);
    EXPECT_GT(BrightPixels(960, 735, 1010, 745), 0);
    // Text that ends at x 1010 leaves the columns from 1012 to the screen's last, 1023, dark; text
    // aligned any other way could spill into them.
    EXPECT_EQ(BrightPixels(1012, 730, 1023, 762), 0);
}

} // namespace
