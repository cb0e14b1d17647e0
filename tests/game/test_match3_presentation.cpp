// The board's presentation without a window: its effects' timing, the
// border glow's runs, the golden pieces and the level's opening show, the
// golden cells' shine timer, and the saved level written from a played
// board and read back.
#include "Match3Harness.h"
#include "TestText.h"

#include "base/GameInfo.h"
#include "match3/Match3Tutorial.h"

#include "core/Message.h"

#include <gtest/gtest.h>
#include <rapidxml.hpp>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Entry = testsupport::ParsedXml;

struct Presentation : ::testing::Test {
    m3test::FreshSettings fresh;
    filestest::ScratchFolder folder;
    filestest::LogCapture log;
    gametest::ErrorBoxCapture boxes;
};

// ---- board effects ---------------------------------------------------------------------------

TEST_F(Presentation, BoomEffectGrowsWithTheStreakAndEndsAfterOneSecond)
{
    // Peak of the curve at a third of the second; 0.1 more per explosion
    // above two, at most 0.5 more.
    const struct {
        int count;
        float peak;
    } cases[] = {{2, 0.75f}, {3, 0.85f}, {7, 1.25f}, {12, 1.25f}};
    for (const auto& c : cases) {
        BoomEffect boom(IPoint(10, 10), c.count, nullptr);
        EXPECT_NEAR(boom.ScaleAt(1.0f / 3.0f), c.peak, 1e-4f) << c.count;
        EXPECT_NEAR(boom.ScaleAt(0.0f), c.peak - 0.75f, 1e-4f) << c.count;
    }
    BoomEffect boom(IPoint(), 2, nullptr);
    for (int i = 0; i < 59; ++i)
        boom.Update(1.0f / 60.0f);
    EXPECT_FALSE(boom.IsFinished());
    boom.Update(2.0f / 60.0f);
    EXPECT_TRUE(boom.IsFinished());
}

