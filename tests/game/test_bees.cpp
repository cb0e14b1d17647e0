// The bees: the body's turns and the eyes' looks and blinks, the hover
// wobble, the ranch bee's states, the swarm's outings and recalls, and the
// quest bees that are chased off one by one.
#include "fauna/BeeParts.h"
#include "fauna/RanchCreatures.h"
#include "fauna/ZirizBee.h"
#include "quests/QuestBee.h"

#include "AuraTestSupport.h"

#include "core/Random.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A set of `spots` short horizontal segments near (x, y).
PurchasePoints BeeSet(const std::string& name, int number, float x, float y, std::vector<int> others = {})
{
    PurchasePoints set;
    set.name = name;
    set.number = number;
    set.enabled = true;
    // Two parallel horizontal segments, 20 long and 5 apart, both in group 0. For (560, 140) they
    // run from x 560 to 580 at y 140 and y 145.
    for (int i = 0; i < 2; ++i) {
        PurchasePoint point;
        point.start = Vector3(x, y + 5.0f * i, 0.0f);
        point.end = Vector3(x + 20.0f, y + 5.0f * i, 0.0f);
        set.points[0].push_back(point);
    }
    set.otherPurchases = others;
    return set;
}

// The ranch's layout: three hive entrances, two start points, two flower
// beds linked to each other.
CreaturePoints BeeRanchSets(bool hives = true, bool starts = true)
{
    // Each set's number equals its position in the vector. The tests rely on that when they write
    // 5 for Flowers or 1 for Hive1 straight into currentSet and returnTarget, so a new set belongs
    // at the end.
    CreaturePoints points;
    points.sets.push_back(BeeSet("Hive0", 0, 560, 140));
    points.sets.push_back(BeeSet("Hive1", 1, 630, 120));
    points.sets.push_back(BeeSet("Hive2", 2, 665, 80));
    // Without starts the two sets stay in place under names that are not start points, so Flowers
    // and Roses keep the numbers 5 and 6.
    points.sets.push_back(BeeSet(starts ? "StartPointLeft" : "Meadow", 3, -50, 300));
    points.sets.push_back(BeeSet(starts ? "StartPointRight" : "Field", 4, 1070, 300));
    points.sets.push_back(BeeSet("Flowers", 5, 300, 330, {6}));
    points.sets.push_back(BeeSet("Roses", 6, 200, 360, {5}));
    // Closed hives are disabled rather than removed, which keeps the numbers of the later sets
    // unchanged.
    if (!hives)
        for (int i = 0; i < 3; ++i)
            points.sets[static_cast<std::size_t>(i)].enabled = false;
    return points;
}

// Keeps the text and the parsed tree together. rapidxml parses in place and its nodes point into
// the buffer, so the buffer must live as long as the document and must not be resized after
// parsing.
struct BeeDoc {
    explicit BeeDoc(const std::string& xml) : text(xml.begin(), xml.end())
    {
        // The parser stops at a terminating zero, which a vector copied from a string's range does
        // not have.
        text.push_back('\0');
        doc.parse<0>(text.data());
    }
    const rapidxml::xml_node<char>* Root() const { return doc.first_node(); }
    std::vector<char> text;
    rapidxml::xml_document<char> doc;
};

// The bee receives the address of the caller's points, so the points must outlive it. The XML
// lives only for this call, so its node can be used only during construction.
std::unique_ptr<ZirizBee> MakeBee(CreaturePoints& points, const std::string& type = "0")
{
    BeeDoc doc("<Bee type='" + type + "'/>");
    return std::unique_ptr<ZirizBee>(new ZirizBee(doc.Root(), &points));
}

// False as soon as one coordinate is NaN or infinite, which is how a division by a zero time or
// length would show.
bool BeeFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// ---- the drawing parts ---------------------------------------------------------------------------

TEST(BeeParts, TheBodyTurnsAfterItsDelayAndAQuarterSecondTurnIsNotInterrupted)
{
    BeeBody body;
    // Moving right while facing normal: the turn waits for the 2 s delay
    // (the first update starts the pending turn).
    int updates = 0;
    while (body.facingState == 3 && updates < 100) {
        body.Update(0.1f, 0.0f, 1.0f);
        ++updates;
    }
    // Two seconds at 0.1 s are 20 updates, and the update that starts the wait makes 21. The
    // margin of two more absorbs the rounding of the summed steps.
    EXPECT_GE(updates, 21);
    EXPECT_LE(updates, 23);
    EXPECT_EQ(body.facingState, 1);

    BeeBody quick;
    // With no delay the turn is under way by the second update. Only one of the two 0.05 s steps
    // counts toward it: 0.05 / 0.25 = 0.2.
    quick.SetStateDelay(0.0f);
    quick.Update(0.05f, 0.0f, 1.0f);
    quick.Update(0.05f, 1.0f, 2.0f);
    EXPECT_EQ(quick.facingState, 1);
    EXPECT_NEAR(quick.GetWingOpen(), 0.2f, 1e-5f);
    // An immediate turn while turning changes nothing.
    quick.UpdateWingState(0.0f, 10.0f);
    // The two calls ask for opposite directions, so one of them must oppose the turn under way,
    // and neither may restart or reverse it.
    quick.UpdateWingState(10.0f, 0.0f);
    EXPECT_EQ(quick.facingState, 1);
    // A quarter of a second in all.
    for (int i = 0; i < 5; ++i)
        quick.Update(0.05f, 2.0f, 2.0f);
    // One step was already done, so four more complete the 0.25 s. The fifth covers rounding and
    // shows that the value stays at 1 instead of running past it.
    EXPECT_EQ(quick.facingState, 0);
    EXPECT_FLOAT_EQ(quick.GetWingOpen(), 1.0f);
    // The legs blend follows the flag at 2 per second.
    quick.legsBlend = 1.0f;
    quick.SetShowFlag(false);
    quick.Update(0.25f, 2.0f, 2.0f);
    // With the flag off the blend falls toward 0: 1 - 2 * 0.25 = 0.5.
    EXPECT_NEAR(quick.legsBlend, 0.5f, 1e-5f);
}

