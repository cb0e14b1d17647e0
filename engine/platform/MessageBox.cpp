#include "platform/MessageBox.h"

#include "core/Log.h"
#include "platform/GlWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform {

namespace {

SDL_Window* g_boxParent = nullptr;

// In a run that nobody watches, HM_MESSAGE_BOX_FILE names a file that
// takes each box as a line "caption: text" in place of the box itself, so
// the run goes on and the test that started it sees the box. True when the
// box was recorded there.
bool RecordBox(const std::string& caption, const std::string& text)
{
    const char* file = std::getenv("HM_MESSAGE_BOX_FILE");
    if (!file || !*file)
        return false;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (std::FILE* out = std::fopen(file, "a")) {
        std::fprintf(out, "%s: %s\n", caption.c_str(), text.c_str());
        std::fclose(out);
    }
    return true;
}

void ShowBox(const std::string& caption, const std::string& text)
{
    if (RecordBox(caption, text))
        return;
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
    if (RecordBox(caption, text))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

} // namespace Platform
