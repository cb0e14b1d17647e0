// Scene items that answer the pointer: the lamp, the globe, the compass, the
// propeller, the puff and the spray, the sound and the trophy.
#include "ISpyTestSupport.h"

#include "base/GameInfo.h"
#include "ispy/ISpyItemsPointer.h"

#include <cmath>

using namespace ispytest;

namespace {

// Sounds with ids of the test's choosing, recording the volume calls.
class SoundDesk : public RecordingSounds
{
public:
    // Runs the base version first, since it keeps the played list the tests count, then drops its
    // result for nextId, the id the item under test will believe it got.
    int PlaySample(const std::string& name, bool loop) override
    {
        RecordingSounds::PlaySample(name, loop);
        return nextId;
    }
    void SetSampleVolume(int id, float volume) override { volumes.push_back({id, volume}); }
    // The middle argument is left unrecorded, so a test can check where a fade ends but not that
    // value.
    void FadeSampleTo(int id, float, float volume) override { fades.push_back({id, volume}); }

    // Any id above 0 counts as a playing sample. Set it to 0 or -1 before the item plays to
    // imitate a failed start.
    int nextId = 7;
    std::vector<std::pair<int, float>> volumes;
    std::vector<std::pair<int, float>> fades;
};

class ISpyPointer : public SceneTest {
protected:
    // Shelf keys carry a G in front of the name a scene uses, so mapTexture='Map' finds GMap. The
    // sizes matter, as hit points and the globe radius below are worked out from them.
    ISpyPointer()
    {
        shelf.Add("GBox", MaskPicture(20, 20));
        shelf.Add("GMap", MaskPicture(64, 32));
        shelf.Add("GNeedle", MaskPicture(6, 20));
        shelf.Add("GBlades", MaskPicture(30, 10));
        // gameInfo outlives the test, and two trophy tests overwrite this string. The destructor
        // puts it back, so the next test starts from the same progress.
        savedTrophies = gameInfo.GetTrophyProgress();
    }
    ~ISpyPointer() override { gameInfo.setLocalString("TrophyProgress", savedTrophies); }

    // One item at (100, 100), its corner at (90, 90), after the given pictures.
    template <class T> T* LoadOne(const std::string& type, const std::string& attributes,
                                  const std::string& more = "", const std::string& before = "")
    {
        // The tested item is written last in the file, which is why it is fetched with back().
        // Anything in before, such as a lamp's parent, must stay ahead of it.
        Load("<objects>" + before +
             Picture("it", 100, 100, more, "Box", "<attributes type='" + type + "' " + attributes + "/>") +
             "</objects>");
        // Yields null both for an empty field and for an item of another class. EXPECT_NE does not
        // stop the test, so callers assert the result again before using it. The field keeps
        // ownership.
        T* item = field.items.empty() ? nullptr : dynamic_cast<T*>(field.items.back().get());
        EXPECT_NE(item, nullptr) << type;
        return item;
    }

    std::string savedTrophies;
};

} // namespace

TEST_F(ISpyPointer, ALampOnMoveLightsByThePointersNearness)
{
    ISpyLamp* lamp = LoadOne<ISpyLamp>("Lamp", "method='onMove'");
    ASSERT_NE(lamp, nullptr);
    field.MouseMove(IPoint(150, 100));
    EXPECT_TRUE(lamp->on);
    // The pointer is 50 units from the lamp's centre, which gives 50/101. At 100 units, further
    // down, the target is 0 and the lamp goes off.
    EXPECT_NEAR(lamp->targetLight, 50.0f / 101.0f, 1e-6);
    // The light follows its target over time instead of jumping, hence two seconds of updates and
    // the wide tolerance.
    for (int i = 0; i < 20; ++i)
        lamp->Update(0.1f);
    EXPECT_NEAR(lamp->light, 50.0f / 101.0f, 0.05f);
    field.MouseMove(IPoint(200, 100));
    EXPECT_FALSE(lamp->on);
    EXPECT_EQ(lamp->targetLight, 0.0f);
}