TEST(BeeParts, ALookOfMode1IsARandomOtherModeAndTheSameModeKeepsTheTimer)
{
    SeedRandom(11);
    BeeEye eye(false);
    std::map<int, int> counts;
    for (int i = 0; i < 7000; ++i) {
        // Cleared before each draw so that no result can depend on the mode left by the previous
        // one.
        eye.lookMode = 0;
        eye.SetLookMode(Vector3(), Vector3(), 1);
        ++counts[eye.lookMode];
    }
    // These two checks come before the reads below, because operator[] would insert a missing mode
    // and change the size. Calling count() adds nothing.
    EXPECT_EQ(counts.count(1), 0u);
    EXPECT_EQ(counts.size(), 5u);
    // The draw works out as seven equal shares: one each for modes 2, 3, 6 and 9, and three for
    // mode 5. Of 7000 draws that gives 1000 each and 3000.
    for (int mode : {2, 3, 6, 9})
        EXPECT_NEAR(counts[mode], 1000, 150) << mode;
    EXPECT_NEAR(counts[5], 3000, 250);
    EXPECT_GE(eye.lookPause, 6.0f);
    EXPECT_LT(eye.lookPause, 10.0f);

    eye.SetLookMode(Vector3(), Vector3(), 4);
    eye.Update(1.0f, Vector3());
    // Asking again for the mode already held must not restart its clock: lookTime still reads the
    // 1 s of the update in between, where a restart would give 0.
    eye.SetLookMode(Vector3(), Vector3(), 4);
    EXPECT_FLOAT_EQ(eye.lookTime, 1.0f);
    // Looking along a motion that did not happen: the centre.
    eye.Update(1.0f, Vector3());
    // The comparison also fails on NaN, so normalising a motion of zero length would be caught
    // here.
    EXPECT_FLOAT_EQ(eye.pupilOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(eye.pupilOffset.y, 0.0f);
}

TEST(BeeParts, BlinksFollowTheLidStyleAndStopWithTheLidsOff)
{
    SeedRandom(5);
    BeeEye sleepy(false);
    sleepy.SetBlinkMode(true, 1);
    // The first update draws the random pause. The check after it makes sure that the next 0.01 s
    // step still falls inside that pause.
    sleepy.Update(0.01f, Vector3());
    ASSERT_GT(sleepy.blinkPause, 0.01f);
    // Closed during the pause, half open in the middle of the blink.
    sleepy.Update(0.01f, Vector3());
    EXPECT_FLOAT_EQ(sleepy.closure, 1.0f);
    // blinkTime is negative during the pause and the blink begins at 0. From -0.001, a step of
    // 0.001 plus half the duration lands exactly in the middle of the blink.
    sleepy.blinkTime = -0.001f;
    sleepy.Update(0.001f + sleepy.blinkDuration / 2.0f, Vector3());
    EXPECT_NEAR(sleepy.closure, 0.5f, 1e-3f);

    BeeEye off(false);
    off.EnableBlink(true);
    // One update with the lids still on draws a pause, so there is a value that must then stay the
    // same.
    off.Update(0.01f, Vector3());
    off.lidsShown = false;
    for (int i = 0; i < 1000; ++i)
        off.Update(0.02f, Vector3());
    EXPECT_FLOAT_EQ(off.closure, 0.0f);
    // After 20 s without lids the eye is open. The blink clock goes on counting, but no new pause
    // is drawn, so blinkTime grows by the frame time and blinkPause stays.
    const float pause = off.blinkPause;
    const float time = off.blinkTime;
    off.Update(0.02f, Vector3());
    EXPECT_FLOAT_EQ(off.blinkPause, pause);
    EXPECT_FLOAT_EQ(off.blinkTime, time + 0.02f);
}

// ---- the hover wobble ---------------------------------------------------------------------------------

TEST(BeeWobbleTest, AStartTakesEffectOnceItsDelayIsSpentAndFadesIn)
{
    SeedRandom(3);
    BeeWobble w;
    // The arguments are the delay, the fade-in length and the kind. The request is only stored
    // here; Update takes it up.
    w.Start(0.5f, 0.4f, 0);
    w.Update(0.25f);
    w.Update(0.25f);
    // Two frames use up the 0.5 s delay exactly, yet the start is taken only by the update after
    // that.
    EXPECT_EQ(w.fadeState, BeeWobble::Off);
    w.Update(0.25f);
    EXPECT_EQ(w.fadeState, BeeWobble::FadingIn);
    // The frame that takes the start counts in full toward the fade: 0.25 / 0.4 = 0.625. The next
    // one would reach 1.25 and is held at 1.
    EXPECT_FLOAT_EQ(w.amplitude, 0.625f);
    w.Update(0.25f);
    EXPECT_EQ(w.fadeState, BeeWobble::Full);
    EXPECT_FLOAT_EQ(w.amplitude, 1.0f);

    // A start asked for while fading in waits for the fade-in to end, then
    // fades in anew with its kind.
    BeeWobble again;
    again.Start(0.0f, 1.0f, 0);
    again.Update(0.1f);
    ASSERT_EQ(again.fadeState, BeeWobble::FadingIn);
    again.Start(0.0f, 0.5f, 3);
    // The kind must not switch in the middle of a fade, or the bee would jump from one motion to
    // another. The limit of 100 ends the loop if the fade never finishes.
    for (int i = 0; i < 100 && again.fadeState == BeeWobble::FadingIn; ++i) {
        EXPECT_EQ(again.kind, 0);
        again.Update(0.1f);
    }
    EXPECT_EQ(again.fadeState, BeeWobble::Full);
    again.Update(0.1f);
    EXPECT_EQ(again.kind, 3);
    EXPECT_EQ(again.fadeState, BeeWobble::FadingIn);
    // The new fade begins from zero, not from the full amplitude reached before: 0.1 / 0.5 = 0.2.
    EXPECT_NEAR(again.amplitude, 0.2f, 1e-5f);
    // A sway moves in x only.
    for (int i = 0; i < 50; ++i) {
        again.Update(0.1f);
        EXPECT_FLOAT_EQ(again.offset.y, 0.0f);
    }
}

TEST(BeeWobbleTest, AStopIsTakenOnlyWhileFadingInOrFull)
{
    BeeWobble w;
    // With the wobble off there is nothing to stop, so the request is dropped. If it were stored,
    // it would end the next start early.
    w.Stop(0.0f, 1.0f);
    EXPECT_FALSE(w.stopRequested);
    w.Start(0.0f, 0.1f, 1);
    w.Update(0.2f);
    w.Update(0.2f);
    ASSERT_EQ(w.fadeState, BeeWobble::Full);
    w.Stop(0.3f, 1.0f);
    // While one stop is pending a second is ignored, so the delay of 0.3 and the fade-out of 1.0
    // from the first call remain.
    w.Stop(0.0f, 5.0f);
    EXPECT_FLOAT_EQ(w.stopDelay, 0.3f);
    EXPECT_FLOAT_EQ(w.fadeOutDuration, 1.0f);
    // This frame only spends the 0.3 s delay. As with a start, the following update makes the
    // change.
    w.Update(0.3f);
    w.Update(0.1f);
    EXPECT_EQ(w.fadeState, BeeWobble::FadingOut);
    w.Stop(0.0f, 2.0f);
    EXPECT_FALSE(w.stopRequested);
    // Two seconds are twice the 1 s fade-out, so it is over with time to spare. The offset must
    // then be exactly zero, leaving no displacement behind.
    for (int i = 0; i < 20; ++i)
        w.Update(0.1f);
    EXPECT_EQ(w.fadeState, BeeWobble::Off);
    EXPECT_FLOAT_EQ(w.offset.x, 0.0f);
    EXPECT_FLOAT_EQ(w.offset.y, 0.0f);
}

TEST(BeeWobbleTest, EveryKindIsStillAtAmplitudeZero)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        BeeWobble w;
        w.kind = kind;
        // The motion values are set by hand and Start is not called, so the amplitude is never
        // raised. It has to cancel in x and y whatever the kind computes from these values.
        w.fx = w.fy = 3.0f;
        w.ax = w.ay = 40.0f;
        w.swingTo = 50.0f;
        w.swingDuration = 10.0f;
        for (int i = 0; i < 10; ++i) {
            w.Update(0.1f);
            EXPECT_FLOAT_EQ(w.offset.x, 0.0f);
            EXPECT_FLOAT_EQ(w.offset.y, 0.0f);
        }
    }
}

