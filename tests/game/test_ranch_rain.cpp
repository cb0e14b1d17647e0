// The ranch's rain: the cycle and its strength, lightning and thunder, the
// rain's sound, the script's starts and what is refused, the drops' points,
// the puddles and the pond the ranch hand looks for, and the frame's update
// of drops, puddles and freezes.
#include "base/GameInfo.h"
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/GardenRainObjects.h"
#include "RanchTestObjects.h"

#include "GameTestSupport.h"

#include "app/EngineScriptApi.h"
#include "core/LuaBridge.h"
#include "core/Random.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace {

namespace fs = std::filesystem;
using ranchtest::Journal;
using ranchtest::TestObject;

// Records what the rain asks of the sound manager.
class RainSounds : public GameSounds
{
public:
    // Registering here and clearing in the destructor limits the recorder to one test. As a
    // fixture member it outlives a Garden that a test holds in a local, so requests made while the
    // scene is torn down are still recorded.
    RainSounds() { SetGameSounds(this); }
    ~RainSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        // A looped sample gets " loop" behind its name, so the text alone shows how it was
        // started: "Rain loop" against "Thunder1".
        played.push_back(name + (loop ? " loop" : ""));
        return ++lastId;
    }
    void SetSampleVolume(int id, float volume) override { volumes[id] = volume; }
    void FadeSampleTo(int id, float time, float volume) override
    {
        // std::to_string writes six decimals. The time is cut to its first three characters and
        // the volume is left whole, so a fade of sample 7 over 0.4 seconds to silence reads "7 0.4
        // 0.000000".
        fades.push_back(std::to_string(id) + " " + std::to_string(time).substr(0, 3) + " " + std::to_string(volume));
    }
    bool SetFinishCallback(int id, FinishCallback, void*) override
    {
        // The callback is dropped and not called, so whatever a test sees after a fade was done by
        // the scene itself and not by a sample's end.
        ended.push_back(id);
        return true;
    }
    std::vector<std::string> played, fades;
    std::map<int, float> volumes;
    std::vector<int> ended;
    // The counter is raised before it is returned, so the first sample of a test gets the id 7
    // that the volume and fade checks expect.
    int lastId = 6;
};

struct SizedTexture : Render::Texture
{
    // Image and texture size are set alike and no picture is loaded, which is enough where only
    // the measures of a puddle's picture count.
    SizedTexture(int w, int h)
    {
        imageWidth = textureWidth = w;
        imageHeight = textureHeight = h;
    }
};

// Point i lies at (i, 2i), so a point's index can be checked from its coordinates. The tail adds
// an element of another name, which must not count, and a RainPoints without attributes, which
// must count as (0, 0).
std::string Points(int n)
{
    std::string text = "<Root>";
    for (int i = 0; i < n; ++i)
        text += "<RainPoints x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(2 * i) + "\"/>";
    return text + "<Other x=\"9\"/><RainPoints/></Root>";
}

// The three puddles differ in what they carry: two rings, one ring and none, so the loader meets
// both filled and empty ring lists.
const char* const kPuddles = R"(<Puddles>
  <Puddle texture="NoSuchPicture" x="100" y="40"><Ring x="1" y="2"/><Ring x="3" y="4"/></Puddle>
  <Puddle texture="" x="300" y="120"><Ring x="5" y="6"/></Puddle>
  <Puddle x="500" y="200"/>
</Puddles>)";

// The files must lie in the scratch folder before Build is called, because the Garden reads them
// while it is constructed. A test that wants other files changes them first and builds afterwards.
class RanchRain : public ::testing::Test
{
protected:
    RanchRain()
    {
        fs::copy(fs::path(HM_TEST_DATA) / "ranch", folder.path, fs::copy_options::recursive);
        filestest::WriteFile(folder.path / "RainPoints.xml", Points(60));
        filestest::WriteFile(folder.path / "Puddles.xml", kPuddles);
        // Strength, darkness, flashes and thunder are drawn at random; a fixed seed makes each run
        // draw the same values.
        SeedRandom(59);
    }
    std::unique_ptr<Garden> Build()
    {
        auto garden = std::make_unique<Garden>("Garden");
        // The switch is set by hand after construction, so these tests do not depend on the global
        // value the scene takes it from.
        garden->rainEnabled = true;
        return garden;
    }
    // A rain running at the given progress, strength and amplitude.
    static void Raining(Garden& g, float progress, float strength, float amplitude)
    {
        // Writing the fields directly goes round the normal start of a rain, so no loop is played
        // and the sound record holds only what the test itself provokes.
        g.raining = true;
        g.rainDuration = 40.0f;
        g.rainSpeed = 1.0f / 40.0f;
        g.rainProgress = progress;
        g.rainStrength = strength;
        g.rainAmplitude = amplitude;
    }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    RainSounds sounds;
    ranchtest::ScopedCreators creators{"staticTexture", "Chicken", "Leaves", "MailBox", "Tom", "Dog", "littlePeople"};
};

