// The ranch hand: the state he names, the behaviours he can run, his stand
// poses, his frame sounds, the things he places on the ranch, his settings
// file, and the watering can's stream of drops.
#include "people/LittlePeople.h"
#include "ranch/WatercanParticle.h"

#include "RanchTestObjects.h"
#include "../core/FilesTestUtil.h"

#include "app/EngineScriptApi.h"
#include "base/GameSounds.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/StreamingAnimation.h"
#include "render/Texture.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vurirtest {

namespace fs = std::filesystem;

// Counts matches that do not overlap, because the search resumes after the whole piece: "aa" in
// "aaaa" is found at 0 and at 2 and gives 2. The piece must not be empty, since the search
// position would then never move on.
int Count(const std::string& text, const std::string& piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// Sounds asked for by name, each with its own id.
class HandSounds : public GameSounds
{
public:
    // Registers itself as the global sound object for its whole lifetime and clears that pointer
    // when it goes. Two of these alive at once would disturb each other, so a fixture holds one.
    HandSounds() { SetGameSounds(this); }
    ~HandSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        // The id is the list's length after the push, so the first sound gets 1. Tests rely on
        // that when they expect a fade text such as "1 0.5 1.0" for the first sample.
        played.push_back(name + (loop ? " loop" : ""));
        return static_cast<int>(played.size());
    }
    void FadeSampleTo(int id, float time, float volume) override
    {
        // std::to_string writes six decimals, so the first three characters keep one of them: 0.5
        // becomes "0.500000" and then "0.5". This reads well for values from 0 to below 10.
        fades.push_back(std::to_string(id) + " " + std::to_string(time).substr(0, 3) + " " +
                        std::to_string(volume).substr(0, 3));
    }
    std::vector<std::string> played;
    std::vector<std::string> fades;
};

// Frames without pixels: the animation only keeps its time.
class CountedFrames : public Render::Detail::AnimationDataProvider
{
public:
    // Sets by hand the sizes and the frame count that loading would otherwise supply, with one
    // place per frame. The overrides below do nothing, so no image file is needed.
    explicit CountedFrames(int frames) : AnimationDataProvider("counted")
    {
        frameWidth = frameHeight = textureWidth = textureHeight = 8;
        frameCount = frames;
        places.resize(std::size_t(frames));
    }
    void Load() override {}
    void Unload() override {}
    void DecodeFrame(int) override {}
    IRect CopyFrame(int, uint8_t*) override { return IRect(); }
};

// The returned pointer is shared. A test keeps its own copy and calls SetFrame on it after putting
// it into the hand's animations, and the hand then sees the new frame.
std::shared_ptr<Render::StreamingAnimation> Frames(int count)
{
    return std::make_shared<Render::StreamingAnimation>(std::make_shared<CountedFrames>(count));
}

// ---- the stream of drops ------------------------------------------------------------------------

class WatercanStream : public ::testing::Test
{
protected:
    WatercanStream()
    {
        // Seeded before Init, so the waits drawn for the 70 drops are the same in each run. The
        // members stand in the order log, sounds, stream, so the sound object exists before the
        // stream and outlives it.
        SeedRandom(11);
        stream.Init(70);
    }
    void Run(float seconds)
    {
        // Adding 0.5 before the cut rounds to the nearest step count. 0.6 seconds give 36 steps
        // even if the float product falls just under 36, where a plain cut would give 35.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i)
            stream.Update(1.0f / 60.0f);
    }
    int Living() const
    {
        int n = 0;
        // The comparison adds 1 or 0. A negative life marks a drop that is not flying, so a life
        // of exactly 0 already counts as living.
        for (const WatercanParticle::Drop& drop : stream.drops)
            n += drop.life >= 0.0f;
        return n;
    }
    filestest::LogCapture log;
    HandSounds sounds;
    WatercanParticle stream;
};

TEST_F(WatercanStream, DropsWaitUntilTheStreamStartsThenFlyOutAndFall)
{
    ASSERT_EQ(stream.drops.size(), 70u);
    std::vector<float> waits;
    // A fresh drop holds its wait as a negative life in the range from -0.5 up to, but not
    // including, 0. The values are kept so that the next step can show that they stay put.
    for (const WatercanParticle::Drop& drop : stream.drops) {
        EXPECT_GE(drop.life, -0.5f);
        EXPECT_LT(drop.life, 0.0f);
        waits.push_back(drop.life);
    }
    // One second is twice the longest wait. If time counted before Start, every life would have
    // changed by now.
    Run(1.0f);
    for (std::size_t i = 0; i < waits.size(); ++i)
        EXPECT_FLOAT_EQ(stream.drops[i].life, waits[i]);

    stream.SetEmitter(Vector3(100.0f, 200.0f, 0.0f), 0.0f);
    // Start does two things to the sound: it plays the looped sample, which gets id 1, and fades
    // that id to full volume over half a second.
    stream.Start();
    EXPECT_FALSE(stream.IsFinished());
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"Watercan loop"}));
    EXPECT_EQ(sounds.fades, (std::vector<std::string>{"1 0.5 1.0"}));
    // 0.6 seconds is longer than the longest wait of 0.5, so each drop has had time to leave its
    // wait at least once. The bound of 50 out of 70 is deliberately loose.
    Run(0.6f);
    EXPECT_GT(Living(), 50);
    // Born round the emitter, they fly right (direction 0) and fall.
    for (const WatercanParticle::Drop& drop : stream.drops) {
        // A drop that is waiting, or that has no earlier position yet, says nothing about flight
        // and is passed over.
        if (drop.life < 0.0f || !drop.hasPrev)
            continue;
        // The 8 is the room left for a birth position to the left of the emitter's x of 100. With
        // direction 0 a drop should never be further left than that.
        EXPECT_GT(drop.pos.x, 100.0f - 8.0f);
        EXPECT_LT(drop.vel.y, 4.0f);
    }
}

