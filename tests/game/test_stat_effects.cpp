// The statistics screen's timed effects and fly players, stepped with fixed
// time steps: timing, sounds, money counting, landings and the panel bump,
// the players' paths and counts, and their Stop forms.
#include "statistics/StatEffects.h"

#include "base/GameInfo.h"
#include "GameTestSupport.h"
#include "Match3TestSupport.h"

#include "core/Message.h"
#include "gui/GUIManager.h"
#include "gui/Layer.h"
#include "gui/Widget.h"

#include "../core/FilesTestUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Notes loops and volume changes besides what the match-3 sounds note.
class EffectSounds : public m3test::RecordingSounds
{
public:
    // The base class notes the sample and gives the id; ids of looped samples are kept as well, so
    // that a test can match a later fade to the loop it belongs to.
    int PlaySample(const std::string& name, bool loop) override
    {
        const int id = m3test::RecordingSounds::PlaySample(name, loop);
        if (loop)
            loops.push_back(id);
        return id;
    }
    // Volume changes are noted in call order, so the last entry is the volume after the latest
    // update.
    void SetSampleVolume(int id, float volume) override { volumes.emplace_back(id, volume); }
    std::vector<int> loops;
    std::vector<std::pair<int, float>> volumes;
};

// A widget that notes the messages it gets.
class Noting : public GUI::Widget
{
public:
    explicit Noting(const std::string& name) : GUI::Widget(name) {}
    // Only the publisher string is kept, and Count compares against that; the rest of the message
    // is dropped.
    void AcceptMessage(const Message& message) override { got.push_back(message.getPublisher()); }
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& g : got)
            n += g == name;
        return n;
    }
    std::vector<std::string> got;
};

// Builds a curve of two keys, at time 0 and time 1, as sibling elements to be placed inside an
// effect's element. Curve("SplineSize", 1, 2) gives a key of 1.000000 at time 0 and 2.000000 at
// time 1.
std::string Curve(const char* name, float from, float to)
{
    return std::string("<") + name + " time='0' key='" + std::to_string(from) + "'/><" + name + " time='1' key='" +
           std::to_string(to) + "'/>";
}

// Sets up the three layers that the effects look up by name, with noting widgets in them, and
// records sounds and log text. The widget and layer pointers are for checks; the layers themselves
// are handed to the GUI manager, and the destructor clears them through it.
struct StatFx : ::testing::Test {
    EffectSounds sounds;
    filestest::LogCapture log;
    Noting* caption = nullptr;
    Noting* bonusCaption = nullptr;
    Noting* screen = nullptr;
    Layer* layer = nullptr;
    Layer* bonusLayer = nullptr;
    TiXmlDocument doc;

    StatFx()
    {
        // The bonus flag is global and chooses which statistics layer a landing bumps, so it is
        // cleared both here and in the destructor.
        gameInfo.SetBonusLevel(false);
        layer = new Layer("Match3Statistic");
        caption = new Noting("Caption");
        layer->AddWidget(caption);
        Core::guiManager().AddLayer(layer);
        bonusLayer = new Layer("BonusMatch3Statistic");
        bonusCaption = new Noting("Caption");
        bonusLayer->AddWidget(bonusCaption);
        Core::guiManager().AddLayer(bonusLayer);
        auto* match3 = new Layer("Match3");
        screen = new Noting("Match3");
        match3->AddWidget(screen);
        Core::guiManager().AddLayer(match3);
    }
    ~StatFx() override
    {
        Core::guiManager().DeleteAllLayers();
        gameInfo.SetBonusLevel(false);
    }
    // The returned element lives inside doc, so the next call makes it invalid. Each caller has to
    // finish reading one element before asking for another.
    const TiXmlElement* Element(const std::string& text)
    {
        doc.Clear();
        doc.Parse(text.c_str());
        return doc.RootElement();
    }
};

// ---- effects ----------------------------------------------------------------------------------