TEST_F(RanchRain, StrengthFollowsTheCosineCutAtThePeak)
{
    std::unique_ptr<Garden> g = Build();
    struct Case { float progress, expected; } cases[] = {
        {0.1f, 1.0f - std::cos(0.2f * 3.14159265f)}, {0.24f, 1.0f - std::cos(0.48f * 3.14159265f)},
        {0.26f, 1.0f}, {0.5f, 1.0f}, {0.74f, 1.0f}, {0.76f, 1.0f - std::cos(1.52f * 3.14159265f)},
    };
    for (const Case& c : cases) {
        Raining(*g, c.progress, 1.0f, 2.0f);
        // A step of zero seconds works out the strength without moving the progress just set.
        g->UpdateRain(0.0f);
        EXPECT_NEAR(g->rainCurrentStrength, c.expected, 1e-4f) << c.progress;
        EXPECT_LT(g->rainCurrentStrength, 1.0001f);
    }
    // Dry: nothing.
    g->raining = false;
    g->UpdateRain(0.0f);
    EXPECT_EQ(g->rainCurrentStrength, 0.0f);
    // Drops falling at a strength.
    EXPECT_EQ(Garden::RainDropCount(0.0f), 0);
    EXPECT_EQ(Garden::RainDropCount(0.61f), 49);
    // The count is capped at 50, the number of GardenDrop objects the scene makes, so a strength
    // of 2.4 asks for no drop that does not exist.
    EXPECT_EQ(Garden::RainDropCount(0.7f), 50);
    EXPECT_EQ(Garden::RainDropCount(2.4f), 50);
}

// A duration of 1000 marks a rain without an end: it climbs to progress 0.5, the peak of the
// curve, and stays there until something else ends it.
TEST_F(RanchRain, EndlessRainClimbsSlowlyAndHoldsItsPeak)
{
    std::unique_ptr<Garden> g = Build();
    g->rainDuration = 1000.0f;
    // One second at speed 0.01 takes the progress from 0.999 to 1.009. Passing 1 ends the dry
    // stage and begins the rain in the same update.
    g->rainProgress = 0.999f;
    g->rainSpeed = 0.01f;
    // Equal limits leave the random draw no room, so the strength is known to be 0.8.
    g->rainStrengthMin = g->rainStrengthMax = 0.8f;
    g->UpdateRain(1.0f);
    ASSERT_TRUE(g->raining);
    // The endless rain gets a fixed speed and not 1 / 1000, which would take 500 seconds to reach
    // the peak. A scripted start with the same length uses 0.1 instead.
    EXPECT_FLOAT_EQ(g->rainSpeed, 0.03f);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Rain loop"});
    // The loop starts silent; its volume then follows the current strength, limited to 1, as the
    // last check of this test shows.
    EXPECT_EQ(sounds.volumes[7], 0.0f);
    EXPECT_GE(g->rainDarkness, 0.5f);
    EXPECT_LE(g->rainDarkness, 1.0f / 0.8f + 1e-5f);
    // Thirty steps of 0.03 would add 0.9, well past the middle, so the progress can only read 0.5
    // if it is held there.
    for (int i = 0; i < 30; ++i)
        g->UpdateRain(1.0f);
    EXPECT_FLOAT_EQ(g->rainProgress, 0.5f);
    EXPECT_TRUE(g->raining);
    EXPECT_EQ(g->GetRainTimeLeft(), 10000.0f);
    EXPECT_FLOAT_EQ(sounds.volumes[7], std::min(g->rainCurrentStrength, 1.0f));
}

