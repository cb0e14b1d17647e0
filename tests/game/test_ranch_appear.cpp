// The bought buildings that appear through staged layers: reading the layer
// settings, the layers' timing, effects versus textures on a spline, the six
// simple buildings, the sprinkler and the watering point.
#include "base/GameSounds.h"
#include "ranch/Garden.h"
#include "ranch/RanchAppearObject.h"
#include "ranch/RanchBuildings.h"
#include "ranch/RanchSprinkler.h"
#include "ranch/RanchWindmill.h"
#include "TestText.h"

#include "GameTestSupport.h"

#include "core/Random.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/EffectsContainer.h"
#include "gui/ParticleEffect.h"
#include "render/Texture.h"

#include <rapidxml.hpp>
#include <tinyxml.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Element = testsupport::ParsedXml;

// Drives bought ranch buildings through their purchase by calling Update with chosen time steps
// and comparing public fields, without drawing anything. The fixture writes a small effect library
// and, on request, the layer settings into a scratch folder. A building gets its layers from those
// settings while it is constructed, so a test calls Settings first. SetHighlight(1, ...) then
// starts the purchase, and the updates carry it through the pause, the appearing and the end.
// Sounds reach a recording stub that registers itself globally, and running effects sit in a
// global observer, so both have to be cleaned up between tests.
class LoopSounds : public GameSounds
{
public:
    // Registers this object as the global sound player for its lifetime; the destructor clears the
    // pointer so that a later test does not play through a dead object.
    LoopSounds() { SetGameSounds(this); }
    ~LoopSounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool loop) override
    {
        played.push_back(name + (loop ? " loop" : ""));
        // Ids count up from 1, so the first sample played in a test has id 1 and the second id 2.
        // The fade checks rely on this.
        return ++lastId;
    }
    void FadeSampleTo(int id, float, float volume) override
    {
        // A fade to zero is how a loop is ended; fades to another volume are not recorded.
        if (volume == 0.0f)
            faded.push_back(id);
    }
    std::vector<std::string> played;
    std::vector<int> faded;
    int lastId = 0;
};

// Has a size but no image behind it. It is enough for code that asks whether a layer has a
// texture, and it must not be drawn.
struct FakeTexture : Render::Texture
{
    FakeTexture()
    {
        imageWidth = textureWidth = 32;
        imageHeight = textureHeight = 32;
    }
};

// The scratch folder is declared first, so it is destroyed last and outlives the log, the error
// box capture and the sounds. The constructor body can write into it because the members already
// exist by then.
class RanchAppear : public ::testing::Test
{
protected:
    RanchAppear()
    {
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Dust\"/>"
                                                     "<Effect name=\"Water\"/></Effects>");
        // Loaded by its bare name although it was written under folder.path, so the test depends
        // on relative names being looked up in the scratch folder.
        LoadEffectLibrary("fx.xml", "Common");
    }
    ~RanchAppear() override
    {
        // Running effects go before the library they were made from is cleared. The observer is
        // global, so effects left here would leak into the next test.
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
    }
    // Replaces the whole settings file. Call it before constructing a building, since layers are
    // read at construction and a later call does not change existing objects.
    void Settings(const std::string& objects)
    {
        filestest::WriteFile(folder.path / "AppearObject_Settings.xml", "<Settings>" + objects + "</Settings>");
    }
    int Reports() const { return testsupport::Count(log.Text(), "RanchAppearObject, line"); }

    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    LoopSounds sounds;
};

