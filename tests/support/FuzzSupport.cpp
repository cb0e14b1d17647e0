/*
 * Sets up what a fuzz target runs in: files on disk, a working folder, silent sounds and an
 * offscreen screen. InFolder and SilentSounds undo in their destructors what their constructors
 * installed, so they are meant as scoped objects. OffscreenScreen has no such undo: the video
 * driver variable, log target, error box hook and logical size stay set after it.
 */
#include "FuzzSupport.h"

#include "core/Log.h"
#include "render/RenderDevice.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzzsupport {

namespace {

void NoBox(const std::string&, const std::string&) {}

} // namespace

std::filesystem::path OwnFolder(const std::string& name)
{
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    const std::filesystem::path folder = base + "/hm_fuzz_" + name + "_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

bool WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // An empty input writes an empty file (libFuzzer may hand us no bytes
    // and a null pointer).
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

bool WriteFile(const std::filesystem::path& path, const std::string& text)
{
    return WriteFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

InFolder::InFolder(const std::filesystem::path& folder) : started(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

InFolder::~InFolder()
{
    // With the error code a failed return cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(started, ec);
}

SilentSounds::SilentSounds(int sampleId) : id(sampleId)
{
    SetGameSounds(this);
}

SilentSounds::~SilentSounds()
{
    // Sounds installed later by someone else are left in place.
    if (&gameSounds() == this)
        SetGameSounds(nullptr);
}

OffscreenScreen::OffscreenScreen(const std::string& title, int width, int height, bool windowed)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    appLog.Open("/dev/null", false);
    SetErrorBoxHook(&NoBox);
    window.Open(title, width, height, windowed);
    renderDevice.SetLogicalSize(1024, 768);
    renderDevice.Create(width, height, &window);
}

} // namespace fuzzsupport