// The curve is symmetric about 0.5, so a rain at 0.2 that must end jumps to 0.8, where the
// strength is the same, and wanes from there without a visible step.
TEST_F(RanchRain, FinishedRainWanesFromTheMatchingPointAndItsSoundFades)
{
    std::unique_ptr<Garden> g = Build();
    g->rainProgress = 0.9999f;
    g->rainSpeed = 1.0f;
    g->UpdateRain(0.001f);
    ASSERT_TRUE(g->raining);
    g->rainProgress = 0.2f;
    g->FinishRain();
    EXPECT_FALSE(g->rainEnabled);
    EXPECT_FLOAT_EQ(g->rainProgress, 0.8f);
    // From 0.8 there is 0.2 of the cycle left at 0.1 a second. After 1.9 seconds the progress is
    // 0.99 and it still rains; the next 0.11 seconds carry it past 1.
    for (int i = 0; i < 19; ++i)
        g->UpdateRain(0.1f);
    EXPECT_TRUE(g->raining);
    g->UpdateRain(0.11f);
    EXPECT_FALSE(g->raining);
    EXPECT_EQ(sounds.fades, std::vector<std::string>{"7 0.4 0.000000"});
    EXPECT_EQ(sounds.ended, std::vector<int>{7});
    // The id is given up when the fade is asked for and not when the sound ends, since the
    // recorder does not call the finish callback.
    EXPECT_EQ(g->rainSampleId, -1);
    // Rain off: the next wet stage stays dry.
    g->rainProgress = 0.9999f;
    g->UpdateRain(1.0f);
    EXPECT_FALSE(g->raining);
    EXPECT_EQ(sounds.played.size(), 1u);
}

// FinishRain lets the rain wane; SetEnableRain(false) cuts it at once. Raining and strength are
// cleared within the call, before any update, and only the sound is given time to fade.
TEST_F(RanchRain, SwitchingRainOffMidRainFadesTheLoop)
{
    std::unique_ptr<Garden> g = Build();
    g->rainProgress = 0.9999f;
    g->rainSpeed = 1.0f;
    g->UpdateRain(0.001f);
    ASSERT_EQ(g->rainSampleId, 7);
    g->SetEnableRain(false);
    EXPECT_FALSE(g->raining);
    EXPECT_EQ(g->rainCurrentStrength, 0.0f);
    EXPECT_EQ(sounds.fades, std::vector<std::string>{"7 0.4 0.000000"});
    EXPECT_EQ(sounds.ended, std::vector<int>{7});
    // The scene going away has nothing left to fade.
    g.reset();
    EXPECT_EQ(sounds.fades.size(), 1u);
}

// The threshold is strict: 0.6 brings no flash and 0.61 does. The loop runs the failing strength
// first, so the flash examined afterwards belongs to 0.61.
TEST_F(RanchRain, FlashAboveSixTenthsThenThunder)
{
    std::unique_ptr<Garden> g = Build();
    for (float strength : {0.6f, 0.61f}) {
        Raining(*g, 0.5f, strength, 2.5f);
        g->flashActive = false;
        // With an interval of 0 and the timer already at 1 a flash is due at once, so the strength
        // alone decides.
        g->flashInterval = 0.0f;
        g->flashTimer = 1.0f;
        g->UpdateRain(0.0f);
        EXPECT_EQ(g->flashActive, strength > 0.6f) << strength;
    }
    EXPECT_TRUE(g->thunderPending);
    EXPECT_GE(g->flashDuration, 0.7f);
    EXPECT_LT(g->flashDuration, 1.2f);
    EXPECT_GE(g->flashInterval, 2.0f);
    EXPECT_LT(g->flashInterval, 7.0f);
    EXPECT_GE(g->flashSpline.keys.size(), 5u);
    EXPECT_LE(g->flashSpline.keys.size(), 7u);
    // Thunder comes later than its flash but within this one second. It is the only sample
    // recorded, because Raining started no loop.
    for (int i = 0; i < 10; ++i)
        g->UpdateRain(0.1f);
    EXPECT_FALSE(g->thunderPending);
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_TRUE(sounds.played[0] == "Thunder1" || sounds.played[0] == "Thunder2" || sounds.played[0] == "Thunder3")
        << sounds.played[0];
    // The flash ends once its time has run.
    g->UpdateRain(1.0f);
    EXPECT_FALSE(g->flashActive);
}

