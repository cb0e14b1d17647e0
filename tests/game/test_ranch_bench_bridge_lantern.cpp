// The bench and its shadow, the bridge's deck, shadow and handrails, and the
// lanterns: build timelines, landing and buying effects, the quest move,
// the pieces of the deck, the shadow's band, the pendulum, saving and bad
// numbers. The drawings are checked offscreen.
#include "base/GameSounds.h"
#include "ranch/RanchBench.h"
#include "ranch/RanchBridge.h"
#include "ranch/RanchLantern.h"

#include "../render/RenderFixture.h"
#include "ControlsTestSupport.h"
#include "GameTestSupport.h"
#include "TestText.h"

#include "core/Random.h"
#include "gui/ControllerManager.h"
#include "gui/EffectLibrary.h"
#include "gui/EffectObserver.h"
#include "gui/ParticleEffect.h"
#include "render/RenderDevice.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Element = testsupport::ParsedXml;

// Checks the bench, bridge and lantern objects in two ways: by their numbers at chosen moments and
// by pixels drawn offscreen. Objects are built from short XML texts, and SetHighlight(1, ...)
// starts a purchase. From there a test advances time with Update, or asks Lift, Shift, PieceAt or
// BandAt directly for a given progress. Messages drive the quest move, the wind, the gusts and the
// restarting of a bench. Saving is checked by writing an object, loading the text again and
// comparing a second save with the first. The effect library, pictures, log and sound stub belong
// to the fixture and are renewed for each test.
class Sounds : public GameSounds
{
public:
    // Becomes the global sound player until destroyed; the destructor clears the pointer so
    // nothing calls a stub that is gone.
    Sounds() { SetGameSounds(this); }
    ~Sounds() override { SetGameSounds(nullptr); }
    int PlaySample(const std::string& name, bool) override
    {
        played.push_back(name);
        return 1;
    }
    std::vector<std::string> played;
};

// Writes the object into a fresh element and returns it as text. The text can be searched for
// single attributes, parsed again to build a second object, or compared with that object's own
// save to find values lost on the way.
std::string Saved(GardenObject& object)
{
    TiXmlElement element("Object");
    object.SaveToXml(&element);
    TiXmlPrinter printer;
    element.Accept(&printer);
    return printer.CStr();
}

class BenchBridgeLantern : public RenderTest
{
protected:
    // The base set-up comes first, because it prepares the drawing that the pictures need. The
    // log, the effect library, the pictures and the random seed follow, before a test builds its
    // first object.
    void SetUp() override
    {
        RenderTest::SetUp();
        // After the drawing set-up, which opens a log of its own.
        log = std::make_unique<filestest::LogCapture>();
        filestest::WriteFile(folder.path / "fx.xml", "<Effects version=\"1\"><Effect name=\"Puff\"/>"
                                                     "<Effect name=\"Dust\"/><Effect name=\"Glow\"/>"
                                                     "<Effect name=\"Halo\"/></Effects>");
        ASSERT_TRUE(LoadEffectLibrary("fx.xml", "Common"));
        // Each picture fills one colour channel, so reading a single channel of a pixel tells
        // whether that object covers it. The sizes matter as well: the expected coordinates below
        // are worked out from 100 x 40, 128 x 64 and 20 x 40.
        shelf.Add("Seat", controlstest::Solid(100, 40, Color(255, 0, 0)));
        shelf.Add("Deck", controlstest::Solid(128, 64, Color(0, 255, 0)));
        shelf.Add("Lamp", controlstest::Solid(20, 40, Color(0, 0, 255)));
        SeedRandom(46);
    }
    // Undoes the set-up in reverse: effects before the library they came from, and the log before
    // the base class shuts down.
    void TearDown() override
    {
        Core::effectObserver().DeleteAll();
        ClearEffectLibrary();
        log.reset();
        RenderTest::TearDown();
    }
    // Counts the reports about missing or bad attributes by the text they begin with; tests
    // compare it to show that a fault is reported or that a default is silent.
    int Reports() const { return testsupport::Count(log->Text(), "GardenObjects, line"); }
    // New controllers wait in a separate list, so they are flushed first; otherwise Count would
    // miss a jingle that was just started.
    static std::size_t Jingles()
    {
        Core::controllerManager().FlushNew();
        return Core::controllerManager().Count();
    }
    static void Frame() { renderDevice.BeginScene(); }
    static rtest::Rgba At(int x, int y) { return rtest::PixelRgba(x, y); }

    filestest::ScratchFolder folder;
    std::unique_ptr<filestest::LogCapture> log;
    gametest::ErrorBoxCapture boxes;
    controlstest::PictureShelf shelf;
    Sounds sounds;
};

// Stands at (100, 50) and covers x 100..200, y 50..90 with its picture. The second effect is
// shifted by 3 to tell its place from the first one's.
const char* const kBench = "<Object type='RanchBench' x='100' y='50' yBound='0' texID='Seat'>"
                           "<EffOnBuying name='Puff'/><EffOnBuying2 name='Dust' x='3'/></Object>";

// ---- the bench ------------------------------------------------------------------------------

