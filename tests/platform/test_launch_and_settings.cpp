// Opening web links with an argument vector, and the small settings files
// that stand in for the desktop's screensaver settings.
#include "platform/IniFile.h"
#include "platform/Launch.h"
#include "platform/SystemInfo.h"

#include "FakeProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Returns the whole file as text; a file that can't be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scheme may be in any case but must stand at the very start and have something after it;
// blanks and line breaks are refused. Shell characters such as $ and ; are accepted, since the
// link is handed over as one argument and no shell reads it.
TEST(Launch, OnlyWebLinksAreOpenedAndTheyArriveAsOneArgument)
{
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"http://example.test", true},
        {"HTTPS://example.test/a?b=1&c=$(touch${IFS}pwned);d", true},
        {"https://", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.test", false},
        {"https://example.test/a b", false},
        {"https://example.test/\n--help", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::IsWebLink(c.url), c.web) << c.url;

    // Must exist before OpenUrl is called, as it takes the place of the real xdg-open.
    testsupport::FakeProgram opener("xdg-open");
    std::string error;
    EXPECT_FALSE(Platform::OpenUrl("file:///etc/passwd", &error));
    EXPECT_NE(error.find("not an http(s) link"), std::string::npos) << error;

    const std::string url = cases[1].url;
    ASSERT_TRUE(Platform::OpenUrl(url, &error)) << error;
    // The fake lists one argument per line, so a single line equal to the link shows that it
    // wasn't split.
    EXPECT_EQ(opener.Arguments(5.0), url + "\n");
    // A shell would have run the touch inside the link and left this file in the current folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// A failed Prepare leaves nothing to start, but the same object can be prepared again. Path gives
// the full path of the program found, and "two words" stays one argument.
TEST(Launch, APreparedCommandStartsItsProgramWithItsArguments)
{
    testsupport::FakeProgram program("hm-prepared");
    Platform::PreparedCommand command;
    EXPECT_FALSE(command.Prepare("hm-no-such-program", {}));
    EXPECT_FALSE(command.Start());
    ASSERT_TRUE(command.Prepare("hm-prepared", {"one", "two words"}));
    EXPECT_EQ(command.Path(), (program.folder / "hm-prepared").string());
    ASSERT_TRUE(command.Start());
    EXPECT_EQ(program.Arguments(5.0), "one\ntwo words\n");
}

TEST(Settings, ConfigFolderFollowsTheEnvironment)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv below may invalidate the pointer from getenv.
    const std::string saved = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(Platform::ConfigHomeFolder(), "/somewhere/config");
    setenv("XDG_CONFIG_HOME", "relative", 1);   // not absolute: ignored
    const char* home = std::getenv("HOME");
    if (home && home[0]) {
        EXPECT_EQ(Platform::ConfigHomeFolder(), std::string(home) + "/.config");
    }
    // An unset variable must become unset again; setting it to an empty string would not be the
    // same state.
    if (xdg)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Section and key names match in any case. A replaced line takes the caller's spelling, a new key
// goes after the last entry of its section and before the blank line, an empty section name means
// the lines above the first header, and an unknown section is appended after a blank line.
TEST(Settings, IniValuesAreChangedInPlaceAndEverythingElseStays)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hm_ini_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left, so that the first read
    // finds no file.
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "nested" / "system.ini").string();
    std::string error;
    std::string value;

    EXPECT_FALSE(Platform::ReadIniValue(path, "boot", "SCRNSAVE.EXE", value));
    // Neither the folder nor "nested" exists yet, so the write has to create both.
    ASSERT_TRUE(Platform::WriteIniValue(path, "boot", "SCRNSAVE.EXE", "/opt/a b/saver", error)) << error;
    EXPECT_EQ(ReadAll(path), "[boot]\nSCRNSAVE.EXE=/opt/a b/saver\n");

    {
        std::ofstream(path) << "; kept\ntop=1\n[boot]\nshell=x\nscrnsave.exe=old\n\n[other]\nSCRNSAVE.EXE=elsewhere\n";
    }
    ASSERT_TRUE(Platform::WriteIniValue(path, "Boot", "SCRNSAVE.EXE", "", error)) << error;
    ASSERT_TRUE(Platform::WriteIniValue(path, "boot", "added", "2", error)) << error;
    ASSERT_TRUE(Platform::WriteIniValue(path, "", "second", "3", error)) << error;
    ASSERT_TRUE(Platform::WriteIniValue(path, "new", "k", "v", error)) << error;
    EXPECT_EQ(ReadAll(path),
              "; kept\ntop=1\nsecond=3\n[boot]\nshell=x\nSCRNSAVE.EXE=\nadded=2\n\n[other]\nSCRNSAVE.EXE=elsewhere\n"
              "\n[new]\nk=v\n");
    // An empty value still counts as present: the call returns true, unlike the read from the
    // missing file above.
    EXPECT_TRUE(Platform::ReadIniValue(path, "BOOT", "ScrnSave.exe", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(Platform::ReadIniValue(path, "other", "SCRNSAVE.EXE", value));
    EXPECT_EQ(value, "elsewhere");
    EXPECT_TRUE(Platform::ReadIniValue(path, "", "top", value));
    EXPECT_EQ(value, "1");

    // A line break would smuggle in a setting of its own.
    EXPECT_FALSE(Platform::WriteIniValue(path, "boot", "SCRNSAVE.EXE", "x\n[boot]\nother=1", error));
    // Neither the finished writes nor the refused one may leave a temporary file beside the
    // settings.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove_all(folder);
}

} // namespace
