// What a won level shows and plays: the level-complete sprites, read from
// their file, flying in and out; and the jingle over the lowered music.
#include "match3/CompleteLevelEffect.h"
#include "controls/JingleController.h"

#include "GameTestSupport.h"
#include "Match3TestSupport.h"

#include "gui/ControllerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// One sprite's element; `skip` leaves out an attribute or a curve by name.
std::string Sprite(const std::string& times, const std::string& skip = "")
{
    // The same nine curves go into both groups, so a skipped curve is missing from AppearSplines
    // and HideSplines alike. The appear group is written first, which is why the message for a
    // sprite without "g" names AppearSplines/g.
    static const char* const curves[] = {"splineX", "splineY", "xSize", "ySize", "angle", "a", "r", "g", "b"};
    std::string text = "<OneParticle " + times + (skip == "textureId" ? "" : " textureId='star'") + ">";
    for (const char* group : {"AppearSplines", "HideSplines"}) {
        if (skip == group)
            continue;
        text += std::string("<") + group + ">";
        // Each curve runs from 0 at time 0 to 255 at time 1, so a loaded curve read at 1 must give
        // 255.
        for (const char* curve : curves)
            if (skip != curve)
                text += std::string("<") + curve + "><key time='0' initial='0'/><key time='1' initial='255'/></" +
                        curve + ">";
        text += std::string("</") + group + ">";
    }
    return text + "</OneParticle>";
}

struct LevelComplete : ::testing::Test {
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
};

// The six sprites are numbered from 0 in file order. Sprites 1 to 4 each lack one required part
// and are dropped; 0 and 5 stay, so layers[1] is sprite 5. The numbers in the log give the place
// in the file, dropped sprites included.
TEST_F(LevelComplete, SpritesLackingAPartAreLeftOutAndBrokenFilesKeepTheOldOnes)
{
    filestest::WriteFile("CompleteLevelEffect.xml",
                         "<CompleteLevelEffect>" +
                             Sprite("appearTime='1' hideTime='1' pauseAppear='0' pauseHide='0'") +
                             Sprite("appearTime='1' pauseAppear='0' pauseHide='0'") +
                             Sprite("appearTime='1' hideTime='1' pauseAppear='0' pauseHide='0'", "textureId") +
                             Sprite("appearTime='1' hideTime='1' pauseAppear='0' pauseHide='0'", "HideSplines") +
                             Sprite("appearTime='1' hideTime='1' pauseAppear='0' pauseHide='0'", "g") +
                             Sprite("appearTime='2' hideTime='x' pauseAppear='0.5' pauseHide='0'") +
                             "</CompleteLevelEffect>");
    // Without layers there is nothing to wait for, so a new effect counts as finished.
    CompleteLevelEffect effect;
    EXPECT_TRUE(effect.IsFinished());
    effect.Load("CompleteLevelEffect.xml", IPoint(644, 483));
    EXPECT_EQ(effect.position, IPoint(644, 483));
    ASSERT_EQ(effect.layers.size(), 2u);
    EXPECT_FLOAT_EQ(effect.layers[1]->appearTime, 2.0f);
    // The attribute hideTime='x' is present, so the sprite stays, and text that is no number is
    // read as 0. Sprite 1, with no hideTime at all, is dropped.
    EXPECT_FLOAT_EQ(effect.layers[1]->hideTime, 0.0f);
    EXPECT_FLOAT_EQ(effect.layers[1]->pauseAppear, 0.5f);
    EXPECT_FLOAT_EQ(effect.layers[0]->appearCurves[CompleteLevelLayer::Alpha].GetValue(1.0f), 255.0f);
    const std::string text = log.Text();
    for (const char* missing : {"sprite 1 has no \"hideTime\"", "sprite 2 has no \"textureId\"",
                                "sprite 3 has no \"HideSplines\"", "sprite 4 has no \"AppearSplines/g\""})
        EXPECT_NE(text.find(missing), std::string::npos) << missing;

    // A file cut off in the middle, one with another root element, and an empty one. Each leaves
    // the two loaded layers alone, yet the position passed to Load is still taken.
    for (const char* broken : {"<CompleteLevelEffect><OneParticle appearTime='1'", "<Other/>", ""}) {
        filestest::WriteFile("CompleteLevelEffect.xml", broken);
        effect.Load("CompleteLevelEffect.xml", IPoint(1, 2));
        EXPECT_EQ(effect.layers.size(), 2u) << broken;
        EXPECT_EQ(effect.position, IPoint(1, 2));
    }
    EXPECT_NE(log.Text().find("CompleteLevelEffect.xml: Error while parsing XML-file"), std::string::npos);
    EXPECT_NE(log.Text().find("has no element \"CompleteLevelEffect\""), std::string::npos);
}

