// The screensaver program's modes: the desktop starts it with a switch, and
// it shows a notice that the game is the place to configure it, starts the
// game beside it in screensaver mode and waits for it, or draws its picture
// into the desktop's preview window. It has no settings and reads no files.
#pragma once

#include "platform/ForeignWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace Screensaver {

extern const char* const kNoticeCaption;   // "Hollowmere Screensaver"
extern const char* const kNoticeText;      // "Please open the game Hollowmere to configure this screensaver."
extern const char* const kNoticeButton;    // "OK"
extern const char* const kGameFileName;    // "Hollowmere.dat"
extern const char* const kGameSwitch;      // "/screensaver"

// Starts a program and waits for it: its exit code (128 + n when signal n
// ended it), or -1 with the reason in `error` when it could not be started.
using Spawner = std::function<int(const std::string& path, const std::vector<std::string>& arguments,
                                  const std::string& folder, std::string& error)>;

// What the modes do outside the program; each is replaceable for tests.
struct Services
{
    // Show mode, given the program's own path: the exit code of the program.
    std::function<int(const std::string& ownPath)> launch;
    // The configure notice, owned by the window `owner` (0: none).
    std::function<void(unsigned long owner)> notice;
    // Preview mode in the window `window`: the exit code of the program.
    std::function<int(unsigned long window)> preview;
};

// The real ones: LaunchGame with the platform's spawner, the notice box,
// RunPreviewWindow.
Services RealServices();

// The program's entry: tests the argument text for the configure, show and
// preview switches in that order and runs the first mode that matches; the
// password change and texts that match nothing end at once. The exit code:
// the game's in show mode, 1 when the game or the preview window cannot be
// used, 0 otherwise.
int ScreensaverMain(const std::string& arguments, const std::string& ownPath, const Services& services);

// The folder the program lies in (up to its last '/', made absolute); empty
// when the own path is empty, quoted or has no '/'.
std::string ProgramFolder(const std::string& ownPath);

// Show mode: starts the folder's "Hollowmere.dat" with the one argument
// "/screensaver" in that folder and waits for it. The game's exit code, or
// 1 with a line on standard error when nothing can be started.
int LaunchGame(const std::string& ownPath, const Spawner& spawn);

// How much of the preview picture (from its top-left corner, never scaled)
// a window of the given client size shows; false for an empty client area.
bool PreviewCut(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight, int& width, int& height);

// The preview picture built into the program (155 x 115).
Platform::RgbPicture PreviewPicture();

// Preview mode: the picture in the window `window` until it closes. 0 when
// it closed, 1 with a line on standard error when the window cannot be
// used or shows no client area.
int RunPreviewWindow(unsigned long window);

} // namespace Screensaver