TEST_F(RanchAppear, SettingsReadTheFirstObjectAndReportBadLayers)
{
    // Kennel appears twice and Mill stands before it, so the test shows both the search by name
    // and that the first match wins. Its four layers are one good layer, one without a pause, one
    // with an unknown style and one with a pivot but no scale keys.
    Settings("<Object name='Mill'><Layer pause='0' timeScale='1' stateAppear='NotAlpha'><Pos x='1' y='2'/></Layer>"
             "</Object>"
             "<Object name='Kennel'><CenterPos x='10' y='-4'/>"
             "<Layer pause='0.5' timeScale='2' stateAppear='FromTop' effName='Dust' killEffect='true' out='true' "
             "LifeTime='3'><Pos x='1.5' y='2'/><CenterPos x='3' y='4'/><ScaleSpline><Key key='0'/><Key key='1'/>"
             "</ScaleSpline></Layer>"
             "<Layer timeScale='1' stateAppear='Alpha'><Pos x='0' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Sideways'><Pos x='0' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha'><Pos x='0' y='0'/><CenterPos x='5' y='5'/></Layer>"
             "</Object>"
             "<Object name='Kennel'><Layer pause='0' timeScale='1' stateAppear='Alpha'><Pos x='0' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha'><Pos x='0' y='0'/></Layer></Object>");
    EffectsContainer outer;
    RanchAppearObject kennel("Kennel", &outer, "");
    // The first Kennel: its second layer lacks a pause and is skipped.
    ASSERT_EQ(kennel.steps.size(), 3u);
    const AppearStep& first = kennel.steps[0];
    EXPECT_FLOAT_EQ(kennel.centre.x, 10.0f);
    // The object's CenterPos becomes the offset of its layers, while the layer's own CenterPos (3,
    // 4) becomes the pivot. The two are easy to mix up.
    EXPECT_EQ(first.offset, IPoint(10, -4));
    EXPECT_FLOAT_EQ(first.pause, 0.5f);
    EXPECT_FLOAT_EQ(first.timeScale, 2.0f);
    EXPECT_EQ(first.style, AppearStep::FromTop);
    EXPECT_TRUE(first.killEffect && first.out);
    EXPECT_FLOAT_EQ(first.lifetime, 3.0f);
    EXPECT_EQ(first.pivot, IPoint(3, 4));
    EXPECT_EQ(first.scaleSpline.keyCount(), 2u);
    // A loaded layer starts as Done, not Waiting: a ranch read from a file must not replay its
    // purchases.
    EXPECT_EQ(first.state, AppearStep::Done);
    EXPECT_EQ(first.outerEffects, &outer);
    // An unknown style draws as "Alpha"; a pivot without scale keys is not
    // scaled.
    EXPECT_EQ(kennel.steps[1].style, AppearStep::Alpha);
    EXPECT_EQ(kennel.steps[2].pivot, IPoint(0, 0));
    // Without a LifeTime attribute a layer gets 1000 s, so in practice it outlasts the purchase.
    EXPECT_FLOAT_EQ(kennel.steps[1].lifetime, 1000.0f);
    EXPECT_EQ(testsupport::Count(log.Text(), "No such stateAppear for trophy: Sideways"), 1);
    // Three reports for the three faulty layers. The second Kennel and the Mill add none.
    EXPECT_EQ(Reports(), 3);

    // No CenterPos on the object: (0, 0).
    RanchAppearObject mill("Mill", &outer, "");
    ASSERT_EQ(mill.steps.size(), 1u);
    EXPECT_EQ(mill.steps[0].offset, IPoint(0, 0));
    EXPECT_EQ(mill.steps[0].position, FPoint(1.0f, 2.0f));

    // Unknown names, missing and malformed files: no steps.
    EXPECT_TRUE(RanchAppearObject("Barn", &outer, "").steps.empty());
    // The last argument names the settings file; the empty string used above selects
    // AppearObject_Settings.xml.
    EXPECT_TRUE(RanchAppearObject("Mill", &outer, "missing.xml").steps.empty());
    filestest::WriteFile(folder.path / "bad.xml", "<Settings><Object name='Mill'>");
    EXPECT_TRUE(RanchAppearObject("Mill", &outer, "bad.xml").steps.empty());
    // The rectangle is the same 200 x 200 at the origin even though the layer lies at (1, 2): it
    // is not derived from the layers.
    EXPECT_EQ(mill.GetRect(), IRect(0, 0, 200, 200));
}