TEST_F(BenchBridgeLantern, TheBenchFallsFrom382AndBouncesThreeLandingOncePerPurchase)
{
    Element e(kBench);
    RanchBench bench(e.Root(), "BenchP1Mex");
    EXPECT_EQ(bench.onBuying2.position.x, 103); // moved by the bench's place
    EXPECT_EQ(bench.onBuying2.position.y, 50);
    // Starts a purchase, which also arms the landing effects again. The third part of this test
    // depends on that.
    bench.SetHighlight(1, -1000.0f);
    // Timeline units: the fall takes 1 of 1.1, so 1/1.1 of the purchase.
    const struct {
        float d, lift;
        std::size_t effects;
    } steps[] = {{0.0f, 382.0f, 0},  {0.5f, 286.5f, 0}, {0.99f, 7.6018f, 0}, {1.025f, 0.75f, 1},
                 {1.05f, 3.0f, 1},   {1.06f, 2.88f, 1}, {1.075f, 2.25f, 1}, {1.1f, 0.0f, 1}};
    for (const auto& step : steps) {
        // Lift does more than compute: the first call past the landing starts both buying effects.
        // The steps therefore have to run in rising order, and the effect counts are read after
        // the call.
        EXPECT_NEAR(bench.Lift(step.d / 1.1f), step.lift, 1e-3f) << step.d;
        EXPECT_EQ(bench.onBuyingEffects.Size(), step.effects) << step.d;
        EXPECT_EQ(bench.onBuying2Effects.Size(), step.effects) << step.d;
    }
    // A new purchase lands them again, once.
    bench.SetHighlight(1, -1000.0f);
    // 0.95 x 1.1 = 1.045 is already past the landing, so the first pass starts the effect and the
    // later ones must not. The container still holds the effect of the first purchase, which makes
    // 2.
    for (float p = 0.95f; p < 1.0f; p += 0.01f)
        bench.Lift(p);
    EXPECT_EQ(bench.onBuyingEffects.Size(), 2u);
    // A frame that steps over the whole rise still lands them.
    bench.SetHighlight(1, -1000.0f);
    bench.Lift(0.1f);
    // 0.99 x 1.1 = 1.089 lies in the sinking part of the bounce. The call before it was at 0.11,
    // so no call fell between 1 and 1.05.
    bench.Lift(0.99f);
    EXPECT_EQ(bench.onBuyingEffects.Size(), 3u);
}

TEST_F(BenchBridgeLantern, BadPhaseLengthsEndTheirPhaseAtOnce)
{
    // Zero, negative, not-a-number and infinite lengths, and a timeline with no length at all. A
    // plain division by a phase or by the total would give NaN or infinity for some of them.
    const char* const lengths[] = {"t1='0'", "t1='-2' t2='0' t3='0'", "t2='nan' t3='inf'", "t1='0' t2='0' t3='0'"};
    for (const char* params : lengths) {
        Element e(std::string("<Object type='RanchBench' x='0' y='0' yBound='0' texID='Seat'><AdditionalParams ") +
                  params + "/></Object>");
        RanchBench bench(e.Root(), "Bench");
        Element s(std::string("<Object type='RanchBenchShadow' x='0' y='0' yBound='0' texID='Seat'>"
                              "<AdditionalParams app_from='1' ") +
                  params + "/></Object>");
        RanchBenchShadow shadow(s.Root(), "Shadow");
        // 0.125 is exact in binary, so the loop reaches exactly 1 and covers both ends of the
        // timeline.
        for (float p = 0.0f; p <= 1.0f; p += 0.125f) {
            const float lift = bench.Lift(p);
            float opacity = 0.0f;
            const FPoint shift = shadow.Shift(p, opacity);
            EXPECT_TRUE(std::isfinite(lift) && std::isfinite(shift.x) && std::isfinite(shift.y) &&
                        std::isfinite(opacity))
                << params << " at " << p;
        }
    }
    // Without a fall the bench stands at once.
    Element e("<Object type='RanchBench' x='0' y='0' yBound='0'><AdditionalParams t1='0'/></Object>");
    RanchBench bench(e.Root(), "Bench");
    // With t1 = 0 there is no falling phase, so progress 0 already gives a lift of 0 instead of
    // the full fall height.
    EXPECT_FLOAT_EQ(bench.Lift(0.0f), 0.0f);
}

TEST_F(BenchBridgeLantern, GoRestartsAStandingBenchWithItsJingle)
{
    Element e(kBench);
    RanchBench bench(e.Root(), "BenchP1Mex");
    Frame();
    bench.Draw(); // made standing: no jingle
    const std::size_t before = Jingles();
    // Asking twice shows that counting adds no jingle itself, so the difference measured below
    // comes from the bench.
    EXPECT_EQ(before, Jingles());
    bench.AcceptMessage(Message("go"));
    EXPECT_EQ(bench.highlightMode, 1);
    Frame();
    bench.Draw();
    bench.Update(0.5f);
    bench.Draw();
    // The bench is drawn twice during this purchase, yet the jingle is added once.
    EXPECT_EQ(Jingles(), before + 1);
    // At most 100 steps, or 5 s, so a purchase that does not finish fails the check below instead
    // of hanging the test.
    for (int i = 0; i < 100 && bench.highlightMode; ++i)
        bench.Update(0.05f);
    EXPECT_EQ(bench.highlightMode, 0);
    // Standing on its place again.
    Frame();
    bench.Draw();
    // (150, 70) is inside the standing picture and (150, 95) is just under its lower edge at y =
    // 90.
    EXPECT_EQ(At(150, 70).r, 255);
    EXPECT_EQ(At(150, 95).r, 0);
}