TEST(BeeWobbleTest, SwingsAlternateSidesAndKeepABoundedDepth)
{
    int left = 0, right = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SeedRandom(seed);
        BeeWobble w;
        w.Start(0.0f, 0.1f, 2);
        // With a delay of 0 this update takes the start and draws the first swing, so swingTo can
        // be read right after it.
        w.Update(0.01f);
        ASSERT_EQ(w.kind, 2);
        ASSERT_GE(std::fabs(w.swingTo), 30.0f);
        ASSERT_LT(std::fabs(w.swingTo), 100.0f);
        (w.swingTo < 0.0f ? left : right) += 1;
        // Seeds above 20 serve only the left and right tally. The first 20 also run 3000 frames of
        // 0.02 s, a minute each.
        if (seed > 20)
            continue;
        float previous = w.swingTo;
        for (int i = 0; i < 3000; ++i) {
            w.Update(0.02f);
            // A changed target marks the start of a new swing, which must go to the other side and
            // again reach at least 30 but less than 100.
            if (w.swingTo != previous) {
                EXPECT_NE(w.swingTo < 0.0f, previous < 0.0f);
                EXPECT_GE(std::fabs(w.swingTo), 30.0f);
                EXPECT_LT(std::fabs(w.swingTo), 100.0f);
                previous = w.swingTo;
            }
            // The swinging bee sorts in front but its depth never runs off.
            EXPECT_GE(w.offset.z, -1000.0f);
            EXPECT_LE(w.offset.z, 0.0f);
        }
    }
    // For 200 even draws the standard deviation is about 7, so a margin of 30 tolerates chance but
    // not a biased first side.
    EXPECT_NEAR(left, 100, 30);
    EXPECT_NEAR(right, 100, 30);
}

// ---- the ranch bee ---------------------------------------------------------------------------------------

namespace {

// The bees look their pictures up in a shelf of their own.
class RanchBee : public ::testing::Test
{
protected:
    // As a fixture member it is built before the bees that the test bodies create, and it is
    // destroyed after them.
    controlstest::PictureShelf shelf;
};

} // namespace

