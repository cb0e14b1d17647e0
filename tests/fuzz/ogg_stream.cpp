// Feeds arbitrary bytes to the Ogg decoder as a file held in memory: header
// search, sound and video decoding and the whole-file sound loader must end
// without reading outside the data, crashing or hanging.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "mm/OggStream.h"
#include "core/File.h"

namespace {

int64_t g_fakeMs = 0;
int64_t FakeClock()
{
    return g_fakeMs += 7;
}

void Quiet()
{
    // The decoder describes video streams on the standard output; the
    // fuzzer reports on the error stream, which stays.
    static bool done = false;
    if (!done) {
        std::freopen("/dev/null", "w", stdout);
        MM::OggStream::SetClockFunction(&FakeClock);
        done = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quiet();
    {
        File file;
        file.data = data;
        file.size = static_cast<int>(size);
        MM::OggStream stream(true);
        if (stream.ReadHeaders(&file)) {
            for (int step = 0; step < 100000 && !stream.IsEndOfFile(); ++step) {
                stream.Decode();
                const char* pcm = nullptr;
                int bytes = 0;
                stream.TakeAudio(pcm, bytes);
                if (const MM::YuvFrame* frame = stream.TakeVideoFrame()) {
                    volatile unsigned char touch = frame->y[0];
                    (void)touch;
                }
            }
        }
        file.data = nullptr;
    }
    {
        File file;
        file.data = data;
        file.size = static_cast<int>(size);
        char* pcm = nullptr;
        int bytes = 0, bits = 0, channels = 0, rate = 0;
        if (MM::LoadSoundFile(&file, pcm, bytes, bits, channels, rate))
            std::free(pcm);
        file.data = nullptr;
    }
    return 0;
}