TEST_F(BenchBridgeLantern, TheWobbleFollowsBenchSplineScaledAndFallsBackToNone)
{
    // The first spline carries another name and large values; if it were used, the amplitude would
    // be 450. The last one lacks scale_y and serves the end of the test.
    filestest::WriteFile("BenchSpline.xml", "<Splines><Spline name='Other' scale_x='9' scale_y='9'>"
                                            "<Point x='50' y='50'/></Spline>"
                                            "<Spline name='BenchP1Mex' scale_x='2' scale_y='0.5'>"
                                            "<Point x='0' y='0'/><Point x='10' y='10'/><Point x='0' y='0'/>"
                                            "</Spline><Spline name='NoScale' scale_x='3'><Point x='4' y='4'/>"
                                            "</Spline></Splines>");
    Element e(kBench);
    RanchBench bench(e.Root(), "BenchP1Mex");
    bench.SetHighlight(1, -1000.0f);
    bench.Update(0.5f);
    // Halfway along the path is its middle point (10, 10). Scaled by 2 and 0.5 it gives (20, 5).
    EXPECT_NEAR(bench.amplitude.x, 20.0f, 1e-4f);
    EXPECT_NEAR(bench.amplitude.y, 5.0f, 1e-4f);
    // The bottom row stays; the top row moves the most.
    EXPECT_FLOAT_EQ(bench.offsets[0][4].x, 0.0f);
    EXPECT_NEAR(bench.offsets[9][0].x, 20.0f, 1e-4f);
    // The vertical part is 5 cos(-0.6 pi), about -1.55, so this corner moves vertically against
    // the sign of the amplitude.
    EXPECT_NEAR(bench.offsets[9][0].y, 5.0f * std::cos(3.14159265f * -0.6f), 1e-4f);
    // The shape stays after the purchase.
    bench.Update(0.6f);
    EXPECT_EQ(bench.highlightMode, 0);
    bench.Update(0.1f);
    // The path ends at (0, 0), so a 20 here is the shape left from progress 0.5: ending the
    // purchase does not compute the offsets again.
    EXPECT_NEAR(bench.offsets[9][0].x, 20.0f, 1e-4f);

    Element n("<Object type='RanchBench' x='0' y='0' yBound='0'/>");
    RanchBench unnamed(n.Root(), "NotInTheFile");
    unnamed.SetHighlight(1, -1000.0f);
    unnamed.Update(0.5f);
    // A bench whose name has no spline does not wobble, and that is not reported as a fault.
    EXPECT_FLOAT_EQ(unnamed.amplitude.x, 0.0f);
    EXPECT_EQ(Reports(), 0) << log->Text();
    RanchBench half(n.Root(), "NoScale");
    // The scale that is given is kept and the missing one becomes 1, with one report for it.
    EXPECT_FLOAT_EQ(half.wobbleScale.x, 3.0f);
    EXPECT_FLOAT_EQ(half.wobbleScale.y, 1.0f);
    EXPECT_EQ(Reports(), 1) << log->Text();
}

// A path of three keys taken in 1 s after a pause of 0.5 s. Its middle key (10, 20) is off the
// straight line between the ends, so the halfway check shows that the path is followed.
const char* const kQuest = "<QuestParams questActionTime='1' benchActionPause='0.5'><PosSpline><key x='0' y='0'/>"
                           "<key x='10' y='20'/><key x='20' y='0'/></PosSpline></QuestParams>";

TEST_F(BenchBridgeLantern, TheQuestMoveWaitsForPrepareThenPausesThenFollowsThePath)
{
    Element e(std::string("<Object type='RanchBench' x='0' y='0' yBound='0' texID='Seat'>") + kQuest + "</Object>");
    RanchBench bench(e.Root(), "Bench");
    Element s(std::string("<Object type='RanchBenchShadow' x='0' y='0' yBound='0' texID='Seat'>") + kQuest +
              "</Object>");
    RanchBenchShadow shadow(s.Root(), "Shadow");
    // The bench and its shadow must move in step, so both go through the same messages and the
    // same expectations. They are used through their base class, and the quest is taken from the
    // concrete object.
    for (GardenObject* object : {static_cast<GardenObject*>(&bench), static_cast<GardenObject*>(&shadow)}) {
        BenchQuestMove& quest = object == &bench ? bench.quest : shadow.quest;
        // A start without a prepare moves nothing.
        object->AcceptMessage(Message("BenchStartAction"));
        object->Update(2.0f);
        EXPECT_EQ(quest.state, 0);
        EXPECT_FLOAT_EQ(quest.progress, 0.0f);
        object->AcceptMessage(Message("BenchPrepareForQuest"));
        EXPECT_EQ(quest.state, 1);
        EXPECT_EQ(quest.phase, 1);
        // Prepared, the object waits for the start message however long the update is; the pause
        // does not run yet either.
        object->Update(5.0f); // prepared: waiting
        EXPECT_FLOAT_EQ(quest.progress, 0.0f);
        object->AcceptMessage(Message("BenchStartAction"));
        object->Update(0.25f); // within the pause
        EXPECT_FLOAT_EQ(quest.progress, 0.0f);
        // 0.25 s of the pause were left and this update outlasts them. The countdown then goes to
        // its resting value of -1, and the move gets the whole 0.5 s, not just the 0.25 s beyond
        // the pause.
        object->Update(0.5f);
        EXPECT_FLOAT_EQ(quest.countdown, -1.0f);
        EXPECT_FLOAT_EQ(quest.progress, 0.5f);
        EXPECT_NEAR(quest.Offset().x, 10.0f, 1e-4f);
        EXPECT_NEAR(quest.Offset().y, 20.0f, 1e-4f);
        // 0.5 + 0.6 passes the end, so progress is held at 1 and the move goes back to idle.
        object->Update(0.6f);
        EXPECT_EQ(quest.state, 0);
        EXPECT_EQ(quest.phase, 0);
        EXPECT_FLOAT_EQ(quest.progress, 1.0f);
    }
}

