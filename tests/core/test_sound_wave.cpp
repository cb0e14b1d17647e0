// What the manager plays really reaches the output: OpenAL Soft's wave
// driver writes the mix into a file, which is read back here. OpenAL reads
// its configuration once per process, so the playing happens in a fresh copy
// of the test program.
#include "mm/AudioDevice.h"
#include "mm/Manager.h"
#include "SoundTestUtil.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

using namespace MM;
using soundtest::DataPath;

namespace {

const char* kDirVariable = "HM_SOUND_WAVE_DIR";

int PlayIntoWaveFile()
{
    Manager manager;
    if (!manager.AddSoundResource("tone", DataPath("short.ogg"), SoundModeNone, 2, 1.0f, "", VolumeModeSound, 0.0f))
        return 10;
    const int id = manager.PlaySample("tone", false);
    if (id <= 0)
        return 11;
    if (!soundtest::WaitFor([&] {
            manager.Update(0.05f);
            return !manager.IsSamplePlaying(id);
        }))
        return 12;
    // Closing the device completes the file.
    manager.Shutdown();
    return HasDevice() ? 13 : 0;
}

struct Wave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};

bool ReadWave(const std::string& path, Wave& wave)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return false;
    auto u16 = [&](size_t at) { return static_cast<int>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8)); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16); };
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0) {
            wave.channels = u16(at + 10);
            wave.rate = static_cast<int>(u32(at + 12));
            wave.bits = u16(at + 22);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const size_t end = std::min(bytes.size(), at + 8 + size);
            wave.samples.resize((end - at - 8) / 2);
            std::memcpy(wave.samples.data(), &bytes[at + 8], wave.samples.size() * 2);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace

TEST(SoundWaveOutput, PlayedSoundIsInTheOutputFile)
{
    // A child started by the death-test machinery finds the folder of its
    // parent in the environment.
    std::unique_ptr<soundtest::TempDir> own;
    std::string dir;
    if (const char* given = std::getenv(kDirVariable)) {
        dir = given;
    } else {
        own.reset(new soundtest::TempDir);
        dir = own->Path();
        std::ofstream conf(dir + "/alsoft.conf");
        conf << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
             << "[wave]\nfile=" << dir << "/out.wav\n";
    }
    const char* oldDrivers = std::getenv("ALSOFT_DRIVERS");
    const std::string savedDrivers = oldDrivers ? oldDrivers : "";
    SOUND_RUN_IN_FRESH_PROCESS(
        (setenv(kDirVariable, dir.c_str(), 1), setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1),
         setenv("ALSOFT_DRIVERS", "wave", 1)),
        PlayIntoWaveFile);
    unsetenv(kDirVariable);
    unsetenv("ALSOFT_CONF");
    if (oldDrivers)
        setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");

    Wave wave;
    ASSERT_TRUE(ReadWave(dir + "/out.wav", wave));
    ASSERT_EQ(wave.bits, 16);
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.rate, 44100);
    const size_t frames = wave.samples.size() / 2;

    // The tone (0.15 s of 880 Hz at 0.8) is there, loud, and as long as the
    // file it came from; the rest is silence.
    size_t first = frames;
    size_t last = 0;
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int left = std::abs(static_cast<int>(wave.samples[2 * i]));
        peak = std::max(peak, left);
        if (left > 300) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, frames) << "the output is silent";
    const double seconds = static_cast<double>(last - first + 1) / wave.rate;
    EXPECT_NEAR(seconds, 0.15, 0.02);
    EXPECT_GT(peak, 32767 * 0.2);
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
        crossings += (wave.samples[2 * i] >= 0) != (wave.samples[2 * (i - 1)] >= 0);
    EXPECT_NEAR(crossings / 2.0 / seconds, 880.0, 60.0) << "frequency of the tone";
}