// Follows three layers by their clocks. A layer's time starts at minus its pause and grows with
// Update; the state changes once it reaches the length of the movement. The hide needs all layers
// Shown and begins one Update after it is requested, so a change to either step shifts the numbers
// below.
TEST_F(LevelComplete, TheHideWaitsForEverySpriteAndZeroTimesEndAtOnce)
{
    CompleteLevelEffect effect;
    for (float pause : {0.0f, 1.0f}) {
        auto layer = std::make_shared<CompleteLevelLayer>();
        layer->appearTime = 0.5f;
        layer->hideTime = 0.5f;
        layer->pauseAppear = pause;
        layer->pauseHide = 0.25f;
        effect.layers.push_back(layer);
    }
    // No length at all: the sprite is in and out as soon as it may.
    auto instant = std::make_shared<CompleteLevelLayer>();
    effect.layers.push_back(instant);
    CompleteLevelLayer& first = *effect.layers[0];
    CompleteLevelLayer& second = *effect.layers[1];

    // Start sets time to -pauseAppear, here -1. A second Start before any Update still leaves the
    // sequence at its beginning, and the sums below count from there.
    effect.Start(1);
    EXPECT_FLOAT_EQ(second.time, -1.0f);
    effect.Start(3);
    // The first goes from 0 to 0.6, past its length of 0.5, and is Shown. The second goes from -1
    // to -0.4; its pause already counts as Appearing.
    effect.Update(0.6f);
    EXPECT_EQ(first.state, CompleteLevelLayer::Shown);
    EXPECT_EQ(second.state, CompleteLevelLayer::Appearing);
    EXPECT_EQ(instant->state, CompleteLevelLayer::Shown);
    effect.Update(0.6f);
    // The first is still shown: the hide waits for the second.
    EXPECT_EQ(first.state, CompleteLevelLayer::Shown);
    EXPECT_EQ(second.state, CompleteLevelLayer::Appearing);
    // The second goes from 0.2 to 0.7 and is the last to be Shown. This Update requests the hide;
    // the hide clocks start with the next one.
    effect.Update(0.5f);
    EXPECT_EQ(second.state, CompleteLevelLayer::Shown);
    EXPECT_TRUE(effect.hideRequested);
    // The request is used up and the clocks start at -pauseHide, so the first goes from -0.25 to
    // -0.15. The instant sprite has no pause and no length, and the same Update takes it to
    // Hidden.
    effect.Update(0.1f);
    EXPECT_FALSE(effect.hideRequested);
    EXPECT_EQ(first.state, CompleteLevelLayer::Hiding);
    EXPECT_FLOAT_EQ(first.time, -0.15f);
    EXPECT_EQ(instant->state, CompleteLevelLayer::Hidden);
    effect.Update(0.2f);
    EXPECT_EQ(first.state, CompleteLevelLayer::Hiding);
    EXPECT_FALSE(effect.IsFinished());
    // The sum would be 0.05 + 0.6 = 0.65, but time is held at hideTime, 0.5, the end of the
    // movement.
    effect.Update(0.6f);
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_FLOAT_EQ(first.time, 0.5f);

    // Idle is not Hidden: after Reset the layers are still there and the effect no longer counts
    // as finished.
    effect.Reset();
    EXPECT_EQ(first.state, CompleteLevelLayer::Idle);
    EXPECT_FALSE(effect.IsFinished());
}

// The phase belongs to the class, not to one controller, so it carries over between controllers.
// Constructing a controller sets it back to FadingDown, which gives each test a known start.
struct Jingles : ::testing::Test {
    m3test::RecordingSounds sounds;
    Jingles()
    {
        // The track plays at 0.8 so that the expected values can tell the volume found at the
        // start from full volume, 1.0.
        sounds.trackId = 900;
        sounds.trackVolume = 0.8f;
    }
    // PlayJingle leaves a controller in the manager. This body runs before the member sounds is
    // destroyed, so the controllers are cleared while it still exists.
    ~Jingles() override { Core::controllerManager().Clear(); }

    static VariableSet Parameters(const std::string& name, float fadeTime, float factor)
    {
        VariableSet set;
        set.setString("jingleName", name);
        set.setFloat("fadeTime", fadeTime);
        set.setFloat("factor", factor);
        return set;
    }
};

