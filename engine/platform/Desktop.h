// The desktop around the game window: the work area, the desktop's scale
// and centring a window in the work area.
#pragma once

namespace Platform {

// The usable area of the first display (without panels); false when unknown.
bool GetWorkArea(int& x, int& y, int& width, int& height);
// Horizontal DPI of the first display divided by 96; 1 when unknown.
float DesktopScale();
// Centres the window over the work area, keeping it inside the area.
void CenterWindow(void* window);

} // namespace Platform