TEST_F(StatFx, AnEffectWaitsItsPauseComesInOverOneUnitAndPlaysItsSoundsOnce)
{
    // Each case gives the settings, the time steps and the expected result. In the fourth, t
    // starts at -1, two steps of 0.5 bring it to 0 unscaled, and 0.125 × 4 then gives 0.5. In the
    // last, t starts at 0.5 and reaches 1 in the second step; the third shows that it stays at 1
    // and that the finish sound does not repeat.
    const struct {
        float pause, timeScale;
        std::vector<float> steps;
        float t;
        int state;
        int flySounds;
    } cases[] = {
        // A pause of 0: the appearance begins in the first update.
        {0.0f, 2.0f, {0.25f}, 0.5f, StatEffect::Appearing, 1},
        {0.0f, 2.0f, {0.25f, 0.25f}, 1.0f, StatEffect::Shown, 1},
        // The pause runs in real seconds, the appearance at the time scale.
        {1.0f, 4.0f, {0.5f}, -0.5f, StatEffect::Appearing, 0},
        {1.0f, 4.0f, {0.5f, 0.5f, 0.125f}, 0.5f, StatEffect::Appearing, 1},
        // A negative pause starts above 0.
        {-0.5f, 1.0f, {0.25f}, 0.75f, StatEffect::Appearing, 1},
        {-0.5f, 1.0f, {0.25f, 0.25f, 0.25f}, 1.0f, StatEffect::Shown, 1},
    };
    for (const auto& c : cases) {
        // Without this the counts below would include the sounds of earlier cases.
        sounds.played.clear();
        Line line;
        line.Reset(Element("<Line texId='' pause='" + std::to_string(c.pause) + "' timeScale='" +
                           std::to_string(c.timeScale) +
                           "' fly_effect_sound='whoosh' finish_effect_sound='ding'><Pos x='3' y='4'/></Line>"));
        EXPECT_EQ(line.position, IPoint(3, 4));
        EXPECT_EQ(line.state, StatEffect::Idle);
        line.Update(1.0f); // idle effects do not move
        EXPECT_FLOAT_EQ(line.t, 0.0f);
        line.Start();
        for (float dt : c.steps)
            line.Update(dt);
        EXPECT_FLOAT_EQ(line.t, c.t) << c.pause << " " << c.steps.size();
        EXPECT_EQ(line.state, c.state) << c.pause << " " << c.steps.size();
        EXPECT_EQ(sounds.Count("whoosh"), c.flySounds);
        EXPECT_EQ(sounds.Count("ding"), c.state == StatEffect::Shown ? 1 : 0);
        // Shown is not finished: reaching t = 1 does not by itself end the effect.
        EXPECT_FALSE(line.IsFinished());
    }

    // Started again, a shown effect runs from its pause once more.
    Line line;
    // texId is left out on purpose, for the log check further down.
    line.Reset(Element("<Line pause='1' timeScale='1'><Pos x='0' y='0'/></Line>"));
    line.Start();
    // Called during the pause, this completes the appearance at once instead of waiting for t to
    // reach 1.
    line.StartDisappear();
    EXPECT_EQ(line.state, StatEffect::Shown);
    line.Start();
    EXPECT_EQ(line.state, StatEffect::Appearing);
    EXPECT_FLOAT_EQ(line.t, -1.0f);
    // Missing required parts are logged and read as 0.
    EXPECT_NE(log.Text().find("Line: no attribute \"texId\""), std::string::npos);
    line.Reset(Element("<Line texId=''/>"));
    EXPECT_NE(log.Text().find("Line: no element \"Pos\""), std::string::npos);
    EXPECT_NE(log.Text().find("Line: no attribute \"timeScale\""), std::string::npos);
}

TEST_F(StatFx, MoneyCountsUpFromWhatItShowsAndNeverDown)
{
    Money money;
    // With drawBacks='no' the dollar flag is off; the later tests show it on when the attribute is
    // missing or 'true'. Without needStartEff the start effect counts as done from the beginning.
    money.Reset(Element("<Money pause='0' timeScale='1' font='Stat_Money' drawBacks='no'><Pos x='0' y='0'/></Money>"));
    EXPECT_FALSE(money.dollar);
    EXPECT_TRUE(money.startEffectDone);
    EXPECT_FLOAT_EQ(money.countSpeed, 100.0f);
    money.Start();
    money.AcceptMessage(Message("SetMoney", "10"));
    money.AcceptMessage(Message("AddMoney", "100"));
    // The target is the shown 10 plus 100, and the speed is the distance over 0.625 s: 100 / 0.625
    // = 160.
    EXPECT_EQ(money.target, 110);
    EXPECT_FLOAT_EQ(money.countSpeed, 160.0f); // 0.625 s for the whole count
    // 160 × 0.25 = 40, added to the 10 already shown.
    money.Update(0.25f);
    EXPECT_FLOAT_EQ(money.shown, 50.0f);
    // A second amount counts on from what is shown now.
    money.AcceptMessage(Message("AddMoney", "30"));
    // The new target is 50 + 30 = 80, not 110 + 30, so the part of the first amount that was not
    // yet counted is dropped. The speed becomes 30 / 0.625 = 48.
    EXPECT_EQ(money.target, 80);
    EXPECT_FLOAT_EQ(money.countSpeed, 48.0f);
    // A full second at 48 would pass the target, 50 + 48 = 98, so the shown value is held at 80.
    // The target then goes back to 0, which marks that no count is running.
    money.Update(1.0f);
    EXPECT_FLOAT_EQ(money.shown, 80.0f);
    EXPECT_EQ(money.target, 0);
    // A lower target does not count down; "SetMoney" stops any count.
    money.AcceptMessage(Message("AddMoney", "-20"));
    // The target would be 80 - 20 = 60, below what is shown, so the update leaves the value alone.
    money.Update(1.0f);
    EXPECT_FLOAT_EQ(money.shown, 80.0f);
    money.AcceptMessage(Message("AddMoney", "20"));
    // This arrives while a count from 80 to 100 is pending; the update after it has to leave 5 in
    // place.
    money.AcceptMessage(Message("SetMoney", "5"));
    money.Update(1.0f);
    EXPECT_FLOAT_EQ(money.shown, 5.0f);
    // Huge amounts stay inside the integer range.
    money.AcceptMessage(Message("SetMoney", "2147483000"));
    money.AcceptMessage(Message("AddMoney", "2147483000"));
    // The plain sum, 4294966000, does not fit a 32-bit int, so the target stops at the largest
    // value, 2147483647.
    EXPECT_EQ(money.target, 2147483647);
}