TEST_F(BenchBridgeLantern, ASavedBenchKeepsItsPauseAndEveryNumber)
{
    Element e(std::string("<Object type='RanchBench' x='100' y='50' yBound='0' texID='Seat'>"
                          "<EffOnBuying name='Puff' x='4'/><AdditionalParams t1='2' fall_height='100'/>") +
              kQuest + "</Object>");
    RanchBench bench(e.Root(), "Bench");
    bench.AcceptMessage(Message("BenchPrepareForQuest"));
    bench.AcceptMessage(Message("BenchStartAction"));
    bench.Update(0.3f);
    // The running countdown is now 0.2, different from the configured 0.5, so the save below shows
    // which of the two is written.
    EXPECT_FLOAT_EQ(bench.quest.countdown, 0.2f);
    const std::string saved = Saved(bench);
    EXPECT_NE(saved.find("benchActionPause=\"0.5\""), std::string::npos) << saved;
    // The effect's place in memory includes the bench's x (100 + 4 = 104), but the file holds the
    // 4. Writing 104 would shift the effect further with each save and load.
    EXPECT_NE(saved.find("<EffOnBuying name=\"Puff\" x=\"4\""), std::string::npos) << saved;
    // A jump height that was not in the source is written with its default, so the saved text
    // holds the full set of numbers.
    EXPECT_NE(saved.find("jump_height=\"3\""), std::string::npos) << saved;
    Element again(saved);
    RanchBench reloaded(again.Root(), "Bench");
    EXPECT_FLOAT_EQ(reloaded.quest.benchActionPause, 0.5f);
    EXPECT_FLOAT_EQ(reloaded.quest.countdown, 0.5f);
    EXPECT_EQ(reloaded.quest.pathPoints.size(), 3u);
    EXPECT_FLOAT_EQ(reloaded.timeline.t1, 2.0f);
    EXPECT_FLOAT_EQ(reloaded.fallHeight, 100.0f);
    EXPECT_EQ(reloaded.onBuying.position.x, 104);
    // Saving, loading and saving again must give the same text; this also covers the attributes
    // not compared one by one.
    EXPECT_EQ(Saved(reloaded), saved);

    Element s("<Object type='RanchBenchShadow' x='1' y='2' yBound='0'><AdditionalParams move_vec_x='-5' "
              "app_from='0.25'/></Object>");
    RanchBenchShadow shadow(s.Root(), "Shadow");
    const std::string shadowSaved = Saved(shadow);
    Element shadowAgain(shadowSaved);
    RanchBenchShadow shadowReloaded(shadowAgain.Root(), "Shadow");
    EXPECT_FLOAT_EQ(shadowReloaded.moveVec.x, -5.0f);
    // One attribute of the pair was given; the other keeps its default of 107.
    EXPECT_FLOAT_EQ(shadowReloaded.moveVec.y, 107.0f);
    EXPECT_EQ(Saved(shadowReloaded), shadowSaved);
}

TEST_F(BenchBridgeLantern, AQuestMoveWithoutLengthEndsAtOnceAndMissingNumbersAreReported)
{
    Element e("<Object type='RanchBench' x='0' y='0' yBound='0'><QuestParams questActionTime='0'>"
              "<PosSpline/></QuestParams></Object>");
    RanchBench bench(e.Root(), "Bench");
    EXPECT_EQ(Reports(), 1) << log->Text(); // no benchActionPause
    EXPECT_FLOAT_EQ(bench.quest.benchActionPause, 0.0f);
    bench.AcceptMessage(Message("BenchPrepareForQuest"));
    // The path has no keys and the move no length. The offset must still be a finite number, both
    // while waiting and after the end.
    EXPECT_TRUE(std::isfinite(bench.quest.Offset().x));
    bench.AcceptMessage(Message("BenchStartAction"));
    // With neither a pause nor a duration the move is over in the first update, even a very short
    // one.
    bench.Update(0.01f);
    EXPECT_EQ(bench.quest.state, 0);
    EXPECT_TRUE(std::isfinite(bench.quest.Offset().x));
}

