// The sound and music manager on OpenAL Soft's null driver. Update steps are
// driven by hand (0.05 s each) so that fades and track changes need no real
// time; only tests about sounds ending wait for the device to play them.
#include "mm/AudioDevice.h"
#include "mm/Manager.h"
#include "FilesTestUtil.h"
#include "SoundTestUtil.h"
#include "core/PackedFiles.h"

#include <atomic>
#include <map>
#include <memory>
#include <thread>

using namespace MM;
using soundtest::DataPath;
using soundtest::LogCapture;
using soundtest::WaitFor;

namespace {

class SoundManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.reset(new Manager);
        ASSERT_TRUE(EnsureDevice());
        // "long": 2.5 s, "short": 0.15 s, "loop": 0.3 s.
        Add("long", "mono22050.ogg");
        Add("short", "short.ogg");
        Add("music", "mono22050.ogg", SoundModeNone, 2, VolumeModeMusic);
        Add("ambience", "mono22050.ogg", SoundModeNone, 2, VolumeModeAmbience);
        Add("effect", "mono22050.ogg", SoundModeNone, 2, VolumeModeSound);
        Add("trackA", "mono22050.ogg");
        Add("trackB", "stereo44100.ogg");
        Add("stream", "loop.ogg", SoundModeStream);
        Add("cached", "short.ogg", SoundModeCache);
    }
    void TearDown() override { manager.reset(); }

    void Add(const std::string& id, const std::string& file, int mode = SoundModeNone, int mix = 2,
             int volumeMode = VolumeModeNone, const std::string& group = std::string())
    {
        ASSERT_TRUE(manager->AddSoundResource(id, DataPath(file), mode, mix, 1.0f, group, volumeMode, 0.0f)) << id;
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->Update(0.05f);
    }

    // Updates every 20 ms of real time until the sample is gone.
    bool PlaysOut(int id, int timeoutMs = 3000)
    {
        return WaitFor(
            [&] {
                manager->Update(0.05f);
                return !manager->IsSamplePlaying(id);
            },
            timeoutMs);
    }

    std::unique_ptr<Manager> manager;
};

} // namespace

TEST_F(SoundManager, IdsCountUpAndFailedPlaysTakeNone)
{
    LogCapture log;
    EXPECT_EQ(manager->PlaySample("long", true), 1);
    EXPECT_EQ(manager->PlaySample("nothing", false), -1);
    EXPECT_TRUE(log.Contains("Sample not found: nothing")) << log.Text();
    EXPECT_EQ(manager->PlaySample("short", false), 2);
    EXPECT_TRUE(manager->StopSample(1));
    EXPECT_FALSE(manager->StopSample(1));
    EXPECT_FALSE(manager->StopSample(-1));
    // Ids are never given again.
    EXPECT_EQ(manager->PlaySample("long", false), 3);
    EXPECT_TRUE(manager->IsSamplePlaying(3));
    EXPECT_FALSE(manager->IsSamplePlaying(1));
}

TEST_F(SoundManager, MixLimitsInstancesUntilOneEnds)
{
    LogCapture log;
    const int first = manager->PlaySample("long", true);
    const int second = manager->PlaySample("long", true);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(manager->PlaySample("long", false), -1);
    EXPECT_FALSE(log.Contains("long")) << "the limit is not an error";
    // When an instance has ended (here a fade to silence), another may start.
    manager->FadeSampleTo(first, 0.1f, 0.0f);
    Steps(3);
    EXPECT_FALSE(manager->IsSamplePlaying(first));
    EXPECT_TRUE(manager->IsSamplePlaying(second));
    EXPECT_GT(manager->PlaySample("long", false), 0);
    EXPECT_EQ(manager->PlaySample("long", false), -1);
}

TEST_F(SoundManager, SamplesPlayOutAndAreRemoved)
{
    const int live = GetLiveSourceCount();
    const int id = manager->PlaySample("short", false);
    const int cached = manager->PlaySample("cached", false);
    EXPECT_EQ(GetLiveSourceCount(), live + 2);
    ASSERT_TRUE(PlaysOut(id));
    ASSERT_TRUE(PlaysOut(cached));
    EXPECT_EQ(GetLiveSourceCount(), live);
    EXPECT_EQ(manager->PlaySample("short", false), id + 2);
}