TEST_F(WatercanStream, StartingTwiceOnlyReportsAndStoppingDriesTheStreamUp)
{
    stream.Start();
    // The second Start must leave the running stream alone: it writes one report and plays no
    // second sample, which would otherwise leave two loops sounding.
    stream.Start();
    EXPECT_EQ(Count(log.Text(), "Try to start Watercan, but watercan is not finished"), 1);
    EXPECT_EQ(sounds.played.size(), 1u);
    Run(0.7f);
    ASSERT_GT(Living(), 0);

    // Stopping ends the stream, fades the sample with its old id 1 to silence, and then forgets
    // the id by setting it to -1. The fade has to use the id before it is dropped.
    stream.StopSound();
    EXPECT_TRUE(stream.IsFinished());
    EXPECT_EQ(stream.soundId, -1);
    EXPECT_EQ(sounds.fades.back(), "1 0.5 0.0");
    // Drops already in the air finish their flight after the stop, but none is born again, so a
    // second later nothing is living.
    Run(1.0f);
    EXPECT_EQ(Living(), 0);
    // A dry drop has one of two lives: exactly -1, or a wait between -0.5 and 0.
    for (const WatercanParticle::Drop& drop : stream.drops)
        EXPECT_TRUE(drop.life == -1.0f || (drop.life >= -0.5f && drop.life < 0.0f)) << drop.life;
    // Stopping a stopped stream fades nothing.
    const std::size_t fades = sounds.fades.size();
    stream.StopSound();
    EXPECT_EQ(sounds.fades.size(), fades);
}

TEST_F(WatercanStream, DropsTurnAlongTheirLastMoveAndFadeAtTheEndOfTheirLife)
{
    // This is the angle a drop falls back to while it has no earlier position. The odd value 0.7
    // cannot be mistaken for the angle of a move in the table.
    stream.direction = 0.7f;
    struct Turn
    {
        bool hasPrev;
        float dx, dy;
        float angle;
    };
    // The first row ignores its move of 5,5 and gives the stream's 0.7. A move to the left adds pi
    // to the slope's angle: -2,-2 has slope 1, so pi/4 plus pi is about 3.927, where atan2 would
    // give about -2.356. The rows with dx 0 have no slope to divide out and must give plus or
    // minus pi/2.
    const Turn turns[] = {{false, 5.0f, 5.0f, 0.7f},         {true, 0.0f, 2.0f, 1.570795f},
                          {true, 0.0f, -2.0f, -1.570795f},   {true, -3.0f, 0.0f, 3.14159f},
                          {true, 2.0f, 2.0f, 0.785398f},     {true, -2.0f, -2.0f, 3.14159f + 0.785398f}};
    for (const Turn& t : turns) {
        WatercanParticle::Drop drop;
        drop.hasPrev = t.hasPrev;
        drop.prevPos = Vector3(10.0f, 10.0f, 0.0f);
        drop.pos = Vector3(10.0f + t.dx, 10.0f + t.dy, 0.0f);
        // The tolerance covers the shortened constants in the table, which differ from pi and its
        // fractions by a few millionths.
        EXPECT_NEAR(stream.DropAngle(drop), t.angle, 1e-4f) << t.dx << "," << t.dy;
    }
    struct Fade
    {
        float life, fadeIn;
        int alpha;
    };
    // The fade is 200 - trunc(200 f); in between the ends float rounding
    // may add one.
    const Fade fades[] = {{0.0f, 0.0f, 255}, {0.79f, 1.0f, 255}, {0.9f, 1.0f, 200},
                          {0.9f, 0.5f, 150}, {1.2f, 0.0f, 0},    {0.95f, 0.0f, 50}};
    // The rows fit f = (life - 0.8) / 0.2 * (1 - fadeIn), held at 1 at most. Life 0.95 with fadeIn
    // 0 gives f 0.75 and alpha 50; life 0.9 with fadeIn 0.5 gives f 0.25 and alpha 150. Before
    // life 0.8 the alpha is a flat 255, so it steps down to 200 there.
    for (const Fade& f : fades) {
        WatercanParticle::Drop drop;
        drop.life = f.life;
        drop.fadeIn = f.fadeIn;
        // One step of difference is allowed for the rows 150 and 50 only. The end values 255, 200
        // and 0 must come out exactly.
        EXPECT_NEAR(WatercanParticle::DropAlpha(drop), f.alpha, f.alpha == 150 || f.alpha == 50 ? 1 : 0)
            << f.life << " " << f.fadeIn;
    }
    // At 60 frames a second a drop is fully in (alpha 200) long before its
    // last fifth.
    stream.Start();
    Run(0.2f);
    for (const WatercanParticle::Drop& drop : stream.drops)
        if (drop.life >= 0.8f)
            EXPECT_EQ(WatercanParticle::DropAlpha(drop), 200);
}

// ---- the ranch hand ------------------------------------------------------------------------------