TEST_F(ISpyPointer, ALampOnClickIsSwitchedOnlyThroughItsParent)
{
    // The base picture lies exactly under the lamp in all three cases, so one press lands on both
    // and only parentID decides. An id that no item has behaves like no parent at all.
    struct Case {
        const char* parent;
        bool lit;
    } const cases[] = {{"parentID='base'", true}, {"", false}, {"parentID='nobody'", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent);
        ISpyLamp* lamp = LoadOne<ISpyLamp>("Lamp", c.parent, "", Picture("base", 100, 100));
        ASSERT_NE(lamp, nullptr);
        field.MouseDown(IPoint(100, 100));
        // Half a second is enough for the light to settle fully on 1 or 0.
        for (int i = 0; i < 5; ++i)
            lamp->Update(0.1f);
        EXPECT_EQ(lamp->on, c.lit);
        EXPECT_NEAR(lamp->light, c.lit ? 1.0f : 0.0f, 1e-5);
    }
}

TEST_F(ISpyPointer, AFoundLampFliesToTheListAndIsReported)
{
    Screen().wanted.insert("it");
    ISpyLamp* lamp = LoadOne<ISpyLamp>("Lamp", "", "name='Lamp'");
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(field.MouseDown(IPoint(100, 100)));
    // The flight gets at most ten simulated seconds, so a lamp that never arrives fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 200 && lamp->state != ISpyPurchase::Gone; ++i)
        field.Update(0.05f);
    EXPECT_EQ(lamp->state, ISpyPurchase::Gone);
    EXPECT_EQ(Screen().Heard("Find Item").size(), 1u);
}

TEST_F(ISpyPointer, AStrokedGlobeSpinsAtMostOneDegreePerUpdateForwards)
{
    ISpyGlobus* globe = LoadOne<ISpyGlobus>(
        "Globus", "mapTexture='Map' x='10' y='10' scale='1' angleX='20' angleZ='10' color='#FF8080'");
    ASSERT_NE(globe, nullptr);
    ASSERT_TRUE(globe->HasSphere());
    // At scale 1 the radius equals half the 32 units of the map's height.
    EXPECT_EQ(globe->radius, 16.0f);
    for (int x = 92; x <= 108; x += 4) {
        globe->MouseMove(IPoint(x, 100));
        globe->Update(0.1f);
        EXPECT_LE(globe->spinSpeed, 1.0f);
    }
    // The last stroke reaches the cap of 1, and the same update then takes off 0.03 of friction,
    // leaving 0.97.
    EXPECT_NEAR(globe->spinSpeed, 0.97f, 1e-5);
    for (int x = 108; x >= 92; x -= 4) {
        globe->MouseMove(IPoint(x, 100));
        globe->Update(0.1f);
    }
    EXPECT_LT(globe->spinSpeed, -1.5f); // no cap backwards
    // Off the globe the spin only dies away.
    globe->MouseMove(IPoint(300, 300));
    // The speed is sampled after this update, so the comparison covers one in which no stroke
    // plays a part. A backward spin is negative, so dying away adds 0.03.
    globe->Update(0.1f);
    const float before = globe->spinSpeed;
    globe->Update(0.1f);
    EXPECT_NEAR(globe->spinSpeed, before + 0.03f, 1e-5);
}