TEST_F(RanchBee, ABeeWithoutAnOpenHiveStartsAtAStartPoint)
{
    SeedRandom(9);
    CreaturePoints closed = BeeRanchSets(false);
    std::unique_ptr<ZirizBee> bee = MakeBee(closed);
    EXPECT_TRUE(closed.IsStartPointSet(bee->currentSet));
    EXPECT_EQ(bee->state, 0);
    // The start segments run from -50 to -30 and from 1070 to 1090, so their middles are -40 and
    // 1080. Within 20 of either means the bee is at one of the two.
    EXPECT_TRUE(std::fabs(bee->x + 40.0f) < 20.0f || std::fabs(bee->x - 1080.0f) < 20.0f) << bee->x;
    EXPECT_FLOAT_EQ(bee->yBound, 0.0f);
    // A missing or unreadable type is 0; other types stay hidden.
    EXPECT_TRUE(MakeBee(closed, "x")->visible);
    EXPECT_FALSE(MakeBee(closed, "1")->visible);

    CreaturePoints open = BeeRanchSets();
    bee = MakeBee(open);
    EXPECT_TRUE(open.IsHiveSet(bee->currentSet));
}

TEST_F(RanchBee, AFlightToAHiveSetGathersInFrontOfItAndCurvesIn)
{
    SeedRandom(21);
    CreaturePoints points = BeeRanchSets();
    std::unique_ptr<ZirizBee> bee = MakeBee(points);
    bee->currentSet = 5;
    bee->returnTarget = 1;
    // State 3 does not last here: since the return target is a hive, the call ends in state 6 and
    // moves currentSet from 5 to 1.
    bee->SetState(3);
    ASSERT_EQ(bee->state, 6);
    EXPECT_EQ(bee->currentSet, 1);
    // Hive1's segments cover x 630 to 650 and y 120 to 125. The gathering point may lie 17 below
    // or 11 above that range in x, and 29 below or 35 above it in y.
    EXPECT_GE(bee->to.x, 613.0f);
    EXPECT_LE(bee->to.x, 661.0f);
    EXPECT_GE(bee->to.y, 91.0f);
    EXPECT_LE(bee->to.y, 160.0f);
    EXPECT_FLOAT_EQ(bee->to.z, -100.0f);
    std::vector<int> seen;
    for (int i = 0; i < 2000 && bee->state != 0; ++i) {
        bee->UpdateFlight(0.05f);
        // Only changes are recorded, and only after the update, so the final 0 that ends the loop
        // is still included. The expected path is 6 to the gathering point, 7 along the curve, 4
        // into the hive and 0 at home.
        if (seen.empty() || seen.back() != bee->state)
            seen.push_back(bee->state);
        ASSERT_TRUE(BeeFinite(bee->position));
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 7, 4, 0}));
}

TEST_F(RanchBee, SendingAPeepingBeeToItsOwnHiveKeepsItWhereItIs)
{
    SeedRandom(4);
    CreaturePoints points = BeeRanchSets();
    for (int state : {1, 2}) {
        std::unique_ptr<ZirizBee> bee = MakeBee(points);
        bee->SetState(state);
        // A copy taken before the call. Hiding the bee in its own hive must change the state
        // without moving it.
        const Vector3 at = bee->position;
        bee->SendTo(bee->currentSet);
        EXPECT_EQ(bee->state, 0);
        EXPECT_EQ(bee->position, at);
    }
}

TEST_F(RanchBee, HomeWithStayHomeReportsHomeAndAHeldBeeNeverLeaves)
{
    SeedRandom(8);
    CreaturePoints points = BeeRanchSets();
    std::unique_ptr<ZirizBee> bee = MakeBee(points);
    bee->stayHome = true;
    bee->SetState(4);
    int homeFrames = 0;
    for (int i = 0; i < 100; ++i)
        if (bee->UpdateFlight(0.05f))
            ++homeFrames;
        else
            EXPECT_EQ(homeFrames, 0) << "home is reported every frame once reached";
    // A hundred frames are 5 s. More than 80 at home means that going in took less than a second,
    // and the else branch above checks that no frame after the first report says otherwise.
    EXPECT_GT(homeFrames, 80);
    EXPECT_EQ(bee->state, 0);

    std::unique_ptr<ZirizBee> held = MakeBee(points);
    // Being held is different from staying home: the bee sits in state 0 for 100 s but does not
    // report itself home, because stayHome is not set.
    held->held = true;
    for (int i = 0; i < 2000; ++i)
        EXPECT_FALSE(held->UpdateFlight(0.05f));
    EXPECT_EQ(held->state, 0);
}

TEST_F(RanchBee, TheCursorStartlesACrawlingBeeAndIsLookedAtFromFurther)
{
    CreaturePoints points = BeeRanchSets();
    int moved = 0, stayed = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        std::unique_ptr<ZirizBee> bee = MakeBee(points);
        bee->currentSet = 5;
        bee->SetState(16);
        // Placed after SetState so that the distances are known. The cursor at (330, 350) is about
        // 36 away and only draws a look, while (305, 335) is about 7 away and can startle the bee.
        bee->x = 300.0f;
        bee->y = 330.0f;
        bee->MouseMove(IPoint(330, 350));
        EXPECT_EQ(bee->state, 16);
        EXPECT_EQ(bee->eye.lookMode, 2);
        bee->MouseMove(IPoint(305, 335));
        if (bee->state == 16) {
            ++stayed;
        } else {
            ++moved;
            EXPECT_TRUE(bee->state == 10 || bee->state == 3 || bee->state == 6) << bee->state;
        }
    }
    // About one bee in ten ignores the cursor: 30 of 300 seeds. For this chance the standard
    // deviation is about 5, so 15 is a wide margin.
    EXPECT_NEAR(stayed, 30, 15);
    // A bee the swarm sent is not startled.
    SeedRandom(2);
    std::unique_ptr<ZirizBee> sent = MakeBee(points);
    sent->currentSet = 5;
    sent->SetState(16);
    // Set 0 is a real target, Hive0, and not a mark for none. Code that tests returnTarget must
    // therefore not treat 0 as unset.
    sent->returnTarget = 0;
    sent->x = 300.0f;
    sent->y = 330.0f;
    sent->MouseMove(IPoint(301, 331));
    EXPECT_EQ(sent->state, 16);
    EXPECT_FALSE(sent->IsUnderMouse());
}