class RanchHand : public ::testing::Test
{
protected:
    RanchHand()
    {
        // The hand is made last, after the seed, the Lua state and the two script functions, so
        // his constructor can already ask them for his idle pose. They answer "Neytral" and
        // "Talk", which the tests find again in his animation names.
        SeedRandom(5);
        PersParent::mapsLoaded = true;
        lua_State* L = Core::OpenLuaState();
        Core::RegisterEngineScriptApi(L);
        RunLuaString("function VurirGetNameIdleAnim(t) return 'Neytral' end\n"
                     "function VurirGetNameIdleAnimForTalk(t) return 'Talk' end\n");
        hand = std::make_unique<LittlePeople>();
    }
    ~RanchHand() override
    {
        // The hand goes before the Lua state he was made with is closed. A test may already have
        // destroyed him; resetting an empty pointer does nothing.
        hand.reset();
        Core::CloseLuaState();
    }
    filestest::LogCapture log;
    HandSounds sounds;
    std::unique_ptr<LittlePeople> hand;
};

TEST_F(RanchHand, BecomesTheCurrentHandWithHisStartState)
{
    EXPECT_EQ(littlePeopleInstance, hand.get());
    EXPECT_EQ(hand->GetPersonName(), "Vurir");
    EXPECT_EQ(hand->currentAnim, "Neytral1");
    EXPECT_EQ(hand->standAnimBase, "Neytral");
    EXPECT_EQ(hand->watercanParticles.drops.size(), 70u);
    EXPECT_TRUE(hand->watercanParticles.IsFinished());
    EXPECT_EQ(hand->hiveNumber, -1);
    EXPECT_FLOAT_EQ(hand->startActionTimer, 5.0f);
    EXPECT_TRUE(hand->editorToggle);
    // The list of his things is sent twice in one answer, as publisher and as data. An unknown
    // question gets an empty publisher.
    EXPECT_EQ(hand->QueryState(Message("GetYourObjects")).getPublisher(), "Leyka Vedro Box Shovel Ball");
    EXPECT_EQ(hand->QueryState(Message("GetYourObjects")).getData(), "Leyka Vedro Box Shovel Ball");
    EXPECT_EQ(hand->QueryState(Message("Other")).getPublisher(), "");
    // Saving puts the stored bound back: yBound is moved to 500 first, and after SaveToXml it must
    // read 12 again.
    hand->savedYBound = 12.0f;
    hand->yBound = 500.0f;
    TiXmlElement element("Object");
    hand->SaveToXml(&element);
    EXPECT_STREQ(element.Attribute("type"), "littlePeople");
    EXPECT_FLOAT_EQ(hand->yBound, 12.0f);
    // Destroying him also clears the global pointer to the current hand, so nobody is left holding
    // a dead one.
    hand.reset();
    EXPECT_EQ(littlePeopleInstance, nullptr);
}

TEST_F(RanchHand, StateFollowsWhatHeHoldsThenTheDialogueThenHisBehaviour)
{
    struct Case
    {
        const char* held;
        int side;
        int behaviour;
        const char* lastAnim;
        const char* state;
    };
    // The rows check the order of precedence. Leyka with side 1 gives "Watercan", so the thing in
    // hand beats the dialogue; empty hands with side 1 give "Dialog" although the behaviour is 5.
    // A held thing without a state of its own, such as Box or Honey, ends at "Unknown" and does
    // not fall through. With behaviour 0 the last animation's name decides.
    const Case cases[] = {
        {"Box", 0, 5, "", "Unknown"},          {"Leyka", 1, 5, "", "Watercan"},
        {"Grabli", 0, 0, "", "Grabli"},        {"Vedro", 0, 0, "", "Vedro"},
        {"Honey", 0, 0, "", "Unknown"},        {"", 1, 5, "", "Dialog"},
        {"", 0, 0, "ShowButterfly1", "Butterly"}, {"", 0, 0, "RockingChair7", "Kreslo"},
        {"", 0, 0, "Watercan7", "Watercan"},   {"", 0, 0, "Neytral3", "Stay"},
        {"", 0, 14, "Hammock5", "Stay"},       {"", 0, 12, "", "PhoneDialog"},
        {"", 0, 21, "", "Unknown"},            {"", 0, 25, "", "Unknown"},
        {"", 0, 26, "", "Unknown"},            {"", 0, 24, "", "Butterfly"},
    };
    for (const Case& c : cases) {
        // One hand serves all the rows, so all four inputs are written each time and nothing is
        // left over from the row before.
        hand->heldObject = c.held;
        hand->dialogSide = c.side;
        hand->behaviourNumber = c.behaviour;
        hand->lastOffsetAnim = c.lastAnim;
        EXPECT_EQ(hand->GetState(), c.state) << c.held << " " << c.behaviour << " " << c.lastAnim;
    }
}

