// The screensaver program. The desktop starts it with one of the
// screensaver switches (/s to run, /c to configure, /p ID for the preview);
// in show mode it starts the game beside it in screensaver mode and ends
// with the game's exit code.
#include "ScreensaverModes.h"

#include <string>

int main(int argc, char** argv)
{
    // The argument text: the arguments joined by one blank, without the
    // blanks and control characters before them; trailing blanks stay.
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            arguments += ' ';
        arguments += argv[i];
    }
    std::size_t start = 0;
    while (start < arguments.size() && static_cast<unsigned char>(arguments[start]) <= 32)
        ++start;
    arguments.erase(0, start);
    const std::string ownPath = argc > 0 && argv[0] ? argv[0] : "";
    return Screensaver::ScreensaverMain(arguments, ownPath, Screensaver::RealServices());
}
