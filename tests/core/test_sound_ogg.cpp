// The Ogg decoder: PCM blocks of at most one second, sample conversion,
// damaged files, Theora frames, frame dropping and the stream clock.
#include "mm/OggStream.h"
#include "SoundTestUtil.h"
#include "core/File.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace MM;
using soundtest::DataPath;

namespace {

// Collects every PCM block of a file.
struct Blocks {
    // Byte counts in order of delivery, so back() is the last block of the file.
    std::vector<int> sizes;
    int total = 0;
    // Tells a real end of the stream from a loop that ran out of steps.
    bool endOfFile = false;
};

// Calls Decode once, then takes whatever PCM is ready, until the stream reports its end. The end
// is tested only before the next step, so a block that arrives together with the end is still
// counted. Video frames are left in the stream.
Blocks DecodeAll(OggStream& stream)
{
    Blocks blocks;
    // The step limit turns a decoder that never ends into a failed check instead of a hung test
    // run.
    for (int steps = 0; steps < 100000 && !stream.IsEndOfFile(); ++steps) {
        stream.Decode();
        const char* data = nullptr;
        int size = 0;
        if (stream.TakeAudio(data, size)) {
            blocks.sizes.push_back(size);
            blocks.total += size;
        }
    }
    blocks.endOfFile = stream.IsEndOfFile();
    return blocks;
}

// A stream clock that only moves when the test says so.
int64_t g_fakeMs = 0;
int64_t FakeClock()
{
    return g_fakeMs;
}

// Puts the streams of a test on FakeClock. The clock counts milliseconds, while Now gives seconds
// since the stream's own first reading.
class OggClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The start is far from zero, so a stream that used the raw reading as its time would fail
        // at the first Now.
        g_fakeMs = 100000;
        OggStream::SetClockFunction(&FakeClock);
    }
    // The clock function is set for the class, not for one stream; without this the standing clock
    // would stay installed for the tests that follow.
    void TearDown() override { OggStream::SetClockFunction(nullptr); }
};

} // namespace

TEST(OggStream, BlocksHoldAtMostOneSecond)
{
    // A full block is rate * channels * 2 bytes, for example 44100 * 2 * 2 = 176400. The totals
    // are sample frames times bytes per frame: 55125 frames at 22050 Hz are 2.5 s, 3200 at 8000 Hz
    // are 0.4 s and so fit into one block.
    struct Case {
        const char* file;
        int channels, rate, blockBytes, totalBytes;
    } cases[] = {
        {"mono22050.ogg", 1, 22050, 44100, 55125 * 2},
        {"stereo44100.ogg", 2, 44100, 176400, 110250 * 4},
        {"rate8000.ogg", 1, 8000, 16000, 3200 * 2},
        {"rate11025.ogg", 2, 11025, 44100, 4410 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OggStream stream;
        // A sound is opened at every play: nothing goes to standard error.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(stream.OpenFile(DataPath(c.file)));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(stream.GetFileName(), DataPath(c.file));
        int bits = 0, rate = 0, channels = 0;
        stream.GetAudioInfo(bits, rate, channels);
        EXPECT_EQ(bits, 16);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(stream.GetAudioBufferSize(), c.blockBytes);
        // The -1 shows that GetVideoInfo really writes the zero size of a file without video,
        // rather than leaving its arguments alone.
        int width = -1, height = -1, x = -1, y = -1;
        stream.GetVideoInfo(width, height, x, y);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);

        Blocks blocks = DecodeAll(stream);
        EXPECT_TRUE(blocks.endOfFile);
        EXPECT_EQ(blocks.total, c.totalBytes);
        ASSERT_FALSE(blocks.sizes.empty());
        // A block must end on a whole sample frame, 4 bytes in stereo; a block cut in the middle
        // would swap left and right in the next one.
        for (int size : blocks.sizes) {
            EXPECT_LE(size, c.blockBytes);
            EXPECT_EQ(size % (2 * c.channels), 0);
        }
        EXPECT_EQ(stream.TakeVideoFrame(), nullptr);
        EXPECT_TRUE(stream.IsAudioFinished());
    }
}

