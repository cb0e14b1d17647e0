// The command-line switches the desktop starts a screensaver with. The
// argument text is compared byte by byte; a switch is "/" or "-" and a
// letter in either case, and where a window handle follows, a blank or ":"
// and the handle in decimal make up the rest of the text.
#pragma once

#include <string>

namespace Screensaver {

// The largest handle a switch can carry (nine digits).
constexpr unsigned long kLargestWindowHandle = 999999999UL;

// True when the whole text is a handle: digits only, no leading zero before
// further digits, at most nine digits. `handle` is written on success only.
bool ParseWindowHandle(const std::string& text, unsigned long& handle);

// Configure: the empty text, "/c" or "-c" in either case (handle 0, no
// owner), or that, a separator and a handle (the owner).
bool IsConfigureSwitch(const std::string& text, unsigned long& handle);
// Show: exactly "/s" or "-s" in either case, nothing after it.
bool IsRunSwitch(const std::string& text);
// Preview: "/p" or "/l" (either prefix, either case), a separator and the
// handle of the window to draw into.
bool IsPreviewSwitch(const std::string& text, unsigned long& handle);
// Password change: "/a" (either prefix, either case), a separator and a handle.
bool IsPasswordSwitch(const std::string& text, unsigned long& handle);

} // namespace Screensaver
