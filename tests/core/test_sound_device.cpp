// The audio device layer on OpenAL Soft's null driver: sources, buffers,
// buffer queues, pan, the shared counters and failing set-ups.
#include "mm/AudioDevice.h"
#include "SoundTestUtil.h"

#include <AL/al.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace MM;
using soundtest::WaitFor;

namespace {

// Mono 16-bit tone of the given length at 44100 Hz.
std::vector<int16_t> Tone(double seconds)
{
    // The fraction of a sample is cut off: 0.01 s gives 441 samples, 0.005 s gives 220.
    std::vector<int16_t> pcm(static_cast<size_t>(seconds * 44100));
    // A step of 0.06 radians per sample is a tone of about 421 Hz, and the peak of 8000 stays well
    // inside the 16-bit range.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.06));
    return pcm;
}

// The device calls take sizes in bytes, two per sample, so the 882 samples of a 0.02 s tone count
// as 1764.
int Bytes(const std::vector<int16_t>& pcm)
{
    return static_cast<int>(pcm.size() * 2);
}

ALint SourceInt(SoundSource* source, ALenum what)
{
    // OpenAL leaves the value untouched when a query fails, so a failed query reads as 0.
    ALint value = 0;
    alGetSourcei(source->alSource, what, &value);
    return value;
}

class SoundDevice : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without a
    // device.
    void SetUp() override { ASSERT_TRUE(EnsureDevice()) << "the null driver must open"; }
};

} // namespace

TEST_F(SoundDevice, PlayDoesNotRestartAPlayingSource)
{
    // One second is long enough that the tone is still sounding when the second play call is
    // checked.
    std::vector<int16_t> pcm = Tone(1.0);
    SourcePtr source(CreateSource(1, 44100, pcm.data(), Bytes(pcm), false));
    ASSERT_TRUE(source);
    SourcePlay(source.get());
    // 2000 samples are about 45 ms. A plain alSourcePlay on a playing source starts it again at
    // offset 0, so an offset still above 2000 after the second call shows that it did not restart.
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source.get(), AL_SAMPLE_OFFSET) > 2000; }));
    SourcePlay(source.get());
    EXPECT_GT(SourceInt(source.get(), AL_SAMPLE_OFFSET), 2000);
    EXPECT_TRUE(SourceIsPlaying(source.get()));
    EXPECT_FALSE(SourceIsFinished(source.get()));
}

TEST_F(SoundDevice, CachedBufferIsUnqueuedButNotDeleted)
{
    std::vector<int16_t> pcm = Tone(0.02);
    // The byte counter is shared by all sources and buffers, so the tests compare with its value
    // at the start and not with zero.
    const int64_t before = GetBufferBytes();
    unsigned int buffer = CreateBuffer(Bytes(pcm), 1, 44100, pcm.data());
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(GetBufferBytes(), before + Bytes(pcm));
    {
        SourcePtr source(CreateBufferSource(buffer, false));
        ASSERT_TRUE(source);
        SourcePlay(source.get());
        ASSERT_TRUE(WaitFor([&] { return SourceInt(source.get(), AL_BUFFERS_PROCESSED) == 1; }));
        // Unqueueing takes the buffer off this source only. Its name stays valid and its 1764
        // bytes stay counted until DeleteBuffer is called.
        SourceUnqueueProcessed(source.get());
        EXPECT_EQ(SourceInt(source.get(), AL_BUFFERS_QUEUED), 0);
        EXPECT_TRUE(SourceIsFinished(source.get()));
        EXPECT_TRUE(alIsBuffer(buffer));
        EXPECT_EQ(GetBufferBytes(), before + Bytes(pcm));
    }
    // Deleting the source leaves the shared buffer alone too.
    EXPECT_TRUE(alIsBuffer(buffer));
    DeleteBuffer(buffer);
    EXPECT_FALSE(alIsBuffer(buffer));
    EXPECT_EQ(GetBufferBytes(), before);
}

