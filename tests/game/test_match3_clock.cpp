// The match-3 level clock (its thresholds, relax mode, locking, the time
// parameters) and the board's frame pieces (their rectangles and texture
// windows, fades and pauses).
#include "Match3TestSupport.h"

#include "base/GameInfo.h"
#include "GameTestSupport.h"
#include "match3/Match3Tutorial.h"

#include "core/LuaBridge.h"
#include "gui/GuiBindings.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include <tinyxml.h>

namespace {

// The screen widget's stand-in: notes what the clock tells it.
class Parent : public GUI::Widget
{
public:
    Parent() : GUI::Widget("Match3") {}
    // Only the publisher is kept, so a test can tell which messages came and in what order, but
    // not what data they carried.
    void AcceptMessage(const Message& message) override { received.push_back(message.getPublisher()); }
    std::vector<std::string> received;
};

// Members are destroyed in reverse order: the clock goes before the document it was built from,
// the parent that lists it as a child, and the recorders. TearDown runs earlier still, so the
// script state closes while the clock exists.
struct Clock : ::testing::Test {
    m3test::RecordingSounds sounds;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
    m3test::RecordingTutorial tutorial;
    Parent parent;
    TiXmlDocument doc;
    std::unique_ptr<Match3Clock> clock;
    lua_State* L = nullptr;

    void SetUp() override
    {
        // These settings are global and outlive a test. The 77 is a marker: as long as it can
        // still be read back, the clock has not written its remaining time.
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfo.setLocalFloat("LevelTimeAfter", 77.0f);
        doc.Parse("<Clock name=\"clock\"><money time=\"2.5\"/>"
                  "<statistic widget=\"Statistic\" layer=\"Match3Statistic\"/></Clock>");
        clock.reset(new Match3Clock(doc.RootElement()));
        parent.AddChild(clock.get());
        L = Core::OpenLuaState();
        Core::RegisterMessageScriptClasses(L);
        // The script function counts its calls and keeps the last message as publisher/data, which
        // lets a test check both how often the clock called it and with what.
        RunLuaString("calls = 0\n"
                     "function CustomersMatch3Logic(m) calls = calls + 1; last = m:getPublisher() .. '/' .. "
                     "m:getData() end");
    }
    // The switches are put back because the next test shares the same global objects.
    void TearDown() override
    {
        Core::CloseLuaState();
        gameInfo.setLocalBool("RelaxMode", false);
        gameInfoInstance->setGlobalBool("DevMode", false);
    }