TEST_F(RanchBee, TheTiltFollowsTheSpeedAndAFrameWithoutTimeKeepsIt)
{
    SeedRandom(6);
    CreaturePoints points = BeeRanchSets();
    std::unique_ptr<ZirizBee> bee = MakeBee(points);
    bee->currentSet = 5;
    bee->SetState(14);
    // The long duration keeps the state from ending, and the reset wobble adds nothing to x, so
    // the tilt comes from the planned displacement alone.
    bee->stateDuration = 100.0f;
    bee->wobble.Reset();
    // A lag of 4 made up in 0.02 s is a speed of 200 per second to the right, which gives a tilt
    // of -10.
    bee->x = bee->from.x - 4.0f;
    bee->UpdateFlight(0.02f);
    EXPECT_NEAR(bee->tilt, -10.0f, 1e-3f);
    bee->x = bee->from.x + 50.0f;
    // With no elapsed time a jump of 50 has no speed that can be computed. The old tilt must stay,
    // as a division by zero would make it infinite.
    bee->UpdateFlight(0.0f);
    EXPECT_NEAR(bee->tilt, -10.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(bee->tilt));
}

TEST_F(RanchBee, WithoutHivesOrStartPointsTheBeeStaysHome)
{
    SeedRandom(12);
    CreaturePoints closed = BeeRanchSets(false);
    // These states need an open hive, so with all three closed each request has to fall back to
    // state 0.
    for (int state : {5, 6, 11}) {
        std::unique_ptr<ZirizBee> bee = MakeBee(closed);
        bee->SetState(state);
        EXPECT_EQ(bee->state, 0) << state;
    }
    // No start point anywhere: where it is, unseen, and never a NaN.
    CreaturePoints bare = BeeRanchSets(false, false);
    std::unique_ptr<ZirizBee> bee = MakeBee(bare);
    // The meadow, the field and the flower beds are still enabled, but none of them may serve as a
    // place to start. The set is -1 then, and code that indexes the sets must check for it.
    EXPECT_EQ(bee->currentSet, -1);
    bee->x = 77.0f;
    bee->position = Vector3(77.0f, 88.0f, 0.0f);
    bee->SetState(3);
    EXPECT_EQ(bee->state, 0);
    EXPECT_FLOAT_EQ(bee->x, 77.0f);
    for (int i = 0; i < 2000; ++i) {
        bee->UpdateFlight(0.05f);
        ASSERT_TRUE(BeeFinite(bee->position));
    }
}

// ---- the swarm -------------------------------------------------------------------------------------------

namespace {

class SwarmTest : public ::testing::Test
{
protected:
    controlstest::PictureShelf shelf;
    // Type 0 bees are written before type 1 bees, so BeeAt(i) is of type 0 for i below typeZero.
    // The tests pick bees by index on that basis.
    void Load(int typeZero, int typeOne = 0)
    {
        std::string xml = "<BeeSettings>";
        for (int i = 0; i < typeZero; ++i)
            xml += "<Bee type='0'/>";
        for (int i = 0; i < typeOne; ++i)
            xml += "<Bee type='1'/>";
        xml += "</BeeSettings>";
        BeeDoc doc(xml);
        swarm.LoadFromXml(doc.Root(), &points);
    }
    // Declared before the swarm, so it is destroyed after the swarm, whose bees were given its
    // address.
    CreaturePoints points = BeeRanchSets();
    BeeSwarm swarm;
};

} // namespace

TEST_F(SwarmTest, OnlyTheFirstSendCountBeesFly)
{
    SeedRandom(14);
    Load(5);
    swarm.enabled = true;
    // A long pause keeps the swarm from planning during the test. What remains is the plain
    // update, seen in stateTime, which advances only for the bees below sendCount, 2 by default.
    swarm.pause = 1000.0f;
    std::vector<float> before;
    for (ZirizBee* bee : swarm.bees)
        before.push_back(bee->stateTime);
    swarm.Update(0.5f);
    EXPECT_NE(swarm.BeeAt(0)->stateTime, before[0]);
    EXPECT_NE(swarm.BeeAt(1)->stateTime, before[1]);
    for (int i = 2; i < 5; ++i)
        EXPECT_FLOAT_EQ(swarm.BeeAt(i)->stateTime, before[static_cast<std::size_t>(i)]);
    // A second load replaces the bees.
    Load(2, 1);
    // Two and one make three. Adding to the five bees already there would give eight.
    EXPECT_EQ(swarm.Count(), 3);
    TiXmlElement parent("BeeSettings");
    swarm.SaveToXml(&parent);
    std::vector<std::string> types;
    for (TiXmlElement* bee = parent.FirstChildElement("Bee"); bee; bee = bee->NextSiblingElement("Bee")) {
        EXPECT_STREQ(bee->Attribute("name"), "bee");
        types.push_back(bee->Attribute("type"));
    }
    EXPECT_EQ(types, (std::vector<std::string>{"0", "0", "1"}));
}

