// The hub's money counter and the floating price: counting steps and their
// timing, delays, flash and swell, counting only while drawn, the profile's
// "Cash", the key curves of the texts (kind 15 from its file), and both drawn
// offscreen.
#include "base/GameGlobals.h"
#include "controls/MoneyCounter.h"

#include "../render/TextTestUtil.h"
#include "HubTestSupport.h"

#include "core/DiskIndex.h"
#include "render/Font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace hubtest;

namespace {

// Fixture of the counter tests. Frame draws before it updates because an update counts only if a
// draw came since the update before; with the order turned round, the figure would lag a frame or
// hold.
class Money : public HubTest {
protected:
    // One frame of the hub: drawn at the origin, then updated.
    void Frame(MoneyCounter& c, float dt)
    {
        c.Draw(FPoint(0.0f, 0.0f));
        c.Update(dt);
    }
};

// Each step is a tenth of what is still missing, rounded down but at least 1: 100 missing gives
// 10, 90 gives 9, 81 gives 8, and from 18 on the steps are single. The 18 larger steps add up to
// 82 and the 18 single ones to the remaining 18, which makes 36 steps.
TEST_F(Money, CountingAHundredUpTakesThirtySixShrinkingStepsAndAtLeastNineTenthsOfASecond)
{
    // The counter reads "Cash" when it is constructed, so the profile has to be set first.
    gameInfo.setLocalInt("Cash", 0);
    MoneyCounter c;
    c.AddMoney(100, 0.0f);
    c.Draw(FPoint(0.0f, 0.0f));
    // Takes out the sounds recorded up to here, so that the count at the end covers the counting
    // steps alone.
    sounds.Take();
    std::vector<int> steps;
    float elapsed = 0.0f;
    int last = c.GetShownMoney();
    // The limit of five seconds ends the loop if the figure gets stuck; the comparison of the
    // steps then fails instead of the test hanging.
    while (c.GetShownMoney() != 100 && elapsed < 5.0f) {
        Frame(c, 0.01f);
        elapsed += 0.01f;
        if (c.GetShownMoney() != last)
            steps.push_back(c.GetShownMoney() - last);
        last = c.GetShownMoney();
    }
    const std::vector<int> expected = {10, 9, 8, 7, 6, 6, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1,
                                       1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(steps, expected);
    // Thirty-six steps in at least 0.9 s come to 0.025 s a step, so the 0.01 s frames used here
    // are short enough that a single frame cannot hide two steps.
    EXPECT_GE(elapsed, 0.9f);
    EXPECT_EQ(CountOf(sounds.Take(), "ChangeMoney"), 36);
    // The stored sum is the target and not the shown figure; AddMoney writes it to the profile.
    EXPECT_EQ(gameInfo.getLocalInt("Cash", -1), 100);
}

// The step is a tenth of the rest rounded down, so 10 and 11 both count in ones, upwards as well
// as downwards. The difference of 21 opens with a 2 and then has 19 left, which takes nineteen
// single steps.
TEST_F(Money, DifferencesOfTenAndElevenCountInSingleStepsExceptTheFirstOfEleven)
{
    struct Case {
        int from, to;
        std::vector<int> steps;
    } cases[] = {
        {0, 10, std::vector<int>(10, 1)},
        {0, 11, std::vector<int>(11, 1)},
        {11, 0, std::vector<int>(11, -1)},
        {0, 21, {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& k : cases) {
        gameInfo.setLocalInt("Cash", k.from);
        MoneyCounter c;
        // SetMoney changes the target and leaves the shown figure at k.from, so the steps can be
        // watched from there.
        c.SetMoney(k.to);
        std::vector<int> steps;
        for (int i = 0; i < 200 && c.GetShownMoney() != k.to; ++i) {
            const int before = c.GetShownMoney();
            // A frame of 0.03 s is longer than the pause between steps, yet it still yields one
            // step, so the recorded differences are single steps and not sums.
            Frame(c, 0.03f);
            if (c.GetShownMoney() != before)
                steps.push_back(c.GetShownMoney() - before);
        }
        EXPECT_EQ(steps, k.steps) << k.from << " to " << k.to;
    }
}

// Spending changes the sum and the profile at once; the delay holds back just the shown figure.
// Afterwards it counts down with the same tenth rule, but with a shorter pause between steps than
// when counting up.
TEST_F(Money, ASpendingDelayHoldsTheFigureThenItCountsDownAtMostOnceInFifteenMilliseconds)
{
    gameInfo.setLocalInt("Cash", 100);
    MoneyCounter c;
    c.SpendMoney(30, 0.5f);
    EXPECT_EQ(c.GetMoney(), 70);
    EXPECT_EQ(gameInfo.getLocalInt("Cash", -1), 70);
    float t = 0.0f;
    // Stops just short of the 0.5 s delay, so the figure must still read 100 in each of these
    // frames.
    for (; t < 0.49f; t += 0.01f) {
        Frame(c, 0.01f);
        ASSERT_EQ(c.GetShownMoney(), 100) << t;
    }
    // The held frames keep the flash too: nothing was added.
    EXPECT_FLOAT_EQ(c.GetFlash(), 0.0f);
    int steps = 0;
    float counting = 0.0f;
    // Frames of 0.005 s are a third of the 15 ms pause, fine enough to notice steps that come too
    // early. The first frames here still use up the rest of the delay, which can only lengthen the
    // measured time.
    while (c.GetShownMoney() != 70 && counting < 3.0f) {
        const int before = c.GetShownMoney();
        Frame(c, 0.005f);
        counting += 0.005f;
        steps += c.GetShownMoney() != before;
    }
    EXPECT_EQ(c.GetShownMoney(), 70);
    // 100 → 97 (−3), four steps of −2 to 89, nine of −1 to 80, ten more to 70.
    EXPECT_EQ(steps, 24);
    // 24 steps at 0.015 s need at least 0.36 s; the extra 0.001 absorbs the rounding of the summed
    // float.
    EXPECT_GE(counting + 0.001f, 24 * 0.015f);
}

// The flash stops at 0.33 however much is added. The swell grows by 0.045 per call whatever the
// amount: adding 50 gives 1.045 and adding 1 more gives 1.09. Both then fall with time, the flash
// by 0.4 a second to 0 and the swell by 0.35 a second to 1.
TEST_F(Money, AddingFiftyCapsTheFlashAndTheBrightPrintLastsUntilBothSettle)
{
    gameInfo.setLocalInt("Cash", 0);
    MoneyCounter c;
    c.AddMoney(50, 0.0f);
    EXPECT_FLOAT_EQ(c.GetFlash(), 0.33f);
    EXPECT_FLOAT_EQ(c.GetSwell(), 1.045f);
    c.AddMoney(1, 0.0f);
    EXPECT_FLOAT_EQ(c.GetFlash(), 0.33f);
    EXPECT_FLOAT_EQ(c.GetSwell(), 1.09f);
    Frame(c, 0.5f);
    // 0.33 − 0.4 × 0.5 = 0.13.
    EXPECT_NEAR(c.GetFlash(), 0.13f, 1e-5f);
    EXPECT_FLOAT_EQ(c.GetSwell(), 1.0f); // 1.09 - 0.35 * 0.5, not below 1
    Frame(c, 0.5f);
    // 0.13 − 0.2 would be negative; the flash stops at 0.
    EXPECT_FLOAT_EQ(c.GetFlash(), 0.0f);
    EXPECT_FLOAT_EQ(c.GetSwell(), 1.0f);
}

// A draw permits counting in the update that follows, and that update uses the permission up. The
// position plays no part, so a counter drawn at −220 counts like one at the origin.
TEST_F(Money, TheCounterCountsInEveryFrameItIsDrawnWhereverAndHoldsInOthers)
{
    gameInfo.setLocalInt("Cash", 0);
    MoneyCounter c;
    c.SetMoney(50);
    // Drawn at construction: the first update still runs.
    c.Update(0.03f);
    // The first step is a tenth of 50; the next one, from 45 missing, is 4 and leads to the 9
    // further down.
    EXPECT_EQ(c.GetShownMoney(), 5);
    // Not drawn (the hub under a level): the figure holds.
    for (int i = 0; i < 20; ++i)
        c.Update(0.03f);
    EXPECT_EQ(c.GetShownMoney(), 5);
    EXPECT_FALSE(c.IsDrawn());
    // Drawn where the hub's left board rests slid out: the figure is still on
    // screen and counts on as it does at the origin.
    c.Draw(FPoint(-220.0f, 0.0f));
    c.Update(0.03f);
    EXPECT_EQ(c.GetShownMoney(), 9);
    // From 9 there are 27 steps left to 50, so 60 frames are ample.
    for (int i = 0; i < 60; ++i) {
        c.Draw(FPoint(-220.0f, 0.0f));
        c.Update(0.03f);
    }
    EXPECT_EQ(c.GetShownMoney(), 50);
}

// Without "Cash" the counter falls back to the global "StartCash", and to 0 if that is missing
// too. Once "Cash" exists it wins over "StartCash", as the 40 shows.
TEST_F(Money, AProfileWithoutCashStartsWithStartCashOrZero)
{
    {
        MoneyCounter c;
        EXPECT_EQ(c.GetMoney(), 0);
        EXPECT_EQ(c.GetShownMoney(), 0);
    }
    gameInfo.setGlobalInt("StartCash", 250);
    MoneyCounter c;
    // Also shows that the first counter left no "Cash" of 0 in the profile, since that would be
    // read here instead of 250.
    EXPECT_EQ(c.GetMoney(), 250);
    EXPECT_EQ(c.GetShownMoney(), 250);
    gameInfo.setLocalInt("Cash", 40);
    c.LoadMoney();
    EXPECT_EQ(c.GetMoney(), 40);
    // LoadMoney replaces the sum but not the shown figure, which would then count from 250 towards
    // 40.
    EXPECT_EQ(c.GetShownMoney(), 250);
    // Spending more than there is goes below zero.
    c.SpendMoney(100, 0.0f);
    EXPECT_EQ(gameInfo.getLocalInt("Cash", 0), -60);
}

// The toggle goes from 13 to 12 and from then on alternates between 1 and 12. Show keeps the kind
// that is set, which is why the text below has kind 12. Its time is the pause followed by one
// second.
TEST_F(Money, TheChangeTextCyclesKindsAndRunsOutAfterItsSecond)
{
    MoneyChangeText m;
    EXPECT_EQ(m.GetKind(), 13);
    m.ToggleKind();
    EXPECT_EQ(m.GetKind(), 12);
    m.ToggleKind();
    EXPECT_EQ(m.GetKind(), 1);
    m.ToggleKind();
    EXPECT_EQ(m.GetKind(), 12);

    m.Show(30, IPoint(100, 100), 0.25f);
    ASSERT_TRUE(m.IsActive());
    // Compares the beginning alone, so whatever follows the number in the text does not matter.
    EXPECT_EQ(m.GetText()->text.substr(0, 3), "-30");
    EXPECT_EQ(m.GetText()->font, "BigMoney");
    EXPECT_EQ(m.GetText()->kind, 12);
    // These 0.25 s use up the pause exactly; the 0.99 s and 0.02 s after it make 1.01 s, just past
    // the text's second.
    m.Update(0.25f);
    EXPECT_TRUE(m.IsActive());
    m.Update(0.99f);
    EXPECT_TRUE(m.IsActive());
    m.Update(0.02f);
    EXPECT_FALSE(m.IsActive());
    m.Show(5, IPoint(0, 0), 0.0f);
    m.Clear();
    EXPECT_FALSE(m.IsActive());
}

// Samples the curves at their keys, where the values are exact, and at a few points between. A
// kind without curves reads 0 for size and alpha, so such a text is invisible.
TEST_F(Money, KindCurvesGiveTheirKeysAndUnknownKindsShowNothing)
{
    LetterText t("x", IPoint(0, 0), IPoint(0, 0), 0.0f, 1.0f);
    EXPECT_EQ(t.kind, 1);
    t.SetKind(13);
    EXPECT_FLOAT_EQ(t.SizeAt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(t.SizeAt(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(t.SizeAt(0.8f), 1.1f);
    EXPECT_FLOAT_EQ(t.SizeAt(1.0f), 0.5f);
    EXPECT_FLOAT_EQ(t.AlphaAt(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(t.StretchAt(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(t.AngleAt(0.5f), 0.0f);
    t.SetKind(10);
    EXPECT_FLOAT_EQ(t.ShiftYAt(1.0f), 12.0f);
    // Random ends stay within their ranges.
    for (int i = 0; i < 20; ++i) {
        // SetKind draws the random ends anew, so twenty calls test twenty draws of each kind.
        t.SetKind(9);
        EXPECT_GE(t.ShiftXAt(1.0f), -250.0f);
        EXPECT_LT(t.ShiftXAt(1.0f), 250.0f);
        EXPECT_FLOAT_EQ(t.AngleAt(0.0f), 20.0f);
        t.SetKind(5);
        EXPECT_GE(t.AngleAt(0.0f), -80.0f);
        EXPECT_LT(t.AngleAt(0.0f), 80.0f);
    }
    // The kinds set before had a size and an alpha, so zeros here also show that an unknown kind
    // clears the old curves.
    t.SetKind(16);
    EXPECT_FLOAT_EQ(t.SizeAt(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(t.AlphaAt(0.5f), 0.0f);
}

// Elements of one name form one curve in document order, even with others between them: the two
// SizeX keys become 2 at time 0 and 4 at time 1. A lone key holds for the whole time. An Angle key
// of 10 is a range from −10 to 10, and Dx draws from its keyMin and keyMax.
TEST_F(Money, KindFifteenReadsItsKeysAndLeavesWhatIsMissingAtZero)
{
    LetterText t("x", IPoint(0, 0), IPoint(0, 0), 0.0f, 1.0f);
    t.SetKindFromLevelComplete("<Root><LevelComplete>"
                               "<SizeX key='2'/><Alpha key='1'/><SizeX key='4'/><Kx key='1'/>"
                               "<Angle key='10'/><Dx keyMin='5' keyMax='6'/><Dy/></LevelComplete></Root>",
                               "LevelComplete.xml");
    EXPECT_EQ(t.kind, 15);
    EXPECT_FLOAT_EQ(t.SizeAt(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(t.SizeAt(1.0f), 4.0f);
    EXPECT_FLOAT_EQ(t.AlphaAt(0.5f), 1.0f);
    EXPECT_GE(t.AngleAt(0.0f), -10.0f);
    EXPECT_LT(t.AngleAt(0.0f), 10.0f);
    EXPECT_GE(t.ShiftXAt(0.0f), 5.0f);
    EXPECT_LT(t.ShiftXAt(0.0f), 6.0f);
    // Dy has neither bound; the curve stays at 0 and the log names the missing attribute.
    EXPECT_FLOAT_EQ(t.ShiftYAt(0.0f), 0.0f);
    EXPECT_NE(Log().find("no \"keyMin\""), std::string::npos);

    // A file without the element, one that is not XML, and no file at all.
    for (const char* text : {"<Root/>", "<Root><LevelComplete>", ""}) {
        // The text still carries curves from the call before the loop, so the zeros show that a
        // failed read replaces them and does not leave them in place.
        t.SetKindFromLevelComplete(text, "LevelComplete.xml");
        EXPECT_FLOAT_EQ(t.SizeAt(0.5f), 0.0f) << text;
        EXPECT_FLOAT_EQ(t.AlphaAt(0.5f), 0.0f) << text;
    }
    // From here on the test works in a scratch folder without LevelComplete.xml, so kind 15 finds
    // no keys and says so in the log.
    filestest::ScratchFolder folder;
    t.SetKind(15);
    EXPECT_FLOAT_EQ(t.AlphaAt(0.5f), 0.0f);
    EXPECT_NE(Log().find("kind 15 without its key file"), std::string::npos);
    {
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before it is read.
        std::ofstream("LevelComplete.xml") << "<R><LevelComplete><Alpha key='0.5'/></LevelComplete></R>";
    }
    // The file was written after the first lookup; the index has to be dropped or the new file
    // might not be found.
    ForgetDiskIndex();
    t.SetKind(15);
    EXPECT_FLOAT_EQ(t.AlphaAt(0.3f), 0.5f);
}

// ---- drawn -----------------------------------------------------------------------------------

class MoneyDrawn : public Money {
protected:
    // Fonts, glint names and the ranch clock are global, so values left by earlier tests are
    // replaced before each drawing test and cleared again in TearDown.
    void SetUp() override
    {
        Money::SetUp();
        UnloadAllFonts();
        texttest::LoadTestFont("Stat_Text");
        texttest::LoadTestFont("BigMoney");
        GlintNames.clear();
        RanchClock = 0.0f;
    }
    void TearDown() override
    {
        GlintNames.clear();
        UnloadAllFonts();
        Money::TearDown();
    }
    // Counts the pixels of a rectangle that are brighter than the dark background in at least one
    // channel. The right and bottom bounds are excluded, so (174, 10, 238, 42) covers exactly 64 ×
    // 32 pixels.
    static int LitIn(int x0, int y0, int x1, int y1)
    {
        int lit = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) {
                const rtest::Rgba c = rtest::PixelRgba(x, y);
                lit += c.r > 60 || c.g > 60 || c.b > 60;
            }
        return lit;
    }
    texttest::ContentFolder folder;
};

// The anchor lies (285, 13) from the draw point: 100 + 285 = 385 and 100 + 13 = 113. The glint's
// box starts (74, −90) from it, at (174, 10), and is as large as the 64 × 32 picture put on the
// shelf.
TEST_F(MoneyDrawn, TheFigureStandsLeftOfItsAnchorAndTheGlintShowsWhileNamed)
{
    gameInfo.setLocalInt("Cash", 1234);
    shelf.Add("MoneySpace", controlstest::Solid(64, 32, Color(255, 255, 255)));
    MoneyCounter c;
    renderDevice.BeginScene();
    c.Draw(FPoint(100.0f, 100.0f));
    // Right-aligned at (385, 113).
    EXPECT_GT(LitIn(300, 105, 385, 130), 0);
    EXPECT_EQ(LitIn(386, 100, 500, 140), 0);
    EXPECT_EQ(LitIn(174, 10, 238, 42), 0);
    GlintNames["MoneyCounter"] = 1;
    RanchClock = 3.5f;
    // Drawn into the same scene on top of the first draw, so just the glint's box, which was dark
    // before, can tell the two apart.
    c.Draw(FPoint(100.0f, 100.0f));
    EXPECT_GT(LitIn(174, 10, 238, 42), 0);
}

// Time beyond the pause counts towards the text: 0.45 + 0.1 passes the pause of 0.5 by 0.05, and
// another 0.35 brings the text to 0.4.
TEST_F(MoneyDrawn, AMoneyTextWithAPauseDrawsNothingUntilThePauseEnds)
{
    MoneyChangeText m;
    m.Show(75, IPoint(500, 400), 0.5f);
    renderDevice.BeginScene();
    m.Update(0.45f);
    m.Draw();
    EXPECT_EQ(LitIn(430, 340, 570, 460), 0);
    m.Update(0.1f);  // the pause is over: time 0.05, size still tiny
    m.Update(0.35f); // time 0.4: full size
    m.Draw();
    EXPECT_GT(LitIn(430, 340, 570, 460), 0);
}

} // namespace