TEST_F(SoundManager, CategoriesScaleTheirSamples)
{
    const int track = manager->PlayTrack("trackA", true, 1.0f) ? manager->GetTrackId() : -1;
    ASSERT_GT(track, 0);
    const int plain = manager->PlaySample("long", true);
    const int music = manager->PlaySample("music", true);
    const int ambience = manager->PlaySample("ambience", true);
    const int effect = manager->PlaySample("effect", true);

    manager->SetMusicVolume(50);
    manager->SetSoundVolume(80);
    manager->SetAmbienceVolume(20);
    EXPECT_FLOAT_EQ(manager->GetMusicVolume(), 0.5f);
    std::map<int, float> expected = {
        {track, 0.5f}, {music, 0.5f}, {plain, 0.8f}, {effect, 0.8f}, {ambience, 0.2f}};
    for (auto& entry : expected)
        EXPECT_NEAR(manager->GetSampleGain(entry.first), entry.second, 1e-6) << "sample " << entry.first;

    // The instance volume multiplies in; the reported volume leaves the
    // category out.
    EXPECT_TRUE(manager->SetTrackVolume(0.5f));
    EXPECT_NEAR(manager->GetSampleGain(track), 0.25f, 1e-6);
    EXPECT_NEAR(manager->GetSampleVolume(track), 0.5f, 1e-6);
    EXPECT_TRUE(manager->SetSampleVolume(effect, 0.5f));
    EXPECT_NEAR(manager->GetSampleGain(effect), 0.4f, 1e-6);
    EXPECT_FALSE(manager->SetSampleVolume(999, 1.0f));
    EXPECT_EQ(manager->GetSampleVolume(999), 0.0f);
}