TEST_F(StatFx, MoneyCompletedInItsPauseShowsItsTargetAndCountsNoMore)
{
    Money money;
    // needStartEff='true' leaves the start effect still to be played, which is why startEffectDone
    // begins as false here.
    money.Reset(Element("<Money pause='2' timeScale='1' font='Stat_Money' needStartEff='true'><Pos x='0' y='0'/></Money>"));
    EXPECT_FALSE(money.startEffectDone);
    EXPECT_TRUE(money.dollar);
    money.Start();
    money.AcceptMessage(Message("SetMoney", "0"));
    money.AcceptMessage(Message("AddMoney", "40"));
    money.Update(0.5f);
    EXPECT_FLOAT_EQ(money.shown, 0.0f); // no count in the pause
    // Completing the effect puts the shown value straight on the target, with no counting in
    // between.
    money.StartDisappear();
    EXPECT_EQ(money.state, StatEffect::Shown);
    EXPECT_FLOAT_EQ(money.shown, 40.0f);
    EXPECT_LT(money.t, 0.0f);
    // The timer stays below 0: later amounts change the target only.
    money.AcceptMessage(Message("AddMoney", "10"));
    // A shown effect's timer does not advance, and counting needs it to be at 0 or above, so even
    // 5 s change nothing.
    money.Update(5.0f);
    EXPECT_FLOAT_EQ(money.shown, 40.0f);
    EXPECT_EQ(money.target, 50);
    money.AcceptMessage(Message("SetMoney", "7"));
    // "SetMoney" writes the shown value directly and so still works with the timer below 0.
    EXPECT_FLOAT_EQ(money.shown, 7.0f);
    // Its start effect never played; the missing effect is only logged.
    EXPECT_FALSE(money.startEffectDone);
}