TEST_F(BenchBridgeLantern, TheShadowSlidesInAndFadesFromAppFrom)
{
    Element s("<Object type='RanchBenchShadow' x='0' y='0' yBound='0'><AdditionalParams app_from='0.25'/></Object>");
    RanchBenchShadow shadow(s.Root(), "Shadow");
    float opacity = 0.0f;
    FPoint at = shadow.Shift(0.0f, opacity);
    // The full default shift, which shrinks to nothing as the bench lands. The picture starts
    // fully transparent.
    EXPECT_FLOAT_EQ(at.x, -109.0f);
    EXPECT_FLOAT_EQ(at.y, 107.0f);
    EXPECT_FLOAT_EQ(opacity, 0.0f);
    at = shadow.Shift(0.5f / 1.1f, opacity); // e = 0.25
    EXPECT_FLOAT_EQ(opacity, 0.0f);
    at = shadow.Shift(0.75f / 1.1f, opacity); // e = 0.5625
    // The bench has fallen e = 0.75^2 = 0.5625 of its way. Fading starts at 0.25, so the opacity
    // is (0.5625 - 0.25) / 0.75, about 0.417.
    EXPECT_NEAR(opacity, 0.4166667f, 1e-4f);
    at = shadow.Shift(1.05f / 1.1f, opacity); // the top of the bounce
    // While the bench is 3 high in its bounce, the shadow is 3 to the left and 3 down, and it
    // stays opaque.
    EXPECT_NEAR(at.x, -3.0f, 1e-4f);
    EXPECT_NEAR(at.y, 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(opacity, 1.0f);
    at = shadow.Shift(1.0f, opacity);
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
}

// ---- the bridge -------------------------------------------------------------------------------

RanchBridge::Piece Deck(const std::string& fractions, float p)
{
    Element e("<Object type='RanchBridge' x='0' y='0' yBound='0'><AdditionalParams>" + fractions +
              "</AdditionalParams></Object>");
    return RanchBridge(e.Root(), "Bridge").PieceAt(p);
}

TEST_F(BenchBridgeLantern, TheDeckIsLaidInOnePieceOrOnePerSlot)
{
    const std::string none;
    // Given out of order to show that the cuts are sorted. The cuts 0, 0.3 and 0.6 make three
    // pieces, each with a third of the purchase as its slot.
    const std::string thirds = "<FractionForBuying fraction='0.6'/><FractionForBuying fraction='0'/>"
                               "<FractionForBuying fraction='0.3'/>";
    const std::string two = "<FractionForBuying fraction='0.6'/><FractionForBuying fraction='0.3'/>";
    const struct {
        const std::string& fractions;
        float p, f0, f1;
        int alpha;
        float lift;
    } cases[] = {
        {none, 0.0f, 0.0f, 1.0f, 0, 20.0f},
        {none, 0.25f, 0.0f, 1.0f, 127, 12.5f},
        {none, 0.5f, 0.0f, 1.0f, 255, 5.0f},
        {none, 0.8f, 0.0f, 1.0f, 255, 1.74f},
        {thirds, 0.12f, 0.0f, 0.3f, 183, 9.2f},
        {thirds, 0.55f, 0.3f, 0.6f, 255, 0.2f},
        {thirds, 0.9f, 0.6f, 1.0f, 255, 0.0f},
        // From B to the cut at 0.3 stands fixed from the start.
        {two, 0.0f, 0.3f, 0.6f, 0, 20.0f},
        {two, 0.75f, 0.6f, 1.0f, 255, 5.0f},
    };
    // Each case builds its own bridge, so the order of the cases does not matter. The lift has a
    // wider tolerance than the cut positions because its expected values are rounded.
    for (const auto& c : cases) {
        const RanchBridge::Piece piece = Deck(c.fractions, c.p);
        EXPECT_NEAR(piece.f0, c.f0, 1e-6f) << c.fractions << " at " << c.p;
        EXPECT_NEAR(piece.f1, c.f1, 1e-6f) << c.fractions << " at " << c.p;
        EXPECT_EQ(piece.alpha, c.alpha) << c.fractions << " at " << c.p;
        EXPECT_NEAR(piece.lift, c.lift, 0.05f) << c.fractions << " at " << c.p;
    }
    // The rebound: at five sixths of its slot a piece stands 0.1 of the fall high.
    EXPECT_NEAR(Deck(none, 5.0f / 6.0f).lift, 2.0f, 1e-3f);
}

TEST_F(BenchBridgeLantern, TheBridgeSavesItsFractionsSortedAndRefusesUselessAngles)
{
    // The angle 180 is finite and still refused, so the check covers more than unreadable numbers.
    // Each refused angle falls back to its own default: 152 for the first, 90 for the second.
    Element e("<Object type='RanchBridge' x='5' y='6' yBound='0' buying_sample='BuildBridge'><AdditionalParams "
              "angle1_for_buying='inf' angle2_for_buying='180' fall_height='25'><FractionForBuying fraction='0.6'/>"
              "<FractionForBuying fraction='0.3'/><FractionForBuying fraction='0.3'/></AdditionalParams></Object>");
    RanchBridge bridge(e.Root(), "Bridge");
    EXPECT_EQ(Reports(), 2) << log->Text();
    EXPECT_FLOAT_EQ(bridge.angle1, 152.0f);
    EXPECT_FLOAT_EQ(bridge.angle2, 90.0f);
    for (float f : {0.0f, 0.5f, 1.0f}) {
        EXPECT_TRUE(std::isfinite(bridge.L(f).y) && std::isfinite(bridge.M(f).x)) << f;
        EXPECT_NEAR(bridge.M(f).x, bridge.P(f).x, 1e-3f) << f; // 90 degrees: straight below
    }
    const std::string saved = Saved(bridge);
    // Looks at the order in the text, because sorting in memory alone would not show that the file
    // is sorted too.
    const std::size_t first = saved.find("fraction=\"0.3\"");
    const std::size_t last = saved.find("fraction=\"0.6\"");
    ASSERT_NE(first, std::string::npos) << saved;
    EXPECT_LT(first, last);
    EXPECT_NE(saved.find("buying_sample=\"BuildBridge\""), std::string::npos);
    Element again(saved);
    RanchBridge reloaded(again.Root(), "Bridge");
    // A repeated fraction is kept as it is, not merged with its equal.
    EXPECT_EQ(reloaded.fractions, (std::vector<float>{0.3f, 0.3f, 0.6f}));
    EXPECT_EQ(Saved(reloaded), saved);

    for (const char* angle : {"0", "180", "nan", "-inf"}) {
        Element s(std::string("<Object type='RanchBridgeShadow' x='0' y='0' yBound='0' texID='Deck'>"
                              "<AdditionalParams angle_for_buying='") +
                  angle + "'/></Object>");
        RanchBridgeShadow shadow(s.Root(), "Shadow");
        // The shadow has a single angle, and each useless value is replaced by 90.
        EXPECT_FLOAT_EQ(shadow.angle, 90.0f) << angle;
    }
}

TEST_F(BenchBridgeLantern, TheShadowBandGrowsFromTheRightAtNinetyAndFromTheLeftAbove)
{
    Element right("<Object type='RanchBridgeShadow' x='0' y='0' yBound='0' texID='Deck'/>");
    RanchBridgeShadow upright(right.Root(), "Shadow");
    // The picture is 128 wide, so at half progress the solid part reaches from the right edge at
    // 128 to 64, with its soft edge ending 10 further on, at 54.
    RanchBridgeShadow::Band band = upright.BandAt(0.5f);
    EXPECT_FLOAT_EQ(band.solid[0].x, 128.0f);
    EXPECT_FLOAT_EQ(band.solid[1].x, 64.0f);
    EXPECT_NEAR(band.solid[2].x, 128.0f, 1e-3f); // vertical sides
    EXPECT_FLOAT_EQ(band.edge[1].x, 54.0f);      // a soft edge of 10
    band = upright.BandAt(1.0f);
    // The solid part now covers the whole width, so the soft edge closes to nothing instead of
    // reaching past the picture.
    EXPECT_FLOAT_EQ(band.edge[1].x, band.edge[0].x); // no room left for the edge

    Element left("<Object type='RanchBridgeShadow' x='0' y='0' yBound='0' texID='Deck'>"
                 "<AdditionalParams angle_for_buying='135'/></Object>");
    RanchBridgeShadow leaning(left.Root(), "Shadow");
    // A slope of 135 degrees over a height of 64 shifts the sides by 64, so the way to cover is
    // 128 + 64 = 192. At 0.4 that is 76.8, taken as the whole number 76, with the soft edge 10
    // beyond at 86.
    band = leaning.BandAt(0.4f); // d = 64, L = 192
    EXPECT_FLOAT_EQ(band.solid[0].x, 0.0f);
    EXPECT_FLOAT_EQ(band.solid[1].x, 76.0f);
    EXPECT_NEAR(band.solid[2].x, -64.0f, 1e-3f);
    EXPECT_FLOAT_EQ(band.edge[1].x, 86.0f);
}

TEST_F(BenchBridgeLantern, HandrailsShowTheirEffectWhileBuyingAndMirrorByTheRule)
{
    const struct {
        const char* attribute;
        bool mirror;
    } rules[] = {{"", false}, {"mirror_buy_eff='0'", false}, {"mirror_buy_eff='false'", true},
                 {"mirror_buy_eff='1'", true}};
    for (const auto& rule : rules) {
        Element e(std::string("<Object type='RanchBridgeHandrails' x='0' y='0' yBound='0'><AdditionalParams ") +
                  rule.attribute + "/></Object>");
        EXPECT_EQ(RanchBridgeHandrails(e.Root(), "Rails").mirrorBuyEffect, rule.mirror) << rule.attribute;
    }

    Element e("<Object type='RanchBridgeHandrails' x='10.7' y='20' yBound='0' texID='Deck' buyPause='0.5'>"
              "<EffOnBuying name='Puff' x='1' y='2'/></Object>");
    RanchBridgeHandrails rails(e.Root(), "Rails");
    // The effect's place is its own offset plus half the picture (64 and 32) plus the handrails'
    // place. The place 10.7 counts as 10.
    EXPECT_EQ(rails.onBuying.position.x, 1 + 64 + 10);
    EXPECT_EQ(rails.onBuying.position.y, 2 + 32 + 20);
    rails.SetHighlight(1, -1000.0f);
    rails.Update(0.25f); // pausing
    EXPECT_EQ(rails.onBuyingEffects.Size(), 0u);
    // 0.25 + 0.5 s passes the pause of 0.5, and the effect is there after the next short update.
    rails.Update(0.5f);
    rails.Update(0.1f);
    ASSERT_EQ(rails.onBuyingEffects.Size(), 1u);
    ParticleEffect* effect = rails.onBuying.RunningEffect();
    ASSERT_NE(effect, nullptr);
    for (int i = 0; i < 30 && rails.highlightMode; ++i)
        rails.Update(0.05f);
    EXPECT_EQ(rails.highlightMode, 0);
    EXPECT_TRUE(effect->finished); // killed at the end
    // The handrails let go of the effect when they kill it, so a later purchase starts a new one.
    EXPECT_EQ(rails.onBuying.RunningEffect(), nullptr);

    // An effect the observer has freed is never touched again.
    rails.SetHighlight(1, -1000.0f);
    rails.Update(0.6f);
    rails.Update(0.1f);
    ASSERT_NE(rails.onBuying.RunningEffect(), nullptr);
    // Frees the running effect while the handrails still refer to it. The rest of this purchase
    // and the start of the next one must then work without it.
    Core::effectObserver().DeleteAll();
    EXPECT_EQ(rails.onBuying.RunningEffect(), nullptr);
    for (int i = 0; i < 30 && rails.highlightMode; ++i)
        rails.Update(0.05f);
    rails.SetHighlight(1, -1000.0f);
    EXPECT_EQ(rails.highlightMode, 1);
    const std::string saved = Saved(rails);
    // The rule is written even when it is off, and as "0", which reads back as no mirroring.
    EXPECT_NE(saved.find("mirror_buy_eff=\"0\""), std::string::npos) << saved;
}

TEST_F(BenchBridgeLantern, UnknownEffectNamesAddNothing)
{
    Element e("<Object type='RanchBridgeHandrails' x='0' y='0' yBound='0' buyPause='0'>"
              "<EffOnBuying name='NoSuchEffect'/></Object>");
    RanchBridgeHandrails rails(e.Root(), "Rails");
    Element b("<Object type='RanchBench' x='0' y='0' yBound='0'><EffOnBuying name='NoSuchEffect'/></Object>");
    RanchBench bench(b.Root(), "Bench");
    rails.SetHighlight(1, -1000.0f);
    bench.SetHighlight(1, -1000.0f);
    // 40 steps of 0.05 s take the handrails through their purchase. For the bench, i / 40 ends at
    // 0.975, or 1.07 on its timeline, past the landing where the effect would start.
    for (int i = 0; i < 40; ++i) {
        rails.Update(0.05f);
        bench.Lift(i / 40.0f);
    }
    EXPECT_TRUE(rails.onBuyingEffects.IsEmpty());
    EXPECT_TRUE(bench.onBuyingEffects.IsEmpty());
}

// ---- the lanterns -------------------------------------------------------------------------------

std::string LanternXml(const std::string& params)
{
    return "<Object type='RanchDynamicLantern' x='100' y='100' yBound='0' texID='Lamp'><AdditionalParams "
           "base_point_x='10' base_point_y='40' " +
           params + "/><EffConst name='Glow'/><EffConst2 name='Halo'/><EffOnBuying name='Puff'/>"
                    "<EffOnBuying2 name='Dust'/></Object>";
}

TEST_F(BenchBridgeLantern, TheSwayFollowsTheWindAndDisableRotateKeepsTheSwing)
{
    Element e(LanternXml("disable_rotate='no'"));
    RanchDynamicLantern lantern(e.Root(), "Lantern", RanchDynamicLantern::kLantern);
    // The value "no" still switches it on: the word itself is not interpreted.
    EXPECT_TRUE(lantern.disableRotate);
    lantern.AcceptMessage(Message("AddBroken"));
    lantern.Update(0.1f);
    EXPECT_FLOAT_EQ(lantern.theta, 0.0f);
    // The gust sets the swing speed to 100, but the angle stays 0 and the speed is not damped
    // while rotation is disabled.
    EXPECT_FLOAT_EQ(lantern.omega, 100.0f);
    // No wind, no sway.
    EXPECT_FLOAT_EQ(lantern.DisplayedAngle(), 0.0f);
    Message wind("SetWindVector");
    wind.getVariables().setFPoint("WindVector", FPoint(0.0f, 1.0f));
    lantern.AcceptMessage(wind);
    const float one = lantern.DisplayedAngle();
    EXPECT_NE(one, 0.0f);
    // (1.2, 1.6) has length 2 against 1 before, so the sway doubles. The direction is changed as
    // well, to show that the strength counts.
    wind.getVariables().setFPoint("WindVector", FPoint(1.2f, 1.6f));
    lantern.AcceptMessage(wind);
    EXPECT_NEAR(lantern.DisplayedAngle(), 2.0f * one, 1e-4f);
    // A wind message without its point calms the lantern.
    lantern.AcceptMessage(Message("SetWindVector"));
    EXPECT_FLOAT_EQ(lantern.DisplayedAngle(), 0.0f);

    Element free(LanternXml(""));
    RanchDynamicLantern swinging(free.Root(), "Lantern", RanchDynamicLantern::kLantern);
    swinging.AcceptMessage(Message("AddBroken"));
    swinging.Update(0.01f);
    // The angle moves first, by 100 x 0.01 = 1 degree. The speed then loses the pull at this new
    // angle, 20 sin(1 degree), about 0.35, and is divided by 1.01 for damping, which gives about
    // 98.66.
    EXPECT_FLOAT_EQ(swinging.theta, 1.0f);
    EXPECT_NEAR(swinging.omega, (100.0f - 0.01f * 2000.0f * std::sin(1.0f * 3.14159265f / 180.0f)) / 1.01f, 1e-3f);
}

TEST_F(BenchBridgeLantern, MousePushesAreLimitedByKindAndBySwing)
{
    struct Push {
        const RanchDynamicLantern::Swing& swing;
        int fromX, toY;
        float omega;
    };
    // The hit box is x 90..110, y 60..100; above the lantern's place pushes
    // turn it the other way.
    const Push pushes[] = {{RanchDynamicLantern::kLantern, -500, 80, -100.0f},
                           {RanchDynamicLantern::kLantern, 90, 80, -5.0f},
                           {RanchDynamicLantern::kLantern, 90, 100, 5.0f},
                           // the vegetable's limit, 2000 (1 - cos 4), is below 5
                           {RanchDynamicLantern::kVegetable, -500, 80, -4.8719f},
                           {RanchDynamicLantern::kVegetable, 94, 80, -0.5f}};
    Element e(LanternXml(""));
    for (const Push& push : pushes) {
        RanchDynamicLantern lantern(e.Root(), "Lantern", push.swing);
        // The push comes from the horizontal travel since the last mouse position, so that
        // position is set by hand. The vertical part of the move does not count.
        lantern.lastMouse = IPoint(push.fromX, 0);
        lantern.MouseMove(IPoint(95, push.toY));
        EXPECT_TRUE(lantern.IsUnderMouse());
        // The lantern is under the mouse and still refuses the usual click sound, since it has
        // sounds of its own.
        EXPECT_FALSE(lantern.IsClickSampleEnabled());
        EXPECT_NEAR(lantern.omega, push.omega, 1e-3f) << push.fromX << " " << push.toY;
        lantern.MouseMove(IPoint(300, 300));
        EXPECT_FALSE(lantern.IsUnderMouse());
    }
    // Past the largest push angle the limit is negative: above it a speed
    // becomes the limit, any other its negation.
    const float limit = 2000.0f * (std::cos(40.0f * 3.14159265f / 180.0f) - std::cos(30.0f * 3.14159265f / 180.0f));
    ASSERT_LT(limit, 0.0f);
    // 50 is above the limit and becomes about -200; -300 is below it and becomes about +200. The
    // value equal to the limit is not above it, so it turns to +200 as well.
    for (float before : {50.0f, -300.0f, limit}) {
        RanchDynamicLantern lantern(e.Root(), "Lantern", RanchDynamicLantern::kLantern);
        lantern.theta = 40.0f;
        lantern.omega = before;
        // The point is far outside the hit box, which shows that the limit is applied on a mouse
        // move even when the lantern is not touched.
        lantern.MouseMove(IPoint(500, 500));
        EXPECT_NEAR(lantern.omega, before > limit ? limit : -limit, 1e-3f) << before;
    }
}

TEST_F(BenchBridgeLantern, ClicksToggleTheLightOutsidePurchasesOnly)
{
    Element e(LanternXml("mirror='false'"));
    RanchDynamicLantern lantern(e.Root(), "Lantern", RanchDynamicLantern::kLantern);
    EXPECT_TRUE(lantern.mirror);
    // The click switches the light but is not claimed: MouseDown returns false.
    EXPECT_FALSE(lantern.MouseDown(IPoint(95, 80)));
    EXPECT_TRUE(lantern.lightOn);
    // One each for EffConst and EffConst2, which burn while the light is on.
    EXPECT_EQ(lantern.lightEffects.Size(), 2u);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"LightOn"});
    lantern.MouseDown(IPoint(300, 80)); // beside it
    EXPECT_TRUE(lantern.lightOn);
    lantern.MouseDown(IPoint(95, 80));
    EXPECT_FALSE(lantern.lightOn);
    EXPECT_EQ(sounds.played.size(), 2u);

    lantern.MouseDown(IPoint(95, 80));
    ASSERT_TRUE(lantern.lightOn);
    lantern.SetHighlight(1, -1000.0f);
    // The purchase puts the light out without a sound: the count below is still 3, from on, off
    // and on. It also gives the lantern a swing of 20, and clicks are ignored while it runs.
    EXPECT_FALSE(lantern.lightOn); // a purchase puts it out
    EXPECT_FLOAT_EQ(lantern.omega, 20.0f);
    lantern.MouseDown(IPoint(95, 80));
    EXPECT_FALSE(lantern.lightOn);
    EXPECT_EQ(sounds.played.size(), 3u);
    // The buying effects start once per purchase, the pause included.
    lantern.Update(0.05f);
    // A second update must not start the effects again, so each container holds one.
    lantern.Update(0.05f);
    EXPECT_EQ(lantern.onBuyingEffects.Size(), 1u);
    EXPECT_EQ(lantern.onBuying2Effects.Size(), 1u);

    const std::string saved = Saved(lantern);
    EXPECT_NE(saved.find("mirror=\"true\""), std::string::npos) << saved;
    // An option that is off is left out of the file, because its mere presence with a word like
    // "no" would switch it on again.
    EXPECT_EQ(saved.find("disable_rotate"), std::string::npos) << saved;
    Element again(saved);
    RanchDynamicLantern reloaded(again.Root(), "Lantern", RanchDynamicLantern::kLantern);
    EXPECT_EQ(Saved(reloaded), saved);
}