// The mono file holds 110250 bytes and its block 44100, so two full blocks would leave 22050
// bytes. The test is looser than that: it wants at least one full block and a last one that is
// shorter but not empty.
TEST(OggStream, LongFilesFillWholeSecondBlocksAndEndShort)
{
    // The 2.5 s files give full one-second blocks and a last, shorter one
    // that is still delivered before the end is reported.
    for (const char* file : {"mono22050.ogg", "stereo44100.ogg"}) {
        SCOPED_TRACE(file);
        OggStream stream;
        ASSERT_TRUE(stream.OpenFile(DataPath(file)));
        Blocks blocks = DecodeAll(stream);
        int full = 0;
        for (int size : blocks.sizes)
            full += size == stream.GetAudioBufferSize();
        EXPECT_GE(full, 1);
        EXPECT_LT(blocks.sizes.back(), stream.GetAudioBufferSize());
        EXPECT_GT(blocks.sizes.back(), 0);
    }
}

TEST(OggStream, SamplesAreScaledTruncatedAndClamped)
{
    struct Case {
        float in;
        int out;
    } cases[] = {{1.0f, 32767}, {-1.0f, -32767}, {1.5f, 32767}, {-1.5f, -32768},
                 {0.5f, 16383}, {-0.5f, -16383}, {0.0f, 0},      {1e-5f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OggStream::ToSample16(c.in), c.out) << c.in;
}

TEST(OggStream, FullScaleFileDecodesWithinRange)
{
    File file(DataPath("full_scale.ogg"));
    char* data = nullptr;
    int size = 0, bits = 0, channels = 0, rate = 0;
    ASSERT_TRUE(LoadSoundFile(&file, data, size, bits, channels, rate));
    // The size is in bytes: 8820 samples of two bytes each, hence the halved loop bound below.
    EXPECT_EQ(size, 8820 * 2);
    int16_t high = 0, low = 0;
    for (int i = 0; i < size / 2; ++i) {
        int16_t v;
        // Copying the two bytes avoids reading a char buffer through an int16_t pointer.
        std::memcpy(&v, data + 2 * i, 2);
        high = std::max(high, v);
        low = std::min(low, v);
    }
    // The buffer belongs to the caller and is released with free, not delete.
    std::free(data);
    // A square wave at full scale overshoots: the peaks are clamped.
    EXPECT_EQ(high, 32767);
    // Both -32767, which is -1.0 scaled, and the clamped -32768 are accepted.
    EXPECT_LE(low, -32767);
}

// Opens the same file twice, once through a disk handle and once held in memory, and expects
// identical PCM. The asserts on handle and data make sure that the two ways of reading are really
// both in use.
TEST(OggStream, ReadsFromMemoryAsFromDisk)
{
    File disk(DataPath("stereo44100.ogg"));
    File memory(DataPath("stereo44100.ogg"), true);
    ASSERT_NE(disk.handle, nullptr);
    ASSERT_NE(memory.data, nullptr);
    char* a = nullptr;
    char* b = nullptr;
    int sizeA = 0, sizeB = 0, bits = 0, channels = 0, rate = 0;
    ASSERT_TRUE(LoadSoundFile(&disk, a, sizeA, bits, channels, rate));
    ASSERT_TRUE(LoadSoundFile(&memory, b, sizeB, bits, channels, rate));
    // This has to stop the test on a mismatch, since memcmp reads sizeA bytes from both buffers.
    ASSERT_EQ(sizeA, sizeB);
    EXPECT_EQ(std::memcmp(a, b, sizeA), 0);
    std::free(a);
    std::free(b);
}

// The frame of a video stream waits to be taken; loading only the sound
// must still come to an end.
TEST(OggStream, SoundOfAVideoFileLoadsWhole)
{
    File file(DataPath("video.ogg"));
    char* data = nullptr;
    int size = 0, bits = 0, channels = 0, rate = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadSoundFile(&file, data, size, bits, channels, rate));
    testing::internal::GetCapturedStdout();
    // 44100 samples at 22050 Hz are the full two seconds of sound.
    EXPECT_EQ(size, 44100 * 2);
    EXPECT_EQ(rate, 22050);
    std::free(data);
}

