// What the program reads and prepares before the application exists: the
// start-up settings file "Settings.xml" (from the folder the program is
// started in, disk only), the user folder with its working copy of the
// player file, the command line and the OpenGL check.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {
struct AdapterInfo;
}

// The attributes of the settings file's root element.
struct GameSettings
{
    std::string path;
    std::string locale;
    float textSpeed = 0.0f;
    int codepage = 0;
    bool ignoreSpaces = false;
    int numOfSplashes = 0;
    bool useCompressedData = false;
    bool forceNativeResolution = false;
    bool loadStream = false;
    bool premium = false;
    bool clearLog = true;
    bool saveGfxFileInfo = true;
    bool moreButton = true;
    std::string sitePath;
    bool goToSite = false;
};

// Log lines that arise before the log is open; written once it is.
class StartupNotes
{
public:
    void Note(const std::string& text) { lines.push_back(Line{false, text}); }
    void Error(const std::string& text) { lines.push_back(Line{true, text}); }
    // Writes every line to the program's log and forgets them.
    void WriteToLog();
    // Every line, errors marked "ERROR: " (tests).
    std::vector<std::string> Texts() const;
    bool Empty() const { return lines.empty(); }

    // What the player is to be told in a box of its own once the log is
    // open (one box: a later one replaces it).
    void Tell(const std::string& caption, const std::string& text)
    {
        boxCaption = caption;
        boxText = text;
    }
    const std::string& BoxCaption() const { return boxCaption; }
    const std::string& BoxText() const { return boxText; }

private:
    struct Line
    {
        bool error;
        std::string text;
    };
    std::vector<Line> lines;
    std::string boxCaption, boxText;
};

// A boolean setting: true for exactly "true" or exactly "1".
bool IsSettingTrue(const std::string& value);

// Reads the settings from the file's text. False, with the reason in
// `error`, when the text is not well-formed XML, has no root element, or is
// too large or nested too deeply to be a settings file. A required
// attribute that is missing reads as the empty text and is noted.
bool ParseGameSettings(const std::string& text, GameSettings& settings, StartupNotes& notes, std::string& error);

// The same for the named file on disk; false also when it is missing,
// empty or unreadable.
bool ReadGameSettingsFile(const std::string& file, GameSettings& settings, StartupNotes& notes, std::string& error);

// The "version" of the player file's "GameInfo" element as "%d", read through
// the file layer; 0 (noted) when the file, the element or the attribute is
// missing.
int ReadPlayerFileVersion(const std::string& file, StartupNotes& notes);

// Makes `folder` + "GameInfo.xml" a working copy of the template's version:
//  - no working copy yet: the template is copied;
//  - a usable one of the same version stays as it is;
//  - a usable one of another version is kept as "GameInfo.xml.v<N>.bak"
//    and the template is copied;
//  - a damaged one is set aside under a name of its own
//    ("GameInfo.xml.damaged", ".damaged.2", ...); a usable "GameInfo.xml.bak"
//    of the template's version becomes the working copy, otherwise the
//    template is copied; the player is told (StartupNotes::Tell).
void PrepareWorkingCopy(const std::string& templateFile, int templateVersion, const std::string& folder,
                        StartupNotes& notes);

// Removes what writes cut short by a crash or a kill left in the user
// folder and its subfolders: the new files of writes that never took their
// final name (names ending ".tmp" or ".new"). Each is noted.
void RemoveInterruptedWrites(const std::string& folder, StartupNotes& notes);

// The machine's data folder for the game, with a trailing "/".
std::string GetUserDataFolder();

// Screensaver mode: the first argument after the program's name is exactly
// "-screensaver" or "/screensaver".
bool IsScreensaverCommandLine(int argc, const char* const* argv);

// The OpenGL the game needs: 3.3 or later in a compatibility profile.
const int kRequiredGlMajor = 3;
const int kRequiredGlMinor = 3;

// Asks the probe for the machine's OpenGL. When there is none, or an older
// one, writes the error "OpenGL Version:" / "Required OpenGL 3.3 or later"
// to the log and to stderr, shows it in a box of its own (on a desktop) and
// answers false.
typedef std::function<bool(Platform::AdapterInfo& info, std::string& error)> GlProbe;
bool CheckOpenGLVersion(const GlProbe& probe);