TEST_F(RanchRain, ScriptedStartsAndWhatIsRefused)
{
    std::unique_ptr<Garden> g = Build();
    // The arguments are start, length, stage, and the lower and upper strength. Stage 0.1 of a 30
    // second rain means 3 seconds gone and 27 left.
    g->StartRain(true, 30.0f, 0.1f, 0.5f, 0.9f);
    EXPECT_TRUE(g->raining);
    EXPECT_FLOAT_EQ(g->rainSpeed, 1.0f / 30.0f);
    EXPECT_GE(g->rainStrength, 0.5f);
    EXPECT_LT(g->rainStrength, 0.9f);
    EXPECT_NEAR(g->GetRainTime(), 3.0f, 1e-4f);
    EXPECT_NEAR(g->GetRainTimeLeft(), 27.0f, 1e-3f);
    g->StartRain(true, 1000.0f, 0.0f, 0.5f, 0.9f);
    EXPECT_FLOAT_EQ(g->rainSpeed, 0.1f);
    EXPECT_EQ(sounds.played.size(), 0u) << "the sound waits for the next turn";

    // Quest mode or rain off: no rain.
    g->mode = 2;
    // The rain started above is still running here, so a start that the mode forbids also ends the
    // current rain and clears its strength.
    g->StartRain(true, 30.0f, 0.1f, 0.5f, 0.9f);
    EXPECT_FALSE(g->raining);
    EXPECT_EQ(g->rainCurrentStrength, 0.0f);
    g->mode = 0;
    g->rainEnabled = false;
    g->StartRain(true, 30.0f, 0.1f, 0.5f, 0.9f);
    EXPECT_FALSE(g->raining);
    g->rainEnabled = true;

    // Lengths, stages and strengths that would poison the cycle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With start false the call sets speed and strength but begins no rain. These values are the
    // baseline the refused calls must leave alone.
    g->StartRain(false, 30.0f, 0.3f, 0.1f, 0.4f);
    const float speed = g->rainSpeed, strength = g->rainStrength;
    // The log keeps growing through the test, so the number found is a running total and is
    // compared with an earlier one.
    auto refusals = [&] {
        const std::string text = log.Text();
        int n = 0;
        for (std::size_t at = text.find("is refused"); at != std::string::npos; at = text.find("is refused", at + 1))
            ++n;
        return n;
    };
    const int reports = refusals();
    // The length 1e-45 is positive and finite, but 1 divided by it overflows to infinity, so
    // testing the length alone would let an infinite speed through. Each of the eight rows must be
    // reported once.
    struct Bad { float length, stage, low, high; } bad[] = {
        {0.0f, 0.1f, 0.1f, 0.2f}, {-1.0f, 0.1f, 0.1f, 0.2f}, {nan, 0.1f, 0.1f, 0.2f}, {inf, 0.1f, 0.1f, 0.2f},
        {1e-45f, 0.1f, 0.1f, 0.2f}, {30.0f, nan, 0.1f, 0.2f}, {30.0f, 0.1f, -1.0f, 0.2f}, {30.0f, 0.1f, 0.1f, nan},
    };
    for (const Bad& b : bad)
        g->StartRain(true, b.length, b.stage, b.low, b.high);
    EXPECT_EQ(refusals(), reports + 8);
    EXPECT_FALSE(g->raining);
    EXPECT_EQ(g->rainSpeed, speed);
    EXPECT_EQ(g->rainStrength, strength);

    const float pause = g->rainPause;
    for (float p : {0.0f, -1.0f, nan, inf})
        g->SetNextRainPause(p);
    EXPECT_EQ(g->rainPause, pause);
    // Four refused pauses on top of the eight refused starts make twelve.
    EXPECT_EQ(refusals(), reports + 12);
    g->SetNextRainPause(120.0f);
    EXPECT_EQ(g->rainPause, 120.0f);

    // A cycle standing still answers without dividing by zero.
    g->rainSpeed = 0.0f;
    g->rainDuration = 40.0f;
    EXPECT_EQ(g->GetRainTime(), 0.0f);
    EXPECT_EQ(g->GetRainTimeLeft(), 10000.0f);
}