TEST_F(RanchHand, BehavioursNeedTheirPurchasesTheRainAndPlayMode)
{
    // Without a ranch nothing is bought.
    EXPECT_FALSE(hand->CanRunBehaviour("Watercan"));
    // Random walks and the phone need no purchase, so they are allowed even without a ranch. A
    // name the hand does not know is refused.
    EXPECT_TRUE(hand->CanRunBehaviour("RandomWalking"));
    EXPECT_TRUE(hand->CanRunBehaviour("TalkPhone"));
    EXPECT_FALSE(hand->CanRunBehaviour("Juggle"));

    filestest::ScratchFolder folder;
    fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
    // The creators and the folder are declared before the garden, so they are destroyed after it.
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople",
                                       "Linda"};
    auto garden = std::make_unique<Garden>("Garden");
    // Watering needs both the purchase at index 5 and enough rain progress. While rainSpeed is 1,
    // a progress of 14.9 still refuses and 15.0 allows, so 15 itself belongs to the allowed side.
    garden->rainSpeed = 1.0f;
    garden->rainProgress = 14.9f;
    garden->SetPurchaseLevel(5, 1);
    EXPECT_FALSE(hand->CanRunBehaviour("Watercan"));
    garden->rainProgress = 15.0f;
    EXPECT_TRUE(hand->CanRunBehaviour("Watercan"));
    EXPECT_FALSE(hand->CanRunBehaviour("PlayButterfly"));
    // A single point is enough for this answer. Running PlayButterfly itself asks for two points,
    // so a yes here does not promise a queue.
    hand->butterflyPoints.push_back(ArrowPoint());
    EXPECT_TRUE(hand->CanRunBehaviour("PlayButterfly"));
    // Each behaviour is paired with the index of the purchase it waits for. It is refused first
    // and allowed once that one level is 1, which ties it to this index and not to a purchase made
    // earlier in the loop.
    for (const auto& need : {std::make_pair("SittingOnObject", 9), std::make_pair("Shears", 2),
                             std::make_pair("FeedDog", 4)}) {
        EXPECT_FALSE(hand->CanRunBehaviour(need.first)) << need.first;
        garden->SetPurchaseLevel(need.second, 1);
        EXPECT_TRUE(hand->CanRunBehaviour(need.first)) << need.first;
    }
    // Mode 1 turns down even the phone call, which was allowed at the start with no ranch at all.
    garden->mode = 1;
    EXPECT_FALSE(hand->CanRunBehaviour("TalkPhone"));
}

TEST_F(RanchHand, StandPoseFollowsWhatHeHoldsAndWhatHeWasDoing)
{
    for (const char* anim : {"RockingChair7", "Neytral0", "Neytral1", "Neytral3", "StayWithObject2",
                             "StayWithObject6", "StayWithBox1", "Watercan1", "Hammock5", "Talk3"})
        hand->animations[anim] = Frames(20);
    struct Case
    {
        const char* held;
        const char* current;
        int direction;
        const char* pose;
        bool mirrored;
    };
    // A direction from 5 to 7 can borrow the picture of 8 minus itself, mirrored: 5 gives Neytral3
    // and 7 gives StayWithBox1. StayWithObject has its own picture for 6, so it is not mirrored.
    // The chair and the hammock keep their pose whatever the direction, and an unknown animation
    // falls back to the idle pose.
    const Case cases[] = {
        {"", "RockingChair7", 3, "RockingChair7", false}, {"", "Hammock5", 1, "Hammock5", false},
        {"", "Neytral0", 5, "Neytral3", true},            {"", "NoSuchAnim", 5, "Neytral3", true},
        {"Vedro", "Neytral1", 6, "StayWithObject6", false}, {"Honey", "Neytral1", 2, "StayWithObject2", false},
        {"Box", "Neytral1", 7, "StayWithBox1", true},     {"Leyka", "Watercan1", 1, "Watercan1", false},
    };
    for (const Case& c : cases) {
        hand->heldObject = c.held;
        hand->currentAnim = c.current;
        hand->direction = c.direction;
        // Both flags start at the opposite of what is expected, so the row passes only if
        // StartStandAnim writes them.
        hand->mirrored = !c.mirrored;
        hand->reversed = true;
        hand->StartStandAnim(1.0f);
        EXPECT_EQ(hand->currentAnim, c.pose) << c.held << " " << c.current << " " << c.direction;
        EXPECT_EQ(hand->mirrored, c.mirrored) << c.current;
        EXPECT_FALSE(hand->reversed);
        EXPECT_EQ(hand->moveKind, 0);
    }
    // Back at the watering pose, the stream runs again.
    EXPECT_FALSE(hand->watercanParticles.IsFinished());
    // A text to say: the script's talk pose.
    hand->heldObject.clear();
    hand->currentAnim = "Neytral3";
    hand->direction = 3;
    TalkItem text;
    // An empty item is enough: what counts is that the talk queue is not empty. The script's base
    // "Talk" and direction 3 then make "Talk3".
    hand->talkQueue.push_back(text);
    hand->StartStandAnim(1.0f);
    EXPECT_EQ(hand->currentAnim, "Talk3");
    // A thing he cannot stand with.
    hand->heldObject = "Ball";
    hand->StartStandAnim(1.0f);
    EXPECT_EQ(Count(log.Text(), "Vurir can not idle with such object in hand:Ball"), 1);
    // The index picks a pose from a list; 2 is the tree. An index past the list gives an empty
    // name and a report, so callers must be ready for an empty string.
    EXPECT_EQ(hand->GetPhoneTalkAnim(2), "PhoneTalkTree");
    EXPECT_EQ(hand->GetPhoneTalkAnim(3), "");
    EXPECT_EQ(Count(log.Text(), "Vurir hasn't such phone talk anim: PhoneTalk3"), 1);
}

