// The options of the options screen, the screensaver settings and the
// developer switches, the trophy progress, the site link and installing the
// screensaver.
#include "base/GameInfo.h"

#include "base/LuaCalls.h"

#include "app/Application.h"
#include "core/Convert.h"
#include "core/Log.h"
#include "platform/IniFile.h"
#include "platform/Launch.h"
#include "platform/SystemInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A profile without a stored text starts from this one, so its length also sets which trophy
// numbers SetTrophyProgress accepts for such a profile.
const char kTrophyDefault[] = "000000000000000000000";   // 21 trophies
// The companion screensaver program, beside the game's folder.
const char kScreensaverProgram[] = "/HollowmereScreensaver";

// A name without a value counts as false, so its first flip stores true.
void FlipGlobal(GameInfo& info, const std::string& name)
{
    info.setGlobalBool(name, !info.getGlobalBool(name, false));
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// The program's absolute path when it is an executable file; otherwise
// empty with errno telling why.
std::string RunnableProgram(const std::string& path)
{
    // stat follows symbolic links, so a link to the program passes the test for a regular file
    // below.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::string();
    if (!S_ISREG(info.st_mode)) {
        // The stat call succeeded and left no reason in errno, so one is set by hand for the
        // caller to log.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return std::string();
    }
    if (access(path.c_str(), X_OK) != 0)
        return std::string();
    // realpath resolves links and relative parts and needs a buffer of PATH_MAX bytes; the result
    // no longer depends on the current folder, which matters because it is stored in a settings
    // file.
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return std::string();
    return resolved;
}

} // namespace

// ---- profile options --------------------------------------------------------------------

void GameInfo::setHintsEnabled(bool on)
{
    setLocalBool("HintsEnabled", on);
}

bool GameInfo::isRelaxMode()
{
    // The stored option is left alone, so the player's choice applies again once the bonus level
    // flag is cleared.
    if (IsBonusLevel())
        return false;
    return getLocalBool("RelaxMode", false);
}

void GameInfo::setRelaxMode(bool on)
{
    setLocalBool("RelaxMode", on);
}

// ---- machine options --------------------------------------------------------------------

int GameInfo::getMusicVolume() { return getGlobalInt("MusicVolume", 0); }
void GameInfo::setMusicVolume(int volume) { setGlobalInt("MusicVolume", volume); }
int GameInfo::getSoundVolume() { return getGlobalInt("SoundVolume", 0); }
void GameInfo::setSoundVolume(int volume) { setGlobalInt("SoundVolume", volume); }
int GameInfo::getEnvVolume() { return getGlobalInt("SoundEnvironment", 75); }
void GameInfo::setEnvVolume(int volume) { setGlobalInt("SoundEnvironment", volume); }

bool GameInfo::isFullScreen() { return getGlobalBool("FullScreen", false); }

void GameInfo::setFullScreen(bool on)
{
    // The choice is stored even when no application exists yet. SetWindowedMode takes the opposite
    // sense, hence the negation.
    setGlobalBool("FullScreen", on);
    if (Core::application)
        Core::application->SetWindowedMode(!on);
}

bool GameInfo::enableScreenSaver() { return getGlobalBool("enableScreenSaver", false); }

void GameInfo::setEnableSS(bool on)
{
    // The choice stays stored even if InstallScreensaver fails, since that only logs its failures
    // and returns nothing.
    setGlobalBool("enableScreenSaver", on);
    InstallScreensaver(on);
}

bool GameInfo::muteSS() { return getGlobalBool("muteScreenSaver", false); }
void GameInfo::setMuteSS(bool on) { setGlobalBool("muteScreenSaver", on); }
bool GameInfo::isRainInScreenSaver() { return getGlobalBool("enableRainInScreenSaver", false); }
void GameInfo::setRainSS(bool on) { setGlobalBool("enableRainInScreenSaver", on); }
int GameInfo::getMusicVolumeInScreenSaver() { return getGlobalInt("ScreenSaverMusicVolume", 0); }
void GameInfo::setMusicVolumeInScreenSaver(int volume) { setGlobalInt("ScreenSaverMusicVolume", volume); }
int GameInfo::getSoundVolumeInScreenSaver() { return getGlobalInt("ScreenSaverSoundVolume", 0); }
void GameInfo::setSoundVolumeInScreenSaver(int volume) { setGlobalInt("ScreenSaverSoundVolume", volume); }
// Unlike getEnvVolume, which falls back to 75, a missing value here means 0.
int GameInfo::getEnvVolumeInScreenSaver() { return getGlobalInt("ScreenSaverEnvVolume", 0); }
void GameInfo::setEnvVolumeInScreenSaver(int volume) { setGlobalInt("ScreenSaverEnvVolume", volume); }
int GameInfo::getRainStrenghtSS() { return getGlobalInt("ScreenSaverRainStrenght", 0); }
void GameInfo::setRainStrenghtSS(int strength) { setGlobalInt("ScreenSaverRainStrenght", strength); }

// ---- developer switches -----------------------------------------------------------------

void GameInfo::ToggleSoundsScreen() { FlipGlobal(*this, "NeedDrawActiveSound"); }
void GameInfo::ShowDebagScreen() { FlipGlobal(*this, "NeedDrawDebag"); }
void GameInfo::SetLevelSystem() { FlipGlobal(*this, "OldLevelSystem"); }

void GameInfo::ChangeResolution()
{
    if (!Core::application)
        return;
    // The reference writes straight into the application. Any width other than 1024 becomes 1024,
    // so 800 and 1280 both lead there, and only 1024 leads to 800.
    int& width = Core::application->logicalWidth;
    width = width == 1024 ? 800 : 1024;
}