TEST_F(Jingles, TheMusicFallsAlongASineQuarterAndRisesToFullVolume)
{
    JingleController jingle(Parameters("match3_level_end", 0.4f, 0.5f));
    EXPECT_EQ(jingle.name, "Jingle");
    EXPECT_FLOAT_EQ(jingle.musicVolume, 0.8f);
    EXPECT_EQ(JingleController::GetPhase(), JingleController::FadingDown);

    // Halfway through a fade the sine is sin 45° = 0.7071, which leaves 0.2929 of the span.
    // Falling from 0.8 to 0.8 * 0.5 = 0.4 gives 0.4 + 0.2929 * 0.4 = 0.517; rising from 0.4 to 1.0
    // gives 0.4 + 0.2929 * 0.6 = 0.576.
    const float sq = std::sqrt(0.5f);
    jingle.Update(0.2f);  // halfway down
    ASSERT_EQ(sounds.trackVolumes.size(), 1u);
    EXPECT_NEAR(sounds.trackVolumes.back(), 0.4f + (1.0f - sq) * 0.4f, 1e-5f);
    EXPECT_TRUE(sounds.played.empty());
    jingle.Update(0.3f);  // down: the jingle starts
    EXPECT_NEAR(sounds.trackVolumes.back(), 0.4f, 1e-5f);
    ASSERT_EQ(sounds.played, (std::vector<std::string>{"match3_level_end"}));
    EXPECT_EQ(JingleController::GetPhase(), JingleController::Playing);
    ASSERT_EQ(sounds.finishCallbacks.size(), 1u);
    jingle.Update(5.0f);  // playing: the music stays down
    EXPECT_EQ(sounds.trackVolumes.size(), 2u);
    EXPECT_FALSE(jingle.IsFinished());

    // The finish call turns the phase to FadingUp; the five seconds that passed above did not.
    sounds.End(jingle.sampleId);
    EXPECT_EQ(JingleController::GetPhase(), JingleController::FadingUp);
    jingle.Update(0.2f);  // halfway up, to full volume
    EXPECT_NEAR(sounds.trackVolumes.back(), 0.4f + (1.0f - sq) * 0.6f, 1e-5f);
    jingle.Update(0.2f);
    EXPECT_NEAR(sounds.trackVolumes.back(), 1.0f, 1e-5f);
    EXPECT_FALSE(jingle.IsFinished());
    jingle.Update(0.5f);  // a fade time later the controller is done
    EXPECT_NEAR(sounds.trackVolumes.back(), 1.0f, 1e-5f);
    EXPECT_TRUE(jingle.IsFinished());
}

TEST_F(Jingles, ASecondJingleRestartsTheSequenceForBoth)
{
    JingleController first(Parameters("BuildBench", 0.7f, 0.5f));
    first.Update(0.8f);
    ASSERT_EQ(sounds.played.size(), 1u);
    JingleController second(Parameters("BuildRoad", 0.7f, 0.5f));
    EXPECT_EQ(JingleController::GetPhase(), JingleController::FadingDown);
    // The first to pass its fade time starts its jingle; the other follows
    // the shared phase.
    for (int frame = 0; frame < 8; ++frame) {
        // Eight steps of 0.1 pass the fade time of 0.7 with one to spare for rounding. The first
        // controller is updated first in each frame, so it gets there first, plays BuildBench
        // again and sets Playing; the second finds that phase and BuildRoad is not played.
        first.Update(0.1f);
        second.Update(0.1f);
    }
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"BuildBench", "BuildBench"}));
    EXPECT_EQ(JingleController::GetPhase(), JingleController::Playing);
    sounds.End(first.sampleId);
    // Fifteen steps make 1.5 seconds, enough for the rise of 0.7 and the further 0.7 before a
    // controller is finished.
    for (int frame = 0; frame < 15; ++frame) {
        first.Update(0.1f);
        second.Update(0.1f);
    }
    EXPECT_TRUE(first.IsFinished());
    EXPECT_TRUE(second.IsFinished());
}

TEST_F(Jingles, AJingleThatCannotPlayOrEndsUntoldStillBringsTheMusicBack)
{
    sounds.missing.insert("nowhere");
    JingleController lost(Parameters("nowhere", 0.1f, 0.0f));
    lost.Update(0.2f);
    EXPECT_EQ(lost.sampleId, -1);
    // A step of zero is enough: the phase turns because no sample is playing, not because time has
    // passed.
    lost.Update(0.0f);
    EXPECT_EQ(JingleController::GetPhase(), JingleController::FadingUp);

    // With no music the volume falls from 0 and rises to 1.
    sounds.trackId = -1;
    JingleController silent(Parameters("match3_level_end", 0.1f, 0.5f));
    EXPECT_FLOAT_EQ(silent.musicVolume, 0.0f);
    silent.Update(0.2f);
    EXPECT_FLOAT_EQ(sounds.trackVolumes.back(), 0.0f);
    sounds.playing.clear();  // stopped without its finish call
    silent.Update(0.0f);
    EXPECT_EQ(JingleController::GetPhase(), JingleController::FadingUp);
    // One step of 0.3 covers both the rise of 0.1 and the wait of 0.1 after it.
    silent.Update(0.3f);
    EXPECT_TRUE(silent.IsFinished());
    EXPECT_FLOAT_EQ(sounds.trackVolumes.back(), 1.0f);

    // PlayJingle hands a controller to the manager.
    const std::size_t before = Core::controllerManager().Count();
    PlayJingle("match3_level_end", 0.4f, 0.5f);
    EXPECT_EQ(Core::controllerManager().Count(), before + 1);
}

} // namespace