    std::vector<std::string> TutorialNames() const
    {
        std::vector<std::string> names;
        for (const Message& m : tutorial.received)
            names.push_back(m.getPublisher());
        return names;
    }
    // The value travels through the script global "result". Wrapping it in tostring turns nil into
    // the text "nil"; without that, lua_tostring would return null and building the std::string
    // would be undefined. The pop leaves the Lua stack as it was.
    std::string Lua(const char* expression)
    {
        RunLuaString(std::string("result = tostring(") + expression + ")");
        lua_getglobal(L, "result");
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(Clock, HalfTimeThirtyAndTwentyPercentAndTheEnd)
{
    EXPECT_EQ(clock->getName(), "clock");
    EXPECT_FLOAT_EQ(clock->moneyTime, 2.5f);
    EXPECT_EQ(clock->statistic, nullptr);

    clock->SetLevelTime(10.0f);
    clock->Start();
    // Start itself sends the lock message. The unlock message follows only once less than half of
    // the time is left.
    EXPECT_EQ(TutorialNames(), (std::vector<std::string>{"TutorialMatch3TimerLock"}));

    clock->Update(4.9f);  // 51 % left
    EXPECT_EQ(tutorial.received.size(), 1u);
    clock->Update(0.2f);  // 49 %
    EXPECT_EQ(TutorialNames().back(), "TutorialMatch3TimerUnlock");
    EXPECT_EQ(Lua("calls"), "0");
    // 7.1 s are used and 2.9 s of 10 are left, so the 30 % threshold is crossed and the script is
    // called once. The later updates must not call it again.
    clock->Update(2.0f);  // 29 %
    EXPECT_EQ(Lua("calls"), "1");
    EXPECT_EQ(Lua("last"), "OnFinishClockTime/any");
    EXPECT_EQ(sounds.Count("tiktak1"), 0);
    clock->Update(1.0f);  // 19 %
    EXPECT_EQ(sounds.Count("tiktak1"), 1);
    clock->Update(0.1f);  // still ticking
    EXPECT_EQ(sounds.Count("tiktak1"), 1);
    // The tick is started again only when it is no longer playing. Ending it by hand makes the
    // next update below 20 % start it a second time.
    sounds.StopAll();
    clock->Update(0.1f);  // the tick ended: again
    EXPECT_EQ(sounds.Count("tiktak1"), 2);
    // Each running update stores the time left: 10 − 8.3 = 1.7 s here.
    EXPECT_FLOAT_EQ(gameInfo.getLocalFloat("LevelTimeAfter", 0.0f), clock->GetTimeLeft());
    EXPECT_TRUE(parent.received.empty());

    clock->Update(2.0f);  // −0.3 s
    EXPECT_EQ(parent.received, (std::vector<std::string>{"time is over"}));
    EXPECT_EQ(sounds.Count("TimeIsOver"), 1);
    EXPECT_TRUE(clock->IsTimeOver());
    // The overshoot is stored as it is, not cut to zero. The tolerance covers the rounding of
    // seven float subtractions.
    EXPECT_NEAR(gameInfo.getLocalFloat("LevelTimeAfter", 0.0f), -0.3f, 1e-4f);
    // From then on only the elapsed time moves; nothing is sent twice.
    clock->Update(1.0f);
    EXPECT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(tutorial.received.size(), 2u);
    EXPECT_EQ(Lua("calls"), "1");

    // Under the name TimeLeft the reply carries the time used, in whole seconds: 10.3 s up to the
    // end plus 1.0 s after it, cut to 11.
    Message times = clock->GetTimeParameters(Message("Get Time Parameters"));
    EXPECT_EQ(times.getPublisher(), "Time Parameters");
    EXPECT_EQ(times.getVariables().getInt("TimeLeft"), 11);  // 11.3 s used
    EXPECT_EQ(times.getVariables().getInt("LevelTime"), 10);
    // A query the clock does not know gets an empty message.
    EXPECT_EQ(clock->GetTimeParameters(Message("Other")).getPublisher(), "");
}

TEST_F(Clock, InRelaxModeTheTimeNeverRunsOut)
{
    gameInfo.setLocalBool("RelaxMode", true);
    clock->SetLevelTime(10.0f);
    clock->Start();
    // 4 s of 10 are left, so the half-time message is sent in relax mode as well; only the later
    // warnings are left out.
    clock->Update(6.0f);
    EXPECT_EQ(TutorialNames().back(), "TutorialMatch3TimerUnlock");
    clock->Update(3.9f);  // 1 %: no script call, no ticking
    // 0.1 − 0.2 = −0.1 s, and a tenth of the level time added gives −0.1 + 1.0 = 0.9 s.
    clock->Update(0.2f);  // below zero: a tenth of the level time back
    EXPECT_NEAR(clock->GetTimeLeft(), 0.9f, 1e-4f);
    EXPECT_EQ(Lua("calls"), "0");
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_TRUE(parent.received.empty());

    // A bonus level is never relaxed.
    gameInfo.SetBonusLevel(true);
    // RelaxMode is still on, so the bonus flag alone decides that the time may run out.
    clock->SetLevelTime(10.0f);
    clock->Start();
    clock->Update(10.5f);
    // The flag is global and TearDown does not clear it, so it is put back before the check.
    gameInfo.SetBonusLevel(false);
    EXPECT_EQ(parent.received, (std::vector<std::string>{"time is over"}));
}

TEST_F(Clock, LockedStoppedAndWithoutTime)
{
    // Never started: nothing at all.
    clock->SetLevelTime(10.0f);
    clock->Update(5.0f);
    EXPECT_FLOAT_EQ(clock->GetTimeLeft(), 10.0f);
    // The update before Start must not count as used time either; otherwise the value of 3 checked
    // further down would be 8.
    EXPECT_EQ(clock->elapsed, 0.0f);
    EXPECT_TRUE(clock->IsStopped());

    // Locked: the time left stays, the time used grows; nothing is written.
    clock->Start();
    clock->SetLocked(true);
    clock->Update(3.0f);
    EXPECT_FLOAT_EQ(clock->GetTimeLeft(), 10.0f);
    EXPECT_EQ(clock->GetTimeParameters(Message("Get Time Parameters")).getVariables().getInt("TimeLeft"), 3);
    // The marker from SetUp is still there: neither the update before Start nor the locked one
    // stored a time.
    EXPECT_FLOAT_EQ(gameInfo.getLocalFloat("LevelTimeAfter", 0.0f), 77.0f);

    // The ticking quietens while locked and comes back to full volume for a
    // new level and at the stop.
    clock->SetLocked(false);
    // 1.5 s of 10 are left, below 20 %, so the ticking starts. It has to be playing before the
    // lock for the fade to be seen.
    clock->Update(8.5f);
    ASSERT_EQ(sounds.Count("tiktak1"), 1);
    clock->SetLocked(true);
    clock->SetLevelTime(10.0f);
    clock->Stop();
    // The three fades come from the lock, the new level time and the stop, in that order. The
    // earlier lock and unlock added none, as nothing was ticking then.
    ASSERT_EQ(sounds.fades.size(), 3u);
    EXPECT_FLOAT_EQ(sounds.fades[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(sounds.fades[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(sounds.fades[2].volume, 1.0f);
    EXPECT_EQ(sounds.fades[0].time, 0.0f);
    EXPECT_EQ(clock->GetTimeLeft(), 0.0f);
    EXPECT_TRUE(clock->IsStopped());
    EXPECT_EQ(TutorialNames().back(), "TutorialMatch3TimerLock");

    // A level without time: the share left is whole and nothing happens.
    clock->SetLevelTime(0.0f);
    // Zero divided by zero would give NaN. A share of 1 lies above every threshold, so no warning
    // can be set off.
    EXPECT_FLOAT_EQ(clock->GetTimeLeftFraction(), 1.0f);
    const std::size_t told = tutorial.received.size();
    clock->Start();
    clock->Update(1.0f);
    // The one new message is the lock sent by Start; no unlock follows, and no end of time is
    // reported although no time is left.
    EXPECT_EQ(tutorial.received.size(), told + 1);
    EXPECT_TRUE(parent.received.empty());
    // Used time is counted even in a level without time, and the 11.5 s of the level before are
    // gone.
    EXPECT_FLOAT_EQ(clock->elapsed, 1.0f);
}

TEST_F(Clock, DeveloperKeysChangeTheTimeScale)
{
    clock->SetLevelTime(100.0f);
    clock->Start();
    clock->AcceptMessage(Message("KeyPress", "-145"));
    clock->Update(1.0f);
    EXPECT_FLOAT_EQ(clock->elapsed, 1.0f);  // not in developer mode

    gameInfoInstance->setGlobalBool("DevMode", true);
    clock->AcceptMessage(Message("KeyPress", "-145"));
    clock->Update(1.0f);
    // The key makes time run three times as fast: 1.0 s from before plus 3 × 1.0 s. The time left
    // shrinks by the same scaled amount, 100 − 4 = 96.
    EXPECT_FLOAT_EQ(clock->elapsed, 4.0f);
    EXPECT_FLOAT_EQ(clock->GetTimeLeft(), 96.0f);
}

// ---- frame pieces --------------------------------------------------------------------

struct Frames : ::testing::Test {
    m3test::FreshSettings fresh;
    Render::Texture texture;

    void SetUp() override
    {
        // Only the size matters here: it is the divisor that turns texture pixels into coordinates
        // from 0 to 1.
        texture.textureWidth = 256;
        texture.textureHeight = 128;
        // Settings hands out a reference to shared settings, so these writes reach each piece
        // built afterwards.
        FrameSetSettings& s = FadeRect::Settings(FadeRect::Scope);
        s.bigQuad = IRect(24, 24, 80, 80);
        s.smallQuad = IRect(150, 49, 30, 30);
        s.shift = 10;
        s.hx = s.hy = 22;
        s.texture = &texture;
        s.appearance = 0.4f;
        s.disappearance = 0.0f;
    }
};

TEST_F(Frames, EachFlagCodeGivesItsRectangleAndTextureWindow)
{
    struct Row {
        const char* flags;
        FRect rect;    // around the point (100, 200)
        FRect window;  // texture pixels
    };
    // Values are listed as x start, x end, y start, y end. A plain side is the point ± 22, as 78
    // to 122; the shift pushes one edge out by 10, as 68 = 100 − 22 − 10. The windows fit the same
    // sizes: 24 − 22 = 2 and 2 + 54 = 56 in the big quad, 150 − 22 = 128 and 128 + 44 = 172 in the
    // small one. Flags with no, all or two diagonal corners set give an empty piece.
    const Row rows[] = {
        {"0001", {68, 122, 168, 222}, {2, 56, 2, 56}},     {"0010", {78, 132, 168, 222}, {72, 126, 2, 56}},
        {"0100", {68, 122, 178, 232}, {2, 56, 72, 126}},   {"1000", {78, 132, 178, 232}, {72, 126, 72, 126}},
        {"0011", {78, 122, 168, 222}, {56, 72, 2, 56}},    {"1100", {78, 122, 178, 232}, {56, 72, 72, 126}},
        {"0101", {68, 122, 178, 222}, {2, 56, 56, 72}},    {"1010", {78, 132, 178, 222}, {72, 126, 56, 72}},
        {"0111", {78, 122, 178, 222}, {158, 202, 57, 101}}, {"1011", {78, 122, 178, 222}, {128, 172, 57, 101}},
        {"1101", {78, 122, 178, 222}, {158, 202, 27, 71}},  {"1110", {78, 122, 178, 222}, {128, 172, 27, 71}},
        {"0000", {}, {}}, {"0110", {}, {}}, {"1001", {}, {}}, {"1111", {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flags);
        FadeRect piece;
        // The pause is set before Build to show that building a piece keeps it.
        piece.SetPause(0.5f);
        FadeRect& built = piece.Build(IPoint(100, 200), r.flags[0] == '1', r.flags[1] == '1', r.flags[2] == '1',
                                      r.flags[3] == '1');
        EXPECT_EQ(&built, &piece);
        EXPECT_EQ(piece.state, FadeRect::Appearing);
        EXPECT_EQ(piece.pause, 0.5f);
        const FRect got = piece.GetRect();
        EXPECT_FLOAT_EQ(got.xStart, r.rect.xStart);
        EXPECT_FLOAT_EQ(got.xEnd, r.rect.xEnd);
        EXPECT_FLOAT_EQ(got.yStart, r.rect.yStart);
        EXPECT_FLOAT_EQ(got.yEnd, r.rect.yEnd);
        EXPECT_FLOAT_EQ(piece.uv.xStart, r.window.xStart / 256.0f);
        EXPECT_FLOAT_EQ(piece.uv.xEnd, r.window.xEnd / 256.0f);
        EXPECT_FLOAT_EQ(piece.uv.yStart, r.window.yStart / 128.0f);
        EXPECT_FLOAT_EQ(piece.uv.yEnd, r.window.yEnd / 128.0f);
    }
}

TEST_F(Frames, PausesHoldTheFadeAndAZeroLengthFadeEndsAtOnce)
{
    FadeRect piece;
    piece.Build(IPoint(0, 0), false, false, false, true);
    piece.SetPause(0.5f);
    piece.Update(0.3f);
    // The 0.1 s by which this update overshoots the pause is dropped, not handed on to the fade,
    // so the fade time is still 0.
    piece.Update(0.3f);  // the pause runs out in this update; nothing else moves
    EXPECT_EQ(piece.state, FadeRect::Appearing);
    EXPECT_EQ(piece.time, 0.0f);
    piece.Update(0.3f);
    EXPECT_EQ(piece.state, FadeRect::Appearing);
    // 0.3 + 0.2 = 0.5 s passes the appearance time of 0.4 s. The timer goes back to 0 so that the
    // next fade starts from its beginning.
    piece.Update(0.2f);
    EXPECT_EQ(piece.state, FadeRect::Shown);
    EXPECT_EQ(piece.time, 0.0f);

    piece.SetState(FadeRect::Disappearing);
    // The disappearance time is 0, so even an update of no length has to finish the fade.
    piece.Update(0.0f);
    EXPECT_EQ(piece.state, FadeRect::Hidden);

    // A shown piece waiting on a pause is simply shown.
    FadeRect shown;
    shown.SetState(FadeRect::Shown);
    shown.SetPause(1.0f);
    shown.Update(2.0f);
    shown.Update(2.0f);
    EXPECT_EQ(shown.state, FadeRect::Shown);
}

} // namespace
