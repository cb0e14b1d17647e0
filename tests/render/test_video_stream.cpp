// Video streams: a clip played into its texture with its sound on the null
// audio driver, frame timing on the stream clock, fades, pause, files that
// cannot be played and a damaged frame.
#include "RenderFixture.h"

#include "mm/AudioDevice.h"
#include "mm/OggStream.h"
#include "mm/VideoStream.h"
#include "mm/YuvTexture.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int64_t g_ms = 0;
int64_t FakeClock() { return g_ms; }

std::string TestClip(const char* name) { return std::string(HM_TEST_DATA) + "/video/" + name; }
std::string SampleClip() { return std::string(HM_SOURCE_DIR) + "/content/video/sample.ogg"; }

// The clips' four flat quadrants (Y, Cb, Cr): top-left, top-right,
// bottom-left, bottom-right.
const int kQuadrants[4][3] = {{128, 128, 128}, {100, 100, 200}, {150, 200, 100}, {60, 110, 110}};

struct Bgr { int b, g, r; };
Bgr Expected(int quadrant)
{
    uint8_t out[3];
    Render::YuvTexture::ConvertPixel(kQuadrants[quadrant][0], kQuadrants[quadrant][1], kQuadrants[quadrant][2], out);
    return Bgr{out[0], out[1], out[2]};
}

// Lossy coding moves flat colours by a step or two.
constexpr int kTolerance = 6;

// The sound was started and nobody stopped or paused it. The null driver
// mixes in real time on its own thread: on a busy machine it can play the
// few queued blocks dry while the test waits for a core, and the source then
// stops by itself. That counts as sounding still (it was started: it is no
// longer in its initial state); a stop or a pause does not.
bool Sounding(MM::SoundSource* source)
{
    if (!source || source->stopped)
        return false;
    ALint state = 0;
    alGetSourcei(source->alSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_STOPPED;
}

} // namespace

class VideoStreamTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        g_ms = 100000;
        MM::OggStream::SetClockFunction(&FakeClock);
    }
    void TearDown() override
    {
        MM::OggStream::SetClockFunction(nullptr);
        RenderTest::TearDown();
    }
    // Updates `count` times, the clock moving `stepMs` each time.
    static void Run(MM::VideoStream& s, int count, int stepMs)
    {
        for (int i = 0; i < count; ++i) {
            g_ms += stepMs;
            s.Update(float(stepMs) / 1000.0f);
        }
    }
};

TEST_F(VideoStreamTest, PlaysClipIntoItsTextureWithSound)
{
    MM::VideoStream s(SampleClip());
    ASSERT_TRUE(s.IsOpen());
    Render::YuvTexture* t = s.GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textureWidth, 512);
    EXPECT_EQ(t->textureHeight, 256);
    EXPECT_FLOAT_EQ(t->uEnd, 0.625f);
    EXPECT_FLOAT_EQ(t->vEnd, 0.9375f);
    ASSERT_NE(s.GetSound(), nullptr) << "no sound source on the null driver";
    EXPECT_FLOAT_EQ(s.GetGain(), 1.0f);

    Run(s, 10, 50);
    EXPECT_TRUE(s.HasFrame());
    EXPECT_TRUE(Sounding(s.GetSound()));
    EXPECT_FALSE(s.GetSound()->queuedBuffers.empty());

    t->filter = 0;
    s.Draw(100, 100, 320, 240);
    // Quadrant centres on screen (y up): the clip's top-left is upper left.
    const int points[4][2] = {{180, 280}, {340, 280}, {180, 160}, {340, 160}};
    for (int q = 0; q < 4; ++q) {
        const rtest::Rgba got = rtest::PixelRgba(points[q][0], points[q][1]);
        const Bgr want = Expected(q);
        EXPECT_NEAR(got.r, want.r, kTolerance) << "quadrant " << q;
        EXPECT_NEAR(got.g, want.g, kTolerance) << "quadrant " << q;
        EXPECT_NEAR(got.b, want.b, kTolerance) << "quadrant " << q;
    }

    // Played to the end: every frame decoded, the last picture stays.
    Run(s, 60, 50);
    EXPECT_EQ(s.GetDecoder()->GetFramesDecoded(), 20);
    EXPECT_EQ(s.GetDecoder()->GetFramesDropped(), 0);
    EXPECT_TRUE(s.HasFrame());
    s.Close();
    EXPECT_EQ(s.GetSound(), nullptr);
    EXPECT_EQ(s.GetTexture(), nullptr);
}