TEST_F(SwarmTest, TheHiveBoughtShowsTwoOrThreeBeesAtOneHiveAndARecallSendsThemAll)
{
    int three = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        SeedRandom(seed);
        Load(5, 1);
        swarm.AcceptMessage(Message("HiveStartBuy"));
        EXPECT_FALSE(swarm.enabled);
        for (ZirizBee* bee : swarm.bees)
            EXPECT_FALSE(bee->visible);
        swarm.AcceptMessage(Message("HiveEndBuy"));
        EXPECT_TRUE(swarm.enabled);
        // sendCount is drawn when the purchase ends, and about one seed in five gives 3. The bees
        // from that index on stay hidden, including the type 1 bee at index 5.
        const int shown = swarm.sendCount;
        ASSERT_TRUE(shown == 2 || shown == 3);
        three += shown == 3;
        for (int i = 0; i < 6; ++i) {
            ZirizBee* bee = swarm.BeeAt(i);
            EXPECT_EQ(bee->visible, i < shown) << i;
            if (i < shown) {
                EXPECT_EQ(bee->state, 0);
                EXPECT_EQ(bee->currentSet, swarm.BeeAt(0)->currentSet);
                EXPECT_TRUE(points.IsHiveSet(bee->currentSet));
            }
        }
    }
    EXPECT_NEAR(three, 20, 10);

    // The recall at the end of the pause reaches every bee of type 0.
    swarm.pauseTime = swarm.pause;
    swarm.waiting = true;
    swarm.Update(0.01f);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(swarm.BeeAt(i)->stayHome) << i;
    EXPECT_FALSE(swarm.BeeAt(5)->stayHome);
    // Sets 0 to 4 are the hives and the start points. The flower beds, 5 and 6, are not places to
    // call the swarm back to.
    EXPECT_TRUE(swarm.chosenSet >= 0 && swarm.chosenSet <= 4);
}

TEST_F(SwarmTest, ThePauseRunsOnlyWhileEnabledAndWithoutBeesEveryUpdatePlans)
{
    SeedRandom(31);
    BeeSwarm fresh;
    EXPECT_GE(fresh.pause, 100.0f);
    EXPECT_LT(fresh.pause, 150.0f);
    EXPECT_EQ(fresh.sendCount, 2);
    // This swarm was never enabled, so even 500 s, far beyond its longest pause, add nothing to
    // pauseTime.
    fresh.Update(500.0f);
    EXPECT_FLOAT_EQ(fresh.pauseTime, 0.0f);

    // No bee of type 0: all are home at once, so each update plans.
    Load(0, 2);
    swarm.enabled = true;
    swarm.Update(0.0f);
    const bool rested = swarm.waiting;
    EXPECT_TRUE(rested || swarm.pause >= 100.0f);
    swarm.waiting = false;
    const float before = swarm.pause;
    // A plan may leave the pause as it was, so up to 20 are made. The waiting flag is cleared
    // before each one, as otherwise the update would sit out the pause instead of planning.
    for (int i = 0; i < 20 && swarm.pause == before; ++i) {
        swarm.waiting = false;
        swarm.Update(0.0f);
    }
    EXPECT_NE(swarm.pause, before);
}

TEST_F(SwarmTest, RainHoldsEveryBeeInAHiveAndResumeSendsThemHome)
{
    SeedRandom(17);
    Load(3, 1);
    swarm.AcceptMessage(Message("HiveEndBuy"));
    for (int i = 0; i < 400; ++i)
        swarm.Update(0.05f);
    // The 20 s before this let the bees spread out. The stop has to catch them wherever they are,
    // the type 1 bee included, and put them all in state 11.
    swarm.StopForQuest();
    EXPECT_TRUE(swarm.IsStopped());
    EXPECT_FLOAT_EQ(swarm.pause, 1000.0f);
    for (ZirizBee* bee : swarm.bees) {
        EXPECT_TRUE(bee->held);
        EXPECT_TRUE(bee->state == 11) << bee->state;
    }
    swarm.Resume();
    EXPECT_FALSE(swarm.IsStopped());
    for (ZirizBee* bee : swarm.bees) {
        EXPECT_FALSE(bee->held);
        EXPECT_EQ(bee->state, 0);
    }
    // Resume without a stop also sends every bee home.
    swarm.BeeAt(0)->SetState(16);
    // Nothing is stopped at this point, but the call still takes the bee from state 16 to 0, so
    // Resume must not return early when there was no stop.
    swarm.Resume();
    EXPECT_EQ(swarm.BeeAt(0)->state, 0);
}

TEST_F(SwarmTest, AChangedSetSendsTheBeesAtItOff)
{
    SeedRandom(19);
    Load(2);
    ZirizBee* flower = swarm.BeeAt(0);
    flower->currentSet = 5;
    flower->SetState(16);
    ZirizBee* home = swarm.BeeAt(1);
    home->currentSet = 1;
    home->SetState(1);
    swarm.SendMessageToBees("Flowers");
    EXPECT_EQ(flower->state, 10);
    swarm.SendMessageToBees("Hive1");
    EXPECT_EQ(home->state, 0);
    // The peeping bee leaves for a start point although Hive0 and Hive2 are still open.
    EXPECT_TRUE(points.IsStartPointSet(home->currentSet));
    EXPECT_EQ(swarm.ChangedSets(), (std::vector<std::string>{"Flowers", "Hive1"}));
}

// ---- the quest bee -------------------------------------------------------------------------------------------