TEST_F(BenchBridgeLantern, TheStaticLanternMirrorsByPresenceAndFiresOnce)
{
    Element e("<Object type='RanchStaticLantern' x='300' y='200' yBound='0' texID='Lamp' mirror='0'>"
              "<EffOnBuying name='Puff' x='5'/></Object>");
    RanchStaticLantern lantern(e.Root(), "Static");
    // Here the attribute's presence decides, so even "0" mirrors. The bridge's handrails read
    // theirs differently.
    EXPECT_TRUE(lantern.mirror);
    EXPECT_EQ(lantern.onBuying.position.x, 305);
    lantern.SetHighlight(1, -1000.0f);
    for (int i = 0; i < 5; ++i)
        lantern.Update(0.05f);
    EXPECT_EQ(lantern.onBuyingEffects.Size(), 1u);
    // Mirrored in place: it covers its usual rectangle.
    for (int i = 0; i < 30; ++i)
        lantern.Update(0.05f);
    Frame();
    lantern.Draw();
    // The picture covers x 300..320, y 200..240. The first two points are inside opposite corners
    // and the other two lie 2 pixels outside its sides; mirroring about the wrong axis would shift
    // it off them.
    EXPECT_EQ(At(301, 201).b, 255);
    EXPECT_EQ(At(318, 238).b, 255);
    EXPECT_EQ(At(322, 210).b, 0);
    EXPECT_EQ(At(298, 210).b, 0);
}

