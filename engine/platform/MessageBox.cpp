#include "platform/MessageBox.h"

#include "core/Log.h"
#include "platform/GlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

SDL_Window* g_boxParent = nullptr;

void ShowBox(const std::string& caption, const std::string& text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), g_boxParent);
}

} // namespace

void InstallMessageBoxHook(void* window)
{
    if (!window || IsOffscreenVideo())
        return;
    g_boxParent = static_cast<SDL_Window*>(window);
    SetErrorBoxHook(&ShowBox);
}

void RemoveMessageBoxHook()
{
    if (GetErrorBoxHook() == &ShowBox)
        SetErrorBoxHook(nullptr);
    g_boxParent = nullptr;
}

void ShowStandaloneErrorBox(const std::string& caption, const std::string& text)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        return;
    if (SDL_WasInit(SDL_INIT_VIDEO) && IsOffscreenVideo())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

} // namespace Platform