TEST_F(VideoStreamTest, FramesWaitForTheClockAndLateOnesMayBeDropped)
{
    {
        // The clock stands still: no picture runs ahead of it.
        MM::VideoStream s(SampleClip());
        Run(s, 40, 0);
        EXPECT_LE(s.GetDecoder()->GetFramesDecoded(), 2);
        Run(s, 60, 50);
        EXPECT_EQ(s.GetDecoder()->GetFramesDecoded(), 20);
    }
    // The clock runs ahead of one update per frame: with dropping late
    // frames go, without it every frame is shown late.
    for (bool drop : {false, true}) {
        MM::VideoStream s(SampleClip(), false, drop);
        Run(s, 12, 400);
        MM::OggStream* d = s.GetDecoder();
        if (drop)
            EXPECT_GT(d->GetFramesDropped(), 0);
        else
            EXPECT_EQ(d->GetFramesDropped(), 0);
    }
}

TEST_F(VideoStreamTest, ReadsEachChromaLayout)
{
    for (const char* name : {"quad420.ogg", "quad422.ogg", "quad444.ogg"}) {
        MM::VideoStream s(TestClip(name), false, false);
        ASSERT_TRUE(s.IsOpen()) << name;
        Run(s, 10, 50);
        ASSERT_TRUE(s.HasFrame()) << name;
        const Render::YuvTexture* t = s.GetTexture();
        // 64×48 picture; rows from the top of the picture.
        const int points[4][2] = {{16, 12}, {48, 12}, {16, 36}, {48, 36}};
        for (int q = 0; q < 4; ++q) {
            const uint8_t* p = t->cpuPixels.data() + (size_t(points[q][1]) * t->textureWidth + points[q][0]) * 4;
            const Bgr want = Expected(q);
            EXPECT_NEAR(p[0], want.b, kTolerance) << name << " quadrant " << q;
            EXPECT_NEAR(p[1], want.g, kTolerance) << name << " quadrant " << q;
            EXPECT_NEAR(p[2], want.r, kTolerance) << name << " quadrant " << q;
        }
    }
}

TEST_F(VideoStreamTest, FadesRampTheGain)
{
    MM::VideoStream s(SampleClip(), true); // sound only
    EXPECT_EQ(s.GetTexture(), nullptr);
    ASSERT_NE(s.GetSound(), nullptr);
    s.StartFadeIn(2.0f);
    for (float want : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        Run(s, 1, 500);
        EXPECT_FLOAT_EQ(s.GetGain(), want);
    }
    s.StartFadeOut(2.0f);
    for (float want : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        Run(s, 1, 500);
        EXPECT_FLOAT_EQ(s.GetGain(), want);
    }
    EXPECT_TRUE(s.IsOpen()) << "the video goes on after its sound faded out";
    EXPECT_NE(s.GetSound(), nullptr);
}

TEST_F(VideoStreamTest, PauseHoldsTheSoundAcrossUpdates)
{
    MM::VideoStream s(SampleClip());
    ASSERT_NE(s.GetSound(), nullptr);
    Run(s, 4, 50);
    ASSERT_TRUE(Sounding(s.GetSound()));
    s.SetPause(true);
    Run(s, 10, 50);
    EXPECT_FALSE(Sounding(s.GetSound()));
    s.SetPause(false);
    EXPECT_TRUE(Sounding(s.GetSound()));
}