TEST_F(Presentation, AFinishedEffectIsDrawnOnceMoreAndRemovedAtTheNextUpdate)
{
    // A golden cell's rectangle lasts 1 / timeScale seconds.
    Entry entry("<GoldenPiece timeScale='4'><EffectsUp><effect name='NoSuchEffect' time='0' x='1' y='2'/>"
                "</EffectsUp></GoldenPiece>");
    auto* rectangle = new HideRectangle(IPoint(0, 0), nullptr, entry.Root());
    // A timed effect of time 0 waits for the first update.
    ASSERT_EQ(rectangle->effectsUp.size(), 1u);
    Match3EffectList list;
    list.Add(1, rectangle);
    list.Update(0.1f);
    EXPECT_TRUE(rectangle->effectsUp.empty());
    list.Update(0.1f);
    EXPECT_FALSE(rectangle->IsFinished());
    list.Update(0.06f);
    ASSERT_TRUE(rectangle->IsFinished());
    EXPECT_EQ(list.Size(), 1u) << "still in the list for one more frame";
    list.Update(0.01f);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(Presentation, SpadeEffectReadsItsRateAndCurvesWhileBuilt)
{
    std::string text = "<Spade timeScale='2'><Splines><BonusSpline>"
                       "<key t='0' x='0' y='0' scale='1' alpha='1'/><key t='1' x='40' y='-20' scale='2' alpha='0'/>"
                       "</BonusSpline></Splines></Spade>";
    auto* entry = new Entry(text);
    SpadeEffect spade(entry->Root(), IPoint(0, 0), nullptr);
    // The entry goes away (the board reads its settings again).
    delete entry;
    EXPECT_FLOAT_EQ(spade.rate, 2.0f);
    EXPECT_NEAR(spade.x.GetValue(1.0f), 40.0f, 1e-3f);
    EXPECT_NEAR(spade.scale.GetValue(0.0f), 1.0f, 1e-3f);
    spade.Update(0.3f);
    EXPECT_FALSE(spade.IsFinished());
    spade.Update(0.3f);
    EXPECT_TRUE(spade.IsFinished());
    EXPECT_FLOAT_EQ(spade.t, 1.0f);
}

TEST_F(Presentation, BeesWaitOutTheirDelayAndTheExcessCountsInTheSameFrame)
{
    BeesEffect bees(IPoint(100, 100), IPoint(0, 0), IPoint(50, 50), nullptr, false, 1.0f, 0.5f, true, nullptr);
    bees.Update(0.4f);
    EXPECT_FLOAT_EQ(bees.remaining, 1.0f);
    bees.Update(0.3f);
    EXPECT_NEAR(bees.remaining, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(bees.delay, 0.0f);

    // Far from the centre the flight ends 200 · A.x / |A| beyond the target;
    // near it 2 · A.x beyond.
    BeesEffect far(IPoint(400, 50), IPoint(0, 0), IPoint(100, 50), nullptr, false, 1.0f, 0.0f, true, nullptr);
    EXPECT_NEAR(far.pathX.getGlobalFrame(0.0f), 400.0f + 200.0f, 1e-3f);
    BeesEffect near(IPoint(130, 50), IPoint(0, 0), IPoint(100, 50), nullptr, false, 1.0f, 0.0f, true, nullptr);
    EXPECT_NEAR(near.pathX.getGlobalFrame(0.0f), 130.0f + 60.0f, 1e-3f);
}

// ---- the border glow -------------------------------------------------------------------------

TEST_F(Presentation, GlowRunsItsLengthAndFadesOutOnlyARunningGlow)
{
    BorderGlow glow;
    glow.startGlowLength = 2.0f;
    glow.glowLength = 1.0f;
    glow.endLevelHideTime = 0.5f;
    glow.Start(BorderGlow::StartGlow);
    glow.Update(1.0f);
    // A glow asked for while the start glow runs is not started.
    glow.Start(BorderGlow::Glow);
    EXPECT_EQ(glow.mode, BorderGlow::StartGlow);
    EXPECT_NEAR(glow.Progress(), 0.5f, 1e-6f);
    glow.Update(1.5f);
    EXPECT_FALSE(glow.running);
    EXPECT_FLOAT_EQ(glow.glowTime, -2.0f);

    // The end of the level fades a running glow; it never starts one.
    glow.SetMode(BorderGlow::FadeOut);
    EXPECT_FALSE(glow.running);
    glow.Start(BorderGlow::Glow);
    glow.SetMode(BorderGlow::FadeOut);
    glow.Update(0.25f);
    EXPECT_TRUE(glow.running);
    EXPECT_NEAR(glow.FadeAlpha(), 0.5f, 1e-6f);
    glow.Update(10.0f);
    EXPECT_FLOAT_EQ(glow.hideTime, 0.5f);
    EXPECT_FLOAT_EQ(glow.FadeAlpha(), 0.0f);
}

TEST_F(Presentation, GlowCrestCrossesTheFrameBetweenOneFourteenthAndFourSevenths)
{
    // Sweep width 7 on a 10 × 10 grid: full at the first corner at 1/14, at
    // the last (diagonal 20) at 4/7, dark everywhere from 9/14.
    EXPECT_EQ(ShineSweepAlpha(0, 10, 10, 7.0f, 1.0f / 14.0f, 220), 220);
    EXPECT_EQ(ShineSweepAlpha(20, 10, 10, 7.0f, 4.0f / 7.0f, 220), 220);
    EXPECT_LT(ShineSweepAlpha(20, 10, 10, 7.0f, 1.0f / 14.0f, 220), 1);
    for (int d = 0; d <= 20; ++d)
        EXPECT_EQ(ShineSweepAlpha(d, 10, 10, 7.0f, 9.0f / 14.0f + 1e-4f, 220), 0) << d;
}

// ---- golden pieces and the opening show --------------------------------------------------------

TEST_F(Presentation, GoldenPiecesFollowTheirSettingsOrOneSecondWithout)
{
    {
        FlyPieceEffect pieces;
        pieces.Load();
        EXPECT_NE(log.Text().find("File FlyPieceEffect.xml not found"), std::string::npos);
        Message fly("Start Fly Effect");
        fly.getVariables().setPoint("startPos", IPoint(30, 40));
        pieces.Add(fly, 0.0f);
        const FlyPiece& piece = *pieces.Pieces()[0];
        EXPECT_FLOAT_EQ(piece.duration, 1.0f);
        EXPECT_EQ(piece.start, IPoint(30, 40));
        EXPECT_FLOAT_EQ(piece.scale.GetValue(0.5f), 1.0f);
        EXPECT_FLOAT_EQ(piece.alpha.GetValue(0.5f), 1.0f);
        EXPECT_EQ(piece.money, "$0");
    }
    // Broken settings: a missing "GoldCell", a negative time, no keys.
    const char* files[] = {"<Root/>", "<Root><GoldCell><Settings time='-3'/></GoldCell></Root>",
                           "<Root><GoldCell><Settings time='nan'/><GoldenPieceSpline/></GoldCell></Root>",
                           "<Root><GoldCell"};
    for (const char* file : files) {
        filestest::WriteFile("FlyPieceEffect.xml", file);
        FlyPieceEffect pieces;
        pieces.Load();
        pieces.Add(Message("Start Fly Effect"), 0.0f);
        EXPECT_FLOAT_EQ(pieces.Pieces()[0]->duration, 1.0f) << file;
        EXPECT_FLOAT_EQ(pieces.Pieces()[0]->scale.GetValue(0.3f), 1.0f) << file;
    }

    filestest::WriteFile("FlyPieceEffect.xml", "<Root><GoldCell><Settings time='0.3'/>"
                                               "<GoldenPieceSpline><key t='0' value='0'/><key t='1' value='2'/>"
                                               "</GoldenPieceSpline></GoldCell></Root>");
    FlyPieceEffect pieces;
    pieces.Load();
    pieces.Add(Message("Start Fly Effect"), 0.5f);
    FlyPiece& piece = *pieces.Pieces()[0];
    EXPECT_FLOAT_EQ(piece.duration, 0.3f);
    EXPECT_NEAR(piece.scale.GetValue(1.0f), 2.0f, 1e-5f);
    // The frame that ends the delay does not move the time.
    pieces.Update(0.25f);
    pieces.Update(0.25f);
    EXPECT_FLOAT_EQ(piece.time, 0.0f);
    pieces.Update(0.2f);
    EXPECT_NEAR(piece.time, 0.2f, 1e-6f);
    pieces.Update(0.2f);
    EXPECT_TRUE(pieces.IsEmpty()) << "shorter than 0.4 s: over with its time";
}

TEST_F(Presentation, OpeningShowStartsOnceAfterItsPauseAndStopsAfterItsTime)
{
    {
        StartLevelEffect show;
        EXPECT_NE(log.Text().find("StartLevelEffect.xml"), std::string::npos);
        EXPECT_FLOAT_EQ(show.effectTime, 10.0f);
        EXPECT_FLOAT_EQ(show.pause, 0.0f);
        EXPECT_TRUE(show.stopped);
        show.Reset();
        show.Update(0.01f);
        EXPECT_TRUE(show.started) << "pause 0: the first update starts it";
    }
    filestest::WriteFile("StartLevelEffect.xml",
                         "<Root><Show EffectTime='1' pause='0.5'><postition x='300' y='200'/></Show></Root>");
    StartLevelEffect show;
    EXPECT_EQ(show.position, IPoint(300, 200));
    show.Reset();
    show.Update(0.25f);
    EXPECT_FALSE(show.started);
    // The counter lands on 0 exactly: the show starts, once.
    show.Update(0.25f);
    EXPECT_TRUE(show.started);
    EXPECT_FLOAT_EQ(show.elapsed, 0.0f);
    show.Update(0.6f);
    EXPECT_FALSE(show.stopped);
    show.Update(0.6f);
    EXPECT_TRUE(show.stopped);
    // A second reset starts the pause again.
    show.Reset();
    EXPECT_FALSE(show.stopped);
    EXPECT_FALSE(show.started);
    EXPECT_FLOAT_EQ(show.pauseCounter, 0.5f);
}

TEST_F(Presentation, BrokenOpeningShowSettingsKeepTheirDefaultsAndTheShowStillEnds)
{
    const struct {
        const char* file;
        float effectTime, pause;
        IPoint position;
    } cases[] = {
        {"<Root><Show", 10.0f, 0.0f, IPoint()},
        {"<Root/>", 10.0f, 0.0f, IPoint()},
        {"<Root><Show EffectTime='nan' pause='abc'/></Root>", 10.0f, 0.0f, IPoint()},
        {"<Root><Show EffectTime='2' pause='inf'><postition x='7'/></Show></Root>", 2.0f, 0.0f, IPoint(7, 0)},
        {"<Root><Show EffectTime='-1' pause='-3'/></Root>", -1.0f, -3.0f, IPoint()},
    };
    for (const auto& c : cases) {
        filestest::WriteFile("StartLevelEffect.xml", c.file);
        StartLevelEffect show;
        EXPECT_FLOAT_EQ(show.effectTime, c.effectTime) << c.file;
        EXPECT_FLOAT_EQ(show.pause, c.pause) << c.file;
        EXPECT_EQ(show.position, c.position) << c.file;
        show.Reset();
        show.Update(0.01f);
        EXPECT_TRUE(show.started) << c.file;
        show.Update(20.0f);
        EXPECT_TRUE(show.stopped) << c.file;
    }
}

// ---- a board in play ---------------------------------------------------------------------------

const char* const kPlayLevel = "<Level id='play' time='75'>"
                               "<Line>AAAAAA</Line><Line>aaGaaa</Line><Line>aaaaaa</Line>"
                               "<Line>aaaaaa</Line><Line>aaaaaa</Line><Line>gsytf0</Line>"
                               "</Level>";

struct PlayedBoard : Presentation {
    std::unique_ptr<m3test::HeadlessGame> game;
    Match3Field* field = nullptr;
    Match3Tutorial tutorial;

    void Open(const char* level = kPlayLevel)
    {
        filestest::WriteFile("Binuses_GUI.xml", "<BonusesSettings><Bonuses><ReshuffleEffect/><BoomEffect/>"
                                                "<GoldenPiece timeScale='2'/></Bonuses></BonusesSettings>");
        game.reset(); // its end deletes every layer: before the new game's are made
        game.reset(new m3test::HeadlessGame(level, 5));
        ASSERT_TRUE(game->Start()) << log.Text();
        field = game->field.get();
    }
    ~PlayedBoard() override { game.reset(); }
};

TEST_F(PlayedBoard, ShineComesMoreOftenTheFewerGoldenCellsAreLeft)
{
    Open();
    const struct {
        int golden;
        float cap;
    } cases[] = {{1, 5.0f}, {4, 5.0f}, {5, 8.0f}, {9, 8.0f}, {10, 20.0f}};
    gameInfo.setRelaxMode(true);
    for (const auto& c : cases) {
        field->cellsToClear = c.golden;
        field->shineTimer = 100.0f;
        field->UpdateGoldenShine(0.0f);
        EXPECT_FLOAT_EQ(field->shineTimer, c.cap) << c.golden;
    }
    // The last tenth of a timed level: every 2 s (not in relax mode, which
    // also has no clock fraction here).
    gameInfo.setRelaxMode(false);
    field->cellsToClear = 10;
    field->shineTimer = 100.0f;
    field->UpdateGoldenShine(0.0f);
    EXPECT_FLOAT_EQ(field->shineTimer, 2.0f);
    // Running out restarts the golden cells' shine.
    field->GetCell(0, 0)->shineTime = 5.0f;
    field->UpdateGoldenShine(2.5f);
    EXPECT_FLOAT_EQ(field->shineTimer, 20.0f);
    EXPECT_FLOAT_EQ(field->GetCell(0, 0)->shineTime, 0.0f);
}

TEST_F(PlayedBoard, InnerBordersFrameTheGoldenAndTheCoveredCells)
{
    Open();
    field->BuildBorder(false);
    // Golden cells 0 to 2 of the bottom row (one under a box) and 4 (under
    // an ace): a run of three, eight lattice points, and one cell, four;
    // the covered cells 2 to 4: a run of three.
    EXPECT_EQ(field->goldenFrameRects.size(), 12u);
    EXPECT_EQ(field->coveredFrameRects.size(), 8u);
    for (const FadeRect& piece : field->goldenFrameRects)
        EXPECT_EQ(piece.state, FadeRect::Shown);
    field->BuildBorder(true);
    EXPECT_EQ(field->goldenFrameRects.front().state, FadeRect::Appearing);
    EXPECT_GT(field->goldenFrameRects.back().pause, field->goldenFrameRects.front().pause);
}

// The saved level of the board as the screen writes it.
std::string Save(Match3Field& field)
{
    TiXmlElement saved("SavedLevel");
    field.SaveLevel(&saved);
    TiXmlPrinter printer;
    saved.Accept(&printer);
    return printer.CStr();
}

TEST_F(PlayedBoard, SavedLevelRoundTripsAPlayedBoard)
{
    Open();
    // Hits, bombs, a splash, a coin and the level's born cell.
    field->GetCell(1, 0)->SetKindFromLetter('a');
    game->Lay({"12B4C1", "D1L2$1", "121212", "212121", "121212", "21212."});
    const std::string first = Save(*field);
    TiXmlDocument parsed;
    parsed.Parse(first.c_str());
    TiXmlElement* saved = parsed.RootElement();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->Attribute("levelType"), "NORMALMODE");
    const TiXmlElement* level = saved->FirstChildElement("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->Attribute("id"), "0");
    EXPECT_STREQ(level->Attribute("time"), "75");
    const TiXmlElement* line = level->FirstChildElement("Line");
    EXPECT_STREQ(line->GetText(), "AAAAAA");
    const TiXmlElement* chips = line->NextSiblingElement("Chip");
    ASSERT_NE(chips, nullptr);
    const std::string top = chips->GetText(), next = chips->NextSiblingElement("Chip")->GetText();
    EXPECT_EQ(top.substr(2, 1) + top.substr(4, 1), "mn");
    EXPECT_EQ(next.substr(0, 1) + next.substr(2, 1) + next.substr(4, 1), "pl+");
    // The born mark of the level file's second row, then the bottom row:
    // the silver cell hit, the covers, and no cell.
    EXPECT_STREQ(line->NextSiblingElement("Line")->GetText(), "aaGaaa");
    const TiXmlElement* bottom = level->LastChild("Line")->ToElement();
    EXPECT_STREQ(bottom->GetText(), "gaytf0");
    EXPECT_NE(log.Text().find("Save Match3 Level 0"), std::string::npos);

    // Read back on a new board and written again: the same, with the coin's
    // cell left for the refill.
    game.reset();
    game.reset(new m3test::HeadlessGame(kPlayLevel, 9));
    field = game->field.get();
    ASSERT_TRUE(field->LoadSavedLevel(saved));
    std::string expected = first;
    expected[expected.find('+')] = '.';
    EXPECT_EQ(Save(*field), expected);
}

TEST_F(PlayedBoard, AColourPastTheNinthIsSavedAsARandomColourAndLogged)
{
    Open();
    field->chipColours = {11, 12, 13, 14, 15, 16, 17, 18, 19, 1};
    game->Lay({"111111"});
    const std::string saved = Save(*field);
    EXPECT_NE(saved.find("<Chip>ccccc.</Chip>"), std::string::npos) << saved;
    EXPECT_NE(log.Text().find("past the ninth"), std::string::npos);
}

TEST_F(PlayedBoard, NoLevelWritesNothing)
{
    Open();
    field->levelNumber = -1;
    EXPECT_EQ(Save(*field).find("<Level"), std::string::npos);
}

TEST_F(PlayedBoard, ASecondReshuffleEndsTheFlightsOfTheFirst)
{
    Open();
    field->Reshuffle();
    std::vector<ReshuffleEffect*> first;
    for (BaseMatch3Effect* effect : field->effects.Effects())
        if (auto* flight = dynamic_cast<ReshuffleEffect*>(effect))
            first.push_back(flight);
    ASSERT_FALSE(first.empty());
    field->Reshuffle();
    for (ReshuffleEffect* flight : first) {
        EXPECT_TRUE(flight->IsFinished());
        EXPECT_EQ(flight->newChip, nullptr);
    }
    // The killed chips go; the board settles without reading them again.
    EXPECT_GE(game->Settle(), 0);
    // Torn down in the middle of a reshuffle.
    field->Reshuffle();
    game->Step(5);
    game.reset();
}

} // namespace
