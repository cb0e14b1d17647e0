#pragma once
// What the fuzz targets share: a folder of their own for the files the code
// under test reads by name, a way into it and back for one input, sounds
// that play nothing, and the game's screen on an offscreen display.

#include "base/GameSounds.h"

#include "platform/GlWindow.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// The target's folder "hm_fuzz_<name>_<pid>" in /dev/shm (in /tmp where
// there is none), made if missing.
std::filesystem::path OwnFolder(const std::string& name);

// Writes the bytes as the file; false when it cannot be opened.
bool WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size);
bool WriteFile(const std::filesystem::path& path, const std::string& text);

// The current folder while it lives; the one before comes back at its end
// (the fuzzer reads its corpus by relative paths between inputs).
class InFolder
{
public:
    explicit InFolder(const std::filesystem::path& folder);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path started;
};

// No sound device: every sample gets the id `sampleId` and is never
// playing. Installed while it lives.
class SilentSounds : public GameSounds
{
public:
    explicit SilentSounds(int sampleId = -1);
    ~SilentSounds() override;
    int PlaySample(const std::string&, bool) override { return id; }
    bool IsSamplePlaying(int) override { return false; }
    void FadeSampleTo(int, float, float) override {}
    void SetSampleVolume(int, float) override {}
    void FadeInTrack(const std::string&, float) override {}

private:
    int id;
};

// The game's 1024 x 768 screen drawn offscreen into a small window: the
// offscreen video driver (unless another is set), the log to /dev/null and
// error boxes dropped.
class OffscreenScreen
{
public:
    explicit OffscreenScreen(const std::string& title, int width = 256, int height = 192, bool windowed = true);
    Platform::GlWindow window;
};

} // namespace fuzzsupport