// Opening and loading are judged apart, because ReadHeaders may succeed on a file that holds no
// usable sound: empty.ogg opens but does not load. Each file is therefore read twice, first
// through a stream and then through LoadSoundFile with a File of its own.
TEST(OggStream, DamagedFilesAreReportedNeverFatal)
{
    struct Case {
        const char* file;
        bool headers;      // ReadHeaders succeeds
        bool loads;        // LoadSoundFile succeeds
        const char* error; // text on the standard error stream, or null
    } cases[] = {
        {"missing.ogg", false, false, nullptr},
        {"empty.ogg", true, false, nullptr},
        {"not_ogg.ogg", true, false, nullptr},
        {"truncated_headers.ogg", false, false, "End of file while searching for codec headers.\n"},
        {"corrupt_setup.ogg", false, false, "Error parsing Vorbis stream headers; corrupt stream?\n"},
        {"bad_version.ogg", true, false, nullptr},
        {"truncated.ogg", true, true, nullptr},
        {"six_channels.ogg", true, false, nullptr},
    };
    // Created before the loop, so the message about six channels is still there when it is looked
    // up after the last case.
    soundtest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        OggStream stream;
        const bool headers = stream.OpenFile(DataPath(c.file));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(headers, c.headers);
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        }
        // Decoding after any outcome ends without a crash or a hang.
        DecodeAll(stream);
        EXPECT_TRUE(stream.IsEndOfFile());

        File file(DataPath(c.file));
        char* data = nullptr;
        int size = 0, bits = 0, channels = 0, rate = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSoundFile(&file, data, size, bits, channels, rate), c.loads);
        testing::internal::GetCapturedStderr();
        if (c.loads) {
            EXPECT_GT(size, 0);
            // Only truncated.ogg loads here, and it must give less than the 441000 bytes of 2.5 s
            // of stereo at 44100 Hz.
            EXPECT_LT(size, 110250 * 4);
        } else {
            // A failed load leaves the pointer null, which makes the free below a call without
            // effect.
            EXPECT_EQ(data, nullptr);
        }
        std::free(data);
    }
    EXPECT_TRUE(log.Contains("6 channels")) << log.Text();
}

// Now adds up the steps between readings and counts a step that is too long, or negative, as zero:
// 0.5 + 0 + 0.1 + 0 + 0.2 = 0.8. A step of 1000 ms must still count, as
// LateFramesAreDroppedOnlyWhenAsked relies on it, while one of 5000 ms must not.
TEST_F(OggClock, ClockSkipsPausesAndNeverRunsBackwards)
{
    OggStream stream;
    EXPECT_DOUBLE_EQ(stream.Now(), 0.0);
    g_fakeMs += 500;
    EXPECT_DOUBLE_EQ(stream.Now(), 0.5);
    g_fakeMs += 5000; // a paused game
    EXPECT_DOUBLE_EQ(stream.Now(), 0.5);
    g_fakeMs += 100;
    EXPECT_DOUBLE_EQ(stream.Now(), 0.6);
    g_fakeMs -= 3000; // a clock set back
    EXPECT_DOUBLE_EQ(stream.Now(), 0.6);
    // Counted from the reading after the setback; otherwise the stream would stand still until the
    // clock had made up the 3000 ms.
    g_fakeMs += 200;
    EXPECT_DOUBLE_EQ(stream.Now(), 0.8);

    // A decoder started long after the last reading starts at 0, not below.
    g_fakeMs += 60000;
    OggStream later;
    EXPECT_DOUBLE_EQ(later.Now(), 0.0);
    g_fakeMs += 40;
    EXPECT_DOUBLE_EQ(later.Now(), 0.04);
}