TEST_F(RanchAppear, StepTimingPauseSpeedAndLifetime)
{
    Settings("<Object name='Coop'><Layer pause='0' timeScale='2' stateAppear='Alpha'><Pos x='0' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha' LifeTime='0.2'><Pos x='0' y='0'/></Layer>"
             "</Object>");
    // A buyPause of 0.5 s delays the whole purchase, on top of the pause of each layer. The first
    // layer's timeScale of 2 makes it appear in 1 / 2 = 0.5 s.
    Element e("<Object type='RanchCoop' x='5' y='6' yBound='0' buyPause='0.5'/>");
    RanchCoop coop(e.Root(), "Coop");
    // Freshly loaded: nothing runs.
    EXPECT_EQ(coop.steps[0].state, AppearStep::Done);
    EXPECT_EQ(coop.posBuy, FPoint(5.0f, 6.0f));
    coop.SetHighlight(1, 0.0f);
    // Two quarters add up to exactly 0.5 in floating point, so the pause is used up without
    // rounding and the layers still wait.
    coop.Update(0.25f);
    coop.Update(0.25f);
    EXPECT_EQ(coop.steps[0].state, AppearStep::Waiting);
    coop.Update(0.01f); // the first update after the purchase pause starts it
    EXPECT_EQ(coop.steps[0].state, AppearStep::Appearing);
    coop.Update(0.25f);
    EXPECT_EQ(coop.steps[0].state, AppearStep::Appearing);
    // 0.25 + 0.26 = 0.51 s at speed 2 gives 1.02, just past full.
    coop.Update(0.26f);
    EXPECT_EQ(coop.steps[0].state, AppearStep::Shown);

    // The lifetime counts from the start of appearing: shown after 1 s at
    // alpha 1 - (elapsed - 0.2), done at elapsed 1.2.
    AppearStep step = coop.steps[1];
    step.Restart();
    // With a pause of 0 an update of no length already starts the appearing, so elapsed time
    // counts from zero here.
    step.Update(0.0f);
    for (int i = 0; i < 10; ++i)
        step.Update(0.1f);
    // Ten steps of 0.1 may round to slightly under 1, so 0.01 more makes sure the layer is past
    // it. Elapsed is now 1.01 and the expected alpha is 1 - 0.81 = 0.19.
    step.Update(0.01f);
    step.Update(0.0f);
    EXPECT_EQ(step.state, AppearStep::Shown);
    EXPECT_NEAR(step.alpha, 1.0f - (1.01f - 0.2f), 1e-4f);
    // Elapsed 1.19 is still short of 0.2 + 1 = 1.2; the next step makes it 1.21 and ends the
    // layer.
    step.Update(0.18f);
    EXPECT_EQ(step.state, AppearStep::Shown);
    step.Update(0.02f);
    EXPECT_EQ(step.state, AppearStep::Done);

    // The whole purchase lasts buyPause + 1 / buyTimeScale.
    EXPECT_EQ(coop.highlightMode, 1);
    // 0.01 + 0.25 + 0.26 = 0.52 s have passed since the pause. Half a second more makes 1.02, past
    // the 1 s the purchase takes.
    coop.Update(0.5f);
    EXPECT_EQ(coop.highlightMode, 0);
    // The cross-fade clock stands at zero when the purchase ends and counts seconds from the next
    // update on.
    EXPECT_FLOAT_EQ(coop.fadeTimer, 0.0f);
    coop.Update(1.0f);
    EXPECT_FLOAT_EQ(coop.fadeTimer, 1.0f);
}