TEST_F(SoundDevice, StreamingSourceKeepsOneOfSeveralProcessedBuffers)
{
    std::vector<int16_t> block = Tone(0.01);
    const int64_t before = GetBufferBytes();
    // Without data the source starts with an empty queue, and the blocks are added later through
    // SourceQueueData.
    SourcePtr source(CreateSource(1, 44100, nullptr, 0, false));
    ASSERT_TRUE(source);
    EXPECT_EQ(SourceInt(source.get(), AL_BUFFERS_QUEUED), 0);
    for (int i = 0; i < 3; ++i)
        SourceQueueData(source.get(), block.data(), Bytes(block));
    EXPECT_EQ(source->queuedBuffers.size(), 3u);
    // Each block is copied into a buffer of its own: 441 samples are 882 bytes, so three blocks
    // add 2646.
    EXPECT_EQ(GetBufferBytes(), before + 3 * Bytes(block));
    SourcePlay(source.get());
    // All three blocks are queued before play, so the device runs through them in one go, in about
    // 30 ms.
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source.get(), AL_BUFFERS_PROCESSED) == 3; }));

    // One call takes the processed count from three to one, not to zero. It frees the bytes of the
    // two buffers it removes.
    SourceUnqueueProcessed(source.get());
    EXPECT_EQ(SourceInt(source.get(), AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(source->queuedBuffers.size(), 1u);
    EXPECT_EQ(GetBufferBytes(), before + Bytes(block));
    // Every block has been played by now, but the source does not count as finished while a buffer
    // is left in its queue.
    EXPECT_FALSE(SourceIsFinished(source.get()));

    // The last one goes on its own.
    SourceUnqueueProcessed(source.get());
    EXPECT_EQ(SourceInt(source.get(), AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(GetBufferBytes(), before);
    EXPECT_TRUE(SourceIsFinished(source.get()));
}

TEST_F(SoundDevice, DeletingAPlayingStreamFreesItsBuffers)
{
    // Four blocks of half a second last two seconds, so the source is still playing when it is
    // deleted.
    std::vector<int16_t> block = Tone(0.5);
    const int64_t before = GetBufferBytes();
    const int live = GetLiveSourceCount();
    SoundSource* source = CreateSource(1, 44100, nullptr, 0, false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(GetLiveSourceCount(), live + 1);
    for (int i = 0; i < 4; ++i)
        SourceQueueData(source, block.data(), Bytes(block));
    SourcePlay(source);
    // DeleteSource gives back the OpenAL source and its buffers but not the SoundSource object,
    // which is why the delete has to follow. The order matters, since DeleteSource still needs the
    // object.
    DeleteSource(source);
    delete source;
    EXPECT_EQ(GetLiveSourceCount(), live);
    EXPECT_EQ(GetBufferBytes(), before);
    EXPECT_EQ(GetWaitingBufferCount(), 0);
}

TEST_F(SoundDevice, PanTurnsThePointAheadAboutTheVerticalAxis)
{
    SourcePtr source(CreateSource(1, 44100, nullptr, 0, false));
    ASSERT_TRUE(source);
    // The expected point is (sin a, 0, cos a) with a = pan times 90 degrees. A pan of 0.5 gives 45
    // degrees and so 0.7071 on both axes; -1 and 1 lie fully to one side.
    struct Case {
        float pan;
        float x, z;
    } cases[] = {{-1.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.5f, 0.7071f, 0.7071f}, {1.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SourceSetPan(source.get(), c.pan);
        // No expected coordinate is 9, so a query that writes nothing fails the checks below.
        ALfloat x = 9, y = 9, z = 9;
        alGetSource3f(source->alSource, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-4) << "pan " << c.pan;
        EXPECT_NEAR(y, 0.0f, 1e-6) << "pan " << c.pan;
        EXPECT_NEAR(z, c.z, 1e-4) << "pan " << c.pan;
    }
}

TEST_F(SoundDevice, SourcesAreSetUpForStereoPlacementOnly)
{
    std::vector<int16_t> pcm = Tone(0.02);  // whole stereo frames
    SourcePtr looping(CreateSource(2, 22050, pcm.data(), Bytes(pcm), true));
    ASSERT_TRUE(looping);
    EXPECT_EQ(SourceInt(looping.get(), AL_LOOPING), AL_TRUE);
    ALfloat rolloff = -1, distance = -1;
    alGetSourcef(looping->alSource, AL_ROLLOFF_FACTOR, &rolloff);
    alGetSourcef(looping->alSource, AL_MAX_DISTANCE, &distance);
    // With a rolloff of 0 the distance to the listener does not change the gain, so the position
    // set for panning affects the direction alone.
    EXPECT_EQ(rolloff, 0.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(looping->format, AL_FORMAT_STEREO16);
    // Both the OpenAL property and the flag in the SoundSource have to change, as the two checks
    // below show.
    SourceStopLooping(looping.get());
    EXPECT_EQ(SourceInt(looping.get(), AL_LOOPING), AL_FALSE);
    EXPECT_FALSE(looping->looping);

    // Data that is not whole frames cannot be queued, so there is no source.
    std::vector<int16_t> odd(3);
    // Three samples are 6 bytes, but a stereo 16-bit frame takes 4, so this is one and a half
    // frames.
    EXPECT_FALSE(SourcePtr(CreateSource(2, 22050, odd.data(), 6, false)));

    // Anything but two channels is mono.
    EXPECT_EQ(FormatForChannels(1), AL_FORMAT_MONO16);
    EXPECT_EQ(FormatForChannels(6), AL_FORMAT_MONO16);
}

TEST_F(SoundDevice, StoppedSourceCountsAsFinishedWithBuffersQueued)
{
    std::vector<int16_t> pcm = Tone(1.0);
    SourcePtr source(CreateSource(1, 44100, pcm.data(), Bytes(pcm), false));
    ASSERT_TRUE(source);
    SourcePlay(source.get());
    SourcePause(source.get());
    EXPECT_FALSE(SourceIsFinished(source.get())) << "a paused source is not finished";
    // An explicit stop sets the stopped flag, and that makes the source finished although its
    // buffer is still queued. Without the flag a queued buffer keeps a source unfinished.
    SourceStop(source.get());
    EXPECT_TRUE(source->stopped);
    EXPECT_EQ(SourceInt(source.get(), AL_BUFFERS_QUEUED), 1);
    EXPECT_TRUE(SourceIsFinished(source.get()));
}

// When OpenAL runs out of sources the creation fails as a whole: no half
// made source is handed out and the live count stays true.
TEST_F(SoundDevice, FailedSourceCreationReturnsNullAndCountsNothing)
{
    const int live = GetLiveSourceCount();
    // Holding on to each source keeps its OpenAL source in use, so the supply runs out.
    std::vector<SourcePtr> sources;
    bool failed = false;
    soundtest::LogCapture log;
    // The bound of 2000 ends the loop on a device that never refuses; the assertion below then
    // fails instead of the test hanging.
    for (int i = 0; i < 2000 && !failed; ++i) {
        SoundSource* source = CreateSource(1, 44100, nullptr, 0, false);
        if (!source)
            failed = true;
        else
            sources.emplace_back(source);
    }
    ASSERT_TRUE(failed) << "OpenAL never refused a source";
    // Only the sources handed out are counted; the refused attempt must leave no trace in the
    // counter.
    EXPECT_EQ(GetLiveSourceCount(), live + static_cast<int>(sources.size()));
    EXPECT_TRUE(log.Contains("AL error")) << log.Text();
    EXPECT_TRUE(log.Contains("88"));
    sources.clear();
    EXPECT_EQ(GetLiveSourceCount(), live);
    // With sources free again creation works.
    SourcePtr again(CreateSource(1, 44100, nullptr, 0, false));
    EXPECT_TRUE(again);
}

TEST_F(SoundDevice, ErrorCheckWritesCodeAndCheckPoint)
{
    soundtest::LogCapture log;
    EXPECT_FALSE(CheckALError(AL_NO_ERROR, 240));
    // The code is passed in and not queried, so the test needs no real error. AL_INVALID_VALUE is
    // 0xA003, which the log shows in decimal as 40963.
    EXPECT_TRUE(CheckALError(AL_INVALID_VALUE, 240));
    EXPECT_TRUE(log.Contains("AL error 40963 at .\\src\\MM\\AudioDeviceAL 240")) << log.Text();
    EXPECT_TRUE(log.Contains("ERROR"));
}

// The sound thread and a video stream on the main thread use the counters at
// the same time; no change may get lost.
TEST_F(SoundDevice, CountersSurviveTwoThreads)
{
    const int live = GetLiveSourceCount();
    const int64_t bytes = GetBufferBytes();
    std::vector<int16_t> block = Tone(0.005);
    // Each round undoes its own changes: the source goes with its two queued blocks at the end of
    // the round, and the third buffer is deleted by hand. Any difference left after 300 rounds on
    // two threads is therefore a lost update.
    auto work = [&] {
        for (int i = 0; i < 150; ++i) {
            SourcePtr source(CreateSource(1, 44100, nullptr, 0, false));
            if (!source)
                continue;
            SourceQueueData(source.get(), block.data(), Bytes(block));
            SourceQueueData(source.get(), block.data(), Bytes(block));
            unsigned int buffer = CreateBuffer(Bytes(block), 1, 44100, block.data());
            DeleteBuffer(buffer);
        }
    };
    std::thread other(work);
    work();
    // The counters may be read only after the join, as the other thread is changing them until
    // then.
    other.join();
    EXPECT_EQ(GetLiveSourceCount(), live);
    EXPECT_EQ(GetBufferBytes(), bytes);
    EXPECT_EQ(GetWaitingBufferCount(), 0);
}

namespace {
// Returns 0 when all checks pass, otherwise a number that tells which check failed.
int NoDeviceBody()
{
    if (EnsureDevice() || HasDevice())
        return 1;
    std::vector<int16_t> pcm = Tone(0.01);
    if (CreateSource(1, 44100, pcm.data(), Bytes(pcm), false) != nullptr)
        return 2;
    if (CreateBufferSource(1, false) != nullptr)
        return 3;
    if (CreateBuffer(Bytes(pcm), 1, 44100, pcm.data()) != 0)
        return 4;
    if (GetLiveSourceCount() != 0 || GetBufferBytes() != 0)
        return 5;
    return 0;
}
} // namespace

TEST(SoundDeviceMissing, CreationWithoutADeviceGivesNothing)
{
    const char* old = std::getenv("ALSOFT_DRIVERS");
    // The text is copied because a later setenv may invalidate the pointer from getenv. After that
    // the pointer serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    // A fresh process is needed because this one may already have opened a device for the other
    // tests.
    SOUND_RUN_IN_FRESH_PROCESS(setenv("ALSOFT_DRIVERS", "no-such-driver", 1), NoDeviceBody);
    if (old)
        setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
}

namespace {
// Several tries to open a device that is not there: standard error stays
// empty (what OpenAL Soft and the ALSA library would write is quieted) and
// the log holds a single note.
int QuietMissingDeviceBody()
{
    soundtest::LogCapture log;
    soundtest::TempDir dir;
    const std::string errors = dir / "stderr.txt";
    // Text buffered so far goes to the real standard error and not into the file that must stay
    // empty.
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Redirecting the descriptor itself also catches what libraries write directly, past the C++
    // streams. Descriptor 2 keeps the file open after the close below.
    dup2(file, 2);
    close(file);
    // The || goes on to the next call only after a failure, so all three tries are made when no
    // device opens.
    const bool opened = EnsureDevice() || EnsureDevice() || EnsureDevice();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    if (opened)
        return 1;
    struct stat info {};
    if (stat(errors.c_str(), &info) != 0 || info.st_size != 0)
        return 2;
    const std::string text = log.Text();
    const std::string note = "No sound device could be opened";
    const size_t first = text.find(note);
    // Searching again from just past the first hit finds a second note; both no note and two notes
    // fail.
    if (first == std::string::npos || text.find(note, first + 1) != std::string::npos)
        return 3;
    if (text.find("ERROR") != std::string::npos)
        return 4;
    return 0;
}
} // namespace

TEST(SoundDeviceMissing, TriesStayQuietAndTheLogNotesItOnce)
{
    // The ALSA and OSS drivers find nothing on a machine without sound
    // hardware; where there is some, the device might open.
    struct stat info {};
    // The skip leaves the test before the environment is changed, so there is nothing to restore.
    if (stat("/dev/snd", &info) == 0 || stat("/dev/dsp", &info) == 0)
        GTEST_SKIP() << "this machine has a sound device";
    const char* old = std::getenv("ALSOFT_DRIVERS");
    const std::string saved = old ? old : "";
    const char* oldLevel = std::getenv("ALSOFT_LOGLEVEL");
    const std::string savedLevel = oldLevel ? oldLevel : "";
    // The inner parentheses make both environment changes one macro argument. The log level is
    // removed because an inherited one could make OpenAL Soft write to standard error.
    SOUND_RUN_IN_FRESH_PROCESS((setenv("ALSOFT_DRIVERS", "alsa,oss", 1), unsetenv("ALSOFT_LOGLEVEL")),
                               QuietMissingDeviceBody);
    if (old)
        setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
    // No else branch is needed: a level that was not set before is still unset.
    if (oldLevel)
        setenv("ALSOFT_LOGLEVEL", savedLevel.c_str(), 1);
}