TEST_F(SoundManager, FadeEndStopsAtOrBelowFivePercent)
{
    struct Case {
        float target;
        bool keeps;
    } cases[] = {{0.04f, false}, {0.06f, true}, {0.05f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        manager->Stop();
        const int id = manager->PlaySample("long", true);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(manager->FadeSampleTo(id, 0.5f, c.target));
        Steps(12);
        EXPECT_EQ(manager->IsSamplePlaying(id), c.keeps);
        if (c.keeps) {
            EXPECT_NEAR(manager->GetSampleGain(id), c.target, 1e-6);
            EXPECT_NEAR(manager->GetSampleVolume(id), c.target, 1e-6);
        }
    }
    EXPECT_FALSE(manager->FadeSampleTo(12345, 1.0f, 0.0f));
}

TEST_F(SoundManager, FadeRunsFromTheVolumeAtItsStart)
{
    const int id = manager->PlaySample("long", true);
    manager->Fade(2.0f, 0.0f);
    Steps(20);
    EXPECT_NEAR(manager->GetSampleGain(id), 0.5f, 0.03f);
    EXPECT_NEAR(manager->GetSampleVolume(id), 0.5f, 0.03f);
    // The second fade starts from the sample's volume (still 1), so the
    // level is back at full at once.
    manager->Fade(2.0f, 1.0f);
    Steps(1);
    EXPECT_NEAR(manager->GetSampleGain(id), 1.0f, 1e-6);
    Steps(40);
    EXPECT_TRUE(manager->IsSamplePlaying(id));
    EXPECT_NEAR(manager->GetSampleGain(id), 1.0f, 1e-6);
}

TEST_F(SoundManager, FadeOutAllLeavesTheTrack)
{
    ASSERT_TRUE(manager->PlayTrack("trackA", true, 1.0f));
    const int track = manager->GetTrackId();
    const int effect = manager->PlaySample("long", true);
    manager->FadeOutAllSample(0.5f);
    Steps(12);
    EXPECT_FALSE(manager->IsSamplePlaying(effect));
    EXPECT_TRUE(manager->IsSamplePlaying(track));
    EXPECT_NEAR(manager->GetSampleGain(track), 1.0f, 1e-6);
}

TEST_F(SoundManager, ChangeTrackFadesOutThenInOverHalves)
{
    ASSERT_TRUE(manager->PlayTrack("trackA", true, 1.0f));
    const int a = manager->GetTrackId();
    manager->ChangeTrack("trackB", 4.0f);
    Steps(20); // 1 s: A is half way down, B has not started
    EXPECT_NEAR(manager->GetSampleVolume(a), 0.5f, 0.03f);
    EXPECT_EQ(manager->GetTrackId(), a);
    Steps(21); // just past 2 s: B has started at 0, A is gone
    EXPECT_FALSE(manager->IsSamplePlaying(a));
    const int b = manager->GetTrackId();
    EXPECT_GT(b, a);
    EXPECT_LT(manager->GetSampleVolume(b), 0.1f);
    Steps(20); // 3 s: B half way up
    EXPECT_NEAR(manager->GetSampleVolume(b), 0.5f, 0.06f);
    Steps(25); // past 4 s: B at full and looping
    EXPECT_NEAR(manager->GetSampleVolume(b), 1.0f, 1e-6);
    EXPECT_EQ(manager->GetTrackId(), b);
}

// Fades and track changes asked for with no time complete at the next update
// instead of never.
TEST_F(SoundManager, ZeroTimeFadesCompleteAtTheNextUpdate)
{
    const int quiet = manager->PlaySample("long", true);
    const int loud = manager->PlaySample("effect", true);
    manager->SetSampleVolume(loud, 0.2f);
    ASSERT_TRUE(manager->FadeSampleTo(quiet, 0.0f, 0.0f));
    ASSERT_TRUE(manager->FadeSampleTo(loud, 0.0f, 1.0f));
    Steps(1);
    EXPECT_FALSE(manager->IsSamplePlaying(quiet));
    EXPECT_NEAR(manager->GetSampleGain(loud), 1.0f, 1e-6);

    ASSERT_TRUE(manager->PlayTrack("trackA", true, 1.0f));
    const int a = manager->GetTrackId();
    manager->ChangeTrack("trackB", 0.0f);
    Steps(1);
    const int b = manager->GetTrackId();
    EXPECT_GT(b, a);
    EXPECT_FALSE(manager->IsSamplePlaying(a));
    EXPECT_NEAR(manager->GetSampleGain(b), 1.0f, 1e-6);
}

TEST_F(SoundManager, PlayTrackReplacesTheTrackAndFadeOutNeedsOne)
{
    EXPECT_FALSE(manager->FadeOutTrack(1.0f));
    EXPECT_EQ(manager->GetTrackId(), -1);
    ASSERT_TRUE(manager->PlayTrack("trackA", true, 1.0f));
    const int a = manager->GetTrackId();
    ASSERT_TRUE(manager->FadeInTrack("trackB", 1.0f, true));
    EXPECT_FALSE(manager->IsSamplePlaying(a));
    EXPECT_NE(manager->GetTrackId(), a);
    EXPECT_TRUE(manager->FadeOutTrack(1.0f));
    LogCapture log;
    EXPECT_FALSE(manager->PlayTrack("nothing", false, 1.0f));
    EXPECT_EQ(manager->GetTrackId(), -1);
    manager->Stop();
    EXPECT_EQ(manager->GetPlayingCount(), 0);
}

TEST_F(SoundManager, PauseFreezesFadesAndRemovals)
{
    const int fading = manager->PlaySample("long", true);
    manager->FadeSampleTo(fading, 1.0f, 0.0f);
    Steps(4);
    const float before = manager->GetSampleVolume(fading);
    // The short one must have ended in the device before the pause, and no
    // update may remove it meanwhile. A second manager on the same device
    // plays the same sound just after it: once the device has played that
    // copy out, it has played this one out too.
    const int ending = manager->PlaySample("short", false);
    ASSERT_GT(ending, 0);
    Manager witness;
    ASSERT_TRUE(witness.AddSoundResource("short", DataPath("short.ogg"), SoundModeNone, 2, 1.0f, std::string(),
                                         VolumeModeNone, 0.0f));
    const int copy = witness.PlaySample("short", false);
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(WaitFor([&] {
        witness.Update(0.05f);
        return !witness.IsSamplePlaying(copy);
    })) << "the device never played the short sound out";
    manager->SetPause(true);
    EXPECT_TRUE(manager->IsPaused());
    Steps(40);
    EXPECT_FLOAT_EQ(manager->GetSampleVolume(fading), before);
    EXPECT_TRUE(manager->IsSamplePlaying(ending)) << "not removed while paused";
    manager->SetPause(false);
    Steps(30);
    EXPECT_FALSE(manager->IsSamplePlaying(fading));
}

TEST_F(SoundManager, PauseOfOneSample)
{
    const int id = manager->PlaySample("long", true);
    EXPECT_TRUE(manager->SetPauseSample(id, true));
    EXPECT_TRUE(manager->SetPauseSample(id, false));
    EXPECT_FALSE(manager->SetPauseSample(999, true));
    EXPECT_TRUE(manager->SetSamplePan(id, -1.0f));
    EXPECT_FALSE(manager->SetSamplePan(999, 0.0f));
}

TEST_F(SoundManager, StreamsAreFedAndLoopByReopening)
{
    // At most one block per update: a 0.3 s file (one block; the next update
    // finds its end) that loops keeps queueing blocks, one that does not
    // stops after its single block. Blocks are counted as filled, since a
    // slow machine lets the device play some out (and free them) meanwhile.
    const int64_t bytesBefore = GetBufferBytes();
    const int64_t filledBefore = GetBufferBytesFilled();
    const int looped = manager->PlaySample("stream", true);
    ASSERT_GT(looped, 0);
    Steps(8);
    EXPECT_GE(GetBufferBytesFilled() - filledBefore, 4 * 13230 * 2);
    manager->StopSample(looped);
    EXPECT_EQ(GetBufferBytes(), bytesBefore);

    const int64_t filledOnce = GetBufferBytesFilled();
    const int once = manager->PlaySample("stream", false);
    Steps(6);
    EXPECT_EQ(GetBufferBytesFilled() - filledOnce, 13230 * 2);

    // In real time the looping stream outlives its file; the other ends.
    const int again = manager->PlaySample("stream", true);
    ASSERT_TRUE(PlaysOut(once));
    WaitFor([] { return false; }, 400);
    Steps(1);
    EXPECT_TRUE(manager->IsSamplePlaying(again));
}

TEST_F(SoundManager, FinishCallbackEndsALoopAfterItsPass)
{
    static std::atomic<int> calls;
    calls = 0;
    auto callback = [](void* argument) { ++*static_cast<std::atomic<int>*>(argument); };
    const int id = manager->PlaySample("short", true);
    ASSERT_TRUE(manager->SetFinishCallback(id, callback, &calls));
    EXPECT_FALSE(manager->SetFinishCallback(999, callback, &calls));
    ASSERT_TRUE(PlaysOut(id, 2000)) << "the looping sample should end after this pass";
    EXPECT_EQ(calls, 1);

    // A streamed loop keeps looping; stopping it calls the callback.
    const int stream = manager->PlaySample("stream", true);
    ASSERT_TRUE(manager->SetFinishCallback(stream, callback, &calls));
    Steps(8);
    EXPECT_TRUE(manager->IsSamplePlaying(stream));
    EXPECT_EQ(calls, 1);
    manager->StopSample(stream);
    EXPECT_EQ(calls, 2);
}

// The update thread never runs game code: a sample that it removes has its
// callback queued, and the main loop's per-frame call runs it on the main
// thread, without the manager's lock (the callback may use the manager).
TEST_F(SoundManager, FinishCallbacksRunOnTheMainThread)
{
    struct Seen {
        Manager* manager;
        std::thread::id thread;
        int calls = 0;
        int playedFromCallback = 0;
    } seen;
    seen.manager = manager.get();
    auto callback = [](void* argument) {
        Seen* s = static_cast<Seen*>(argument);
        s->thread = std::this_thread::get_id();
        ++s->calls;
        s->playedFromCallback = s->manager->PlaySample("long", false);
    };
    const int id = manager->PlaySample("short", false);
    ASSERT_TRUE(manager->SetFinishCallback(id, callback, &seen));
    manager->StartUpdateThread();
    ASSERT_TRUE(WaitFor([&] { return !manager->IsSamplePlaying(id); }));
    // Removed by the update thread: the callback waits for the main thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(seen.calls, 0);
    manager->RunFinishCallbacks();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_GT(seen.playedFromCallback, 0);
    manager->RunFinishCallbacks();
    EXPECT_EQ(seen.calls, 1);
    manager->StopUpdateThread();
}

// Shut-down waits for the update thread before the tables go away.
TEST_F(SoundManager, UpdateThreadEndsBeforeTheManager)
{
    for (int round = 0; round < 10; ++round) {
        std::unique_ptr<Manager> local(new Manager);
        ASSERT_TRUE(local->AddSoundResource("s", DataPath("loop.ogg"), SoundModeStream, 4, 1.0f, "", 0, 0.0f));
        const int id = local->PlaySample("s", true);
        local->FadeSampleTo(id, 10.0f, 0.5f);
        local->StartUpdateThread();
        local->StartUpdateThread(); // a second start changes nothing
        if (round == 0) {
            EXPECT_TRUE(WaitFor([&] { return local->GetSampleVolume(id) < 1.0f; }))
                << "the thread advances fades";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(7 * round));
        }
        local.reset();
    }
}

