// Drawing into a window that another program owns and hands over by its id
// (the desktop's screensaver preview). Only an X11 desktop gives such ids.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Platform {

// An RGB picture, three bytes a pixel, top row first.
struct RgbPicture
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// How much of the picture a window of the given client size shows, from
// the picture's top-left corner; false when the window cannot show it.
using PictureCutRule = std::function<bool(int clientWidth, int clientHeight, int& width, int& height)>;

enum class ForeignWindowEnd
{
    Closed,     // the window went away: the normal end
    Unusable,   // no X11 video, or the id names no window that can be drawn in
    Failed,     // the rule refused the window's client size
};

// Shows `picture` at the top-left corner of the window `windowId`, cut by
// `rule`, the rest of the window in the desktop's window colour (white),
// drawn again whenever the window is exposed or changes its size, until the
// window is destroyed. Needs SDL's x11 video driver; under any other the
// call ends at once. `reason` says why it ended when not Closed.
ForeignWindowEnd ShowPictureInForeignWindow(unsigned long windowId, const RgbPicture& picture,
                                            const PictureCutRule& rule, std::string& reason);

} // namespace Platform