TEST_F(RanchHand, RockingChairCreaksOnceAtFramesOneAndFourteen)
{
    auto chair = Frames(20);
    hand->animations["RockingChair7"] = chair;
    hand->currentAnim = "RockingChair7";
    // Two rounds of 20 frames with two calls each make 80 calls, yet only frames 1 and 14 sound,
    // once per round: 2 times 2 gives the 4 expected below.
    for (int cycle = 0; cycle < 2; ++cycle)
        for (int frame = 0; frame < 20; ++frame) {
            chair->SetFrame(frame);
            // A frame shown over several updates sounds once.
            hand->PlayFrameSounds();
            hand->PlayFrameSounds();
        }
    ASSERT_EQ(sounds.played.size(), 4u);
    for (const std::string& sound : sounds.played)
        EXPECT_TRUE(sound == "Kreslo1" || sound == "Kreslo2" || sound == "Kreslo3") << sound;

    // Another animation keeps the latch: frame 1 of the rake right after
    // the chair's frame 1 is still that frame's sound.
    sounds.played.clear();
    auto rake = Frames(6);
    hand->animations["Grabli1"] = rake;
    // The chair's frame 1 creaks and sets the latch. The idle animation neither sounds nor clears
    // it, so the rake's first frame 1 is silent. Its frame 2 clears the latch, and its next frame
    // 1 sounds, which makes two sounds in total.
    chair->SetFrame(1);
    hand->PlayFrameSounds();
    hand->currentAnim = "Neytral1";
    hand->PlayFrameSounds();
    hand->currentAnim = "Grabli1";
    rake->SetFrame(1);
    hand->PlayFrameSounds();
    rake->SetFrame(2);
    hand->PlayFrameSounds();
    rake->SetFrame(1);
    hand->PlayFrameSounds();
    // The rake's first frame came while the latch was still set.
    ASSERT_EQ(sounds.played.size(), 2u);
    // The creak's number is drawn at random, so only the start of the name is compared; rfind from
    // position 0 works as a "starts with" test.
    EXPECT_EQ(sounds.played[0].rfind("Kreslo", 0), 0u);
    EXPECT_EQ(sounds.played[1], "Grabli");
}

TEST_F(RanchHand, AtAlphaZeroNothingRunsAndAPhoneCallWaitsSecondBySecond)
{
    hand->Wait(1.0f);
    hand->alpha = 0.0f;
    // Five seconds would be enough to finish the one second wait and to use up the start timer.
    // With alpha 0 neither moves, so Update must leave before it touches the queue or the timer.
    hand->Update(5.0f);
    ASSERT_EQ(hand->actions.size(), 1u);
    EXPECT_FALSE(hand->actions[0].started);
    EXPECT_FLOAT_EQ(hand->startActionTimer, 5.0f);

    hand->actions.clear();
    // With a call pending, ChooseBehaviour queues a single wait of one second (type 0) in place of
    // a behaviour, even though three seconds remain. He therefore returns to the choice after each
    // second.
    hand->phoneCallTimer = 3.0f;
    hand->ChooseBehaviour();
    ASSERT_EQ(hand->actions.size(), 1u);
    EXPECT_EQ(hand->actions[0].type, 0);
    EXPECT_FLOAT_EQ(hand->actions[0].time, 1.0f);
}

TEST_F(RanchHand, WalkRateMissingCountsAsOneReportedOnce)
{
    auto walk = Frames(8);
    hand->walkAnimations["WalkWithObject5"] = walk;
    hand->heldObject = "Vedro";
    // The rates are indexed by the unmirrored direction: 5 becomes 8 - 5 = 3, whose rate is 0. The
    // call with direction 3 meets the same entry and stays silent, and direction 1 has a rate of
    // 10.
    hand->walkAnimRates = {10.0f, 10.0f, 10.0f, 0.0f};
    hand->SetMoveAnim(5, 0.5f);
    hand->SetMoveAnim(3, 0.5f);
    hand->SetMoveAnim(1, 0.5f);
    EXPECT_EQ(Count(log.Text(), "No walk rate above 0 for direction 3 of Vurir"), 1);
    EXPECT_EQ(Count(log.Text(), "No walk rate above 0"), 1);
}

// A thing in hand without a picture or an offset for a direction is drawn
// without it, reported once; so is a thing he cannot stand with.
TEST_F(RanchHand, ThingsWithoutDrawingDataAreReportedOncePerThing)
{
    Render::Texture picture;
    UsableObject can;
    // Pictures exist for directions 0 to 2 only, while offsets exist for 0 to 7. Directions 5 to 7
    // therefore lack a picture and 9 lacks both, yet the four draws together leave one report.
    can.inHandTextures.assign(3, &picture);
    can.walkOffsets.assign(8, std::vector<FPoint>(1));
    can.standOffsets.assign(8, FPoint());
    hand->usableObjects["Leyka"] = can;
    hand->heldObject = "Leyka";
    for (int d = 5; d < 8; ++d)
        hand->DrawWalkFrame(d);
    hand->DrawWalkFrame(9);
    EXPECT_EQ(Count(log.Text(), "Vurir has no picture or offset of Leyka in hand"), 1);

    hand->heldObject = "Box";
    hand->DrawStandHolding();
    hand->DrawStandHolding();
    EXPECT_EQ(Count(log.Text(), "Vurir can't stay with object Box"), 1);
}

