// The game program. It runs as one copy per user, reads "Settings.xml" from
// the folder it is started in, prepares the user folder and the player
// file, opens the log, reads the player data and the command line, checks
// the machine's OpenGL, and then starts, runs and shuts down the game's
// application. The first argument "-screensaver" or "/screensaver" starts
// screensaver mode.
#include "base/CrashReport.h"
#include "base/GameInfo.h"
#include "program/GameSettings.h"
#include "program/MyApplication.h"
#include "program/SplashesWidget.h"

#include "app/AppWindow.h"
#include "app/Cursor.h"
#include "core/Convert.h"
#include "core/DiskFiles.h"
#include "core/Log.h"
#include "core/StartFailure.h"
#include "mm/Manager.h"
#include "platform/GlProbe.h"
#include "platform/MessageBox.h"
#include "platform/Termination.h"
#include "render/Image.h"

#include <cstdio>
#include <string>

namespace {

const char* const kMutexName = "Ranch-EF87148F-A844-4157-911D-701D288E5C31";
const char* const kWindowClass = "RanchWindowClass";
const char* const kApplicationName = "Hollowmere";
const char* const kRegistryKey = "Software\\Brevant Entertainment\\Hollowmere";

// A failure before the log exists: stderr, and a box on a desktop.
int FailBeforeStart(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s %s\n", caption.c_str(), text.c_str());
    Platform::ShowStandaloneErrorBox(caption, text);
    return 1;
}

// 4 - 6. The user folder and its working copy of the player file.
void PrepareUserFolder(const std::string& lockProblem, StartupNotes& notes)
{
    const int templateVersion = ReadPlayerFileVersion("GameInfo.xml", notes);
    userFolder = GetUserDataFolder();
    CreateDirectories(userFolder);
    // Only the copy that holds the lock may clear away what a write cut
    // short left: another copy could be writing.
    if (lockProblem.empty())
        RemoveInterruptedWrites(userFolder, notes);
    PrepareWorkingCopy("GameInfo.xml", templateVersion, userFolder, notes);
}

// 7, 8. The log, then the player data, and what went wrong with them told.
// False when the program was asked to end while a box waited: the player
// data is then saved as it was read, and nothing more starts.
bool OpenLogAndPlayerData(const GameSettings& settings, StartupNotes& notes, const std::string& lockProblem,
                          bool noLockFile, bool screensaver)
{
    appLog.Open(userFolder + "log.htm", settings.clearLog);
    notes.WriteToLog();
    // The edition is known before the player data is read: the premium
    // edition's ranch (its purchases) is read only in that edition, and
    // read later it would be lost with the next save.
    gameInfo.SetPremiumMode(settings.premium);
    gameInfo.Load();
    // What went wrong with the player data is told in a box, but never
    // over the desktop's screensaver.
    if (!lockProblem.empty()) {
        appLog.LogError("The user folder " + userFolder + " holds no lock (" + lockProblem +
                        "): another copy of the game would not be noticed");
        if (noLockFile && !screensaver)
            gameInfo.TellSaveProblem(lockProblem);
    }
    if (!notes.BoxText().empty() && !screensaver)
        ShowPlayerNotice(PlayerNotice{notes.BoxCaption(), notes.BoxText()});
    if (Platform::TerminationRequested()) {
        gameInfo.Save();
        return false;
    }
    return true;
}

// 9 - 13. What the settings and the command line decide; whether the game
// fills the screen.
bool ApplyStartSettings(const GameSettings& settings, bool screensaver)
{
    gameInfo.setGlobalString("SitePath", settings.sitePath);
    gameInfo.setGlobalBool("GoToSite", settings.goToSite);
    bool fullScreen = gameInfo.isFullScreen();
    SetCodePage(settings.codepage);
    SetLanguage(settings.locale);
    SetIgnoreSpaces(settings.ignoreSpaces);
    gameInfo.SetTextSpeed(settings.textSpeed);
    splashCount = settings.numOfSplashes;
    if (screensaver) {
        fullScreen = true;
        gameInfo.SetScreenSaverMode(true);
        splashCount = 0;
    }
    gameInfo.SetMoreButton(settings.moreButton);
    return fullScreen;
}

// 15 - 19. The application: started, run until it ends, and shut down. The
// images' facts are the player's machine's: they are kept in the user
// folder, never in the game's.
void RunApplication(const GameSettings& settings, bool fullScreen)
{
    SetGfxFileInfoPath(userFolder + "GfxFileInfo.xml");
    Core::cursorOffset = IPoint(-15, 11);
    MyApplication app(nullptr, 1, fullScreen);
    app.settingsKey = kRegistryKey;
    app.applicationName = kApplicationName;
    app.windowClassName = kWindowClass;
    app.forceNativeResolution = settings.forceNativeResolution;
    app.saveImageInfo = settings.saveGfxFileInfo;
    app.logicalWidth = 1024;
    app.logicalHeight = 768;
    app.loadStream = settings.loadStream;
    app.Start(settings.loadStream);
    app.showDebugInfo = true;
    app.maxFps = 1000;
    app.Run();
    // The window is gone: a copy started now waits for this one to
    // save and end, and then runs.
    Core::StopRaiseService();
    // Sounds still playing (ambient loops) stop before the resources
    // that hold their buffers are released.
    MM::Manager::Instance()->Stop();
    app.Shutdown();
    MM::Manager::Instance()->Shutdown();
}

int RunGame(int argc, char** argv)
{
    // 1. One copy per user: a second start shows the first one's window.
    if (Core::CheckSingleInstance(kMutexName, kWindowClass, kApplicationName))
        return 0;
    bool noLockFile = false;
    const std::string lockProblem = Core::SingleInstanceProblem(noLockFile);

    // 2, 3. The settings, from the folder the program was started in.
    GameSettings settings;
    StartupNotes notes;
    std::string problem;
    if (!ReadGameSettingsFile("Settings.xml", settings, notes, problem))
        return FailBeforeStart("Settings.xml:", "the game's settings cannot be used: " + problem);
    if (!SetCurrentDir(settings.path))
        notes.Error("Settings.xml: the data folder \"" + settings.path + "\" cannot be entered");

    PrepareUserFolder(lockProblem, notes);
    const bool screensaver = IsScreensaverCommandLine(argc, argv);
    if (!OpenLogAndPlayerData(settings, notes, lockProblem, noLockFile, screensaver)) {
        Core::ReleaseSingleInstance();
        return 0;
    }
    const bool fullScreen = ApplyStartSettings(settings, screensaver);
    PrepareCrashDump();

    // 14. The machine's OpenGL.
    if (!CheckOpenGLVersion(&Platform::ProbeGlContext)) {
        Core::ReleaseSingleInstance();
        return 1;
    }

    RunApplication(settings, fullScreen);
    Core::ReleaseSingleInstance();
    // A start stopped by a broken file of the game (told in its box).
    return Core::StartFailed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    InstallCrashDumpHandler();
    Platform::WatchTerminationSignals();
    return RunGame(argc, argv);
}
