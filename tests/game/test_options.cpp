// Options, developer switches, trophy progress and the site link.
#include "base/GameInfo.h"

#include "FakeProgram.h"
#include "GameTestSupport.h"

#include "app/Application.h"
#include "core/LuaBridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using Options = gametest::ProfileTest;

TEST_F(Options, MachineOptionsLiveInTheGlobalValuesWithTheirDefaults)
{
    // One row per option: the key it is stored under, the value expected before anything is set,
    // and pointers to its getter and setter, so one loop can check them all.
    struct IntOption {
        const char* name;
        int fallback;
        int (GameInfo::*get)();
        void (GameInfo::*set)(int);
    } ints[] = {
        {"MusicVolume", 0, &GameInfo::getMusicVolume, &GameInfo::setMusicVolume},
        {"SoundVolume", 0, &GameInfo::getSoundVolume, &GameInfo::setSoundVolume},
        {"SoundEnvironment", 75, &GameInfo::getEnvVolume, &GameInfo::setEnvVolume},
        {"ScreenSaverMusicVolume", 0, &GameInfo::getMusicVolumeInScreenSaver,
         &GameInfo::setMusicVolumeInScreenSaver},
        {"ScreenSaverSoundVolume", 0, &GameInfo::getSoundVolumeInScreenSaver,
         &GameInfo::setSoundVolumeInScreenSaver},
        {"ScreenSaverEnvVolume", 0, &GameInfo::getEnvVolumeInScreenSaver, &GameInfo::setEnvVolumeInScreenSaver},
        {"ScreenSaverRainStrenght", 0, &GameInfo::getRainStrenghtSS, &GameInfo::setRainStrenghtSS},
    };
    for (const IntOption& o : ints) {
        SCOPED_TRACE(o.name);
        // Has to come before the setter, as it checks the default. The 33 used next differs from
        // every default in the table, so a getter that ignored the stored value would be caught.
        EXPECT_EQ((info.*o.get)(), o.fallback);
        (info.*o.set)(33);
        // Reads the value by its key and not through the getter, so a setter and getter that
        // agreed on a wrong key would still fail.
        EXPECT_EQ(info.getGlobalInt(o.name, -1), 33);
        EXPECT_EQ((info.*o.get)(), 33);
    }
    // No default column here: each of these starts as false, so setting true is the visible
    // change.
    struct BoolOption {
        const char* name;
        bool (GameInfo::*get)();
        void (GameInfo::*set)(bool);
    } bools[] = {
        {"muteScreenSaver", &GameInfo::muteSS, &GameInfo::setMuteSS},
        {"enableRainInScreenSaver", &GameInfo::isRainInScreenSaver, &GameInfo::setRainSS},
        {"FullScreen", &GameInfo::isFullScreen, &GameInfo::setFullScreen},
    };
    for (const BoolOption& o : bools) {
        SCOPED_TRACE(o.name);
        EXPECT_FALSE((info.*o.get)());
        (info.*o.set)(true);
        EXPECT_TRUE(info.getGlobalBool(o.name, false));
        EXPECT_TRUE((info.*o.get)());
    }
    EXPECT_FALSE(info.enableScreenSaver());
}

TEST_F(Options, ProfileOptionsFollowTheActiveProfileAndRelaxModePausesForBonusLevels)
{
    // A new player becomes the active one at once, so the options read and set below are Ann's.
    info.AddNewPlayer("Ann");
    EXPECT_TRUE(info.isHintsEnabled());
    EXPECT_TRUE(info.isCustomCursor());
    EXPECT_FALSE(info.isRelaxMode());
    info.setHintsEnabled(false);
    info.setRelaxMode(true);
    EXPECT_TRUE(info.isRelaxMode());
    // A bonus level hides relax mode without clearing it: the getter gives false during the level
    // and true again afterwards, with no second call to the setter.
    info.SetBonusLevel(true);
    EXPECT_FALSE(info.isRelaxMode());
    info.SetBonusLevel(false);
    EXPECT_TRUE(info.isRelaxMode());

    // Bob starts from the defaults, hints on and relax mode off, although Ann changed both. Going
    // back to Ann below finds her choices kept.
    info.AddNewPlayer("Bob");
    EXPECT_TRUE(info.isHintsEnabled());
    EXPECT_FALSE(info.isRelaxMode());
    info.setActivePlayer("Ann");
    EXPECT_FALSE(info.isHintsEnabled());
    EXPECT_TRUE(info.isRelaxMode());
}

TEST_F(Options, DeveloperSwitchesFlipAndResolutionAlternates)
{
    struct Switch {
        const char* name;
        void (GameInfo::*flip)();
    } switches[] = {
        {"NeedDrawDebag", &GameInfo::ShowDebagScreen},
        {"NeedDrawActiveSound", &GameInfo::ToggleSoundsScreen},
        {"OldLevelSystem", &GameInfo::SetLevelSystem},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        info.globals.erase(s.name);   // an absent value counts as false
        (info.*s.flip)();
        EXPECT_TRUE(info.getGlobalBool(s.name, false));
        (info.*s.flip)();
        // The fallback is the opposite of the expected value in both checks, so a switch that
        // erased its value instead of storing it would fail.
        EXPECT_FALSE(info.getGlobalBool(s.name, true));
    }

    // The calls on info below change this object though it is never passed to them, so it must
    // exist before they are made.
    Core::Application app(nullptr, 0, false, nullptr);
    app.saveImageInfo = false;
    app.logicalWidth = 1024;
    // The width goes from 1024 to 800 and from 800 back to 1024. Any other width, such as the 640
    // tried below, is expected to end at 1024 too.
    info.ChangeResolution();
    EXPECT_EQ(app.logicalWidth, 800);
    info.ChangeResolution();
    EXPECT_EQ(app.logicalWidth, 1024);
    app.logicalWidth = 640;
    info.ChangeResolution();
    EXPECT_EQ(app.logicalWidth, 1024);
    EXPECT_EQ(app.logicalHeight, 600);

    info.AddNewPlayer("Cy");
    // Setting the option also changes the running application at once, not just the stored profile
    // value.
    info.setCustomCursor(false);
    EXPECT_FALSE(app.useCustomCursor);
    info.setCustomCursor(true);
    EXPECT_TRUE(app.useCustomCursor);
}