TEST_F(RanchAppear, SplineMovesTheEffectElseTheTexture)
{
    // Three layers with the same timing: an effect on a spline, a spline without an effect, and an
    // effect that is killed once its layer is shown. The first two differ in what the spline
    // moves.
    Settings("<Object name='Kennel'><CenterPos x='100' y='0'/>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha' effName='Dust' out='true'><Pos x='10' y='20'/>"
             "<PosSpline x='0' y='0'/><PosSpline x='50' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha'><Pos x='10' y='20'/>"
             "<PosSpline x='0' y='0'/><PosSpline x='50' y='0'/></Layer>"
             "<Layer pause='0' timeScale='1' stateAppear='Alpha' effName='Water' killEffect='true'><Pos x='0' y='0'/>"
             "</Layer></Object>");
    Element e("<Object type='RanchKennel' x='300' y='400' yBound='0'><posBuy x='7' y='8'/></Object>");
    RanchKennel kennel(e.Root(), "Kennel");
    EXPECT_EQ(kennel.posBuy, FPoint(7.0f, 8.0f));
    FakeTexture picture;
    // Set by hand, because the settings name no picture. It must be in place before the purchase
    // starts.
    kennel.steps[1].texture = &picture;
    kennel.SetHighlight(1, 0.0f);
    kennel.Update(0.0f);
    // The out effect sits in the kennel's container, in ranch coordinates:
    // position + spline + pivot + offset, not at the kennel or posBuy.
    ParticleEffect* dust = kennel.steps[0].Running();
    ASSERT_NE(dust, nullptr);
    EXPECT_TRUE(kennel.effects.Holds(dust));
    // 10 from Pos, 0 from the spline's start, 0 from the pivot and 100 from the object's
    // CenterPos. The kennel's own place (300, 400) does not enter.
    EXPECT_FLOAT_EQ(dust->x, 110.0f);
    EXPECT_FLOAT_EQ(dust->y, 20.0f);
    kennel.Update(1.01f);
    // At the end of its spline the effect has moved by 50, from 110 to 160.
    EXPECT_NEAR(dust->x, 160.0f, 1e-3f);
    // The layer with a texture and no effect follows the spline itself.
    EXPECT_NEAR(kennel.steps[1].position.x, 50.0f, 1e-3f);
    // For a layer with an effect the spline is added to the effect's place; the layer's own
    // position stays as read.
    EXPECT_EQ(kennel.steps[0].position, FPoint(10.0f, 20.0f));
    // killEffect: finished and forgotten once shown; Dust runs on.
    EXPECT_EQ(kennel.steps[2].Running(), nullptr);
    EXPECT_EQ(kennel.steps[0].Running(), dust);

    // A copy shares the running effects; a killed effect is none to either.
    RanchAppearObject copy("Kennel", &kennel.effects, "");
    copy = kennel;
    EXPECT_EQ(copy.steps[0].Running(), dust);
    kennel.effects.KillAll();
    // The observer runs twice after the kill. From then on a step, in the original or in the copy,
    // must report no effect rather than a stale pointer.
    Core::effectObserver().Update(0.0f);
    Core::effectObserver().Update(0.0f);
    EXPECT_EQ(copy.steps[0].Running(), nullptr);
    // Nothing is compared here: these calls only have to get through without touching the effect
    // that is gone.
    copy.Update(0.5f);
    copy.UpdateHighlight(0.5f);
}

TEST_F(RanchAppear, BuildingsSaveAndCrossFadeTimers)
{
    Settings("");
    Element store("<Object type='RanchStore' x='1' y='2' yBound='3' buy_sound='Coins' texAuraID='Nothing'>"
                  "<posAura x='-6' y='-6'/></Object>");
    RanchStore built(store.Root(), "Store");
    // Without a texID the object's name serves as the picture, and that name is written out on
    // saving.
    EXPECT_EQ(built.texID, "Store");
    TiXmlElement saved("Object");
    built.SaveToXml(&saved);
    EXPECT_STREQ(saved.Attribute("type"), "RanchStore");
    EXPECT_STREQ(saved.Attribute("buy_sound"), "Coins");
    EXPECT_STREQ(saved.Attribute("texID"), "Store");

    Element cow("<Object type='RanchCowhouse' x='1' y='2' yBound='3' texID='cow_tex'/>");
    RanchCowhouse cowhouse(cow.Root(), "Cowhouse");
    // Loaded from a saved ranch: plain at once.
    EXPECT_GE(cowhouse.fadeTimer, cowhouse.fadeDuration);
    EXPECT_EQ(cowhouse.texID, "cow_tex");

    Element coop("<Object type='RanchCoop' x='1' y='2' yBound='3'><posBuy x='4.5' y='5'/></Object>");
    RanchCoop hens(coop.Root(), "Coop");
    TiXmlElement coopSaved("Object");
    hens.SaveToXml(&coopSaved);
    ASSERT_NE(coopSaved.FirstChildElement("posBuy"), nullptr);
    EXPECT_STREQ(coopSaved.FirstChildElement("posBuy")->Attribute("x"), "4.5");

    // The buy sound plays once per highlight, when appearing starts.
    Element bower("<Object type='RanchBower' x='0' y='0' yBound='0' buyPause='0'/>");
    RanchBower arbour(bower.Root(), "Bower");
    arbour.SetHighlight(1, 0.0f);
    arbour.Update(0.6f);
    // With a buyPause of 0 the first update already counts in full, so progress equals the 0.6 s
    // passed.
    EXPECT_NEAR(arbour.highlightProgress, 0.6f, 1e-5f);
    arbour.Update(0.41f);
    EXPECT_EQ(arbour.highlightMode, 0);
}