TEST_F(RanchHand, StandingThingSwaysWithTheFrameByDirection)
{
    auto stand = Frames(4);
    hand->animations["StayWithObject0"] = stand;
    hand->currentAnim = "StayWithObject0";
    stand->SetFrame(2); // half way: the sway is at its full
    const FPoint base(100.0f, 50.0f);
    // The sway of a direction is the negative of the one four steps further on: 2 gives -0.5 and 6
    // gives 0.5 in x. Diagonals move by 0.25 in both axes, and 0 and 4 do not sway.
    const FPoint sway[8] = {{0.0f, 0.0f},   {-0.25f, 0.25f}, {-0.5f, 0.0f}, {-0.25f, 0.25f},
                            {0.0f, 0.0f},   {0.25f, -0.25f}, {0.5f, 0.0f},  {0.25f, -0.25f}};
    for (int d = 0; d < 8; ++d) {
        const FPoint p = hand->StandHoldingOffset(d, base);
        EXPECT_NEAR(p.x, base.x + sway[d].x, 1e-5f) << d;
        EXPECT_NEAR(p.y, base.y + sway[d].y, 1e-5f) << d;
    }
    // Direction 6 has the widest sway in x, so it is the one used to show that the first frame has
    // none.
    stand->SetFrame(0);
    EXPECT_NEAR(hand->StandHoldingOffset(6, base).x, base.x, 1e-5f);
}

TEST_F(RanchHand, LinkingPlacesTheThingsTheRanchHasAndSkipsTheOthers)
{
    filestest::ScratchFolder folder;
    GardenObject bucket("Vedro");
    GardenObject can("Leyka");
    GardenObjectMap objects{{"Vedro", &bucket}, {"Leyka", &can}};
    // Only this thing gets a place. The ranch object lands at the place less 110 in x and 95 in y,
    // so 300,200 becomes 190,105. The can, whose place was left alone, ends at -110.
    hand->usableObjects["Vedro"].place = IPoint(300, 200);
    hand->LinkObjects(objects, nullptr);
    EXPECT_FLOAT_EQ(bucket.x, 190.0f);
    EXPECT_FLOAT_EQ(bucket.y, 105.0f);
    EXPECT_FLOAT_EQ(can.x, -110.0f);
    // Linking makes an entry for each of these six names even when the ranch has no such object.
    // The entry's pointer is then null, so users of it must check.
    for (const char* thing : {"Leyka", "Vedro", "Honey", "Box", "Shovel", "Grabli"})
        ASSERT_EQ(hand->usableObjects.count(thing), 1u) << thing;
    EXPECT_EQ(hand->usableObjects["Vedro"].object, &bucket);
    EXPECT_EQ(hand->usableObjects["Honey"].object, nullptr);
    // Taking and dropping a thing the ranch lacks is reported, not followed.
    hand->AcceptMessage(Message("TakeObject", "Honey"));
    EXPECT_EQ(hand->heldObject, "Honey");
    hand->AcceptMessage(Message("DropObject", "Honey"));
    EXPECT_TRUE(hand->heldObject.empty());
}

// ---- the settings file ------------------------------------------------------------------------------

const char* const kSettings = R"(<VurirSettings>
  <ContinueAnimForText/>
  <PeopleObjects>
    <Object name="Leyka"><StartPos x="10" y="20"/>
      <ProjectTexture id="A" idInHand="B"/><ProjectTexture id="A" idInHand="B"/>
      <WalkOffset><Offset x="1.5" y="2"/><Offset x="3" y="4"/></WalkOffset>
      <WalkOffset><Offset x="5"/><Offset x="6" y="7"/></WalkOffset>
      <StayToWalkOffset><Offset x="8" y="9"/></StayToWalkOffset>
      <StayOffset x="1" y="1"/><StayOffset y="2"/>
    </Object>
    <Object name="Leyka"><StartPos x="99" y="99"/></Object>
    <Object name="Box"><StartPos/></Object>
    <Object name="Shovel"/>
  </PeopleObjects>
  <WalkAnimV/>
  <TalkWindowOffset/>
  <DropPoints>
    <Watercan><Point name="RandomPoint"><IPoint x="1" y="2" arrow="3"/><IPoint y="5" arrow="6"/></Point>
      <Point name="RandomPoint"><IPoint x="0" y="0" arrow="0"/></Point></Watercan>
    <Vedro/>
    <Other><Point x="7" y="8" arrow="2"/><Point x="1" y="1"/></Other>
  </DropPoints>
  <Behaviour>
    <OutPurchasePoints/>
    <Watercan>
      <WatercanObjects>
        <Object><Positions><IPoint x="1" y="2" leftToRight="True" yBound="3.5"/></Positions></Object>
        <Object name="Bush"><Positions><IPoint x="4" y="5" leftToRight="true" yBound="1"/></Positions></Object>
        <Object name="NoPositions"/>
      </WatercanObjects>
      <WatercanPath><IPoint x="0" y="0" angle="10"/><IPoint x="10" y="10" angle="30"/></WatercanPath>
      <WatercanPathMirror><IPoint x="0" y="0"/><IPoint x="-10" y="10"/></WatercanPathMirror>
    </Watercan>
    <Shears><IPoint mirror="true" namePoint="P" nameObject="Fence" x="3" y="4"/><MoveEffect x="1" y="1"/></Shears>
    <StayPoint>
      <Point namePoint="Hello" person="Vurir_Dog" tree="T" firstVertex="2">
        <PosVurir x="1" y="2" arrow="3"/><PosTom x="4" y="5" arrow="6"/><PosDog y="8" arrow="7"/>
      </Point>
      <Point namePoint="NoDog" person="Vurir_Dog" tree="T" firstVertex="2">
        <PosVurir x="1" y="2" arrow="3"/><PosTom x="4" y="5" arrow="6"/>
      </Point>
    </StayPoint>
    <FeedHen>
      <IPoint namePoint="Coop" x="1" y="2" mirror="true" arrow="2"/>
      <FeedHenPath name="FeedHen7"><IPoint x="1" y="1"/><IPoint x="2" y="2"/></FeedHenPath>
      <FeedHenPath name="FeedHen7"><IPoint x="9" y="9"/></FeedHenPath>
    </FeedHen>
    <ActiveTalking>
      <G>
        <Phrase namePhrase="Hi"><Actions><LuaParam name="One"/></Actions></Phrase>
        <Phrase namePhrase="Hi"><Actions><LuaParam name="Two"/></Actions></Phrase>
      </G>
    </ActiveTalking>
    <PackTalking/>
    <Talking/>
    <Darts><IPoint name="D" x="1" y="1" arrow="1"/><IPoint name="D" x="2" y="2" arrow="2"/></Darts>
    <TalkWithDog>
      <Point namePoint="K" peopleSit="true" arrowPeople="2" arrowDog="6"><PosPeople x="1" y="2"/><PosDog y="4"/></Point>
    </TalkWithDog>
    <PlayButterfly><PointPlay arrowPeople="1"><PosPeople x="3" y="4"/></PointPlay><PointPlay arrowPeople="2"/></PlayButterfly>
    <StateProbability/>
    <PhrasePacks>
      <Pack name="Rain">
        <Phrase textId="R1" probability="0.5"><Purchase id="Bench" iteration="1" sign="=="/></Phrase>
        <Phrase textId="R2" probability="1" timeOnScreen="3" onSelectMul="0.5" pause="2"/>
      </Pack>
      <Pack name="Rain"><Phrase textId="X" probability="1"/></Pack>
    </PhrasePacks>
  </Behaviour>
  <Train><Point name="S" x="1" y="1" arrow="1"/><Point name="S" x="2" y="2" arrow="2"/></Train>