namespace {

using auratest::AuraTest;
using auratest::Strings;

class QuestBeeTest : public AuraTest
{
protected:
    // Each bee's step sends the bee's own name to the door, so DoorHeard tells which bee ran its
    // step. The step accepts only the item Smoke.
    static std::string Bees(int count, bool withStep = true)
    {
        std::string xml;
        for (int i = 0; i < count; ++i) {
            const std::string step = withStep ? "<OnUseMessages><message from='Smoke' message='use'>"
                                                "<message to='Door' message='Bee" + std::to_string(i) + "'/>"
                                                "</message></OnUseMessages>"
                                              : "";
            xml += Item("QuestBee", "Bee" + std::to_string(i), "",
                        "<bee_attributes><pos0 x='100' y='100'/><pos1 x='300' y='200'/></bee_attributes>" + step);
        }
        return xml;
    }
    // The pointers belong to the controller and are valid only until it loads another quest or is
    // reset. The cast relies on Bees making nothing but QuestBee items.
    std::vector<QuestBee*> LoadBees(int count)
    {
        QuestController& c = Load(Bees(count) + Door());
        std::vector<QuestBee*> bees;
        for (int i = 0; i < count; ++i)
            bees.push_back(static_cast<QuestBee*>(c.FindItem("Bee" + std::to_string(i))));
        return bees;
    }
    // A release with the held item over the bee.
    void Use(QuestBee& bee, const IPoint& offset = IPoint(23, -20))
    {
        const IPoint at(static_cast<int>(bee.position.x) + offset.x, static_cast<int>(bee.position.y) + offset.y);
        // The shared cursor is moved together with the events, so code that reads either one sees
        // the same point.
        Core::InputState::mousePos = at;
        bee.MouseMove(at);
        bee.MouseUp(at);
    }
    auratest::AuraHub& Ranch()
    {
        return static_cast<auratest::AuraHub&>(*Core::guiManager().getLayer("Garden")->getWidget("Garden"));
    }
};

} // namespace

TEST_F(QuestBeeTest, TheFifthChaseSpendsTheItemRunsItsStepAndOpensTheHive)
{
    SeedRandom(23);
    hub->heard.clear();
    std::vector<QuestBee*> bees = LoadBees(5);
    hub->held = "Smoke";
    for (int i = 0; i < 4; ++i) {
        Use(*bees[static_cast<std::size_t>(i)]);
        EXPECT_EQ(bees[static_cast<std::size_t>(i)]->mode, QuestBee::Chased);
    }
    EXPECT_TRUE(hub->heard.empty());
    EXPECT_TRUE(DoorHeard().empty());
    EXPECT_EQ(sounds.played, Strings(4, "quest4_items_chase_bee"));
    // The count begins at 5 and four chases leave 1. Until it reaches 0 no step runs and the item
    // is not reported as used, although each chase plays its sound.
    EXPECT_EQ(QuestBee::seatedCount, 1);

    // Gives Smoke an earlier status, so that the change to "used" by the last chase can be seen.
    controller->RegisterItemStatus("Smoke", "find item", "find");
    sounds.played.clear();
    Use(*bees[4]);
    EXPECT_EQ(hub->heard, (Strings{"ItemUsed Smoke", "HiveQuestEnd"}));
    EXPECT_EQ(DoorHeard(), (Strings{"Bee4"}));
    EXPECT_EQ(sounds.played, (Strings{"quest4_items_chase_bee", "quest_item_aura"}));
    EXPECT_EQ(Script(), "Pers Smoke Bee4 true;");
    EXPECT_EQ(controller->itemStatus["Smoke"].status, "used");
    EXPECT_EQ(controller->itemStatus["Bee4"].status, "useall");
    ASSERT_FALSE(Ranch().heard.empty());
    EXPECT_EQ(Ranch().heard.back(), "OpenHive");

    // A bee already flying off takes no second use.
    hub->heard.clear();
    Use(*bees[0]);
    EXPECT_TRUE(hub->heard.empty());
    // The repeated use of the first bee must not lower the count again, or it would drop to -1.
    EXPECT_EQ(QuestBee::seatedCount, 0);
}

TEST_F(QuestBeeTest, TheCountIsFiveWhateverTheNumberOfBees)
{
    for (int count : {3, 7}) {
        SCOPED_TRACE(count);
        SeedRandom(29);
        // Destroys the previous quest and its bees before the next one loads. The seated count is
        // shared by all bees, so the second round shows that it starts again at 5.
        controller.reset();
        std::vector<QuestBee*> bees = LoadBees(count);
        hub->held = "Smoke";
        for (std::size_t i = 0; i < bees.size() && i < 5; ++i)
            Use(*bees[i]);
        int used = 0;
        for (const std::string& line : hub->heard)
            used += line == "ItemUsed Smoke";
        // Three bees bring the count only to 2, so the item is never spent. With seven, the fifth
        // bee ends it while two are still seated.
        EXPECT_EQ(used, count == 3 ? 0 : 1);
        if (count == 7) {
            EXPECT_EQ(DoorHeard(), (Strings{"Bee4"}));
        }
    }
}