TEST_F(ISpyPointer, AGlobeThatCannotBeDrawnIsLoggedAndKeepsItsPicture)
{
    struct Case {
        const char* attributes;
        const char* logged;
    } const cases[] = {
        {"mapTexture='Map' x='10' y='10' scale='0' angleX='0' angleZ='0'", "is a globe of scale \"0\""},
        {"x='10' y='10' scale='1' angleX='0' angleZ='0'", "is a globe without mapTexture"},
        {"mapTexture='Nothing' x='10' y='10' scale='1' angleX='0' angleZ='0'", "names the globe map \"Nothing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        ISpyGlobus* globe = LoadOne<ISpyGlobus>("Globus", c.attributes);
        ASSERT_NE(globe, nullptr);
        EXPECT_FALSE(globe->HasSphere());
        EXPECT_NE(log.Text().find(c.logged), std::string::npos);
        globe->MouseMove(IPoint(100, 100));
        globe->Update(0.1f);
        // Dividing by a zero radius would turn the spin into infinity or NaN, and it would stay so
        // in later updates.
        EXPECT_TRUE(std::isfinite(globe->spin));
    }
}

TEST_F(ISpyPointer, TheCompassPointsUpOrDownWhenThePointerIsStraightAboveOrOnThePivot)
{
    // The pivot is the corner (90, 90) plus x and y of 10, so (100, 100). Angles grow from the
    // right towards larger y. Straight above or below there is no slope to divide by, and on the
    // pivot itself no direction, for which -90 is the rule.
    struct Case {
        IPoint pointer;
        float target;
    } const cases[] = {
        {IPoint(100, 150), 90.0f}, {IPoint(100, 100), -90.0f}, {IPoint(100, 40), -90.0f},
        {IPoint(130, 100), 0.0f},  {IPoint(70, 100), 180.0f},
    };
    for (const Case& c : cases) {
        ISpyKompas* compass = LoadOne<ISpyKompas>("Kompas", "strelka='Needle' x='10' y='10'");
        ASSERT_NE(compass, nullptr);
        compass->MouseMove(c.pointer);
        compass->Update(0.0f); // the trembling starts at 0
        EXPECT_NEAR(compass->target, c.target, 1e-4) << c.pointer.x << "," << c.pointer.y;
    }
    ISpyKompas* compass = LoadOne<ISpyKompas>("Kompas", "strelka='Needle' x='10' y='10'");
    ASSERT_NE(compass, nullptr);
    compass->MouseMove(IPoint(100, 100)); // on the pivot: no trembling
    // Three steps could cover 135 degrees, so this also proves that the needle stops at -90 and
    // does not overshoot.
    for (int i = 0; i < 3; ++i)
        compass->Update(0.125f); // 45 degrees a step
    EXPECT_NEAR(compass->target, -90.0f, 1e-4);
    EXPECT_NEAR(compass->needleAngle, -90.0f, 1e-3);
}

TEST_F(ISpyPointer, APropellerSpeedsUpInASecondAndSlowsDownInFour)
{
    ISpyPlopeller* propeller =
        LoadOne<ISpyPlopeller>("Plopeller", "tex_lopasti='Blades' x='10' y='10' speed_0='0.5' speed_1='2'");
    ASSERT_NE(propeller, nullptr);
    // Speeds are given in turns per second and kept in degrees: 0.5 * 360 = 180 and 2 * 360 = 720.
    EXPECT_EQ(propeller->slowSpeed, 180.0f);
    EXPECT_EQ(propeller->fastSpeed, 720.0f);
    // The blades reach beyond the picture: (112, 100) is theirs only.
    EXPECT_TRUE(propeller->HitTest(IPoint(112, 100)));
    // The blades are 30 wide around x 100, so they end at 115, while the box ends at 110.
    EXPECT_FALSE(propeller->HitTest(IPoint(116, 100)));
    propeller->MouseMove(IPoint(112, 100));
    for (int i = 0; i < 5; ++i)
        propeller->Update(0.1f);
    EXPECT_NEAR(propeller->blend, 0.5f, 1e-5);
    propeller->MouseMove(IPoint(300, 300));
    // One second away from the pointer costs a quarter, from 0.5 to 0.25, since a full slowdown
    // takes four. The next second brings it to 0.
    for (int i = 0; i < 10; ++i)
        propeller->Update(0.1f);
    EXPECT_NEAR(propeller->blend, 0.25f, 1e-5);
    for (int i = 0; i < 10; ++i)
        propeller->Update(0.1f);
    EXPECT_NEAR(propeller->blend, 0.0f, 1e-5);
    const float angle = propeller->bladeAngle;
    propeller->Update(0.1f);
    // With blend at 0 only the slow speed is left: 180 * 0.1 = 18 degrees, wrapped at 360.
    EXPECT_NEAR(propeller->bladeAngle, std::fmod(angle + 18.0f, 360.0f), 1e-3);
}

TEST_F(ISpyPointer, AnEffectItemPuffsAtMostOncePerDelay)
{
    // Despite its name, 'NotFound' is an effect that does load. The unknown one is 'NoSuchPuff'
    // below.
    ISpyClickEffect* puff = LoadOne<ISpyClickEffect>("Effect", "eff_name='NotFound' x='3' y='4'");
    ASSERT_NE(puff, nullptr);
    puff->MouseMove(IPoint(100, 100));
    EXPECT_EQ(puff->puffs.Size(), 1u);
    puff->Update(0.03f);
    puff->MouseMove(IPoint(101, 100));
    EXPECT_EQ(puff->puffs.Size(), 1u);
    // The delay runs out between 0.03 and 0.06 seconds, so the second move is refused and the
    // third puffs.
    puff->Update(0.03f);
    puff->MouseMove(IPoint(102, 100));
    EXPECT_EQ(puff->puffs.Size(), 2u);
    puff->MouseMove(IPoint(300, 300)); // off the item
    puff->Update(1.0f);
    EXPECT_EQ(puff->puffs.Size(), 2u);

    ISpyClickEffect* wrong = LoadOne<ISpyClickEffect>("Effect", "eff_name='NoSuchPuff'");
    ASSERT_NE(wrong, nullptr);
    wrong->MouseMove(IPoint(100, 100));
    // A whole second passes, so the delay cannot be what keeps the second move from puffing.
    wrong->Update(1.0f);
    wrong->MouseMove(IPoint(101, 100));
    EXPECT_TRUE(wrong->puffs.IsEmpty());
    EXPECT_NE(log.Text().find("names the effect \"NoSuchPuff\""), std::string::npos);
}

TEST_F(ISpyPointer, TheSprayHandTurnsTo40DegreesAndBackDuringTheDelay)
{
    ISpySpray* spray = LoadOne<ISpySpray>("Spray", "eff_name='NotFound'");
    ASSERT_NE(spray, nullptr);
    // Pairs of seconds since the last effect and the expected angle. The hand rises evenly to 40
    // at 0.025 and falls back the same way, so 0.0125 and 0.0375 both give 20. Long after an
    // effect it rests at 0.
    const float cases[][2] = {{5.0f, 0.0f}, {0.0f, 0.0f}, {0.0125f, 20.0f}, {0.025f, 40.0f}, {0.0375f, 20.0f}};
    for (const auto& c : cases) {
        spray->sinceEffect = c[0];
        EXPECT_NEAR(spray->HandAngle(), c[1], 1e-3) << c[0];
    }
}

TEST_F(ISpyPointer, ASoundSwellsAndEbbsAndTheNextWaitsForIt)
{
    SoundDesk desk;
    ISpySound* sound = LoadOne<ISpySound>("Sound", "sample0='Hum' sample1='Buzz'");
    ASSERT_NE(sound, nullptr);
    // The sound takes the pointer from the shared input state, so no MouseMove is sent to it.
    Core::InputState::mousePos = IPoint(100, 100);
    sound->Update(0.1f);
    ASSERT_EQ(desk.played.size(), 1u);
    EXPECT_EQ(sound->playingId, 7);
    EXPECT_GT(sound->fallRate, 0.2f);
    EXPECT_LE(sound->fallRate, 0.5f);
    ASSERT_EQ(desk.volumes.size(), 1u);
    // The volume is the sine of a phase that falls from 1 to 0 at fallRate per second, times pi:
    // silent at both ends and loudest halfway.
    EXPECT_NEAR(desk.volumes[0].second, std::sin((1.0f - 0.1f * sound->fallRate) * 3.14159265f), 1e-5);
    int updates = 1;
    while (sound->playingId > 0 && updates < 100) {
        sound->Update(0.1f);
        ++updates;
    }
    EXPECT_EQ(desk.played.size(), 1u); // none while it played
    // A rate of 0.5 ends the turn in 2 seconds, or 20 updates. A rate just above 0.2 needs almost
    // 5 seconds, or 50, and one more is allowed for rounding.
    EXPECT_GE(updates, 20);
    EXPECT_LE(updates, 51);
    ASSERT_EQ(desk.fades.size(), 1u);
    EXPECT_EQ(desk.fades[0], std::make_pair(7, 0.0f));
    sound->Update(0.1f);
    EXPECT_EQ(desk.played.size(), 2u);
}

TEST_F(ISpyPointer, ASoundWithoutSamplesIsSilentAndAFailedPlayIsTriedAgainLater)
{
    SoundDesk desk;
    Core::InputState::mousePos = IPoint(100, 100);
    ISpySound* silent = LoadOne<ISpySound>("Sound", "");
    ASSERT_NE(silent, nullptr);
    silent->Update(0.1f);
    EXPECT_TRUE(desk.played.empty());

    for (int failure : {0, -1}) {
        desk.played.clear();
        desk.nextId = failure;
        ISpySound* sound = LoadOne<ISpySound>("Sound", "sample0='Hum'");
        ASSERT_NE(sound, nullptr);
        sound->Update(0.1f);
        EXPECT_EQ(desk.played.size(), 1u);
        for (int i = 0; i < 60; ++i)
            sound->Update(0.1f);
        // Turns last 2 to 5 seconds and about 6.1 pass here, so there is at least one retry and at
        // most starts near 0, 2, 4 and 6 seconds. A failed start must still use up its turn, or
        // every update would try again.
        EXPECT_GE(desk.played.size(), 2u) << failure; // tried again once the turn ran out
        EXPECT_LE(desk.played.size(), 4u) << failure;
        EXPECT_TRUE(desk.volumes.empty());
        EXPECT_TRUE(desk.fades.empty());
    }
}

TEST_F(ISpyPointer, ATrophyShowsOnlyOnceWonButIsAlwaysHit)
{
    // Numbers count from 1 and only the digit 2 means won, so trophy 3 is won while trophy 2, with
    // digit 1, is not. Numbers outside the string, 0 and negatives included, must read as not won.
    gameInfo.setLocalString("TrophyProgress", "0120");
    struct Case {
        const char* number;
        bool won;
    } const cases[] = {{"2", false}, {"3", true}, {"4", false}, {"0", false}, {"99999999", false}, {"-3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ISpyTrophy* trophy = LoadOne<ISpyTrophy>("Trophy", std::string("number='") + c.number + "'");
        ASSERT_NE(trophy, nullptr);
        EXPECT_EQ(trophy->won, c.won);
        EXPECT_TRUE(trophy->HitTest(IPoint(100, 100)));
    }
}

TEST_F(ISpyPointer, AWonTrophyUnderThePointerGlowsAndThenFlickersAtFull)
{
    gameInfo.setLocalString("TrophyProgress", "2");
    ISpyTrophy* trophy = LoadOne<ISpyTrophy>("Trophy", "number='1' name_effect='NotFound' x='1' y='2'");
    ASSERT_NE(trophy, nullptr);
    EXPECT_EQ(trophy->shine.Size(), 1u);
    trophy->MouseMove(IPoint(100, 100));
    // Steps of 0.25 are exact in binary, which lets the glow be compared with EXPECT_EQ.
    for (int i = 0; i < 4; ++i)
        trophy->Update(0.25f);
    EXPECT_EQ(trophy->glow, 1.0f);
    trophy->Update(0.25f);
    // At full glow an update takes a step back and the next one returns to 1, which makes the
    // flicker.
    EXPECT_EQ(trophy->glow, 0.75f);
    trophy->Update(0.25f);
    EXPECT_EQ(trophy->glow, 1.0f);
    trophy->MouseMove(IPoint(300, 300));
    for (int i = 0; i < 4; ++i)
        trophy->Update(0.25f);
    EXPECT_EQ(trophy->glow, 0.0f);
}