</VurirSettings>)";

TEST_F(RanchHand, SettingsFillHisTablesFirstOrLastWinsAndBadPartsAreSkipped)
{
    const std::string text(kSettings);
    // The text is passed as plain characters without a closing zero, so the reader has to go by
    // the vector's size. The file name is only a label here; nothing is opened.
    hand->LoadSettingsText(std::vector<char>(text.begin(), text.end()), "Vurir_Settings.xml");
    // Copied now because the second reading further down writes into the same log.
    const std::string reports = log.Text();

    ASSERT_EQ(hand->usableObjects.count("Leyka"), 1u);
    const UsableObject& can = hand->usableObjects["Leyka"];
    // The first entry of a name wins: 10 comes from the first Leyka, not 99 from the second. The
    // direction 1 stands nowhere in the text, so it is set by the reader.
    EXPECT_EQ(can.place.x, 10);
    EXPECT_EQ(can.direction, 1);
    EXPECT_EQ(can.textures.size(), 2u);
    EXPECT_EQ(can.inHandTextures.size(), 2u);
    ASSERT_EQ(can.walkOffsets.size(), 2u);
    EXPECT_EQ(can.walkOffsets[0].size(), 2u);
    EXPECT_FLOAT_EQ(can.walkOffsets[0][0].x, 1.5f);
    EXPECT_EQ(can.walkOffsets[1].size(), 1u); // the Offset without y is left out
    EXPECT_EQ(can.standToWalkOffsets.size(), 1u);
    EXPECT_EQ(can.standOffsets.size(), 1u);
    EXPECT_TRUE(hand->usableObjects["Box"].textures.empty());
    EXPECT_TRUE(hand->usableObjects["Box"].walkOffsets.empty());
    // A thing without a StartPos is dropped as a whole, whereas Box with an empty StartPos stays,
    // with empty tables.
    EXPECT_EQ(hand->usableObjects.count("Shovel"), 0u);

    ASSERT_EQ(hand->dropPoints[0].count("RandomPoint"), 1u);
    // Index 0 holds the watering can's points. Two entries mean that the first RandomPoint list
    // was kept and the later one, with a single point, was ignored.
    ASSERT_EQ(hand->dropPoints[0]["RandomPoint"].size(), 2u);
    // A missing x is read as 0 and the point is kept. A missing arrow is stricter: the point in
    // Other without one is left out, so one of two remains.
    EXPECT_EQ(hand->dropPoints[0]["RandomPoint"][1].position.x, 0);
    EXPECT_EQ(hand->dropPoints[0]["RandomPoint"][1].arrow, 6);
    EXPECT_EQ(hand->otherDropPoints.size(), 1u);

    ASSERT_EQ(hand->wateringGroups.size(), 2u);
    EXPECT_EQ(hand->wateringGroups[0][0].objectName, "");
    // The text "True" does not count as true; the comparison minds the case, as the second group
    // with "true" shows.
    EXPECT_FALSE(hand->wateringGroups[0][0].leftToRight);
    EXPECT_FLOAT_EQ(hand->wateringGroups[0][0].yBound, 3.5f);
    EXPECT_TRUE(hand->wateringGroups[1][0].leftToRight);
    EXPECT_EQ(hand->watercanPath.keyCount(), 2u);
    EXPECT_EQ(hand->streamAngle.keyCount(), 2u);
    // The angle track ends at 1.0, so asking there gives the last key's 30 degrees.
    EXPECT_NEAR(hand->streamAngle.getGlobalFrame(1.0f), 30.0f, 1e-4f);

    ASSERT_EQ(hand->shearPoints.size(), 1u);
    EXPECT_TRUE(hand->shearPoints[0].mirror);
    // The greeting without a PosDog is skipped entirely. One whose PosDog merely lacks x is kept,
    // with x as 0.
    ASSERT_EQ(hand->greetingPoints.size(), 1u);
    EXPECT_EQ(hand->greetingPoints[0].dog.position.x, 0);
    EXPECT_EQ(hand->greetingPoints[0].dog.position.y, 8);
    EXPECT_EQ(hand->greetingPoints[0].tom.arrow, 6);
    EXPECT_EQ(hand->henFeedPoints.size(), 1u);
    ASSERT_EQ(hand->henFeedPaths.count("FeedHen7"), 1u);
    EXPECT_EQ(hand->henFeedPaths["FeedHen7"].keyCount(), 2u);
    // Darts keep the first point of a name, arrow 1. The train points below do the opposite and
    // let the last one win, arrow 2.
    EXPECT_EQ(hand->dartsPoints["D"].arrow, 1);
    ASSERT_EQ(hand->dogTalkPoints.size(), 1u);
    EXPECT_TRUE(hand->dogTalkPoints[0].peopleSit);
    EXPECT_EQ(hand->dogTalkPoints[0].dog.x, 0);
    EXPECT_EQ(hand->butterflyPoints.size(), 1u);
    ASSERT_EQ(hand->phraseSets.count("Rain"), 1u);
    const PhraseSet& rain = hand->phraseSets["Rain"];
    ASSERT_EQ(rain.phrases.size(), 2u);
    // The first phrase gives no times, so these are the defaults: 8 on screen, 0.1 as the factor
    // and no pause. The second phrase shows a given pause taking their place.
    EXPECT_FLOAT_EQ(rain.phrases[0].timeOnScreen, 8.0f);
    EXPECT_FLOAT_EQ(rain.phrases[0].onSelectMul, 0.1f);
    EXPECT_FLOAT_EQ(rain.phrases[0].pause, 0.0f);
    ASSERT_EQ(rain.phrases[0].conditions.size(), 1u);
    EXPECT_TRUE(rain.phrases[0].conditions[0].equal);
    EXPECT_FLOAT_EQ(rain.phrases[1].pause, 2.0f);
    EXPECT_EQ(hand->trainPoints["S"].arrow, 2);
    EXPECT_EQ(hand->activePhrases["Hi"][0].name, "One");

    EXPECT_EQ(Count(reports, "Vurir: such ActiveTalking phrase already exist: Hi"), 1);
    // At least one report is asked for, not exactly one, since a short piece such as "StartPos"
    // may turn up in several of them.
    for (const char* missing : {"StartPos", "DropPoints Box", "Offset x or y in WalkOffset", "StayOffset x or y",
                                "Positions of WatercanObjects Object NoPositions", "PosDog", "Point arrow in DropPoints Other",
                                "PosPeople"})
        EXPECT_GE(Count(reports, missing), 1) << missing << "\n" << reports;

    // A second reading replaces the first.
    const std::string empty = "<VurirSettings/>";
    // An empty settings element must leave the tables empty, and the paths too. Loading therefore
    // clears first and does not add to what an earlier reading left.
    hand->LoadSettingsText(std::vector<char>(empty.begin(), empty.end()), "Vurir_Settings.xml");
    EXPECT_TRUE(hand->usableObjects.empty());
    EXPECT_TRUE(hand->trainPoints.empty());
    EXPECT_EQ(hand->watercanPath.keyCount(), 0u);
}