// Total and the trophy score share their flight: a looped fly sound that
// swells and falls, and a landing once t passes the panel pause.
template <class Effect> void CheckFlight(StatFx& fx, const std::string& tag, const std::string& landingEffect)
{
    // Size and alpha stay at 1, while the panel curve runs from 1 to 2, so the layer's scale tells
    // how far the bump has come.
    const std::string curves = Curve("SplineSize", 1, 1) + Curve("SplineSizePanel", 1, 2) + Curve("SplineAlpha", 1, 1);
    // Both pauses are 0.5 but mean different things: t starts at -0.5 because of the first, and
    // the landing comes once t is past +0.5 because of the second.
    const std::string common = " pause='0.5' pauseScalePanel='0.5' timeScale='1' fly_effect_sound='fly' "
                               "finish_effect_sound='land'><Pos x='0' y='0'/><PosText x='0' y='0'/>"
                               "<PosTex x='0' y='0'/><PosMoney x='0' y='0'/>" +
                               curves;
    {
        // The inner block ends the effect's life before the fade count is checked again below, so
        // its destructor is covered too.
        Effect effect;
        effect.Reset(fx.Element("<" + tag + " texId='' textId='x'" + common + "</" + tag + ">"));
        EXPECT_FLOAT_EQ(effect.panelPause, 0.5f);
        effect.AcceptMessage(Message("SetMoney", "120"));
        EXPECT_EQ(effect.money, 120);
        // Unlike Money, these effects take their amount from "SetMoney" alone; "AddMoney" leaves
        // it unchanged.
        effect.AcceptMessage(Message("AddMoney", "5"));
        EXPECT_EQ(effect.money, 120);
        effect.Start();
        // Asserted rather than expected, because the next line reads the first element.
        ASSERT_EQ(fx.sounds.loops.size(), 1u);
        const int id = fx.sounds.loops[0];
        EXPECT_EQ(effect.sampleId, id);
        effect.Update(0.25f); // pause
        effect.Update(0.25f); // t = 0
        effect.Update(0.5f);  // t = 0.5: not past the panel pause yet
        ASSERT_FALSE(fx.sounds.volumes.empty());
        // Halfway through the flight, at t = 0.5, the loop is at its full volume of 1.
        EXPECT_NEAR(fx.sounds.volumes.back().second, 1.0f, 1e-5f);
        EXPECT_FALSE(effect.landed);
        effect.Update(0.25f); // t = 0.75: lands, the panel bumps
        EXPECT_TRUE(effect.landed);
        EXPECT_EQ(fx.sounds.Count("land"), 1);
        // The bump runs over the part of t after the panel pause: (0.75 - 0.5) / (1 - 0.5) = 0.5,
        // hence the curve's value at 0.5.
        EXPECT_FLOAT_EQ(fx.layer->GetScale(), effect.panelSizeCurve.GetValue(0.5f));
        // t would reach 1.25 but stops at 1, which ends the bump at the curve's last key, a scale
        // of 2.
        effect.Update(0.5f); // t = 1: shown, the loop fades out over 0.1 s
        EXPECT_EQ(effect.state, StatEffect::Shown);
        EXPECT_FLOAT_EQ(fx.layer->GetScale(), 2.0f);
        ASSERT_EQ(fx.sounds.fades.size(), 1u);
        EXPECT_EQ(fx.sounds.fades[0].id, id);
        EXPECT_FLOAT_EQ(fx.sounds.fades[0].time, 0.1f);
        EXPECT_FLOAT_EQ(fx.sounds.fades[0].volume, 0.0f);
        // Clearing the id once the loop is fading keeps the destructor from fading it a second
        // time.
        EXPECT_EQ(effect.sampleId, -1);
        EXPECT_EQ(fx.sounds.Count("land"), 1);
        EXPECT_NE(fx.log.Text().find(landingEffect), std::string::npos) << landingEffect;
    }
    EXPECT_EQ(fx.sounds.fades.size(), 1u); // nothing left to stop

    // Completed in its pause it never lands; its loop stops at once and a
    // deleted effect stops its loop too.
    fx.sounds.fades.clear();
    fx.sounds.loops.clear();
    // Back to 1, so that the scale check after the next block would notice a bump from an effect
    // that must not land.
    fx.layer->SetScale(1.0f);
    {
        Effect effect;
        effect.Reset(fx.Element("<" + tag + " texId='' textId='x'" + common + "</" + tag + ">"));
        effect.Start();
        effect.StartDisappear();
        EXPECT_EQ(fx.sounds.fades.size(), 1u);
        // The effect is already shown, so its timer stands still and cannot pass the panel pause.
        effect.Update(5.0f);
        EXPECT_FALSE(effect.landed);
        // Started once more so that a loop is playing when the block ends; the destructor then has
        // to fade it, which makes the second fade.
        effect.Start();
    }
    EXPECT_EQ(fx.sounds.fades.size(), 2u);
    EXPECT_EQ(fx.sounds.fades.back().id, fx.sounds.loops.back());
    EXPECT_FLOAT_EQ(fx.layer->GetScale(), 1.0f);

    // A panel pause of 1 never lands.
    Effect late;
    // t stops at 1 and a landing needs t to be greater than the panel pause, so with a pause of 1
    // the condition cannot become true.
    late.Reset(fx.Element("<" + tag + " texId='' textId='x' pause='0' pauseScalePanel='1' timeScale='1'>"
                          "<Pos x='0' y='0'/><PosText x='0' y='0'/><PosTex x='0' y='0'/><PosMoney x='0' y='0'/>" +
                          curves + "</" + tag + ">"));
    late.Start();
    for (int i = 0; i < 5; ++i)
        late.Update(0.5f);
    EXPECT_EQ(late.state, StatEffect::Shown);
    EXPECT_FALSE(late.landed);
}