// ---- drawn offscreen ------------------------------------------------------------------------------

TEST_F(BenchBridgeLantern, DrawnTheBenchMeshTheDeckTheShadowBandAndASwungLantern)
{
    // Both points are the same, so the amplitude is 30 throughout and the expected lean does not
    // depend on the exact progress.
    filestest::WriteFile("BenchSpline.xml", "<Splines><Spline name='Bench' scale_x='1' scale_y='1'>"
                                            "<Point x='30' y='0'/><Point x='30' y='0'/></Spline></Splines>");
    Element b(kBench);
    RanchBench bench(b.Root(), "Bench");
    bench.SetHighlight(1, -1000.0f);
    bench.Update(0.5f);
    // Ends the purchase by hand: the offsets from halfway remain, while the bench is drawn at its
    // place and not lifted by the fall.
    bench.highlightMode = 0;
    Frame();
    bench.Draw();
    // The top row leans 30 to the right at the left edge, the bottom stays.
    EXPECT_EQ(At(101, 41 + 10).r, 255);
    EXPECT_EQ(At(140, 88).r, 255);
    EXPECT_EQ(At(105, 88).r, 0);

    // Laid along the bottom edge, cut at 135 degrees: the cuts are the
    // diagonals x + y = 128 f.
    Element d("<Object type='RanchBridge' x='200' y='300' yBound='0' texID='Deck'><AdditionalParams "
              "beg_x_for_buying='0' beg_y_for_buying='0' vec_x_for_buying='128' vec_y_for_buying='0' "
              "angle1_for_buying='135'><FractionForBuying fraction='0'/><FractionForBuying fraction='0.5'/>"
              "</AdditionalParams></Object>");
    RanchBridge deck(d.Root(), "Deck");
    deck.SetHighlight(1, -1000.0f);
    // Two cuts give two slots of 0.5 each, so 0.75 is the middle of the second slot, where the
    // piece is already opaque.
    deck.highlightProgress = 0.75f; // the second piece, half way into its slot, 5 up
    Frame();
    deck.Draw();
    // Relative to the deck's place this is (20, 20), a sum of 40. The next point is (50, 40), sum
    // 90, between the cuts at 64 and 128; the last is (100, 50), sum 150.
    EXPECT_EQ(At(220, 320).g, 255); // laid: x + y below 64
    EXPECT_EQ(At(250, 340).g, 255); // the piece
    EXPECT_EQ(At(300, 350).g, 0);   // beyond the last cut

    Element s("<Object type='RanchBridgeShadow' x='500' y='300' yBound='0' texID='Deck'/>");
    RanchBridgeShadow shadow(s.Root(), "Shadow");
    shadow.SetHighlight(1, -1000.0f);
    // Set directly, to draw one exact moment. The solid part then spans screen x 564..628 with its
    // soft edge down to 554, so 620 is covered and 520 is not.
    shadow.highlightProgress = 0.5f;
    Frame();
    shadow.Draw();
    EXPECT_EQ(At(620, 330).g, 255); // from the right
    EXPECT_EQ(At(520, 330).g, 0);

    Element l(LanternXml(""));
    RanchDynamicLantern lantern(l.Root(), "Lantern", RanchDynamicLantern::kLantern);
    // The angle is set directly, without an update, so no swing or damping changes it before the
    // drawing.
    lantern.theta = 90.0f;
    Frame();
    lantern.Draw();
    // Turned a quarter about its base point: the picture now lies sideways.
    EXPECT_EQ(At(100, 70).b, 0);
    // The two points lie 30 to each side of the base point (100, 100). Exactly one of them must be
    // covered: the picture has turned to one side, and the test leaves open which.
    EXPECT_NE(At(70, 100).b == 255, At(130, 100).b == 255);
}

} // namespace