TEST_F(OggClock, VideoFramesComeOutWhenDue)
{
    OggStream stream(false);
    // Must exist before OpenFile, which writes the video's description to the log.
    soundtest::LogCapture log;
    // Both standard streams stay quiet; the video's description is a note
    // of the log.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(stream.OpenFile(DataPath("video.ogg")));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(log.Contains("is Theora 32x32 10.00 fps 4:2:0 video; frame content is 30x24 with offset (2,4)"))
        << log.Text();
    EXPECT_FALSE(log.Contains("ERROR")) << log.Text();

    int width = 0, height = 0, x = 0, y = 0;
    stream.GetVideoInfo(width, height, x, y);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 4);
    int bits = 0, rate = 0, channels = 0;
    stream.GetAudioInfo(bits, rate, channels);
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 1);
    EXPECT_DOUBLE_EQ(stream.GetFrameRate(), 10.0);

    // The first reading fixes the zero of the stream's time, before any frame can come due.
    stream.Now();
    int shown = 0;
    unsigned char lastLuma = 0;
    int audioBytes = 0;
    // At 10 frames per second a frame is due every 100 ms, which is five steps of 20 ms. The 20
    // frames need about 100 steps, so the limit only ends a stream that hangs.
    for (int step = 0; step < 2000 && !stream.IsEndOfFile(); ++step) {
        stream.Decode();
        const char* data = nullptr;
        int size = 0;
        if (stream.TakeAudio(data, size))
            audioBytes += size;
        if (const YuvFrame* frame = stream.TakeVideoFrame()) {
            ++shown;
            // The planes have the coded size of 32x32, not the visible 30x24; a caller has to crop
            // with the offset from GetVideoInfo. With 4:2:0 the colour planes are half as wide.
            EXPECT_EQ(frame->yWidth, 32);
            EXPECT_EQ(frame->yHeight, 32);
            EXPECT_EQ(frame->uvWidth, 16);
            // Frames get brighter one after the other.
            const unsigned char luma = frame->y[frame->yStride * 16 + 16];
            // Strictly greater, so a frame delivered twice or out of order fails as well.
            EXPECT_GT(luma, lastLuma);
            lastLuma = luma;
        }
        g_fakeMs += 20;
    }
    EXPECT_TRUE(stream.IsEndOfFile());
    EXPECT_EQ(shown, 20);
    EXPECT_EQ(stream.GetFramesDropped(), 0);
    EXPECT_EQ(audioBytes, 44100 * 2);
}

// Frames lie 100 ms apart, so about ten of them are late after one second. With dropping, decoding
// goes on to the first frame that is still due; without it, the very first frame is kept and
// offered late.
TEST_F(OggClock, LateFramesAreDroppedOnlyWhenAsked)
{
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropping" : "showing late");
        OggStream stream(drop);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(stream.OpenFile(DataPath("video_silent.ogg")));
        testing::internal::GetCapturedStdout();
        stream.Now();
        // The clock is already one second in when decoding begins: the
        // frames up to then are late.
        g_fakeMs += 1000;
        // Takes the 1000 ms into the stream's time in one step, short enough not to be skipped as
        // a pause.
        stream.Now();
        while (!stream.IsStarted() && !stream.IsEndOfFile())
            stream.Decode();
        ASSERT_TRUE(stream.IsVideoReady());
        if (drop) {
            // The bound stays below ten to leave room at the edges of the second.
            EXPECT_GE(stream.GetFramesDropped(), 8);
            EXPECT_GE(stream.GetVideoTime(), 1.0);
            // Each decoded frame was either dropped or is the one now waiting.
            EXPECT_EQ(stream.GetFramesDecoded(), stream.GetFramesDropped() + 1);
        } else {
            EXPECT_EQ(stream.GetFramesDropped(), 0);
            EXPECT_EQ(stream.GetFramesDecoded(), 1);
            EXPECT_NE(stream.TakeVideoFrame(), nullptr) << "a late frame shows at once";
        }
    }
}

// Dropping is on, so a pause that counted as stream time would make the rest of the two-second
// video late.
TEST_F(OggClock, APauseDoesNotSkipFrames)
{
    OggStream stream(true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(stream.OpenFile(DataPath("video_silent.ogg")));
    testing::internal::GetCapturedStdout();
    stream.Now();
    int shown = 0;
    for (int step = 0; step < 2000 && !stream.IsEndOfFile(); ++step) {
        stream.Decode();
        if (stream.TakeVideoFrame())
            ++shown;
        // The jump comes after about 0.4 s of playing, with most of the frames still to come.
        g_fakeMs += step == 20 ? 5000 : 20;
    }
    EXPECT_EQ(stream.GetFramesDropped(), 0);
    EXPECT_EQ(shown, 20);
}
