// The screensaver program's switches: which mode each argument text starts,
// with which window handle, and what the program's exit code is then.
#include "ScreensaverModes.h"
#include "ScreensaverSwitches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Screensaver;

// What ScreensaverMain asked for, as one line ("" for nothing).
struct Recorder
{
    std::string done;
    Services services;
    Recorder()
    {
        services.launch = [this](const std::string& ownPath) {
            done += "run " + ownPath;
            return 42;
        };
        services.notice = [this](unsigned long owner) { done += "notice " + std::to_string(owner); };
        services.preview = [this](unsigned long window) {
            done += "preview " + std::to_string(window);
            return 3;
        };
    }
};

TEST(ScreensaverSwitches, EachTextStartsItsModeOrNothing)
{
    struct Case
    {
        const char* text;
        const char* done;
        int exitCode;
    } cases[] = {
        // Configure: without an owner, with one, or nothing at all.
        {"", "notice 0", 0},
        {"/c", "notice 0", 0},
        {"-C", "notice 0", 0},
        {"/c:1234", "notice 1234", 0},
        {"/c 1234", "notice 1234", 0},
        {"/c:0", "notice 0", 0},
        {"/c1234", "", 0},
        {"/c:", "", 0},
        {"/c:0123", "", 0},
        {"/c ", "", 0},
        // Show mode: only the four exact forms; the game's exit code.
        {"/s", "run /opt/Games/X/saver", 42},
        {"-s", "run /opt/Games/X/saver", 42},
        {"/S", "run /opt/Games/X/saver", 42},
        {"-S", "run /opt/Games/X/saver", 42},
        {"/s ", "", 0},
        {"/s 123", "", 0},
        {"/s;rm -rf /", "", 0},
        {"s", "", 0},
        // Preview: "p" or "l", a separator and a handle.
        {"/p 1234", "preview 1234", 3},
        {"/P:1234", "preview 1234", 3},
        {"/l 1234", "preview 1234", 3},
        {"-L:1234", "preview 1234", 3},
        {"/p 999999999", "preview 999999999", 3},
        {"/p", "", 0},
        {"/p 12a", "", 0},
        {"/p 1234567890", "", 0},
        {"/p  1234", "", 0},
        {"/p 1234 ", "", 0},
        {"*p 1234", "", 0},
        // The password change is accepted and does nothing; so does the rest.
        {"/a 1234", "", 0},
        {"/x", "", 0},
        {"/", "", 0},
        {"/sx", "", 0},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        const int code = ScreensaverMain(c.text, "/opt/Games/X/saver", recorder.services);
        EXPECT_EQ(recorder.done, c.done) << '"' << c.text << '"';
        EXPECT_EQ(code, c.exitCode) << '"' << c.text << '"';
    }
}

TEST(ScreensaverSwitches, AHandleHasAtMostNineDigitsAndNoLeadingZero)
{
    struct Case
    {
        const char* text;
        bool accepted;
        unsigned long handle;
    } cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"1234", true, 1234},
        {"999999999", true, 999999999},
        {"100000000", true, 100000000},
        {"1000000000", false, 0},
        {"9999999999", false, 0},
        {"0123", false, 0},
        {"00", false, 0},
        {"", false, 0},
        {"12 ", false, 0},
        {" 12", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        unsigned long handle = 555;
        EXPECT_EQ(ParseWindowHandle(c.text, handle), c.accepted) << '"' << c.text << '"';
        // Written on success only.
        EXPECT_EQ(handle, c.accepted ? c.handle : 555UL) << '"' << c.text << '"';
    }
}

TEST(ScreensaverSwitches, ThePasswordSwitchParsesItsHandle)
{
    unsigned long handle = 0;
    EXPECT_TRUE(IsPasswordSwitch("/a 1234", handle));
    EXPECT_EQ(handle, 1234UL);
    EXPECT_TRUE(IsPasswordSwitch("-A:5", handle));
    EXPECT_EQ(handle, 5UL);
    EXPECT_FALSE(IsPasswordSwitch("/a", handle));
    EXPECT_FALSE(IsPasswordSwitch("/a 0123", handle));
    EXPECT_EQ(handle, 5UL);
    // One or three characters match no form.
    for (const char* text : {"/", "c", "/c:", "/p:", "/a ", "/s:"}) {
        EXPECT_FALSE(IsPreviewSwitch(text, handle)) << text;
        EXPECT_FALSE(IsPasswordSwitch(text, handle)) << text;
        EXPECT_FALSE(IsRunSwitch(text)) << text;
        EXPECT_FALSE(IsConfigureSwitch(text, handle)) << text;
    }
}

} // namespace
