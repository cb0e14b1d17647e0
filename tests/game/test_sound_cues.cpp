// Ambient sound cues: the text format, starting and stopping by purchase and
// name, and the timing of one-shot, looped and building cues, recorded and
// on the real sound manager (null audio driver).
#include "base/GameInfo.h"
#include "base/SoundCueTable.h"

#include "../core/FilesTestUtil.h"

#include "mm/AudioDevice.h"
#include "mm/Manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the cues ask of the sound manager, one line a call.
class CueCalls : public CueSounds
{
public:
    CueCalls() { SetCueSounds(this); }
    ~CueCalls() override { SetCueSounds(nullptr); }
    int PlaySample(const std::string& name) override
    {
        calls.push_back("once " + name);
        return ++lastId;
    }
    int PlayLoop(const std::string& name, float volume) override
    {
        calls.push_back("loop " + name + " " + Number(volume));
        return ++lastId;
    }
    void SetVolume(int id, float volume) override { calls.push_back("volume " + std::to_string(id) + " " + Number(volume)); }
    void SetPan(int id, float pan) override { calls.push_back("pan " + std::to_string(id) + " " + Number(pan)); }
    void FadeTo(int id, float time, float volume) override
    {
        calls.push_back("fade " + std::to_string(id) + " " + Number(time) + " " + Number(volume));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    static std::string Number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    std::vector<std::string> calls;
    int lastId = 0;
};

typedef std::vector<std::string> Calls;

// Building cues play only while the player allows it; each test starts
// without that.
class SoundCues : public ::testing::Test
{
protected:
    SoundCues() { gameInfo.setLocalBool("PlayBuildSound", false); }
    ~SoundCues() override
    {
        gameInfo.setLocalBool("PlayBuildSound", false);
        SetRanchPurchaseTest(nullptr);
    }
    CueCalls sounds;
    SoundCueTable table;
};

TEST_F(SoundCues, TheFormatReadsSectionsKeysAndRangeLists)
{
    table.LoadText("ignored=1\n[Birds]\nvolume=0.3/0.6\npause=5/10,20\n  loop=true  \nfade=2.5\n"
                   "purchase=hive\npan=-1/1\npan=0.5\n[Wind]\nvolume = 0.5\ndelay=  1.5\n[]\n"
                   "BuildingSound=1\n[Last]\nloop=1");
    ASSERT_EQ(table.Count(), 3);
    const SoundCue& birds = table.Cues()[0];
    EXPECT_EQ(birds.soundName, "Birds");
    ASSERT_EQ(birds.volume.size(), 1u);
    EXPECT_FLOAT_EQ(birds.volume[0].min, 0.3f);
    EXPECT_FLOAT_EQ(birds.volume[0].max, 0.6f);
    ASSERT_EQ(birds.pause.size(), 2u);
    EXPECT_FLOAT_EQ(birds.pause[0].min, 5.0f);
    EXPECT_FLOAT_EQ(birds.pause[0].max, 10.0f);
    EXPECT_FLOAT_EQ(birds.pause[1].min, 20.0f);
    EXPECT_FLOAT_EQ(birds.pause[1].max, 20.0f);
    EXPECT_TRUE(birds.loop);
    EXPECT_FLOAT_EQ(birds.fadeTime, 2.5f);
    EXPECT_EQ(birds.purchase, "hive");
    // A key given twice appends to its list.
    ASSERT_EQ(birds.pan.size(), 2u);
    EXPECT_FLOAT_EQ(birds.pan[0].min, -1.0f);
    EXPECT_FLOAT_EQ(birds.pan[1].max, 0.5f);

    // A blank before "=" belongs to the key; blanks after it do not matter.
    // "[]" is no header, so its key line still belongs to the cue before.
    const SoundCue& wind = table.Cues()[1];
    EXPECT_TRUE(wind.volume.empty());
    ASSERT_EQ(wind.delay.size(), 1u);
    EXPECT_FLOAT_EQ(wind.delay[0].min, 1.5f);
    EXPECT_TRUE(wind.buildingSound);
    EXPECT_FLOAT_EQ(wind.fadeTime, 1.0f);

    // The last line counts without a line feed.
    EXPECT_EQ(table.Cues()[2].soundName, "Last");
    EXPECT_TRUE(table.Cues()[2].loop);
}

TEST_F(SoundCues, AHeaderOnTheLastLineMakesACueOnlyWithItsLineFeed)
{
    table.LoadText("[A]\n[B]");
    ASSERT_EQ(table.Count(), 1);
    table.LoadText("[A]\n[B]\n");
    ASSERT_EQ(table.Count(), 2);
    const SoundCue& b = table.Cues()[1];
    EXPECT_EQ(b.soundName, "B");
    EXPECT_FALSE(b.loop);
    EXPECT_FLOAT_EQ(b.fadeTime, 1.0f);
    EXPECT_TRUE(b.volume.empty());
}

TEST_F(SoundCues, LongLinesAreReadWholeAndAMissingFileGivesNoCues)
{
    // A range list past 255 characters keeps its later items, and a key
    // behind a long run of blanks is still found; from a file, a line runs
    // across the reader's blocks.
    std::string pauses = "pause=";
    for (int i = 0; i < 800; ++i)
        pauses += std::to_string(i) + "/" + std::to_string(i + 1) + ",";
    pauses += "7";
    const std::string text = "[A]\n" + pauses + "\n" + std::string(400, ' ') + "volume=0.5\n[B]\n";
    filestest::ScratchFolder folder;
    filestest::WriteFile(folder.path / "cues.txt", text);
    for (bool fromFile : {false, true}) {
        if (fromFile)
            table.Load((folder.path / "cues.txt").string());
        else
            table.LoadText(text);
        ASSERT_EQ(table.Count(), 2) << fromFile;
        const SoundCue& a = table.Cues()[0];
        ASSERT_EQ(a.pause.size(), 801u) << fromFile;
        EXPECT_FLOAT_EQ(a.pause[799].max, 800.0f);
        EXPECT_FLOAT_EQ(a.pause.back().min, 7.0f);
        EXPECT_EQ(a.volume.size(), 1u);
    }
    table.Load("no such cues file.txt");
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(SoundCues, StartingByPurchaseAndStoppingByName)
{
    table.LoadText("[A]\npurchase=hive\n[B]\npurchase=hive\n[C]\n[hive]\npurchase=mill\n");
    table.PlayForPurchase("hive");
    EXPECT_EQ(table.Cues()[0].started, 1);
    EXPECT_EQ(table.Cues()[1].started, 0);
    table.PlayLinked("hive", 0.3f);
    EXPECT_EQ(table.Cues()[1].started, 1);
    EXPECT_FLOAT_EQ(table.Cues()[1].factor, 0.3f);
    table.PlayUnlinked();
    EXPECT_EQ(table.Cues()[2].started, 1);
    EXPECT_EQ(table.Cues()[3].started, 0);
    // The name is the sound's, not the purchase's.
    table.StopByName("hive");
    EXPECT_EQ(table.Cues()[0].started, 1);
    table.StopByName("A");
    EXPECT_EQ(table.Cues()[0].started, 0);
    EXPECT_FLOAT_EQ(table.Cues()[0].factor, 1.0f);
}

TEST_F(SoundCues, PlayAllAsksTheRanchWhenThereIsOne)
{
    table.LoadText("[A]\n[B]\npurchase=hive\n[C]\nBuildingSound=true\n");
    table.PlayAll();
    EXPECT_EQ(table.Cues()[0].started, 1);
    EXPECT_EQ(table.Cues()[1].started, 1);
    EXPECT_EQ(table.Cues()[2].started, 0);   // building cues wait for the player

    table.StopAll();
    gameInfo.setLocalBool("PlayBuildSound", true);
    SetRanchPurchaseTest([](const std::string& purchase) { return purchase.empty(); });
    table.PlayAll();
    EXPECT_EQ(table.Cues()[0].started, 1);
    EXPECT_EQ(table.Cues()[1].started, 0);
    EXPECT_EQ(table.Cues()[2].started, 1);
}

TEST_F(SoundCues, AOneShotCueSoundsAfterItsDelayThenAfterEveryPause)
{
    table.LoadText("[Birds]\nvolume=0.5\npan=-0.25\ndelay=2\npause=3\n");
    table.Update(5.0f);
    EXPECT_TRUE(sounds.Take().empty());   // not started

    table.PlayAll();
    table.Update(1.0f);
    EXPECT_TRUE(sounds.Take().empty());
    table.Update(1.5f);
    EXPECT_EQ(sounds.Take(), (Calls{"once Birds", "volume 1 0.5", "pan 1 -0.25"}));
    table.Update(2.9f);
    EXPECT_TRUE(sounds.Take().empty());
    table.Update(0.2f);
    EXPECT_EQ(sounds.Take().front(), "once Birds");

    // Stopping lets a one-shot play out; it does not sound again.
    table.StopAll();
    table.Update(10.0f);
    EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(SoundCues, ALoopFadesInAtOnceAndOutWhenStopped)
{
    table.LoadText("[Wind]\nloop=true\nvolume=0.8\nfade=2\ndelay=5\n");
    table.PlayLinked("", 0.5f);
    table.Update(0.01f);
    EXPECT_EQ(sounds.Take(), (Calls{"loop Wind 0", "pan 1 0", "fade 1 2 0.4"}));
    table.Update(30.0f);
    EXPECT_TRUE(sounds.Take().empty());
    table.StopAll();
    EXPECT_EQ(sounds.Take(), (Calls{"fade 1 2 0"}));
    table.StopAll();
    EXPECT_TRUE(sounds.Take().empty());
}

TEST_F(SoundCues, ABuildingLoopAlternatesBetweenSoundAndSilence)
{
    table.LoadText("[Saw]\nloop=true\nBuildingSound=true\nvolume=1\nfade=0.5\ndelay=1\nplayTime=4\npause=2\n");
    gameInfo.setLocalBool("PlayBuildSound", true);
    table.PlayAll();
    table.Update(0.9f);
    EXPECT_TRUE(sounds.Take().empty());
    table.Update(0.2f);
    EXPECT_EQ(sounds.Take().front(), "loop Saw 0");
    table.Update(3.95f);
    EXPECT_TRUE(sounds.Take().empty());
    table.Update(0.1f);
    EXPECT_EQ(sounds.Take(), (Calls{"fade 1 0.5 0"}));
    table.Update(2.1f);
    EXPECT_EQ(sounds.Take().front(), "loop Saw 0");   // a new sample each time

    // PlayBuildSounds starts them at the next update, without the delay.
    table.StopAll();
    sounds.Take();
    gameInfo.setLocalBool("PlayBuildSound", false);
    table.PlayBuildSounds();
    EXPECT_TRUE(gameInfo.getLocalBool("PlayBuildSound", false));
    table.Update(0.01f);
    EXPECT_EQ(sounds.Take().front(), "loop Saw 0");
}

// The same cues on the program's sound manager with OpenAL's null driver.
TEST(SoundCuesOnTheNullDriver, OneShotAndLoopSamplesPlayAndTheLoopFadesOut)
{
    ASSERT_TRUE(MM::EnsureDevice());
    MM::Manager* manager = MM::Manager::Instance();
    ASSERT_TRUE(manager->AddSoundResource("cueTestShort", std::string(HM_TEST_DATA) + "/sound/short.ogg", 0, 2,
                                          1.0f, "", 0, 0.0f));
    ASSERT_TRUE(manager->AddSoundResource("cueTestLoop", std::string(HM_TEST_DATA) + "/sound/loop.ogg", 0, 2, 1.0f,
                                          "", 0, 0.0f));
    SoundCueTable table;
    table.LoadText("[cueTestShort]\nvolume=0.7\ndelay=0.5\npause=10\n[cueTestLoop]\nloop=1\nvolume=0.6\nfade=0.1\n");
    table.PlayAll();
    table.Update(0.1f);
    const SoundCue& shot = table.Cues()[0];
    const SoundCue& loop = table.Cues()[1];
    EXPECT_EQ(shot.sampleId, -1);
    ASSERT_GE(loop.sampleId, 0);
    EXPECT_TRUE(manager->IsSamplePlaying(loop.sampleId));
    table.Update(0.5f);
    ASSERT_GE(shot.sampleId, 0);
    EXPECT_NEAR(manager->GetSampleVolume(shot.sampleId), 0.7f, 1e-3f);

    manager->Update(0.2f);
    EXPECT_NEAR(manager->GetSampleVolume(loop.sampleId), 0.6f, 1e-3f);
    table.StopAll();
    manager->Update(0.2f);
    EXPECT_FALSE(manager->IsSamplePlaying(loop.sampleId) && manager->GetSampleVolume(loop.sampleId) > 0.0f);
    manager->StopSample(shot.sampleId);
    manager->StopSample(loop.sampleId);
}

} // namespace
