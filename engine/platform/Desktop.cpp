/*
 * Places windows and scales drawing by SDL's figures for the first display, falling back to fixed
 * answers until video has started. CenterWindow leaves the window alone when GetWorkArea fails.
 */
#include "platform/Desktop.h"

#include <SDL.h>

namespace Platform {

bool GetWorkArea(int& x, int& y, int& width, int& height)
{
    SDL_Rect r;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        return false;
    x = r.x;
    y = r.y;
    width = r.w;
    height = r.h;
    return true;
}

float DesktopScale()
{
    float hdpi = 0.0f;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayDPI(0, nullptr, &hdpi, nullptr) != 0 || hdpi <= 0.0f)
        return 1.0f;
    return hdpi / 96.0f;
}

void CenterWindow(void* window)
{
    SDL_Window* w = static_cast<SDL_Window*>(window);
    int ax = 0, ay = 0, aw = 0, ah = 0;
    if (!w || !GetWorkArea(ax, ay, aw, ah))
        return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    int left = ax + (aw - ww) / 2;
    int top = ay + (ah - wh) / 2;
    if (left + ww > ax + aw)
        left = ax + aw - ww;
    // Checked after the right edge, so the left edge wins: width 1200 in an area 0..1000 gives
    // -100, then -200, then 0.
    if (left < ax)
        left = ax;
    if (top + wh > ay + ah)
        top = ay + ah - wh;
    if (top < ay)
        top = ay;
    SDL_SetWindowPosition(w, left, top);
}

} // namespace Platform