// ---- trophies ------------------------------------------------------------------------------

std::string GameInfo::GetTrophyProgress()
{
    return getLocalString("TrophyProgress", kTrophyDefault);
}

void GameInfo::SetTrophyProgress(const std::string& trophyName)
{
    // The flag tells a failed call from a real answer, so that a failure can't advance whichever
    // trophy the returned number happens to name.
    bool failed = false;
    const int id = CallLuaIntFunctionWithString("GetTrophyIdByName", trophyName, &failed);
    if (failed) {
        appLog.LogError("SetTrophyProgress: GetTrophyIdByName gave no number for " + trophyName +
                        "; the trophy progress stays as it is");
        return;
    }
    // This is a copy; the profile changes only when the text is stored at the end.
    std::string progress = GetTrophyProgress();
    // The sign is tested before the cast to an unsigned type. A text of 5 characters accepts the
    // numbers 0 to 4.
    if (id < 0 || static_cast<std::size_t>(id) >= progress.size()) {
        appLog.LogError("SetTrophyProgress: trophy " + trophyName + " has the number " + IntToString(id) +
                        ", outside the progress of " + IntToString(static_cast<int>(progress.size())) +
                        " trophies; nothing changed");
        return;
    }
    char& state = progress[static_cast<std::size_t>(id)];
    // One call moves a trophy one step at most: the "else" keeps a fresh '1' from becoming '2' at
    // once, which would hide it from ShowTrophyRoom. A '2' stays as it is.
    if (state == '0')
        state = '1';
    else if (state == '1')
        state = '2';
    setLocalString("TrophyProgress", progress);
}

bool GameInfo::ShowTrophyRoom()
{
    // One unshown trophy is enough: "0210" answers true, "0220" false.
    return GetTrophyProgress().find('1') != std::string::npos;
}

// ---- the site link -----------------------------------------------------------------------

bool GameInfo::GetSiteLink(std::string& url)
{
    // This return leaves `url` untouched, while the refusal below leaves the rejected text in it,
    // so callers must go by the result and not by the text.
    if (IsScreenSaver() || !getGlobalBool("GoToSite", false))
        return false;
    url = getGlobalText("SitePath", "");
    if (!Platform::IsWebLink(url)) {
        appLog.LogError("GoToSite: SitePath \"" + url + "\" is not an http(s) link; nothing is opened");
        return false;
    }
    return true;
}

void GameInfo::GoToSite()
{
    std::string url, error;
    // GetSiteLink logs a bad link itself, so only a failed opening is reported here.
    if (GetSiteLink(url) && !Platform::OpenUrl(url, &error))
        appLog.LogError("GoToSite: " + error);
}

// ---- the screensaver ---------------------------------------------------------------------

std::string GameInfo::ScreensaverSettingsFolder()
{
    return Platform::ConfigHomeFolder() + "/Brevant Entertainment/Hollowmere/";
}

// Switching on first finds a runnable program, then records its path, then sets the active flag,
// and last supplies a time-out. A failure before the time-out step ends the work there, so the
// flag is never set to "1" for a program that wasn't found or recorded.
void GameInfo::InstallScreensaver(bool install)
{
    const std::string folder = ScreensaverSettingsFolder();
    const std::string systemFile = folder + "system.ini";
    const std::string desktopFile = folder + "desktop.ini";
    std::string error;
    if (!install) {
        // The second write is tried only after the first succeeded, so `error` belongs to the one
        // that failed.
        if (!Platform::WriteIniValue(systemFile, "boot", "SCRNSAVE.EXE", "", error) ||
            !Platform::WriteIniValue(desktopFile, "", "ScreenSaveActive", "0", error))
            appLog.LogError("The screensaver was not switched off: " + error);
        return;
    }

    // The game's folder is the data folder; the programs lie in its parent,
    // unless the installation says where.
    std::string path;
    const std::string current = CurrentFolder();
    const std::size_t cut = current.find_last_of("/\\");
    // From "/games/farm/data" the cut gives "/games/farm"; the separator is dropped because the
    // program constant brings its own "/".
    path = (cut == std::string::npos ? std::string() : current.substr(0, cut)) + kScreensaverProgram;
    std::string installPath;
    if (Platform::ReadIniValue(folder + "registry.ini", "", "InstallPath", installPath))
        path = installPath + kScreensaverProgram;

    // RunnableProgram reports its reason through errno, so an old value is cleared first.
    errno = 0;
    const std::string program = RunnableProgram(path);
    if (program.empty()) {
        // Saved at once, because the logging calls may change errno.
        const int reason = errno;
        appLog.WritePlain(path);
        appLog.WritePlain(IntToString(reason));
        return;
    }
    if (!Platform::WriteIniValue(systemFile, "boot", "SCRNSAVE.EXE", program, error) ||
        !Platform::WriteIniValue(desktopFile, "", "ScreenSaveActive", "1", error)) {
        appLog.LogError("The screensaver was not installed: " + error);
        return;
    }
    std::string timeOut;
    // A time-out already stored is kept, so installing again doesn't reset it. Failing to write
    // one is only logged, as the screensaver is already switched on.
    if (!Platform::ReadIniValue(desktopFile, "", "ScreenSaveTimeOut", timeOut) &&
        !Platform::WriteIniValue(desktopFile, "", "ScreenSaveTimeOut", "60", error))
        appLog.WritePlain("Can't set ScreenSaveTimeOut to 60");
}