TEST_F(RanchHand, ContentSettingsFillEveryTableWithoutAReport)
{
    std::string text = filestest::ReadText(fs::path(HM_SOURCE_DIR) / "content" / "Vurir_Settings.xml");
    hand->LoadSettingsText(std::vector<char>(text.begin(), text.end()), "Vurir_Settings.xml");
    EXPECT_EQ(Count(log.Text(), "Assertion failed"), 0) << log.Text();
    for (const char* thing : {"Leyka", "Vedro", "Honey"}) {
        // Indexing creates an empty entry if the name is missing, so a lost thing shows up here as
        // a size of 0 in place of 8.
        const UsableObject& entry = hand->usableObjects[thing];
        EXPECT_EQ(entry.inHandTextures.size(), 8u) << thing;
        ASSERT_EQ(entry.walkOffsets.size(), 8u) << thing;
        for (const auto& frames : entry.walkOffsets)
            EXPECT_EQ(frames.size(), 8u) << thing;
        EXPECT_EQ(entry.standOffsets.size(), 8u) << thing;
    }
    EXPECT_EQ(hand->usableObjects.size(), 6u);
    // Five rates cover directions 0 to 4. Directions 5 to 7 use the entries 3 to 1, being
    // mirrored.
    EXPECT_EQ(hand->walkAnimRates.size(), 5u);
    EXPECT_EQ(hand->dropPoints[1].count("RandomPoint"), 1u);
    EXPECT_FALSE(hand->otherDropPoints.empty());
    EXPECT_FALSE(hand->wateringGroups.empty());
    EXPECT_FALSE(hand->shearPoints.empty());
    EXPECT_FALSE(hand->greetingPoints.empty());
    EXPECT_FALSE(hand->henFeedPoints.empty());
    EXPECT_FALSE(hand->dartsPoints.empty());
    EXPECT_FALSE(hand->dogTalkPoints.empty());
    EXPECT_FALSE(hand->butterflyPoints.empty());
    EXPECT_FALSE(hand->phraseSets.empty());
    EXPECT_FALSE(hand->trainPoints.empty());
}

} // namespace vurirtest