struct Trophies : gametest::ProfileTest {
    void SetUp() override
    {
        Core::OpenLuaState();
        // A small script in place of the game's own: 3 and 20 lie inside the progress text, 21 is
        // one past its end, -1 is before its start, and any other name raises an error. It needs
        // the Lua state opened above.
        RunLuaString("function GetTrophyIdByName(name)\n"
                     "  if name == 'Gardener' then return 3 end\n"
                     "  if name == 'Last' then return 20 end\n"
                     "  if name == 'Beyond' then return 21 end\n"
                     "  if name == 'Negative' then return -1 end\n"
                     "  error('no trophy ' .. name)\n"
                     "end");
        // Trophy progress is kept with the profile, so there has to be an active one.
        info.AddNewPlayer("Dee");
    }
    void TearDown() override { Core::CloseLuaState(); }
    gametest::ErrorBoxCapture boxes;
};

TEST_F(Trophies, ATrophyIsWonThenShownAndNothingElseChangesIt)
{
    // One character per trophy, 21 in all, so valid numbers run from 0 to 20.
    const std::string fresh(21, '0');
    EXPECT_EQ(info.GetTrophyProgress(), fresh);
    EXPECT_FALSE(info.ShowTrophyRoom());

    info.SetTrophyProgress("Gardener");
    // The number counts from zero, so trophy 3 is the fourth character. It goes from 0 to 1 on the
    // first call, to 2 on the second, and stays at 2 after that.
    EXPECT_EQ(info.GetTrophyProgress(), "000100000000000000000");
    EXPECT_TRUE(info.ShowTrophyRoom());
    info.SetTrophyProgress("Gardener");
    EXPECT_EQ(info.GetTrophyProgress(), "000200000000000000000");
    // The room is wanted while a trophy stands at 1; with the only one now at 2 there is nothing
    // new to show.
    EXPECT_FALSE(info.ShowTrophyRoom());
    info.SetTrophyProgress("Gardener");
    EXPECT_EQ(info.GetTrophyProgress(), "000200000000000000000");

    info.SetTrophyProgress("Last");
    // 20 is the highest valid number and changes the last character, leaving trophy 3 at its 2.
    EXPECT_EQ(info.GetTrophyProgress(), "000200000000000000001");

    // A failing script or a number outside the text changes nothing.
    for (const char* name : {"Beyond", "Negative", "Unknown"})
        info.SetTrophyProgress(name);
    EXPECT_EQ(info.GetTrophyProgress(), "000200000000000000001");
    const std::string text = log.Text();
    EXPECT_NE(text.find("trophy Beyond has the number 21, outside the progress of 21 trophies"), std::string::npos)
        << text;
    EXPECT_NE(text.find("GetTrophyIdByName gave no number for Unknown"), std::string::npos) << text;

    // Characters other than '0' and '1' stay as they are.
    info.setLocalString("TrophyProgress", "xxx7");
    // Trophy 3 falls on the 7, the last of these four characters, so the call is within the text
    // and it is the character itself that stops the change.
    info.SetTrophyProgress("Gardener");
    EXPECT_EQ(info.GetTrophyProgress(), "xxx7");
}

TEST_F(Options, TheSiteOpensOnlyForAWebLinkAndNeverInScreensaverMode)
{
    // Takes the place of xdg-open and keeps the arguments it is started with, so it has to be set
    // up before the first GoToSite.
    testsupport::FakeProgram opener("xdg-open");
    info.setGlobalString("SitePath", "https://example.test/more");
    info.GoToSite();   // "GoToSite" unset
    info.setGlobalBool("GoToSite", true);
    // Each of the three refused calls breaks one condition alone: the flag is unset, then
    // screensaver mode is on, then the link is not a web link.
    info.SetScreenSaverMode(true);
    info.GoToSite();
    info.SetScreenSaverMode(false);
    info.setGlobalString("SitePath", "ftp://example.test/");
    info.GoToSite();
    // The opener is a separate program, so one started by mistake needs a moment to leave its
    // arguments; checking at once could miss it.
    usleep(100 * 1000);
    EXPECT_EQ(opener.Arguments(), "");
    EXPECT_NE(log.Text().find("SitePath \"ftp://example.test/\" is not an http(s) link"), std::string::npos);

    // The flag is still on and screensaver mode off, so with a web link back in place every
    // condition holds and the opener must run.
    info.setGlobalString("SitePath", "https://example.test/more");
    info.GoToSite();
    EXPECT_EQ(opener.Arguments(5.0), "https://example.test/more\n");
}

} // namespace