TEST_F(RanchAppear, SprinklerSpraysAndLoopsItsSound)
{
    Settings("");
    Element e("<Object type='RanchSprinkler' x='0' y='0' yBound='0' buyPause='1'/>");
    RanchSprinkler sprinkler(e.Root(), "Sprinkler");
    // No body animation here: it counts as stopped at every step.
    EXPECT_TRUE(sprinkler.stopped);
    EXPECT_EQ(testsupport::Count(log.Text(), "has no body animation"), 1);

    // Bought: 5 s of spraying without the loop.
    sprinkler.SetHighlight(1, 0.0f);
    // The first update uses up the 1 s pause and the second carries the buying past its 1 s.
    sprinkler.Update(1.0f);
    sprinkler.Update(1.01f);
    EXPECT_EQ(sprinkler.highlightMode, 0);
    EXPECT_FALSE(sprinkler.stopped);
    // The update that ends the purchase sets the 5 s without taking anything from them, so the
    // timer still reads exactly 5.
    EXPECT_FLOAT_EQ(sprinkler.workTimer, 5.0f);
    sprinkler.Update(4.9f);
    EXPECT_FALSE(sprinkler.stopped);
    // 4.9 + 0.2 passes the 5 s. Because a missing body animation counts as the end of a cycle, the
    // sprinkler stops in this same update.
    sprinkler.Update(0.2f);
    EXPECT_TRUE(sprinkler.stopped);
    EXPECT_TRUE(sounds.played.empty());

    // Three "On": one loop.
    for (int i = 0; i < 3; ++i)
        sprinkler.AcceptMessage(Message("On"));
    EXPECT_EQ(sounds.played, std::vector<std::string>{"Sprinkler loop"});
    // "AddBroken" while spraying ends it at the cycle end and fades the loop.
    sprinkler.AcceptMessage(Message("AddBroken"));
    // The message only asks for the stop; the update carries it out. The faded id 1 is the first
    // loop played.
    sprinkler.Update(0.01f);
    EXPECT_TRUE(sprinkler.stopped);
    EXPECT_EQ(sounds.faded, std::vector<int>{1});
    // "AddBroken" on a still sprinkler starts 4 s with a new loop.
    sprinkler.AcceptMessage(Message("AddBroken"));
    EXPECT_FALSE(sprinkler.stopped);
    EXPECT_FLOAT_EQ(sprinkler.workTimer, 4.0f);
    EXPECT_EQ(sounds.played.size(), 2u);
    sprinkler.AcceptMessage(Message("Off"));
    sprinkler.Update(0.01f);
    EXPECT_TRUE(sprinkler.stopped);

    // Held: "On" is ignored.
    sprinkler.AcceptMessage(Message("StopAnimationPurchase"));
    sprinkler.AcceptMessage(Message("On"));
    EXPECT_TRUE(sprinkler.stopped);
    sprinkler.AcceptMessage(Message("StartAnimationPurchase"));
    sprinkler.AcceptMessage(Message("On"));
    EXPECT_FALSE(sprinkler.stopped);
}

TEST(RanchSprinklerEnd, DestructorFadesTheLoop)
{
    LoopSounds sounds;
    filestest::LogCapture log;
    // The inner block destroys the sprinkler while the sound stub is still registered, so the fade
    // made by its destructor is recorded.
    gametest::ErrorBoxCapture boxes;
    {
        Element e("<Object type='RanchSprinkler' x='0' y='0' yBound='0'/>");
        RanchSprinkler sprinkler(e.Root(), "Sprinkler");
        sprinkler.AcceptMessage(Message("On"));
    }
    EXPECT_EQ(sounds.faded, std::vector<int>{1});
}