TEST_F(QuestBeeTest, AClickCountsOnlyNearTheBeeAndWithTheStepsItem)
{
    SeedRandom(37);
    std::vector<QuestBee*> bees = LoadBees(1);
    QuestBee& bee = *bees[0];
    hub->held = "Smoke";
    // Measured from (23, -20), these points lie 31, 31, about 30.5 and 31 away and miss. The point
    // (23, 8) used further down is 28 away and hits, so the reach ends between those distances.
    for (const IPoint& miss : {IPoint(23, 11), IPoint(54, -20), IPoint(0, 0), IPoint(-8, -20)}) {
        Use(bee, miss);
        EXPECT_EQ(bee.mode, QuestBee::Seated) << miss.x << "," << miss.y;
    }
    hub->held = "Key";
    Use(bee);
    EXPECT_EQ(bee.mode, QuestBee::Seated);
    EXPECT_TRUE(sounds.played.empty());
    hub->held = "Smoke";
    Use(bee, IPoint(23, 8));
    EXPECT_EQ(bee.mode, QuestBee::Chased);
    EXPECT_EQ(bee.GetHintPoint(), IPoint(static_cast<int>(bee.position.x + 15.0f),
                                         static_cast<int>(bee.position.y + 15.0f)));

    // Flying off below the screen, then gone: not shown, not drawn.
    for (int i = 0; i < 2000 && bee.mode != QuestBee::Gone; ++i) {
        bee.Update(0.05f);
        ASSERT_TRUE(BeeFinite(bee.position));
    }
    EXPECT_EQ(bee.mode, QuestBee::Gone);
    // The stored show state does not change when the bee is gone. IsShown also has to take the
    // mode into account.
    EXPECT_EQ(bee.showState, "SHOW");
    EXPECT_FALSE(bee.IsShown());
    // The sum of y and yBound must equal the bee's depth, so yBound has to be updated whenever y
    // or z moves.
    EXPECT_FLOAT_EQ(bee.y + bee.yBound, bee.position.z);
}

TEST_F(QuestBeeTest, ACrawlTogglesTheLegsAtOnceThenAfterTheirDuration)
{
    SeedRandom(41);
    std::vector<QuestBee*> bees = LoadBees(1);
    QuestBee& bee = *bees[0];
    bee.action = QuestBee::Crawl;
    bee.actionTime = 0.0f;
    // Long enough to keep the crawl going while the legs are observed. The zero legsDuration below
    // makes the first update toggle them at once.
    bee.actionDuration = 100.0f;
    bee.legsTime = 0.0f;
    bee.legsDuration = 0.0f;
    bee.body.SetShowFlag(true);
    bee.Update(0.01f);
    EXPECT_FALSE(bee.body.GetShowFlag());
    EXPECT_GE(bee.legsDuration, 0.3f);
    EXPECT_LT(bee.legsDuration, 0.7f);
    const float hidden = bee.legsDuration;
    int frames = 0;
    while (!bee.body.GetShowFlag() && frames < 1000) {
        bee.Update(0.01f);
        ++frames;
    }
    // The legs must return after the time drawn when they were hidden, give or take two frames.
    // The next interval, with the legs shown, is much longer: 8 to 15 s.
    EXPECT_NEAR(frames * 0.01f, hidden, 0.02f);
    EXPECT_GE(bee.legsDuration, 8.0f);
    EXPECT_LT(bee.legsDuration, 15.0f);
    // The bee stays in its area while seated.
    for (int i = 0; i < 3000; ++i) {
        bee.Update(0.05f);
        // The area spans x 100 to 300, and the bee may stray at most 45 beyond either edge during
        // 150 s.
        ASSERT_GE(bee.x, 100.0f - 45.0f);
        ASSERT_LE(bee.x, 300.0f + 45.0f);
    }
}

TEST_F(QuestBeeTest, ABeeWithoutAnAreaIsReportedOnceAndSitsAtTheOrigin)
{
    SeedRandom(43);
    hub->heard.clear();
    QuestController& c = Load(Item("QuestBee", "A") + Item("QuestBee", "B") +
                              Item("QuestBee", "C", "", "<bee_attributes><pos0 x='40' y='60'/></bee_attributes>"));
    const std::string text = log.Text();
    std::size_t lines = 0;
    for (std::size_t at = text.find("bee_attributes"); at != std::string::npos; at = text.find("bee_attributes", at + 1))
        ++lines;
    // Both A and B lack the element, yet the log mentions it once, so the report is not repeated
    // for each bee.
    EXPECT_EQ(lines, 1u);
    QuestBee& a = static_cast<QuestBee&>(*c.FindItem("A"));
    EXPECT_EQ(a.corner0, Vector3());
    EXPECT_EQ(a.corner1, Vector3());
    QuestBee& only = static_cast<QuestBee&>(*c.FindItem("C"));
    EXPECT_EQ(only.corner0, Vector3(40.0f, 60.0f, 0.0f));
    // With only pos0 given, both corners take its value and the area shrinks to a single point.
    EXPECT_EQ(only.corner1, Vector3(40.0f, 60.0f, 0.0f));
    for (int i = 0; i < 200; ++i)
        c.Update(0.05f);
    EXPECT_TRUE(BeeFinite(a.position));

    TiXmlElement saved("Item");
    a.SaveState(&saved);
    // The saved number is the shared count, still 5 because no bee was chased, and not the three
    // bees in this quest.
    EXPECT_STREQ(saved.Attribute("seat_bee_count"), "5");
}

TEST_F(QuestBeeTest, EachBeeStopsTheHivesOwnBees)
{
    SeedRandom(47);
    questtest::WriteQuestFile("<Quest name='Q' scriptName='QTest'>" + Bees(2) + "</Quest>");
    controller.reset(new QuestController());
    // The record is cleared directly before LoadQuest, so the count covers only what loading
    // sends. Each of the two bees sends its own stop, so the receiver must accept repeated stops.
    hub->heard.clear();
    controller->LoadQuest("Q");
    int stops = 0;
    for (const std::string& line : hub->heard)
        stops += line == "HiveStopForQuest";
    EXPECT_EQ(stops, 2);
}