TEST_F(SoundManager, GroupsLoadAndFreeCachedSounds)
{
    LogCapture log;
    Add("grouped", "stereo44100.ogg", SoundModeCache, 2, VolumeModeNone, "level1");
    Add("broken", "truncated_headers.ogg", SoundModeCache, 2, VolumeModeNone, "level1");
    Add("streamed", "loop.ogg", SoundModeStream, 2, VolumeModeNone, "level1");
    Add("inmemory", "short.ogg", SoundModeStreamCache, 2, VolumeModeNone, "level1");
    const int64_t before = GetBufferBytes();
    const int usageBefore = manager->GetMemoryUsage();
    testing::internal::CaptureStderr();
    manager->UploadGroup("level1");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetBufferBytes() - before, 110250 * 4);
    EXPECT_GE(manager->GetMemoryUsage() - usageBefore, 430);
    EXPECT_TRUE(log.Contains("cannot load \"" + DataPath("truncated_headers.ogg") + "\"")) << log.Text();
    manager->UploadGroup("level1"); // already loaded: nothing more
    EXPECT_EQ(GetBufferBytes() - before, 110250 * 4);

    for (const char* name : {"grouped", "streamed", "inmemory"}) {
        const int id = manager->PlaySample(name, false);
        EXPECT_GT(id, 0) << name;
        manager->StopSample(id);
    }
    manager->ReleaseGroup("level1");
    EXPECT_EQ(GetBufferBytes(), before);
    // Without its buffer a cached sound still plays from its file.
    EXPECT_GT(manager->PlaySample("grouped", false), 0);
}

