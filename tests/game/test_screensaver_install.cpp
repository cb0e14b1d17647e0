// Making the companion screensaver program the desktop's screensaver and
// switching it off again, in a settings folder of the test's own.
#include "base/GameInfo.h"

#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class ScreensaverInstall : public gametest::ProfileTest {
protected:
    // Moves the process into a scratch tree. The order matters: the variable is changed first,
    // because the settings folder asked for at the end is expected to lie below it.
    ScreensaverInstall()
    {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        hadConfig = xdg != nullptr;
        // Copied into a string before setenv, which may make the pointer from getenv invalid.
        savedConfig = xdg ? xdg : "";
        setenv("XDG_CONFIG_HOME", (folder.path / "config").c_str(), 1);
        // The game runs in its data folder; the programs lie one above.
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(folder.path / "game" / "data");
        std::filesystem::current_path(folder.path / "game" / "data");
        settings = GameInfo::ScreensaverSettingsFolder();
    }
    // Puts back the working folder and the variable, both of which belong to the whole process. An
    // unset variable is unset again and not left empty, which is why `hadConfig` is kept beside
    // the text.
    ~ScreensaverInstall() override
    {
        std::filesystem::current_path(previous);
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    std::string Program(const std::filesystem::path& where, bool executable = true)
    {
        const std::filesystem::path program = where / "HollowmereScreensaver";
        filestest::WriteFile(program, "#!/bin/sh\n");
        std::filesystem::permissions(program, executable ? std::filesystem::perms::owner_all
                                                         : std::filesystem::perms::owner_read);
        return std::filesystem::canonical(program).string();
    }
    // The folder the test started in, given back at its end.
    std::filesystem::path previous;
    std::string Settings(const char* name) const { return filestest::ReadText(settings + name); }

    std::string settings;
    bool hadConfig = false;
    std::string savedConfig;
};

TEST_F(ScreensaverInstall, InstallingChoosesTheProgramSwitchesItOnAndSetsAMissingTimeOut)
{
    EXPECT_EQ(settings, (folder.path / "config" / "Brevant Entertainment" / "Hollowmere").string() + "/");
    const std::string program = Program(folder.path / "game");
    info.setEnableSS(true);
    EXPECT_TRUE(info.enableScreenSaver());
    EXPECT_EQ(Settings("system.ini"), "[boot]\nSCRNSAVE.EXE=" + program + "\n");
    EXPECT_EQ(Settings("desktop.ini"), "ScreenSaveActive=1\nScreenSaveTimeOut=60\n");

    // A time-out the user chose stays.
    filestest::WriteFile(settings + "desktop.ini", "ScreenSaveActive=0\nScreenSaveTimeOut=300\n");
    // Starts from an inactive saver with 300 seconds: the switch goes from 0 to 1 and 300 is not
    // replaced by the default 60.
    info.InstallScreensaver(true);
    EXPECT_EQ(Settings("desktop.ini"), "ScreenSaveActive=1\nScreenSaveTimeOut=300\n");
}

TEST_F(ScreensaverInstall, TheInstallationFolderTakesThePlaceOfTheGamesParent)
{
    std::filesystem::create_directories(folder.path / "installed");
    // No program is put in the game folder here, so a match can come only from the folder named by
    // InstallPath.
    const std::string program = Program(folder.path / "installed");
    filestest::WriteFile(settings + "registry.ini", "InstallPath=" + (folder.path / "installed").string() + "\n");
    info.InstallScreensaver(true);
    EXPECT_EQ(Settings("system.ini"), "[boot]\nSCRNSAVE.EXE=" + program + "\n");
}

TEST_F(ScreensaverInstall, AProgramThatIsMissingOrNotRunnableIsLoggedAndNothingChanges)
{
    struct Case {
        const char* name;
        bool present;
        bool executable;
        // The number the log must show after the program's path.
        int error;
    } cases[] = {
        {"missing", false, false, 2},
        {"not executable", true, false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path / "empty");
        std::filesystem::create_directories(folder.path / "empty");
        if (c.present)
            Program(folder.path / "empty", c.executable);
        filestest::WriteFile(settings + "registry.ini", "InstallPath=" + (folder.path / "empty").string() + "\n");
        info.InstallScreensaver(true);
        // Joined by hand, because in the first case there is no file to take a canonical path of.
        const std::string expected = (folder.path / "empty" / "HollowmereScreensaver").string();
        EXPECT_NE(log.Text().find("Verdana>" + expected + "</Font><BR><Font Size = 1 Color = Black Face = Verdana>" +
                                  std::to_string(c.error) + "</Font>"),
                  std::string::npos)
            << log.Text();
        EXPECT_FALSE(std::filesystem::exists(settings + "system.ini"));
        EXPECT_FALSE(std::filesystem::exists(settings + "desktop.ini"));
    }
}

TEST_F(ScreensaverInstall, RemovingSwitchesItOffEvenWhenItWasNeverInstalled)
{
    info.setEnableSS(false);
    EXPECT_FALSE(info.enableScreenSaver());
    // The key is written with an empty value even though no system.ini existed before.
    EXPECT_EQ(Settings("system.ini"), "[boot]\nSCRNSAVE.EXE=\n");
    EXPECT_EQ(Settings("desktop.ini"), "ScreenSaveActive=0\n");

    Program(folder.path / "game");
    info.InstallScreensaver(true);
    info.InstallScreensaver(false);
    EXPECT_EQ(Settings("system.ini"), "[boot]\nSCRNSAVE.EXE=\n");
    // Removal clears the program and the switch but keeps the time-out of 60 that the installation
    // wrote.
    EXPECT_EQ(Settings("desktop.ini"), "ScreenSaveActive=0\nScreenSaveTimeOut=60\n");
}

} // namespace