TEST_F(VideoStreamTest, UnplayableFilesShowAndPlayNothing)
{
    const std::string stem = "/tmp/hm_video_" + std::to_string(::getpid());
    const std::string notOgg = stem + "_not_ogg.ogg", cut = stem + "_cut.ogg";
    {
        FILE* f = std::fopen(notOgg.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("This is not an Ogg file at all.\n", f);
        std::fclose(f);
        // The clip cut inside its header pages.
        FILE* in = std::fopen(SampleClip().c_str(), "rb");
        ASSERT_NE(in, nullptr);
        char head[200];
        const size_t got = std::fread(head, 1, sizeof head, in);
        std::fclose(in);
        f = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(head, 1, got, f);
        std::fclose(f);
    }
    const struct { std::string path, message; bool opens; } cases[] = {
        {"/nonexistent/clip.ogg", "Unable to open '/nonexistent/clip.ogg' for playback.\n", false},
        {cut, "Error while opening file '" + cut + "'\n", false},
        {notOgg, "", true}, // read as an Ogg file without streams
    };
    const int sourcesBefore = MM::GetLiveSourceCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStderr();
        MM::VideoStream s(c.path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(s.IsOpen(), c.opens);
        EXPECT_EQ(s.GetTexture(), nullptr);
        EXPECT_EQ(s.GetSound(), nullptr);
        Run(s, 3, 50);
        s.StartFadeIn(1.0f);
        s.SetPause(true);
        s.Draw(0, 0, 100, 100);
        EXPECT_FALSE(s.HasFrame());
        s.Close();
    }
    EXPECT_EQ(MM::GetLiveSourceCount(), sourcesBefore);
    std::remove(notOgg.c_str());
    std::remove(cut.c_str());
}

TEST_F(VideoStreamTest, DamagedFrameStopsTheVideoAndKeepsTheLastPicture)
{
    const std::string path = TestClip("quad420.ogg");
    MM::VideoStream s(path);
    Run(s, 10, 50);
    ASSERT_TRUE(s.HasFrame());
    const std::vector<uint8_t> last = s.GetTexture()->cpuPixels;

    // Planes that claim a picture larger than the stream's.
    std::vector<uint8_t> plane(64 * 64, 0);
    MM::YuvFrame bad;
    bad.yWidth = bad.yStride = 32;
    bad.yHeight = 32;
    bad.uvWidth = bad.uvStride = bad.uvHeight = 16;
    bad.y = bad.u = bad.v = plane.data();
    EXPECT_FALSE(s.ShowFrame(bad));
    EXPECT_TRUE(s.IsStopped());
    EXPECT_FALSE(s.IsOpen());
    EXPECT_NE(rtest::LogText().find("Video '" + path + "' stopped: damaged stream"), std::string::npos);

    Run(s, 5, 50);
    EXPECT_TRUE(s.HasFrame());
    EXPECT_EQ(s.GetTexture()->cpuPixels, last);
}

TEST_F(VideoStreamTest, UndecodablePacketsAreSkippedUnlessTheyComeInARun)
{
    const struct {
        const char* clip;
        bool stops;
        int badPackets, decoded; // when it plays to the end
    } cases[] = {
        // The fifth of twenty coded pictures does not decode: the others
        // play, and so does the sound.
        {"one_bad_packet.ogg", false, 1, 19},
        // The coded picture scrambled; the repeats of it still come.
        {"damaged.ogg", false, 2, 18},
        // Every picture from the third on rejected: the picture data is
        // damaged as a whole.
        {"bad_run.ogg", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const std::string path = TestClip(c.clip);
        MM::VideoStream s(path);
        ASSERT_TRUE(s.IsOpen());
        ASSERT_NE(s.GetSound(), nullptr);
        Run(s, 60, 50);
        EXPECT_EQ(s.IsStopped(), c.stops);
        EXPECT_EQ(Sounding(s.GetSound()), !c.stops);
        const bool logged = rtest::LogText().find("Video '" + path + "' stopped: damaged stream (picture data") !=
                            std::string::npos;
        EXPECT_EQ(logged, c.stops);
        if (!c.stops) {
            ASSERT_TRUE(s.IsOpen());
            EXPECT_EQ(s.GetDecoder()->GetBadVideoPackets(), c.badPackets);
            EXPECT_EQ(s.GetDecoder()->GetFramesDecoded(), c.decoded);
        }
        s.Draw(0, 0, 64, 64);
    }
}

TEST_F(VideoStreamTest, FramesTooLargeForAPictureAreRefusedAtOpening)
{
    // Headers that declare frames of 16384 and 65536 pixels square: refused
    // before the decoder is set up, with a line in the log.
    for (const char* name : {"huge_16384.ogg", "huge_65536.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = TestClip(name);
        testing::internal::CaptureStderr();
        MM::VideoStream s(path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.GetTexture(), nullptr);
        EXPECT_NE(err.find("Error while opening file '" + path + "'"), std::string::npos) << err;
        EXPECT_NE(rtest::LogText().find("Video '" + path + "' refused: its frames of"), std::string::npos);
        Run(s, 3, 50);
        s.Draw(0, 0, 64, 64);
    }
    // A texture made for such a picture all the same takes no frame.
    Render::YuvTexture t(8192, 8192, 0, 0);
    std::vector<uint8_t> plane(64 * 64, 0);
    MM::YuvFrame frame;
    frame.yWidth = frame.yStride = frame.yHeight = 64;
    frame.uvWidth = frame.uvStride = frame.uvHeight = 32;
    frame.y = frame.u = frame.v = plane.data();
    EXPECT_FALSE(t.UploadFrame(frame));
    EXPECT_TRUE(t.cpuPixels.empty());
}