TEST_F(RanchRain, DropsAndPuddlesFromTheirFiles)
{
    // A drop's name already taken keeps its object.
    std::unique_ptr<Garden> g = Build();
    // Sixty written points and the one without attributes make 61; the element named Other is
    // skipped.
    ASSERT_EQ(g->rainPoints.size(), 61u);
    EXPECT_EQ(g->rainPoints[59], IPoint(59, 118));
    EXPECT_EQ(g->rainPoints[60], IPoint(0, 0));
    for (int i = 0; i < 50; ++i) {
        auto* drop = dynamic_cast<GardenRainDrop*>(g->FindObject("GardenDrop" + std::to_string(i)));
        ASSERT_NE(drop, nullptr) << i;
        // The drops hold the address of the scene's own vector, not a copy. The vector must
        // therefore stay in place for as long as the drops live.
        EXPECT_EQ(drop->Points(), &g->rainPoints);
    }
    EXPECT_EQ(g->objects.count("GardenDrop50"), 0u);
    ASSERT_EQ(g->puddleCount, 3);
    auto* first = dynamic_cast<GardenPuddle*>(g->FindObject("GardenPuddle0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 100.0f);
    EXPECT_EQ(first->yBound, 860.0f);
    EXPECT_EQ(first->Rings(), (std::vector<IPoint>{IPoint(1, 2), IPoint(3, 4)}));
    EXPECT_EQ(first->texID, "NoSuchPicture");
    EXPECT_EQ(dynamic_cast<GardenPuddle*>(g->FindObject("GardenPuddle2"))->Rings().size(), 0u);

    // Loading again: the names are taken, the new objects go.
    GardenObject* drop3 = g->FindObject("GardenDrop3");
    g->LoadRainPoints();
    g->LoadPuddles();
    EXPECT_EQ(g->FindObject("GardenDrop3"), drop3);
    EXPECT_EQ(g->FindObject("GardenPuddle0"), first);

    // Without the files: no points, no puddles, the drops all the same.
    fs::remove(folder.path / "RainPoints.xml");
    fs::remove(folder.path / "Puddles.xml");
    std::unique_ptr<Garden> bare = Build();
    EXPECT_TRUE(bare->rainPoints.empty());
    EXPECT_EQ(bare->puddleCount, 0);
    EXPECT_NE(bare->FindObject("GardenDrop49"), nullptr);
}

// A puddle counts as the pond when its alpha is above 150, its picture is wider than 50 and it is
// near enough to the ranch hand. The answer is the middle of its picture, or (-1, -1) if no puddle
// qualifies.
TEST_F(RanchRain, PondIsTheNearestFullAndWidePuddle)
{
    std::unique_ptr<Garden> g = Build();
    SizedTexture wide(80, 30), narrow(50, 30);
    auto puddle = [&](int i) { return dynamic_cast<GardenPuddle*>(g->FindObject("GardenPuddle" + std::to_string(i))); };
    GardenObject* hand = g->FindObject("LittlePeople");
    ASSERT_NE(hand, nullptr);
    hand->x = 110.0f;
    hand->y = 40.0f;
    // Empty puddles: none.
    EXPECT_EQ(g->GetPondPos(), IPoint(-1, -1));
    // Alpha exactly 150 and a width of 50 do not count.
    puddle(0)->texture = &wide;
    // Alpha is 210 times the level with the fraction dropped: 150.5 gives 150, just too little,
    // and 151.5 gives 151. The added half keeps float rounding from tipping the result to the next
    // whole number.
    puddle(0)->level = 150.5f / 210.0f;
    puddle(1)->texture = &narrow;
    puddle(1)->level = 1.0f;
    EXPECT_EQ(puddle(0)->QueryState(Message("GetAlpha")).getVariables().getInt("alpha"), 150);
    EXPECT_EQ(g->GetPondPos(), IPoint(-1, -1));
    puddle(0)->level = 151.5f / 210.0f;
    // The middle of the 80 by 30 picture at (100, 40) is 100 + 40 and 40 + 15.
    EXPECT_EQ(g->GetPondPos(), IPoint(140, 55));
    // The nearer one wins once it is wide enough, but not past 100000.
    puddle(1)->texture = &wide;
    hand->x = 290.0f;
    hand->y = 110.0f;
    EXPECT_EQ(g->GetPondPos(), IPoint(340, 135));
    // The pond at (340, 135) is 4660 away, far less than 100000, yet it is refused. The limit
    // applies to the squared distance, which makes the reach about 316.
    hand->x = 5000.0f;
    EXPECT_EQ(g->GetPondPos(), IPoint(-1, -1));
    // The textures are locals declared after the scene and are destroyed before it, so the puddles
    // must let go of them first.
    puddle(0)->texture = puddle(1)->texture = nullptr;
}

TEST_F(RanchRain, ScriptsHearTheRainAndCreaturesReact)
{
    lua_State* L = Core::OpenLuaState();
    Core::RegisterEngineScriptApi(L);
    RunLuaString(R"(
        heard = ""
        function StartRain(m) local v = m:getVariables()
            heard = heard .. "start " .. v:getFloat("time") .. " " .. string.format("%.2f", v:getFloat("strength")) .. ";" end
        function EndRain() heard = heard .. "end;" end)");
    {
        // The inner block ends the scene before the Lua state is closed, so nothing in its
        // destruction can meet a closed state.
        std::unique_ptr<Garden> g = Build();
        g->SetPurchaseLevel(8, 1);
        g->OnRainStarted(40.0f, 0.9f);
        EXPECT_TRUE(g->birds.IsScared());
        EXPECT_TRUE(g->bees.IsStopped());
        g->OnRainEnded();
        EXPECT_FALSE(g->birds.IsScared());
        EXPECT_FALSE(g->bees.IsStopped());
        // A light rain leaves the birds alone.
        g->OnRainStarted(20.0f, 0.1f);
        EXPECT_FALSE(g->birds.IsScared());
        lua_getglobal(L, "heard");
        // The strength goes through %.2f because 0.9 has no exact float; the whole seconds print
        // plainly as 40 and 20.
        EXPECT_STREQ(lua_tostring(L, -1), "start 40 0.90;end;start 20 0.10;");
        lua_pop(L, 1);
    }
    Core::CloseLuaState();
}

// The frame's update: drops only while it rains, as many as the strength
// asks; frozen updates; frozen characters; the preview's end.
TEST_F(RanchRain, FrameUpdatesDropsPuddlesAndFreezes)
{
    std::unique_ptr<Garden> g = Build();
    for (int i = 0; i < 50; ++i) {
        const std::string name = "GardenDrop" + std::to_string(i);
        // The real drops write nothing to the journal, so test objects take their names and their
        // places in the map. The scene deletes the replacements like its own objects.
        delete g->objects[name];
        g->objects[name] = new TestObject(nullptr, name);
    }
    auto updated = [] {
        int drops = 0, puddles = 0;
        for (const std::string& line : Journal()) {
            // rfind with position 0 can match only at the start of the line; the comparison then
            // adds 1 or 0.
            drops += line.rfind("Update GardenDrop", 0) == 0;
            puddles += line.rfind("Update GardenPuddle", 0) == 0;
        }
        return std::make_pair(drops, puddles);
    };
    g->rainSpeed = 0.0f;
    Journal().clear();
    g->Update(0.01f);
    EXPECT_EQ(updated().first, 0);
    for (float strength : {0.61f, 0.7f}) {
        Raining(*g, 0.5f, strength, 2.5f);
        // Raining has just set a running speed. Zero stops the cycle again, so the frame is drawn
        // from exactly progress 0.5.
        g->rainSpeed = 0.0f;
        Journal().clear();
        g->Update(0.01f);
        EXPECT_EQ(updated().first, strength < 0.65f ? 49 : 50);
    }

    // Frozen: nothing moves.
    g->updateFrozen = true;
    g->previewActive = true;
    g->previewLevel = 2;
    g->previewTime = 2.0f;
    Journal().clear();
    const float clock = g->clock;
    // Five seconds would end the two second preview if time passed, so the unchanged clock and the
    // live preview show that a frozen update does nothing.
    g->Update(5.0f);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(g->clock, clock);
    EXPECT_TRUE(g->previewActive);
    g->updateFrozen = false;
    g->Update(1.0f);
    EXPECT_TRUE(g->previewActive);
    // The preview ends when its two seconds are reached, not only when they are exceeded, and its
    // level goes back to -1, meaning none.
    g->Update(1.0f);
    EXPECT_FALSE(g->previewActive);
    EXPECT_EQ(g->previewLevel, -1);

    // Frozen characters: the persons stand still, the rain goes on.
    g->charactersFrozen = true;
    Journal().clear();
    g->Update(0.01f);
    const std::vector<std::string>& lines = Journal();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Update LittlePeople"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Update Tom"), 0);
    // The rain set up last, at strength 0.7, is still running, hence all 50 drops.
    EXPECT_EQ(updated().first, 50);
}

} // namespace