TEST_F(SoundManager, ModesWithoutAGroupLoadAtRegistration)
{
    LogCapture log;
    const int64_t before = GetBufferBytes();
    Add("cachedNow", "mono22050.ogg", SoundModeCache);
    EXPECT_EQ(GetBufferBytes() - before, 55125 * 2);
    EXPECT_FALSE(manager->AddSoundResource("bad", DataPath("not_ogg.ogg"), SoundModeCache, 2, 1.0f, "", 0, 0.0f));
    EXPECT_EQ(manager->PlaySample("bad", false), -1);
    Add("memory", "short.ogg", SoundModeStreamCache);
    const int a = manager->PlaySample("memory", false);
    const int b = manager->PlaySample("memory", false);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0) << "the file in memory is read again from its start";
}

TEST_F(SoundManager, UnplayableFilesAreReported)
{
    LogCapture log;
    struct Case {
        const char* id;
        const char* file;
        int mode;
    } cases[] = {
        {"gone", "missing.ogg", SoundModeNone},
        {"goneStream", "missing.ogg", SoundModeStream},
        {"text", "not_ogg.ogg", SoundModeNone},
        {"textStream", "not_ogg.ogg", SoundModeStream},
        {"six", "six_channels.ogg", SoundModeNone},
        {"sixStream", "six_channels.ogg", SoundModeStream},
        {"cut", "truncated_headers.ogg", SoundModeStreamCache},
    };
    const int live = GetLiveSourceCount();
    for (const Case& c : cases) {
        Add(c.id, c.file, c.mode);
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager->PlaySample(c.id, false), -1) << c.id;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(log.Contains(std::string("Can't load sample: ") + c.id)) << c.id;
    }
    EXPECT_EQ(GetLiveSourceCount(), live);
    EXPECT_EQ(manager->GetPlayingCount(), 0);
    // Files cut short or at odd rates still play what they hold.
    Add("truncated", "truncated.ogg");
    Add("slow", "rate8000.ogg", SoundModeStream);
    Add("videoSound", "video.ogg", SoundModeStream);
    EXPECT_GT(manager->PlaySample("truncated", false), 0);
    EXPECT_GT(manager->PlaySample("slow", false), 0);
    testing::internal::CaptureStdout();
    const int video = manager->PlaySample("videoSound", false);
    Steps(4); // the sound of a video file streams to its end and no further
    testing::internal::GetCapturedStdout();
    EXPECT_GT(video, 0);
    EXPECT_GT(manager->GetSampleGain(video), 0.0f);
}