TEST_F(StatFx, TotalAndTrophyLandPastTheirPanelPauseWithTheirLoopFading)
{
    CheckFlight<Total>(*this, "Total", "\"TotalEff\"");
    // Of the three effects CheckFlight makes, the first alone lands, so one Total run sends one
    // "Rand". The trophy run after it leaves the count at 1.
    EXPECT_EQ(caption->Count("Rand"), 1); // only the total's landing
    // CheckFlight expects exactly one loop, fade and landing sound, and a layer scale it can
    // compare, so the traces of the first run are removed.
    sounds.fades.clear();
    sounds.loops.clear();
    sounds.played.clear();
    layer->SetScale(1.0f);
    CheckFlight<STrophy>(*this, "SScore", "\"TrophyEff\"");
    EXPECT_EQ(caption->Count("Rand"), 1);

    // On a bonus level the bump goes to the bonus layer.
    gameInfo.SetBonusLevel(true);
    layer->SetScale(1.0f);
    Total total;
    total.Reset(Element("<Total texId='' pause='0' pauseScalePanel='0' timeScale='1'><Pos x='0' y='0'/>"
                        "<PosText x='0' y='0'/><PosMoney x='0' y='0'/>" +
                        Curve("SplineSize", 1, 1) + Curve("SplineSizePanel", 1, 3) + Curve("SplineAlpha", 1, 1) +
                        "</Total>"));
    EXPECT_TRUE(total.dollar);
    total.Start();
    // With no pause and a panel pause of 0, this single step takes t from 0 to 1, so the effect
    // lands and finishes its bump in one update, at the last panel key of 3.
    total.Update(1.0f);
    EXPECT_FLOAT_EQ(bonusLayer->GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(layer->GetScale(), 1.0f);
    EXPECT_EQ(bonusCaption->Count("Rand"), 1);
}

TEST_F(StatFx, AMissingCaptionOrLayerIsLoggedAndTheLandingGoesOn)
{
    // Drops the fixture's layers, so the landing finds neither the caption nor the layer to scale.
    // The element below has no curves either, which adds the log line about missing keys.
    Core::guiManager().DeleteAllLayers();
    Total total;
    total.Reset(Element("<Total texId='' pause='0' pauseScalePanel='0' timeScale='1' drawBacks='true'>"
                        "<Pos x='0' y='0'/><PosText x='0' y='0'/><PosMoney x='0' y='0'/></Total>"));
    EXPECT_TRUE(total.dollar);
    total.Start();
    // t = 0.5 is already past a panel pause of 0, so the landing happens here; the second step
    // brings t to 1.
    total.Update(0.5f);
    total.Update(0.5f);
    EXPECT_TRUE(total.landed);
    EXPECT_EQ(total.state, StatEffect::Shown);
    const std::string text = log.Text();
    EXPECT_NE(text.find("the curve \"SplineSizePanel\" needs two keys, it has 0"), std::string::npos);
    EXPECT_NE(text.find("No layer \"Match3Statistic\""), std::string::npos);
}

// ---- fly players ------------------------------------------------------------------------------

std::string MoneyFlyElement(const std::string& keys)
{
    // The path keys come from the caller, so the same settings serve both a full path and one too
    // short to fly.
    return "<TrainMoney effName='MoneyFlyEff' pause='0.5' timeScale='2'>" + keys + Curve("SplineSize", 1, 1) +
           Curve("SplineAngle", 0, 90) + Curve("SplineAlpha", 1, 1) + Curve("SplineSizePanel", 1, 1.5f) +
           "</TrainMoney>";
}

TEST_F(StatFx, TheMoneyFlyRisesSwellsFliesAndBumpsThePanel)
{
    StatMoneyFly fly;
    fly.Read(Element(MoneyFlyElement("<SplineX time='0' key='100'/><SplineX time='0.5' key='300'/>"
                                     "<SplineX time='1' key='500'/>" +
                                     Curve("SplineY", 600, 400))));
    EXPECT_EQ(fly.state, StatMoneyFly::Resting);
    fly.Start(0);
    EXPECT_EQ(fly.text, "$0");
    EXPECT_EQ(fly.state, StatMoneyFly::Waiting);
    // Start puts the timer at minus the pause, and the player waits until it has run up.
    EXPECT_FLOAT_EQ(fly.t, -0.5f);
    // The ends of the path stay, the inner key moves by at most 10.
    EXPECT_FLOAT_EQ(fly.xCurve.GetValue(0.0f), 100.0f);
    EXPECT_FLOAT_EQ(fly.xCurve.GetValue(1.0f), 500.0f);
    // The inner key is shifted at random on Start, so only its range can be checked.
    EXPECT_NEAR(fly.xCurve.keys[1].value, 300.0f, 10.0f);

    // The pause runs in real seconds: 0.5 s brings t from -0.5 to 0 although the time scale is 2.
    fly.Update(0.5f); // the pause
    EXPECT_FLOAT_EQ(fly.t, 0.0f);
    EXPECT_EQ(fly.state, StatMoneyFly::Waiting);
    fly.Update(0.1f); // the rise: 5 per second
    EXPECT_FLOAT_EQ(fly.t, 0.5f);
    fly.Update(0.1f); // exactly 1 is not past it
    EXPECT_EQ(fly.state, StatMoneyFly::Waiting);
    // 0.01 × 5 adds 0.05 to a t of 1, which is now past 1 and ends the rise; at this point the
    // money on the screen is told to hide.
    fly.Update(0.01f);
    EXPECT_EQ(fly.state, StatMoneyFly::Swelling);
    EXPECT_EQ(screen->Count("HideMoney"), 1);
    EXPECT_NE(log.Text().find("\"MoneyFlyEff\""), std::string::npos);
    fly.Update(0.5f); // the swell: 2 per second
    EXPECT_EQ(fly.state, StatMoneyFly::Flying);
    EXPECT_EQ(sounds.Count("StatisticsMoneyFly"), 1);
    // The flight counts from 0 at the time scale: 0.25 × 2 = 0.5. The second such step reaches 1
    // and lands.
    fly.Update(0.25f);
    EXPECT_FLOAT_EQ(fly.t, 0.5f);
    EXPECT_EQ(caption->Count("Rand"), 0);
    fly.Update(0.25f);
    EXPECT_EQ(fly.state, StatMoneyFly::Resting);
    EXPECT_EQ(caption->Count("Rand"), 1);
    // At rest the panel bumps for 0.1 s.
    fly.Update(0.05f);
    // The bump takes 0.1 s in real time, so 0.05 s is half of it.
    EXPECT_FLOAT_EQ(layer->GetScale(), fly.panelSizeCurve.GetValue(0.5f));
    // Far more than the bump needs; t is held at 1 and the scale at the last key, 1.5.
    fly.Update(0.5f);
    EXPECT_FLOAT_EQ(fly.t, 1.0f);
    EXPECT_FLOAT_EQ(layer->GetScale(), 1.5f);

    fly.Start(12);
    // Stopped during its pause, the player does not go on to the rise, so "HideMoney" is not sent
    // again.
    fly.Stop();
    EXPECT_EQ(fly.state, StatMoneyFly::Stopped);
    fly.Update(10.0f);
    EXPECT_EQ(fly.state, StatMoneyFly::Stopped);
    EXPECT_EQ(screen->Count("HideMoney"), 1);

    // A path of one key leaves the player where it is.
    StatMoneyFly idle;
    // One x key is too few to fly along even though y has two, so Start logs this and the state
    // stays Resting.
    idle.Read(Element(MoneyFlyElement("<SplineX time='0' key='1'/>" + Curve("SplineY", 1, 2))));
    idle.Start(5);
    EXPECT_EQ(idle.state, StatMoneyFly::Resting);
    EXPECT_NE(log.Text().find("The money fly has no path"), std::string::npos);
}

std::string TimeFlyElement(float pause, float timeScale, float effectTime)
{
    // The x path has two inner keys, 350 and 400, to check how the digits take them over.
    return "<TrainTime pause='" + std::to_string(pause) + "' timeScale='" + std::to_string(timeScale) +
           "' eff_time='" + std::to_string(effectTime) +
           "'><SplineX time='0' key='300'/><SplineX time='0.4' key='350'/><SplineX time='0.7' key='400'/>"
           "<SplineX time='1' key='600'/>" +
           Curve("SplineY", 400, 200) + "</TrainTime>";
}

TEST_F(StatFx, TheTimeFlyBurstsIntoGroupsOnAnArc)
{
    StatTimeFly fly;
    fly.Read(Element(TimeFlyElement(1.0f, 2.0f, 0.5f)));
    // The pause is stored in scaled units, 1 × 2 = 2, while eff_time is taken as it is: the
    // counter sound waits 2 + 0.5 = 2.5 units.
    EXPECT_FLOAT_EQ(fly.pause, 2.0f);
    EXPECT_FLOAT_EQ(fly.flySoundTimer, -2.0f);
    EXPECT_FLOAT_EQ(fly.counterSoundTimer, -2.5f);

    const struct {
        float ratio;
        int groups;
    } cases[] = {{0.0f, 8}, {0.5f, 12}, {1.0f, 16}, {7.0f, 16}, {NAN, 8}};
    for (const auto& c : cases) {
        fly.Start(c.ratio);
        // A group is five items in a row, a "$" and then four digits, so group k begins at index
        // 5k. The assertion guards the indexing below.
        ASSERT_EQ(fly.items.size(), size_t(c.groups) * 5) << c.ratio;
        // The groups' starts are spread over 0.6 s. With 8 groups the last is 7 × 0.6 / 7 = 0.6 s
        // late, which at a time scale of 2 puts its t at -2 - 1.2 = -3.2.
        const float step = 0.6f / float(c.groups - 1);
        for (int k = 0; k < c.groups; ++k) {
            const StatTimeFly::Item& dollar = *fly.items[size_t(k) * 5];
            EXPECT_EQ(dollar.kind, 0);
            EXPECT_EQ(dollar.text, "$");
            EXPECT_NEAR(dollar.t, -2.0f - float(k) * step * 2.0f, 1e-5f);
            // On the arc of radius 154 around the path's first point.
            const float dx = dollar.xCurve.GetValue(0.0f) - 300.0f, dy = dollar.yCurve.GetValue(0.0f) - 400.0f;
            EXPECT_NEAR(std::hypot(dx, dy), 154.0f, 0.01f);
            for (int d = 1; d < 5; ++d) {
                const StatTimeFly::Item& digit = *fly.items[size_t(k) * 5 + size_t(d)];
                EXPECT_EQ(digit.kind, 1);
                ASSERT_EQ(digit.text.size(), 1u);
                EXPECT_GE(digit.text[0], '1');
                EXPECT_LE(digit.text[0], '9');
                // The digits of a group set off together with its "$".
                EXPECT_FLOAT_EQ(digit.t, dollar.t);
                EXPECT_GE(digit.maxAlpha, 0.5f);
                EXPECT_LE(digit.maxAlpha, 0.8f);
                // Every digit ends where the path ends.
                EXPECT_FLOAT_EQ(digit.xCurve.keys.back().value, 600.0f);
                // The path's inner keys 1 and 2 sit at 3 and 4 in a digit's curve, behind the keys
                // for the burst. They are shifted at random, by up to 40 for the earlier one and
                // 10 for the later.
                EXPECT_NEAR(digit.xCurve.keys[4].value, 400.0f, 10.0f);
                EXPECT_NEAR(digit.xCurve.keys[3].value, 350.0f, 40.0f);
            }
        }
        if (c.ratio == 0.0f) { // every group at the same point
            // Item 35 is the "$" of the eighth and last group, 7 × 5. At ratio 0 the arc has no
            // width, and all groups begin at the angle -0.75, with x about 195.
            EXPECT_FLOAT_EQ(fly.items[0]->xCurve.GetValue(0.0f), fly.items[35]->xCurve.GetValue(0.0f));
            EXPECT_NEAR(fly.items[0]->xCurve.GetValue(0.0f), 300.0f + 154.0f * std::sin(-0.75f), 1e-3f);
        }
    }

    // The first group's "$" goes at 0.2, its digits at 1; the sounds come
    // once each as their timers pass 0.
    fly.Start(0.0f);
    // One second is 2 units: the fly timer goes from -2 to 0 and plays, while the counter timer is
    // still at -0.5.
    fly.Update(1.0f); // t = 0 for the first group
    EXPECT_EQ(sounds.Count("StatisticsTimeFly"), 1);
    EXPECT_EQ(sounds.Count("StatisticCounter"), 0);
    fly.Update(0.125f); // t = 0.25
    // Of the 40 items, just the first "$" is past 0.2; the second group is about 0.17 units behind
    // and still has its own.
    EXPECT_EQ(fly.items.size(), 39u);
    EXPECT_EQ(sounds.Count("StatisticCounter"), 0);
    fly.Update(0.25f);
    EXPECT_EQ(sounds.Count("StatisticCounter"), 1);
    // A step of no time must not play a sound again while its timer is already past 0.
    fly.Update(0.0f);
    EXPECT_EQ(sounds.Count("StatisticsTimeFly"), 1);
    // Stop: one step of 10 s ends every item.
    fly.Stop();
    EXPECT_TRUE(fly.items.empty());

    // A Stop plays the sounds whose timers lie less than 10 × time scale
    // below 0.
    sounds.played.clear();
    // Reading alone sets the timers, so no Start is needed. The pause gives 9 × 2 = 18 units, and
    // Stop's 10 s are worth 20: the fly sound goes from -18 past 0, the counter sound from -23 to
    // -3.
    fly.Read(Element(TimeFlyElement(9.0f, 2.0f, 5.0f)));
    fly.Stop();
    EXPECT_EQ(sounds.Count("StatisticsTimeFly"), 1);
    EXPECT_EQ(sounds.Count("StatisticCounter"), 0); // -23 + 20 is still below 0
}

std::string CoinElement()
{
    return "<TrainHint pause='0.5' timeScale='1' eff_time='1'>" + Curve("SplineX", 0, 100) + Curve("SplineY", 0, 100) +
           Curve("SplineSize", 1, 1) + Curve("SplineAlpha", 1, 1) + "</TrainHint>";
}

TEST_F(StatFx, TheCoinShowerMakesAFifthOfItsAmountInCoinsAtLeastTen)
{
    StatCoinShower shower;
    shower.Read(Element(CoinElement()));
    EXPECT_FALSE(shower.disabled);
    EXPECT_FLOAT_EQ(shower.timer, -0.5f);
    // The count is the amount divided by 5 in whole numbers, at least 10 and at most 1000: 49
    // gives 9 and is raised to 10, 55 gives 11, and 100000 gives 20000 and is cut. An amount of 0
    // makes no coins.
    const struct {
        int amount;
        size_t coins;
    } cases[] = {{49, 10}, {50, 10}, {55, 11}, {1, 10}, {100000, 1000}, {0, 0}};
    for (const auto& c : cases) {
        shower.Start(c.amount);
        // The sizes match although one shower is started again and again, so Start replaces the
        // earlier coins.
        EXPECT_EQ(shower.coins.size(), c.coins) << c.amount;
    }
    EXPECT_NE(log.Text().find("is cut to 1000"), std::string::npos);
    shower.Start(50);
    for (const auto& coin : shower.coins) {
        EXPECT_GE(coin->delay, 0.0f);
        EXPECT_LT(coin->delay, 0.2f);
        EXPECT_GE(coin->speed, 0.8f);
        EXPECT_LT(coin->speed, 1.2f);
        // The random ranges include their lower end and exclude the upper one.
        EXPECT_GE(coin->offset.x, -10);
        EXPECT_LT(coin->offset.x, 10);
        EXPECT_GE(coin->offset.y, -7);
        EXPECT_LT(coin->offset.y, 7);
    }
    shower.Update(0.25f);
    EXPECT_EQ(sounds.Count("StatisticsTrainHintFly"), 0);
    // The second quarter second brings the timer from -0.25 to exactly 0, which is enough to play
    // the sound.
    shower.Update(0.25f);
    EXPECT_EQ(sounds.Count("StatisticsTrainHintFly"), 1);
    // Delays are below 0.2, so this step uses up even the longest.
    shower.Update(0.2f); // every delay is over
    for (const auto& coin : shower.coins)
        EXPECT_LE(coin->delay, 0.0f);
    shower.Update(0.3f);
    EXPECT_EQ(shower.coins.size(), 10u);
    shower.Stop();
    EXPECT_TRUE(shower.coins.empty());
    // Stop does not repeat a sound that the timer has already played.
    EXPECT_EQ(sounds.Count("StatisticsTrainHintFly"), 1);

    // A Stop in the pause plays the sound; without settings nothing runs,
    // and a path of one key disables it as well.
    shower.Read(Element(CoinElement()));
    shower.Start(50);
    shower.Stop();
    EXPECT_EQ(sounds.Count("StatisticsTrainHintFly"), 2);
    EXPECT_TRUE(shower.coins.empty());
    // The empty text stands for a missing element and becomes a null pointer below; the other has
    // a y path but a single x key.
    for (const std::string& text : {std::string(), "<TrainHint pause='0' timeScale='1' eff_time='0'>" +
                                                       Curve("SplineY", 0, 1) + "<SplineX time='0' key='1'/></TrainHint>"}) {
        StatCoinShower off;
        off.Read(text.empty() ? nullptr : Element(text));
        EXPECT_TRUE(off.disabled);
        off.Start(50);
        off.Stop();
        // A disabled shower still makes its coins on Start, but Stop leaves them where they are
        // and plays nothing.
        EXPECT_EQ(off.coins.size(), 10u);
    }
    EXPECT_EQ(sounds.Count("StatisticsTrainHintFly"), 2);
}

std::string StarElement()
{
    return "<TrainStar timeScale='2' pause='0.5'>" + Curve("SplineX", 100, 200) + Curve("SplineY", 0, 300) +
           Curve("SplineSize", 1, 1) + Curve("SplineAlpha", 1, 1) + Curve("SplineSizePanel", 1, 1.25f) +
           "</TrainStar>";
}

TEST_F(StatFx, BonusStarsStandInARowAndLandOneAfterTheOther)
{
    auto stars = ReadBonusStars(Element(StarElement()), 3);
    ASSERT_EQ(stars.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each star waits 0.3 s longer than the one before it and its whole path lies 40 further
        // right: the third waits 1.1 s and ends at x = 280.
        EXPECT_FLOAT_EQ(stars[size_t(i)]->pause, 0.5f + 0.3f * float(i));
        EXPECT_FLOAT_EQ(stars[size_t(i)]->xCurve.GetValue(1.0f), 200.0f + 40.0f * float(i));
        EXPECT_FLOAT_EQ(stars[size_t(i)]->xCurve.GetValue(0.0f), 100.0f + 40.0f * float(i));
    }
    StatBonusStar& first = *stars[0];
    // The pause is counted in real seconds; only after it does t grow at the time scale, 0.25 × 2
    // = 0.5 a step.
    first.Update(0.5f); // the pause
    EXPECT_FLOAT_EQ(first.t, 0.0f);
    first.Update(0.25f);
    EXPECT_FLOAT_EQ(first.t, 0.5f);
    // t meets 1 exactly: the star lands.
    first.Update(0.25f);
    EXPECT_FLOAT_EQ(first.t, 1.0f);
    EXPECT_EQ(sounds.Count("StatisticsBoom"), 1);
    EXPECT_EQ(bonusCaption->Count("Rand"), 1);
    // The landing step already drives the bump; the product is 2.5 and is held at 1, so the panel
    // is at its last key at once. The bonus layer is scaled even though the fixture leaves the
    // bonus level off.
    EXPECT_FLOAT_EQ(first.panelProgress, 1.0f); // 10 × 0.25
    EXPECT_FLOAT_EQ(bonusLayer->GetScale(), 1.25f);
    first.Update(0.25f);
    EXPECT_EQ(sounds.Count("StatisticsBoom"), 1);

    // Stop: a star in its pause only has it shortened, a flying one lands.
    StatBonusStar& second = *stars[1];
    // This uses up the second star's pause of 0.5 + 0.3, and the next step moves it by 0.1 × 2 =
    // 0.2.
    second.Update(0.8f);
    second.Update(0.1f);
    EXPECT_FLOAT_EQ(second.t, 0.2f);
    second.Stop();
    EXPECT_FLOAT_EQ(second.t, 1.0f);
    EXPECT_EQ(sounds.Count("StatisticsBoom"), 2);
    StatBonusStar& third = *stars[2];
    third.Stop();
    EXPECT_FLOAT_EQ(third.t, 0.0f);
    // Stop takes 30 off the pause and leaves t alone. The next update then moves the star at once,
    // and by its own step only: the negative rest of the pause is not added to t.
    EXPECT_FLOAT_EQ(third.pause, 1.1f - 30.0f);
    third.Update(0.25f);
    EXPECT_FLOAT_EQ(third.t, 0.5f);
    // Without settings there are no stars.
    EXPECT_TRUE(ReadBonusStars(nullptr, 3).empty());
    // The number of stars is capped at 64, whatever count is asked for.
    EXPECT_EQ(ReadBonusStars(Element(StarElement()), 1000).size(), 64u);
}

} // namespace