TEST_F(RanchAppear, WateringPointStartsAfterItsBuy)
{
    Element e("<Object type='RanchPolivalka' x='3' y='4' yBound='0' buyPause='1' texID='Water'>"
              "<AdditionalParams timeWork='2'/></Object>");
    RanchPolivalka point(e.Root(), "Point");
    EXPECT_FLOAT_EQ(point.timeWork, 2.0f);
    EXPECT_EQ(point.GetRect(), IRect(3, 4, 50, 50));
    point.SetHighlight(1, 0.0f);
    point.Update(1.0f);
    // After the 1 s pause the buying runs at 0.75 per second, which takes about 1.333 s. This step
    // stops 0.01 s short, and the 0.02 s that follow cross the end and start the water.
    point.Update(1.0f / 0.75f - 0.01f);
    EXPECT_EQ(point.Running(), nullptr);
    point.Update(0.02f);
    ParticleEffect* water = point.Running();
    ASSERT_NE(water, nullptr);
    // 1.9 s is inside the timeWork of 2, so the same effect still runs. "Off" then ends it before
    // its time is up, at the next update.
    point.Update(1.9f);
    EXPECT_EQ(point.Running(), water);
    point.AcceptMessage(Message("Off"));
    point.Update(0.01f);
    EXPECT_EQ(point.effect, nullptr);

    // Without a timeWork attribute the working time falls back to 1 s.
    Element plain("<Object type='RanchPolivalka' x='0' y='0' yBound='0'><AdditionalParams/></Object>");
    RanchPolivalka other(plain.Root(), "Point");
    EXPECT_FLOAT_EQ(other.timeWork, 1.0f);
    TiXmlElement saved("Object");
    point.SaveToXml(&saved);
    EXPECT_STREQ(saved.FirstChildElement("AdditionalParams")->Attribute("timeWork"), "2");
}

TEST_F(RanchAppear, WindmillSailsAfterTheBuyCalmAndHold)
{
    // The calm's length is drawn at random; a fixed seed makes the run repeatable.
    SeedRandom(54);
    Element e("<Object type='RanchWindmill' x='0' y='0' yBound='0' buyPause='0'><PosAnim x='4' y='-9'/></Object>");
    RanchWindmill mill(e.Root(), "Mill");
    EXPECT_EQ(mill.sailState, RanchWindmill::Anim2);
    EXPECT_FLOAT_EQ(mill.speed, 1.0f);
    EXPECT_EQ(mill.posAnim, IPoint(4, -9));

    mill.SetHighlight(1, 0.0f);
    EXPECT_EQ(mill.sailState, RanchWindmill::Anim1);
    mill.Update(0.5f);
    // 0.5 + 0.51 s finish a purchase of 1 s. The waiting and the gust that follow start from here.
    mill.Update(0.51f);
    ASSERT_EQ(mill.highlightMode, 0);
    // 0.7 s still, then up from 0.5 towards 3; the step after passing 2.5
    // drops to 1.
    for (int i = 0; i < 6; ++i)
        mill.Update(0.1f);
    EXPECT_FLOAT_EQ(mill.speed, 0.5f);
    int steps = 0;
    // The bound of 200 steps, or 20 s, keeps the test from hanging if the gust does not end.
    while (mill.gust && steps++ < 200)
        mill.Update(0.1f);
    ASSERT_FALSE(mill.gust);
    EXPECT_GT(mill.speed, 2.5f);
    mill.Update(0.1f);
    EXPECT_FLOAT_EQ(mill.speed, 1.0f);

    // With the wind down to half, the next cycle end starts a calm of 10 to
    // 100 s; the wind then comes back.
    mill.windDropping = true;
    mill.windFactor = 0.5f;
    mill.Update(0.01f);
    EXPECT_GE(mill.calmTimer, 10.0f);
    EXPECT_LT(mill.calmTimer, 100.0f);
    mill.Update(mill.calmTimer + 0.01f);
    EXPECT_FALSE(mill.windDropping);

    // A gust turns anim2 into its transition; held, the sails end in anim2.
    mill.sailState = RanchWindmill::Anim2;
    mill.AcceptMessage(Message("AddBroken"));
    EXPECT_EQ(mill.sailState, RanchWindmill::From2To1);
    EXPECT_TRUE(mill.gust);
    // The gust is cleared by hand, so that what follows shows the hold alone bringing the sails
    // through their transition to anim2.
    mill.gust = false;
    mill.AcceptMessage(Message("StopAnimationPurchase"));
    for (int i = 0; i < 5; ++i)
        mill.Update(0.05f);
    EXPECT_EQ(mill.sailState, RanchWindmill::Anim2);
    mill.AcceptMessage(Message("StartAnimationPurchase"));
    EXPECT_FLOAT_EQ(mill.windFactor, 0.5f);

    TiXmlElement saved("Object");
    mill.SaveToXml(&saved);
    ASSERT_NE(saved.FirstChildElement("PosAnim"), nullptr);
    EXPECT_STREQ(saved.FirstChildElement("PosAnim")->Attribute("y"), "-9");
}

} // namespace