// Sounds come from a pack member first, found without regard to case or
// separator style, in every mode.
TEST_F(SoundManager, SoundsAreReadFromPacks)
{
    static bool added = [] {
        std::ifstream in(DataPath("short.ogg"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string tar = filestest::MakeTar({{"hmsoundtest/packed/tone.ogg", bytes}});
        return PackedFiles::Instance().AddTarBytes("hmsoundtest.tar", filestest::Bytes(tar), tar.size());
    }();
    ASSERT_TRUE(added);
    const std::string path = "HMSoundTest\\Packed\\Tone.ogg";
    const int64_t before = GetBufferBytes();
    for (int mode : {SoundModeNone, SoundModeStream, SoundModeCache, SoundModeStreamCache}) {
        const std::string id = "packed" + std::to_string(mode);
        ASSERT_TRUE(manager->AddSoundResource(id, path, mode, 2, 1.0f, "", 0, 0.0f)) << id;
        EXPECT_GT(manager->PlaySample(id, false), 0) << id;
    }
    // The cached buffer and the decoded data of the plain and in-memory plays.
    EXPECT_EQ(GetBufferBytes() - before, 3 * 6615 * 2);
}

TEST(SoundEntry, AttributesAndDefaults)
{
    std::map<std::string, std::string> attributes = {
        {"id", "door"}, {"path", "sounds\\door.ogg"}, {"mix", "3"}, {"volumeFactor", "0.5"},
        {"pan", "-0.25"}, {"mode", "stream+cache"}, {"group", "house"}, {"volumeMode", "ambience"}};
    auto lookup = [&](const char* name) -> const char* {
        auto it = attributes.find(name);
        return it == attributes.end() ? nullptr : it->second.c_str();
    };
    SoundEntry entry = ReadSoundEntry(lookup);
    EXPECT_EQ(entry.id, "door");
    EXPECT_EQ(entry.path, "sounds\\door.ogg");
    EXPECT_EQ(entry.mix, 3);
    EXPECT_FLOAT_EQ(entry.volumeFactor, 0.5f);
    EXPECT_FLOAT_EQ(entry.pan, -0.25f);
    EXPECT_EQ(entry.mode, SoundModeStreamCache);
    EXPECT_EQ(entry.group, "house");
    EXPECT_EQ(entry.volumeMode, VolumeModeAmbience);

    SoundEntry empty = ReadSoundEntry([](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(empty.id, "");
    EXPECT_EQ(empty.mix, 2);
    EXPECT_FLOAT_EQ(empty.volumeFactor, 1.0f);
    EXPECT_FLOAT_EQ(empty.pan, 0.0f);
    EXPECT_EQ(empty.mode, SoundModeNone);
    EXPECT_EQ(empty.volumeMode, VolumeModeNone);

    // The words are compared exactly.
    struct Word {
        const char* text;
        int mode, volumeMode;
    } words[] = {{"stream", 1, 0}, {"cache", 2, 0}, {"Stream", 0, 0}, {"sound", 0, 1},
                 {"music", 0, 2},  {"Music", 0, 0}, {"", 0, 0}};
    for (const Word& w : words) {
        EXPECT_EQ(ParseSoundMode(w.text), w.mode) << w.text;
        EXPECT_EQ(ParseVolumeMode(w.text), w.volumeMode) << w.text;
    }
}

namespace {
int NoDeviceManagerBody()
{
    Manager manager;
    if (manager.AddSoundResource("a", DataPath("short.ogg"), 0, 2, 1.0f, "", 0, 0.0f))
        return 1;
    if (manager.PlaySample("a", false) != -1 || manager.PlayTrack("a", false, 1.0f))
        return 2;
    manager.SetMusicVolume(50);
    manager.Update(0.05f);
    manager.UploadGroup("g");
    if (manager.StopSample(1) || manager.GetTrackId() != -1 || manager.GetMemoryUsage() != 0)
        return 3;
    return 0;
}
} // namespace

TEST(SoundManagerMissingDevice, EverythingFailsQuietly)
{
    const char* old = std::getenv("ALSOFT_DRIVERS");
    std::string saved = old ? old : "";
    SOUND_RUN_IN_FRESH_PROCESS(setenv("ALSOFT_DRIVERS", "no-such-driver", 1), NoDeviceManagerBody);
    if (old)
        setenv("ALSOFT_DRIVERS", saved.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
}
